/*
 * Tests a BSDF by holding what its sample, evaluate and evaluate_pdf methods return against each
 * other and against limits such as energy conservation. A check turns fixed local directions, or
 * random ones, into world space outgoing directions for a frame, calls the model, and returns a
 * text of failures that is empty when it passed. The draws go through draw_sample with a generator
 * created inside the check, so no state carries over from one check to the next. run_bsdf_harness
 * runs a basic set with fixed counts, while run_bsdf_checks takes its counts, tolerances and
 * choice of checks from HarnessOptions. The data pointer handed along must hold the inputs of the
 * same BSDF, which InputBlock evaluates. Further helpers build the model, a synthetic hit point
 * and the reference Fresnel and refraction results.
 */
#include "renderer/meta/tests/bsdftestharness.h"

#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"

#include "foundation/math/scalar.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/searchpaths.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace renderer {
namespace bsdf_test {

// The normal lies along no coordinate axis, so a model that mixes up world and local axes is
// likely to show it. The first frame has equal geometric and shading normals, which callers detect
// by comparing the two exactly.
std::vector<Frame> test_frames()
{
    const foundation::Vector3f n = foundation::normalize(foundation::Vector3f(0.3f, 0.9f, -0.2f));
    // Adding the offset before normalizing turns the shading normal by about 10 degrees away from
    // n. A few directions are then above one surface and below the other, which the flat frame
    // cannot produce.
    const foundation::Vector3f tilted = foundation::normalize(n + foundation::Vector3f(0.15f, 0.0f, 0.1f));

    return
    {
        Frame{ "flat", n, foundation::Basis3f(n) },
        Frame{ "tilted shading normal", n, foundation::Basis3f(tilted) }
    };
}

// Each name must be an input the entity declares, since the result of find is used at once without
// a test.
void bind_scalars(ConnectableEntity& entity, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& value : values)
        entity.get_inputs().find(value.first).bind(new ScalarSource(value.second));
}

// The params go to the factory, while the scalars are bound afterwards on the finished entity. The
// model must be a name the registrar knows, because the result of lookup is dereferenced directly.
foundation::auto_release_ptr<BSDF> create_bsdf(
    const char*                     model,
    std::initializer_list<std::pair<const char*, float>> values,
    const ParamArray&               params)
{
    const BSDFFactoryRegistrar registrar{foundation::SearchPaths()};
    foundation::auto_release_ptr<BSDF> bsdf = registrar.lookup(model)->create("bsdf", params);
    bind_scalars(*bsdf, values);
    return bsdf;
}

// These must stay in the upper hemisphere (y > 0): the overload below mirrors them to get the
// lower ones. Checks repeat their full sample count for each entry, so a fifth direction would add
// a quarter to their cost.
std::vector<foundation::Vector3f> outgoing_local_directions()
{
    return
    {
        direction_test::local_direction(0.0f, 0.0f),
        direction_test::local_direction(30.0f, 40.0f),
        direction_test::local_direction(60.0f, 200.0f),
        direction_test::local_direction(85.0f, 300.0f)
    };
}

// The argument is a mask of hemisphere bits. With both bits set, each direction is followed by its
// mirror image, giving 8 in all; with neither set the list is empty, and a check looping over it
// passes without testing anything.
std::vector<foundation::Vector3f> outgoing_local_directions(const int hemispheres)
{
    std::vector<foundation::Vector3f> directions;

    for (const foundation::Vector3f& d : outgoing_local_directions())
    {
        if (hemispheres & UpperHemisphere)
            directions.push_back(d);
        // Local space has the normal along y, so negating y alone mirrors the direction through
        // the surface and keeps its azimuth.
        if (hemispheres & LowerHemisphere)
            directions.emplace_back(d.x, -d.y, d.z);
    }

    return directions;
}

// Upper is relative to the normal of the basis given. With the shading basis of a tilted frame, a
// direction can still lie below the geometric surface.
foundation::Vector3f random_upper_direction(foundation::Xoroshiro128plus& rng, const foundation::Basis3f& basis)
{
    const foundation::Vector2f s(foundation::rand_float2(rng), foundation::rand_float2(rng));
    return basis.transform_to_parent(foundation::sample_hemisphere_uniform(s));
}

// The tolerance is relative to the expected value, so the arguments are not interchangeable. The
// floor of 1e-6 keeps it from vanishing at zero: with rel_eps 1e-3, an expected 2 allows a
// difference of 0.002 and an expected 0 allows 1e-9. A NaN on either side makes the comparison
// false, hence not close.
bool close(const float expected, const float received, const float rel_eps)
{
    return std::abs(expected - received) <= rel_eps * std::max(std::abs(expected), 1.0e-6f);
}

// Channels are compared one by one, so a bright channel cannot hide an error in a dark one.
bool close(const DynamicSpectrum31f& expected, const DynamicSpectrum31f& received, const float rel_eps)
{
    for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
    {
        if (!close(expected[i], received[i], rel_eps))
            return false;
    }

    return true;
}

// The text ends with a separator, so that callers can append failures to each other or add details
// after it. It is never empty, which matters because an empty string stands for success.
std::string describe(const char* what, const Frame& frame, const foundation::Vector3f& outgoing, const bool adjoint)
{
    std::ostringstream text;
    text << what << " (" << frame.m_name << ", outgoing " << outgoing[0] << " " << outgoing[1] << " " << outgoing[2]
         << (adjoint ? ", adjoint" : "") << "); ";
    return text.str();
}

