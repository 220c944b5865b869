#pragma once

namespace foundation { template <typename RNG> class QMCSamplingContext; }
namespace foundation { class Xoroshiro128plus; }

namespace renderer
{

// The source of the sample values of one path, as the scattering models draw them.
typedef foundation::QMCSamplingContext<foundation::Xoroshiro128plus> SamplingContext;

}   // namespace renderer
