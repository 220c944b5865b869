#pragma once

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace foundation
{

//
// Splits a polygon, given as its ordered 3D vertices, into triangles by ear clipping in
// the polygon's own plane. Triangles come out as triples of indices into the vertex
// list, each running counter-clockwise in the projected plane, that is clockwise about
// the polygon's normal. The scratch arrays are kept from call to call, so that the many
// faces of a mesh allocate only when a larger polygon than before arrives.
//

template <typename T>
class Triangulator
{
  public:
    enum Options
    {
        KeepDegenerateTriangles = 1 << 0     // zero-area ears are output too
    };

    enum Orientation
    {
        Degenerate = 0,
        CCW = 1,
        CW = 2
    };

    using Vector2Type = Vector<T, 2>;
    using Vector3Type = Vector<T, 3>;
    using Polygon2 = std::vector<Vector2Type>;
    using Polygon3 = std::vector<Vector3Type>;
    using IndexArray = std::vector<std::size_t>;

    struct Link
    {
        std::size_t prev;
        std::size_t next;
    };

    explicit Triangulator(const std::uint32_t options = 0)
      : m_options(options)
    {
    }

    // Ear clipping takes time quadratic in the vertex count, cubic at worst: it stops
    // after this many steps (a corner looked at, or a vertex tested against an ear),
    // about a second's work at 2 to 3 ns a step, the steps of a convex face of 28,000
    // vertices. Real faces stay far below it: a 1,500-vertex outline takes about a
    // million. A polygon past it is cut into a fan when it is convex, and refused
    // otherwise.
    static constexpr std::uint64_t MaxEarClippingSteps = 400000000;

    // Appends the triangles' indices; false for a polygon whose normal has no direction,
    // whose projection is degenerate, in which a full round of the ring finds no ear
    // (self-crossing or far from planar), or that ear clipping does not finish within
    // MaxEarClippingSteps and is not strictly convex (last_run_exceeded_bound() then
    // says so). Triangles cut before a failure stay appended, except those of a run
    // over the bound.
    bool triangulate(const Polygon3& polygon, IndexArray& triangles);

    // Whether the last call to triangulate() stopped ear clipping at the bound.
    bool last_run_exceeded_bound() const
    {
        return m_exceeded_bound;
    }

    // Twice the vector area, by Newell's method; not normalized.
    static Vector3Type compute_polygon_normal(const Polygon3& polygon);

    // Appends the coordinates of every vertex in the tangent plane of the normal;
    // false, appending nothing, when the normal has no direction.
    static bool project_polygon(const Polygon3& polygon, Polygon2& polygon2d);

    static Orientation compute_polygon_orientation(const Polygon2& polygon);

  private:
    std::uint32_t       m_options;
    std::vector<Link>   m_links;
    Polygon2            m_polygon2d;
    bool                m_exceeded_bound = false;

    // Links the ring of the projected polygon counter-clockwise.
    void link_ring(Orientation orientation);

    // Ear clipping; false when the ring has no ear, or past the bound.
    bool clip_ears(IndexArray& triangles);

    // Cuts the polygon, its ring linked counter-clockwise, into a fan when every corner
    // turns left and it winds once; false, appending nothing, otherwise.
    bool triangulate_convex(IndexArray& triangles) const;

    static T cross(const Vector2Type& a, const Vector2Type& b)
    {
        return a.x * b.y - a.y * b.x;
    }

    // cross(b - a, c - a).
    static T cross(const Vector2Type& a, const Vector2Type& b, const Vector2Type& c)
    {
        return cross(b - a, c - a);
    }
};

template <typename T>
typename Triangulator<T>::Vector3Type Triangulator<T>::compute_polygon_normal(const Polygon3& polygon)
{
    const std::size_t n = polygon.size();

    Vector3Type normal(T(0.0));

    if (n < 2)
        return normal;

    const auto add_term = [&](const std::size_t i, const std::size_t prev, const std::size_t next)
    {
        const Vector3Type& p = polygon[i];
        normal.x += p.y * (polygon[next].z - polygon[prev].z);
        normal.y += p.z * (polygon[next].x - polygon[prev].x);
        normal.z += p.x * (polygon[next].y - polygon[prev].y);
    };

    for (std::size_t i = 1; i + 1 < n; ++i)
        add_term(i, i - 1, i + 1);

    add_term(n - 1, n - 2, 0);
    add_term(0, n - 1, 1);

    return normal;
}

template <typename T>
bool Triangulator<T>::project_polygon(const Polygon3& polygon, Polygon2& polygon2d)
{
    const Vector3Type normal = compute_polygon_normal(polygon);
    const T length = norm(normal);

    if (!(length > T(0.0)))
        return false;

    const Basis3<T> basis(normal * (T(1.0) / length));
    const Vector3Type& u = basis.get_tangent_u();
    const Vector3Type& v = basis.get_tangent_v();

    polygon2d.reserve(polygon2d.size() + polygon.size());

    for (const Vector3Type& p : polygon)
        polygon2d.emplace_back(dot(p, u), dot(p, v));

    return true;
}

template <typename T>
typename Triangulator<T>::Orientation Triangulator<T>::compute_polygon_orientation(const Polygon2& polygon)
{
    const std::size_t n = polygon.size();

    if (n == 0)
        return Degenerate;

    // Lowest, then leftmost, then earliest vertex.
    std::size_t i = 0;
    for (std::size_t j = 1; j < n; ++j)
    {
        if (polygon[j].y < polygon[i].y || (polygon[j].y == polygon[i].y && polygon[j].x < polygon[i].x))
            i = j;
    }

    // Walk forward past corners of zero area.
    for (std::size_t step = 0; step < n; ++step)
    {
        const std::size_t prev = i > 0 ? i - 1 : n - 1;
        const std::size_t next = i + 1 < n ? i + 1 : 0;
        const T k = cross(polygon[prev], polygon[i], polygon[next]);

        if (k != T(0.0))
            return k > T(0.0) ? CCW : CW;

        i = next;
    }

    return Degenerate;
}

template <typename T>
void Triangulator<T>::link_ring(const Orientation orientation)
{
    const std::size_t n = m_polygon2d.size();

    if (m_links.size() < n)
        m_links.resize(n);

    // Walking along next always runs counter-clockwise in the projected plane.
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t before = i > 0 ? i - 1 : n - 1;
        const std::size_t after = i + 1 < n ? i + 1 : 0;

        if (orientation == CCW)
        {
            m_links[i].prev = before;
            m_links[i].next = after;
        }
        else
        {
            m_links[i].prev = after;
            m_links[i].next = before;
        }
    }
}

