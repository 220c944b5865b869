#pragma once

#include "foundation/math/vector.h"

#include <cstdint>

namespace foundation
{

//
// A direction in 32 bits: the two coordinates of its octahedral projection onto
// [-1, 1]^2, in units of 1/32767. Every pair decodes to a unit vector.
//

class CompressedUnitVector
{
  public:
    CompressedUnitVector() = default;

    // Any nonzero vector; of the four lattice points around its projection, keeps the
    // one that decodes closest to it.
    explicit CompressedUnitVector(const Vector3f& v);

    // The decoded unit vector.
    operator Vector3f() const;

  private:
    std::int16_t m_x;
    std::int16_t m_y;

    static Vector3f decode(const std::int16_t x, const std::int16_t y);
};

// Arrays of them are stored and compared as 4-byte elements.
static_assert(sizeof(CompressedUnitVector) == 4, "a compressed unit vector takes 32 bits");

}   // namespace foundation
