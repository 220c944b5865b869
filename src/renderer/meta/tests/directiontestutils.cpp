/*
 * Checks a direction sampler against its density by counting samples in equal solid-angle bins and
 * comparing them with integrated expectations. The binning class serves both sides: one method
 * maps a drawn direction to a bin index, the other integrates the density into the same index
 * layout, and the two must stay in step. The chi-square test combines them and turns its statistic
 * into a p-value through the incomplete gamma function.
 */
#include "renderer/meta/tests/directiontestutils.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace renderer {
namespace direction_test {

// Uses a series below x = a + 1 and a continued fraction above, each where it converges quickly; a
// must be positive. For a = 1 and x = 1 the series sums 1 + 1/2 + 1/6 + ... to about 1.718, the
// prefix is exp(-1), and the result is 1 - 0.632 = 0.368.
double regularized_gamma_q(const double a, const double x)
{
    if (x <= 0.0)
        return 1.0;

    // Working with logarithms keeps the power and the gamma function from overflowing for large
    // arguments.
    const double log_prefix = -x + a * std::log(x) - std::lgamma(a);

    if (x < a + 1.0)
    {
        // Series of the lower function.
        double term = 1.0 / a;
        double sum = term;

        for (int n = 1; n < 10000 && std::abs(term) > std::abs(sum) * 1.0e-15; ++n)
        {
            term *= x / (a + n);
            sum += term;
        }

        return 1.0 - sum * std::exp(log_prefix);
    }

    // Continued fraction, by Lentz's method.
    const double tiny = 1.0e-300;
    double b = x + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;

    for (int i = 1; i < 10000; ++i)
    {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        // A denominator close to zero is replaced by a tiny value so that the divisions stay
        // finite.
        if (std::abs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::abs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::abs(delta - 1.0) < 1.0e-15)
            break;
    }

    return std::exp(log_prefix) * h;
}

DirectionBinning::DirectionBinning(
    const foundation::Basis3f&  basis,
    const std::size_t           cos_bins,
    const std::size_t           phi_bins)
  : m_basis(basis)
  , m_cos_bins(cos_bins)
  , m_phi_bins(phi_bins)
{
}

std::size_t DirectionBinning::size() const
{
    return m_cos_bins * m_phi_bins;
}

std::size_t DirectionBinning::bin(const foundation::Vector3f& direction) const
{
    const foundation::Vector3f local = m_basis.transform_to_local(direction);
    // Rounding in the basis transform can push the cosine slightly outside [-1, 1].
    const double cos_theta = foundation::clamp(static_cast<double>(local.y), -1.0, 1.0);
    double phi = std::atan2(static_cast<double>(local.z), static_cast<double>(local.x));
    if (phi < 0.0)
        phi += foundation::TwoPi<double>();

    // The min keeps the upper edge in the last bin. With 16 x 32 bins, the normal itself has
    // cosine 1, which gives 16 and is lowered to 15; its azimuth is 0, so the index is 15 * 32 + 0
    // = 480.
    const std::size_t i = std::min(m_cos_bins - 1, static_cast<std::size_t>((cos_theta + 1.0) * 0.5 * m_cos_bins));
    const std::size_t j = std::min(m_phi_bins - 1, static_cast<std::size_t>(phi / foundation::TwoPi<double>() * m_phi_bins));

    return i * m_phi_bins + j;
}

std::vector<double> DirectionBinning::integrate(
    const DirectionDensity&     density,
    const std::size_t           cos_sub,
    const std::size_t           phi_sub) const
{
    std::vector<double> integrals(size(), 0.0);

    const double dcos = 2.0 / (m_cos_bins * cos_sub);
    const double dphi = foundation::TwoPi<double>() / (m_phi_bins * phi_sub);

    // The azimuths are the same on every ring.
    std::vector<double> cos_phi(m_phi_bins * phi_sub), sin_phi(m_phi_bins * phi_sub);
    for (std::size_t j = 0; j < cos_phi.size(); ++j)
    {
        cos_phi[j] = std::cos((j + 0.5) * dphi);
        sin_phi[j] = std::sin((j + 0.5) * dphi);
    }

    for (std::size_t i = 0; i < m_cos_bins * cos_sub; ++i)
    {
        const double cos_theta = -1.0 + (i + 0.5) * dcos;
        const double sin_theta = std::sqrt(std::max(0.0, 1.0 - cos_theta * cos_theta));

        for (std::size_t j = 0; j < m_phi_bins * phi_sub; ++j)
        {
            const foundation::Vector3f local(
                static_cast<float>(cos_phi[j] * sin_theta),
                static_cast<float>(cos_theta),
                static_cast<float>(sin_phi[j] * sin_theta));

            // The integer divisions map a fine cell back to its bin, in the layout used by bin().
            // Since solid angle is dcos * dphi, no sine factor is needed.
            integrals[(i / cos_sub) * m_phi_bins + j / phi_sub] +=
                density(m_basis.transform_to_parent(local)) * dcos * dphi;
        }
    }

    return integrals;
}

double integrate_density(const foundation::Basis3f& basis, const DirectionDensity& density)
{
    // This makes 16 * 512 = 8192 steps along the cosine and 16 * 8 = 128 around the azimuth, so
    // the density is called about a million times.
    const std::vector<double> integrals = DirectionBinning(basis, 16, 16).integrate(density, 512, 8);

    double sum = 0.0;
    for (const double x : integrals)
        sum += x;

    return sum;
}

std::string ChiSquareResult::describe() const
{
    std::ostringstream text;
    text << "chi-square " << m_statistic << " with " << m_degrees_of_freedom
         << " degrees of freedom, p-value " << m_p_value;
    return text.str();
}

ChiSquareResult chi_square_test(
    const foundation::Basis3f&  basis,
    const DirectionSampler&     sampler,
    const DirectionDensity&     density,
    const std::size_t           sample_count,
    const std::size_t           cos_sub,
    const std::size_t           phi_sub)
{
    const DirectionBinning binning(basis, 16, 32);

    // The extra last slot counts draws that gave no direction.
    std::vector<double> observed(binning.size() + 1, 0.0);
    for (std::size_t k = 0; k < sample_count; ++k)
    {
        foundation::Vector3f direction;
        observed[sampler(direction) ? binning.bin(direction) : binning.size()] += 1.0;
    }

    std::vector<double> expected = binning.integrate(density, cos_sub, phi_sub);
    double mass = 0.0;
    for (double& e : expected)
    {
        // The mass is summed before the integral is scaled to a sample count.
        mass += e;
        e *= sample_count;
    }
    // Matches the extra slot in observed: a mass of 0.9 over 50000 samples expects 5000 empty
    // draws. Integration error can take the mass just above 1, hence the max.
    expected.push_back(std::max(0.0, 1.0 - mass) * sample_count);

    ChiSquareResult result{ 0.0, 0, 1.0 };
    double pooled_observed = 0.0, pooled_expected = 0.0;
    std::size_t cells = 0;

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // The chi-square distribution is a poor approximation for cells with small expected
        // counts, so these are merged into one.
        if (expected[i] < 5.0)
        {
            pooled_observed += observed[i];
            pooled_expected += expected[i];
            continue;
        }

        const double d = observed[i] - expected[i];
        result.m_statistic += d * d / expected[i];
        ++cells;
    }

    if (pooled_expected > 0.0)
    {
        const double d = pooled_observed - pooled_expected;
        result.m_statistic += d * d / pooled_expected;
        ++cells;
    }
    else if (pooled_observed > 0.0)
    {
        // Samples where the density says there can be none.
        result.m_statistic = HUGE_VAL;
        result.m_p_value = 0.0;
        result.m_degrees_of_freedom = cells;
        return result;
    }

    // The counts share a fixed total, which costs one degree of freedom. At least 1 is kept, so
    // the gamma function gets a positive a.
    result.m_degrees_of_freedom = cells > 1 ? cells - 1 : 1;
    result.m_p_value = regularized_gamma_q(0.5 * result.m_degrees_of_freedom, 0.5 * result.m_statistic);

    return result;
}

}   // namespace direction_test
}   // namespace renderer
