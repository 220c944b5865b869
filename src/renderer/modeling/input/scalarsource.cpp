/*
 * Answers evaluations of a literal number without looking anything up: the stored scalar is copied
 * into whichever output the overload asks for. Calls that carry a texture cache reach these
 * uniform overloads through the base class.
 */
#include "renderer/modeling/input/scalarsource.h"

#include "foundation/image/color.h"
#include "foundation/utility/siphash.h"

#include <cstring>

using namespace foundation;

namespace renderer
{

ScalarSource::ScalarSource(const float scalar)
  : Source(true)
  , m_scalar(scalar)
{
}

std::uint64_t ScalarSource::compute_signature() const
{
    std::uint32_t bits;
    std::memcpy(&bits, &m_scalar, sizeof(bits));

    unsigned char bytes[4];
    // Bytes are taken lowest first by shifting, so the signature is the same on little-endian and
    // big-endian machines.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));

    return siphash24(bytes, sizeof(bytes), 0, 0);
}

Source::Hints ScalarSource::get_hints() const
{
    return Hints{ 1, 1 };
}

void ScalarSource::evaluate_uniform(float& scalar) const
{
    scalar = m_scalar;
}

void ScalarSource::evaluate_uniform(Color3f& linear_rgb) const
{
    linear_rgb = Color3f(m_scalar);
}

void ScalarSource::evaluate_uniform(DynamicSpectrum31f& spectrum) const
{
    spectrum.fill(m_scalar);
}

void ScalarSource::evaluate_uniform(Color<float, 1>& alpha) const
{
    alpha[0] = m_scalar;
}

void ScalarSource::evaluate_uniform(Color3f& linear_rgb, Color<float, 1>& alpha) const
{
    linear_rgb = Color3f(m_scalar);
    // Alpha asked for alone is the number itself; next to a colour it is 1, so 0.5 gives a grey
    // but opaque colour.
    alpha[0] = 1.0f;
}

void ScalarSource::evaluate_uniform(DynamicSpectrum31f& spectrum, Color<float, 1>& alpha) const
{
    spectrum.fill(m_scalar);
    alpha[0] = 1.0f;
}

}   // namespace renderer
