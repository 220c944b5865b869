/*
 * Tests separable subsurface scattering models and the numerical helpers behind them, mostly by
 * integrating, inverting or sampling a profile and comparing the outcome with a known value.
 * BSSRDFEvaluator carries one model from creation, through a setter that begins a frame and
 * prepares the inputs, to evaluation and sampling; the setter has to run before the profile is
 * queried, and the project must outlive the evaluator. Random sequences start from a fixed seed,
 * so results repeat. Checks take the reference first: EXPECT_LT(a, b) passes when b is below a.
 * Tests that switch the static spectrum mode put it back at the end.
 */
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bssrdf/betterdipolebssrdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/dipolebssrdf.h"
#include "renderer/modeling/bssrdf/directionaldipolebssrdf.h"
#include "renderer/modeling/bssrdf/gaussianbssrdf.h"
#include "renderer/modeling/bssrdf/normalizeddiffusionbssrdf.h"
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/modeling/bssrdf/standarddipolebssrdf.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_BSSRDF_SSS)
{
    using namespace foundation;
    using namespace renderer;

    // Entry i of IORs and entry i of RDs form one case. The round-trip tests loop to a literal 7,
    // so a pair added here has to be counted there as well.
    const float IORs[] = { 1.6f, 1.3f, 1.2f, 1.3f, 1.4f, 1.3f, 1.5f };
    const float RDs[] = { 0.025f, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 0.99f };
    // Upper bound on what a profile may still be worth at its own maximum radius, shared by the
    // normalized diffusion and dipole tests.
    const float MaxRadiusTolerance = 0.007f;

    // The suite's two uniform draws of one 32-bit output: below 1, and up to 1.
    float half_open_draw(SimdMersenneTwister& rng)
    {
        // The cast to float rounds the largest outputs up to 2^32, so a factor of exactly 2^-32
        // would return 1. This factor is smaller by one part in 2^23, which makes the largest
        // result about 0.99999988. Expressions such as log(1 - u) rely on that to stay finite.
        return static_cast<float>(rng.rand_uint32()) * 2.3283061589829401e-10f;
    }

    float closed_draw(SimdMersenneTwister& rng)
    {
        // With a factor of exactly 2^-32, outputs that round up to 2^32 give exactly 1, so a
        // random reflectance or mean free path can reach the upper end of its range.
        return static_cast<float>(rng.rand_uint32()) * 2.3283064365386963e-10f;
    }

    // A draw within the i-th of n equal strata of [0, 1).
    float stratified_draw(SimdMersenneTwister& rng, const std::size_t i, const std::size_t n)
    {
        // One draw per stratum spreads the samples evenly and lowers the noise of the estimates.
        // For i = 3 and n = 10 the result is 0.3 plus a tenth of a draw, which lies between 0.3
        // and 0.4.
        return static_cast<float>(i) / static_cast<float>(n) + half_open_draw(rng) / static_cast<float>(n);
    }

    // Weighting both ends, rather than adding t * (b - a) to a, returns exactly a at t = 0 and
    // exactly b at t = 1. Plots and checks that depend on the last point of a range need this.
    float lerp(const float a, const float b, const float t)
    {
        return a * (1.0f - t) + b * t;
    }

    // A triangle point at p seen from the front, its normal (0, 1, 0).
    void build_point(ShadingPoint& point, const Vector3d& p)
    {
        // The shading basis is built on the same vector as the geometric normal, so shading and
        // geometric normals coincide and the surface is the plane y = 0 when p lies in it.
        ShadingPointBuilder builder(point);
        builder.set_primitive_type(ShadingPoint::PrimitiveTriangle);
        builder.set_point(p);
        builder.set_geometric_normal(Vector3d(0.0, 1.0, 0.0));
        builder.set_shading_basis(Basis3d(Vector3d(0.0, 1.0, 0.0)));
        builder.set_side(ObjectInstance::FrontSide);
    }

    //
    // One separable BSSRDF driven by hand at the origin, its inputs written into the
    // record directly. The frame it began ends with the evaluator.
    //

    template <typename Factory, typename Values>
    class BSSRDFEvaluator
    {
      public:
        // The factory's result is released into m_bssrdf, which becomes its owner. The cast to
        // SeparableBSSRDF is unchecked, so Factory must create a model derived from that class.
        // The parameters are empty: everything the tests vary is written into m_values by the
        // setters.
        explicit BSSRDFEvaluator(Project& project)
          : m_project(project)
          , m_bssrdf(static_cast<SeparableBSSRDF*>(Factory().create("bssrdf", ParamArray()).release()))
        {
            // The outgoing point stays at the origin, so the coordinate r given to the evaluation
            // methods is the distance between the two points, up to its sign.
            build_point(m_outgoing_point, Vector3d(0.0));
        }

        // The body runs before the members are destroyed, so the model and the recorder are both
        // still alive when the frame ends. The project is held by reference and must be alive too.
        // There is one end of frame per evaluator, which is why the tests build a new evaluator
        // for each set of values.
        ~BSSRDFEvaluator()
        {
            m_recorder.on_frame_end(m_project);
        }

        // The coefficients given, as when "sigma_a" and "sigma_s" are bound.
        void set_values_from_sigmas(const float sigma_a, const float sigma_s)
        {
            // The sources are bound before on_frame_begin, so they are in place when the model
            // starts its frame. As a member of a class template, this method is compiled only for
            // evaluators that call it, so value types without sigma fields can still use the
            // class.
            m_bssrdf->get_inputs().find("sigma_a").bind(new ScalarSource(sigma_a));
            m_bssrdf->get_inputs().find("sigma_s").bind(new ScalarSource(sigma_s));
            m_bssrdf->on_frame_begin(m_project, nullptr, m_recorder);

            // Unit weights leave the profile unscaled. With g = 0 the reduced scattering
            // coefficient equals sigma_s, so the reduced albedo is sigma_s / (sigma_a + sigma_s):
            // 0.3 and 0.7 give 0.7. The index of 1 has to agree with the one given to the
            // analytical Rd functors in compare_integrals.
            m_values.m_weight = 1.0f;
            m_values.m_sigma_a.set(sigma_a);
            m_values.m_sigma_s.set(sigma_s);
            m_values.m_g = 0.0f;
            m_values.m_ior = 1.0f;
            m_values.m_fresnel_weight = 1.0f;
            // Comes last because it works from the fields written above. Values such as m_sigma_tr
            // and m_max_radius are read by the tests only after this call.
            m_bssrdf->prepare_inputs(m_arena, m_outgoing_point, &m_values);
        }

        // Coefficients derived from a reflectance and a mean free path.
        void set_values(const DynamicSpectrum31f& reflectance, const float mfp)
        {
            // No sigma source is bound on this path, in contrast to set_values_from_sigmas, so the
            // reflectance and the mean free path written below are what describes the material.
            m_bssrdf->on_frame_begin(m_project, nullptr, m_recorder);

            m_values.m_weight = 1.0f;
            m_values.m_reflectance = reflectance;
            m_values.m_reflectance_multiplier = 1.0f;
            m_values.m_mfp.set(mfp);
            m_values.m_mfp_multiplier = 1.0f;
            set_g(m_values);
            m_values.m_ior = 1.0f;
            m_values.m_fresnel_weight = 1.0f;
            m_bssrdf->prepare_inputs(m_arena, m_outgoing_point, &m_values);
        }

        void set_values(const float reflectance, const float mfp)
        {
            // The same reflectance goes to every channel, which makes channel 0 representative of
            // the whole spectrum in the tests that read nothing else.
            set_values(DynamicSpectrum31f(reflectance), mfp);
        }

        // Value of the full BSSRDF at distance |r| from the origin, with both directions along the
        // normal. Negative r is allowed and places the incoming point on the other side. The
        // result is channel 0 only, so it describes the material fully just when the channels are
        // equal.
        float evaluate(const float r) const
        {
            ShadingPoint incoming_point;
            build_point(incoming_point, Vector3d(r, 0.0, 0.0));

            DynamicSpectrum31f value;
            m_bssrdf->evaluate(
                &m_values, m_outgoing_point, Vector3f(0.0f, 1.0f, 0.0f),
                incoming_point, Vector3f(0.0f, 1.0f, 0.0f), 15, value);
            return value[0];
        }

        // Same geometry as evaluate, but it asks the model for its profile alone. This is the
        // quantity whose plane integral is compared with the reflectance in the IntegrateProfile
        // tests.
        float evaluate_profile(const float r) const
        {
            ShadingPoint incoming_point;
            build_point(incoming_point, Vector3d(r, 0.0, 0.0));

            DynamicSpectrum31f value;
            m_bssrdf->evaluate_profile(
                &m_values, m_outgoing_point, Vector3f(0.0f, 1.0f, 0.0f),
                incoming_point, Vector3f(0.0f, 1.0f, 0.0f), value);
            return value[0];
        }

        // Maps a uniform number u to a radius drawn for the given channel. The density that
        // matches it is evaluate_profile_pdf, which covers the mixture over channels; the two
        // agree for a single channel when all channels are equal.
        float sample_profile(const std::size_t channel, const float u) const
        {
            return m_bssrdf->sample_profile(&m_values, channel, u);
        }

        // This is a density per unit area of the plane, not per unit of radius. An estimator of a
        // plane integral divides by it directly, while the density of the radius itself is 2 pi r
        // times this value.
        float evaluate_profile_pdf(const float r) const
        {
            return m_bssrdf->evaluate_profile_pdf(&m_values, r);
        }

        // Gives read access to what prepare_inputs derived, such as the decay rate, the maximum
        // radius and the channel distribution.
        const Values& values() const { return m_values; }

      private:
        // Members are destroyed in reverse order of declaration, so the arena handed to
        // prepare_inputs outlives the model, the values and the recorder declared below it.
        Arena                                   m_arena;
        Project&                                m_project;
        auto_release_ptr<SeparableBSSRDF>       m_bssrdf;
        ShadingPoint                            m_outgoing_point;
        Values                                  m_values;
        OnFrameBeginRecorder                    m_recorder;

        // Overload resolution prefers this non-template function for the dipole values. Other
        // value types fall to the empty template below, which lets set_values compile for
        // structures without an m_g field.
        static void set_g(DipoleBSSRDFInputValues& values) { values.m_g = 0.0f; }
        template <typename V> static void set_g(V&) {}
    };

    // Each alias has to pair a factory with the value structure its model expects: the evaluator
    // passes the address of m_values through the common SeparableBSSRDF interface, where the
    // compiler can't check the match. The three dipoles share one structure.
    typedef BSSRDFEvaluator<StandardDipoleBSSRDFFactory, DipoleBSSRDFInputValues> StandardDipoleEvaluator;
    typedef BSSRDFEvaluator<BetterDipoleBSSRDFFactory, DipoleBSSRDFInputValues> BetterDipoleEvaluator;
    typedef BSSRDFEvaluator<DirectionalDipoleBSSRDFFactory, DipoleBSSRDFInputValues> DirectionalDipoleEvaluator;
    typedef BSSRDFEvaluator<GaussianBSSRDFFactory, GaussianBSSRDFInputValues> GaussianEvaluator;
    typedef BSSRDFEvaluator<NormalizedDiffusionBSSRDFFactory, NormalizedDiffusionBSSRDFInputValues> NormalizedDiffusionEvaluator;

    // Stratified estimate of the plane integral of channel 0's profile.
    template <typename Evaluator>
    float integrate_bssrdf_profile(const Evaluator& evaluator, const std::size_t sample_count)
    {
        // A fixed seed makes the estimate identical from run to run, so the tolerances of the
        // callers are met or missed consistently.
        SimdMersenneTwister rng(5489);
        float sum = 0.0f;

        for (std::size_t i = 0; i < sample_count; ++i)
        {
            // Radii are drawn with density pdf, so the mean of profile / pdf tends to the integral
            // of the profile. No factor 2 pi r appears, since the density is already per unit
            // area. Channel 0 alone is sampled, which fits the mixture density because the callers
            // set equal channels.
            const float r = evaluator.sample_profile(0, stratified_draw(rng, i, sample_count));
            const float pdf = evaluator.evaluate_profile_pdf(r);
            // A radius of zero density would divide by zero. It adds nothing to the sum but still
            // counts in the divisor below, as a zero contribution.
            if (pdf > 0.0f)
                sum += evaluator.evaluate_profile(r) / pdf;
        }

        return sum / static_cast<float>(sample_count);
    }

    // Rd(compute_alpha_prime(Rd, rd)) for each pair of the suite's constants.
    template <typename Functor>
    std::vector<float> rd_alpha_prime_rd_roundtrip()
    {
        // Entry i of the result belongs to entry i of RDs, which the callers compare it with.
        std::vector<float> result;
        for (std::size_t i = 0; i < 7; ++i)
        {
            const Functor rd_fun(IORs[i]);
            // Inverts Rd numerically; applying rd_fun to the outcome then shows whether the
            // inversion found the right albedo, without needing a table of expected albedos.
            const float alpha_prime = compute_alpha_prime(rd_fun, RDs[i]);
            result.push_back(rd_fun(alpha_prime));
        }
        return result;
    }

    TEST_CASE(BSSRDFReparam_StandardDipole_RdAlphaPrimeRdRoundtrip)
    {
        // The case of 0.99 is the most demanding: Rd rises ever more steeply as the albedo nears
        // 1, so a small error in the albedo turns into a larger one in Rd.
        const std::vector<float> new_rd = rd_alpha_prime_rd_roundtrip<ComputeRdStandardDipole>();
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_FEQ_EPS(RDs[i], new_rd[i], 1.0e-3f);
    }

    TEST_CASE(BSSRDFReparam_BetterDipole_RdAlphaPrimeRdRoundtrip)
    {
        const std::vector<float> new_rd = rd_alpha_prime_rd_roundtrip<ComputeRdBetterDipole>();
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_FEQ_EPS(RDs[i], new_rd[i], 1.0e-3f);
    }

    // Lossless in RGB mode only: the spectral reflectance basis does not give back
    // the three channels exactly.
    TEST_CASE(BSSRDFReparam_StandardDipole_SigmasRdMfpSigmasRoundTrip)
    {
        // The mode is static state shared by all spectra. It is set before the first spectrum is
        // built because size() and the conversion from Color3f follow it, and the value returned
        // here is needed to restore it.
        const DynamicSpectrumMode::Mode previous_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        const Color3f sigma_a(0.013f, 0.070f, 0.145f);
        const Color3f sigma_s(1.09f, 1.59f, 1.79f);
        const Color3f sigma_t = sigma_a + sigma_s;
        const ComputeRdStandardDipole rd_fun(1.0f);

        Color3f rd;
        // Reflectance of each channel from its reduced albedo, scattering being isotropic here.
        // The first channel has 1.09 / 1.103, about 0.9882.
        for (std::size_t c = 0; c < 3; ++c)
            rd[c] = rd_fun(sigma_s[c] / (sigma_a[c] + sigma_s[c]));

        const DynamicSpectrum31f sigma_a_spectrum(sigma_a);
        const DynamicSpectrum31f sigma_s_spectrum(sigma_s);
        const DynamicSpectrum31f rd_spectrum(rd);
        const DynamicSpectrum31f sigma_t_spectrum(sigma_t);

        DynamicSpectrum31f new_sigma_a_spectrum(0.0f), new_sigma_s_spectrum(0.0f);
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            const float alpha_prime = compute_alpha_prime(rd_fun, rd_spectrum[i]);
            // The inner reciprocal is the mean free path, so the coefficients are recovered from a
            // reflectance and a mean free path as a user would give them. It needs a positive
            // extinction.
            const float s = 1.0f / (1.0f / sigma_t_spectrum[i]);
            // The extinction is split by the albedo and absorption takes the remainder, so the two
            // add up to s. In the first channel 0.9882 of 1.103 gives 1.09 and leaves 0.013.
            // Absorption is a small difference of larger numbers, so errors in the albedo show up
            // most in it, relatively.
            new_sigma_s_spectrum[i] = alpha_prime * s;
            new_sigma_a_spectrum[i] = s - new_sigma_s_spectrum[i];
        }

        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            EXPECT_FEQ_EPS(sigma_a_spectrum[i], new_sigma_a_spectrum[i], 1.0e-5f);
            EXPECT_FEQ_EPS(sigma_s_spectrum[i], new_sigma_s_spectrum[i], 1.0e-5f);
        }

        // Later tests share the mode, so it is put back before leaving.
        DynamicSpectrum31f::set_mode(previous_mode);
    }

    // The i-th of n evenly spaced points of [a, b].
    float lerp_point(const float a, const float b, const std::size_t i, const std::size_t n)
    {
        // Needs n of at least 2, as n = 1 would give 0 / 0. Both ends are included: with n = 1000
        // the index 999 gives exactly b.
        return lerp(a, b, static_cast<float>(i) / static_cast<float>(n - 1));
    }

    // The curves are written for inspection; the checks hold for every point.
    TEST_CASE(Plot_StandardAndBetterDipolesReparameterizations)
    {
        // The argument is 1 / 1.3 rounded to seven digits.
        const ComputeRdStandardDipole standard(0.7692308f);
        const ComputeRdBetterDipole better(0.7692308f);

        std::vector<Vector2d> standard_points, better_points;
        bool increasing = true;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            const float rd = lerp_point(0.0f, 1.0f, i, 1000);
            const Vector2d s(rd, compute_alpha_prime(standard, rd));
            const Vector2d b(rd, compute_alpha_prime(better, rd));
            // Runs before the new points are stored, so back() is still the previous point, and i
            // > 0 keeps it from being called on an empty vector. Equal neighbours are accepted
            // because the inversion returns values from a finite set.
            if (i > 0)
                increasing = increasing && s[1] >= standard_points.back()[1] && b[1] >= better_points.back()[1];
            standard_points.push_back(s);
            better_points.push_back(b);
        }

        GnuplotFile plotfile;
        plotfile.set_title("BSSRDF Reparameterization").set_xlabel("Rd").set_ylabel("Alpha'");
        plotfile.set_xrange(-0.05, 1.0).set_yrange(0.0, 1.05);
        plotfile.new_plot().set_points(standard_points).set_title("Standard Dipole").set_color("orange");
        plotfile.new_plot().set_points(better_points).set_title("Better Dipole").set_color("blue");
        plotfile.write("unit tests/outputs/test_sss_reparam_compare.gnuplot");

        // The inversion of an increasing function increases.
        EXPECT_TRUE(increasing);
    }

    template <typename Evaluator>
    std::vector<Vector2d> rd_curve(const float sigma_a, const float sigma_s)
    {
        // Declared before the evaluator so that it is destroyed after it: the evaluator's
        // destructor still uses the project to end the frame.
        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        Evaluator evaluator(*project);
        evaluator.set_values_from_sigmas(sigma_a, sigma_s);

        std::vector<Vector2d> points;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            // An even count of points over a symmetric range puts i and 999 - i at opposite
            // positions, which the symmetry check relies on. It also skips x = 0: the two middle
            // points are at about -0.016 and 0.016.
            const float x = lerp_point(-16.0f, 16.0f, i, 1000);
            points.push_back(Vector2d(x, evaluator.evaluate(x)));
        }
        return points;
    }

    // Profiles of a point seen along its normal depend on the distance only, and are
    // never negative.
    bool is_symmetric_and_positive(const std::vector<Vector2d>& points)
    {
        // Element i is compared with its mirror n - 1 - i, so the points must come from a
        // symmetric range in order. An empty list passes.
        for (std::size_t i = 0, n = points.size(); i < n; ++i)
        {
            // Written as a negated >= so that a NaN is rejected as well. The tolerance absorbs the
            // rounding of the mirrored positions.
            if (!(points[i][1] >= 0.0) || !feq(points[i][1], points[n - 1 - i][1], 1.0e-4))
                return false;
        }
        return true;
    }

    TEST_CASE(DipoleBasedModels_PlotRdCurves)
    {
        // Lower ends of the y axis drop as absorption grows, since the profiles decay with sqrt(3
        // sigma_a (sigma_a + sigma_s)). With sigma_s = 1 that rate is about 0.17 for sigma_a =
        // 0.01 and 2.45 for 1, so at r = 16 the exponential alone falls from about 0.06 to about
        // 1e-17.
        const struct { const char* m_file; const char* m_title; float m_sigma_a; double m_ymin; } curves[] =
        {
            { "unit tests/outputs/test_sss_rd_curves_sigma_a_001.gnuplot", "Diffuse Reflectance Curves (sigma_a = 0.01 cm^-1)", 0.01f, 1.0e-5 },
            { "unit tests/outputs/test_sss_rd_curves_sigma_a_01.gnuplot", "Diffuse Reflectance Curves (sigma_a = 0.1 cm^-1)", 0.1f, 1.0e-8 },
            { "unit tests/outputs/test_sss_rd_curves_sigma_a_1.gnuplot", "Diffuse Reflectance Curves (sigma_a = 1.0 cm^-1)", 1.0f, 1.0e-16 }
        };

        for (const auto& c : curves)
        {
            // Scattering is held at 1 for the three models, so the curves in one file differ by
            // the model alone and the files differ by absorption.
            const std::vector<Vector2d> standard = rd_curve<StandardDipoleEvaluator>(c.m_sigma_a, 1.0f);
            const std::vector<Vector2d> better = rd_curve<BetterDipoleEvaluator>(c.m_sigma_a, 1.0f);
            const std::vector<Vector2d> directional = rd_curve<DirectionalDipoleEvaluator>(c.m_sigma_a, 1.0f);

            GnuplotFile plotfile;
            plotfile.set_title(c.m_title).set_xlabel("r [cm]").set_ylabel("Rd(r)").set_logscale_y();
            plotfile.set_xrange(-16.0, 16.0).set_yrange(c.m_ymin, 10.0);
            plotfile.new_plot().set_points(standard).set_title("Standard Dipole");
            plotfile.new_plot().set_points(better).set_title("Better Dipole");
            plotfile.new_plot().set_points(directional).set_title("Directional Dipole");
            plotfile.write(c.m_file);

            // The same points that were plotted are checked, so a failure can be looked up in the
            // file just written.
            EXPECT_TRUE(is_symmetric_and_positive(standard));
            EXPECT_TRUE(is_symmetric_and_positive(better));
            EXPECT_TRUE(is_symmetric_and_positive(directional));
        }
    }

    // The full BSSRDF integrated over the plane by 1000 draws of its radius sampling,
    // against the model's analytical total reflectance, for reduced albedos across
    // [0, 1]: the points outside four standard errors (and 2 %) of it, those above it
    // by more, and whether the integral grows with the albedo.
    struct IntegralComparison
    {
        // Counts points off in either direction. Each excess is counted here too, because both
        // tests use the same margin.
        std::size_t m_disagreements;
        // Counts points too high only, for models whose integral is expected to fall short of the
        // analytical value.
        std::size_t m_excesses;
        // Starts as true and is cleared at the first point lower than the one before it.
        bool        m_increasing;
    };

    // Over 200 points x of [x0, x1], with setup(evaluator, x) giving the expected value.
    template <typename Evaluator, typename Setup>
    IntegralComparison compare_integrals(
        const float             x0,
        const float             x1,
        const Setup&            setup,
        std::vector<Vector2d>&  analytical,
        std::vector<Vector2d>&  numerical)
    {
        // One project serves all 200 evaluators; each of them begins and ends its own frame on it
        // within one pass of the loop.
        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        IntegralComparison result{ 0, 0, true };

        for (std::size_t i = 0; i < 200; ++i)
        {
            const float x = lerp_point(x0, x1, i, 200);
            Evaluator evaluator(*project);
            // The callback has to call one of the evaluator's setters before returning its
            // reference value, since sampling follows at once.
            const double rd = setup(evaluator, x);

            // The generator restarts for every x, so neighbouring points use the same random
            // numbers. Their errors then move together, and the curve is smooth enough for the
            // check that it increases.
            SimdMersenneTwister rng(5489);
            double sum = 0.0, sum2 = 0.0;
            for (std::size_t j = 0; j < 1000; ++j)
            {
                const float r = evaluator.sample_profile(0, half_open_draw(rng));
                const float pdf = evaluator.evaluate_profile_pdf(r);
                // Uses the full BSSRDF, unlike integrate_bssrdf_profile, which uses the profile
                // alone. A zero density yields a zero sample, which still counts among the 1000.
                const double v = pdf > 0.0f ? evaluator.evaluate(r) / pdf : 0.0;
                sum += v;
                sum2 += v * v;
            }

            const double mean = sum / 1000.0;
            // The variance is the mean of squares minus the squared mean. Rounding can push that
            // slightly below 0 when the samples are nearly equal, so it is clamped before the
            // square root. A sample deviation of 0.3 gives an error of 0.3 / sqrt(1000), about
            // 0.0095.
            const double standard_error = std::sqrt(std::max(0.0, sum2 / 1000.0 - mean * mean) / 1000.0);
            // The margin combines noise and a relative allowance. For rd = 0.5 and a standard
            // error of 0.0095 it is 0.038 + 0.01, so a mean between 0.452 and 0.548 is accepted.
            if (std::abs(mean - rd) > 4.0 * standard_error + 0.02 * rd)
                ++result.m_disagreements;
            if (mean - rd > 4.0 * standard_error + 0.02 * rd)
                ++result.m_excesses;
            // Compares with the previous x because the new mean isn't stored yet. The caller must
            // pass an empty vector, or the first point would be compared with an unrelated one.
            if (!numerical.empty() && mean < numerical.back()[1])
                result.m_increasing = false;

            analytical.push_back(Vector2d(x, rd));
            numerical.push_back(Vector2d(x, mean));
        }

        return result;
    }

    // Driven by coefficients of reduced albedo x, against the model's Rd(x).
    template <typename Functor, typename Evaluator>
    IntegralComparison compare_integrals(const char* filename, const char* title)
    {
        // The index must equal the m_ior that set_values_from_sigmas writes, or the analytical and
        // sampled values would describe different boundaries.
        const Functor rd_fun(1.0f);
        std::vector<Vector2d> analytical, numerical;
        // The range stops just short of 0 and 1. At 1 there would be no absorption, hence a decay
        // rate of 0 and no exponential falloff to sample from; at 0 nothing would scatter.
        const IntegralComparison result =
            compare_integrals<Evaluator>(
                1.0e-6f, 0.999999f,
                [&rd_fun](Evaluator& evaluator, const float alpha_prime)
                {
                    // The two coefficients add up to 1, so the mean free path stays at 1 while the
                    // albedo alone varies.
                    evaluator.set_values_from_sigmas(1.0f - alpha_prime, alpha_prime);
                    return static_cast<double>(rd_fun(alpha_prime));
                },
                analytical,
                numerical);

        GnuplotFile plotfile;
        plotfile.set_title(title).set_xlabel("Alpha'").set_ylabel("Rd");
        plotfile.new_plot().set_points(analytical).set_title("Analytical Integration").set_color("gray");
        plotfile.new_plot().set_points(numerical).set_title("Numerical Integration").set_color("blue");
        plotfile.write(filename);

        return result;
    }

    // Driven by a diffuse reflectance x and a mean free path of 1, against x.
    template <typename Evaluator>
    IntegralComparison compare_rd_integrals(const char* filename, const char* title)
    {
        std::vector<Vector2d> analytical, numerical;
        const IntegralComparison result =
            compare_integrals<Evaluator>(
                0.01f, 1.0f,
                [](Evaluator& evaluator, const float rd)
                {
                    evaluator.set_values(rd, 1.0f);
                    // The reference is kept within [0.001, 0.999]. The sampled range starts at
                    // 0.01, so just the upper bound takes effect: the last point, x = 1, is
                    // compared with 0.999.
                    return static_cast<double>(std::min(std::max(rd, 0.001f), 0.999f));
                },
                analytical,
                numerical);

        GnuplotFile plotfile;
        plotfile.set_title(title).set_xlabel("Rd").set_ylabel("Integral").set_xrange(0.0, 1.0).set_yrange(0.0, 1.25);
        // The reference is the diagonal apart from its clamped end, so the numerical curve alone
        // is drawn.
        plotfile.new_plot().set_points(numerical);
        plotfile.write(filename);

        return result;
    }

    TEST_CASE(Plot_AnalyticalAndNumericalIntegrals_StandardDipole)
    {
        // The analytical Rd of the standard dipole is the plane integral of its profile, so
        // deviations in both directions count here.
        const IntegralComparison comparison =
            compare_integrals<ComputeRdStandardDipole, StandardDipoleEvaluator>(
                "unit tests/outputs/test_sss_stddipole_integrals.gnuplot",
                "Integration of the Standard Dipole Profile");
        EXPECT_EQ(0, comparison.m_disagreements);
        EXPECT_TRUE(comparison.m_increasing);
    }

    // The profile decays with the standard dipole's sigma_tr, not the one of its own
    // diffusion coefficient, so it integrates to less than Rd at low albedos (about
    // half of it near 0, within 3 % above 0.9): the integral never exceeds Rd.
    TEST_CASE(Plot_AnalyticalAndNumericalIntegrals_BetterDipole)
    {
        const IntegralComparison comparison =
            compare_integrals<ComputeRdBetterDipole, BetterDipoleEvaluator>(
                "unit tests/outputs/test_sss_betterdipole_integrals.gnuplot",
                "Integration of the Better Dipole Profile");
        EXPECT_EQ(0, comparison.m_excesses);
        EXPECT_TRUE(comparison.m_increasing);
    }

    TEST_CASE(DwivediSampling_ComputeRcpDiffusionLength_SatisfiesEigenvalueEquation)
    {
        for (std::size_t i = 0; i < 32; ++i)
        {
            // Covers 0 and 1 themselves, as i / 31 reaches both ends.
            const float albedo = static_cast<float>(i) / 31.0f;
            const float kappa = compute_rcp_diffusion_length(albedo);
            // The equation is kappa = tanh(kappa / albedo). The floor of 0.01 avoids dividing by 0
            // at the first albedo; there the argument is so large that tanh is 1, in line with a
            // kappa near 1.
            const float x = std::tanh(kappa / std::max(albedo, 0.01f));
            EXPECT_FEQ_EPS(kappa, x, 1.0e-2f);
        }
    }

    // Stratified estimate of the integral of (mu + 1) / 2 over [-1, 1], which is 1, with
    // mu drawn by sample_cosine_dwivedi.
    float integrate_cosine_dwivedi(const float mu0, const std::size_t sample_count)
    {
        SimdMersenneTwister rng(5489);
        // Requires mu0 above 1, or the denominator is zero or negative. The logarithm of this
        // ratio is the integral of 1 / (mu0 - mu) over [-1, 1], so it normalizes the density
        // below.
        const float ratio = (1.0f + mu0) / (mu0 - 1.0f);
        const float log_ratio = std::log(ratio);
        float sum = 0.0f;

        for (std::size_t j = 0; j < sample_count; ++j)
        {
            const float mu = sample_cosine_dwivedi(mu0, stratified_draw(rng, j, sample_count));
            // For large mu0 the ratio nears 1 and its logarithm 0, so the general formula becomes
            // inaccurate. Below a ratio of 1.01, which means mu0 above about 201, the density is
            // the uniform one: (mu0 + 1) - (mu0 - 1) is 2, giving 1/2.
            const float pdf =
                ratio < 1.01f
                    ? 1.0f / ((mu0 + 1.0f) - (mu0 - 1.0f))
                    : 1.0f / ((mu0 - mu) * log_ratio);
            // The integrand grows with mu instead of being even in it, so a sampler favouring the
            // wrong end of the range would shift the mean.
            sum += (mu + 1.0f) * 0.5f / pdf;
        }

        return sum / static_cast<float>(sample_count);
    }

    TEST_CASE(DwivediSampling_SampleCosineDwivedi)
    {
        for (std::size_t i = 0; i <= 10; ++i)
        {
            // Keeps the two end albedos, 0 and 1, away from the limits where kappa approaches 1
            // and 0.
            const float albedo = clamp(static_cast<float>(i) * 0.1f, 0.01f, 0.99f);
            const float kappa = compute_rcp_diffusion_length(albedo);
            // At low albedos kappa is close to 1 and so is 1 / kappa, which would make the
            // denominator of the ratio vanish. The floor of 1.001 limits that ratio to about 2001.
            const float integral = integrate_cosine_dwivedi(std::max(1.001f, 1.0f / kappa), 10000);
            EXPECT_FEQ_EPS(1.0f, integral, 1.0e-2f);
        }
    }

    // |tanh(kappa / albedo) / kappa - 1|: how far kappa is from the reciprocal diffusion length.
    float eigenvalue_residual(const float albedo, const float kappa)
    {
        // The residual is relative because kappa becomes small at high albedos, where an absolute
        // difference would look good for a poor approximation. Both arguments must be non-zero.
        return std::abs(std::tanh(kappa / albedo) / kappa - 1.0f);
    }

    // Both series are plotted beyond the stretch where compute_rcp_diffusion_length uses
    // them; on that stretch each satisfies the eigenvalue equation, and they meet where
    // the function switches from one to the other.
    TEST_CASE(Plot_Randomwalk_DiffusionLengthApproximations)
    {
        std::vector<Vector2d> low_points, high_points;
        float low_residual = 0.0f, high_residual = 0.0f;

        for (std::size_t i = 0; i < 1000; ++i)
        {
            const float albedo = lerp_point(0.0f, 1.0f, i, 1000);

            if (albedo < 0.9f)
            {
                const float kappa = rcp_diffusion_length_low_albedo(albedo);
                low_points.push_back(Vector2d(albedo, 1.0f / kappa));
                // Checked from 0.01 up to, but not including, 0.56, where the other series takes
                // over. Starting above 0 also keeps the division by the albedo valid.
                if (albedo >= 0.01f && albedo < 0.56f)
                    low_residual = std::max(low_residual, eigenvalue_residual(albedo, kappa));
            }

            if (albedo > 0.1f)
            {
                const float kappa = rcp_diffusion_length_high_albedo(albedo);
                high_points.push_back(Vector2d(albedo, 1.0f / kappa));
                // Starts at 0.56 inclusive, so each albedo between 0.01 and 0.99 is checked
                // against exactly one series.
                if (albedo >= 0.56f && albedo <= 0.99f)
                    high_residual = std::max(high_residual, eigenvalue_residual(albedo, kappa));
            }
        }

        GnuplotFile plotfile;
        plotfile.set_title("Approximations for diffusion length").set_xlabel("albedo").set_ylabel("diffusion length");
        plotfile.set_xrange(0.0, 1.1).set_yrange(0.1, 100.0).set_logscale_y();
        plotfile.new_plot().set_points(low_points).set_title("Low").set_color("red");
        plotfile.new_plot().set_points(high_points).set_title("High").set_color("blue");
        plotfile.write("unit tests/outputs/test_sss_randomwalk_diffusion_length_approximations.gnuplot");

        EXPECT_LT(1.0e-2f, low_residual);
        EXPECT_LT(1.0e-2f, high_residual);
        EXPECT_FEQ_EPS(rcp_diffusion_length_low_albedo(0.56f), rcp_diffusion_length_high_albedo(0.56f), 1.0e-3f);
    }

    //
    // Walks in a purely scattering half-space of unit extinction, entering along a
    // cosine uniform in (0, 1]: true when the walker leaves through the surface within
    // max_iterations flights, n_iteration the flights made. Only the depth and the
    // cosine with the inward normal matter; the azimuths are drawn to keep the sequence.
    //

    bool do_randomwalk_classical(SimdMersenneTwister& rng, const std::size_t max_iterations, std::size_t& n_iteration)
    {
        half_open_draw(rng);
        // A half-open draw subtracted from 1 excludes 0, so the walker enters heading inward. A
        // positive cosine means going deeper.
        float cos_theta = 1.0f - half_open_draw(rng);
        float depth = 0.0f;
        // Set before the limit is tested, so the caller gets a defined count even when no flight
        // is allowed.
        n_iteration = 1;

        if (max_iterations == 0)
            return false;

        while (true)
        {
            // -log(1 - u) turns a uniform draw into a path length of exponential law with mean 1,
            // and 1 - u stays above 0. A length of 1 along a cosine of 0.5 moves the walker 0.5
            // deeper; a negative cosine brings it back up.
            depth += cos_theta * -std::log(1.0f - half_open_draw(rng));
            if (depth <= 0.0f)
                return true;

            // Isotropic scattering.
            half_open_draw(rng);
            // Isotropic directions have a cosine uniform between -1 and 1, so one linear map of a
            // draw is enough.
            cos_theta = 1.0f - 2.0f * half_open_draw(rng);

            // The count goes up only once the flight has ended inside. With a limit of 50, a walk
            // still inside after its 50th flight returns false with 51, while a true result means
            // a count from 1 to 50, which the histograms use as an index after subtracting 1.
            if (++n_iteration > max_iterations)
                return false;
        }
    }

    // Directions favour the surface; each flight's length is stretched by the Dwivedi
    // factor of its direction.
    bool do_randomwalk_dwivedi(
        SimdMersenneTwister&    rng,
        const std::size_t       max_iterations,
        const float             kappa,
        std::size_t&            n_iteration)
    {
        half_open_draw(rng);
        float cos_theta = 1.0f - half_open_draw(rng);
        float depth = 0.0f;
        n_iteration = 1;
        // Needs kappa strictly between 0 and 1, which puts mu0 above 1 and keeps the divisor 1 -
        // outward_cos * kappa positive.
        const float mu0 = 1.0f / kappa;
        // With an outward cosine of 0 the first flight isn't stretched, so entry and first flight
        // follow the same law as in the classical walk.
        float outward_cos = 0.0f;

        if (max_iterations == 0)
            return false;

        while (true)
        {
            // Outward flights are lengthened and inward ones shortened. With kappa = 0.5, an
            // outward cosine of 0.8 divides the length by 0.6, about 1.67 times longer, while -0.8
            // divides it by 1.4.
            depth += cos_theta * (-std::log(1.0f - half_open_draw(rng)) / (1.0f - outward_cos * kappa));
            if (depth <= 0.0f)
                return true;

            outward_cos = sample_cosine_dwivedi(mu0, half_open_draw(rng));
            half_open_draw(rng);
            // The sampler works with the outward normal and the depth with the inward one, hence
            // the change of sign.
            cos_theta = -outward_cos;

            if (++n_iteration > max_iterations)
                return false;
        }
    }

    // The share of walks that leave after exactly two flights. The first flight ends at
    // depth z = c s, c uniform in (0, 1], s of unit exponential law; the second, of outward
    // cosine mu drawn with density p(mu) and length scaled by 1 / a(mu), a = 1 - mu kappa,
    // leaves with probability exp(-z a / mu). Averaged over c and s that is the integral
    // over (0, 1] of p(mu) (mu / a) ln(1 + a / mu): 1/4 for the classical walk
    // (kappa = 0, p = 1/2), p = kappa / (a ln((1 + kappa) / (1 - kappa))) for Dwivedi's.
    double two_flight_share(const double kappa)
    {
        const std::size_t Steps = 10000;
        double sum = 0.0;

        for (std::size_t i = 0; i < Steps; ++i)
        {
            // Midpoints of equal steps are used, so mu is never 0 and a / mu stays finite.
            const double mu = (i + 0.5) / Steps;
            const double a = 1.0 - mu * kappa;
            // kappa = 0 is a separate case because the general density would be 0 / 0 there. For
            // kappa = 0.5 the logarithm is ln 3, and the density rises from about 0.46 at mu = 0
            // to about 0.91 at mu = 1.
            const double pdf = kappa > 0.0 ? kappa / (a * std::log((1.0 + kappa) / (1.0 - kappa))) : 0.5;
            sum += pdf * mu / a * std::log(1.0 + a / mu);
        }

        return sum / Steps;
    }

    // Histograms of the flights made by 8000 walks of each kind; the share leaving after
    // two flights is checked against its exact value within 4 standard errors. The
    // Dwivedi walk's share is higher, and unweighted it is not meant to match the classical.
    TEST_CASE(Plot_Randomwalk_MethodsComparison)
    {
        // The tolerance below is worked out from this count, so it narrows by itself when more
        // walks are made.
        const std::size_t WalkCount = 8000;
        // Must not exceed the 50 entries of the histograms, whose size is written out separately.
        const std::size_t MaxIterations = 50;
        const float Kappa = 0.5f;

        // One generator feeds both kinds of walk in turn, so a change to the draws of the
        // classical walk also changes the sequence the Dwivedi walk receives.
        SimdMersenneTwister rng(5489);
        std::uint64_t classical_histogram[50] = {};
        std::uint64_t dwivedi_histogram[50] = {};

        GnuplotFile plotfile;
        plotfile.set_title("Histogram of randomwalk iterations");
        plotfile.set_xlabel("number of iterations").set_ylabel("number of paths");
        plotfile.set_xrange(2.0, 50.0).set_yrange(1.0, 8000.0).set_logscale_y();

        std::vector<Vector2d> points;
        const auto add_histogram = [&](const std::uint64_t (&histogram)[50], const char* title)
        {
            points.clear();
            // Entry k counts walks of k + 1 flights. Entry 0 is left out: the first flight goes
            // inward, so a walk can end on it only when its length is zero.
            for (std::size_t k = 1; k < 50; ++k)
                points.push_back(Vector2d(static_cast<double>(k + 1), static_cast<double>(histogram[k])));
            plotfile.new_plot().set_points(points).set_title(title);
        };

        std::uint64_t classical_returns = 0;
        for (std::size_t i = 0; i < WalkCount; ++i)
        {
            std::size_t n_iteration;
            // Walks still inside at the limit are dropped, so a histogram adds up to the number of
            // returns, not to 8000.
            if (do_randomwalk_classical(rng, MaxIterations, n_iteration))
            {
                ++classical_histogram[n_iteration - 1];
                ++classical_returns;
            }
        }
        add_histogram(classical_histogram, "Classical");

        std::uint64_t dwivedi_returns = 0;
        for (std::size_t i = 0; i < WalkCount; ++i)
        {
            std::size_t n_iteration;
            if (do_randomwalk_dwivedi(rng, MaxIterations, Kappa, n_iteration))
            {
                ++dwivedi_histogram[n_iteration - 1];
                ++dwivedi_returns;
            }
        }
        add_histogram(dwivedi_histogram, "Dwivedi (mu=0.5)");

        plotfile.write("unit tests/outputs/test_sss_randomwalk_methods_comparison.gnuplot");

        // Expresses the deviation in standard errors of a binomial share. An expected 0.25 over
        // 8000 walks has an error of about 0.0048, so with the limit of 4 the classical share must
        // lie between about 0.231 and 0.269.
        const auto two_flight_error = [WalkCount](const std::uint64_t count, const double expected)
        {
            const double standard_error = std::sqrt(expected * (1.0 - expected) / WalkCount);
            return std::abs(static_cast<double>(count) / WalkCount - expected) / standard_error;
        };
        // Index 1 holds the walks of exactly two flights, the case two_flight_share integrates.
        EXPECT_LT(4.0, two_flight_error(classical_histogram[1], two_flight_share(0.0)));
        EXPECT_LT(4.0, two_flight_error(dwivedi_histogram[1], two_flight_share(Kappa)));
        // The Dwivedi walk has to bring more walkers back within the limit, which is the purpose
        // of steering them to the surface.
        EXPECT_GT(classical_returns, dwivedi_returns);
    }

    TEST_CASE(NormalizedDiffusion_PlotS_mfp)
    {
        std::vector<Vector2d> points;
        float smallest = 1.0e30f;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            // The last point is exactly 1, where the minimum lies, so the smallest value found is
            // the true one and not a neighbour's.
            const float a = lerp_point(0.0f, 1.0f, i, 1000);
            const float s = normalized_diffusion_s_mfp(a);
            smallest = std::min(smallest, s);
            points.push_back(Vector2d(a, s));
        }

        GnuplotFile plotfile;
        plotfile.set_title("Scaling Factor For Searchlight Configuration With mfp Parameterization");
        plotfile.set_xlabel("A").set_ylabel("s(A)").set_xrange(0.0, 1.0).set_yrange(0.0, 6.0);
        plotfile.new_plot().set_points(points);
        plotfile.write("unit tests/outputs/test_sss_normalized_diffusion_s_mfp.gnuplot");

        // A positive scaling factor keeps d = l / s finite; its minimum is s(1) = 0.906.
        EXPECT_FEQ_EPS(0.906f, smallest, 1.0e-4f);
    }

    TEST_CASE(NormalizedDiffusion_PlotS_dmfp)
    {
        std::vector<Vector2d> points;
        float smallest = 1.0e30f;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            // The grid doesn't have to contain 0.33. Its nearest point is less than 0.0005 away,
            // and a fourth power of that distance is negligible against the tolerance.
            const float a = lerp_point(0.0f, 1.0f, i, 1000);
            const float s = normalized_diffusion_s_dmfp(a);
            smallest = std::min(smallest, s);
            points.push_back(Vector2d(a, s));
        }

        GnuplotFile plotfile;
        plotfile.set_title("Scaling Factor For Searchlight Configuration With dmfp Parameterization");
        plotfile.set_xlabel("A").set_ylabel("s(A)").set_xrange(0.0, 1.0).set_yrange(0.0, 20.0);
        plotfile.new_plot().set_points(points);
        plotfile.write("unit tests/outputs/test_sss_normalized_diffusion_s_dmfp.gnuplot");

        // The quartic has its minimum 3.5 at A = 0.33.
        EXPECT_FEQ_EPS(3.5f, smallest, 1.0e-4f);
    }

    // r R(r) for mean free path 1 and A = 0.9 down to 0.1, one curve each; the share of
    // each profile's plane integral, A, found below r = 8.
    template <typename ScalingFunction>
    std::vector<float> plot_reflectance_profiles(
        const char*             filename,
        const char*             title,
        const ScalingFunction&  scaling)
    {
        // One colour for each of the nine curves, indexed by i - 1.
        const char* Colors[] = { "gray", "orange", "black", "brown", "cyan", "magenta", "blue", "green", "red" };

        GnuplotFile plotfile;
        plotfile.set_title(title).set_xlabel("r").set_ylabel("r R(r)").set_logscale_y();
        plotfile.set_xrange(0.0, 8.0).set_yrange(0.001, 0.1);

        std::vector<float> shares;
        // Counts down with an unsigned index: it stops when i reaches 0, before it could wrap. The
        // shares are therefore stored from A = 0.9 to 0.1.
        for (std::size_t i = 9; i >= 1; --i)
        {
            const float a = static_cast<float>(i) / 10.0f;
            const float s = scaling(a);

            std::vector<Vector2d> points;
            double integral = 0.0;
            for (std::size_t j = 0; j < 1000; ++j)
            {
                // The profile has 1 / r as a factor, so r = 0 is replaced by a small radius. The
                // step is about 0.008, so the first point is the only one moved.
                const float r = std::max(lerp_point(0.0f, 8.0f, j, 1000), 0.0001f);
                points.push_back(Vector2d(r, r * normalized_diffusion_profile(r, 1.0f, s, a)));
                // Trapezoids of 2 pi r R(r): the points already hold r R(r), and the 2 cancels
                // with the half of the trapezoid rule, leaving pi times the width times the sum of
                // both heights.
                if (j > 0)
                    integral += Pi<double>() * (points[j][0] - points[j - 1][0]) * (points[j][1] + points[j - 1][1]);
            }
            // The whole integral would be A, so dividing by it makes the curves comparable and
            // gives 1 for a profile fully contained in the range.
            shares.push_back(static_cast<float>(integral / a));

            char curve_title[32];
            std::snprintf(curve_title, sizeof(curve_title), "A = %f", a);
            plotfile.new_plot().set_points(points).set_title(curve_title).set_color(Colors[i - 1]);
        }

        plotfile.write(filename);
        return shares;
    }

    TEST_CASE(NormalizedDiffusion_PlotR_mfp)
    {
        const std::vector<float> shares =
            plot_reflectance_profiles(
                "unit tests/outputs/test_sss_normalized_diffusion_r_mfp.gnuplot",
                "Reflectance Profile For Searchlight Configuration With mfp Parameterization",
                normalized_diffusion_s_mfp);

        // d = 1 / s is at most 1.05 here: more than 93 % of the energy lies within r = 8.
        for (const float share : shares)
        {
            // The widest case is A = 0.9, with d close to 1.05. The radius 8 is then about 7.7 d,
            // where the cumulative distribution is about 0.94.
            EXPECT_GT(0.93f, share);
            // r R(r) is a sum of two decaying exponentials and therefore convex, so trapezoids
            // overestimate it slightly. The bound leaves room for that.
            EXPECT_LT(1.001f, share);
        }
    }

    TEST_CASE(NormalizedDiffusion_PlotR_dmfp)
    {
        // With d at most about 0.286, r = 8 is at least 28 d away and less than 0.0001 of the
        // energy lies beyond. The tolerance is there for the trapezoids.
        const std::vector<float> shares =
            plot_reflectance_profiles(
                "unit tests/outputs/test_sss_normalized_diffusion_r_dmfp.gnuplot",
                "Reflectance Profile For Searchlight Configuration With dmfp Parameterization",
                normalized_diffusion_s_dmfp);

        // d is at most 1 / 3.5: all the energy lies within r = 8.
        for (const float share : shares)
            EXPECT_FEQ_EPS(1.0f, share, 2.0e-3f);
    }

    TEST_CASE(NormalizedDiffusion_PlotCDF)
    {
        std::vector<Vector2d> points;
        bool increasing = true;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            const float r = lerp_point(0.0f, 40.0f, i, 1000);
            // A length d of 1 makes r the distance in units of d. The range runs past 35, the
            // radius at which sampling is cut off.
            const float u = normalized_diffusion_cdf(r, 1.0f);
            if (i > 0)
                increasing = increasing && u >= points.back()[1];
            points.push_back(Vector2d(r, u));
        }

        GnuplotFile plotfile;
        plotfile.set_title("CDF").set_xlabel("r").set_ylabel("u").set_xrange(0.0, 40.0).set_yrange(0.0, 1.0);
        plotfile.new_plot().set_points(points);
        plotfile.write("unit tests/outputs/test_sss_normalized_diffusion_cdf.gnuplot");

        EXPECT_EQ(0.0, points.front()[1]);
        EXPECT_TRUE(increasing);
        // At 40 d about 1e-6 of the distribution is still missing, so the comparison with 1 needs
        // a tolerance while the value at 0 is exact.
        EXPECT_FEQ_EPS(1.0, points.back()[1], 1.0e-5);
    }

    TEST_CASE(ComputeAlphaPrime_BoundsAndRoundTripOverTheRangeOfRd)
    {
        const ComputeRdStandardDipole standard(1.0f / 1.3f);
        const ComputeRdBetterDipole better(1.0f / 1.3f);

        // Every step moves the right bound, or every step the left one.
        EXPECT_EQ(std::ldexp(1.0f, -21), compute_alpha_prime(standard, 0.0f));
        // Twenty halvings of [0, 1] towards 0 leave [0, 2^-20], whose midpoint is 2^-21.
        EXPECT_EQ(std::ldexp(1.0f, -21), compute_alpha_prime(better, 0.0f));
        EXPECT_EQ(1.0f - std::ldexp(1.0f, -21), compute_alpha_prime(standard, 1.0f));

        // Equality counts as not below: the first step moves the right bound.
        const auto linear = [](const float a) { return a; };
        // The bounds close in on 0.5 from below: the interval becomes [0.5 - 2^-20, 0.5] and its
        // midpoint is 0.5 - 2^-21. Moving the left bound on equality would put the result above
        // 0.5 instead.
        EXPECT_EQ(0.5f - std::ldexp(1.0f, -21), compute_alpha_prime(linear, 0.5f));

        // Rd(alpha') comes back within what a change of 2^-21 in alpha' makes.
        const float step = std::ldexp(1.0f, -21);
        for (std::size_t i = 1; i < 100; ++i)
        {
            const float a = static_cast<float>(i) / 100.0f;
            // std::function gives the two functors a common type, so one loop can run over both.
            for (const auto& rd_fun : { std::function<float (float)>(standard), std::function<float (float)>(better) })
            {
                const float rd = rd_fun(a);
                const float inverted = compute_alpha_prime(rd_fun, rd);
                // The allowance follows the local slope of Rd: it is how much Rd changes within
                // two steps on each side of a, held inside [0, 1]. A fixed tolerance would be too
                // loose where the curve is flat or too tight near 1, where it is steep.
                const float slack = rd_fun(std::min(a + 2.0f * step, 1.0f)) - rd_fun(std::max(a - 2.0f * step, 0.0f));
                // The extra 1e-6 covers float rounding of Rd itself, which matters where the slack
                // is tiny.
                EXPECT_LT(slack + 1.0e-6f, std::abs(rd_fun(inverted) - rd));
            }
        }
    }

    TEST_CASE(DiffusionFunctions_GiveTheirValues)
    {
        EXPECT_FEQ_EPS(0.9999936f, normalized_diffusion_cdf(35.0f, 1.0f), 1.0e-6f);
        // Exact equality is required, because the sampling decides on the cutoff by comparing u
        // with this value.
        EXPECT_EQ(normalized_diffusion_cdf(35.0f, 1.0f), normalized_diffusion_cdf_rmax());

        // u at or above the cdf at 35 d samples exactly 35 d; u = 0 samples 0.
        const float rmax_u = normalized_diffusion_cdf_rmax();
        // Here d is 0.5 / 1.2, so the cutoff is 35 times that, about 14.58.
        EXPECT_EQ(35.0f * 0.5f / 1.2f, normalized_diffusion_sample(rmax_u, 0.5f, 1.2f, 0.0001f, 10));
        // This is the largest float below 1. The distribution stays below 1 at the cutoff, so such
        // a u has no radius within it and must be capped.
        EXPECT_EQ(35.0f * 0.5f / 1.2f, normalized_diffusion_sample(0.99999994f, 0.5f, 1.2f, 0.0001f, 10));
        EXPECT_EQ(0.0f, normalized_diffusion_sample(0.0f, 0.5f, 1.2f, 0.0001f, 10));

        EXPECT_FEQ_EPS(1.05f, normalized_diffusion_s_mfp(0.8f), 1.0e-6f);
        EXPECT_FEQ_EPS(1.539f, normalized_diffusion_s_mfp(0.5f), 1.0e-6f);

        // The fits switch polynomial at eta = 1, which takes the second one.
        EXPECT_FEQ_EPS(0.0043335f, fresnel_first_moment_x2(1.0f), 1.0e-4f);
        // With an albedo of 1 nothing is absorbed and all light comes back; the next check is the
        // opposite end, where nothing scatters and nothing returns.
        EXPECT_FEQ_EPS(1.0f, ComputeRdStandardDipole(1.3f)(1.0f), 1.0e-6f);
        EXPECT_EQ(0.0f, ComputeRdStandardDipole(1.3f)(0.0f));
    }

    TEST_CASE(BuildCdfAndPdf_NormalizesAndRefusesAZeroSum)
    {
        const DynamicSpectrumMode::Mode previous_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        // Weights 1, 1 and 2 add up to 4, hence probabilities of 0.25, 0.25 and 0.5 and running
        // sums of 0.25, 0.5 and 1. These are exact in binary, so equality can be tested.
        DynamicSpectrum31f src(1.0f), cdf, pdf;
        src[2] = 2.0f;
        EXPECT_TRUE(BSSRDF::build_cdf_and_pdf(src, cdf, pdf));
        EXPECT_EQ(0.25f, pdf[0]); EXPECT_EQ(0.25f, pdf[1]); EXPECT_EQ(0.5f, pdf[2]);
        EXPECT_EQ(0.25f, cdf[0]); EXPECT_EQ(0.5f, cdf[1]); EXPECT_EQ(1.0f, cdf[2]);
        // 0.5 equals the second running sum and belongs to the next channel: entry i covers values
        // from the previous sum up to, but not including, its own.
        EXPECT_EQ(2, BSSRDF::sample_cdf(cdf, 0.5f));

        // 0.1 three times sums to slightly more or less than 0.3: the last entry is 1.
        src.set(0.1f);
        EXPECT_TRUE(BSSRDF::build_cdf_and_pdf(src, cdf, pdf));
        EXPECT_EQ(1.0f, cdf[2]);
        // If rounding had left the last sum below this draw, no entry would lie above it and the
        // index would run past the last channel.
        EXPECT_EQ(2, BSSRDF::sample_cdf(cdf, 0.99999994f));

        // With nothing to normalize, the function reports false instead of dividing by 0, and
        // leaves a zero density.
        src.set(0.0f);
        EXPECT_FALSE(BSSRDF::build_cdf_and_pdf(src, cdf, pdf));
        EXPECT_EQ(0.0f, max_value(pdf));

        DynamicSpectrum31f::set_mode(previous_mode);
    }

    TEST_CASE(Dipole_WithoutScattering_ContributesNothingAndNoNaN)
    {
        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        StandardDipoleEvaluator evaluator(*project);
        // With both coefficients at 0 the albedo would be 0 / 0. The model answers with a zero
        // weight, and as NaN compares unequal to everything, the equality checks below also
        // exclude it.
        evaluator.set_values_from_sigmas(0.0f, 0.0f);

        EXPECT_EQ(0.0f, evaluator.values().m_base_values.m_weight);
        EXPECT_EQ(0.0f, evaluator.evaluate(0.1f));
    }

    TEST_CASE(GaussianBSSRDF_IntegrateProfile)
    {
        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        GaussianEvaluator evaluator(*project);
        // A reflectance of 0.5 is what the profile should integrate to, whatever the mean free
        // path; 0.1 just sets the scale of the radii.
        evaluator.set_values(0.5f, 0.1f);
        const float integral = integrate_bssrdf_profile(evaluator, 10000);
        EXPECT_FEQ_EPS(0.5f, integral, 1.0e-2f);
    }

    TEST_CASE(NormalizedDiffusion_MaxRadius)
    {
        SimdMersenneTwister rng(5489);

        for (std::size_t i = 0; i < 1000; ++i)
        {
            const float a = closed_draw(rng);
            // The lower end of 0.001 keeps the length positive, as a zero length would collapse
            // the profile to a point.
            const float l = lerp(0.001f, 10.0f, closed_draw(rng));
            const float s = normalized_diffusion_s_dmfp(a);
            const float radius = normalized_diffusion_max_radius(l, s);
            const float value = normalized_diffusion_profile(radius, l, s, a);
            EXPECT_LT(MaxRadiusTolerance, value);
        }
    }

    TEST_CASE(NormalizedDiffusion_IntegrateProfile)
    {
        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        NormalizedDiffusionEvaluator evaluator(*project);
        evaluator.set_values(0.5f, 0.1f);
        const float integral = integrate_bssrdf_profile(evaluator, 10000);
        EXPECT_FEQ_EPS(0.5f, integral, 1.0e-2f);
    }

    // The value at its own maximum radius of 1000 dipoles of random reflectance and mfp.
    template <typename Evaluator>
    std::vector<float> values_at_dipole_max_radius(const float max_mfp)
    {
        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        SimdMersenneTwister rng(5489);
        std::vector<float> result;

        for (std::size_t i = 0; i < 1000; ++i)
        {
            // The draws are made in separate statements to fix their order: reflectance first,
            // then mean free path.
            const float reflectance = closed_draw(rng);
            const float mfp = lerp(0.001f, max_mfp, closed_draw(rng));
            Evaluator evaluator(*project);
            evaluator.set_values(reflectance, mfp);
            // Works from the decay rate that set_values derived, so it has to follow that call.
            // Channel 0 stands for all of them, as the reflectance is uniform.
            const float radius = dipole_max_radius(evaluator.values().m_sigma_tr[0]);
            result.push_back(evaluator.evaluate(radius));
        }

        return result;
    }

    TEST_CASE(StandardDipole_MaxRadius)
    {
        for (const float result : values_at_dipole_max_radius<StandardDipoleEvaluator>(10.0f))
            EXPECT_LT(MaxRadiusTolerance, result);
    }

    TEST_CASE(StandardDipole_IntegrateProfile)
    {
        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        StandardDipoleEvaluator evaluator(*project);
        evaluator.set_values(0.5f, 0.1f);
        const float integral = integrate_bssrdf_profile(evaluator, 10000);
        EXPECT_FEQ_EPS(0.5f, integral, 1.0e-2f);
    }

    // The reflectance given comes back (near 1 the estimate's tails make it noisy, which
    // its standard error accounts for).
    TEST_CASE(StandardDipole_PlotRdIntegral)
    {
        const IntegralComparison comparison =
            compare_rd_integrals<StandardDipoleEvaluator>(
                "unit tests/outputs/test_sss_standarddipole_rd_integral.gnuplot", "Standard Dipole Integral");
        EXPECT_EQ(0, comparison.m_disagreements);
    }

    TEST_CASE(BetterDipole_MaxRadius)
    {
        for (const float result : values_at_dipole_max_radius<BetterDipoleEvaluator>(10.0f))
            EXPECT_LT(MaxRadiusTolerance, result);
    }

    TEST_CASE(BetterDipole_IntegrateProfile)
    {
        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        BetterDipoleEvaluator evaluator(*project);
        evaluator.set_values(0.5f, 0.1f);
        const float integral = integrate_bssrdf_profile(evaluator, 10000);
        // The tolerance is 3 % of the reflectance of 0.5, wider than for the other models, because
        // this profile integrates to slightly less than its reflectance.
        EXPECT_FEQ_EPS(0.5f, integral, 1.5e-2f);
    }

    // At most the reflectance given comes back (see the integrals of the better dipole).
    TEST_CASE(BetterDipole_PlotRdIntegral)
    {
        const IntegralComparison comparison =
            compare_rd_integrals<BetterDipoleEvaluator>(
                "unit tests/outputs/test_sss_betterdipole_rd_integral.gnuplot", "Better Dipole Integral");
        EXPECT_EQ(0, comparison.m_excesses);
    }

    TEST_CASE(DirectionalDipole_MaxRadius)
    {
        // Mean free paths go up to 100 here, ten times the range used for the other two dipoles.
        for (const float result : values_at_dipole_max_radius<DirectionalDipoleEvaluator>(100.0f))
            EXPECT_LT(MaxRadiusTolerance, result);
    }

    //
    // Pearson's test of the radii that sample_profile draws, the channel chosen by the
    // channel distribution, against evaluate_profile_pdf's density in the plane.
    //

    template <typename Evaluator>
    direction_test::ChiSquareResult check_radius_sampling(const Evaluator& evaluator)
    {
        const std::size_t SampleCount = 100000;
        // The number of cells before pooling; edge() and the bin computation below must both use
        // it.
        const std::size_t BinCount = 64;
        const std::size_t Steps = 64;   // Simpson steps per bin

        // Bins narrow near 0, where the profiles keep most of their mass: bin k spans
        // max_radius times [(k / BinCount)^3, ((k + 1) / BinCount)^3].
        const float max_radius = evaluator.values().m_base_values.m_max_radius;
        // With 64 bins, edge(32) is an eighth of the maximum radius, so half of the bins lie
        // within the innermost eighth.
        const auto edge = [max_radius](const std::size_t k)
        {
            const double x = static_cast<double>(k) / BinCount;
            return max_radius * x * x * x;
        };

        // One bin more for radii beyond the maximum radius.
        std::vector<double> observed(BinCount + 1, 0.0);
        SimdMersenneTwister rng(5489);
        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            // The channel is drawn before the radius, each with its own number, so that the radii
            // follow the mixture evaluate_profile_pdf describes.
            const std::size_t channel =
                BSSRDF::sample_cdf(evaluator.values().m_base_values.m_channel_cdf, rand_float2(rng));
            const double r = evaluator.sample_profile(channel, rand_float2(rng));
            // The cube root undoes the cubic spacing of edge(): a radius of an eighth of the
            // maximum gives 0.5 * 64, bin 32. A radius equal to the maximum would give 64, which
            // belongs to the overflow bin, so it is moved to the last regular one.
            const std::size_t bin =
                r > max_radius
                    ? BinCount
                    : std::min(static_cast<std::size_t>(std::cbrt(r / max_radius) * BinCount), BinCount - 1);
            observed[bin] += 1.0;
        }

        // The radial density 2 pi r pdf(r), integrated per bin.
        std::vector<double> expected(BinCount + 1, 0.0);
        double mass = 0.0;
        for (std::size_t b = 0; b < BinCount; ++b)
        {
            const double h = (edge(b + 1) - edge(b)) / Steps;
            double sum = 0.0;
            for (std::size_t k = 0; k <= Steps; ++k)
            {
                const double r = edge(b) + k * h;
                // Just off 0, where the density in the plane has a pole but the radial one has none.
                const double rr = std::max(r, 1.0e-3 * h);
                // The factor 2 pi r converts the density per unit area into one per unit of
                // radius, which is what counting radii in bins measures.
                const double f = 2.0 * Pi<double>() * rr * evaluator.evaluate_profile_pdf(static_cast<float>(rr));
                // Simpson weights 1, 4, 2, ..., 4, 1, completed by h / 3 below. The rule requires
                // an even number of steps.
                sum += f * (k == 0 || k == Steps ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0));
            }
            expected[b] = sum * h / 3.0;
            mass += expected[b];
        }
        // Whatever the bins don't hold must lie beyond the maximum radius. Quadrature error could
        // make the sum exceed 1 slightly, which the clamp turns into an empty overflow bin.
        expected[BinCount] = std::max(0.0, 1.0 - mass);

        direction_test::ChiSquareResult result{ 0.0, 0, 1.0 };
        double pooled_observed = 0.0, pooled_expected = 0.0;
        std::size_t cells = 0;
        for (std::size_t b = 0; b <= BinCount; ++b)
        {
            const double e = expected[b] * SampleCount;
            // The chi-square law is a good approximation only when cells expect enough samples, so
            // bins expecting fewer than 5 are gathered into a single cell.
            if (e < 5.0)
            {
                pooled_observed += observed[b];
                pooled_expected += e;
                continue;
            }
            result.m_statistic += square(observed[b] - e) / e;
            ++cells;
        }
        // The pooled cell counts once. Without any expected samples it is skipped, which avoids a
        // division by 0.
        if (pooled_expected > 0.0)
        {
            result.m_statistic += square(pooled_observed - pooled_expected) / pooled_expected;
            ++cells;
        }
        // One degree of freedom is lost because the counts must add up to the number of samples.
        result.m_degrees_of_freedom = cells - 1;
        // The upper regularized gamma function at half the degrees of freedom and half the
        // statistic is the probability of a deviation at least this large from a correct sampler.
        result.m_p_value = direction_test::regularized_gamma_q(0.5 * result.m_degrees_of_freedom, 0.5 * result.m_statistic);
        return result;
    }

    // The p-value of the radius sampling of a model over three channels of different
    // shapes, so that the mixture over the channels is tested too.
    template <typename Evaluator>
    double radius_sampling_p_value()
    {
        // RGB mode gives exactly three channels, so the three reflectances set below fill the
        // spectrum.
        const DynamicSpectrumMode::Mode previous_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        auto_release_ptr<Project> project(ProjectFactory::create("project"));
        double p_value;
        {
            // The inner block ends the evaluator's life, and with it its spectra and its frame,
            // before the spectrum mode is restored and before the project goes.
            Evaluator evaluator(*project);
            DynamicSpectrum31f reflectance(0.2f);
            reflectance[1] = 0.5f;
            reflectance[2] = 0.8f;
            evaluator.set_values(reflectance, 0.3f);
            p_value = check_radius_sampling(evaluator).m_p_value;
        }

        DynamicSpectrum31f::set_mode(previous_mode);
        return p_value;
    }

    TEST_CASE(RadiusSampling_FollowsTheProfileDensity_OfEveryModel)
    {
        // A correct sampler would fall below 0.001 for about one seed in a thousand. The seed is
        // fixed, so the outcome changes only when the sampling, the density or the draws do.
        EXPECT_GT(0.001, radius_sampling_p_value<StandardDipoleEvaluator>());
        EXPECT_GT(0.001, radius_sampling_p_value<BetterDipoleEvaluator>());
        EXPECT_GT(0.001, radius_sampling_p_value<DirectionalDipoleEvaluator>());
        EXPECT_GT(0.001, radius_sampling_p_value<GaussianEvaluator>());
        EXPECT_GT(0.001, radius_sampling_p_value<NormalizedDiffusionEvaluator>());
    }
}
