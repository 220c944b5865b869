#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

#include <cstddef>

namespace foundation { class Arena; }
namespace renderer { class ParamArray; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingRay; }

namespace renderer
{

//
// Base of the participating media that materials name: how much light a medium
// absorbs and scatters per unit length, and in which directions it scatters. A volume
// declares its inputs in its model's constructor; its factory creates it and an
// assembly's volume container owns it.
//
// Per use, evaluate_inputs() writes the inputs into a block of the thread's arena and
// the caller then calls prepare_inputs() on it; every query reads that block. Volumes
// are shared read-only by all rendering threads during a frame. Distances are in units
// of the ray's direction vector; spectra are over the bands of the thread's spectrum
// mode.
//

class Volume
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    Volume(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    // True when the medium's coefficients are the same everywhere.
    virtual bool is_homogeneous() const = 0;

    // Size of the block that evaluate_inputs() fills.
    virtual std::size_t compute_input_data_size() const;

    // Evaluates the uniform inputs into a new block of the shading context's arena;
    // throws foundation::Exception "out of arena memory" when it does not fit. Does not
    // call prepare_inputs().
    virtual void* evaluate_inputs(
        const ShadingContext&       shading_context,
        const ShadingRay&           volume_ray) const;

    // Derives what the queries read from the evaluated inputs; the base does nothing.
    virtual void prepare_inputs(
        foundation::Arena&          arena,
        const ShadingRay&           volume_ray,
        void*                       data) const;

    // Draws the direction in which light arriving along the ray scatters at the
    // distance; returns its density per solid angle.
    virtual float sample(
        SamplingContext&            sampling_context,
        const void*                 data,
        const ShadingRay&           volume_ray,
        const float                 distance,
        foundation::Vector3f&       incoming) const = 0;

    // The phase function value (its own density) for the incoming direction.
    virtual float evaluate(
        const void*                 data,
        const ShadingRay&           volume_ray,
        const float                 distance,
        const foundation::Vector3f& incoming) const = 0;

    // Transmission from the ray's origin to the distance.
    virtual void evaluate_transmission(
        const void*                 data,
        const ShadingRay&           volume_ray,
        const float                 distance,
        DynamicSpectrum31f&         spectrum) const = 0;

    // Transmission over the whole ray, from tmin to tmax; 0 for an unbounded ray.
    virtual void evaluate_transmission(
        const void*                 data,
        const ShadingRay&           volume_ray,
        DynamicSpectrum31f&         spectrum) const = 0;

    virtual void scattering_coefficient(
        const void*                 data,
        const ShadingRay&           volume_ray,
        const float                 distance,
        DynamicSpectrum31f&         spectrum) const = 0;

    virtual const DynamicSpectrum31f& scattering_coefficient(
        const void*                 data,
        const ShadingRay&           volume_ray) const = 0;

    virtual void absorption_coefficient(
        const void*                 data,
        const ShadingRay&           volume_ray,
        const float                 distance,
        DynamicSpectrum31f&         spectrum) const = 0;

    virtual const DynamicSpectrum31f& absorption_coefficient(
        const void*                 data,
        const ShadingRay&           volume_ray) const = 0;

    virtual void extinction_coefficient(
        const void*                 data,
        const ShadingRay&           volume_ray,
        const float                 distance,
        DynamicSpectrum31f&         spectrum) const = 0;

    virtual const DynamicSpectrum31f& extinction_coefficient(
        const void*                 data,
        const ShadingRay&           volume_ray) const = 0;

  protected:
    ~Volume() override;
};

}   // namespace renderer