// Drawing advances the caller's generator, so successive calls give different samples. To repeat a
// draw with other flags, the caller must copy the generator beforehand, as check_sample_agreement
// does.
BSDFSample draw_sample(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const foundation::Vector3f&     outgoing,
    const bool                      adjoint,
    const bool                      cosine_mult,
    const int                       modes,
    foundation::Xoroshiro128plus&   rng)
{
    SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
    BSDFSample sample(nullptr, frame.m_geometric_normal, frame.m_shading_basis, foundation::Dual<foundation::Vector3f>(outgoing));
    bsdf.sample(sampling_context, data, adjoint, cosine_mult, modes, sample);
    return sample;
}

// Draws without the cosine and asks evaluate and evaluate_pdf about the direction drawn.
// Mismatches are reported once per outgoing direction, not per sample. Samples that are absorbed
// or Dirac are passed over, so a model that yields only those passes without being compared.
std::string check_sample_consistency(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::size_t               sample_count)
{
    foundation::Xoroshiro128plus rng;
    std::string failures;

    for (const bool adjoint : { false, true })
    {
        for (const foundation::Vector3f& local : outgoing_local_directions())
        {
            const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);
            std::size_t mismatches = 0;

            for (std::size_t k = 0; k < sample_count; ++k)
            {
                const BSDFSample sample = draw_sample(bsdf, data, frame, outgoing, adjoint, false, modes, rng);

                // A Dirac sample carries a marker in place of a density, so there is no finite
                // probability to compare with evaluate.
                if (sample.m_mode == ScatteringMode::None || sample.m_probability == BSDF::DiracDelta)
                    continue;

                const foundation::Vector3f& incoming = sample.m_incoming.get_value();

                DirectShadingComponents value;
                const float pdf =
                    bsdf.evaluate(
                        data, adjoint, false, frame.m_geometric_normal, frame.m_shading_basis,
                        outgoing, incoming, modes, value);
                const float pdf_only =
                    bsdf.evaluate_pdf(
                        data, adjoint, frame.m_geometric_normal, frame.m_shading_basis,
                        outgoing, incoming, modes);

                // The two densities come from the same directions and are held to a tighter
                // tolerance than the sampled values, whose direction has gone through the sampling
                // arithmetic. Only the beauty component is compared here; check_one_sample covers
                // the diffuse and glossy ones too.
                if (!close(sample.m_probability, pdf, 1.0e-3f) ||
                    !close(pdf, pdf_only, 1.0e-5f) ||
                    !close(sample.m_value.m_beauty, value.m_beauty, 1.0e-3f))
                    ++mismatches;
            }

            if (mismatches > 0)
                failures += describe("sample disagrees with evaluate", frame, outgoing, adjoint);
        }
    }

    return failures;
}

// Compares f(o, i) with f(i, o) for pairs in the upper hemisphere of the shading normal. This
// strict form stops at the first mismatch and allows no exceptions; the overload with
// max_mismatch_fraction tolerates a share of them.
std::string check_reciprocity(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::size_t               pair_count)
{
    foundation::Xoroshiro128plus rng;

    for (std::size_t k = 0; k < pair_count; ++k)
    {
        const foundation::Vector3f o = random_upper_direction(rng, frame.m_shading_basis);
        const foundation::Vector3f i = random_upper_direction(rng, frame.m_shading_basis);

        DirectShadingComponents f_oi, f_io;
        // The cosine stays off: f is what is symmetric, while f times the cosine of the incoming
        // direction changes when the two directions are swapped.
        bsdf.evaluate(data, false, false, frame.m_geometric_normal, frame.m_shading_basis, o, i, modes, f_oi);
        bsdf.evaluate(data, false, false, frame.m_geometric_normal, frame.m_shading_basis, i, o, modes, f_io);

        if (!close(f_oi.m_beauty, f_io.m_beauty, 1.0e-4f))
            return describe("not reciprocal", frame, o, false);
    }

    return std::string();
}

// Monte Carlo estimate of the scattered share of energy: the mean of value times cosine over
// probability. The standard error lets callers tell noise from a real excess. The sample count
// must be positive, since it is a divisor.
AlbedoEstimate estimate_albedo(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const foundation::Vector3f&     outgoing,
    const bool                      adjoint,
    const int                       modes,
    const std::size_t               sample_count)
{
    foundation::Xoroshiro128plus rng;

    AlbedoEstimate estimate{ DynamicSpectrum31f(0.0f), 0.0f };
    double sum_sq = 0.0;

    for (std::size_t k = 0; k < sample_count; ++k)
    {
        const BSDFSample sample = draw_sample(bsdf, data, frame, outgoing, adjoint, true, modes, rng);

        // Absorbed samples add nothing but still count in the division by sample_count below.
        // Dividing by the number of scattered samples instead would hide the absorption and
        // overstate the albedo.
        if (sample.m_mode == ScatteringMode::None)
            continue;

        DynamicSpectrum31f weight = sample.m_value.m_beauty;
        // A Dirac value is already the weight of the sample; its probability is only a marker and
        // must not be used as a divisor.
        if (sample.m_probability != BSDF::DiracDelta)
            weight /= sample.m_probability;

        estimate.m_albedo += weight;
        // The square of the largest channel is kept, so that one error serves the whole spectrum.
        // The sum is in double to limit rounding over many samples.
        sum_sq += static_cast<double>(max_value(weight)) * max_value(weight);
    }

    estimate.m_albedo /= static_cast<float>(sample_count);

    const double mean = max_value(estimate.m_albedo);
    // Two weights of 1 and 3 give a sum of squares of 10 and a mean of 2, so the variance is 10 /
    // 2 - 4 = 1 and the error sqrt(1 / 2), about 0.71. Equal weights can round to slightly below
    // zero, which the clamp keeps out of the square root.
    const double variance = std::max(0.0, sum_sq / sample_count - mean * mean);
    estimate.m_standard_error = static_cast<float>(std::sqrt(variance / sample_count));

    return estimate;
}

