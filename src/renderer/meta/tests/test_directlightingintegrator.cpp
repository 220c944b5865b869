/*
 * Checks the direct lighting of one point on a grey floor by comparing Monte Carlo estimates with
 * closed-form radiance, or with a second estimator where no formula is at hand. A test picks a
 * lighting setup; the fixture builds that scene, traces one ray down to find the lit point and
 * creates the light sampler. Its sampling methods each return the first band of a one-sample
 * estimate, and a helper averages thousands of them and derives the tolerance from their standard
 * error. These methods share one arena that is emptied for each estimate, so nothing allocated for
 * one may be used in the next.
 */
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/directlightingintegrator.h"
#include "renderer/kernel/lighting/imagebasedlighting.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/constantenvironmentedf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/pointlight.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/matrix.h"
#include "foundation/math/mis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Kernel_Lighting_DirectLightingIntegrator)
{
    using namespace foundation;
    using namespace renderer;

    // A white Lambertian floor in the plane y = 0, facing +y, lit from above. The
    // point lit is the floor's point under the origin, seen from straight above and
    // below every emitter.
    const float Reflectance = 0.5f;

    // Selects what build_scene adds to the floor. The switch there has no default, so a value
    // without a case would leave the floor unlit. Within the shared emitter case, the last else
    // builds the grid of small squares for a value that is not one of the quads.
    enum Lighting
    {
        PointLighting,          // a point light of intensity 2 at height 2
        QuadLighting,           // a 2 x 2 quad of radiance 3 at height 1, facing down
        QuadBelowLighting,      // the same quad at height -1, facing the floor's underside
        VeiledQuadLighting,     // the quad behind a large square of alpha 0.5 at height 0.5
        EnvironmentLighting,    // a constant environment of radiance 0.75
        ManyEmittersLighting    // thousands of small emitting triangles of varied radiance
    };

    // Adds a mesh and one instance of it to the assembly. The vertices come as a plain list, three
    // per triangle and none shared, in the order that fixes the facing side. The instance finds
    // the object by name and maps the mesh's single slot to the given material, so the assembly
    // needs a material of that name too.
    void add_mesh(
        Assembly&                       assembly,
        const char*                     name,
        const std::vector<Vector3f>&    vertices,
        const char*                     material)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, ParamArray());
        for (const Vector3f& v : vertices)
            mesh->push_vertex(v);
        // Writing the bound as i + 2 < size, instead of subtracting from the unsigned size, makes
        // an empty list give no triangle. Six vertices give i = 0 and 3, hence two triangles; one
        // or two left over at the end are ignored. The last argument, 0, is the index of the
        // material slot pushed below.
        for (std::uint32_t i = 0; i + 2 < vertices.size(); i += 3)
            mesh->push_triangle(Triangle(i, i + 1, i + 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0));
        mesh->push_material_slot("material");
        // Ownership passes to the assembly here, so the mesh has to be complete: the local pointer
        // is empty afterwards.
        assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));

        StringDictionary mappings;
        mappings.insert("material", material);
        assembly.object_instances().insert(
            scene_test::make_object_instance((std::string(name) + "_inst").c_str(), name, mappings));
    }

    // Two triangles of a horizontal square, wound to face up or down.
    void push_square(std::vector<Vector3f>& v, const float cx, const float y, const float cz, const float half, const bool up)
    {
        // For half = 1, the upward order a, b, c gives (b - a) x (c - a) = (0, 0, 2) x (2, 0, 2) =
        // (0, 4, 0), along +y. The downward order a, d, c gives (2, 0, 0) x (2, 0, 2) = (0, -4,
        // 0). Swapping the two orders would turn an emitter's back to the floor.
        const Vector3f a(cx - half, y, cz - half), b(cx - half, y, cz + half), c(cx + half, y, cz + half), d(cx + half, y, cz - half);
        if (up)
        {
            v.push_back(a); v.push_back(b); v.push_back(c);
            v.push_back(a); v.push_back(c); v.push_back(d);
        }
        else
        {
            v.push_back(a); v.push_back(d); v.push_back(c);
            v.push_back(a); v.push_back(c); v.push_back(b);
        }
    }

    // Fills the scene for one test: the floor is the same in all setups and the switch adds the
    // light. Entities refer to each other by name, so the strings must match across the calls:
    // floor_material names floor_brdf, emitter_material names edf, and the instance at the end
    // names the assembly.
    void build_scene(TestSceneBase& base, const Lighting lighting)
    {
        auto_release_ptr<Assembly> assembly_ptr = AssemblyFactory().create("assembly", ParamArray());
        // The rest of the function works through this reference, because assembly_ptr gives up
        // ownership when the assembly is inserted into the scene at the end.
        Assembly& assembly = *assembly_ptr;

        assembly.bsdfs().insert(LambertianBRDFFactory().create("floor_brdf", ParamArray().insert("reflectance", Reflectance)));
        assembly.materials().insert(GenericMaterialFactory().create("floor_material", ParamArray().insert("bsdf", "floor_brdf")));

        std::vector<Vector3f> floor;
        push_square(floor, 0.0f, 0.0f, 0.0f, 50.0f, true);
        add_mesh(assembly, "floor", floor, "floor_material");

        switch (lighting)
        {
          case PointLighting:
            {
                auto_release_ptr<Light> light = PointLightFactory().create("light", ParamArray().insert("intensity", 2.0f));
                light->set_transform(Transformd(Matrix4d::make_translation(Vector3d(0.0, 2.0, 0.0))));
                assembly.lights().insert(light);
            }
            break;

          case QuadLighting:
          case QuadBelowLighting:
          case VeiledQuadLighting:
          case ManyEmittersLighting:
            {
                // The emitting setups share this one EDF, so the small squares of the grid differ
                // in position, height and size while their radiance stays 3.
                assembly.edfs().insert(DiffuseEDFFactory().create("edf", ParamArray().insert("radiance", 3.0f)));
                assembly.materials().insert(GenericMaterialFactory().create("emitter_material", ParamArray().insert("edf", "edf")));

                std::vector<Vector3f> emitter;
                if (lighting == QuadLighting || lighting == VeiledQuadLighting)
                    push_square(emitter, 0.0f, 1.0f, 0.0f, 1.0f, false);
                else if (lighting == QuadBelowLighting)
                    push_square(emitter, 0.0f, -1.0f, 0.0f, 1.0f, true);
                else
                {
                    // 40 x 40 small squares at heights and sizes that vary over the grid.
                    for (int i = 0; i < 40; ++i)
                    {
                        for (int j = 0; j < 40; ++j)
                        {
                            // x and z run from -4 to 3.8 in steps of 0.2, heights from 0.5 to 1
                            // and half sizes from 0.02 to 0.068. The widest square is 0.136
                            // across, less than a step, so neighbours do not overlap. For i = 1, j
                            // = 2: 13 % 11 = 2 gives y = 0.6, and 5 % 13 = 5 gives half = 0.04.
                            const float x = -4.0f + 0.2f * static_cast<float>(i);
                            const float z = -4.0f + 0.2f * static_cast<float>(j);
                            const float y = 0.5f + 0.05f * static_cast<float>((i * 7 + j * 3) % 11);
                            const float half = 0.02f + 0.004f * static_cast<float>((i + 2 * j) % 13);
                            push_square(emitter, x, y, z, half, false);
                        }
                    }
                }
                add_mesh(assembly, "emitter", emitter, "emitter_material");

                // Shadow rays then trace through surfaces instead of probing.
                if (lighting == VeiledQuadLighting)
                {
                    assembly.materials().insert(GenericMaterialFactory().create("veil_material", ParamArray().insert("alpha_map", 0.5f)));
                    std::vector<Vector3f> veil;
                    // The veil is as wide as the floor and lies between it and the quad at height
                    // 1, so a path from the lit point to the quad crosses it once. It has to stay
                    // above 0.25, where the fixture's ray starts, or that ray would meet the veil
                    // before the floor.
                    push_square(veil, 0.0f, 0.5f, 0.0f, 50.0f, false);
                    add_mesh(assembly, "veil", veil, "veil_material");
                }
            }
            break;

          case EnvironmentLighting:
            // The environment belongs to the scene, not to the assembly, and refers to its EDF by
            // name.
            base.m_scene.environment_edfs().insert(
                ConstantEnvironmentEDFFactory().create("env_edf", ParamArray().insert("radiance", 0.75f)));
            base.m_scene.set_environment(EnvironmentFactory::create("environment", ParamArray().insert("environment_edf", "env_edf")));
            break;
        }

        base.m_scene.assemblies().insert(assembly_ptr);
        base.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
    }

    // The irradiance at the centre under a square of side 2 b at height h, of radiance L.
    double square_irradiance(const double b, const double h, const double radiance)
    {
        // Adds up four equal quadrants of radiance * k * atan(k), which holds for a point right
        // under the centre of a square parallel to the floor. With b = h = 1 and radiance 3, k =
        // 0.7071, atan(k) = 0.6155 and the result is 12 * 0.7071 * 0.6155 = 5.22.
        const double k = b / std::sqrt(b * b + h * h);
        return 4.0 * radiance * k * std::atan(k);
    }

    using estimate_test::Estimate;

    // The mean of many one-sample estimates of the beauty's first band, and the
    // standard error of that mean.
    Estimate estimate(const std::size_t count, const std::function<float (SamplingContext&)>& one_sample)
    {
        // The generator starts from its default seed in each call, so a test sees the same random
        // numbers in every run and its statistical check does not pass one time and fail the next.
        // All samples share one context, so they draw successive numbers instead of repeating the
        // first ones.
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        return estimate_test::estimate(count, [&]() { return one_sample(sampling_context); });
    }

    // Within four standard errors of the analytic value (and a little floating point).
    bool agrees(const Estimate& e, const double expected)
    {
        return e.agrees_with(expected, 1.0e-5);
    }

    // Holds the scene, the lit point and the samplers made for it. The order of the members
    // counts: m_scene is declared first, so it is built before the others and destroyed after
    // them. Reading band 0 of the results is enough, because reflectance, intensity and radiance
    // are all given as single numbers.
    class LitFloor
    {
      public:
        explicit LitFloor(const Lighting lighting, const char* algorithm = "cdf")
          : m_scene([lighting](TestSceneBase& base) { build_scene(base, lighting); })
        {
            m_scene.update_trace_context();

            // The ray starts at height 0.25, under the point light, the quad at height 1, the veil
            // and the lowest small square, and goes down, so it meets the floor after 0.25 in all
            // setups. The quad at height -1 is hidden behind the floor. The direction is the
            // reverse of outgoing().
            const ShadingRay ray(Vector3d(0.0, 0.25, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, 10.0);
            m_scene.shading_context().get_intersector().trace(ray, m_shading_point);

            m_light_sampler.reset(new BackwardLightSampler(m_scene.base().m_scene, ParamArray().insert("algorithm", algorithm)));
        }

        // The samplers read the material at the shading point, so this has to hold before an
        // estimate is drawn.
        bool hit() const { return m_shading_point.hit_surface(); }

        const ShadingContext& context() const { return m_scene.shading_context(); }

        const BackwardLightSampler& light_sampler() const { return *m_light_sampler; }

        // Takes one light sample. For an area light, MISNone makes the mean the whole radiance,
        // while the default heuristic leaves out the share that belongs to material sampling. The
        // temporary integrator lasts until the end of the statement, as long as the sampler it was
        // given is in use.
        float light_sampling(SamplingContext& sampling_context, const MISHeuristic heuristic = MISPower2)
        {
            DirectShadingComponents radiance;
            integrator(1, 1, 0.0f).compute_outgoing_radiance_light_sampling_low_variance(sampling_context, heuristic, outgoing(), radiance);
            return radiance.m_beauty[0];
        }

        float material_sampling(SamplingContext& sampling_context, const MISHeuristic heuristic = MISPower2)
        {
            DirectShadingComponents radiance;
            integrator(1, 1, 0.0f).compute_outgoing_radiance_material_sampling(sampling_context, heuristic, outgoing(), radiance);
            return radiance.m_beauty[0];
        }

        // Takes no heuristic, unlike the two methods above: the combined technique weights its own
        // two halves, so its mean is the whole radiance.
        float combined_sampling(SamplingContext& sampling_context)
        {
            DirectShadingComponents radiance;
            integrator(1, 1, 0.0f).compute_outgoing_radiance_combined_sampling_low_variance(sampling_context, outgoing(), radiance);
            return radiance.m_beauty[0];
        }

        // A light or material sampling estimate of the given components.
        void sample_components(
            SamplingContext&                        sampling_context,
            const bool                              material_side,
            const ShadingComponents::Contents components,
            DirectShadingComponents&                radiance)
        {
            // The sample counts and the heuristic are the same on both sides, so two calls that
            // differ in the components alone can be compared value by value.
            const DirectLightingIntegrator sampling_integrator = integrator(1, 1, 0.0f, components);
            if (material_side)
                sampling_integrator.compute_outgoing_radiance_material_sampling(sampling_context, MISPower2, outgoing(), radiance);
            else sampling_integrator.compute_outgoing_radiance_light_sampling_low_variance(sampling_context, MISPower2, outgoing(), radiance);
        }

        // The density and the beauty's first band that a sampler given this normal and
        // its basis finds for the incoming direction, seen from straight above.
        float evaluate_in_frame(const Vector3f& normal, const Vector3f& incoming, float& beauty)
        {
            // Clearing the arena drops the inputs behind m_sampler, so a sampler obtained earlier
            // must not be used after this. The local sampler takes its material and inputs from
            // the shading point, but its normal and basis from the caller.
            context().get_arena().clear();
            const BSDF& bsdf = *m_shading_point.get_material()->get_render_data().m_bsdf;
            const BSDFSampler framed(
                bsdf, bsdf.evaluate_inputs(context(), m_shading_point), 15, m_shading_point, normal, Basis3f(normal));

            DirectShadingComponents value;
            const float pdf = framed.evaluate(Vector3f(outgoing().get_value()), incoming, 15, value);
            beauty = value.m_beauty[0];
            return pdf;
        }

        float environment_sampling(SamplingContext& sampling_context, const bool material_side)
        {
            const EnvironmentEDF& env_edf = *m_scene.base().m_scene.get_environment()->get_environment_edf();
            DirectShadingComponents radiance;
            // The material side is just one weighted half of the estimate; the other branch
            // samples both halves and adds them.
            if (material_side)
                compute_ibl_material_sampling(sampling_context, context(), env_edf, outgoing(), sampler(), 1, 1, radiance);
            else compute_ibl_combined_sampling(sampling_context, context(), env_edf, outgoing(), sampler(), ScatteringMode::Diffuse | ScatteringMode::Glossy | ScatteringMode::Specular, 1, 1, radiance);
            return radiance.m_beauty[0];
        }

      private:
        shading_context_test::BegunScene        m_scene;
        ShadingPoint                            m_shading_point;
        std::unique_ptr<BackwardLightSampler>   m_light_sampler;
        std::unique_ptr<BSDFSampler>            m_sampler;

        static Dual<Vector3d> outgoing()
        {
            return Dual<Vector3d>(Vector3d(0.0, 1.0, 0.0));
        }

        // Each estimate starts over with an empty arena, as a path vertex does.
        const BSDFSampler& sampler()
        {
            // The reference returned is good until the next call, which replaces m_sampler and
            // empties the arena. Without the clearing, the inputs of 20000 estimates would pile up
            // in it.
            context().get_arena().clear();
            const BSDF& bsdf = *m_shading_point.get_material()->get_render_data().m_bsdf;
            m_sampler.reset(new BSDFSampler(bsdf, bsdf.evaluate_inputs(context(), m_shading_point), 15, m_shading_point));
            return *m_sampler;
        }

        // Each call goes through sampler(), so two integrators made here cannot be used side by
        // side: making the second replaces the sampler handed to the first.
        DirectLightingIntegrator integrator(
            const std::size_t                       material_samples,
            const std::size_t                       light_samples,
            const float                             threshold,
            const ShadingComponents::Contents components = ShadingComponents::AllComponents)
        {
            return DirectLightingIntegrator(
                context(), *m_light_sampler, sampler(), m_shading_point.get_ray().m_time,
                15, material_samples, light_samples, threshold, false, components);
        }
    };

    // The standard error falls with the square root of the count, so 20000 samples narrow the
    // spread of a single one by a factor of about 141.
    const std::size_t SampleCount = 20000;

    TEST_CASE(PointLight_LightSampling_MatchesAnalyticRadiance)
    {
        LitFloor floor(PointLighting);
        ASSERT_TRUE(floor.hit());

        // rho / pi * I / d^2, exactly: a point light needs one sample.
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        // 0.5 / pi * 2 / 4 = 0.0796: the light is straight overhead, so the cosine is 1, and its
        // distance 2 gives 4 when squared. The estimate has no variance, hence a fixed tolerance.
        EXPECT_FEQ_EPS(Reflectance / Pi<float>() * 2.0f / 4.0f, floor.light_sampling(sampling_context), 1.0e-5f);
    }

    TEST_CASE(EmittingQuad_EachTechnique_MatchesAnalyticRadiance)
    {
        LitFloor floor(QuadLighting);
        ASSERT_TRUE(floor.hit());

        // 0.5 / pi * 5.22 = 0.831. In material sampling, a cosine-distributed ray that meets the
        // quad yields 0.5 * 3 = 1.5 and one that misses yields 0, so about 55% of the rays have to
        // hit.
        const double expected = Reflectance / Pi<double>() * square_irradiance(1.0, 1.0, 3.0);

        // Each technique alone (no weighting), then their MIS combination.
        EXPECT_TRUE(agrees(estimate(SampleCount, [&](SamplingContext& c) { return floor.light_sampling(c, MISNone); }), expected));
        EXPECT_TRUE(agrees(estimate(SampleCount, [&](SamplingContext& c) { return floor.material_sampling(c, MISNone); }), expected));
        EXPECT_TRUE(agrees(estimate(SampleCount, [&](SamplingContext& c) { return floor.combined_sampling(c); }), expected));
    }

    // Shadow rays traced through a surface instead of probed: the transmission scales
    // the light, as it does along material samples.
    TEST_CASE(VeiledEmittingQuad_LightAndMaterialSampling_MatchHalfTheAnalyticRadiance)
    {
        LitFloor floor(VeiledQuadLighting);
        ASSERT_TRUE(floor.hit());

        // Alpha 0.5 lets half of the light through, so the expected radiance is 0.831 / 2 = 0.416.
        const double expected = 0.5 * Reflectance / Pi<double>() * square_irradiance(1.0, 1.0, 3.0);

        EXPECT_TRUE(agrees(estimate(SampleCount, [&](SamplingContext& c) { return floor.light_sampling(c, MISNone); }), expected));
        EXPECT_TRUE(agrees(estimate(SampleCount, [&](SamplingContext& c) { return floor.material_sampling(c, MISNone); }), expected));
    }

    TEST_CASE(EmittingQuad_LightSamplerPdf_MatchesShapeDensity)
    {
        LitFloor floor(QuadLighting);

        // Two triangles of area 2 chosen with probability 1/2 each.
        EXPECT_EQ(2u, floor.light_sampler().get_emitting_shape_count());
        EXPECT_FEQ(0.25f, floor.light_sampler().get_emitting_shape(0).evaluate_pdf_uniform());
        EXPECT_TRUE(floor.light_sampler().has_lights());
    }

    // A light that the material does not scatter from costs no shadow ray.
    TEST_CASE(LightSampling_TracesShadowRaysOnlyTowardsLightsTheMaterialScatters)
    {
        struct Row { Lighting m_lighting; bool m_traces; };
        // The lower quad faces up and so does emit towards the lit point; what excludes it is that
        // it lies outside the hemisphere into which the floor scatters.
        const Row rows[] = { { QuadLighting, true }, { QuadBelowLighting, false } };

        for (const Row& row : rows)
        {
            LitFloor floor(row.m_lighting);
            ASSERT_TRUE(floor.hit());

            // Taken after the fixture has traced its own ray, so a difference between the two
            // texts comes from the light sampling alone.
            const std::string before = floor.context().get_intersector().get_statistics().to_string();

            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            float sum = 0.0f;
            for (std::size_t i = 0; i < 100; ++i)
                sum += floor.light_sampling(sampling_context);

            const std::string after = floor.context().get_intersector().get_statistics().to_string();

            EXPECT_EQ(row.m_traces, before != after);
            EXPECT_EQ(row.m_traces, sum > 0.0f);
        }
    }

    // From the same samples, an integrator for the beauty alone gives the beauty of one
    // for all components, which fills the diffuse part of a Lambertian floor too.
    TEST_CASE(BeautyOnly_GivesTheBeautyOfAllComponents)
    {
        struct Row { Lighting m_lighting; bool m_material_side; };
        const Row rows[] = { { PointLighting, false }, { QuadLighting, false }, { QuadLighting, true } };

        for (const Row& row : rows)
        {
            LitFloor floor(row.m_lighting);
            ASSERT_TRUE(floor.hit());

            // Both generators start from the same default seed. The values below are compared
            // exactly, so the beauty-only integrator has to draw as many numbers as the full one:
            // a single extra draw would shift all later samples.
            Xoroshiro128plus all_rng, beauty_rng;
            SamplingContext all_context(all_rng, SamplingContext::RNGMode, 0, 1);
            SamplingContext beauty_context(beauty_rng, SamplingContext::RNGMode, 0, 1);

            float sum = 0.0f;
            for (std::size_t i = 0; i < 100; ++i)
            {
                DirectShadingComponents all, beauty;
                floor.sample_components(all_context, row.m_material_side, ShadingComponents::AllComponents, all);
                floor.sample_components(beauty_context, row.m_material_side, ShadingComponents::BeautyOnly, beauty);

                EXPECT_EQ(all.m_beauty, beauty.m_beauty);
                EXPECT_EQ(all.m_beauty, all.m_diffuse);
                sum += all.m_beauty[0];
            }

            // Without this check, two integrators that both return black would pass.
            EXPECT_TRUE(sum > 0.0f);
        }
    }

    // The floor faces +y, but a sampler given another frame evaluates in that one.
    TEST_CASE(BSDFSampler_EvaluatesInTheFrameItIsGiven)
    {
        LitFloor floor(PointLighting);
        ASSERT_TRUE(floor.hit());

        const float c = std::sqrt(0.5f);
        struct Row { Vector3f m_normal; Vector3f m_incoming; float m_cos; };
        // The third row's incoming direction lies in the plane of the floor, yet its cosine to the
        // given normal is 0.7071, so the density is 0.7071 / pi = 0.225. The last row is the
        // reverse: above the floor but behind the given normal, so the density must be 0.
        const Row rows[] =
        {
            { Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 1.0f },
            { Vector3f(c, c, 0.0f),       Vector3f(0.0f, 1.0f, 0.0f), c },
            { Vector3f(c, c, 0.0f),       Vector3f(1.0f, 0.0f, 0.0f), c },
            { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(-c, c, 0.0f),      0.0f }
        };

        for (const Row& row : rows)
        {
            float beauty;
            const float pdf = floor.evaluate_in_frame(row.m_normal, row.m_incoming, beauty);
            EXPECT_FEQ_EPS(row.m_cos / Pi<float>(), pdf, 1.0e-6f);
            if (row.m_cos > 0.0f)
                EXPECT_FEQ_EPS(Reflectance / Pi<float>() * row.m_cos, beauty, 1.0e-6f);
        }
    }

    TEST_CASE(ConstantEnvironment_CombinedSampling_MatchesAnalyticRadiance)
    {
        LitFloor floor(EnvironmentLighting);
        ASSERT_TRUE(floor.hit());

        // rho / pi * pi * L.
        const double expected = Reflectance * 0.75;

        // Each technique alone carries its power-heuristic weight: only their sum is
        // the radiance, and the material side alone falls short of it.
        const Estimate material = estimate(SampleCount, [&](SamplingContext& c) { return floor.environment_sampling(c, true); });
        EXPECT_TRUE(material.m_mean < expected);
        EXPECT_TRUE(agrees(estimate(SampleCount, [&](SamplingContext& c) { return floor.environment_sampling(c, false); }), expected));
    }

    TEST_CASE(ManySmallEmitters_LightTreeAndCDF_ConvergeToTheSameValue)
    {
        LitFloor cdf_floor(ManyEmittersLighting, "cdf");
        LitFloor tree_floor(ManyEmittersLighting, "lighttree");
        ASSERT_TRUE(cdf_floor.hit());
        EXPECT_EQ(3200u, tree_floor.light_sampler().get_emitting_shape_count());

        const Estimate cdf = estimate(SampleCount, [&](SamplingContext& c) { return cdf_floor.light_sampling(c, MISNone); });
        const Estimate tree = estimate(SampleCount, [&](SamplingContext& c) { return tree_floor.light_sampling(c, MISNone); });

        EXPECT_TRUE(cdf.m_mean > 0.0);
        // Both means are noisy, so the margin comes from the error of their difference: standard
        // errors of 0.003 and 0.004 combine to 0.005 and allow a gap of 0.02.
        EXPECT_TRUE(std::abs(cdf.m_mean - tree.m_mean) <= 4.0 * std::sqrt(cdf.m_standard_error * cdf.m_standard_error + tree.m_standard_error * tree.m_standard_error));

        // The tree samples in proportion to the contribution: its estimate is the less noisy.
        EXPECT_TRUE(tree.m_standard_error < cdf.m_standard_error);
    }
}
