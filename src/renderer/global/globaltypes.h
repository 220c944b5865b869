#pragma once

#include <cstddef>

namespace foundation { template <typename T, std::size_t N> class Color; }
namespace foundation { template <typename RNG> class QMCSamplingContext; }
namespace foundation { class Xoroshiro128plus; }

namespace renderer
{

// The source of the sample values of one path, as the scattering models draw them.
typedef foundation::QMCSamplingContext<foundation::Xoroshiro128plus> SamplingContext;

// An opacity, 0 fully transparent to 1 fully opaque.
typedef foundation::Color<float, 1> Alpha;

}   // namespace renderer