// Only an excess is a failure: a model may absorb any amount. The caller chooses the adjoint
// settings, because the bound need not hold for the adjoint when the shading normal is tilted.
std::string check_energy_conservation(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::vector<bool>&        adjoints,
    const std::size_t               sample_count)
{
    std::string failures;

    for (const bool adjoint : adjoints)
    {
        for (const foundation::Vector3f& local : outgoing_local_directions())
        {
            const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);
            const AlbedoEstimate estimate = estimate_albedo(bsdf, data, frame, outgoing, adjoint, modes, sample_count);

            // Four standard errors leave room for noise and 1e-3 for rounding. With an error of
            // 0.005, the largest channel may reach 1 + 0.02 + 0.001 = 1.021.
            if (max_value(estimate.m_albedo) > 1.0f + 4.0f * estimate.m_standard_error + 1.0e-3f)
                failures += describe("reflects more than it receives", frame, outgoing, adjoint);
        }
    }

    return failures;
}

// Adapts a BSDF to the generic chi-square test by passing it two functions, one that draws a
// direction and one that gives the density there. Both must use the same outgoing direction,
// adjoint flag and modes, or the histogram would be compared with the density of another
// distribution.
direction_test::ChiSquareResult chi_square_test(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const foundation::Vector3f&     outgoing,
    const bool                      adjoint,
    const int                       modes,
    const std::size_t               sample_count,
    const std::size_t               cos_cells,
    const std::size_t               phi_cells)
{
    foundation::Xoroshiro128plus rng;

    return
        direction_test::chi_square_test(
            frame.m_shading_basis,
            [&](foundation::Vector3f& incoming)
            {
                const BSDFSample sample = draw_sample(bsdf, data, frame, outgoing, adjoint, false, modes, rng);
                incoming = sample.m_incoming.get_value();
                // False tells the test that this draw has no place in the continuous density. The
                // incoming direction is written even then, and should not be read in that case.
                return sample.m_mode != ScatteringMode::None && sample.m_probability != BSDF::DiracDelta;
            },
            [&](const foundation::Vector3f& incoming)
            {
                return bsdf.evaluate_pdf(data, adjoint, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes);
            },
            sample_count,
            cos_cells,
            phi_cells);
}

// Runs the test with the default grid and without the adjoint. A lobe much narrower than a grid
// cell needs the overload that takes the number of cells.
std::string check_sampling_distribution(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::size_t               sample_count)
{
    std::string failures;

    for (const foundation::Vector3f& local : outgoing_local_directions())
    {
        const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);
        const direction_test::ChiSquareResult result =
            chi_square_test(bsdf, data, frame, outgoing, false, modes, sample_count);

        // The p-value is the chance of a deviation at least this large if sampling and density
        // agree. The limit of 0.001 accepts ordinary noise, but a sound model can still fall below
        // it about once in a thousand independent tests.
        if (result.m_p_value < 1.0e-3)
            failures += describe("sampling does not follow the density", frame, outgoing, false) + result.describe() + "; ";
    }

    return failures;
}

// For models that are reciprocal, conserve energy and have lobes wide enough for the default
// chi-square grid; others can pick their checks through HarnessOptions. The failures of both
// frames are joined.
std::string run_bsdf_harness(const BSDF& bsdf, const void* data, const int modes)
{
    std::string failures;

    for (const Frame& frame : test_frames())
    {
        failures += check_sample_consistency(bsdf, data, frame, modes, 1000);
        failures += check_reciprocity(bsdf, data, frame, modes, 1000);
        const bool flat = frame.m_geometric_normal == frame.m_shading_basis.get_normal();
        // The adjoint is left out on the tilted frame, where the correction for shading normals
        // can push its albedo above one. The flat frame thus costs 2 x 4 x 20000 = 160000 draws
        // and the tilted one half of that.
        failures += check_energy_conservation(bsdf, data, frame, modes, flat ? std::vector<bool>{ false, true } : std::vector<bool>{ false }, 20000);
        failures += check_sampling_distribution(bsdf, data, frame, modes, 50000);
    }

    return failures;
}

// The size is divided by 16, rounding up, and one element is added: 40 bytes give 3 + 1 = 4
// elements. A BSDF with no input data still gets one element, so the storage is not empty.
InputBlock::InputBlock(const BSDF& bsdf)
  : m_storage((bsdf.compute_input_data_size() + 15) / 16 + 1)
{
    // Evaluates uniform inputs only, without any shading point. Values that the model derives in
    // prepare_inputs are not computed by this constructor.
    bsdf.get_inputs().evaluate_uniforms(data());
}

// The delegated constructor sizes the storage and writes the uniform inputs first. prepare_inputs
// must come after it, since it works on the values already in the block.
InputBlock::InputBlock(const BSDF& bsdf, const ShadingPoint& shading_point)
  : InputBlock(bsdf)
{
    const std::unique_ptr<foundation::Arena> arena(new foundation::Arena());
    bsdf.prepare_inputs(*arena, shading_point, data());
}

// The pointer leads into m_storage, so it must not be used after the block is destroyed.
void* InputBlock::data()
{
    return m_storage.data();
}

