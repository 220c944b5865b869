/*
 * Builds tile orders as lists of row-major indices. The spiral computes each step's cell directly
 * from its number, while the Hilbert order recurses over quadrants of a square and drops cells
 * beyond the grid. Both append, whereas the linear order replaces the list's contents.
 */
#include "foundation/math/ordering.h"

#include "foundation/math/vector.h"

#include <algorithm>
#include <cstdint>

namespace foundation
{

void linear_ordering(std::vector<std::size_t>& ordering, const std::size_t size)
{
    ordering.resize(size);

    for (std::size_t i = 0; i < size; ++i)
        ordering[i] = i;
}

void spiral_ordering(std::vector<std::size_t>& ordering, const std::size_t tile_count_x, const std::size_t tile_count_y)
{
    const int w = static_cast<int>(tile_count_x);
    const int h = static_cast<int>(tile_count_y);
    const int count = w * h;
    // Shifts the spiral's start, cell (0, 0), so that its leftmost column and topmost row land on
    // 0.
    const int offset = (std::min(w, h) - 1) / 2;

    ordering.reserve(ordering.size() + static_cast<std::size_t>(std::max(count, 0)));

    for (int i = 0; i < count; ++i)
    {
        // Find the ring of step i.
        int x = w, y = h;
        // Finds the largest x by y block, with x - y equal to w - h, that the first i steps have
        // filled. The loop ends because the product reaches 0.
        do
        {
            --x;
            --y;
        } while (x * y > i);

        const int s = x * y;
        const int t = s + y;
        const int m = std::min(x, y);
        const int half = m / 2;

        int col, row;

        // The ring is an L of y + 1 cells down or up a column, then x cells along a row. Odd m
        // adds the right column and bottom row, even m the left column and top row. A 3 by 3 grid
        // gives 4, 5, 8, 7, 6, 3, 0, 1, 2.
        if (m % 2 == 1)
        {
            if (i <= t)
            {
                col = x - half;
                row = i - s - half;
            }
            else
            {
                col = x - half - (i - t);
                row = y - half;
            }
        }
        else
        {
            if (i <= t)
            {
                col = -half;
                row = y - (i - s) - half;
            }
            else
            {
                col = i - t - half;
                row = -half;
            }
        }

        ordering.push_back(static_cast<std::size_t>((row + offset) * w + (col + offset)));
    }
}

namespace
{
    // Visits a d by d square spanned by the unit steps a and b, starting at origin and ending d -
    // 1 steps along a. d must be a power of two.
    void hilbert(
        std::vector<std::size_t>&   ordering,
        const int                   w,
        const int                   h,
        const Vector2i&             origin,
        int                         d,
        const Vector2i&             a,
        const Vector2i&             b)
    {
        if (d > 1)
        {
            d /= 2;
            // Swapping or negating the axes in the first and last quadrants makes each quadrant
            // end beside the start of the next. For d = 2 the cells are (0, 0), (0, 1), (1, 1),
            // (1, 0).
            hilbert(ordering, w, h, origin, d, b, a);
            hilbert(ordering, w, h, origin + d * b, d, a, b);
            hilbert(ordering, w, h, origin + d * b + d * a, d, a, b);
            hilbert(ordering, w, h, origin + d * b + (2 * d - 1) * a - b, d, -b, -a);
        }
        else if (origin.x < w && origin.y < h)
            ordering.push_back(static_cast<std::size_t>(origin.x + w * origin.y));
    }

    // Smearing the top bit of x - 1 downward fills all lower bits: 5 becomes 4, then 7, then 8,
    // while 4 stays 4. Zero wraps around to 0, which the caller excludes beforehand.
    std::uint32_t next_power_of_two(std::uint32_t x)
    {
        --x;
        x |= x >> 1;
        x |= x >> 2;
        x |= x >> 4;
        x |= x >> 8;
        x |= x >> 16;
        return x + 1;
    }
}

void hilbert_ordering(std::vector<std::size_t>& ordering, const std::size_t tile_count_x, const std::size_t tile_count_y)
{
    const int w = static_cast<int>(tile_count_x);
    const int h = static_cast<int>(tile_count_y);

    ordering.reserve(ordering.size() + tile_count_x * tile_count_y);

    if (w == 0 || h == 0)
        return;

    const int n = static_cast<int>(next_power_of_two(static_cast<std::uint32_t>(std::max(w, h))));

    hilbert(ordering, w, h, Vector2i(0, 0), n, Vector2i(1, 0), Vector2i(0, 1));
}

}   // namespace foundation
