#pragma once

#include "foundation/math/basis.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace renderer {
namespace direction_test {

//
// Statistics of sampled directions against the density that should have produced
// them, shared by the BSDF and EDF harnesses. Directions are binned in the local
// frame of a basis over equal solid angles: bins uniform in the cosine with the
// normal (the local y) and in the azimuth.
//

// Draws a unit world-space direction; false when nothing was drawn.
typedef std::function<bool (foundation::Vector3f& direction)> DirectionSampler;

// The density of a unit world-space direction, per solid angle.
typedef std::function<float (const foundation::Vector3f& direction)> DirectionDensity;

// Q(a, x), the regularized upper incomplete gamma function.
double regularized_gamma_q(const double a, const double x);

class DirectionBinning
{
  public:
    DirectionBinning(
        const foundation::Basis3f&  basis,
        const std::size_t           cos_bins,
        const std::size_t           phi_bins);

    std::size_t size() const;

    std::size_t bin(const foundation::Vector3f& direction) const;

    // The integral of the density over each bin, by the midpoint rule on a grid of
    // cos_sub x phi_sub cells per bin. The grid is fine along the cosine, across which
    // the densities of emitters and lobes change abruptly.
    std::vector<double> integrate(
        const DirectionDensity&     density,
        const std::size_t           cos_sub = 256,
        const std::size_t           phi_sub = 4) const;

  private:
    const foundation::Basis3f   m_basis;
    const std::size_t           m_cos_bins;
    const std::size_t           m_phi_bins;
};

// The integral of the density over the sphere.
double integrate_density(const foundation::Basis3f& basis, const DirectionDensity& density);

struct ChiSquareResult
{
    double          m_statistic;
    std::size_t     m_degrees_of_freedom;
    double          m_p_value;

    std::string describe() const;
};

// Pearson's test of sample_count drawn directions against the counts the density
// predicts (integrated with cos_sub cells along the cosine and phi_sub across the
// azimuth per bin; lobes narrow in azimuth, such as glossy reflections at grazing
// angles, need more than the default); bins expecting fewer than 5 samples are
// pooled, and draws that give no direction count where the density has no mass.
ChiSquareResult chi_square_test(
    const foundation::Basis3f&  basis,
    const DirectionSampler&     sampler,
    const DirectionDensity&     density,
    const std::size_t           sample_count,
    const std::size_t           cos_sub = 256,
    const std::size_t           phi_sub = 4);

// The local direction at polar angle theta from the normal and azimuth phi, in degrees.
inline foundation::Vector3f local_direction(const float theta, const float phi)
{
    const float t = foundation::deg_to_rad(theta);
    const float p = foundation::deg_to_rad(phi);
    return foundation::Vector3f(std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p));
}

}   // namespace direction_test
}   // namespace renderer
