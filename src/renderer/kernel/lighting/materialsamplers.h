#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/vector.h"

namespace renderer { class BSDF; }
namespace renderer { class DirectShadingComponents; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingRay; }
namespace renderer { class Volume; }

namespace renderer
{

//
// Whatever scatters light at the point being lit, as direct lighting sees it: where
// the point is, how to trace visibility from it, how to sample a scattering direction
// and how to evaluate scattering for a pair of directions. Built on the stack for one
// estimate; never outlives the shading point and input data it refers to.
//

class IMaterialSampler
{
  public:
    virtual ~IMaterialSampler() {}

    // Held by the base, so that direct lighting reads them without a call.
    const foundation::Vector3d& get_point() const;
    const ShadingPoint* get_shading_point() const;
    bool contributes_to_light_sampling() const;

    // The point reached along the direction, with the transmission in front of it.
    virtual const ShadingPoint& trace_full(
        const ShadingContext&               shading_context,
        const foundation::Vector3f&         direction,
        DynamicSpectrum31f&                 transmission) const = 0;

    // The transmission along the direction: 0 when something opaque is hit.
    virtual void trace_simple(
        const ShadingContext&               shading_context,
        const foundation::Vector3f&         direction,
        DynamicSpectrum31f&                 transmission) const = 0;

    // What gets through between the point and the target, along the segment from the
    // point to the target (target minus the point) of the given square length; the
    // transmission is written when the answer is Tracer::Attenuated.
    virtual Tracer::Visibility trace_between(
        const ShadingContext&               shading_context,
        const foundation::Vector3d&         target,
        const foundation::Vector3d&         segment,
        const double                        square_distance,
        DynamicSpectrum31f&                 transmission) const = 0;

    virtual bool sample(
        SamplingContext&                            sampling_context,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        foundation::Dual<foundation::Vector3f>&     incoming,
        DirectShadingComponents&                    value,
        float&                                      pdf) const = 0;

    // The density of sample() for incoming; the value is written when it is positive.
    virtual float evaluate(
        const foundation::Vector3f&         outgoing,
        const foundation::Vector3f&         incoming,
        const int                           light_sampling_modes,
        DirectShadingComponents&            value) const = 0;

  protected:
    // The point is referred to, not copied: it must outlive the sampler.
    IMaterialSampler(
        const foundation::Vector3d&         point,
        const ShadingPoint*                 shading_point,
        const bool                          contributes_to_light_sampling);

