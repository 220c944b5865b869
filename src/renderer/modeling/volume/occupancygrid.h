#pragma once

#include "foundation/math/voxel/voxelgrid.h"

#include <cstddef>
#include <cstdint>

namespace renderer
{

//
// Marks the voxels of a grid whose 3 x 3 x 3 neighbourhood holds more than a threshold
// of density in one channel: one byte per voxel, 1 when occupied, else 0. Built from
// the grid and not updated with it; initialize() recomputes it for a grid of the same
// resolution.
//

class OccupancyGrid
  : public foundation::VoxelGrid3<std::uint8_t, double>
{
  public:
    OccupancyGrid(
        const foundation::VoxelGrid3fd& grid,
        const std::size_t               channel,
        const float                     threshold);

    void initialize(
        const foundation::VoxelGrid3fd& grid,
        const std::size_t               channel,
        const float                     threshold);

    // The sum of the channel over the voxels around (x, y, z) that lie in the grid.
    float get_density_sum(
        const foundation::VoxelGrid3fd& grid,
        const std::size_t               channel,
        const std::size_t               x,
        const std::size_t               y,
        const std::size_t               z) const;
};

}   // namespace renderer
