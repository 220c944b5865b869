#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace foundation
{

//
// Running statistics of a series of values: count, minimum, maximum, mean and the sum
// of squared deviations from the mean (Welford's method).
//

template <typename T>
class Population
{
  public:
    using ValueType = T;

    Population()
      : m_size(0)
      , m_min(std::numeric_limits<T>::max())
      , m_max(std::numeric_limits<T>::lowest())
      , m_mean(0.0)
      , m_s(0.0)
    {
    }

    void insert(const T value)
    {
        ++m_size;

        if (value < m_min) m_min = value;
        if (value > m_max) m_max = value;

        const double x = static_cast<double>(value);
        const double delta = x - m_mean;
        m_mean += delta / static_cast<double>(m_size);
        m_s += delta * (x - m_mean);
    }

    // The value inserted count times; a count of 0 inserts nothing.
    void insert(const T value, const std::uint64_t count)
    {
        if (count == 0)
            return;

        Population other;
        other.m_size = count;
        other.m_min = value;
        other.m_max = value;
        other.m_mean = static_cast<double>(value);
        merge(other);
    }

    void merge(const Population& other)
    {
        if (other.m_min < m_min) m_min = other.m_min;
        if (other.m_max > m_max) m_max = other.m_max;

        const double m = static_cast<double>(m_size);
        const double n = static_cast<double>(other.m_size);
        const double mean = m_size + other.m_size > 0 ? (m * m_mean + n * other.m_mean) / (m + n) : 0.0;

        // A side without values contributes nothing.
        double s = 0.0;
        if (m_size > 0)
            s += m * (m_s / m + square(m_mean - mean));
        if (other.m_size > 0)
            s += n * (other.m_s / n + square(other.m_mean - mean));

        m_size += other.m_size;
        m_mean = mean;
        m_s = s;
    }

    std::uint64_t get_size() const  { return m_size; }

    // 0 while the population is empty.
    T get_min() const               { return m_size > 0 ? m_min : T(0); }
    T get_max() const               { return m_size > 0 ? m_max : T(0); }

    double get_mean() const         { return m_mean; }

    // Standard deviation; 0 while the population is empty.
    double get_dev() const
    {
        return m_size > 0 ? std::sqrt(m_s / static_cast<double>(m_size)) : 0.0;
    }

  private:
    std::uint64_t   m_size;
    T               m_min;
    T               m_max;
    double          m_mean;
    double          m_s;

    static double square(const double x) { return x * x; }
};

}   // namespace foundation
