/*
 * Measures the ambient occlusion shader in a scene whose answer is known in closed form: a floor
 * with or without a wall beside the shaded point. Floor builds the scene and traces one ray down
 * to get that point, and its shade() averages many one-ray evaluations for comparison with
 * expected_uniform() and expected_cosine(). The other cases call compute_ambient_occlusion() with
 * fixed directions, or give the shader an invalid sampling method or no samples. The shader yields
 * the open fraction, white when nothing is blocked, whereas compute_ambient_occlusion() returns
 * the blocked fraction.
 */
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/ambientocclusion.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/aosurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/color.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_SurfaceShader_AOSurfaceShader)
{
    using namespace foundation;
    using namespace renderer;

    // Two triangles of a quad a, b, c, d, in that winding.
    void add_quad(Assembly& assembly, const char* name, const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, ParamArray());
        for (const Vector3f& v : { a, b, c, d })
            mesh->push_vertex(v);
        // Both triangles share the diagonal from a to c and keep the winding of the quad, so they
        // face the same way.
        mesh->push_triangle(Triangle(0, 1, 2, 0));
        mesh->push_triangle(Triangle(0, 2, 3, 0));
        mesh->push_material_slot("material");
        // release() hands the mesh over to a pointer of the base type, so it must not be used
        // through the old pointer from here on.
        assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));
        assembly.object_instances().insert(
            scene_test::make_object_instance((std::string(name) + "_inst").c_str(), name, StringDictionary()));
    }

    // A floor in the plane y = 0 facing up, 2000 units wide, and optionally a wall in the
    // plane x = 0 rising 1000 units from it: against probe rays of length 1, both are
    // infinite.
    void build_scene(TestSceneBase& base, const bool wall)
    {
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

        // The order of the corners sets the facing: the floor's edges give a normal along +y, the
        // wall's one along +x. Points at x < 0 thus see the back of the wall, which has to block
        // probes all the same.
        const float h = 1000.0f;
        add_quad(*assembly, "floor", Vector3f(-h, 0.0f, -h), Vector3f(-h, 0.0f, h), Vector3f(h, 0.0f, h), Vector3f(h, 0.0f, -h));
        if (wall)
            add_quad(*assembly, "wall", Vector3f(0.0f, 0.0f, -h), Vector3f(0.0f, h, -h), Vector3f(0.0f, h, h), Vector3f(0.0f, 0.0f, h));

        base.m_scene.assemblies().insert(assembly);
        // The instance refers to its assembly by name, so the last argument must match the name
        // given at creation above.
        base.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
    }

    // The floor's point at a distance from the wall's plane (on the side x < 0).
    struct Floor
    {
        // Declared before the point, so the scene is built before anything is traced in it and is
        // destroyed after the point.
        shading_context_test::BegunScene    m_scene;
        ShadingPoint                        m_point;

        Floor(const bool wall, const double distance)
          : m_scene([wall](TestSceneBase& base) { build_scene(base, wall); })
        {
            // Has to come before the trace, so that the intersector works on the geometry just
            // built.
            m_scene.update_trace_context();
            // Starts half a unit above the floor and hits it at (-distance, 0, 0.25). The two
            // floor triangles meet along x = z, and with x at most 0 and z = 0.25 the hit is never
            // on that shared edge.
            const ShadingRay ray(Vector3d(-distance, 0.5, 0.25), Vector3d(0.0, -1.0, 0.0), 0.0, 10.0);
            m_scene.shading_context().get_intersector().trace(ray, m_point);
        }

        // The mean of many one-ray evaluations of a shader of that sampling method.
        estimate_test::Estimate shade(const char* sampling_method, const std::size_t count)
        {
            // One sample per evaluation makes each result 0 or 1, and the maximum distance of 1 is
            // the probe length that the expected_ functions assume.
            const auto_release_ptr<SurfaceShader> shader =
                AOSurfaceShaderFactory().create(
                    "ao",
                    ParamArray()
                        .insert("sampling_method", sampling_method)
                        .insert("samples", 1)
                        .insert("max_distance", 1.0));

            // Lives outside the lambda so that successive evaluations go on drawing new numbers;
            // created inside, it would repeat the same probe each time and the mean would be a
            // plain 0 or 1.
            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            const PixelContext pixel_context(Vector2i(0, 0), Vector2d(0.5, 0.5));

            return estimate_test::estimate(count, [&]()
            {
                ShadingResult result;
                result.clear(0);
                ShadingComponents radiance;
                AOVComponents components;
                shader->evaluate(sampling_context, pixel_context, m_scene.shading_context(), m_point, result, radiance, components);
                // An open fraction lies between 0 and 1, so -1 for a point that is not opaque
                // pulls the mean down instead of blending in.
                return result.m_main.a == 1.0f ? result.m_main.r : -1.0f;
            });
        }
    };

    // The unoccluded fraction of the hemisphere at a distance d from an infinite wall,
    // for probes of length 1: uniform sampling sees the wall in directions whose x
    // component passes d (a zone of the sphere); cosine sampling, whose directions
    // project uniformly onto the unit disk, in the disk's segment beyond x = d.
    double expected_uniform(const double d) { return 1.0 - 0.5 * (1.0 - d); }
    // The segment of the unit disk beyond x = d has the area acos(d) - d x sqrt(1 - d x d), here
    // divided by the disk's area. For d = 0.25 that is (1.3181 - 0.2421) / pi = 0.3425, leaving
    // 0.6575 open, against 0.625 for uniform sampling. Both formulas hold only for d from 0 to 1:
    // at d = 2 the uniform one gives 1.5 and acos gives NaN, so the table of cases writes 1.0
    // there.
    double expected_cosine(const double d) { return 1.0 - (std::acos(d) - d * std::sqrt(1.0 - d * d)) / Pi<double>(); }

    TEST_CASE(Evaluate_MatchesTheOpenFractionOfTheHemisphere)
    {
        struct Row
        {
            bool    m_wall;
            double  m_distance;
            double  m_uniform;
            double  m_cosine;
        };

        const Row rows[] =
        {
            { false, 0.0,    1.0,                      1.0 },                       // open plane
            { true,  1.0e-4, expected_uniform(1.0e-4), expected_cosine(1.0e-4) },   // foot of the wall: 0.5
            { true,  0.25,   expected_uniform(0.25),   expected_cosine(0.25) },
            { true,  2.0,    1.0,                      1.0 }                        // out of reach
        };

        for (const Row& row : rows)
        {
            Floor floor(row.m_wall, row.m_distance);
            // Without a hit there is no surface to shade, so the estimates below would mean
            // nothing.
            ASSERT_TRUE(floor.m_point.hit_surface());

            // With 8000 results of 0 or 1, the standard error near 0.65 is about 0.005. The two
            // methods differ by about 0.032 at distance 0.25, so that row can tell them apart.
            const estimate_test::Estimate uniform = floor.shade("uniform", 8000);
            const estimate_test::Estimate cosine = floor.shade("cosine", 8000);
            EXPECT_TRUE(uniform.agrees_with(row.m_uniform, 1.0e-4));
            EXPECT_TRUE(cosine.agrees_with(row.m_cosine, 1.0e-4));
        }

        // At the foot of the wall half of the hemisphere is blocked, in both measures.
        EXPECT_FEQ_EPS(0.5, expected_uniform(1.0e-4), 1.0e-3);
        EXPECT_FEQ_EPS(0.5, expected_cosine(1.0e-4), 1.0e-3);
    }

    TEST_CASE(ComputeAmbientOcclusion_CastsNothingForNoSamplesOrDirectionsUnderTheSurface)
    {
        Floor floor(true, 1.0e-4);
        Xoroshiro128plus rng;
        const SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

        // Directions are given in the local frame of the shading basis, where y is the normal, so
        // this one points into the floor.
        const auto downwards = [](const Vector2d&) { return Vector3d(0.0, -1.0, 0.0); };

        EXPECT_EQ(0.0, compute_ambient_occlusion(sampling_context, sample_hemisphere_uniform<double>, floor.m_scene.shading_context().get_intersector(), floor.m_point, 1.0, 0));
        // All 16 directions are dropped, and the result must be 0 and not the 0 / 0 of dividing by
        // the number of cast probes.
        EXPECT_EQ(0.0, compute_ambient_occlusion(sampling_context, downwards, floor.m_scene.shading_context().get_intersector(), floor.m_point, 1.0, 16));

        // Towards the wall every probe is blocked; one cast probe counts on its own.
        const Vector3d local_at_wall = floor.m_point.get_shading_basis().transform_to_local(normalize(Vector3d(1.0, 1.0, 0.0)));
        // The world direction (1, 1, 0) was turned into the local frame first. From 0.0001 before
        // the wall it strikes after about 0.00014 units, far within the probe length of 1.
        const auto at_wall = [&](const Vector2d&) { return local_at_wall; };
        EXPECT_EQ(1.0, compute_ambient_occlusion(sampling_context, at_wall, floor.m_scene.shading_context().get_intersector(), floor.m_point, 1.0, 1));
        EXPECT_EQ(1.0, compute_ambient_occlusion(sampling_context, at_wall, floor.m_scene.shading_context().get_intersector(), floor.m_point, 1.0, 4));
    }

    // Method names are case-sensitive: "Cosine" is rejected although "cosine" is valid. Creation
    // still succeeds, with an error logged and the default taken.
    TEST_CASE(Create_GivenAnUnknownSamplingMethod_LogsTheErrorAndSamplesUniformly)
    {
        std::string log = global_log_test::logged([]()
        {
            AOSurfaceShaderFactory().create("ao", ParamArray().insert("sampling_method", "Cosine").insert("samples", 4).insert("max_distance", 1.0));
        });
        EXPECT_EQ("error: invalid value \"Cosine\" for parameter \"sampling_method\", using default value \"uniform\".\n", global_log_test::problems(log));

        // The three parameters have documented defaults: leaving them out is no error.
        log = global_log_test::logged([]() { AOSurfaceShaderFactory().create("ao", ParamArray()); });
        EXPECT_EQ("", global_log_test::problems(log));
    }

    // The point is at the foot of the wall, where half of the probes would be blocked, so white
    // can only come from casting none. The comparison covers alpha as well, which must be 1.
    TEST_CASE(Evaluate_GivenNoSamples_IsWhite)
    {
        Floor floor(true, 1.0e-4);
        const auto_release_ptr<SurfaceShader> shader =
            AOSurfaceShaderFactory().create("ao", ParamArray().insert("sampling_method", "uniform").insert("samples", 0).insert("max_distance", 1.0));

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        ShadingResult result;
        result.clear(0);
        ShadingComponents radiance;
        AOVComponents components;
        shader->evaluate(sampling_context, PixelContext(Vector2i(0, 0), Vector2d(0.5, 0.5)), floor.m_scene.shading_context(), floor.m_point, result, radiance, components);
        EXPECT_FEQ(Color4f(1.0f), result.m_main);
    }
}
