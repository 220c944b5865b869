#pragma once

#include "foundation/math/population.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace renderer {
namespace estimate_test {

// A Monte Carlo estimate and its standard error.
struct Estimate
{
    double  m_mean;
    double  m_standard_error;

    // Within four standard errors (and a rounding margin relative to the expected value)
    // of the expected value: a correct estimator fails this less than once in 15,000 runs.
    bool agrees_with(const double expected, const double relative_margin = 1.0e-6) const
    {
        return std::abs(m_mean - expected) <= 4.0 * m_standard_error + relative_margin * std::abs(expected);
    }

    std::string describe() const
    {
        return std::to_string(m_mean) + " +/- " + std::to_string(m_standard_error);
    }
};

// The mean of the values, taken as independent estimates of the same value, and its
// standard error.
inline Estimate estimate(const foundation::Population<double>& values)
{
    return Estimate{ values.get_mean(), values.get_dev() / std::sqrt(static_cast<double>(values.get_size())) };
}

// The mean of count values of one_sample() and its standard error.
template <typename OneSample>
Estimate estimate(const std::size_t count, OneSample&& one_sample)
{
    foundation::Population<double> values;
    for (std::size_t i = 0; i < count; ++i)
        values.insert(static_cast<double>(one_sample()));
    return estimate(values);
}

}   // namespace estimate_test
}   // namespace renderer
