#pragma once

#include "foundation/math/voxel/voxelgrid.h"

#include <cstddef>
#include <limits>
#include <memory>

namespace renderer
{

//
// Fluid cache files: a 56-byte little-endian header (the signature "3DLF" and four zero
// bytes, the x, y and z resolutions, then one presence flag per quantity and a word
// that is not read) and, for each quantity present, a block of 32-bit floats over every
// voxel in x-fastest order. Quantities 1 and 7 have three components stored together
// per voxel, quantity 8 has three components stored as three successive planes, the
// others have one component.
//

// The index, within a voxel of the grid read, of the first component of each of the
// eight quantities of a fluid file, in the order of the header's flags; Absent when the
// file does not hold that quantity.
struct FluidChannels
{
    static constexpr std::size_t Absent = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t QuantityCount = 8;

    std::size_t m_first_component[QuantityCount];

    FluidChannels();
};

// The grid stored in a fluid file, present quantities taking consecutive components in
// header order; empty when the file cannot be opened, has the wrong signature, has a
// resolution of 0, or announces more data than it holds (the announced size is checked against the file's
// size before anything is allocated). Each failure is logged as an error naming the
// file. channels is filled only on success.
std::unique_ptr<foundation::VoxelGrid3fd> read_fluid_file(
    const char*                         path,
    FluidChannels&                      channels);

// Writes the grid as text: per slice z, the line "z <z>" and a blank line, then per row
// the voxels' channel values ("%f", separated by ",", voxels by two spaces), and one
// more line break after the slice. Returns false and logs why when the file cannot be
// written.
bool write_voxel_grid(
    const char*                         path,
    const foundation::VoxelGrid3fd&     grid);

}   // namespace renderer
