/*
 * Checks that the camera models agree with themselves: a ray spawned through an image point must
 * lead back to that point by projection and by connection, and a connection's importance must
 * match the solid angle of the pixel it lands in. Both geometric tests run over one table of
 * cameras, all given the same oblique placement through a callback handed to BegunCamera, so an
 * error in the handling of the transform shows up as well. The remaining tests pin down what the
 * registrar publishes about each model and send cameras through project files twice. Expected
 * values are derived from geometry or written out in tables.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/matrix.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"
#include "foundation/utility/tostringvector.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Camera_Models)
{
    using camera_test::BegunCamera;
    using camera_test::make_camera;

    // A camera of each model and kind of aperture or projection, on a 0.025 x 0.025
    // film with a 0.035 lens where the model has them.
    struct Model
    {
        const char*     m_model;
        ParamArray      m_params;
    };

    // Starts every model that has a film and a lens from the same shared values; the argument
    // carries only what is particular to one model.
    ParamArray lens_params(const ParamArray& params = ParamArray())
    {
        return camera_test::pinhole_params(params);
    }

    std::vector<Model> every_model()
    {
        // The focal distance has to stay equal to the 2.5 written into the round-trip test, which
        // places its test point on the plane of focus. Autofocus is off so that this distance is
        // the one in force.
        const ParamArray thin_lens =
            lens_params(
                ParamArray()
                    .insert("f_stop", "2.0")
                    .insert("autofocus_enabled", "false")
                    .insert("focal_distance", "2.5"));

        // A row added here enters both geometric tests. The shifts move the image off the optical
        // axis, by different amounts in x and y and with a negative value in one row, so that a
        // swapped axis or a wrong sign can't cancel out. The fisheye rows differ by projection,
        // and the two thin lens rows by having a diaphragm with blades or not.
        return
            std::vector<Model>{
                { "pinhole_camera", lens_params(ParamArray().insert("shift_x", "0.002").insert("shift_y", "-0.001")) },
                { "fisheyelens_camera", lens_params(ParamArray().insert("projection_type", "equisolid_angle")) },
                { "fisheyelens_camera", lens_params(ParamArray().insert("projection_type", "equidistant").insert("shift_x", "0.003")) },
                { "fisheyelens_camera", lens_params(ParamArray().insert("projection_type", "stereographic")) },
                { "fisheyelens_camera", lens_params(ParamArray().insert("projection_type", "thoby").insert("shift_y", "0.002")) },
                { "thinlens_camera", thin_lens },
                { "thinlens_camera", ParamArray(thin_lens).insert("diaphragm_blades", "5").insert("diaphragm_tilt_angle", "10") },
                { "orthographic_camera", ParamArray().insert("film_dimensions", "2.0 1.5") },
                { "spherical_camera", ParamArray() }
            };
    }

    // A rotation about an oblique axis and a translation, without scale. Lengths and angles are
    // therefore the same in camera space and in world space, which lets the tests use the focal
    // distance of 2.5 and solid angles directly on world-space rays.
    const Transformd Placement(
        Matrix4d::make_translation(Vector3d(1.0, -2.0, 3.0)) *
        Matrix4d::make_rotation(normalize(Vector3d(1.0, 2.0, 0.5)), 0.7));

    // Sets a single key at time 0, the same time at which the round-trip test projects its points.
    void place(Camera& camera)
    {
        camera.get_transform_sequence().set_transform(0.0f, Placement);
    }

    // The distance between two image points; across the vertical edges of the image too
    // for a panorama, whose longitude is undefined at the poles.
    double image_distance(const Camera& camera, const Vector2d& lhs, const Vector2d& rhs)
    {
        // The model is turned into a std::string so that the text is compared and not the
        // pointers.
        if (std::string(camera.get_model()) != "spherical_camera")
            return norm(lhs - rhs);

        // At y = 0 or y = 1 all values of x stand for the same direction, so only y can be
        // compared. The test against exact 0 and 1 needs the intended image point as the left
        // argument; the computed one carries rounding and could miss it.
        const double dy = std::abs(lhs[1] - rhs[1]);
        if (lhs[1] == 0.0 || lhs[1] == 1.0)
            return dy;

        // Subtracting the nearest whole number measures x around the seam of the panorama. For x =
        // 0 against x = 0.9999999999, dx is about -1, rounds to -1 and leaves a distance of
        // 1.0e-10 rather than nearly 1.
        const double dx = lhs[0] - rhs[0];
        return std::sqrt(square(dx - std::round(dx)) + square(dy));
    }

    // Follows each image point outward and back: spawn a ray, take points along it, then ask the
    // camera where those points appear. Projection and connection are checked separately because
    // they are two routes to the same answer.
    TEST_CASE(SpawnRayThenProjectPoint_GivesBackTheImagePoint)
    {
        // The centre, the corners and points spread over the image.
        std::vector<Vector2d> image_points{
            Vector2d(0.5, 0.5), Vector2d(0.0, 0.0), Vector2d(1.0, 0.0), Vector2d(0.0, 1.0), Vector2d(1.0, 1.0) };

        // One generator makes the random image points and then feeds the ray sampling and the
        // connections. An extra draw, image point or model therefore changes the samples of
        // everything that comes after it.
        Xoroshiro128plus rng;
        for (std::size_t i = 0; i < 16; ++i)
            image_points.emplace_back(rand_double2(rng), rand_double2(rng));

        for (const Model& model : every_model())
        {
            const BegunCamera begun(make_camera(model.m_model, model.m_params), "64 64", place);
            const Camera& camera = begun.camera();
            const bool thin_lens = std::string(model.m_model) == "thinlens_camera";

            for (const Vector2d& ndc : image_points)
            {
                ShadingRay ray;
                SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                // The image point is wrapped in a Dual from its value alone. The ray has to exist
                // before anything else can be checked, hence an assertion rather than an
                // expectation.
                ASSERT_TRUE(camera.spawn_ray(sampling_context, Dual<Vector2d>(ndc), ray));

                // A thin lens images only the plane of focus, 2.5 in front of the lens,
                // onto the film.
                const Vector3d dir = Placement.vector_to_local(ray.m_dir);
                // The camera looks along -z, so dir.z is negative and the distance positive. With
                // the ray starting at z = 0 in camera space, a direction of (0.6, 0, -0.8) gives t
                // = -2.5 / -0.8 = 3.125, which lands at z = -2.5. For the other models the
                // distance along the ray must not matter, so a near, a middle and a far point are
                // tried.
                const std::vector<double> distances =
                    thin_lens ? std::vector<double>{ -2.5 / dir.z } : std::vector<double>{ 0.5, 3.0, 100.0 };

                for (const double t : distances)
                {
                    const Vector3d point = ray.m_org + t * ray.m_dir;

                    Vector2d projected;
                    ASSERT_TRUE(camera.project_point(0.0f, point, projected));
                    // The bound is the first argument and the measured distance the second, like
                    // the expected value in the equality checks.
                    EXPECT_LT(1.0e-9, image_distance(camera, ndc, projected));

                    // On the image's edges, rounding decides whether a point is seen.
                    if (ndc[0] > 0.0 && ndc[0] < 1.0 && ndc[1] > 0.0 && ndc[1] < 1.0)
                    {
                        // The generator is passed for models that sample a position on the lens.
                        // Since the point lies in the plane of focus, the image point must come
                        // out the same whichever position is picked.
                        const camera_test::Connection connection = camera_test::connect(camera, point, rng);
                        ASSERT_TRUE(connection.m_connected);
                        EXPECT_LT(1.0e-9, image_distance(camera, ndc, connection.m_ndc));
                        EXPECT_TRUE(std::isfinite(connection.m_importance));
                    }
                }
            }
        }
    }

    // The solid angle of the spherical triangle of three unit vectors (Van Oosterom and
    // Strackee, 1983).
    double solid_angle(const Vector3d& a, const Vector3d& b, const Vector3d& c)
    {
        // The three vectors must have unit length. The absolute value makes the result independent
        // of the winding, and atan2 stays correct when the second argument is zero or negative, as
        // it can be for large triangles. For the three coordinate axes it gives 2 atan2(1, 1) = pi
        // / 2, an eighth of the sphere's 4 pi.
        return 2.0 * std::atan2(std::abs(dot(a, cross(b, c))), 1.0 + dot(a, b) + dot(b, c) + dot(c, a));
    }

    TEST_CASE(ConnectVertex_GivesTheReciprocalOfTheSquaredDistanceTimesThePixelSolidAngle)
    {
        // The importance turns the intensity a point sends toward the camera into the
        // pixel's value: 1 / (r^2 x the solid angle of the pixel seen from the camera).
        // The cameras whose rays all start at the camera position.
        // The spherical camera measures a pixel by the flat quadrilateral of its
        // corners, which is close to its solid angle for small pixels only.
        const Vector2d Resolution(512.0, 256.0);
        // Half the size of a pixel in normalized image coordinates, 0.5 / 512 = 0.0009765625 by
        // 0.5 / 256 = 0.001953125. It holds only while Resolution matches the "512 256" given to
        // the camera below.
        const Vector2d half_pixel(0.5 / Resolution[0], 0.5 / Resolution[1]);

        for (const Model& model : every_model())
        {
            const std::string name = model.m_model;
            // A pixel has no single solid angle when its rays start at different places. Any new
            // model of that kind has to be excluded here by name.
            if (name == "thinlens_camera" || name == "orthographic_camera")
                continue;

            const BegunCamera begun(make_camera(model.m_model, model.m_params), "512 256", place);
            const Camera& camera = begun.camera();

            // The centre and three points off it, where the importance differs. Each keeps its
            // whole pixel inside the image: the highest y reached is 0.97 + 0.00195, and the
            // lowest x is 0.02 - 0.00098.
            for (const Vector2d ndc : { Vector2d(0.5, 0.5), Vector2d(0.1, 0.2), Vector2d(0.93, 0.61), Vector2d(0.02, 0.97) })
            {
                const ShadingRay ray = camera_test::spawn_ray(camera, Dual<Vector2d>(ndc));
                const Vector3d point = ray.m_org + 7.0 * ray.m_dir;

                const camera_test::Connection connection = camera_test::connect(camera, point);
                ASSERT_TRUE(connection.m_connected);

                // Spawns the ray through one corner of the pixel centred on ndc, with sx and sy
                // being -1 or 1. Only the direction is kept, as these cameras share one origin.
                const auto corner = [&](const double sx, const double sy)
                {
                    return camera_test::spawn_ray(camera, Dual<Vector2d>(ndc + Vector2d(sx * half_pixel[0], sy * half_pixel[1]))).m_dir;
                };

                // The corners are taken in order around the pixel, so that c00 to c11 is a
                // diagonal and the two triangles share it without overlapping. Another order would
                // give a wrong sum without any sign of it, because solid_angle drops the
                // orientation.
                const Vector3d c00 = corner(-1.0, -1.0), c10 = corner(1.0, -1.0), c11 = corner(1.0, 1.0), c01 = corner(-1.0, 1.0);
                const double pixel_solid_angle = solid_angle(c00, c10, c11) + solid_angle(c00, c11, c01);

                // The outgoing vector spans the distance r, so the product is r^2 times the solid
                // angle times the importance, which should be 1. The solid angle covers the whole
                // pixel while the importance belongs to one point in it, so the two agree closely
                // but not exactly.
                EXPECT_FEQ_EPS(1.0, connection.m_importance * square_norm(connection.m_outgoing) * pixel_solid_angle, 1.0e-3);
            }
        }
    }

    TEST_CASE(Registrar_ListsEveryModelInOrderAndOnlyThePinholeCameraAsDefault)
    {
        // The braces matter: with parentheses the line would declare a function taking a function
        // that returns SearchPaths.
        const CameraFactoryRegistrar registrar{SearchPaths()};
        const CameraFactoryArray factories = registrar.get_factories();

        struct Row
        {
            const char*                 m_model;
            const char*                 m_label;
            std::vector<std::string>    m_inputs;
        };

        // Every model's first inputs, the studio's camera target last.
        const std::vector<std::string> shutter{
            "shutter_open_begin_time", "shutter_open_end_time", "shutter_close_begin_time", "shutter_close_end_time",
            "shutter_curve_control_points", "controller_target" };
        const std::vector<std::string> film{ "film_dimensions", "film_width", "film_height", "aspect_ratio" };
        const std::vector<std::string> lens{ "focal_length", "horizontal_fov" };
        const std::vector<std::string> clipping{ "near_z" };
        const std::vector<std::string> shift{ "shift_x", "shift_y" };

        // Joins groups of input names in the order given. The order counts, since the result is
        // compared with the factory's list element by element.
        const auto concat = [](std::initializer_list<std::vector<std::string>> groups)
        {
            std::vector<std::string> result;
            for (const std::vector<std::string>& group : groups)
                result.insert(result.end(), group.begin(), group.end());
            return result;
        };

        // Rows stand in alphabetical order of the model names and are matched with the registrar's
        // array by index, so a new model must be inserted at its sorted place.
        const Row rows[] =
        {
            { "fisheyelens_camera", "Fisheye Lens Camera", concat({ shutter, film, lens, clipping, shift, { "projection_type" } }) },
            { "orthographic_camera", "Orthographic Camera", concat({ shutter, film, clipping }) },
            { "pinhole_camera", "Pinhole Camera", concat({ shutter, film, lens, clipping, shift }) },
            { "spherical_camera", "Spherical Camera", shutter },
            {
                "thinlens_camera", "Thin Lens Camera",
                concat({
                    shutter, film, lens,
                    { "f_stop", "autofocus_enabled", "focal_distance", "autofocus_target", "diaphragm_blades", "diaphragm_tilt_angle", "diaphragm_map" },
                    clipping, shift })
            }
        };

        // Has to come before the loop, which runs to the number of factories and indexes the rows
        // with the same counter.
        ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), factories.size());

        for (std::size_t i = 0; i < factories.size(); ++i)
        {
            const ICameraFactory& factory = *factories[i];
            const Row& row = rows[i];

            EXPECT_EQ(std::string(row.m_model), factory.get_model());
            // Compares addresses: looking up a name must yield the very factory that the array
            // holds.
            EXPECT_EQ(&factory, registrar.lookup(row.m_model));

            const Dictionary metadata = factory.get_model_metadata();
            EXPECT_EQ(std::string(row.m_model), metadata.strings().get("name"));
            EXPECT_EQ(std::string(row.m_label), metadata.strings().get("label"));
            EXPECT_EQ(std::string(row.m_model) == "pinhole_camera", metadata.strings().exist("default_model"));

            EXPECT_EQ(row.m_inputs, metadata_test::names_of(factory.get_input_metadata()));
            // Also shows that a camera can be created from no parameters at all. The temporary
            // owner lives to the end of the statement, so the model name is still valid while it
            // is compared.
            EXPECT_EQ(std::string(row.m_model), factory.create("camera", ParamArray())->get_model());
        }

        // Looks into the metadata itself; projection_type is the fisheye's last input, hence
        // size() - 1.
        const DictionaryArray fisheye = registrar.lookup("fisheyelens_camera")->get_input_metadata();
        const Dictionary& projection_type = fisheye[fisheye.size() - 1];
        EXPECT_EQ(std::string("enumeration"), projection_type.strings().get("type"));
        EXPECT_EQ(std::string("required"), projection_type.strings().get("use"));
        EXPECT_EQ(std::string("equisolid_angle"), projection_type.strings().get("default"));
        EXPECT_EQ(std::string("thoby"), projection_type.dictionaries().get("items").strings().get("Thoby"));

        const DictionaryArray thin_lens = registrar.lookup("thinlens_camera")->get_input_metadata();
        // The indices follow from the groups above: six shutter inputs, four film inputs and two
        // lens inputs fill 0 to 11, so f_stop is 12, autofocus_enabled 13, focal_distance 14,
        // diaphragm_blades 16 and diaphragm_map 18. Adding an input to an earlier group shifts
        // them all.
        const Dictionary& f_stop = thin_lens[12];
        EXPECT_EQ(std::string("8.0"), f_stop.strings().get("default"));
        EXPECT_EQ(std::string("256.0"), f_stop.dictionaries().get("max").strings().get("value"));
        const Dictionary& blades = thin_lens[16];
        EXPECT_EQ(std::string("integer"), blades.strings().get("type"));
        EXPECT_EQ(std::string("hard"), blades.dictionaries().get("min").strings().get("type"));
        EXPECT_EQ(std::string("false"), thin_lens[14].dictionaries().get("visible_if").strings().get("autofocus_enabled"));
        EXPECT_EQ(std::string("rebuild_form"), thin_lens[13].strings().get("on_change"));
        const Dictionary& map = thin_lens[18];
        EXPECT_EQ(std::string("colormap"), map.strings().get("type"));
        EXPECT_FALSE(map.strings().exist("default"));
        EXPECT_EQ(std::string("Texture Instances"), map.dictionaries().get("entity_types").strings().get("texture_instance"));
    }

    // Reads hand-written XML, writes it, reads that file and writes again. The first text may
    // differ in form from what the writer produces, so the comparison is between the second and
    // third files, where one more round trip must change nothing.
    TEST_CASE(ProjectFile_GivenCamerasOfEveryModel_ReadsAndWritesThemBack)
    {
        namespace bf = boost::filesystem;
        using project_file_test::Read;

        const std::string cameras =
            "        <camera name=\"fisheye\" model=\"fisheyelens_camera\">\n"
            "            <parameter name=\"projection_type\" value=\"thoby\" />\n"
            "            <parameter name=\"horizontal_fov\" value=\"120\" />\n"
            "            <transform time=\"0\">\n"
            "                <translation value=\"1 2 3\" />\n"
            "            </transform>\n"
            "        </camera>\n"
            "        <camera name=\"orthographic\" model=\"orthographic_camera\">\n"
            "            <parameter name=\"film_dimensions\" value=\"4 3\" />\n"
            "            <parameter name=\"near_z\" value=\"-0.5\" />\n"
            "        </camera>\n"
            "        <camera name=\"spherical\" model=\"spherical_camera\">\n"
            "            <parameter name=\"shutter_close_end_time\" value=\"0.5\" />\n"
            "        </camera>\n"
            "        <camera name=\"thinlens\" model=\"thinlens_camera\">\n"
            "            <parameter name=\"f_stop\" value=\"2.8\" />\n"
            "            <parameter name=\"autofocus_enabled\" value=\"false\" />\n"
            "            <parameter name=\"focal_distance\" value=\"4.5\" />\n"
            "            <parameter name=\"diaphragm_blades\" value=\"6\" />\n"
            "            <parameter name=\"diaphragm_map\" value=\"aperture_inst\" />\n"
            "        </camera>\n";

        const bf::path directory = bf::absolute("unit tests/outputs/test_cameramodels");
        // Clears the results of an earlier run, so that the comparison can't be satisfied by old
        // files, and creates the directory again for the writers below.
        bf::remove_all(directory);
        bf::create_directories(directory);

        const Read first = project_file_test::write_and_read("test_cameramodels", "first.lanterrow", project_file_test::make_project(cameras));
        ASSERT_TRUE(first.m_project.get() != nullptr);
        EXPECT_EQ("", first.problems());

        const std::string second_path = (directory / "second.lanterrow").string();
        const std::string third_path = (directory / "third.lanterrow").string();
        // Leaves the header comment out of both written files, so the comparison rests on the
        // project's content alone.
        ASSERT_TRUE(ProjectFileWriter::write(*first.m_project, second_path.c_str(), ProjectFileWriter::OmitHeaderComment));

        const Read second(second_path, ProjectFileReader::Defaults);
        ASSERT_TRUE(second.m_project.get() != nullptr);
        EXPECT_EQ("", second.problems());
        ASSERT_TRUE(ProjectFileWriter::write(*second.m_project, third_path.c_str(), ProjectFileWriter::OmitHeaderComment));
        EXPECT_TRUE(compare_text_files(second_path, third_path));

        struct Row
        {
            const char*     m_name;
            const char*     m_model;
            const char*     m_parameter;
            const char*     m_value;
        };

        // The values are checked as text, exactly as they stand in the XML, and in the project
        // read back from a written file.
        const Row rows[] =
        {
            { "fisheye", "fisheyelens_camera", "projection_type", "thoby" },
            { "orthographic", "orthographic_camera", "film_dimensions", "4 3" },
            { "spherical", "spherical_camera", "shutter_close_end_time", "0.5" },
            { "thinlens", "thinlens_camera", "diaphragm_map", "aperture_inst" },
            { "thinlens", "thinlens_camera", "focal_distance", "4.5" }
        };

        for (const Row& row : rows)
        {
            const Camera* camera = second.m_project->get_scene()->cameras().get_by_name(row.m_name);
            ASSERT_TRUE(camera != nullptr);
            EXPECT_EQ(std::string(row.m_model), camera->get_model());
            EXPECT_EQ(std::string(row.m_value), camera->get_parameters().strings().get(row.m_parameter));
        }

        // No null check is needed here, because the loop above has already asserted that this
        // camera exists. The translation consists of small whole numbers, so the matrices can be
        // compared exactly.
        const Camera* fisheye = second.m_project->get_scene()->cameras().get_by_name("fisheye");
        EXPECT_EQ(
            Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0)),
            fisheye->get_transform_sequence().get_earliest_transform().get_local_to_parent());
    }
}
