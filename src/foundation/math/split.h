#pragma once

#include <cstddef>

namespace foundation
{

// A plane orthogonal to one axis: the axis and the coordinate along it.
template <typename T>
class Split
{
  public:
    using ValueType = T;

    std::size_t     m_dimension;
    T               m_abscissa;

    // Members are left uninitialized.
    Split() = default;

    Split(const std::size_t dimension, const T abscissa)
      : m_dimension(dimension)
      , m_abscissa(abscissa)
    {
    }
};

}   // namespace foundation
