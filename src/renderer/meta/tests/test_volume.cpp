/*
 * Tests a generic volume's phase function and coefficients through the Volume interface. A helper
 * context builds a scene with one volume, then evaluates and prepares the volume's inputs for a
 * ray along +X, and most tests pass that data on to the volume's methods. Because the ray points
 * along +X, the x component of a unit direction is the cosine of its angle to the ray. The Henyey
 * tests check sampling and evaluation by Monte Carlo estimates, and the later ones compare with
 * closed forms or an exact message.
 */
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/volume/genericvolume.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_Volume)
{
    using namespace foundation;
    using namespace renderer;

    //
    // A scene holding one generic volume "volume" in an assembly, begun for a render and
    // a frame, with one rendering thread's context over it.
    //

    class VolumeTestSceneContext
    {
      public:
        // Works in a fixed order: m_scene runs the lambda that inserts the volume, m_ray is set,
        // and only then can the body look the volume up by name and evaluate its inputs for that
        // ray. prepare_inputs() must follow evaluate_inputs(), whose result it takes, and both
        // must come before this data is used to sample or evaluate.
        explicit VolumeTestSceneContext(const ParamArray& volume_params)
          : m_scene(
                [&volume_params](TestSceneBase& base)
                {
                    auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
                    assembly->volumes().insert(GenericVolumeFactory().create("volume", volume_params));
                    base.m_scene.assemblies().insert(assembly);
                })
          , m_ray(Vector3d(0.0), Vector3d(1.0, 0.0, 0.0))
        {
            m_volume = m_scene.base().m_scene.assemblies().get_by_name("assembly")->volumes().get_by_name("volume");
            m_data = m_volume->evaluate_inputs(m_scene.shading_context(), m_ray);
            m_volume->prepare_inputs(m_scene.shading_context().get_arena(), m_ray, m_data);
        }

        const Volume& volume() const { return *m_volume; }
        const void* data() const { return m_data; }
        const ShadingRay& ray() const { return m_ray; }
        const std::string& log() const { return m_scene.log(); }

        // Estimates the integral of the phase function over the sphere from uniformly drawn
        // directions: the mean value times the sphere's area, 4 pi. With g = 0 each value is 1 /
        // (4 pi), so the result is 1.
        float integrate_volume_pdf() const
        {
            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 2, 50000);

            float sum = 0.0f;
            for (std::size_t i = 0; i < 50000; ++i)
            {
                const Vector2f s = sampling_context.next2<float, 2>();
                // A height uniform in [-1, 1] gives directions uniform over the sphere's area, and
                // r is the radius of the circle at that height. For s[1] = 0.25, y = 0.5 and r =
                // 0.866.
                const float y = 1.0f - 2.0f * s[1];
                const float r = std::sqrt(1.0f - y * y);
                const float phi = 6.2831855f * s[0];
                const Vector3f d(r * std::cos(phi), y, r * std::sin(phi));
                sum += m_volume->evaluate(m_data, m_ray, 0.5f, d);
            }

            return sum * 12.566371f / 50000;
        }

        // Scales each drawn direction by its density and drops z, so that the cloud of points
        // shows the shape of the phase function. For g = 0 each point lies within 1 / (4 pi),
        // about 0.08, of the origin.
        std::vector<Vector2f> generate_samples_for_plot() const
        {
            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 0);

            std::vector<Vector2f> points;
            for (std::size_t i = 0; i < 100; ++i)
            {
                Vector3f d;
                const float pdf = m_volume->sample(sampling_context, m_data, m_ray, 0.5f, d);
                points.emplace_back(d.x * pdf, d.y * pdf);
            }

            return points;
        }

      private:
        // Holds the scene with the volume that m_volume points to, so pointers taken from this
        // context must not outlive it.
        shading_context_test::BegunScene    m_scene;
        const ShadingRay                    m_ray;
        const Volume*                       m_volume;
        void*                               m_data;
    };

    ParamArray henyey_params(const float g)
    {
        return
            ParamArray()
                .insert("absorption", to_string(0.5f))
                .insert("scattering", to_string(0.5f))
                .insert("phase_function_model", "henyey")
                .insert("average_cosine", to_string(g));
    }

    TEST_CASE(CheckHenyeyPdfIntegratesToOne)
    {
        static const float G[] = { -0.5f, 0.0f, 0.3f, 0.8f };

        for (const float g : G)
        {
            const VolumeTestSceneContext context(henyey_params(g));
            const float integral = context.integrate_volume_pdf();
            // At g = 0.8 the function runs from about 0.005 to 3.6, and the standard error of
            // 50000 independent uniform draws is about 0.015, so the tolerance leaves room for a
            // little over three of them.
            EXPECT_FEQ_EPS(1.0f, integral, 0.05f);
        }
    }

    TEST_CASE(CheckHenyeySamplingConsistency)
    {
        static const float G[] = { -0.5f, 0.0f, 0.3f, 0.8f };

        for (const float g : G)
        {
            const VolumeTestSceneContext context(henyey_params(g));

            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 0);

            Vector3f sum(0.0f);
            for (std::size_t i = 0; i < 50000; ++i)
            {
                Vector3f d;
                const float pdf = context.volume().sample(sampling_context, context.data(), context.ray(), 0.5f, d);
                // Dividing by the density turns the mean into an estimate of the integral of d
                // over the sphere, which is 0 by symmetry. If sample() returned a density other
                // than the one it draws from, an excess of forward or backward directions could
                // pull the mean away from 0.
                sum += d * (1.0f / pdf);
            }

            const Vector3f estimate = sum * 0.00002f;
            // The wide tolerance allows for rare large weights: at g = 0.8 a direction straight
            // back has a density near 0.005, hence a weight near 204.
            EXPECT_FEQ_EPS(Vector3f(0.0f), estimate, 0.2f);
        }
    }

    TEST_CASE(CheckHenyeyAverageCosine)
    {
        static const float G[] = { -0.5f, 0.0f, 0.3f, 0.8f };

        for (const float g : G)
        {
            const VolumeTestSceneContext context(henyey_params(g));

            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 0);

            float sum = 0.0f;
            for (std::size_t i = 0; i < 50000; ++i)
            {
                Vector3f d;
                // The returned density is not needed: g is the mean cosine over directions drawn
                // from the phase function itself, so the samples count equally.
                context.volume().sample(sampling_context, context.data(), context.ray(), 0.5f, d);
                sum += d.x;
            }

            const float average_cosine = sum / 50000;
            EXPECT_FEQ_EPS(g, average_cosine, 0.05f);
        }
    }

    // Has no expectations: it writes a plot to look at, to a path relative to the working
    // directory.
    TEST_CASE(PlotHenyeySamples)
    {
        static const float G[] = { -0.5f, 0.3f, 0.0f };
        static const char* Colors[] = { "blue", "red", "magenta" };

        GnuplotFile plotfile;
        plotfile.set_title("Samples of Henyey-Greenstein phase function (multiplied by PDF)");
        plotfile.set_xlabel("X");
        plotfile.set_ylabel("Y");
        plotfile.set_xrange(-0.6, 0.6);
        plotfile.set_yrange(-0.3, 0.3);

        // G and Colors are parallel arrays, and this count must match their length.
        for (std::size_t i = 0; i < 3; ++i)
        {
            const VolumeTestSceneContext context(henyey_params(G[i]));

            char title[64];
            std::snprintf(title, sizeof(title), "G = %f", G[i]);

            plotfile
                .new_plot()
                .set_points(context.generate_samples_for_plot())
                .set_title(title)
                .set_color(Colors[i])
                .set_style("points");
        }

        plotfile.write("unit tests/outputs/test_volume_henyey_samples.gnuplot");
    }

    // Pearson's test of the drawn directions against the phase function, binned around
    // the ray's direction, for each asymmetry.
    TEST_CASE(HenyeySampling_PassesChiSquareTestAgainstPhaseFunction)
    {
        for (const float g : { -0.7f, 0.0f, 0.4f, 0.9f })
        {
            const VolumeTestSceneContext context(henyey_params(g));

            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 0);

            const direction_test::ChiSquareResult result =
                direction_test::chi_square_test(
                    Basis3f(Vector3f(1.0f, 0.0f, 0.0f)),
                    [&](Vector3f& d)
                    {
                        context.volume().sample(sampling_context, context.data(), context.ray(), 0.5f, d);
                        return true;
                    },
                    [&](const Vector3f& d) { return context.volume().evaluate(context.data(), context.ray(), 0.5f, d); },
                    100000);

            EXPECT_TRUE(result.m_p_value > 0.001);
        }
    }

    TEST_CASE(AverageCosine_IsClampedToWithinPlusMinus099)
    {
        // At g, the phase function peaks at (1 + |g|) / (4 pi (1 - |g|)^2) along (g > 0)
        // or against (g < 0) the ray.
        const float peak = 1.99f / (4.0f * Pi<float>() * 0.0001f);

        // With g = 1 the peak formula would divide by zero; clamped to 0.99 it gives 1.99 / (4 pi
        // x 0.01 x 0.01), about 1584.
        const VolumeTestSceneContext forward(henyey_params(1.0f));
        EXPECT_FEQ_EPS(peak, forward.volume().evaluate(forward.data(), forward.ray(), 0.5f, Vector3f(1.0f, 0.0f, 0.0f)), 1.0e-3f);

        const VolumeTestSceneContext backward(henyey_params(-5.0f));
        EXPECT_FEQ_EPS(peak, backward.volume().evaluate(backward.data(), backward.ray(), 0.5f, Vector3f(-1.0f, 0.0f, 0.0f)), 1.0e-3f);
    }

    TEST_CASE(PhaseFunctionModel_WhenMissing_IsIsotropicWithoutAMessage)
    {
        const VolumeTestSceneContext context(ParamArray().insert("absorption", "0.5").insert("scattering", "0.5"));

        EXPECT_EQ(std::string::npos, context.log().find("phase_function_model"));
        EXPECT_FEQ(RcpFourPi<float>(), context.volume().evaluate(context.data(), context.ray(), 0.5f, Vector3f(1.0f, 0.0f, 0.0f)));
        EXPECT_FEQ(RcpFourPi<float>(), context.volume().evaluate(context.data(), context.ray(), 0.5f, Vector3f(0.0f, -1.0f, 0.0f)));
    }

    TEST_CASE(Transmission_IsExponentialInTheExtinctionOverTheRayLength)
    {
        const VolumeTestSceneContext context(
            ParamArray()
                .insert("absorption", "0.3")
                .insert("absorption_multiplier", "2.0")
                .insert("scattering", "0.5")
                .insert("phase_function_model", "isotropic"));

        const Volume& volume = context.volume();
        const void* data = context.data();

        // sigma_t = 0.3 x 2 + 0.5 in every band.
        EXPECT_FEQ(1.1f, volume.extinction_coefficient(data, context.ray())[0]);
        // 0.3 x 2 without the scattering, read in the last band where the check above reads the
        // first.
        EXPECT_FEQ(0.6f, volume.absorption_coefficient(data, context.ray())[DynamicSpectrum31f::size() - 1]);

        // A direction of length 2 over [0.5, 1.5]: a length of 2.
        const ShadingRay ray(Vector3d(0.0), Vector3d(2.0, 0.0, 0.0), 0.5, 1.5);
        DynamicSpectrum31f transmission;
        volume.evaluate_transmission(data, ray, transmission);
        // 1.1 x 2 = 2.2 gives about 0.111. Were the direction's length left out, the result would
        // be exp(-1.1), about 0.333.
        EXPECT_FEQ(std::exp(-2.2f), transmission[0]);

        // An unbounded ray transmits nothing.
        const ShadingRay unbounded(Vector3d(0.0), Vector3d(1.0, 0.0, 0.0), 0.0, std::numeric_limits<double>::max());
        volume.evaluate_transmission(data, unbounded, transmission);
        // transmission still held about 0.111 from the bounded ray, so the call has to overwrite
        // every band.
        EXPECT_EQ(0.0f, max_value(transmission));
    }

    TEST_CASE(Sample_BeforeFrameBegin_ThrowsNamingTheVolume)
    {
        auto_release_ptr<Volume> volume = GenericVolumeFactory().create("fog", ParamArray().insert("absorption", "0.5").insert("scattering", "0.5"));
        const ShadingRay ray(Vector3d(0.0), Vector3d(1.0, 0.0, 0.0));

        std::string message;
        try
        {
            // The exception has to come before the null data is read.
            volume->evaluate(nullptr, ray, 0.5f, Vector3f(1.0f, 0.0f, 0.0f));
        }
        catch (const Exception& e)
        {
            message = e.what();
        }

        // If nothing is thrown, message is still empty and the comparison fails. The volume was
        // not inserted into an assembly, and its path is a bare slash before its name.
        EXPECT_EQ("volume \"/fog\" used before its frame begin.", message);
    }
}
