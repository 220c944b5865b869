/*
 * Draws directions from an EDF and cross-checks them against its evaluation methods, frame by
 * frame. The caller evaluates the inputs into a block first and passes that memory to the checks,
 * which hand it unchanged to each EDF call. Both the consistency check and the chi-square test
 * draw through one shared helper, while binning and integration are left to the direction
 * utilities, oriented by the frame's shading basis. Failure messages are concatenated, so one run
 * can report several problems.
 */
#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace renderer {
namespace edf_test {

//
// The checks every EDF model goes through: sample agrees with both evaluates and
// evaluate_pdf, the density integrates to 1 over the sphere, and sampled directions
// follow it (a chi-square test). Each check returns the empty string when it passes,
// else what failed. run_edf_harness runs them all over the BSDF harness's frames.
//

// The evaluated block of a model's uniform inputs.
class InputBlock
{
  public:
    // The size is rounded up to whole 16-byte chunks plus one more: 20 bytes take 35 / 16 + 1 = 3
    // chunks, and an EDF without input data still gets one, so data() points to real storage.
    explicit InputBlock(const EDF& edf)
      : m_storage((edf.get_inputs().compute_data_size() + 15) / 16 + 1)
    {
        edf.get_inputs().evaluate_uniforms(data());
    }

    // The vector is not resized after construction, so the pointer holds for the life of the
    // block.
    void* data()
    {
        return m_storage.data();
    }

  private:
    // Makes 16-byte alignment a property of the element type, which a plain byte vector would not
    // ask for.
    struct alignas(16) Chunk { unsigned char m_bytes[16]; };
    std::vector<Chunk> m_storage;
};

// One sample of the EDF for a random 2D sample.
struct EDFSample
{
    foundation::Vector3f    m_outgoing;
    DynamicSpectrum31f      m_value;
    float                   m_probability;
};

// The generator is taken by reference and advances with each call, so successive samples differ.
// Callers must check the probability before using the direction or the value.
inline EDFSample draw_sample(
    const EDF&                      edf,
    const void*                     data,
    const bsdf_test::Frame&         frame,
    foundation::Xoroshiro128plus&   rng)
{
    SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
    const foundation::Vector2f s(foundation::rand_float2(rng), foundation::rand_float2(rng));

    EDFSample sample;
    edf.sample(
        sampling_context, data, frame.m_geometric_normal, frame.m_shading_basis, s,
        sample.m_outgoing, sample.m_value, sample.m_probability);

    return sample;
}

// Stops at the first mismatch, so it adds at most one message per frame.
inline std::string check_sample_consistency(
    const EDF&                      edf,
    const void*                     data,
    const bsdf_test::Frame&         frame,
    const std::size_t               sample_count)
{
    foundation::Xoroshiro128plus rng;

    for (std::size_t k = 0; k < sample_count; ++k)
    {
        const EDFSample sample = draw_sample(edf, data, frame, rng);

        // Directions on the emitter's boundary may round either way.
        if (sample.m_probability <= 0.0f)
            continue;

        DynamicSpectrum31f value, value_with_pdf;
        float probability;
        edf.evaluate(data, frame.m_geometric_normal, frame.m_shading_basis, sample.m_outgoing, value);
        edf.evaluate(data, frame.m_geometric_normal, frame.m_shading_basis, sample.m_outgoing, value_with_pdf, probability);
        const float pdf = edf.evaluate_pdf(data, frame.m_geometric_normal, frame.m_shading_basis, sample.m_outgoing);

        // A zero density is tolerated only within a cosine of 0.001 of the surface plane, where
        // rounding can move a sampled direction across the horizon. Anywhere else it goes on to
        // the comparison below.
        if (pdf == 0.0f && std::abs(foundation::dot(sample.m_outgoing, frame.m_shading_basis.get_normal())) < 1.0e-3f)
            continue;

        // The probability returned by sampling gets the looser tolerance of 1.0e-3, while the two
        // evaluation paths have to agree within 1.0e-5. The value is compared with both overloads
        // of evaluate.
        if (!bsdf_test::close(sample.m_probability, probability, 1.0e-3f) ||
            !bsdf_test::close(probability, pdf, 1.0e-5f) ||
            !bsdf_test::close(sample.m_value, value, 1.0e-5f) ||
            !bsdf_test::close(sample.m_value, value_with_pdf, 1.0e-5f))
            return std::string("sample disagrees with evaluate (") + frame.m_name + "); ";
    }

    return std::string();
}

inline std::string check_density_normalization(
    const EDF&                      edf,
    const void*                     data,
    const bsdf_test::Frame&         frame)
{
    const double integral =
        direction_test::integrate_density(
            frame.m_shading_basis,
            [&](const foundation::Vector3f& outgoing)
            {
                return edf.evaluate_pdf(data, frame.m_geometric_normal, frame.m_shading_basis, outgoing);
            });

    // Allows 1% for the error of the numerical integration. A NaN integral fails the comparison
    // and is reported.
    return std::abs(integral - 1.0) < 1.0e-2 ? std::string() : std::string("density does not integrate to 1 (") + frame.m_name + "); ";
}

inline direction_test::ChiSquareResult chi_square_test(
    const EDF&                      edf,
    const void*                     data,
    const bsdf_test::Frame&         frame,
    const std::size_t               sample_count)
{
    foundation::Xoroshiro128plus rng;

    return
        direction_test::chi_square_test(
            frame.m_shading_basis,
            [&](foundation::Vector3f& outgoing)
            {
                const EDFSample sample = draw_sample(edf, data, frame, rng);
                // The direction is copied even for a failed draw; the test ignores it when false
                // is returned and counts the draw in its slot for missing directions.
                outgoing = sample.m_outgoing;
                return sample.m_probability > 0.0f;
            },
            [&](const foundation::Vector3f& outgoing)
            {
                return edf.evaluate_pdf(data, frame.m_geometric_normal, frame.m_shading_basis, outgoing);
            },
            sample_count);
}

// All checks over every test frame.
inline std::string run_edf_harness(const EDF& edf, const void* data)
{
    // The data must be the evaluated input block of this same EDF and stay alive throughout the
    // run.
    std::string failures;

    for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
    {
        failures += check_sample_consistency(edf, data, frame, 1000);
        failures += check_density_normalization(edf, data, frame);

        // With the 16 x 32 bins of the test, 50000 samples put about 98 in each bin for a density
        // uniform over the sphere, well above the pooling limit of 5.
        const direction_test::ChiSquareResult result = chi_square_test(edf, data, frame, 50000);
        // A low threshold, because even a correct sampler gives a p-value under 0.001 about once
        // in a thousand independent runs.
        if (result.m_p_value < 1.0e-3)
            failures += std::string("sampling does not follow the density (") + frame.m_name + "): " + result.describe() + "; ";
    }

    return failures;
}

}   // namespace edf_test
}   // namespace renderer