template <typename T>
bool Triangulator<T>::triangulate(const Polygon3& polygon, IndexArray& triangles)
{
    m_exceeded_bound = false;
    m_polygon2d.clear();

    if (!project_polygon(polygon, m_polygon2d))
        return false;

    const std::size_t n = m_polygon2d.size();
    const Orientation orientation = compute_polygon_orientation(m_polygon2d);

    if (orientation == Degenerate)
        return false;

    link_ring(orientation);

    if (n >= 2)
        triangles.reserve(triangles.size() + 3 * (n - 2));

    if (n < 3)
        return true;

    const std::size_t first_index = triangles.size();

    if (clip_ears(triangles))
        return true;

    if (!m_exceeded_bound)
        return false;

    // Ear clipping has cut ears and unlinked them: the fan starts from the whole ring.
    triangles.resize(first_index);
    link_ring(orientation);
    return triangulate_convex(triangles);
}

template <typename T>
bool Triangulator<T>::clip_ears(IndexArray& triangles)
{
    const Polygon2& P = m_polygon2d;
    const bool keep_degenerate = (m_options & KeepDegenerateTriangles) != 0;

    std::size_t current = 0;
    std::size_t remaining = P.size();
    std::size_t failures = 0;
    std::uint64_t steps = 0;

    while (true)
    {
        if (++steps > MaxEarClippingSteps)
        {
            m_exceeded_bound = true;
            return false;
        }

        const std::size_t p = m_links[current].prev;
        const std::size_t q = m_links[current].next;
        const T k = cross(P[p], P[current], P[q]);

        bool cut = false;

        if (k == T(0.0))
        {
            // A degenerate ear; no containment test.
            if (keep_degenerate)
            {
                triangles.push_back(p);
                triangles.push_back(current);
                triangles.push_back(q);
            }
            cut = true;
        }
        else if (k > T(0.0))
        {
            // A convex corner is an ear unless some other vertex lies inside the
            // triangle, on its boundary or on one of its corners.
            bool blocked = false;

            for (std::size_t r = m_links[q].next; r != p; r = m_links[r].next)
            {
                ++steps;

                const bool outside =
                    cross(P[p], P[r], P[current]) > T(0.0) ||
                    cross(P[current], P[r], P[q]) > T(0.0) ||
                    cross(P[q], P[r], P[p]) > T(0.0);

                if (!outside)
                {
                    blocked = true;
                    break;
                }
            }

            if (!blocked)
            {
                triangles.push_back(p);
                triangles.push_back(current);
                triangles.push_back(q);
                cut = true;
            }
        }

        if (cut)
        {
            m_links[p].next = q;
            m_links[q].prev = p;
            failures = 0;
            current = m_links[q].next;

            if (--remaining <= 2)
                return true;
        }
        else
        {
            // A reflex, NaN or blocked corner.
            if (++failures >= remaining)
                return false;

            current = q;
        }
    }
}

template <typename T>
bool Triangulator<T>::triangulate_convex(IndexArray& triangles) const
{
    const Polygon2& P = m_polygon2d;
    const std::size_t n = P.size();

    // Every corner turns left; the edges' x direction then changes at most twice
    // unless the ring winds more than once around the inside.
    std::size_t direction_changes = 0;
    int previous_direction = 0;
    int first_direction = 0;

    std::size_t i = 0;
    for (std::size_t step = 0; step < n; ++step)
    {
        const std::size_t prev = m_links[i].prev;
        const std::size_t next = m_links[i].next;

        if (!(cross(P[prev], P[i], P[next]) > T(0.0)))
            return false;

        const T dx = P[next].x - P[i].x;
        const int direction = dx > T(0.0) ? 1 : dx < T(0.0) ? -1 : 0;

        if (direction != 0)
        {
            if (first_direction == 0)
                first_direction = direction;
            else if (direction != previous_direction)
                ++direction_changes;
            previous_direction = direction;
        }

        i = next;
    }

    if (previous_direction != first_direction)
        ++direction_changes;

    if (direction_changes > 2)
        return false;

    const std::size_t first = 0;
    for (std::size_t b = m_links[first].next; m_links[b].next != first; b = m_links[b].next)
    {
        triangles.push_back(first);
        triangles.push_back(b);
        triangles.push_back(m_links[b].next);
    }

    return true;
}

}   // namespace foundation
