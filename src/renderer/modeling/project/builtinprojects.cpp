/*
 * Builds two ready-made projects in code: a Cornell box with colours, materials and meshes, and a
 * default project whose assembly holds no objects. Both take the same path: create_project makes
 * the project, the scene and one assembly, insert_camera adds a camera, and set_frame_and_scene
 * gives the scene to the project as the last step. Entities refer to each other by name, so a
 * string such as "camera" or "light_radiance" has to match in each place it is used.
 */
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/defaultproject.h"

#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentshader/backgroundenvironmentshader.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The three reflectance tables hold 76 samples each and no wavelengths; the range 400 to 700
    // is given where the colours are created. Spread evenly over it, the samples are 300 / 75 = 4
    // nm apart, so adding or removing a value shifts the wavelengths of the others.
    const float WhiteReflectanceValues[] =
    {
        0.343f, 0.445f, 0.551f, 0.624f, 0.665f, 0.687f, 0.708f, 0.723f, 0.715f, 0.71f,
        0.745f, 0.758f, 0.739f, 0.767f, 0.777f, 0.765f, 0.751f, 0.745f, 0.748f, 0.729f,
        0.745f, 0.757f, 0.753f, 0.75f, 0.746f, 0.747f, 0.735f, 0.732f, 0.739f, 0.734f,
        0.725f, 0.721f, 0.733f, 0.725f, 0.732f, 0.743f, 0.744f, 0.748f, 0.728f, 0.716f,
        0.733f, 0.726f, 0.713f, 0.74f, 0.754f, 0.764f, 0.752f, 0.736f, 0.734f, 0.741f,
        0.74f, 0.732f, 0.745f, 0.755f, 0.751f, 0.744f, 0.731f, 0.733f, 0.744f, 0.731f,
        0.712f, 0.708f, 0.729f, 0.73f, 0.727f, 0.707f, 0.703f, 0.729f, 0.75f, 0.76f,
        0.751f, 0.739f, 0.724f, 0.73f, 0.74f, 0.737f
    };

    const float GreenReflectanceValues[] =
    {
        0.092f, 0.096f, 0.098f, 0.097f, 0.098f, 0.095f, 0.095f, 0.097f, 0.095f, 0.094f,
        0.097f, 0.098f, 0.096f, 0.101f, 0.103f, 0.104f, 0.107f, 0.109f, 0.112f, 0.115f,
        0.125f, 0.14f, 0.16f, 0.187f, 0.229f, 0.285f, 0.343f, 0.39f, 0.435f, 0.464f,
        0.472f, 0.476f, 0.481f, 0.462f, 0.447f, 0.441f, 0.426f, 0.406f, 0.373f, 0.347f,
        0.337f, 0.314f, 0.285f, 0.277f, 0.266f, 0.25f, 0.23f, 0.207f, 0.186f, 0.171f,
        0.16f, 0.148f, 0.141f, 0.136f, 0.13f, 0.126f, 0.123f, 0.121f, 0.122f, 0.119f,
        0.114f, 0.115f, 0.117f, 0.117f, 0.118f, 0.12f, 0.122f, 0.128f, 0.132f, 0.139f,
        0.144f, 0.146f, 0.15f, 0.152f, 0.157f, 0.159f
    };

    const float RedReflectanceValues[] =
    {
        0.04f, 0.046f, 0.048f, 0.053f, 0.049f, 0.05f, 0.053f, 0.055f, 0.057f, 0.056f,
        0.059f, 0.057f, 0.061f, 0.061f, 0.06f, 0.062f, 0.062f, 0.062f, 0.061f, 0.062f,
        0.06f, 0.059f, 0.057f, 0.058f, 0.058f, 0.058f, 0.056f, 0.055f, 0.056f, 0.059f,
        0.057f, 0.055f, 0.059f, 0.059f, 0.058f, 0.059f, 0.061f, 0.061f, 0.063f, 0.063f,
        0.067f, 0.068f, 0.072f, 0.08f, 0.09f, 0.099f, 0.124f, 0.154f, 0.192f, 0.255f,
        0.287f, 0.349f, 0.402f, 0.443f, 0.487f, 0.513f, 0.558f, 0.584f, 0.62f, 0.606f,
        0.609f, 0.651f, 0.612f, 0.61f, 0.65f, 0.638f, 0.627f, 0.62f, 0.63f, 0.628f,
        0.642f, 0.639f, 0.657f, 0.639f, 0.635f, 0.642f
    };

    // The measured points of the light's emission spectrum, (index, radiance), over
    // 1024 values from 386 to 710.9048 nm.
    const struct { std::size_t m_index; double m_value; } LightRadianceKnots[] =
    {
        {    0,  4.928357  },
        {    1,  4.9502363 },
        {    2,  4.871673  },
        {    3,  4.850399  },
        {   51,  3.5345247 },
        {  128,  5.210465  },
        {  256, 11.457847  },
        {  384, 19.40118   },
        {  512, 25.912626  },
        {  640, 37.57717   },
        {  768, 44.82017   },
        {  896, 48.980118  },
        {  918, 49.29685   },
        { 1022, 29.486252  },
        { 1023, 29.155998  }
    };

    // Has to be one more than the last knot index, 1023, because the interpolation writes each
    // index up to that knot into a vector of this size. The step is (710.9048 - 386) / 1023, about
    // 0.3176 nm.
    const std::size_t LightRadianceValueCount = 1024;

    // A smooth curve through the measured points: monotone piecewise cubic Hermite
    // interpolation, which adds no extremum between points, so the minimum and the
    // maximum of the curve are the measured ones.
    std::vector<float> make_light_radiance_values()
    {
        // The knots have to be sorted by strictly increasing index: two equal indices would give
        // an interval of length 0 to divide by, and a decreasing pair would wrap around in the
        // unsigned subtraction.
        const std::size_t n = sizeof(LightRadianceKnots) / sizeof(LightRadianceKnots[0]);

        std::vector<double> h(n - 1), delta(n - 1);
        for (std::size_t i = 0; i + 1 < n; ++i)
        {
            h[i] = static_cast<double>(LightRadianceKnots[i + 1].m_index - LightRadianceKnots[i].m_index);
            delta[i] = (LightRadianceKnots[i + 1].m_value - LightRadianceKnots[i].m_value) / h[i];
        }

        // Interior slopes start at 0 and stay there at a local extremum. Knot 1 is one: the curve
        // rises by 0.0219 before it and falls by 0.0786 after it, so a flat tangent keeps the
        // curve from passing 4.9502363.
        std::vector<double> slope(n, 0.0);
        slope[0] = delta[0];
        slope[n - 1] = delta[n - 2];
        for (std::size_t i = 1; i + 1 < n; ++i)
        {
            // A positive product means that both neighbouring intervals rise or both fall; it also
            // rules out a zero delta, which the harmonic mean would divide by.
            if (delta[i - 1] * delta[i] > 0.0)
            {
                // Weighted harmonic mean (Fritsch and Butland).
                const double w1 = 2.0 * h[i] + h[i - 1];
                const double w2 = h[i] + 2.0 * h[i - 1];
                // At knot 2 both lengths are 1, so w1 = w2 = 3 and the slope is 6 / (3 / -0.0786 +
                // 3 / -0.0213), about -0.0335. The mean leans towards the flatter side, which
                // keeps the curve monotone.
                slope[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i]);
            }
        }

        std::vector<float> values(LightRadianceValueCount);

        for (std::size_t i = 0; i + 1 < n; ++i)
        {
            const std::size_t begin = LightRadianceKnots[i].m_index;
            const std::size_t end = LightRadianceKnots[i + 1].m_index;

            // The end is included, so an inner knot is written twice, as t = 1 of one interval and
            // t = 0 of the next, with the same value. The last interval needs the inclusive end to
            // fill index 1023.
            for (std::size_t k = begin; k <= end; ++k)
            {
                const double t = static_cast<double>(k - begin) / h[i];
                const double t2 = t * t, t3 = t2 * t;
                // Cubic Hermite basis on t from 0 to 1. The slopes are per index, so h[i] turns
                // them into slopes per unit of t. The four weights are 1, 0, 0, 0 at t = 0 and 0,
                // 0, 1, 0 at t = 1.
                const double value =
                    (2.0 * t3 - 3.0 * t2 + 1.0) * LightRadianceKnots[i].m_value +
                    (t3 - 2.0 * t2 + t) * h[i] * slope[i] +
                    (-2.0 * t3 + 3.0 * t2) * LightRadianceKnots[i + 1].m_value +
                    (t3 - t2) * h[i] * slope[i + 1];
                values[k] = static_cast<float>(value);
            }
        }

        return values;
    }

    template <std::size_t N>
    FloatArray to_float_array(const float (&values)[N])
    {
        return FloatArray(N, values);
    }

    // The project with its default configurations and an empty scene holding the
    // assembly "assembly" and its instance "assembly_inst".
    auto_release_ptr<Project> create_project(const char* name, auto_release_ptr<Scene>& scene, Assembly*& assembly)
    {
        auto_release_ptr<Project> project = ProjectFactory::create(name);
        project->add_default_configurations();

        scene = SceneFactory::create();

        auto_release_ptr<Assembly> new_assembly = AssemblyFactory().create("assembly", ParamArray());
        // Taken before new_assembly is handed to the scene, because the caller fills the assembly
        // through this pointer afterwards. It is usable for as long as the scene keeps the
        // assembly.
        assembly = new_assembly.get();

        // The instance names its assembly by string, so it can be inserted before the assembly
        // itself; the third argument has to equal the name given to AssemblyFactory.
        scene->assembly_instances().insert(
            AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
        scene->assemblies().insert(new_assembly);

        return project;
    }

    // Film size and focal length together set the field of view: a film 0.025 wide at a focal
    // length of 0.035 sees 2 * atan(0.0125 / 0.035), about 39 degrees. The camera position stands
    // in the last column of the rows, in elements 3, 7 and 11.
    void insert_camera(
        Scene&                  scene,
        const char*             film_dimensions,
        const double            (&rows)[16])
    {
        auto_release_ptr<Camera> camera =
            PinholeCameraFactory().create(
                "camera",
                ParamArray()
                    .insert("film_dimensions", film_dimensions)
                    .insert("focal_length", "0.035"));
        // Rows of the local-to-parent matrix.
        camera->get_transform_sequence().set_transform(0.0f, Transformd(Matrix4d::from_array(rows)));
        scene.cameras().insert(camera);
    }

    // Takes the scene by value, so ownership passes from the caller to the project; callers add
    // everything to the scene before this call. The frame finds its camera by the name that
    // insert_camera gives it.
    void set_frame_and_scene(Project& project, const char* resolution, auto_release_ptr<Scene> scene)
    {
        project.set_frame(
            FrameFactory::create(
                "beauty",
                ParamArray()
                    .insert("camera", "camera")
                    .insert("resolution", resolution)));
        project.set_scene(scene);
    }

    // A mesh as plain data, in units of a thousandth of the scene's. m_material is both the name
    // of the mesh's material slot and the name of the material mapped to it, so the assembly has
    // to hold a material of that name.
    struct MeshDefinition
    {
        const char*                 m_name;
        std::vector<Vector3f>       m_vertices;
        std::vector<Vector3f>       m_normals;
        std::vector<std::size_t>    m_triangles;    // v0 v1 v2 normal, per triangle
        const char*                 m_material;
    };

    void insert_mesh(Assembly& assembly, const MeshDefinition& def)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(def.m_name, ParamArray());

        for (const Vector3f& v : def.m_vertices)
            mesh->push_vertex(v);

        for (const Vector3f& n : def.m_normals)
            mesh->push_vertex_normal(n);

        mesh->push_material_slot(def.m_material);

        // Reads groups of four until fewer than four entries remain; adding 3 to i, rather than
        // subtracting it from the size, also handles an empty list without unsigned wrap-around.
        // Eight entries give two triangles, at i = 0 and i = 4.
        for (std::size_t i = 0; i + 3 < def.m_triangles.size(); i += 4)
        {
            // One normal serves all three corners, so a face is shaded flat. The index counts the
            // entries of m_normals in the order they were pushed above.
            const std::size_t n = def.m_triangles[i + 3];
            mesh->push_triangle(
                Triangle(
                    def.m_triangles[i], def.m_triangles[i + 1], def.m_triangles[i + 2],
                    n, n, n,
                    Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex,
                    0));
        }

        // The container takes an Object, so the mesh pointer is released and wrapped again under
        // the base type; mesh is empty afterwards and must not be used.
        assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));

        // The factor is the float 0.001 widened to double, about 0.00100000005, not the double
        // 0.001. The floor's x of 552.8 becomes about 0.5528 in the scene.
        const Matrix4d scaling = Matrix4d::make_scaling(Vector3d(static_cast<double>(0.001f)));

        // Maps the slot to the material of the same name for front faces. The back faces get an
        // empty mapping, so the order of a triangle's vertices decides which side carries the
        // material.
        StringDictionary front_mappings;
        front_mappings.insert(def.m_material, def.m_material);

        assembly.object_instances().insert(
            ObjectInstanceFactory::create(
                (std::string(def.m_name) + "_inst").c_str(),
                ParamArray(),
                def.m_name,
                Transformd(scaling),
                front_mappings,
                StringDictionary()));
    }
}

