#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

#include <cstddef>

namespace foundation { class Arena; }
namespace renderer { class BSDFSample; }
namespace renderer { class BSSRDFSample; }
namespace renderer { class ParamArray; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// Base of the subsurface scattering models: light that enters a surface at one point
// and leaves it at another. A BSSRDF declares its inputs in its model's constructor;
// its factory creates it and an assembly's BSSRDF container owns it.
//
// At each shading point the caller has the inputs evaluated into a block of the
// thread's arena (evaluate_inputs, which calls prepare_inputs) and passes that block
// to sample and evaluate while the arena still holds it. The entity is read-only while
// rendering, so those calls run on every rendering thread at once; they never
// allocate outside the arena and never throw except "out of arena memory".
//

class BSSRDF
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    BSSRDF(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    // The size of the evaluated input block; by default the input array's.
    virtual std::size_t compute_input_data_size() const;

    // The inputs evaluated at the point's first texture coordinates into a block of
    // the thread's arena, completed by prepare_inputs(). Throws foundation::Exception
    // "out of arena memory" when the block does not fit.
    virtual void* evaluate_inputs(
        const ShadingContext&           shading_context,
        const ShadingPoint&             shading_point) const;

    // Derives per-point values into the evaluated block; by default nothing.
    virtual void prepare_inputs(
        foundation::Arena&              arena,
        const ShadingPoint&             shading_point,
        void*                           data) const;

    // Chooses the point where light enters for light leaving the outgoing point in the
    // outgoing direction, fills the BSSRDF sample (whose modes the caller set) and the
    // BSDF sample at that point. False when there is no sample.
    virtual bool sample(
        const ShadingContext&           shading_context,
        SamplingContext&                sampling_context,
        const void*                     data,
        const ShadingPoint&             outgoing_point,
        const foundation::Vector3f&     outgoing_dir,
        BSSRDFSample&                   bssrdf_sample,
        BSDFSample&                     bsdf_sample) const = 0;

    // The BSSRDF value between the two points and directions.
    virtual void evaluate(
        const void*                     data,
        const ShadingPoint&             outgoing_point,
        const foundation::Vector3f&     outgoing_dir,
        const ShadingPoint&             incoming_point,
        const foundation::Vector3f&     incoming_dir,
        const int                       modes,
        DynamicSpectrum31f&             value) const = 0;

    // The index of refraction outside the surface over ior: outside is the ray's
    // current medium on a front-side hit, its previous one on a back-side hit, 1 when
    // there is none.
    static float compute_eta(const ShadingPoint& shading_point, const float ior);

    // The distribution over the channels of the current spectrum mode proportional to
    // src, its last cdf entry exactly 1. A source whose sum is not positive (or not
    // finite) has none: pdf and cdf are zero and the result is false, and callers then
    // let the BSSRDF contribute nothing.
    static bool build_cdf_and_pdf(
        const DynamicSpectrum31f&       src,
        DynamicSpectrum31f&             cdf,
        DynamicSpectrum31f&             pdf);

    // The first channel whose cdf entry is greater than u.
    static std::size_t sample_cdf(const DynamicSpectrum31f& cdf, const float u);

  protected:
    ~BSSRDF() override;
};

}   // namespace renderer
