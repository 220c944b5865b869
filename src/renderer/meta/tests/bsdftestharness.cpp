#include "renderer/meta/tests/bsdftestharness.h"

#include <algorithm>
#include <sstream>

namespace renderer {
namespace bsdf_test {

std::vector<Frame> test_frames()
{
    const foundation::Vector3f n = foundation::normalize(foundation::Vector3f(0.3f, 0.9f, -0.2f));
    const foundation::Vector3f tilted = foundation::normalize(n + foundation::Vector3f(0.15f, 0.0f, 0.1f));

    return
    {
        Frame{ "flat", n, foundation::Basis3f(n) },
        Frame{ "tilted shading normal", n, foundation::Basis3f(tilted) }
    };
}

void bind_scalars(ConnectableEntity& entity, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& value : values)
        entity.get_inputs().find(value.first).bind(new ScalarSource(value.second));
}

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

foundation::Vector3f random_upper_direction(foundation::Xoroshiro128plus& rng, const foundation::Basis3f& basis)
{
    const foundation::Vector2f s(foundation::rand_float2(rng), foundation::rand_float2(rng));
    return basis.transform_to_parent(foundation::sample_hemisphere_uniform(s));
}

bool close(const float expected, const float received, const float rel_eps)
{
    return std::abs(expected - received) <= rel_eps * std::max(std::abs(expected), 1.0e-6f);
}

bool close(const DynamicSpectrum31f& expected, const DynamicSpectrum31f& received, const float rel_eps)
{
    for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
    {
        if (!close(expected[i], received[i], rel_eps))
            return false;
    }

    return true;
}

std::string describe(const char* what, const Frame& frame, const foundation::Vector3f& outgoing, const bool adjoint)
{
    std::ostringstream text;
    text << what << " (" << frame.m_name << ", outgoing " << outgoing[0] << " " << outgoing[1] << " " << outgoing[2]
         << (adjoint ? ", adjoint" : "") << "); ";
    return text.str();
}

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
        bsdf.evaluate(data, false, false, frame.m_geometric_normal, frame.m_shading_basis, o, i, modes, f_oi);
        bsdf.evaluate(data, false, false, frame.m_geometric_normal, frame.m_shading_basis, i, o, modes, f_io);

        if (!close(f_oi.m_beauty, f_io.m_beauty, 1.0e-4f))
            return describe("not reciprocal", frame, o, false);
    }

    return std::string();
}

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

        if (sample.m_mode == ScatteringMode::None)
            continue;

        DynamicSpectrum31f weight = sample.m_value.m_beauty;
        if (sample.m_probability != BSDF::DiracDelta)
            weight /= sample.m_probability;

        estimate.m_albedo += weight;
        sum_sq += static_cast<double>(max_value(weight)) * max_value(weight);
    }

    estimate.m_albedo /= static_cast<float>(sample_count);

    const double mean = max_value(estimate.m_albedo);
    const double variance = std::max(0.0, sum_sq / sample_count - mean * mean);
    estimate.m_standard_error = static_cast<float>(std::sqrt(variance / sample_count));

    return estimate;
}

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

            if (max_value(estimate.m_albedo) > 1.0f + 4.0f * estimate.m_standard_error + 1.0e-3f)
                failures += describe("reflects more than it receives", frame, outgoing, adjoint);
        }
    }

    return failures;
}

direction_test::ChiSquareResult chi_square_test(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const foundation::Vector3f&     outgoing,
    const bool                      adjoint,
    const int                       modes,
    const std::size_t               sample_count)
{
    foundation::Xoroshiro128plus rng;

    return
        direction_test::chi_square_test(
            frame.m_shading_basis,
            [&](foundation::Vector3f& incoming)
            {
                const BSDFSample sample = draw_sample(bsdf, data, frame, outgoing, adjoint, false, modes, rng);
                incoming = sample.m_incoming.get_value();
                return sample.m_mode != ScatteringMode::None && sample.m_probability != BSDF::DiracDelta;
            },
            [&](const foundation::Vector3f& incoming)
            {
                return bsdf.evaluate_pdf(
                    data, adjoint, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes);
            },
            sample_count);
}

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

        if (result.m_p_value < 1.0e-3)
            failures += describe("sampling does not follow the density", frame, outgoing, false) + result.describe() + "; ";
    }

    return failures;
}

std::string run_bsdf_harness(const BSDF& bsdf, const void* data, const int modes)
{
    std::string failures;

    for (const Frame& frame : test_frames())
    {
        failures += check_sample_consistency(bsdf, data, frame, modes, 1000);
        failures += check_reciprocity(bsdf, data, frame, modes, 1000);
        const bool flat = frame.m_geometric_normal == frame.m_shading_basis.get_normal();
        failures += check_energy_conservation(bsdf, data, frame, modes, flat ? std::vector<bool>{ false, true } : std::vector<bool>{ false }, 20000);
        failures += check_sampling_distribution(bsdf, data, frame, modes, 50000);
    }

    return failures;
}

InputBlock::InputBlock(const BSDF& bsdf)
  : m_storage((bsdf.compute_input_data_size() + 15) / 16 + 1)
{
    bsdf.get_inputs().evaluate_uniforms(data());
}

void* InputBlock::data()
{
    return m_storage.data();
}

}   // namespace bsdf_test
}   // namespace renderer
