#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cmath>
#include <cstddef>
#include <functional>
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

// A BSDF of a built-in model with each named input bound to a uniform source of that
// number (inputs left out read 0).
foundation::auto_release_ptr<BSDF> create_bsdf(
    const char*                     model,
    std::initializer_list<std::pair<const char*, float>> values,
    const ParamArray&               params = ParamArray());

// A hit as prepare_inputs sees it: seen from the given side by a ray that travels in
// media of the given indices of refraction (the current one first), with the given
// minimum roughness.
ShadingPoint make_hit_point(
    const ObjectInstance::Side      side,
    std::initializer_list<float>    media_iors = {},
    const float                     min_roughness = 0.0f);
ShadingPoint make_hit_point(
    const ObjectInstance::Side      side,
    const std::vector<float>&       media_iors,
    const float                     min_roughness = 0.0f);

// A named side an interface is seen from, with the media the ray travels in (the
// current one first) and the index of refraction on the side the ray comes from.
struct MediaSide
{
    const char*             m_name;
    ObjectInstance::Side    m_side;
    std::vector<float>      m_media;
    float                   m_outside_ior;

    ShadingPoint make_point(const float min_roughness = 0.0f) const
    {
        return make_hit_point(m_side, m_media, min_roughness);
    }
};

// The evaluated block of a model's uniform inputs, 16-byte aligned.
class InputBlock
{
  public:
    explicit InputBlock(const BSDF& bsdf);

    // Completed by the model's prepare_inputs at the point.
    InputBlock(const BSDF& bsdf, const ShadingPoint& shading_point);

    void* data();

  private:
    struct alignas(16) Chunk { unsigned char m_bytes[16]; };
    std::vector<Chunk> m_storage;
};

// Local directions at several angles from the normal and azimuths, down to grazing.
std::vector<foundation::Vector3f> outgoing_local_directions();

// Sides of the shading surface, as a mask.
enum Hemispheres
{
    UpperHemisphere = 1,
    LowerHemisphere = 2,
    BothHemispheres = UpperHemisphere | LowerHemisphere
};

// The directions above, in the upper hemisphere, and their mirror images through the
// tangent plane, in the lower one.
std::vector<foundation::Vector3f> outgoing_local_directions(const int hemispheres);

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

// The sampled incoming directions follow evaluate_pdf's density, integrated over each
// bin with cos_cells cells along the cosine and phi_cells across the azimuth (lobes
// narrow in azimuth, such as glossy ones at grazing angles, need more than 4).
direction_test::ChiSquareResult chi_square_test(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const foundation::Vector3f&     outgoing,
    const bool                      adjoint,
    const int                       modes,
    const std::size_t               sample_count,
    const std::size_t               cos_cells = 256,
    const std::size_t               phi_cells = 4);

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


//
// The same checks over outgoing directions on both sides of the surface and in both
// transport directions, for reflective and transmissive models, with what each model
// is expected to obey set in HarnessOptions. run_bsdf_checks runs them all.
//

// The dielectric Fresnel reflectance for an outgoing direction at cosine cos_o with the
// normal, eta being the index of refraction on its side over the one across (1 at
// total internal reflection).
float fresnel_reflectance(const float cos_o, const float eta);

// The local direction into which an interface of that relative index refracts the
// local outgoing direction; false at total internal reflection.
bool refracted_direction(const foundation::Vector3f& outgoing, const float eta, foundation::Vector3f& refracted);

// What the samples of a Dirac model (or of a lobe that narrows to one) carry on
// average, per sample drawn, into the mirror direction about the shading normal and
// into the refracted direction: the mean of value x cosine / probability, the value
// with the cosine alone for a Dirac sample.
struct DiracLobes
{
    float               m_eta;          // outgoing side's index over the other's; 1 without refraction
    DynamicSpectrum31f  m_reflection;
    DynamicSpectrum31f  m_refraction;
};

// What a model should give for a local outgoing direction, in a transport direction.
typedef std::function<DiracLobes (const foundation::Vector3f& outgoing, const bool adjoint)> DiracLobesFun;

// Every sample leaves within max_angle radians of the mirror or of the refracted
// direction, but for a fraction max_stray of them at most; what the samples carry
// into each agrees with the expectation within 4 standard errors.
std::string check_dirac_lobes(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const int                       hemispheres,
    const DiracLobesFun&            expected,
    const float                     max_angle,
    const float                     max_stray,
    const std::size_t               sample_count);

// Every sample, in both transport directions and from outgoing directions of the
// hemispheres, is finite and unit; it gives the value and probability that evaluate
// and evaluate_pdf give for its direction (within the relative tolerance), Dirac
// samples excepted; and in radiance transport its value with the cosine is its value
// times |incoming . n_s|.
std::string check_sample_agreement(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const int                       hemispheres,
    const float                     tolerance,
    const std::size_t               sample_count);

