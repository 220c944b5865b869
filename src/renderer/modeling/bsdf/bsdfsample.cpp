/*
 * Derives the screen-space derivatives of the sampled incoming direction from those of the
 * outgoing one. Both the reflected and the transmitted path get the normal's derivatives first,
 * then set the incoming ones, then widen them by the sampling density. The surface derivatives,
 * incoming direction and probability must therefore be set beforehand, and a later set_incoming()
 * discards the result.
 */
#include "renderer/modeling/bsdf/bsdfsample.h"

#include "renderer/modeling/bsdf/bsdf.h"

#include <algorithm>
#include <cmath>

using namespace foundation;

namespace renderer
{

void BSDFSample::set_surface_derivatives(const SurfaceDerivatives& derivatives)
{
    m_surface_derivatives = derivatives;
}

void BSDFSample::compute_reflected_derivatives()
{
    Vector3f dndx, dndy;
    float ddndx, ddndy;
    compute_normal_derivatives(dndx, dndy, ddndx, ddndy);

    const Vector3f& n = m_shading_basis.get_normal();
    const Vector3f& o = m_outgoing.get_value();
    const float dot_on = dot(o, n);

    // Differentiates the mirror formula 2 (o.n) n - o. On a flat surface with n = (0, 1, 0), an
    // outgoing derivative of (0.1, 0.2, 0) gives ddndx = 0.2 and an incoming derivative of (-0.1,
    // 0.2, 0).
    m_incoming.set_derivatives(
        2.0f * (ddndx * n + dot_on * dndx) - m_outgoing.get_dx(),
        2.0f * (ddndy * n + dot_on * dndy) - m_outgoing.get_dy());

    // DiracDelta is a marker, not a density, so no width can be derived from it.
    if (m_probability != BSDF::DiracDelta)
        apply_pdf_differentials_heuristic();
}

void BSDFSample::compute_transmitted_derivatives(const float eta)
{
    const Vector3f& n = m_shading_basis.get_normal();
    const float cos_i = dot(m_incoming.get_value(), n);

    // The refraction's derivatives divide by this cosine.
    if (cos_i == 0.0f)
        return;

    Vector3f dndx, dndy;
    float ddndx, ddndy;
    compute_normal_derivatives(dndx, dndy, ddndx, ddndy);

    const float cos_o = -dot(m_outgoing.get_value(), n);
    const float k = eta - eta * eta * cos_o / cos_i;
    const float mu = eta * cos_o - cos_i;

    m_incoming.set_derivatives(
        eta * m_outgoing.get_dx() - (k * ddndx * n + mu * dndx),
        eta * m_outgoing.get_dy() - (k * ddndy * n + mu * dndy));

    if (m_probability != BSDF::DiracDelta)
        apply_pdf_differentials_heuristic();
}

void BSDFSample::apply_pdf_differentials_heuristic()
{
    // The probability must be positive, as zero makes this length infinite. A probability of 4
    // gives 0.0625: a derivative of length 0.01 is scaled by 6.25, one of length 0.5 is kept.
    const float min_length = 1.0f / (8.0f * std::sqrt(m_probability));

    const auto widen = [min_length](const Vector3f& d)
    {
        const float length = norm(d);
        return length > 0.0f ? d * (std::max(length, min_length) / length) : d;
    };

    m_incoming.set_derivatives(widen(m_incoming.get_dx()), widen(m_incoming.get_dy()));
}

void BSDFSample::compute_normal_derivatives(
    Vector3f&                   dndx,
    Vector3f&                   dndy,
    float&                      ddndx,
    float&                      ddndy) const
{
    const SurfaceDerivatives& s = m_surface_derivatives;

    // Chain rule through the texture coordinates, summed in double precision before narrowing to
    // float.
    dndx = Vector3f(static_cast<double>(s.m_dudx) * s.m_dndu + static_cast<double>(s.m_dvdx) * s.m_dndv);
    dndy = Vector3f(static_cast<double>(s.m_dudy) * s.m_dndu + static_cast<double>(s.m_dvdy) * s.m_dndv);

    const Vector3f& n = m_shading_basis.get_normal();
    const Vector3f& o = m_outgoing.get_value();

    // Product rule on dot(o, n); where the normal is constant only the second term remains.
    ddndx = dot(o, dndx) + dot(m_outgoing.get_dx(), n);
    ddndy = dot(o, dndy) + dot(m_outgoing.get_dy(), n);
}

}   // namespace renderer
