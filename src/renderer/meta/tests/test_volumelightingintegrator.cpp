#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/kernel/lighting/pt/ptlightingengine.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/lighting/volumelightingintegrator.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/pointlight.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/volume/genericvolume.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/color.h"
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
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Kernel_Lighting_VolumeLightingIntegrator)
{
    using namespace foundation;
    using namespace renderer;

    //
    // A slab of a homogeneous medium between the planes y = 0 and y = Thickness, seen
    // straight from above along -y through its centre, with a point light above it or
    // an emitting plane below it. The slab's faces have no BSDF: they only bound the
    // medium.
    //

    const double Thickness = 0.5;
    const Vector3d LightPosition(0.3, 1.0, 0.0);
    const float LightIntensity = 2.0f;
    const float EmitterRadiance = 1.0f;

    enum Lighting { PointLightAbove, EmitterBelow, SmallEmittersBelow };

    // Two triangles of a horizontal square of half side h centred on (x, y, z), facing
    // up or down.
    void push_square(std::vector<Vector3f>& v, const float y, const bool up, const float h = 5.0f, const float x = 0.0f, const float z = 0.0f)
    {
        const Vector3f a(x - h, y, z - h), b(x - h, y, z + h), c(x + h, y, z + h), d(x + h, y, z - h);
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

    void add_mesh(Assembly& assembly, const char* name, const std::vector<Vector3f>& vertices, const char* material)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, ParamArray());
        for (const Vector3f& v : vertices)
            mesh->push_vertex(v);
        for (std::uint32_t i = 0; i + 2 < vertices.size(); i += 3)
            mesh->push_triangle(Triangle(i, i + 1, i + 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0));
        mesh->push_material_slot("material");
        assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));

        // Hits from inside see the same material.
        StringDictionary mappings;
        mappings.insert("material", material);
        assembly.object_instances().insert(
            scene_test::make_object_instance((std::string(name) + "_inst").c_str(), name, mappings, mappings));
    }

    // A grey absorption is given as a number, any other as a colour.
    void build_slab(TestSceneBase& base, const Color3f& sigma_a, const float sigma_s, const Lighting lighting)
    {
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

        ParamArray volume_params;
        if (sigma_a[0] == sigma_a[1] && sigma_a[1] == sigma_a[2])
            volume_params.insert("absorption", sigma_a[0]);
        else
        {
            base.create_color_entity("absorption_color", sigma_a);
            volume_params.insert("absorption", "absorption_color");
        }

        assembly->volumes().insert(
            GenericVolumeFactory().create(
                "volume",
                volume_params
                    .insert("scattering", sigma_s)
                    .insert("phase_function_model", "isotropic")));
        assembly->materials().insert(GenericMaterialFactory().create("slab_material", ParamArray().insert("volume", "volume")));

        std::vector<Vector3f> slab;
        push_square(slab, static_cast<float>(Thickness), true);
        push_square(slab, 0.0f, false);
        add_mesh(*assembly, "slab", slab, "slab_material");

        if (lighting == PointLightAbove)
        {
            auto_release_ptr<Light> light = PointLightFactory().create("light", ParamArray().insert("intensity", LightIntensity));
            light->set_transform(Transformd(Matrix4d::make_translation(LightPosition)));
            assembly->lights().insert(light);
        }
        else
        {
            assembly->edfs().insert(DiffuseEDFFactory().create("edf", ParamArray().insert("radiance", EmitterRadiance)));
            assembly->materials().insert(GenericMaterialFactory().create("emitter_material", ParamArray().insert("edf", "edf")));

            std::vector<Vector3f> emitter;
            if (lighting == EmitterBelow)
                push_square(emitter, -1.0f, true);
            else
            {
                // A grid of small squares, each far smaller than its distance.
                for (int i = 0; i < 4; ++i)
                {
                    for (int j = 0; j < 4; ++j)
                        push_square(emitter, -3.0f, true, 0.05f, -1.5f + static_cast<float>(i), -1.5f + static_cast<float>(j));
                }
            }
            add_mesh(*assembly, "emitter", emitter, "emitter_material");
        }

        base.m_scene.assemblies().insert(assembly);
        base.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
    }

    struct EngineReleaser
    {
        void operator()(ILightingEngine* engine) const { engine->release(); }
    };

    class Slab
    {
      public:
        Slab(const Color3f& sigma_a, const float sigma_s, const Lighting lighting, const char* light_sampling = "cdf")
          : m_sigma_a(sigma_a)
          , m_sigma_s(sigma_s)
          , m_scene([=](TestSceneBase& base) { build_slab(base, sigma_a, sigma_s, lighting); })
        {
            m_scene.update_trace_context();

            const ShadingRay camera_ray(Vector3d(0.0, 2.0, 0.0), Vector3d(0.0, -1.0, 0.0));
            context().get_intersector().trace(camera_ray, m_entry);

            // The segment through the medium, bounded by the slab's bottom face.
            ShadingRay segment(m_entry.get_point(), camera_ray.m_dir, 0.0, std::numeric_limits<double>::max(), camera_ray.m_time, camera_ray.m_flags, 0);
            segment.add_medium(camera_ray, &m_entry.get_object_instance(), m_entry.get_material(), 1.0f);
            context().get_intersector().trace(segment, m_bound, &m_entry);

            m_light_sampler.reset(new BackwardLightSampler(m_scene.base().m_scene, ParamArray().insert("algorithm", light_sampling)));
        }

        // The camera ray enters the slab at its top, and the segment ends at its bottom.
        bool is_valid() const
        {
            return
                m_entry.hit_surface() && m_bound.hit_surface() &&
                std::abs(m_bound.get_distance() - Thickness) < 1.0e-6 &&
                m_bound.get_ray().get_current_medium() != nullptr;
        }

        const ShadingContext& context() const { return m_scene.shading_context(); }

        const ShadingRay& segment() const { return m_bound.get_ray(); }

        const Volume& volume() const { return *segment().get_current_medium()->get_volume(); }

        // The transmission the tracer finds along the camera ray.
        float traced_transmission() const
        {
            const ShadingRay ray(Vector3d(0.0, 2.0, 0.0), Vector3d(0.0, -1.0, 0.0));
            DynamicSpectrum31f transmission;
            context().get_tracer().do_trace(context(), ray, transmission);
            return transmission[0];
        }

        // One estimate of the integrator in a band, by default with one distance sample
        // of each technique.
        float integrate(
            SamplingContext&        sampling_context,
            const bool              combined,
            const MISHeuristic      heuristic,
            const std::size_t       distance_samples = 1,
            const std::size_t       band = 0) const
        {
            context().get_arena().clear();
            void* data = volume().evaluate_inputs(context(), segment());
            volume().prepare_inputs(context().get_arena(), segment(), data);

            const VolumeLightingIntegrator integrator(
                context(), *m_light_sampler, volume(), segment(), data, m_entry,
                ScatteringMode::All, distance_samples, 1, 0.0f, false);

            DirectShadingComponents radiance;
            if (combined)
                integrator.compute_radiance_combined_sampling(sampling_context, heuristic, radiance);
            else integrator.compute_radiance_exponential_sampling(sampling_context, heuristic, radiance);
            return radiance.m_beauty[band];
        }

        // The beauty of one path of the path tracer from the slab's top.
        float trace_path(ILightingEngine& engine, SamplingContext& sampling_context, const std::size_t band = 0) const
        {
            ShadingComponents radiance;
            AOVComponents components;
            engine.compute_lighting(sampling_context, PixelContext(Vector2i(0, 0), Vector2d(0.5)), context(), m_entry, radiance, components);
            return radiance.m_beauty[band];
        }

        std::unique_ptr<ILightingEngine, EngineReleaser> create_engine(const ParamArray& params)
        {
            PTLightingEngineFactory factory(*m_light_sampler, m_scene.base().m_project.get_light_path_recorder(), params);
            return std::unique_ptr<ILightingEngine, EngineReleaser>(factory.create());
        }

        // The single-scattered radiance of the point light toward the camera, by
        // Simpson's rule over the depth t below the top face: the medium attenuates
        // both along the camera ray and along the way up to the light.
        double single_scattering(const std::size_t band = 0) const
        {
            const double sigma_t = static_cast<double>(m_sigma_a[band]) + m_sigma_s;
            const auto integrand = [&](const double t)
            {
                const Vector3d x(0.0, Thickness - t, 0.0);
                const Vector3d to_light = LightPosition - x;
                const double r = norm(to_light);
                const double inside = t * r / to_light.y;
                return std::exp(-sigma_t * t) * std::exp(-sigma_t * inside) / (r * r);
            };

            const std::size_t n = 2000;
            const double h = Thickness / n;
            double sum = integrand(0.0) + integrand(Thickness);
            for (std::size_t i = 1; i < n; ++i)
                sum += (i % 2 == 1 ? 4.0 : 2.0) * integrand(i * h);

            return m_sigma_s * RcpFourPi<double>() * LightIntensity * sum * h / 3.0;
        }

      private:
        const Color3f                           m_sigma_a;
        const double                            m_sigma_s;
        shading_context_test::BegunScene        m_scene;
        ShadingPoint                            m_entry;
        ShadingPoint                            m_bound;
        std::unique_ptr<BackwardLightSampler>   m_light_sampler;
    };

    using estimate_test::Estimate;

    Estimate estimate(const std::size_t count, const std::function<float (SamplingContext&)>& one_sample)
    {
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        return estimate_test::estimate(count, [&]() { return one_sample(sampling_context); });
    }

    TEST_CASE(AbsorbingSlab_TransmitsExponentialOfExtinctionTimesThickness)
    {
        const float SigmaA = 1.2f;
        Slab slab(Color3f(SigmaA), 0.0f, EmitterBelow);
        ASSERT_TRUE(slab.is_valid());

        const double expected = std::exp(-SigmaA * Thickness);

        // Through the tracer, exactly.
        EXPECT_FEQ_EPS(static_cast<float>(expected), slab.traced_transmission(), 1.0e-5f);

        // Through the path tracer's distance sampling: a path either gets through with
        // its throughput unchanged or scatters with the scattering coefficient 0, so the
        // emitter below is seen with probability exp(-sigma_t d).
        auto engine = slab.create_engine(ParamArray().insert("next_event_estimation", false));
        const Estimate e = estimate(8000, [&](SamplingContext& c) { return slab.trace_path(*engine, c); });
        EXPECT_TRUE(e.agrees_with(EmitterRadiance * expected, 1.0e-5));
    }

    TEST_CASE(ThinScatteringSlab_SingleScattering_MatchesQuadratureWithEachDistanceSampling)
    {
        Slab slab(Color3f(0.4f), 1.0f, PointLightAbove);
        ASSERT_TRUE(slab.is_valid());

        const double expected = slab.single_scattering();
        const std::size_t Count = 20000;

        // Exponential (transmittance) sampling alone.
        const Estimate exponential = estimate(Count, [&](SamplingContext& c) { return slab.integrate(c, false, MISPower2); });
        EXPECT_TRUE(exponential.agrees_with(expected, 1.0e-5));

        // Without weights both techniques count in full: the exponential one is checked
        // above, so the sum checks the equiangular one.
        const Estimate unweighted = estimate(Count, [&](SamplingContext& c) { return slab.integrate(c, true, MISNone); });
        EXPECT_TRUE(unweighted.agrees_with(2.0 * expected, 1.0e-5));

        // Both techniques weighted by the power and the balance heuristics.
        const Estimate power = estimate(Count, [&](SamplingContext& c) { return slab.integrate(c, true, MISPower2); });
        EXPECT_TRUE(power.agrees_with(expected, 1.0e-5));
        const Estimate balance = estimate(Count, [&](SamplingContext& c) { return slab.integrate(c, true, MISBalance); });
        EXPECT_TRUE(balance.agrees_with(expected, 1.0e-5));
    }

    TEST_CASE(ThinScatteringSlab_PathTracerWithOneScatteringEvent_MatchesQuadrature)
    {
        Slab slab(Color3f(0.4f), 1.0f, PointLightAbove);
        ASSERT_TRUE(slab.is_valid());

        const double expected = slab.single_scattering();

        // Equiangular and exponential sampling, then exponential only; nothing lies
        // below the slab, so single scattering is all that comes back.
        for (const char* optimize : { "false", "true" })
        {
            auto engine =
                slab.create_engine(
                    ParamArray()
                        .insert("max_volume_bounces", 0)
                        .insert("optimize_for_lights_outside_volumes", optimize));
            const Estimate e = estimate(10000, [&](SamplingContext& c) { return slab.trace_path(*engine, c); });
            EXPECT_TRUE(e.agrees_with(expected, 1.0e-5));
        }
    }

    TEST_CASE(NoDistanceSample_GivesNoRadiance)
    {
        Slab slab(Color3f(0.4f), 1.0f, PointLightAbove);
        ASSERT_TRUE(slab.is_valid());

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        EXPECT_EQ(0.0f, slab.integrate(sampling_context, true, MISPower2, 0));
        EXPECT_EQ(0.0f, slab.integrate(sampling_context, false, MISPower2, 0));
    }

    // Extinction that differs between bands: a distance is drawn by the extinction of
    // one band chosen at random, and every band is estimated from it.
    TEST_CASE(ChromaticSlab_EveryBandMatchesItsQuadrature)
    {
        ASSERT_EQ(3u, DynamicSpectrum31f::size());

        Slab slab(Color3f(0.1f, 0.8f, 3.0f), 1.0f, PointLightAbove);
        ASSERT_TRUE(slab.is_valid());

        auto engine = slab.create_engine(ParamArray().insert("max_volume_bounces", 0));

        for (const std::size_t band : { 0, 2 })
        {
            const double expected = slab.single_scattering(band);

            const Estimate exponential = estimate(20000, [&](SamplingContext& c) { return slab.integrate(c, false, MISPower2, 1, band); });
            EXPECT_TRUE(exponential.agrees_with(expected, 1.0e-5));

            const Estimate combined = estimate(20000, [&](SamplingContext& c) { return slab.integrate(c, true, MISPower2, 1, band); });
            EXPECT_TRUE(combined.agrees_with(expected, 1.0e-5));

            const Estimate path = estimate(10000, [&](SamplingContext& c) { return slab.trace_path(*engine, c, band); });
            EXPECT_TRUE(path.agrees_with(expected, 1.0e-5));
        }
    }

    // A path that may scatter any number of times in an absorbing-only medium sees the
    // emitter below through the transmission of each band.
    TEST_CASE(ChromaticAbsorbingSlab_EveryBandIsTransmittedByItsExtinction)
    {
        ASSERT_EQ(3u, DynamicSpectrum31f::size());

        const Color3f sigma_a(0.2f, 1.0f, 2.5f);
        Slab slab(sigma_a, 0.0f, EmitterBelow);
        ASSERT_TRUE(slab.is_valid());

        auto engine = slab.create_engine(ParamArray().insert("next_event_estimation", false));
        for (const std::size_t band : { 0, 1, 2 })
        {
            const Estimate e = estimate(8000, [&](SamplingContext& c) { return slab.trace_path(*engine, c, band); });
            EXPECT_TRUE(e.agrees_with(EmitterRadiance * std::exp(-sigma_a[band] * Thickness), 1.0e-5));
        }
    }

    // Past the first scattering event light is sampled from points in the medium,
    // which have no normal: the light tree weighs its nodes without orientation there
    // and agrees with the CDF.
    TEST_CASE(ScatteringSlabOverEmitter_LightTreeAndCDF_ConvergeToTheSameValue)
    {
        Estimate estimates[2];
        const char* algorithms[] = { "cdf", "lighttree" };

        for (std::size_t i = 0; i < 2; ++i)
        {
            Slab slab(Color3f(0.2f), 1.5f, SmallEmittersBelow, algorithms[i]);
            ASSERT_TRUE(slab.is_valid());
            auto engine = slab.create_engine(ParamArray().insert("max_volume_bounces", 3));
            estimates[i] = estimate(6000, [&](SamplingContext& c) { return slab.trace_path(*engine, c); });
        }

        const double se = std::sqrt(square(estimates[0].m_standard_error) + square(estimates[1].m_standard_error));
        EXPECT_TRUE(estimates[0].m_mean > 0.0);
        EXPECT_TRUE(std::abs(estimates[0].m_mean - estimates[1].m_mean) <= 4.0 * se);
    }
}