ShadingPoint make_hit_point(
    const ObjectInstance::Side      side,
    std::initializer_list<float>    media_iors,
    const float                     min_roughness)
{
    // The explicit vector selects the overload below. Passing the list itself on would call this
    // same function again without end.
    return make_hit_point(side, std::vector<float>(media_iors), min_roughness);
}

// Builds a hit by hand, with no scene. Only the ray, primitive type, distance, geometric normal
// and side are set, so it suits models whose inputs depend on nothing else of the hit.
ShadingPoint make_hit_point(
    const ObjectInstance::Side      side,
    const std::vector<float>&       media_iors,
    const float                     min_roughness)
{
    // Starting at z = 1 and going down, the ray reaches the origin at the distance of 1 set below.
    // Those numbers belong together, as does the direction with the sign of the normal.
    ShadingRay ray(foundation::Vector3d(0.0, 0.0, 1.0), foundation::Vector3d(0.0, 0.0, -1.0));
    ray.m_min_roughness = min_roughness;

    for (const float ior : media_iors)
    {
        // Media are appended in the order of the list. Object instance and material are null, so
        // such a medium is described by its index of refraction alone.
        ShadingRay::Medium& medium = ray.m_media[ray.m_medium_count++];
        medium.m_object_instance = nullptr;
        medium.m_material = nullptr;
        medium.m_ior = ior;
    }

    ShadingPoint shading_point;
    ShadingPointBuilder builder(shading_point);
    builder.set_ray(ray);
    builder.set_primitive_type(ShadingPoint::PrimitiveTriangle);
    builder.set_distance(1.0);
    // On the front side the normal points back towards the ray origin, on the back side along the
    // ray. The sign and the side set next must agree.
    builder.set_geometric_normal(foundation::Vector3d(0.0, 0.0, side == ObjectInstance::FrontSide ? 1.0 : -1.0));
    builder.set_side(side);

    return shading_point;
}

// Unpolarized reflectance of a dielectric, as a reference for the models. eta is the index on the
// side of cos_o over the index on the other side. At normal incidence with eta = 1 / 1.5, rs is
// -0.2 and rp is 0.2, which gives 0.5 x (0.04 + 0.04) = 0.04. The sign of cos_o is ignored.
float fresnel_reflectance(const float cos_o, const float eta)
{
    const double c = std::abs(static_cast<double>(cos_o));
    const double sin2_t = eta * eta * (1.0 - c * c);

    // Total internal reflection: with eta = 1.5 and a cosine of 0.5, sin2_t is 2.25 x 0.75 =
    // 1.6875. Returning here also keeps a negative number out of the square root.
    if (sin2_t >= 1.0)
        return 1.0f;

    const double cos_t = std::sqrt(1.0 - sin2_t);
    const double rs = (eta * c - cos_t) / (eta * c + cos_t);
    const double rp = (c - eta * cos_t) / (c + eta * cos_t);

    return static_cast<float>(0.5 * (rs * rs + rp * rp));
}

// Works in local space with y along the normal and needs a unit outgoing direction, since the sine
// is derived from y alone. On total internal reflection it returns false and leaves refracted as
// it was, so callers must test the result before reading it.
bool refracted_direction(const foundation::Vector3f& outgoing, const float eta, foundation::Vector3f& refracted)
{
    const float sin2_t = eta * eta * (1.0f - outgoing.y * outgoing.y);

    if (sin2_t > 1.0f)
        return false;

    // Snell's law: the tangential part scales by eta and turns to the other side.
    const float cos_t = std::sqrt(1.0f - sin2_t);
    // With outgoing (0.6, 0.8, 0) and eta = 0.5, sin2_t is 0.25 x 0.36 = 0.09 and the result is
    // about (-0.3, -0.954, 0). The sign of y is chosen so that the direction leaves on the
    // opposite side for either hemisphere.
    refracted = foundation::Vector3f(-eta * outgoing.x, outgoing.y > 0.0f ? -cos_t : cos_t, -eta * outgoing.z);

    return true;
}

namespace
{
    // Relative, but for values too small to matter, whose rounding errors (in 1 - F
    // near total internal reflection, say) can be as large as they are.
    bool close_within(const float expected, const float received, const float tolerance)
    {
        // Unlike close, this scales with the larger of the two values, so swapping them changes
        // nothing, and it adds the absolute allowance instead of using it as a floor. With a
        // tolerance of 1e-3, the values 2 and 2.001 differ by 0.001 and may differ by about 0.002.
        return std::abs(expected - received) <= tolerance * std::max(std::abs(expected), std::abs(received)) + 1.0e-6f;
    }

    bool close_within(const DynamicSpectrum31f& expected, const DynamicSpectrum31f& received, const float tolerance)
    {
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            if (!close_within(expected[i], received[i], tolerance))
                return false;
        }

