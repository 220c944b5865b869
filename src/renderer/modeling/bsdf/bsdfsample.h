#pragma once

#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/vector.h"

#include <new>

namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// The record that a caller fills with a point and an outgoing direction, hands to
// BSDF::sample, and reads back with the sampled incoming direction, its probability,
// its scattering mode and the BSDF value. Directions are unit world-space vectors
// pointing away from the surface, with their screen-space derivatives when present.
//
// The differentials of the incoming direction come from those of the outgoing one,
// mirrored or refracted about the shading normal, whose own screen-space derivatives
// are made from the surface derivatives given with set_surface_derivatives() (zero,
// a flat surface, until then).
//
// A plain value owned by the thread that shades the point; nothing allocates.
//

class BSDFSample
{
  public:
    // What the normal derivatives are made of: the world-space derivatives of the
    // shading normal with respect to the surface parameters (zero without per-vertex
    // normals) and the screen-space derivatives of the texture coordinates.
    struct SurfaceDerivatives
    {
        foundation::Vector3d    m_dndu;
        foundation::Vector3d    m_dndv;
        float                   m_dudx;
        float                   m_dvdx;
        float                   m_dudy;
        float                   m_dvdy;
    };

    const ShadingPoint*                 m_shading_point;            // not owned; may be null
    foundation::Vector3f                m_geometric_normal;
    foundation::Basis3f                 m_shading_basis;
    foundation::Dual<foundation::Vector3f> m_outgoing;
    foundation::Dual<foundation::Vector3f> m_incoming;
    DirectShadingComponents             m_value;
    AOVComponents                       m_aov_components;
    float                               m_min_roughness;
    ScatteringMode::Mode                m_mode;
    float                               m_probability;
    bool                                m_smooth;                   // drawn from a glossy lobe as narrow as a microfacet lobe at its floor, which scatters as a specular one does

    // Mode none, probability 0, zero value, AOV components and min roughness, not smooth.
    BSDFSample(
        const ShadingPoint*                             shading_point,
        const foundation::Vector3f&                     geometric_normal,
        const foundation::Basis3f&                      shading_basis,
        const foundation::Dual<foundation::Vector3f>&   outgoing);

    void set_surface_derivatives(const SurfaceDerivatives& derivatives);

    // The incoming direction, without derivatives.
    void set_incoming(const foundation::Vector3f& incoming);

    // The derivatives of a mirror reflection about the shading normal, widened by the
    // probability unless it is BSDF::DiracDelta. Without outgoing derivatives the
    // incoming ones are left as they are.
    void compute_reflected_differentials();

    // The same for a refraction; eta is the index of refraction on the outgoing side
    // over the one on the incoming side. A refracted direction in the tangent plane
    // gets no derivatives.
    void compute_transmitted_differentials(const float eta);

    // Stretches each incoming derivative to at least 1 / (8 sqrt(probability)) and
    // marks them present; a zero derivative, which has no direction, stays zero.
    void apply_pdf_differentials_heuristic();

    // The screen-space derivatives of the shading normal, and those of the dot
    // product of the outgoing direction with it.
    void compute_normal_derivatives(
        foundation::Vector3f&                           dndx,
        foundation::Vector3f&                           dndy,
        float&                                          ddndx,
        float&                                          ddndy) const;

  private:
    SurfaceDerivatives                  m_surface_derivatives;

    // The two above for an outgoing direction with derivatives. Out of line: most
    // paths carry none, and only test for them.
    void compute_reflected_derivatives();
    void compute_transmitted_derivatives(const float eta);
};


//
// BSDFSample class implementation.
//

inline BSDFSample::BSDFSample(
    const ShadingPoint*                             shading_point,
    const foundation::Vector3f&                     geometric_normal,
    const foundation::Basis3f&                      shading_basis,
    const foundation::Dual<foundation::Vector3f>&   outgoing)
  : m_shading_point(shading_point)
  , m_geometric_normal(geometric_normal)
  , m_shading_basis(shading_basis)
  , m_outgoing(outgoing)
  , m_incoming(foundation::Vector3f(0.0f))
  , m_min_roughness(0.0f)
  , m_mode(ScatteringMode::None)
  , m_probability(0.0f)
  , m_smooth(false)
  , m_surface_derivatives{ foundation::Vector3d(0.0), foundation::Vector3d(0.0), 0.0f, 0.0f, 0.0f, 0.0f }
{
}

inline void BSDFSample::compute_reflected_differentials()
{
    if (m_outgoing.has_derivatives())
        compute_reflected_derivatives();
}

inline void BSDFSample::compute_transmitted_differentials(const float eta)
{
    if (m_outgoing.has_derivatives())
        compute_transmitted_derivatives(eta);
}

// Built in place: a direction built apart and copied in is read back across
// stores of other widths, which the store buffer cannot forward.
inline void BSDFSample::set_incoming(const foundation::Vector3f& incoming)
{
    new (&m_incoming) foundation::Dual<foundation::Vector3f>(incoming);
}

}   // namespace renderer