// f(o, i) = f(i, o) for pairs above the surface, within the relative tolerance, but for
// a fraction of the pairs at most.
std::string check_reciprocity(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const float                     tolerance,
    const float                     max_mismatch_fraction,
    const std::size_t               pair_count);

// The adjoint value is the value with the directions swapped, f*(o, i) = f(i, o), for
// pairs over the whole sphere, as above.
std::string check_adjoint_reciprocity(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const float                     tolerance,
    const float                     max_mismatch_fraction,
    const std::size_t               pair_count);

// No band of the directional albedo exceeds 1 beyond 4 standard errors (and 1e-3), in
// the transport directions listed and from outgoing directions of the hemispheres;
// from those of lossless_hemispheres no band falls short of 1 by more than 4 standard
// errors and the lossless tolerance either.
std::string check_albedo(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const int                       hemispheres,
    const std::vector<bool>&        adjoints,
    const int                       lossless_hemispheres,
    const std::size_t               sample_count,
    const float                     lossless_tolerance = 1.0e-3f);

// The chi-square test of check_sampling_distribution, at significance 0.001, in the
// transport directions listed and from the local outgoing directions given.
std::string check_sampling_distribution(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::vector<foundation::Vector3f>& outgoing_locals,
    const std::vector<bool>&        adjoints,
    const std::size_t               sample_count,
    const std::size_t               cos_cells = 256);

// A purely Dirac model has no density: evaluate and evaluate_pdf give 0 for every pair
// over the sphere, in both transport directions, and leave the value untouched.
std::string check_no_density(
    const BSDF&                     bsdf,
    const void*                     data,
    const Frame&                    frame,
    const int                       modes,
    const std::size_t               pair_count);

// What run_bsdf_checks expects of a model, and how many samples it spends.
struct HarnessOptions
{
    int                 m_modes = 15;

    // The hemispheres of the outgoing directions of every check.
    int                 m_outgoing = BothHemispheres;

    // The relative tolerance of the comparisons of values and densities computed in
    // two ways (sample and evaluate, a pair and its swap).
    float               m_agreement_tolerance = 1.0e-3f;
    std::size_t         m_agreement_sample_count = 1000;

    // f(o, i) = f(i, o) above the surface; f*(o, i) = f(i, o) is checked everywhere.
    // Refraction is ill-conditioned at grazing microfacets and at the critical angle,
    // where a pair and its swap can round apart: a fraction of the pairs may.
    bool                m_reciprocal = true;
    std::size_t         m_pair_count = 1000;
    float               m_max_mismatch_fraction = 0.0f;

    // The transport directions in which the albedo is at most 1 (radiance that
    // refracts into a less dense medium is rightly scaled above it), and the outgoing
    // hemispheres from which a white, lossless model keeps all of it (flat frame only:
    // the adjoint cosine factor of a tilted shading normal can carry more).
    std::vector<bool>   m_conserving_adjoints = { false, true };
    int                 m_lossless = 0;
    float               m_lossless_tolerance = 1.0e-3f;
    std::size_t         m_albedo_sample_count = 20000;

    // The transport directions of the chi-square test: none for Dirac models, and
    // radiance transport only for culling models (when adjoint, the wrapper culls by
    // the outgoing direction, so their density also covers the other hemisphere). The
    // test integrates the density on a fixed grid, fine enough for microfacet lobes of
    // roughness 0.5 (alpha 0.25) and more.
    std::vector<bool>   m_chi_square_adjoints = { false };
    std::size_t         m_chi_square_sample_count = 100000;

    // The local outgoing directions of the chi-square test, those of every check when
    // empty.
    std::vector<foundation::Vector3f> m_chi_square_outgoing;

    // The cells along the cosine, per bin, of the density's integration.
    std::size_t         m_chi_square_cos_cells = 256;

    // A purely Dirac model (check_no_density).
    bool                m_dirac_only = false;

    // When set, the Dirac lobes are checked on the flat frame.
    DiracLobesFun       m_dirac_lobes;
    float               m_dirac_max_angle = 1.0e-3f;
    float               m_dirac_max_stray = 0.0f;
    std::size_t         m_dirac_sample_count = 10000;
};

// The checks above over one frame; the Dirac lobes and the lossless albedo are checked
// only where the shading normal is the geometric one.
std::string run_bsdf_checks(const BSDF& bsdf, const void* data, const Frame& frame, const HarnessOptions& options);

// The checks above over every test frame.
std::string run_bsdf_checks(const BSDF& bsdf, const void* data, const HarnessOptions& options = HarnessOptions());

}   // namespace bsdf_test
}   // namespace renderer
