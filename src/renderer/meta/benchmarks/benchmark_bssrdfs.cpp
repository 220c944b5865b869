/*
 * Times subsurface scattering at two scales: single BSSRDF samples on a test sphere for six
 * models, and whole Cornell box renders with a sphere. FixtureBase owns the sphere, the random
 * numbers and a success count, and each derived fixture only picks a model. Each sampling call
 * clears the arena, evaluates the inputs afresh and then samples. The two renders differ in the
 * sphere's material, so the gap between their times shows the cost of subsurface scattering.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/meta/tests/bssrdftestutils.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Modeling_BSSRDF_Sampling)
{
    // One BSSRDF sample at the top of a unit sphere, its input evaluation and probe
    // rays (the random walk's rays) included, as the path tracer makes it.
    struct FixtureBase
    {
        bssrdf_test::SubsurfaceSphere   m_sphere;
        Xoroshiro128plus                m_rng;
        // Counts the calls that returned true. Failed samples take time too and are part of the
        // measurement.
        std::size_t                     m_successes;

        // Every model gets the same parameters, so that the timings can be compared.
        explicit FixtureBase(const char* model)
          : m_sphere(model, bssrdf_test::bssrdf_params("0.8", "0.1"))
          , m_successes(0)
        {
        }

        void sample()
        {
            // Empties the arena so that memory does not pile up from call to call. This has to
            // come before the inputs are evaluated, since clearing invalidates whatever was
            // allocated earlier.
            m_sphere.shading_context().get_arena().clear();
            const void* data = m_sphere.evaluate_inputs();

            SamplingContext sampling_context(m_rng, SamplingContext::RNGMode, 0, 1);
            BSSRDFSample bssrdf_sample(ScatteringMode::All);
            // Normal, basis and outgoing direction all follow +z, so the top of the sphere is
            // viewed head on.
            BSDFSample bsdf_sample(
                &m_sphere.top(),
                Vector3f(0.0f, 0.0f, 1.0f),
                Basis3f(Vector3f(0.0f, 0.0f, 1.0f)),
                Dual<Vector3f>(Vector3f(0.0f, 0.0f, 1.0f)));
            if (m_sphere.sample(sampling_context, data, bssrdf_sample, bsdf_sample))
                ++m_successes;
        }
    };

    // A case takes its fixture as a type that can be default constructed, hence one small struct
    // for each model name.
    struct StandardDipoleFixture : FixtureBase { StandardDipoleFixture() : FixtureBase("standard_dipole_bssrdf") {} };
    struct BetterDipoleFixture : FixtureBase { BetterDipoleFixture() : FixtureBase("better_dipole_bssrdf") {} };
    struct DirectionalDipoleFixture : FixtureBase { DirectionalDipoleFixture() : FixtureBase("directional_dipole_bssrdf") {} };
    struct GaussianFixture : FixtureBase { GaussianFixture() : FixtureBase("gaussian_bssrdf") {} };
    struct NormalizedDiffusionFixture : FixtureBase { NormalizedDiffusionFixture() : FixtureBase("normalized_diffusion_bssrdf") {} };
    struct RandomwalkFixture : FixtureBase { RandomwalkFixture() : FixtureBase("randomwalk_bssrdf") {} };

    BENCHMARK_CASE_F(StandardDipole_Sample, StandardDipoleFixture) { sample(); }
    BENCHMARK_CASE_F(BetterDipole_Sample, BetterDipoleFixture) { sample(); }
    BENCHMARK_CASE_F(DirectionalDipole_Sample, DirectionalDipoleFixture) { sample(); }
    BENCHMARK_CASE_F(Gaussian_Sample, GaussianFixture) { sample(); }
    BENCHMARK_CASE_F(NormalizedDiffusion_Sample, NormalizedDiffusionFixture) { sample(); }
    BENCHMARK_CASE_F(Randomwalk_Walk, RandomwalkFixture) { sample(); }
}

// The built-in Cornell box at 512 x 512 pixels, one sample per pixel, 8 bounces, all
// cores, with a sphere in front of the blocks: normalized diffusion subsurface
// scattering against the box's white Lambertian material.
BENCHMARK_SUITE(Renderer_Kernel_Rendering_SubsurfaceSphere)
{
    using cornell_box_test::CornellBoxRender;

    BENCHMARK_CASE(Render_512x512_SubsurfaceSphere)
    {
        // One sample for each of 512 * 512 = 262,144 pixels. The lambda adds the sphere to the
        // project that is then rendered.
        const CornellBoxRender render(512, 1, "auto", [](Project& project)
        {
            bssrdf_test::add_sphere_to_cornell_box(
                project, "normalized_diffusion_bssrdf", bssrdf_test::bssrdf_params("0.8", "0.05"));
        });
    }

    BENCHMARK_CASE(Render_512x512_LambertianSphere)
    {
        const CornellBoxRender render(512, 1, "auto", [](Project& project)
        {
            // The null model name selects the plain Lambertian sphere, so there are no BSSRDF
            // parameters to pass.
            bssrdf_test::add_sphere_to_cornell_box(project, nullptr, ParamArray());
        });
    }
}
