/*
 * Computes a byte mask over a voxel grid by summing one channel around each voxel and comparing
 * the sum with a threshold. The constructor sizes the mask after the grid, then initialize() fills
 * it through get_density_sum().
 */
#include "renderer/modeling/volume/occupancygrid.h"

#include <algorithm>

using namespace foundation;

namespace renderer
{

OccupancyGrid::OccupancyGrid(
    const VoxelGrid3fd&     grid,
    const std::size_t       channel,
    const float             threshold)
  : VoxelGrid3<std::uint8_t, double>(grid.get_xres(), grid.get_yres(), grid.get_zres(), 1)
{
    initialize(grid, channel, threshold);
}

void OccupancyGrid::initialize(
    const VoxelGrid3fd&     grid,
    const std::size_t       channel,
    const float             threshold)
{
    for (std::size_t z = 0; z < get_zres(); ++z)
    {
        for (std::size_t y = 0; y < get_yres(); ++y)
        {
            // The comparison is strict: a sum equal to the threshold leaves the voxel at 0, as
            // does a NaN sum.
            for (std::size_t x = 0; x < get_xres(); ++x)
                *voxel(x, y, z) = threshold < get_density_sum(grid, channel, x, y, z) ? 1 : 0;
        }
    }
}

float OccupancyGrid::get_density_sum(
    const VoxelGrid3fd&     grid,
    const std::size_t       channel,
    const std::size_t       x,
    const std::size_t       y,
    const std::size_t       z) const
{
    // The neighbourhood clipped to the grid.
    const std::size_t x0 = x > 0 ? x - 1 : 0, x1 = std::min(x + 2, grid.get_xres());
    // Indices are unsigned, so y - 1 would wrap at 0. With a resolution of 8, y = 0 covers rows 0
    // and 1, and y = 7 covers 6 and 7.
    const std::size_t y0 = y > 0 ? y - 1 : 0, y1 = std::min(y + 2, grid.get_yres());
    const std::size_t z0 = z > 0 ? z - 1 : 0, z1 = std::min(z + 2, grid.get_zres());

    float sum = 0.0f;

    for (std::size_t k = z0; k < z1; ++k)
    {
        for (std::size_t j = y0; j < y1; ++j)
        {
            for (std::size_t i = x0; i < x1; ++i)
                sum += grid.voxel(i, j, k)[channel];
        }
    }

    // Not divided by the number of voxels: a corner of a larger grid adds up 8 values, an inner
    // voxel 27.
    return sum;
}

}   // namespace renderer
