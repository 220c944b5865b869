/*
 * Checks the geometric AOVs (depth, normal, position, UV and screen-space velocity) through their
 * factories, through an accumulator driven by hand, and through whole renders of flat surfaces
 * whose expected pixels follow from camera geometry. A shared builder makes a plane in front of a
 * pinhole camera, optionally moving, and hands back a project that the tests render and read pixel
 * by pixel. Expected values are recomputed in the tests from the film size, focal length and plane
 * distance set in the builder, so these numbers must change together.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/constantsurfaceshader.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_AOV_GeometricAOVs)
{
    using namespace foundation;
    using namespace renderer;

    // A shift of exactly 0 means no motion: make_plane_project then adds no transform keys at all,
    // so a default Motion leaves the camera and the assembly instance with the transforms they
    // were created with.
    struct Motion
    {
        double  m_plane_x = 0.0;        // the plane's shift along x over the shutter
        double  m_camera_z = 0.0;       // the camera's shift along z over the shutter
        // Serves both as the camera's closing time and as the time of the second transform key, so
        // a shift spans the shutter exactly. With a close at 2 and a shift of -5, the camera is at
        // -2.5 at time 1.
        float   m_shutter_close = 1.0f; // the shutter opens at 0
    };

    // A Lambertian plane of reflectance (0.2, 0.4, 0.6) facing a pinhole camera at
    // the origin, 12.5 units down the camera's view axis; the plane's assembly instance
    // and the camera may move from shutter open to close.
    auto_release_ptr<Project> make_plane_project(
        const char*                     resolution,
        const std::vector<const char*>& aov_models,
        const Motion&                   motion = Motion(),
        const ParamArray&               aov_params = ParamArray())
    {
        // Entities refer to one another by the names given here ("albedo", "bsdf", "shader",
        // "material", "plane", "assembly", "camera"), so a renamed entity must be renamed wherever
        // a parameter or a mapping mentions it.
        auto_release_ptr<Project> project = ProjectFactory::create("plane");
        project->add_default_configurations();

        auto_release_ptr<Scene> scene = SceneFactory::create();

        // The tests repeat this film size and focal length in their formulas. At a distance of
        // 12.5 the film sees 12.5 * 0.024 / 0.035, about 8.6 units across.
        auto_release_ptr<Camera> camera =
            PinholeCameraFactory().create(
                "camera",
                ParamArray()
                    .insert("film_dimensions", "0.024 0.024")
                    .insert("focal_length", "0.035")
                    .insert("shutter_close_end_time", motion.m_shutter_close));
        // Two keys are needed for motion, an identity at shutter open and the full shift at
        // shutter close. They are set while the camera is still held here, before it is handed
        // over to the scene.
        if (motion.m_camera_z != 0.0)
        {
            camera->get_transform_sequence().set_transform(0.0f, Transformd::make_identity());
            camera->get_transform_sequence().set_transform(
                motion.m_shutter_close, Transformd(Matrix4d::make_translation(Vector3d(0.0, 0.0, motion.m_camera_z))));
        }
        scene->cameras().insert(camera);

        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

        // Declared as linear RGB below so that the albedo AOV can be compared with these very
        // numbers, with no colour space conversion in between.
        const float reflectance[] = { 0.2f, 0.4f, 0.6f };
        assembly->colors().insert(
            ColorEntityFactory::create("albedo", ParamArray().insert("color_space", "linear_rgb"), FloatArray(3, reflectance)));
        assembly->bsdfs().insert(LambertianBRDFFactory().create("bsdf", ParamArray().insert("reflectance", "albedo")));
        assembly->surface_shaders().insert(PhysicalSurfaceShaderFactory().create("shader", ParamArray()));
        assembly->materials().insert(
            GenericMaterialFactory().create("material", ParamArray().insert("bsdf", "bsdf").insert("surface_shader", "shader")));

        // The plane is 200 units wide, against the 8.6 or so that the camera sees, so that every
        // pixel hits it, even after a shift of one unit. A pixel that missed would give clear
        // values and break the exact comparisons.
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("plane", ParamArray());
        mesh->push_vertex(Vector3f(-100.0f, -100.0f, -12.5f));
        mesh->push_vertex(Vector3f(100.0f, -100.0f, -12.5f));
        mesh->push_vertex(Vector3f(100.0f, 100.0f, -12.5f));
        mesh->push_vertex(Vector3f(-100.0f, 100.0f, -12.5f));
        // One normal shared by all corners, pointing back at the camera. With nothing to
        // interpolate, the normal AOV can be tested for exact equality.
        mesh->push_vertex_normal(Vector3f(0.0f, 0.0f, 1.0f));
        // The corners from -100 to 100 map linearly onto 0 to 1, which is what lets a test derive
        // u as (x + 100) / 200.
        mesh->push_tex_coords(Vector2f(0.0f, 0.0f));
        mesh->push_tex_coords(Vector2f(1.0f, 0.0f));
        mesh->push_tex_coords(Vector2f(1.0f, 1.0f));
        mesh->push_tex_coords(Vector2f(0.0f, 1.0f));
        mesh->push_material_slot("material");
        // The indices are three vertices, three normals, three texture coordinates and the
        // material slot. Both triangles share the diagonal from corner 0 to corner 2 and run
        // counter-clockwise as the camera sees them.
        mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, 0, 1, 2, 0));
        mesh->push_triangle(Triangle(0, 2, 3, 0, 0, 0, 0, 2, 3, 0));
        // The pointer is released and wrapped again because the container takes an Object, not a
        // MeshObject; ownership passes on without a copy of the mesh.
        assembly->objects().insert(auto_release_ptr<Object>(mesh.release()));

        // Maps the mesh's material slot to the material of the same name. Despite its name the
        // dictionary is passed twice below, for the front and for the back side.
        StringDictionary front_mappings;
        front_mappings.insert("material", "material");
        assembly->object_instances().insert(
            ObjectInstanceFactory::create("plane_inst", ParamArray(), "plane", Transformd::make_identity(), front_mappings, front_mappings));

        auto_release_ptr<AssemblyInstance> assembly_instance =
            AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly");
        // The motion is put on the assembly instance and not on the object instance, whose
        // transform stays the identity, so the mesh's own coordinates never change.
        if (motion.m_plane_x != 0.0)
        {
            assembly_instance->transform_sequence().set_transform(0.0f, Transformd::make_identity());
            assembly_instance->transform_sequence().set_transform(
                motion.m_shutter_close, Transformd(Matrix4d::make_translation(Vector3d(motion.m_plane_x, 0.0, 0.0))));
        }
        scene->assembly_instances().insert(assembly_instance);
        scene->assemblies().insert(assembly);

        project->set_scene(scene);
        // The resolution also serves as the tile size, which makes the image a single tile. The
        // aov_params reach the AOVs as they are created, which is how a test sets max_displace.
        project->set_frame(
            aov_test::create_frame_with_aovs(resolution, resolution, aov_models, ParamArray().insert("camera", "camera"), aov_params));

        return project;
    }

    // Walks one table through lookup, metadata, creation and clearing, so that adding a geometric
    // AOV to the checks takes one more row.
    TEST_CASE(Factories_DescribeAndCreateTheirModels)
    {
        struct Row
        {
            const char*         m_model;
            const char*         m_label;
            const char*         m_entity_name;
            // Null means that the metadata must not have the key at all, which is tested apart
            // from its value.
            const char*         m_default_model;
            std::string         m_channels;
            std::vector<float>  m_clear_value;
        };

        // Normals are stored as 0.5 * n + 0.5, so the normal's clear value of 0.5 stands for the
        // zero vector, where the other models clear to plain zeros.
        const Row rows[] =
        {
            { "depth_aov",                  "Depth",                    "depth",                    "true",  "Z A",   { 0.0f, 0.0f } },
            { "normal_aov",                 "Normal",                   "normal",                   nullptr, "R G B", { 0.5f, 0.5f, 0.5f } },
            { "position_aov",               "Position",                 "position",                 nullptr, "R G B", { 0.0f, 0.0f, 0.0f } },
            { "uv_aov",                     "UV",                       "uv",                       nullptr, "R G B", { 0.0f, 0.0f, 0.0f } },
            { "screen_space_velocity_aov",  "Screen-Space Velocity",    "screen_space_velocity",    nullptr, "R G B", { 0.0f, 0.0f, 0.0f } }
        };

        // Braces are required: with parentheses, registrar(SearchPaths()) would declare a function
        // instead of an object.
        const AOVFactoryRegistrar registrar{SearchPaths()};

        for (const Row& row : rows)
        {
            const IAOVFactory* factory = registrar.lookup(row.m_model);
            // An assertion and not an expectation, since the factory is dereferenced right after
            // and a null one must end the test here.
            ASSERT_TRUE(factory != nullptr);

            const Dictionary metadata = factory->get_model_metadata();
            EXPECT_EQ(std::string(row.m_model), metadata.strings().get("name"));
            EXPECT_EQ(std::string(row.m_label), metadata.strings().get("label"));
            EXPECT_EQ(row.m_default_model != nullptr, metadata.strings().exist("default_model"));
            if (row.m_default_model != nullptr)
                EXPECT_EQ(std::string(row.m_default_model), metadata.strings().get("default_model"));
            // The velocity reads the largest displacement it shows.
            const std::vector<std::string> inputs =
                std::string(row.m_model) == "screen_space_velocity_aov"
                    ? std::vector<std::string>{ "output_filename", "max_displace" }
                    : std::vector<std::string>{ "output_filename" };
            EXPECT_EQ(inputs, metadata_test::names_of(factory->get_input_metadata()));

            // Three pixels across in tiles of two give a full tile and a second one that is a
            // single pixel wide.
            auto_release_ptr<Frame> frame = aov_test::create_frame_with_aovs("3 2", "2 2", { row.m_model });
            const AOV* aov = frame->aovs().get_by_name(row.m_entity_name);
            ASSERT_TRUE(aov != nullptr);
            EXPECT_EQ(std::string(row.m_model), aov->get_model());
            EXPECT_FALSE(aov->has_color_data());

            std::string channels;
            // Joins the names with single spaces, the separator coming before each name but the
            // first, so that depth gives "Z A". Number and order of the channels are thus checked
            // in one comparison.
            for (std::size_t c = 0; c < aov->get_channel_count(); ++c)
                channels += (c > 0 ? " " : "") + std::string(aov->get_channel_names()[c]);
            EXPECT_EQ(row.m_channels, channels);

            // Every pixel of every tile, the partial ones included.
            EXPECT_EQ(row.m_clear_value, aov_test::read_aov_pixel(*frame, row.m_entity_name, 0, 0));
            // Pixel (2, 1) lies in the narrow second tile, while (0, 0) above lies in the full
            // one.
            EXPECT_EQ(row.m_clear_value, aov_test::read_aov_pixel(*frame, row.m_entity_name, 2, 1));
        }
    }

    // Calls the accumulator directly, in the order of tile begin, pixel writes and tile end, so
    // that a miss and a pixel to be skipped can be forced without arranging a scene that produces
    // them.
    TEST_CASE(Write_GivenAMissOrAPixelOutsideTheTile_WritesTheMissValueOrNothing)
    {
        // Tile (1, 1) covers the pixels 2 to 3 in both directions, and the crop window includes
        // its upper bound. It therefore cuts through this tile, keeping only pixel (2, 2).
        auto_release_ptr<Frame> frame =
            aov_test::create_frame_with_aovs("4 4", "2 2", { "depth_aov", "normal_aov" }, ParamArray().insert("crop_window", "0 0 2 2"));

        for (const char* name : { "depth", "normal" })
        {
            const AOV* aov = frame->aovs().get_by_name(name);
            // Tile coordinates: (0, 0) here is image pixel (2, 2), and (1, 1) on the next line is
            // (3, 3). The 7 is a marker that a miss never writes, which tells an overwritten pixel
            // from an untouched one.
            aov->get_image().tile(1, 1).set_pixel(0, 0, Color3f(7.0f));
            aov->get_image().tile(1, 1).set_pixel(1, 1, Color3f(7.0f));

            auto_release_ptr<AOVAccumulator> accumulator = aov->create_accumulator();
            accumulator->on_tile_begin(*frame, 1, 1, 1);

            ShadingResult result;
            result.clear(0);
            // A default-constructed shading point holds no intersection, which is what makes the
            // writes below count as misses.
            const ShadingPoint miss;
            // Unlike the tile access above, pixel contexts take coordinates in the whole image.
            for (const Vector2i pi : { Vector2i(2, 2), Vector2i(3, 3) })
            {
                accumulator->write(
                    PixelContext(pi, Vector2d(0.5, 0.5)), miss, ShadingComponents(), AOVComponents(), result);
            }

            accumulator->on_tile_end(*frame, 1, 1);
        }

        // (2, 2) is in the crop window, (3, 3) is not.
        EXPECT_EQ((std::vector<float>{ 0.0f, 0.0f }), aov_test::read_aov_pixel(*frame, "depth", 2, 2));
        // The marker survives, so the pixel outside the crop window was skipped and not merely
        // given the miss value.
        EXPECT_EQ((std::vector<float>{ 7.0f, 7.0f }), aov_test::read_aov_pixel(*frame, "depth", 3, 3));
        // The encoded zero vector again, the same value as a cleared tile, so a miss cannot be
        // told from a pixel never rendered.
        EXPECT_EQ((std::vector<float>{ 0.5f, 0.5f, 0.5f }), aov_test::read_aov_pixel(*frame, "normal", 2, 2));
        EXPECT_EQ((std::vector<float>{ 7.0f, 7.0f, 7.0f }), aov_test::read_aov_pixel(*frame, "normal", 3, 3));
    }

    // Renders six AOVs in one pass over a motionless scene and checks each against a closed
    // formula or a constant.
    TEST_CASE(Render_OfALambertianPlaneAt12_5_GivesExactDepthNormalAndAlbedo)
    {
        // An odd resolution puts the centre of pixel (2, 2) on the view axis: 2.5 / 5 - 0.5 = 0.
        // With an even one no pixel would have a depth of exactly 12.5.
        auto_release_ptr<Project> project =
            make_plane_project("5 5", { "depth_aov", "normal_aov", "albedo_aov", "position_aov", "uv_aov", "screen_space_velocity_aov" });
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, rendering_test::render(*project).m_result.m_status);

        const Frame& frame = *project->get_frame();

        // The centre pixel's ray runs along the view axis.
        EXPECT_EQ((std::vector<float>{ 12.5f, 1.0f }), aov_test::read_aov_pixel(frame, "depth", 2, 2));

        for (std::size_t y = 0; y < 5; ++y)
        {
            for (std::size_t x = 0; x < 5; ++x)
            {
                // 12.5 over the cosine of the ray through the pixel's centre.
                const double fx = (x + 0.5) / 5.0 - 0.5, fy = (y + 0.5) / 5.0 - 0.5;
                // The length from the pinhole to the pixel's point on the film; 0.035 over it is
                // the ray's cosine. For pixel (0, 0) the offsets are 0.0096 each, the length about
                // 0.03754 and the depth about 13.41.
                const double film_distance = std::sqrt(square(fx * 0.024) + square(fy * 0.024) + square(0.035));
                const std::vector<float> depth = aov_test::read_aov_pixel(frame, "depth", x, y);
                EXPECT_FEQ_EPS(static_cast<float>(12.5 * film_distance / 0.035), depth[0], 1.0e-5f);
                // The second channel is 1 where something was hit, against the 0 of a cleared or
                // missed pixel.
                EXPECT_EQ(1.0f, depth[1]);

                // The normal (0, 0, 1) encoded as 0.5 * n + 0.5. The albedo below carries a fourth
                // channel, 1 on a hit.
                EXPECT_EQ((std::vector<float>{ 0.5f, 0.5f, 1.0f }), aov_test::read_aov_pixel(frame, "normal", x, y));
                EXPECT_EQ((std::vector<float>{ 0.2f, 0.4f, 0.6f, 1.0f }), aov_test::read_aov_pixel(frame, "albedo", x, y));

                // The hit point lies on the plane, its texture coordinates those of the
                // point's place on the plane.
                const std::vector<float> position = aov_test::read_aov_pixel(frame, "position", x, y);
                EXPECT_FEQ_EPS(-12.5f, position[2], 1.0e-5f);
                const std::vector<float> uv = aov_test::read_aov_pixel(frame, "uv", x, y);
                // Checks the two AOVs against each other: the position read from the image must
                // lead to the texture coordinates read from it. At the centre pixel, x = 0 gives u
                // = 0.5.
                EXPECT_FEQ_EPS((position[0] + 100.0f) / 200.0f, uv[0], 1.0e-5f);
                EXPECT_FEQ_EPS((position[1] + 100.0f) / 200.0f, uv[1], 1.0e-5f);
                // A texture coordinate has two components, so the third channel stays at zero.
                EXPECT_EQ(0.0f, uv[2]);

                // Nothing moves.
                EXPECT_EQ((std::vector<float>{ 0.0f, 0.0f, 0.0f }), aov_test::read_aov_pixel(frame, "screen_space_velocity", x, y));
            }
        }
    }

    // The depth of a surface counts from the camera along the ray: from the camera plane
    // for an orthographic camera, whose rays start behind it, and from the camera still
    // when the ray reaches the surface through a half-transparent one in front of it.
    TEST_CASE(Render_OfASquareThreeUnitsAway_GivesItsDistanceFromTheCameraAsDepth)
    {
        struct Row
        {
            // Film dimensions as a string. Null also selects the constant expected depth further
            // down, since orthographic rays run parallel to the axis.
            const char* m_pinhole_film;         // null for an orthographic camera
            // Adds the half-transparent square at a distance of 1, between the camera and the
            // square under test.
            bool        m_behind_veil;
        };

        const Row rows[] =
        {
            { nullptr,   false },
            { nullptr,   true },
            { "0.5 0.5", false },
            { "0.5 0.5", true }
        };

        for (const Row& row : rows)
        {
            mesh_project_test::MeshProject project(4, 4, row.m_pinhole_film);
            // Replaces the project's frame by one that has a depth AOV, which must happen before
            // the render.
            project.m_project->set_frame(
                aov_test::create_frame_with_aovs("4 4", "4 4", { "depth_aov" }, ParamArray().insert("camera", "camera")));

            Assembly& assembly = project.m_assembly;
            // Takes its alpha from the material, so the two materials can share this shader and
            // differ only in their alpha map. A constant colour also needs no light in the scene.
            assembly.surface_shaders().insert(ConstantSurfaceShaderFactory().create("shader", ParamArray().insert("color", "0.5").insert("alpha_source", "material")));
            assembly.materials().insert(GenericMaterialFactory().create("opaque_material", ParamArray().insert("surface_shader", "shader")));
            assembly.materials().insert(
                GenericMaterialFactory().create("veil_material", ParamArray().insert("surface_shader", "shader").insert("alpha_map", "0.5")));

            // The expected depth stays 3 with the veil at 1 in front: neither the veil's own
            // distance, 1, nor the length of the last stretch of the ray, 2.
            project.add_square("square", -3.0, true, Vector2f(0.0f), "opaque_material");
            if (row.m_behind_veil)
                project.add_square("veil", -1.0, true, Vector2f(0.0f), "veil_material");

            const rendering_test::Render render = rendering_test::render(*project.m_project);
            // Expected before the status is asserted, so that a failed render still reports its
            // messages before the test ends.
            EXPECT_EQ(std::string(), render.m_problems);
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

            for (std::size_t y = 0; y < 4; ++y)
            {
                for (std::size_t x = 0; x < 4; ++x)
                {
                    // A pinhole camera of focal length 1: 3 over the cosine of the ray
                    // through the pixel's centre.
                    const double fx = ((x + 0.5) / 4.0 - 0.5) * 0.5, fy = ((y + 0.5) / 4.0 - 0.5) * 0.5;
                    const double expected = row.m_pinhole_film != nullptr ? 3.0 * std::sqrt(fx * fx + fy * fy + 1.0) : 3.0;

                    const std::vector<float> depth = aov_test::read_aov_pixel(*project.m_project->get_frame(), "depth", x, y);
                    EXPECT_FEQ_EPS(static_cast<float>(expected), depth[0], 1.0e-6f);
                    EXPECT_EQ(1.0f, depth[1]);
                }
            }
        }
    }

    // Covers the two encodings of the velocity: with a max_displace of 0 the direction and the
    // length, otherwise the displacement divided by that maximum and clamped.
    TEST_CASE(Render_OfAPlaneMovingAlongX_GivesItsScreenSpaceMotion)
    {
        // The film is 0.024 wide at a focal length of 0.035: 1 unit at 12.5 spans
        // d = 0.035 / 12.5 / 0.024 of the image's width, to the right.
        const float d = 0.035f / 12.5f / 0.024f;

        struct Row
        {
            const char*     m_max_displace;
            Color3f         m_expected;
        };

        // With d about 0.1167, a maximum of 0.2 gives (0.583 + 1) / 2, about 0.79, in red. A
        // maximum of 0.1 gives a ratio of 1.17, clamped to 1. Green stays at 0.5 because nothing
        // moves vertically.
        const Row rows[] =
        {
            { "0",      Color3f(1.0f, 0.5f, d) },                       // direction and length
            { "0.2",    Color3f((d / 0.2f + 1.0f) * 0.5f, 0.5f, 0.0f) },
            { "0.1",    Color3f(1.0f, 0.5f, 0.0f) },                    // clamped
            { "fast",   Color3f(1.0f, 0.5f, d) }                        // taken as 0
        };

        Motion moving_plane;
        moving_plane.m_plane_x = 1.0;

        // The maximum is a creation parameter of the AOV, so each row builds a project of its own.
        for (const Row& row : rows)
        {
            auto_release_ptr<Project> project =
                make_plane_project("5 5", { "screen_space_velocity_aov" }, moving_plane, ParamArray().insert("max_displace", row.m_max_displace));
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, rendering_test::render(*project).m_result.m_status);

            const std::vector<float> velocity = aov_test::read_aov_pixel(*project->get_frame(), "screen_space_velocity", 2, 2);
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_FEQ_EPS(row.m_expected[c], velocity[c], 1.0e-4f);
        }

        const AOVFactoryRegistrar registrar{SearchPaths()};
        // The renders above show the value used in place of "fast"; the message is caught here
        // from a bare creation, which already reports it. The AOV has no parent, so its path is
        // just a slash and its name.
        const std::string log = global_log_test::logged([&registrar]()
        {
            registrar.lookup("screen_space_velocity_aov")->create(ParamArray().insert("max_displace", "fast"));
        });
        EXPECT_EQ(
            "error: while defining aov \"/screen_space_velocity\": invalid value \"fast\" for parameter \"max_displace\"; continuing using value \"0\".\n",
            log);
    }

    // The camera runs 5 units towards the plane over a shutter from 0 to 2 while the
    // plane moves 1 unit along x: the motion is projected from where the camera was when
    // the sample's ray left it, which the depth of each hit gives.
    TEST_CASE(Render_WithAMovingCameraOnALongShutter_ProjectsFromTheRaysCameraPose)
    {
        // The camera goes from 0 to -5 and the plane stays at z = -12.5, so the distance between
        // them shrinks from 12.5 to 7.5 during the shutter.
        Motion motion;
        motion.m_plane_x = 1.0;
        motion.m_camera_z = -5.0;
        motion.m_shutter_close = 2.0f;

        auto_release_ptr<Project> project = make_plane_project("5 5", { "depth_aov", "screen_space_velocity_aov" }, motion);
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, rendering_test::render(*project).m_result.m_status);

        // Each starts at the opposite end of the possible range, so that the first pixel replaces
        // both.
        float min_distance = 12.5f, max_distance = 7.5f;

        for (std::size_t y = 0; y < 5; ++y)
        {
            for (std::size_t x = 0; x < 5; ++x)
            {
                // The hit's distance along the camera's view axis.
                const double fx = (x + 0.5) / 5.0 - 0.5, fy = (y + 0.5) / 5.0 - 0.5;
                const double film_distance = std::sqrt(square(fx * 0.024) + square(fy * 0.024) + square(0.035));
                const float depth = aov_test::read_aov_pixel(*project->get_frame(), "depth", x, y)[0];
                // Depth runs along the ray; multiplying by the ray's cosine turns it into the
                // distance along the axis at the sample's time, from which the expected velocity
                // follows.
                const float distance = static_cast<float>(depth * 0.035 / film_distance);
                min_distance = std::min(min_distance, distance);
                max_distance = std::max(max_distance, distance);

                const std::vector<float> velocity = aov_test::read_aov_pixel(*project->get_frame(), "screen_space_velocity", x, y);
                // The plane's whole shift of 1 unit seen from that distance: at 10 units, 0.035 /
                // 10 / 0.024 is about 0.146. The third channel holds the length here, as no
                // max_displace is given.
                EXPECT_FEQ_EPS(0.035f / distance / 0.024f, velocity[2], 1.0e-4f);
            }
        }

        // The samples' times spread over the shutter.
        EXPECT_LT(9.0f, min_distance);
        // The bound comes first in these macros: the smallest distance must be below 9, so a
        // sample came after time 1.4, and the largest above 11, so one came before 0.6. Samples
        // all taken at one time would pass the velocity check but not these two.
        EXPECT_GT(11.0f, max_distance);
    }
}