auto_release_ptr<Project> CornellBoxProjectFactory::create()
{
    auto_release_ptr<Scene> scene;
    Assembly* assembly;
    auto_release_ptr<Project> project = create_project("cornell_box", scene, assembly);

    const std::vector<float> light_radiance = make_light_radiance_values();

    const ParamArray reflectance_params =
        ParamArray()
            .insert("color_space", "spectral")
            .insert("wavelength_range", "400 700");

    assembly->colors().insert(ColorEntityFactory::create("white", reflectance_params, to_float_array(WhiteReflectanceValues)));
    assembly->colors().insert(ColorEntityFactory::create("green", reflectance_params, to_float_array(GreenReflectanceValues)));
    assembly->colors().insert(ColorEntityFactory::create("red", reflectance_params, to_float_array(RedReflectanceValues)));
    // This range has to go with make_light_radiance_values: its first value belongs to 386 and its
    // last to 710.905, the rounded end of the knots' range.
    assembly->colors().insert(
        ColorEntityFactory::create(
            "light_radiance",
            ParamArray()
                .insert("color_space", "spectral")
                .insert("wavelength_range", "386 710.905"),
            FloatArray(light_radiance.size(), light_radiance.data())));

    assembly->surface_shaders().insert(PhysicalSurfaceShaderFactory().create("physical_shader", ParamArray()));

    // m_reflectance names one of the colours inserted above. m_edf is null for a surface that
    // emits nothing; the light's material has both, so it also reflects like the white one.
    const struct { const char* m_name; const char* m_reflectance; const char* m_edf; } materials[] =
    {
        { "white_material", "white", nullptr },
        { "red_material", "red", nullptr },
        { "green_material", "green", nullptr },
        { "light_material", "white", "light_material_edf" }
    };

    for (const auto& m : materials)
    {
        const std::string bsdf_name = std::string(m.m_name) + "_brdf";

        assembly->bsdfs().insert(
            LambertianBRDFFactory().create(bsdf_name.c_str(), ParamArray().insert("reflectance", m.m_reflectance)));

        ParamArray material_params;
        material_params.insert("surface_shader", "physical_shader");
        material_params.insert("bsdf", bsdf_name);

        if (m.m_edf != nullptr)
        {
            assembly->edfs().insert(
                DiffuseEDFFactory().create(m.m_edf, ParamArray().insert("radiance", "light_radiance")));
            material_params.insert("edf", m.m_edf);
        }

        assembly->materials().insert(GenericMaterialFactory().create(m.m_name, material_params));
    }

    // The winding agrees with the normal: for the floor, the edge cross product of vertices 0, 1,
    // 2 points to +y. The left wall needs two normals because its corners, with x of 552.8, 549.6,
    // 556 and 556, are not in one plane. The blocks repeat their corners per face and have no
    // bottom face. The light lies at 548.7999, just below the ceiling at 548.8, so the two do not
    // coincide.
    const MeshDefinition meshes[] =
    {
        {
            "floor",
            { { 552.8f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 559.2f }, { 549.6f, 0.0f, 559.2f } },
            { { 0.0f, 1.0f, 0.0f } },
            { 0, 1, 2, 0,  0, 2, 3, 0 },
            "white_material"
        },
        {
            "ceiling",
            { { 556.0f, 548.8f, 0.0f }, { 556.0f, 548.8f, 559.2f }, { 0.0f, 548.8f, 559.2f }, { 0.0f, 548.8f, 0.0f } },
            { { 0.0f, -1.0f, 0.0f } },
            { 0, 1, 2, 0,  0, 2, 3, 0 },
            "white_material"
        },
        {
            "back_wall",
            { { 549.6f, 0.0f, 559.2f }, { 0.0f, 0.0f, 559.2f }, { 0.0f, 548.8f, 559.2f }, { 556.0f, 548.8f, 559.2f } },
            { { 0.0f, 0.0f, -1.0f } },
            { 0, 1, 2, 0,  0, 2, 3, 0 },
            "white_material"
        },
        {
            "right_wall",
            { { 0.0f, 0.0f, 559.2f }, { 0.0f, 0.0f, 0.0f }, { 0.0f, 548.8f, 0.0f }, { 0.0f, 548.8f, 559.2f } },
            { { 1.0f, 0.0f, 0.0f } },
            { 0, 1, 2, 0,  0, 2, 3, 0 },
            "green_material"
        },
        {
            "left_wall",
            { { 552.8f, 0.0f, 0.0f }, { 549.6f, 0.0f, 559.2f }, { 556.0f, 548.8f, 559.2f }, { 556.0f, 548.8f, 0.0f } },
            { { -0.99991566f, 0.011660824f, -0.005721978f }, { -0.999983f, 0.005830805f, 0.0f } },
            { 0, 1, 2, 0,  0, 2, 3, 1 },
            "red_material"
        },
        {
            "short_block",
            {
                { 130.0f, 165.0f, 65.0f }, { 82.0f, 165.0f, 225.0f }, { 240.0f, 165.0f, 272.0f }, { 290.0f, 165.0f, 114.0f },
                { 290.0f, 0.0f, 114.0f }, { 290.0f, 165.0f, 114.0f }, { 240.0f, 165.0f, 272.0f }, { 240.0f, 0.0f, 272.0f },
                { 130.0f, 0.0f, 65.0f }, { 130.0f, 165.0f, 65.0f }, { 290.0f, 165.0f, 114.0f }, { 290.0f, 0.0f, 114.0f },
                { 82.0f, 0.0f, 225.0f }, { 82.0f, 165.0f, 225.0f }, { 130.0f, 165.0f, 65.0f }, { 130.0f, 0.0f, 65.0f },
                { 240.0f, 0.0f, 272.0f }, { 240.0f, 165.0f, 272.0f }, { 82.0f, 165.0f, 225.0f }, { 82.0f, 0.0f, 225.0f }
            },
            {
                { 0.0f, 1.0f, 0.0f }, { 0.9534001f, 0.0f, 0.30170888f }, { 0.2928258f, 0.0f, -0.9561658f },
                { -0.9578263f, 0.0f, -0.28734788f }, { -0.2851209f, 0.0f, 0.95849156f }
            },
            { 0, 1, 2, 0,  0, 2, 3, 0,  4, 5, 6, 1,  4, 6, 7, 1,  8, 9, 10, 2,  8, 10, 11, 2,
              12, 13, 14, 3,  12, 14, 15, 3,  16, 17, 18, 4,  16, 18, 19, 4 },
            "white_material"
        },
        {
            "tall_block",
            {
                { 423.0f, 330.0f, 247.0f }, { 265.0f, 330.0f, 296.0f }, { 314.0f, 330.0f, 456.0f }, { 472.0f, 330.0f, 406.0f },
                { 423.0f, 0.0f, 247.0f }, { 423.0f, 330.0f, 247.0f }, { 472.0f, 330.0f, 406.0f }, { 472.0f, 0.0f, 406.0f },
                { 472.0f, 0.0f, 406.0f }, { 472.0f, 330.0f, 406.0f }, { 314.0f, 330.0f, 456.0f }, { 314.0f, 0.0f, 456.0f },
                { 314.0f, 0.0f, 456.0f }, { 314.0f, 330.0f, 456.0f }, { 265.0f, 330.0f, 296.0f }, { 265.0f, 0.0f, 296.0f },
                { 265.0f, 0.0f, 296.0f }, { 265.0f, 330.0f, 296.0f }, { 423.0f, 330.0f, 247.0f }, { 423.0f, 0.0f, 247.0f }
            },
            {
                { 0.0f, 1.0f, 0.0f }, { 0.95564896f, 0.0f, -0.29450816f }, { 0.30170888f, 0.0f, 0.9534001f },
                { -0.9561658f, 0.0f, 0.2928258f }, { -0.29620907f, 0.0f, -0.9551231f }
            },
            { 0, 1, 2, 0,  0, 2, 3, 0,  4, 5, 6, 1,  4, 6, 7, 1,  8, 9, 10, 2,  8, 10, 11, 2,
              12, 13, 14, 3,  12, 14, 15, 3,  16, 17, 18, 4,  16, 18, 19, 4 },
            "white_material"
        },
        {
            "light",
            { { 343.0f, 548.7999f, 227.0f }, { 343.0f, 548.7999f, 332.0f }, { 213.0f, 548.7999f, 332.0f }, { 213.0f, 548.7999f, 227.0f } },
            { { 0.0f, -1.0f, 0.0f } },
            { 0, 1, 2, 0,  0, 2, 3, 0 },
            "light_material"
        }
    };

    for (const MeshDefinition& mesh : meshes)
        insert_mesh(*assembly, mesh);

    // A half turn about the y axis; 1.22e-16 is what sin(pi) gives in double precision. The camera
    // stands at (0.278, 0.273, -0.8) in scaled units, and its viewing direction, local -z, becomes
    // +z, into the box. Local +x becomes -x, so the wall at x = 0 appears on the right.
    const double camera_rows[16] =
    {
        -1.0, 0.0, 1.2246467991473532e-16, 0.278,
        0.0, 1.0, 0.0, 0.273,
        -1.2246467991473532e-16, 0.0, -1.0, -0.8,
        0.0, 0.0, 0.0, 1.0
    };
    insert_camera(*scene, "0.025 0.025", camera_rows);

    // The background has colour 0, so the light in the scene comes from the mesh with the emitting
    // material.
    scene->environment_shaders().insert(
        BackgroundEnvironmentShaderFactory().create("environment_shader", ParamArray().insert("color", "0.0")));
    scene->set_environment(
        EnvironmentFactory::create("environment", ParamArray().insert("environment_shader", "environment_shader")));

    set_frame_and_scene(*project, "512 512", scene);

    return project;
}

auto_release_ptr<Project> DefaultProjectFactory::create()
{
    auto_release_ptr<Scene> scene;
    Assembly* assembly;
    auto_release_ptr<Project> project = create_project("default", scene, assembly);

    // The third column, about (0.577, 0.577, 0.577), is the camera's local z axis and the last
    // column its position (1, 1, 1). The view goes along local -z, so the camera looks at the
    // origin.
    const double camera_rows[16] =
    {
        0.7071067811865476, -0.4082482904638631, 0.5773502691896258, 1.0,
        0.0, 0.8164965809277261, 0.5773502691896258, 1.0,
        -0.7071067811865476, -0.4082482904638631, 0.5773502691896258, 1.0,
        0.0, 0.0, 0.0, 1.0
    };
    // 0.01024 / 1024 and 0.00576 / 576 are both 0.00001, so this film and the resolution set below
    // give square pixels; change them together.
    insert_camera(*scene, "0.01024 0.00576", camera_rows);

    set_frame_and_scene(*project, "1024 576", scene);

    return project;
}

}   // namespace renderer
