#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

#include <cstddef>

namespace foundation { class Arena; }
namespace renderer { class BSDFSample; }
namespace renderer { class DirectShadingComponents; }
namespace renderer { class ParamArray; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// Base of the surface scattering models. A BSDF declares its inputs in its model's
// constructor; its factory creates it and an assembly's BSDF container owns it.
// The type says into which hemispheres the model scatters, the modes mask which
// renderer::ScatteringMode kinds it can produce; both are fixed at construction.
//
// At each shading point the caller has the inputs evaluated into a block of the
// thread's arena and passes that block as data to sample, evaluate and evaluate_pdf.
// Those are const and run on every rendering thread at once; they never throw and
// never allocate. Directions are unit world-space vectors pointing away from the
// surface: outgoing towards the viewer or the previous path vertex, incoming towards
// the light or the next vertex. The shading basis has the shading normal first.
// adjoint is true when the caller traces from a light; modes is the mask of the
// scattering modes the caller accepts. Models return values without the cosine
// factor; BSDFWrapper applies it when cosine_mult asks for it.
//

class BSDF
  : public ConnectableEntity
{
  public:
    enum Type
    {
        Reflective      = 1 << 0,
        Transmissive    = 1 << 1
    };

    // The probability of a sample drawn from a Dirac distribution.
    static const float DiracDelta;

    static foundation::UniqueID get_class_uid();

    BSDF(
        const char*                     name,
        const Type                      type,
        const int                       modes,
        const ParamArray&               params);

    virtual const char* get_model() const = 0;

    Type get_type() const;
    int get_modes() const;

    // The size of the evaluated input block; by default the input array's.
    virtual std::size_t compute_input_data_size() const;

    // The block of the inputs evaluated at the point's texture coordinates, taken from
    // the thread's arena and completed by prepare_inputs(); valid until the arena is
    // rewound. Throws foundation::Exception "out of arena memory" when it does not fit.
    virtual void* evaluate_inputs(
        const ShadingContext&           shading_context,
        const ShadingPoint&             shading_point) const;

    // When the evaluated block is the same at every point (all inputs uniform, evaluated
    // at frame begin) and the model derives nothing from the point, that block, valid
    // until frame end and read in place. Otherwise null.
    const void* get_uniform_inputs() const;

    // Derives per-point values into the evaluated block; by default nothing.
    virtual void prepare_inputs(
        foundation::Arena&              arena,
        const ShadingPoint&             shading_point,
        void*                           data) const;

    // Draws an incoming direction for the sample's outgoing one. On return the
    // sample's mode is ScatteringMode::None when nothing was sampled; otherwise its
    // mode, probability, incoming direction and value are set.
    virtual void sample(
        SamplingContext&                sampling_context,
        const void*                     data,
        const bool                      adjoint,
        const bool                      cosine_mult,
        const int                       modes,
        BSDFSample&                     sample) const = 0;

    // The density with which sample would draw incoming, or 0 when the pair does not
    // scatter. The value is written only when the result is positive: callers pass a
    // zeroed value.
    virtual float evaluate(
        const void*                     data,
        const bool                      adjoint,
        const bool                      cosine_mult,
        const foundation::Vector3f&     geometric_normal,
        const foundation::Basis3f&      shading_basis,
        const foundation::Vector3f&     outgoing,
        const foundation::Vector3f&     incoming,
        const int                       modes,
        DirectShadingComponents&        value) const = 0;

    // The same density, without the value.
    virtual float evaluate_pdf(
        const void*                     data,
        const bool                      adjoint,
        const foundation::Vector3f&     geometric_normal,
        const foundation::Basis3f&      shading_basis,
        const foundation::Vector3f&     outgoing,
        const foundation::Vector3f&     incoming,
        const int                       modes) const = 0;

    // The index of refraction of the medium the BSDF bounds; by default 1.
    virtual float sample_ior(
        SamplingContext&                sampling_context,
        const void*                     data) const;

    // The fraction of light that survives the distance inside that medium; by default
    // all of it.
    virtual void compute_absorption(
        const void*                     data,
        const float                     distance,
        DynamicSpectrum31f&             absorption) const;

    // Whether the model is a smooth interface, or one whose glossy lobe is the narrowest
    // it has, at every point, as its inputs are bound (false where they vary): light
    // tracing, which reaches the camera through the BSDF's value, next to never finds
    // what lies behind it. By default false.
    virtual bool is_near_smooth_interface() const;

  protected:
    ~BSDF() override;

    // For models whose prepare_inputs() derives nothing: get_uniform_inputs() then
    // offers the uniform block.
    void offer_uniform_inputs();

  private:
    const Type  m_type;
    const int   m_modes;
    bool        m_offers_uniform_inputs;
};


//
// BSDF class implementation.
//

inline BSDF::Type BSDF::get_type() const
{
    return m_type;
}

inline int BSDF::get_modes() const
{
    return m_modes;
}

inline const void* BSDF::get_uniform_inputs() const
{
    return m_offers_uniform_inputs ? get_inputs().get_uniform_values(DynamicSpectrum31f::s_mode) : nullptr;
}

}   // namespace renderer
