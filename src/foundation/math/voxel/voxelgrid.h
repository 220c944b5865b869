#pragma once

#include "foundation/math/vector.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace foundation
{

//
// Dense 3D grid of voxels holding the same number of channel values each, looked up at
// points of the unit cube by nearest voxel, trilinear or quadratic B-spline
// interpolation. Channels are interleaved, x varies fastest, then y, then z.
//
// The trilinear and quadratic lookups place voxel i at i / (res - 1) along each axis;
// the nearest lookup gives voxel i the interval [i / res, (i + 1) / res). Coordinates
// are clamped to the grid (a NaN coordinate as if it were 0). Lookups only read the grid
// and may run concurrently; filling the grid must not overlap with them.
//

template <typename ValueType, typename CoordType>
class VoxelGrid3
{
  public:
    using PointType = Vector<CoordType, 3>;

    // Every value starts at zero.
    VoxelGrid3(
        const std::size_t   xres,
        const std::size_t   yres,
        const std::size_t   zres,
        const std::size_t   channel_count);

    std::size_t get_xres() const            { return m_xres; }
    std::size_t get_yres() const            { return m_yres; }
    std::size_t get_zres() const            { return m_zres; }
    std::size_t get_channel_count() const   { return m_channel_count; }

    // The channel values of a voxel.
    ValueType* voxel(const std::size_t x, const std::size_t y, const std::size_t z);
    const ValueType* voxel(const std::size_t x, const std::size_t y, const std::size_t z) const;

    // Each writes one value per channel into values, which holds get_channel_count() slots.
    void nearest_lookup(const PointType& point, ValueType* values) const;
    void linear_lookup(const PointType& point, ValueType* values) const;
    void quadratic_lookup(const PointType& point, ValueType* values) const;

  private:
    const std::size_t       m_xres;
    const std::size_t       m_yres;
    const std::size_t       m_zres;
    const CoordType         m_scalar_xres;
    const CoordType         m_scalar_yres;
    const CoordType         m_scalar_zres;
    const CoordType         m_max_x;
    const CoordType         m_max_y;
    const CoordType         m_max_z;
    const std::size_t       m_channel_count;
    const std::size_t       m_row_size;
    const std::size_t       m_slice_size;
    std::vector<ValueType>  m_values;

    // x clamped to [0, high]; NaN gives 0.
    static CoordType clamp_coord(const CoordType x, const CoordType high);

    // Index of the lower voxel, its fraction and the step to the upper voxel.
    static void linear_axis(
        const CoordType     p,
        const std::size_t   res,
        const CoordType     max,
        const std::size_t   stride,
        std::size_t&        index,
        ValueType&          fraction,
        std::size_t&        upper_step);

    // Index of the centre voxel, the three weights and the steps to its neighbours.
    static void quadratic_axis(
        const CoordType     p,
        const std::size_t   res,
        const CoordType     max,
        const std::size_t   stride,
        std::size_t&        index,
        ValueType           weights[3],
        std::ptrdiff_t      steps[3]);
};

using VoxelGrid3fd = VoxelGrid3<float, double>;


//
// VoxelGrid3 class implementation.
//

template <typename ValueType, typename CoordType>
VoxelGrid3<ValueType, CoordType>::VoxelGrid3(
    const std::size_t   xres,
    const std::size_t   yres,
    const std::size_t   zres,
    const std::size_t   channel_count)
  : m_xres(xres)
  , m_yres(yres)
  , m_zres(zres)
  , m_scalar_xres(static_cast<CoordType>(xres))
  , m_scalar_yres(static_cast<CoordType>(yres))
  , m_scalar_zres(static_cast<CoordType>(zres))
  , m_max_x(static_cast<CoordType>(xres) - CoordType(1.0))
  , m_max_y(static_cast<CoordType>(yres) - CoordType(1.0))
  , m_max_z(static_cast<CoordType>(zres) - CoordType(1.0))
  , m_channel_count(channel_count)
  , m_row_size(xres * channel_count)
  , m_slice_size(xres * yres * channel_count)
  , m_values(xres * yres * zres * channel_count, ValueType(0))
{
}

template <typename ValueType, typename CoordType>
inline ValueType* VoxelGrid3<ValueType, CoordType>::voxel(const std::size_t x, const std::size_t y, const std::size_t z)
{
    assert(x < m_xres && y < m_yres && z < m_zres);
    return &m_values[z * m_slice_size + y * m_row_size + x * m_channel_count];
}

template <typename ValueType, typename CoordType>
inline const ValueType* VoxelGrid3<ValueType, CoordType>::voxel(const std::size_t x, const std::size_t y, const std::size_t z) const
{
    assert(x < m_xres && y < m_yres && z < m_zres);
    return &m_values[z * m_slice_size + y * m_row_size + x * m_channel_count];
}

template <typename ValueType, typename CoordType>
inline CoordType VoxelGrid3<ValueType, CoordType>::clamp_coord(const CoordType x, const CoordType high)
{
    return x > CoordType(0.0) ? (x < high ? x : high) : CoordType(0.0);
}

template <typename ValueType, typename CoordType>
void VoxelGrid3<ValueType, CoordType>::nearest_lookup(const PointType& point, ValueType* values) const
{
    if (m_values.empty())
        return;

    const std::size_t ix = static_cast<std::size_t>(clamp_coord(point[0] * m_scalar_xres, m_max_x));
    const std::size_t iy = static_cast<std::size_t>(clamp_coord(point[1] * m_scalar_yres, m_max_y));
    const std::size_t iz = static_cast<std::size_t>(clamp_coord(point[2] * m_scalar_zres, m_max_z));

    const ValueType* source = voxel(ix, iy, iz);

    for (std::size_t c = 0; c < m_channel_count; ++c)
        values[c] = source[c];
}

template <typename ValueType, typename CoordType>
inline void VoxelGrid3<ValueType, CoordType>::linear_axis(
    const CoordType     p,
    const std::size_t   res,
    const CoordType     max,
    const std::size_t   stride,
    std::size_t&        index,
    ValueType&          fraction,
    std::size_t&        upper_step)
{
    const CoordType scaled = clamp_coord(p, CoordType(1.0)) * max;
    index = static_cast<std::size_t>(scaled);
    fraction = static_cast<ValueType>(scaled - static_cast<CoordType>(index));

    // At the upper border the upper voxel is the lower one again.
    upper_step = index + 1 < res ? stride : 0;
}

template <typename ValueType, typename CoordType>
void VoxelGrid3<ValueType, CoordType>::linear_lookup(const PointType& point, ValueType* values) const
{
    if (m_values.empty())
        return;

    std::size_t ix, iy, iz, dx, dy, dz;
    ValueType fx, fy, fz;
    linear_axis(point[0], m_xres, m_max_x, m_channel_count, ix, fx, dx);
    linear_axis(point[1], m_yres, m_max_y, m_row_size, iy, fy, dy);
    linear_axis(point[2], m_zres, m_max_z, m_slice_size, iz, fz, dz);

    const ValueType fx0 = ValueType(1.0) - fx, fy0 = ValueType(1.0) - fy, fz0 = ValueType(1.0) - fz;

    const ValueType w[8] =
    {
        (fy0 * fz0) * fx0,
        (fy0 * fz0) * fx,
        (fy * fz0) * fx0,
        (fy * fz0) * fx,
        (fy0 * fz) * fx0,
        (fy0 * fz) * fx,
        (fy * fz) * fx0,
        (fy * fz) * fx
    };

    const ValueType* v0 = voxel(ix, iy, iz);
    const ValueType* corners[8] =
    {
        v0,
        v0 + dx,
        v0 + dy,
        v0 + dy + dx,
        v0 + dz,
        v0 + dz + dx,
        v0 + dz + dy,
        v0 + dz + dy + dx
    };

    for (std::size_t c = 0; c < m_channel_count; ++c)
    {
        ValueType sum = corners[0][c] * w[0];
        for (std::size_t k = 1; k < 8; ++k)
            sum += corners[k][c] * w[k];
        values[c] = sum;
    }
}

template <typename ValueType, typename CoordType>
inline void VoxelGrid3<ValueType, CoordType>::quadratic_axis(
    const CoordType     p,
    const std::size_t   res,
    const CoordType     max,
    const std::size_t   stride,
    std::size_t&        index,
    ValueType           weights[3],
    std::ptrdiff_t      steps[3])
{
    const CoordType scaled = clamp_coord(p, CoordType(1.0)) * max;
    index = static_cast<std::size_t>(scaled + CoordType(0.5));

    const ValueType t = static_cast<ValueType>(scaled - static_cast<CoordType>(index)) + ValueType(0.5);
    const ValueType t2 = t * t;

    weights[0] = (ValueType(0.5) * t2 - t) + ValueType(0.5);
    weights[1] = (t - t2) + ValueType(0.5);
    weights[2] = ValueType(0.5) * t2;

    // At a border the centre voxel stands in for the missing neighbour.
    steps[0] = index > 0 ? -static_cast<std::ptrdiff_t>(stride) : 0;
    steps[1] = 0;
    steps[2] = index + 1 < res ? static_cast<std::ptrdiff_t>(stride) : 0;
}

template <typename ValueType, typename CoordType>
void VoxelGrid3<ValueType, CoordType>::quadratic_lookup(const PointType& point, ValueType* values) const
{
    if (m_values.empty())
        return;

    std::size_t ix, iy, iz;
    ValueType wx[3], wy[3], wz[3];
    std::ptrdiff_t sx[3], sy[3], sz[3];
    quadratic_axis(point[0], m_xres, m_max_x, m_channel_count, ix, wx, sx);
    quadratic_axis(point[1], m_yres, m_max_y, m_row_size, iy, wy, sy);
    quadratic_axis(point[2], m_zres, m_max_z, m_slice_size, iz, wz, sz);

    const ValueType* centre = voxel(ix, iy, iz);

    for (std::size_t c = 0; c < m_channel_count; ++c)
    {
        ValueType slabs[3];

        for (std::size_t k = 0; k < 3; ++k)
        {
            ValueType rows[3];

            for (std::size_t j = 0; j < 3; ++j)
            {
                const ValueType* row = centre + sz[k] + sy[j] + c;
                rows[j] = (row[sx[0]] * wx[0] + row[sx[1]] * wx[1]) + row[sx[2]] * wx[2];
            }

            slabs[k] = (rows[0] * wy[0] + rows[1] * wy[1]) + rows[2] * wy[2];
        }

        values[c] = (slabs[0] * wz[0] + slabs[1] * wz[1]) + slabs[2] * wz[2];
    }
}

}   // namespace foundation
