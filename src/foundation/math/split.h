#pragma once

#include <cstddef>

namespace foundation
{

// A splitting plane perpendicular to one axis: the axis and the plane's coordinate on it.
template <typename T>
struct Split
{
    using ValueType = T;

    std::size_t m_dimension;
    T           m_abscissa;

    Split() = default;

    Split(const std::size_t dimension, const T abscissa)
      : m_dimension(dimension)
      , m_abscissa(abscissa)
    {
    }
};

}   // namespace foundation