  private:
    const foundation::Vector3d*             m_point;
    const ShadingPoint*                     m_shading_point;
    const bool                              m_contributes_to_light_sampling;
};

// The material sampler of a surface hit and its BSDF. It keeps the point's geometric
// normal and shading basis in single precision, as the BSDF takes them. It does not
// contribute to light sampling when its modes are specular alone.
class BSDFSampler
  : public IMaterialSampler
{
  public:
    BSDFSampler(
        const BSDF&                         bsdf,
        const void*                         bsdf_data,
        const int                           bsdf_sampling_modes,
        const ShadingPoint&                 shading_point);

    // The same with the point's normal and basis already converted, as a BSDF sample
    // made for the point holds them.
    BSDFSampler(
        const BSDF&                         bsdf,
        const void*                         bsdf_data,
        const int                           bsdf_sampling_modes,
        const ShadingPoint&                 shading_point,
        const foundation::Vector3f&         geometric_normal,
        const foundation::Basis3f&          shading_basis);

    const ShadingPoint& trace_full(
        const ShadingContext&               shading_context,
        const foundation::Vector3f&         direction,
        DynamicSpectrum31f&                 transmission) const override;

    void trace_simple(
        const ShadingContext&               shading_context,
        const foundation::Vector3f&         direction,
        DynamicSpectrum31f&                 transmission) const override;

    Tracer::Visibility trace_between(
        const ShadingContext&               shading_context,
        const foundation::Vector3d&         target,
        const foundation::Vector3d&         segment,
        const double                        square_distance,
        DynamicSpectrum31f&                 transmission) const override;

    bool sample(
        SamplingContext&                            sampling_context,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        foundation::Dual<foundation::Vector3f>&     incoming,
        DirectShadingComponents&                    value,
        float&                                      pdf) const override;

    float evaluate(
        const foundation::Vector3f&         outgoing,
        const foundation::Vector3f&         incoming,
        const int                           light_sampling_modes,
        DirectShadingComponents&            value) const override;

  private:
    const BSDF&                 m_bsdf;
    const void*                 m_bsdf_data;
    const int                   m_bsdf_sampling_modes;
    const foundation::Vector3f  m_geometric_normal;
    const foundation::Basis3f   m_shading_basis;
    const ShadingPoint&         m_shading_point;
};

// The material sampler of a point at a distance along a ray that crosses a volume: it
// scatters by the volume's phase function, weighted by its scattering coefficient.
class VolumeSampler
  : public IMaterialSampler
{
  public:
    // The distance is in units of the ray's direction; light sampling densities are
    // evaluated from the shading point.
    VolumeSampler(
        const ShadingRay&                   volume_ray,
        const Volume&                       volume,
        const void*                         volume_data,
        const float                         distance,
        const ShadingPoint&                 shading_point);

    const ShadingPoint& trace_full(
        const ShadingContext&               shading_context,
        const foundation::Vector3f&         direction,
        DynamicSpectrum31f&                 transmission) const override;

    void trace_simple(
        const ShadingContext&               shading_context,
        const foundation::Vector3f&         direction,
        DynamicSpectrum31f&                 transmission) const override;

    Tracer::Visibility trace_between(
        const ShadingContext&               shading_context,
        const foundation::Vector3d&         target,
        const foundation::Vector3d&         segment,
        const double                        square_distance,
        DynamicSpectrum31f&                 transmission) const override;

    bool sample(
        SamplingContext&                            sampling_context,
        const foundation::Dual<foundation::Vector3d>& outgoing,
        foundation::Dual<foundation::Vector3f>&     incoming,
        DirectShadingComponents&                    value,
        float&                                      pdf) const override;

    float evaluate(
        const foundation::Vector3f&         outgoing,
        const foundation::Vector3f&         incoming,
        const int                           light_sampling_modes,
        DirectShadingComponents&            value) const override;

  private:
    const ShadingRay&           m_volume_ray;
    const Volume&               m_volume;
    const void*                 m_volume_data;
    const float                 m_distance;
    const ShadingPoint&         m_shading_point;
    const foundation::Vector3d  m_point;        // the base refers to it
};

// Single-precision copies of double-precision shading quantities.
foundation::Basis3f to_float_basis(const foundation::Basis3d& basis);
foundation::Dual<foundation::Vector3f> to_float_dual(const foundation::Dual<foundation::Vector3d>& v);


//
// Implementation.
//

inline IMaterialSampler::IMaterialSampler(
    const foundation::Vector3d&         point,
    const ShadingPoint*                 shading_point,
    const bool                          contributes_to_light_sampling)
  : m_point(&point)
  , m_shading_point(shading_point)
  , m_contributes_to_light_sampling(contributes_to_light_sampling)
{
}

inline const foundation::Vector3d& IMaterialSampler::get_point() const
{
    return *m_point;
}

inline const ShadingPoint* IMaterialSampler::get_shading_point() const
{
    return m_shading_point;
}

inline bool IMaterialSampler::contributes_to_light_sampling() const
{
    return m_contributes_to_light_sampling;
}

inline BSDFSampler::BSDFSampler(
    const BSDF&                         bsdf,
    const void*                         bsdf_data,
    const int                           bsdf_sampling_modes,
    const ShadingPoint&                 shading_point,
    const foundation::Vector3f&         geometric_normal,
    const foundation::Basis3f&          shading_basis)
  : IMaterialSampler(shading_point.get_point(), &shading_point, bsdf_sampling_modes != ScatteringMode::Specular)
  , m_bsdf(bsdf)
  , m_bsdf_data(bsdf_data)
  , m_bsdf_sampling_modes(bsdf_sampling_modes)
  , m_geometric_normal(geometric_normal)
  , m_shading_basis(shading_basis)
  , m_shading_point(shading_point)
{
}

inline foundation::Basis3f to_float_basis(const foundation::Basis3d& basis)
{
    return
        foundation::Basis3f(
            foundation::Vector3f(basis.get_normal()),
            foundation::Vector3f(basis.get_tangent_u()),
            foundation::Vector3f(basis.get_tangent_v()));
}

inline foundation::Dual<foundation::Vector3f> to_float_dual(const foundation::Dual<foundation::Vector3d>& v)
{
    return v.has_derivatives()
        ? foundation::Dual<foundation::Vector3f>(
              foundation::Vector3f(v.get_value()),
              foundation::Vector3f(v.get_dx()),
              foundation::Vector3f(v.get_dy()))
        : foundation::Dual<foundation::Vector3f>(foundation::Vector3f(v.get_value()));
}

}   // namespace renderer
