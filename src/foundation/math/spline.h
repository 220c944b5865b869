#pragma once

#include <algorithm>
#include <cstddef>

namespace foundation
{

//
// Cubic Hermite splines through knots (x_i, y_i) with ascending abscissas.
//

// Cardinal tangents of the knots for a tension in [0, 1]: (1 - tension) times the
// end segments' slopes at the ends, (1 - tension) / 2 times the sum of the slopes
// of the two segments inside; 0 for a single knot.
template <typename T>
void compute_spline_tangents(
    const std::size_t   knot_count,
    const T             knot_x[],
    const T             knot_y[],
    const T             tension,
    T                   knot_tangents[]);

// Evaluate the spline at point_count abscissas; before the first knot the value is
// the first knot's, at or after the last knot the last knot's.
template <typename T>
void cubic_hermite_spline(
    const std::size_t   knot_count,
    const T             knot_x[],
    const T             knot_y[],
    const T             knot_tangents[],
    const std::size_t   point_count,
    const T             point_x[],
    T                   point_y[]);


//
// Implementation.
//

template <typename T>
void compute_spline_tangents(
    const std::size_t   knot_count,
    const T             knot_x[],
    const T             knot_y[],
    const T             tension,
    T                   knot_tangents[])
{
    if (knot_count == 0)
        return;

    if (knot_count == 1)
    {
        knot_tangents[0] = T(0.0);
        return;
    }

    const T k = T(1.0) - tension;
    const std::size_t last = knot_count - 1;

    knot_tangents[0] = (knot_y[1] - knot_y[0]) * k / (knot_x[1] - knot_x[0]);

    for (std::size_t i = 1; i < last; ++i)
    {
        const T left_slope = (knot_y[i] - knot_y[i - 1]) / (knot_x[i] - knot_x[i - 1]);
        const T right_slope = (knot_y[i + 1] - knot_y[i]) / (knot_x[i + 1] - knot_x[i]);
        knot_tangents[i] = k * T(0.5) * (left_slope + right_slope);
    }

    knot_tangents[last] = (knot_y[last] - knot_y[last - 1]) * k / (knot_x[last] - knot_x[last - 1]);
}

template <typename T>
void cubic_hermite_spline(
    const std::size_t   knot_count,
    const T             knot_x[],
    const T             knot_y[],
    const T             knot_tangents[],
    const std::size_t   point_count,
    const T             point_x[],
    T                   point_y[])
{
    for (std::size_t i = 0; i < point_count; ++i)
    {
        const T x = point_x[i];

        // The first knot whose abscissa is greater than x.
        const std::size_t k = static_cast<std::size_t>(std::upper_bound(knot_x, knot_x + knot_count, x) - knot_x);

        if (k == 0)
        {
            point_y[i] = knot_y[0];
            continue;
        }

        if (k == knot_count)
        {
            point_y[i] = knot_y[knot_count - 1];
            continue;
        }

        const T d = knot_x[k] - knot_x[k - 1];
        const T t = (x - knot_x[k - 1]) / d;
        const T t2 = t * t;
        const T t3 = t2 * t;
        const T h = T(3.0) * t2 - T(2.0) * t3;

        point_y[i] =
              (T(1.0) - h) * knot_y[k - 1]
            + h * knot_y[k]
            + (t3 - T(2.0) * t2 + t) * d * knot_tangents[k - 1]
            + (t3 - t2) * d * knot_tangents[k];
    }
}

}   // namespace foundation
