#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }
namespace renderer { class Source; }

namespace renderer
{

//
// Base of the emission models of materials: the radiance a surface point emits in each
// direction. An EDF declares its inputs in its model's constructor; its factory creates
// it and an assembly's EDF container owns it.
//
// The common parameters are read at every frame begin; between frame begin and frame
// end the EDF is read concurrently by every rendering thread. The model operations are
// const, take the block of evaluated inputs as data, work with unit world-space
// directions pointing away from the surface and the shading basis (normal first), and
// never throw or allocate.
//

class EDF
  : public ConnectableEntity
{
  public:
    enum Flags
    {
        CastIndirectLight = 1 << 0
    };

    static foundation::UniqueID get_class_uid();

    EDF(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    // Reads "cast_indirect_light" and "light_near_start", and warns about a negative
    // light near start and a non-positive importance multiplier; only a failure of the
    // entity's own frame begin fails it.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // Set at frame begin.
    std::uint32_t get_flags() const;
    double get_light_near_start() const;

    // Read from the parameters at each call.
    float get_uncached_importance_multiplier() const;
    double get_uncached_light_near_start() const;

    // An upper bound of the emitted value over the surface, or FLT_MAX when no bound
    // is known.
    virtual float get_uncached_max_contribution() const = 0;

    // The block of the inputs evaluated at the point's texture coordinates, taken from
    // the thread's arena; valid until the arena is rewound. Throws foundation::Exception
    // "out of arena memory" when it does not fit.
    virtual void* evaluate_inputs(
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point) const;

    // When the evaluated inputs are the same at every point (all uniform, evaluated at
    // frame begin), that block, valid until frame end and read in place: the EDF is then
    // evaluated without a shading point. Otherwise null.
    const void* get_uniform_inputs() const;

    // For a model that emits one value in every direction above the shading normal and
    // nothing in the others: that value for the block that get_uniform_inputs() offers,
    // valid until frame end, so that evaluate() reduces to a test of the direction
    // against the shading normal. Null for any other block and for other models.
    const DynamicSpectrum31f* get_uniform_hemisphere_radiance(const void* data) const;

    // An emission direction for the 2D sample s in [0, 1)^2, its radiance and its
    // density per solid angle.
    virtual void sample(
        SamplingContext&            sampling_context,
        const void*                 data,
        const foundation::Vector3f& geometric_normal,
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector2f& s,
        foundation::Vector3f&       outgoing,
        DynamicSpectrum31f&         value,
        float&                      probability) const = 0;

    // The radiance emitted in the direction.
    virtual void evaluate(
        const void*                 data,
        const foundation::Vector3f& geometric_normal,
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector3f& outgoing,
        DynamicSpectrum31f&         value) const = 0;

    // The same and the density with which sample draws the direction.
    virtual void evaluate(
        const void*                 data,
        const foundation::Vector3f& geometric_normal,
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector3f& outgoing,
        DynamicSpectrum31f&         value,
        float&                      probability) const = 0;

    virtual float evaluate_pdf(
        const void*                 data,
        const foundation::Vector3f& geometric_normal,
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector3f& outgoing) const = 0;

  protected:
    ~EDF() override;

    // For models whose inputs are not evaluated from the input array: get_uniform_inputs()
    // then offers nothing.
    void decline_uniform_inputs();

    // What get_uniform_hemisphere_radiance() answers for the block; a null block
    // withdraws the value.
    void set_uniform_hemisphere_radiance(const void* data, const DynamicSpectrum31f* radiance);

    // The largest value of the input's spectrum times the multiplier times 2 to the
    // exposure, from the sources bound to the three named inputs; FLT_MAX unless all
    // three are uniform.
    float get_max_contribution(
        const char*                 input_name,
        const char*                 multiplier_name,
        const char*                 exposure_name) const;

    static float get_max_contribution(
        const Source*               input,
        const Source*               multiplier,
        const Source*               exposure);

    // The uniform value of a scalar source, the largest uniform band of a spectrum
    // source; FLT_MAX for a source that is missing or not uniform.
    static float get_max_contribution_scalar(const Source* source);
    static float get_max_contribution_spectrum(const Source* source);

  private:
    std::uint32_t               m_flags;
    bool                        m_offers_uniform_inputs;
    double                      m_light_near_start;
    const void*                 m_hemisphere_data;
    const DynamicSpectrum31f*   m_hemisphere_radiance;
};


//
// EDF class implementation.
//

inline std::uint32_t EDF::get_flags() const
{
    return m_flags;
}

inline double EDF::get_light_near_start() const
{
    return m_light_near_start;
}

inline const void* EDF::get_uniform_inputs() const
{
    return m_offers_uniform_inputs ? get_inputs().get_uniform_values(DynamicSpectrum31f::s_mode) : nullptr;
}

inline const DynamicSpectrum31f* EDF::get_uniform_hemisphere_radiance(const void* data) const
{
    return data == m_hemisphere_data ? m_hemisphere_radiance : nullptr;
}

}   // namespace renderer