        return true;
    }

    // Comparing the parts as well as the beauty catches a model that has the right total but books
    // it under the wrong component.
    bool close_within(const DirectShadingComponents& expected, const DirectShadingComponents& received, const float tolerance)
    {
        return
            close_within(expected.m_beauty, received.m_beauty, tolerance) &&
            close_within(expected.m_diffuse, received.m_diffuse, tolerance) &&
            close_within(expected.m_glossy, received.m_glossy, tolerance);
    }

    bool is_valid(const DynamicSpectrum31f& s)
    {
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            // Written as a negated comparison so that NaN is rejected along with negative values.
            // Zero is valid, and infinity is caught by the second test.
            if (!(s[i] >= 0.0f) || !std::isfinite(s[i]))
                return false;
        }

        return true;
    }

    bool is_valid(const DirectShadingComponents& value)
    {
        return is_valid(value.m_beauty) && is_valid(value.m_diffuse) && is_valid(value.m_glossy);
    }

    bool is_unit(const foundation::Vector3f& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::abs(foundation::norm(v) - 1.0f) < 1.0e-3f;
    }

    int hemisphere_of(const foundation::Vector3f& local)
    {
        // Gives the same bits as the hemisphere masks, so the result can be tested against them
        // with &. A direction exactly in the surface counts as lower.
        return local.y > 0.0f ? UpperHemisphere : LowerHemisphere;
    }

    std::string describe_spectrum(const DynamicSpectrum31f& s)
    {
        std::ostringstream text;
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            text << (i > 0 ? " " : "") << s[i];
        return text.str();
    }

    // What went wrong with one sample, or the empty string.
    std::string check_one_sample(
        const BSDF&                     bsdf,
        const void*                     data,
        const Frame&                    frame,
        const foundation::Vector3f&     outgoing,
        const bool                      adjoint,
        const int                       modes,
        const float                     tolerance,
        const BSDFSample&               sample,
        const BSDFSample&               with_cosine)
    {
        std::ostringstream text;

        // Both samples were drawn from the same random numbers, so the directions must be
        // identical, not just close. The tests below rely on it, as they use one incoming
        // direction for both samples.
        if (sample.m_mode != with_cosine.m_mode ||
            !(sample.m_incoming.get_value() == with_cosine.m_incoming.get_value()))
            return "asking for the cosine changes the sampling";

        if (sample.m_mode == ScatteringMode::None)
            return std::string();

        const foundation::Vector3f& incoming = sample.m_incoming.get_value();
        const bool dirac = sample.m_probability == BSDF::DiracDelta;

        // Checked before the direction is used any further, because the cosine and the evaluate
        // calls below assume unit length.
        if (!is_unit(incoming))
            return "the incoming direction is not unit";

        // The negated form rejects NaN too. Dirac samples are exempt, as their probability is a
        // marker rather than a density.
        if (!dirac && !(sample.m_probability > 0.0f && std::isfinite(sample.m_probability)))
        {
            text << "probability " << sample.m_probability;
            return text.str();
        }

        if (!is_valid(sample.m_value) || !is_valid(with_cosine.m_value))
            return "negative or non-finite value";

        // Without the adjoint the two values differ by the plain cosine: a value of 0.5 at a
        // cosine of 0.6 must come back as 0.3. The adjoint can include a correction for shading
        // normals, so there the value with the cosine is only compared with evaluate further down.
        if (!adjoint)
        {
            DirectShadingComponents expected = sample.m_value;
            expected *= std::abs(foundation::dot(incoming, frame.m_shading_basis.get_normal()));

            if (!close_within(expected.m_beauty, with_cosine.m_value.m_beauty, tolerance))
                return "the value with the cosine is not the value times |incoming . n_s|";
        }

        // Evaluate describes only the part with a density, so a Dirac sample ends here, after its
        // direction and values have been checked.
        if (dirac)
            return std::string();

        DirectShadingComponents value;
        const float pdf =
            bsdf.evaluate(
                data, adjoint, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes, value);
        const float pdf_only =
            bsdf.evaluate_pdf(
                data, adjoint, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes);

        DirectShadingComponents value_with_cosine;
        bsdf.evaluate(
            data, adjoint, true, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes, value_with_cosine);

        // The chain reports only the first disagreement, probabilities before values, since a
        // wrong density often goes with a wrong value. If none applies, the text stays empty and
        // the sample passes.
        if (!close_within(sample.m_probability, pdf, tolerance) || !close_within(pdf, pdf_only, tolerance))
            text << "probability " << sample.m_probability << ", evaluate " << pdf << ", evaluate_pdf " << pdf_only;
        else if (!close_within(sample.m_value, value, tolerance))
            text << "value " << describe_spectrum(sample.m_value.m_beauty) << ", evaluate " << describe_spectrum(value.m_beauty);
        else if (!close_within(with_cosine.m_value, value_with_cosine, tolerance))
            text << "value with the cosine " << describe_spectrum(with_cosine.m_value.m_beauty)
                 << ", evaluate " << describe_spectrum(value_with_cosine.m_beauty);

        return text.str();
    }
}

// A stricter form of check_sample_consistency: it draws each sample with and without the cosine,
// can include outgoing directions below the surface, and says what differed.
std::string check_sample_agreement(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const int                       hemispheres,
    const float                     tolerance,
    const std::size_t               sample_count)
{
    std::string failures;

    for (const bool adjoint : { false, true })
    {
        for (const foundation::Vector3f& local : outgoing_local_directions(hemispheres))
        {
            const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);
            // Each direction starts with its own generator. Leaving the loop early after a failure
            // therefore does not shift the random numbers of the directions that follow.
            foundation::Xoroshiro128plus rng;

            for (std::size_t k = 0; k < sample_count; ++k)
            {
                // The same random numbers for both.
                foundation::Xoroshiro128plus rng_copy = rng;
                const BSDFSample sample = draw_sample(bsdf, data, frame, outgoing, adjoint, false, modes, rng);
                const BSDFSample with_cosine = draw_sample(bsdf, data, frame, outgoing, adjoint, true, modes, rng_copy);

                const std::string failure =
                    check_one_sample(bsdf, data, frame, outgoing, adjoint, modes, tolerance, sample, with_cosine);

                if (!failure.empty())
                {
                    failures += describe("sample disagrees with evaluate", frame, outgoing, adjoint) + failure + "; ";
                    // One failure per outgoing direction is enough; a broken model would otherwise
                    // repeat the message up to sample_count times.
                    break;
                }
            }
        }
    }

    return failures;
}

