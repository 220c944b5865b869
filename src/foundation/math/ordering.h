#pragma once

#include <cstddef>
#include <vector>

//
// Orders in which the tiles of a frame are rendered. A tile index is
// ty * tile_count_x + tx, tx counted from the left and ty from the top.
//

namespace foundation
{

// ordering is resized to size elements, element i set to i.
void linear_ordering(std::vector<std::size_t>& ordering, const std::size_t size);

// A spiral from a tile near the centre outward, ring by ring. Appends to ordering.
void spiral_ordering(std::vector<std::size_t>& ordering, const std::size_t tile_count_x, const std::size_t tile_count_y);

// The Hilbert curve of the smallest enclosing power-of-two square, skipping the
// cells outside the grid. Appends to ordering.
void hilbert_ordering(std::vector<std::size_t>& ordering, const std::size_t tile_count_x, const std::size_t tile_count_y);

}   // namespace foundation
