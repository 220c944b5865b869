#pragma once

#include <cmath>
#include <cstddef>

namespace foundation
{

//
// Newton's method on [a, b] for a function f with derivative df, started at the middle.
// An iterate that leaves the interval is clamped to it and the iteration goes on.
// Returns true with the root in root when a step falls to eps or below, or when f
// vanishes exactly; false when [a, b] shows no sign change or when the iteration does
// not settle within max_iterations steps.
//

template <typename T, typename Function, typename Derivative>
bool find_root_newton(
    const Function&     f,
    const Derivative&   df,
    const T             a,
    const T             b,
    T&                  root,
    const T             eps = T(1.0e-6),
    const std::size_t   max_iterations = 100)
{
    if (f(a) * f(b) > T(0.0))
        return false;

    T x = (a + b) / T(2.0);

    for (std::size_t i = 0; i < max_iterations; ++i)
    {
        const T value = f(x);

        // A flat spot that is itself a root would give 0 / 0.
        if (value == T(0.0))
        {
            root = x;
            return true;
        }

        const T step = value / df(x);
        const T next = x - step;

        if (next < a || next > b)
        {
            x = next < a ? a : b;
            continue;
        }

        if (std::abs(step) <= eps)
        {
            root = next;
            return true;
        }

        x = next;
    }

    return false;
}

//
// Roots of f on [a, b], searched with find_root_newton() on consecutive pieces no
// longer than max_length, from a to b; handler(root) is called for each root found.
// A piece holding several roots may report none of them: max_length must be small
// enough for f to change sign at most once per piece.
//

template <typename T, typename Function, typename Derivative, typename RootHandler>
void find_multiple_roots_newton(
    const Function&     f,
    const Derivative&   df,
    T                   a,
    const T             b,
    const T             max_length,
    RootHandler&        handler,
    const T             eps = T(1.0e-6),
    const std::size_t   max_iterations = 100)
{
    while (b - a > max_length)
    {
        const T m = (a + b) / T(2.0);
        find_multiple_roots_newton(f, df, a, m, max_length, handler, eps, max_iterations);
        a = m;
    }

    T root;
    if (find_root_newton(f, df, a, b, root, eps, max_iterations))
        handler(root);
}

}   // namespace foundation