namespace
{
    // The value where the density is positive; callers read nothing else.
    DynamicSpectrum31f value_where_dense(
        const BSDF&                     bsdf,
        const void*                     data,
        const Frame&                    frame,
        const int                       modes,
        const bool                      adjoint,
        const foundation::Vector3f&     outgoing,
        const foundation::Vector3f&     incoming)
    {
        DirectShadingComponents value;
        // The value may be left unwritten where the density is zero, so it is replaced by zero
        // there. A pair that is dense one way but not the other then shows as a mismatch, unless
        // the value is negligible. The negated test treats a NaN density as zero as well.
        if (!(bsdf.evaluate(
                data, adjoint, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes, value) > 0.0f))
            value.set(0.0f);
        return value.m_beauty;
    }

    // Compares the values of pairs drawn by the function in the two ways given.
    template <typename DrawPair, typename Compare>
    std::string check_pairs(
        const char*                     what,
        const Frame&                    frame,
        const float                     max_mismatch_fraction,
        const std::size_t               pair_count,
        const DrawPair&                 draw_pair,
        const Compare&                  compare)
    {
        // The same generator serves the whole run and is passed by reference to draw_pair, which
        // must advance it; otherwise every pair would be the same.
        foundation::Xoroshiro128plus rng;
        std::size_t mismatches = 0;
        foundation::Vector3f first;

        for (std::size_t k = 0; k < pair_count; ++k)
        {
            foundation::Vector3f o, i;
            draw_pair(rng, o, i);

            // The counter is raised only when the comparison fails, and the outgoing direction of
            // the first failure is kept for the message.
            if (!compare(o, i) && mismatches++ == 0)
                first = o;
        }

        // A share of mismatches is allowed: a fraction of 0.25 of 1000 pairs accepts 250 and fails
        // at 251, and a fraction of 0 accepts none. With no mismatch at all this returns before
        // first, which was never assigned, could be read.
        if (mismatches <= max_mismatch_fraction * pair_count)
            return std::string();

        std::ostringstream text;
        text << mismatches << " of " << pair_count << " pairs; ";
        return describe(what, frame, first, false) + text.str();
    }

    // Covers the whole sphere, so pairs may lie on the same side of the surface or on opposite
    // ones. No basis is needed, because a uniform sphere looks the same from every frame.
    foundation::Vector3f random_direction(foundation::Xoroshiro128plus& rng)
    {
        const foundation::Vector2f s(foundation::rand_float2(rng), foundation::rand_float2(rng));
        return foundation::sample_sphere_uniform(s);
    }
}

// Values are taken only where the density is positive, and without the cosine, which is not
// symmetric. Both directions are above the shading surface, so transmission is not covered here.
std::string check_reciprocity(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const float                     tolerance,
    const float                     max_mismatch_fraction,
    const std::size_t               pair_count)
{
    return
        check_pairs(
            "not reciprocal", frame, max_mismatch_fraction, pair_count,
            [&](foundation::Xoroshiro128plus& rng, foundation::Vector3f& o, foundation::Vector3f& i)
            {
                o = random_upper_direction(rng, frame.m_shading_basis);
                i = random_upper_direction(rng, frame.m_shading_basis);
            },
            [&](const foundation::Vector3f& o, const foundation::Vector3f& i)
            {
                return
                    close_within(
                        value_where_dense(bsdf, data, frame, modes, false, o, i),
                        value_where_dense(bsdf, data, frame, modes, false, i, o),
                        tolerance);
            });
}

// Compares f(o, i) with the adjoint value for (i, o). Since pairs come from the whole sphere, this
// includes transmission, where swapping the directions without switching to the adjoint generally
// gives a different value because of the scaling by the indices of refraction.
std::string check_adjoint_reciprocity(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const float                     tolerance,
    const float                     max_mismatch_fraction,
    const std::size_t               pair_count)
{
    return
        check_pairs(
            "the adjoint value is not the value with the directions swapped", frame, max_mismatch_fraction, pair_count,
            [&](foundation::Xoroshiro128plus& rng, foundation::Vector3f& o, foundation::Vector3f& i)
            {
                o = random_direction(rng);
                i = random_direction(rng);
            },
            [&](const foundation::Vector3f& o, const foundation::Vector3f& i)
            {
                return
                    close_within(
                        value_where_dense(bsdf, data, frame, modes, false, o, i),
                        value_where_dense(bsdf, data, frame, modes, true, i, o),
                        tolerance);
            });
}

// For models made of Dirac lobes only: two random directions practically never match such a lobe,
// so both densities must be exactly zero and evaluate must leave its output alone.
std::string check_no_density(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::size_t               pair_count)
{
    foundation::Xoroshiro128plus rng;

    for (std::size_t k = 0; k < pair_count; ++k)
    {
        const foundation::Vector3f o = random_direction(rng);
        const foundation::Vector3f i = random_direction(rng);

        for (const bool adjoint : { false, true })
        {
            DirectShadingComponents value;
            // An arbitrary non-zero filling shows whether evaluate wrote to the value. Zero would
            // not do, as a model that writes zeros would go unnoticed.
            value.set(7.0f);

            const float pdf =
                bsdf.evaluate(data, adjoint, true, frame.m_geometric_normal, frame.m_shading_basis, o, i, modes, value);
            const float pdf_only =
                bsdf.evaluate_pdf(data, adjoint, frame.m_geometric_normal, frame.m_shading_basis, o, i, modes);

            if (pdf != 0.0f || pdf_only != 0.0f || value.m_beauty[0] != 7.0f || value.m_glossy[0] != 7.0f)
                return describe("a Dirac model has a density", frame, o, adjoint);
        }
    }

    return std::string();
}

