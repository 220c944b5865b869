#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace renderer {
namespace bsdf_test {

//
// The checks every BSDF model goes through: sample agrees with evaluate and
// evaluate_pdf, values are reciprocal, no more energy leaves than arrives (or, for a
// white model, all of it), and the sampled directions follow evaluate_pdf's density
// (a chi-square test). Each check returns the empty string when it passes, else what
// failed. run_bsdf_harness runs them all over the frames of test_frames().
//

// A point's geometric normal and shading basis.
struct Frame
{
    const char*             m_name;
    foundation::Vector3f    m_geometric_normal;
    foundation::Basis3f     m_shading_basis;
};

// A shading normal that is the geometric normal, and one tilted away from it;
// neither is aligned with an axis.
std::vector<Frame> test_frames();

// Binds each named input to a uniform source of that number.
void bind_scalars(ConnectableEntity& entity, std::initializer_list<std::pair<const char*, float>> values);

// The evaluated block of a model's uniform inputs, 16-byte aligned.
class InputBlock
{
  public:
    explicit InputBlock(const BSDF& bsdf);

    void* data();

  private:
    struct alignas(16) Chunk { unsigned char m_bytes[16]; };
    std::vector<Chunk> m_storage;
};

// Local directions at several angles from the normal and azimuths, down to grazing.
std::vector<foundation::Vector3f> outgoing_local_directions();

foundation::Vector3f random_upper_direction(foundation::Xoroshiro128plus& rng, const foundation::Basis3f& basis);

bool close(const float expected, const float received, const float rel_eps);

bool close(const DynamicSpectrum31f& expected, const DynamicSpectrum31f& received, const float rel_eps);

std::string describe(const char* what, const Frame& frame, const foundation::Vector3f& outgoing, const bool adjoint);

// Draws one sample for the outgoing direction with a context of its own.
BSDFSample draw_sample(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const foundation::Vector3f&     outgoing,
    const bool                      adjoint,
    const bool                      cosine_mult,
    const int                       modes,
    foundation::Xoroshiro128plus&   rng);

// Every non-Dirac sample has the probability evaluate_pdf gives, and evaluate gives
// that probability and the sample's value.
std::string check_sample_consistency(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::size_t               sample_count);

// f(o, i) = f(i, o) for pairs above the surface.
std::string check_reciprocity(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::size_t               pair_count);

// The directional albedo for the outgoing direction: the mean of value x cosine /
// probability over samples, with its standard error (over the largest band).
struct AlbedoEstimate
{
    DynamicSpectrum31f  m_albedo;
    float               m_standard_error;
};

AlbedoEstimate estimate_albedo(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const foundation::Vector3f&     outgoing,
    const bool                      adjoint,
    const int                       modes,
    const std::size_t               sample_count);

// No band of the directional albedo exceeds 1 beyond the estimate's error, in the
// transport directions listed. (With a shading normal tilted away from the geometric
// one the adjoint cosine factor can rightly carry more than 1.)
std::string check_energy_conservation(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::vector<bool>&        adjoints,
    const std::size_t               sample_count);

// The sampled incoming directions follow evaluate_pdf's density.
direction_test::ChiSquareResult chi_square_test(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const foundation::Vector3f&     outgoing,
    const bool                      adjoint,
    const int                       modes,
    const std::size_t               sample_count);

// In radiance transport only: when adjoint, the wrapper culls by the outgoing
// direction, so the density of a culling model also covers the other hemisphere.
std::string check_sampling_distribution(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::size_t               sample_count);

// All checks over every test frame.
std::string run_bsdf_harness(const BSDF& bsdf, const void* data, const int modes = 15);

}   // namespace bsdf_test
}   // namespace renderer