// Tests the albedo from above everywhere, and from below for the outgoing hemispheres listed as
// lossless. A lossless_hemispheres of 0 turns the lower test off, which models that absorb need.
std::string check_albedo(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const int                       hemispheres,
    const std::vector<bool>&        adjoints,
    const int                       lossless_hemispheres,
    const std::size_t               sample_count,
    const float                     lossless_tolerance)
{
    std::string failures;

    for (const bool adjoint : adjoints)
    {
        for (const foundation::Vector3f& local : outgoing_local_directions(hemispheres))
        {
            const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);
            const AlbedoEstimate estimate = estimate_albedo(bsdf, data, frame, outgoing, adjoint, modes, sample_count);
            // The two bounds share the noise term but not the fixed part. With a standard error of
            // 0.002 the upper limit is 1 + 0.008 + 0.001 = 1.009, while the lower one depends on
            // lossless_tolerance, so a known small loss can be accepted without loosening the
            // upper limit.
            const float bound = 4.0f * estimate.m_standard_error + 1.0e-3f;
            const float lossless_bound = 4.0f * estimate.m_standard_error + lossless_tolerance;

            std::ostringstream text;
            text << "albedo " << describe_spectrum(estimate.m_albedo) << " +/- " << estimate.m_standard_error << "; ";

            if (max_value(estimate.m_albedo) > 1.0f + bound)
                failures += describe("scatters more than it receives", frame, outgoing, adjoint) + text.str();

            // The mask is matched against the side of the outgoing direction. Every channel must
            // reach the limit, whereas the test above needs only the largest one.
            if (lossless_hemispheres & hemisphere_of(local))
            {
                for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                {
                    if (estimate.m_albedo[i] < 1.0f - lossless_bound)
                    {
                        failures += describe("a white furnace loses energy", frame, outgoing, adjoint) + text.str();
                        break;
                    }
                }
            }
        }
    }

    return failures;
}

// Lets the caller choose the outgoing directions, the adjoint settings and the cells in cosine,
// for lobes the default grid cannot resolve. If either list is empty, nothing is tested and the
// check passes.
std::string check_sampling_distribution(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::vector<foundation::Vector3f>& outgoing_locals,
    const std::vector<bool>&        adjoints,
    const std::size_t               sample_count,
    const std::size_t               cos_cells)
{
    std::string failures;

    for (const bool adjoint : adjoints)
    {
        for (const foundation::Vector3f& local : outgoing_locals)
        {
            const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);
            const direction_test::ChiSquareResult result =
                chi_square_test(bsdf, data, frame, outgoing, adjoint, modes, sample_count, cos_cells);

            if (result.m_p_value < 1.0e-3)
                failures += describe("sampling does not follow the density", frame, outgoing, adjoint) + result.describe() + "; ";
        }
    }

    return failures;
}

// Sorts the samples into a reflection and a refraction lobe by direction and compares the mean
// weight of each with the expected one. Samples with a finite density are accepted too, so a very
// narrow lobe can be tested like a true Dirac one.
std::string check_dirac_lobes(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const int                       hemispheres,
    const DiracLobesFun&            expected,
    const float                     max_angle,
    const float                     max_stray,
    const std::size_t               sample_count)
{
    // max_angle is in radians. It should be a little above zero even for exact lobes, because the
    // dot product of two equal unit vectors can round to just below 1.
    const float cos_max_angle = std::cos(max_angle);
    std::string failures;

    for (const bool adjoint : { false, true })
    {
        for (const foundation::Vector3f& local : outgoing_local_directions(hemispheres))
        {
            const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);
            // The expected weights are asked for once per direction, in local space, and may
            // depend on the adjoint flag. They must include the eta used to find the refracted
            // direction.
            const DiracLobes lobes = expected(local, adjoint);

            // The mirror direction keeps y and flips the tangential part. On total internal
            // reflection refracts is false and the second entry is not read; no sample can then
            // count as refraction, so the expected weight for it has to be practically zero.
            foundation::Vector3f directions[2] = { foundation::Vector3f(-local.x, local.y, -local.z) };
            const bool refracts = refracted_direction(local, lobes.m_eta, directions[1]);

            DynamicSpectrum31f sums[2] = { DynamicSpectrum31f(0.0f), DynamicSpectrum31f(0.0f) };
            double sums_sq[2] = { 0.0, 0.0 };
            std::size_t stray = 0;

            foundation::Xoroshiro128plus rng;

            for (std::size_t k = 0; k < sample_count; ++k)
            {
                const BSDFSample sample = draw_sample(bsdf, data, frame, outgoing, adjoint, true, modes, rng);

                if (sample.m_mode == ScatteringMode::None)
                    continue;

                // As in estimate_albedo, a Dirac value is the weight itself, and any other value
                // is divided by its density.
                DynamicSpectrum31f weight = sample.m_value.m_beauty;
                if (sample.m_probability != BSDF::DiracDelta)
                    weight /= sample.m_probability;

                const foundation::Vector3f incoming = frame.m_shading_basis.transform_to_local(sample.m_incoming.get_value());
                // Reflection is tested first, so a sample within the angle of both directions
                // counts as reflection. Index 2 means neither and must not reach the two-element
                // arrays below.
                const std::size_t lobe =
                    foundation::dot(incoming, directions[0]) >= cos_max_angle ? 0 :
                    refracts && foundation::dot(incoming, directions[1]) >= cos_max_angle ? 1 : 2;

                if (lobe == 2)
                {
                    ++stray;
                    continue;
                }

                sums[lobe] += weight;
                sums_sq[lobe] += static_cast<double>(max_value(weight)) * max_value(weight);
            }

            // Stray samples are left out of both sums, so the energy they carry also lowers the
            // means below. max_stray is a fraction: 0.25 of 1000 samples allows 250.
            if (stray > max_stray * sample_count)
            {
                std::ostringstream text;
                text << stray << " of " << sample_count << " samples leave in neither direction; ";
                failures += describe("a Dirac lobe misses its direction", frame, outgoing, adjoint) + text.str();
            }

            const DynamicSpectrum31f* expectations[2] = { &lobes.m_reflection, &lobes.m_refraction };
            const char* names[2] = { "reflection", "refraction" };

            for (std::size_t lobe = 0; lobe < 2; ++lobe)
            {
                DynamicSpectrum31f mean = sums[lobe];
                // Divided by all samples, not by those in the lobe, so the mean includes the
                // chance of choosing the lobe. If half the samples reflect with weight 1, the
                // reflection carries 0.5.
                mean /= static_cast<float>(sample_count);

                const double m = max_value(mean);
                const double variance = std::max(0.0, sums_sq[lobe] / sample_count - m * m);
                // Four standard errors and a fixed 1e-3. A lobe that received no sample has no
                // variance, so its expected weight may be at most 0.001.
                const float bound = 4.0f * static_cast<float>(std::sqrt(variance / sample_count)) + 1.0e-3f;

                for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                {
                    if (std::abs(mean[i] - (*expectations[lobe])[i]) > bound)
                    {
                        std::ostringstream text;
                        text << names[lobe] << " carries " << describe_spectrum(mean)
                             << " instead of " << describe_spectrum(*expectations[lobe]) << "; ";
                        failures += describe("a Dirac lobe carries the wrong weight", frame, outgoing, adjoint) + text.str();
                        break;
                    }
                }
            }
        }
    }

    return failures;
}

// Runs the checks chosen in the options on one frame and joins their failures. Sample agreement,
// albedo and sampling distribution are always called; the rest depend on the options and partly on
// the frame.
std::string run_bsdf_checks(const BSDF& bsdf, const void* data, const Frame& frame, const HarnessOptions& options)
{
    // An exact comparison, so a frame counts as flat only if both normals hold the same numbers.
    // One built from a slightly rounded normal would lose the tests reserved for flat frames.
    const bool flat = frame.m_geometric_normal == frame.m_shading_basis.get_normal();
    std::string failures;

    failures +=
        check_sample_agreement(
            bsdf, data, frame, options.m_modes, options.m_outgoing,
            options.m_agreement_tolerance, options.m_agreement_sample_count);

    // Both checks use the tolerance of the sample agreement, so loosening that one loosens
    // reciprocity as well.
    if (options.m_reciprocal)
    {
        failures +=
            check_reciprocity(
                bsdf, data, frame, options.m_modes, options.m_agreement_tolerance,
                options.m_max_mismatch_fraction, options.m_pair_count);
        failures +=
            check_adjoint_reciprocity(
                bsdf, data, frame, options.m_modes, options.m_agreement_tolerance,
                options.m_max_mismatch_fraction, options.m_pair_count);
    }

    // Drops the adjoint on a tilted frame, where the correction for shading normals can break the
    // bound: settings of false and true become just false. If only the adjoint was asked for, the
    // list is empty and the albedo is not tested there.
    std::vector<bool> adjoints;
    for (const bool adjoint : options.m_conserving_adjoints)
    {
        if (flat || !adjoint)
            adjoints.push_back(adjoint);
    }

    // The lossless mask is 0 on a tilted frame, because directions caught between the two surfaces
    // can lose energy even in a model that absorbs nothing.
    failures +=
        check_albedo(
            bsdf, data, frame, options.m_modes, options.m_outgoing, adjoints,
            flat ? options.m_lossless : 0, options.m_albedo_sample_count, options.m_lossless_tolerance);

    // An empty list of chi-square directions means the standard ones, not none. To skip this
    // check, leave the list of its adjoint settings empty.
    failures +=
        check_sampling_distribution(
            bsdf, data, frame, options.m_modes,
            options.m_chi_square_outgoing.empty()
                ? outgoing_local_directions(options.m_outgoing)
                : options.m_chi_square_outgoing,
            options.m_chi_square_adjoints, options.m_chi_square_sample_count, options.m_chi_square_cos_cells);

    if (options.m_dirac_only)
        failures += check_no_density(bsdf, data, frame, options.m_modes, options.m_pair_count);

    // The expected directions are built around the shading normal and the expected weights have no
    // correction for a tilt, so they are compared on flat frames only.
    if (flat && options.m_dirac_lobes)
    {
        failures +=
            check_dirac_lobes(
                bsdf, data, frame, options.m_modes, options.m_outgoing, options.m_dirac_lobes,
                options.m_dirac_max_angle, options.m_dirac_max_stray, options.m_dirac_sample_count);
    }

    return failures;
}

// Runs the same options on both standard frames. Call the overload above for a frame of your own,
// such as one seen from the back side.
std::string run_bsdf_checks(const BSDF& bsdf, const void* data, const HarnessOptions& options)
{
    std::string failures;

    for (const Frame& frame : test_frames())
        failures += run_bsdf_checks(bsdf, data, frame, options);

    return failures;
}

}   // namespace bsdf_test
}   // namespace renderer
