/*
 * Builds a triangle mesh of the unit sphere once, in the constructor, and then answers weighted
 * picks from it. An icosahedron is split repeatedly, each new vertex being pushed out to unit
 * length, and the solid angle of each final triangle becomes its weight in a distribution.
 * Triangles refer to vertices by index, and the distribution refers to triangles by index, so the
 * three containers must stay in step. After construction the public methods only read them.
 */
#pragma once

#include "foundation/math/cdf.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace foundation
{

//
// A tessellation of the unit sphere into spherical triangles, from a regular
// icosahedron subdivided a number of times, with a distribution over the
// triangles weighted by their solid angle.
//

template <typename T>
class SphericalImportanceSampler
{
  public:
    typedef Vector<T, 3> VectorType;

    struct Triangle
    {
        // Zero-based positions in m_vertices, which stay correct when that array grows during
        // subdivision.
        std::size_t m_v[3];
    };

    // 20 x 4^n triangles and 10 x 4^n + 2 vertices after n subdivisions.
    explicit SphericalImportanceSampler(const std::size_t subdivision_count);

    const std::vector<VectorType>& get_vertices() const;
    const std::vector<Triangle>& get_triangles() const;

    // Index of the first triangle whose cumulative probability is greater than x in [0, 1).
    std::size_t choose_triangle(const T x) const;

    // Probability of choosing triangle i (its solid angle over 4 pi).
    T get_triangle_probability(const std::size_t i) const;

    // Write the tessellation as a Wavefront OBJ file; false if it cannot be opened.
    bool dump_as_obj(const char* path) const;

  private:
    // Maps an edge, packed as its two vertex indices, to the index of its middle vertex.
    typedef std::map<std::uint64_t, std::size_t> MiddlePointMap;

    std::vector<VectorType>     m_vertices;
    std::vector<Triangle>       m_triangles;
    // Entry i carries triangle index i, weighted by the solid angle of m_triangles[i].
    CDF<std::size_t, T>         m_cdf;

    void create_regular_icosahedron();
    void subdivide(const std::size_t subdivision_count);
    void build_cdf();
    std::size_t get_or_create_middle_point(MiddlePointMap& map, const std::size_t a, const std::size_t b);
};


//
// Implementation.
//

template <typename T>
SphericalImportanceSampler<T>::SphericalImportanceSampler(const std::size_t subdivision_count)
{
    // The order matters: subdivide() splits the triangles already present, and build_cdf() must
    // see the final list. A count of 0 leaves the 20 icosahedron faces.
    create_regular_icosahedron();
    subdivide(subdivision_count);
    build_cdf();
}

template <typename T>
inline const std::vector<typename SphericalImportanceSampler<T>::VectorType>& SphericalImportanceSampler<T>::get_vertices() const
{
    return m_vertices;
}

template <typename T>
inline const std::vector<typename SphericalImportanceSampler<T>::Triangle>& SphericalImportanceSampler<T>::get_triangles() const
{
    return m_triangles;
}

template <typename T>
inline std::size_t SphericalImportanceSampler<T>::choose_triangle(const T x) const
{
    return m_cdf.sample(x).first;
}

template <typename T>
inline T SphericalImportanceSampler<T>::get_triangle_probability(const std::size_t i) const
{
    // Relies on build_cdf() inserting the triangles in index order, so that entry i describes
    // triangle i.
    return m_cdf[i].second;
}

template <typename T>
bool SphericalImportanceSampler<T>::dump_as_obj(const char* path) const
{
    std::FILE* file = std::fopen(path, "wt");

    if (file == nullptr)
        return false;

    for (const VectorType& v : m_vertices)
        std::fprintf(file, "v %.15f %.15f %.15f\n", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));

    // OBJ numbers vertices from 1, so index 0 is written as 1.
    for (const Triangle& t : m_triangles)
        std::fprintf(file, "f %zu %zu %zu\n", t.m_v[0] + 1, t.m_v[1] + 1, t.m_v[2] + 1);

    std::fclose(file);

    return true;
}

template <typename T>
void SphericalImportanceSampler<T>::create_regular_icosahedron()
{
    // (1, golden ratio) scaled to unit length.
    const T a = T(0.5257311121191336);
    const T b = T(0.85065080835204);

    const VectorType Vertices[12] =
    {
        VectorType(-a,  b,  0),
        VectorType( a,  b,  0),
        VectorType(-a, -b,  0),
        VectorType( a, -b,  0),
        VectorType( 0, -a,  b),
        VectorType( 0,  a,  b),
        VectorType( 0, -a, -b),
        VectorType( 0,  a, -b),
        VectorType( b,  0, -a),
        VectorType( b,  0,  a),
        VectorType(-b,  0, -a),
        VectorType(-b,  0,  a)
    };

    const Triangle Triangles[20] =
    {
        { { 0, 11,  5 } }, { { 0,  5,  1 } }, { {  0,  1,  7 } }, { {  0,  7, 10 } }, { { 0, 10, 11 } },
        { { 1,  5,  9 } }, { { 5, 11,  4 } }, { { 11, 10,  2 } }, { { 10,  7,  6 } }, { { 7,  1,  8 } },
        { { 3,  9,  4 } }, { { 3,  4,  2 } }, { {  3,  2,  6 } }, { {  3,  6,  8 } }, { { 3,  8,  9 } },
        { { 4,  9,  5 } }, { { 2,  4, 11 } }, { {  6,  2, 10 } }, { {  8,  6,  7 } }, { { 9,  8,  1 } }
    };

    m_vertices.assign(Vertices, Vertices + 12);
    m_triangles.assign(Triangles, Triangles + 20);
}

template <typename T>
void SphericalImportanceSampler<T>::subdivide(const std::size_t subdivision_count)
{
    // Kept across passes, so that the two triangles of an edge share its middle vertex.
    MiddlePointMap map;

    for (std::size_t pass = 0; pass < subdivision_count; ++pass)
    {
        // The pass reads m_triangles while filling a separate list, so triangles made here are not
        // split again until the next pass.
        std::vector<Triangle> triangles;
        triangles.reserve(m_triangles.size() * 4);

        for (const Triangle& t : m_triangles)
        {
            const std::size_t p = t.m_v[0];
            const std::size_t q = t.m_v[1];
            const std::size_t r = t.m_v[2];

            const std::size_t pq = get_or_create_middle_point(map, p, q);
            const std::size_t qr = get_or_create_middle_point(map, q, r);
            const std::size_t rp = get_or_create_middle_point(map, r, p);

            // Three corner triangles and the central one, all listed in the winding order of the
            // parent. One pass over the icosahedron gives 80 triangles, and its 30 edges add 30
            // vertices to the first 12, making 42.
            triangles.push_back(Triangle{ { p, pq, rp } });
            triangles.push_back(Triangle{ { q, qr, pq } });
            triangles.push_back(Triangle{ { r, rp, qr } });
            triangles.push_back(Triangle{ { pq, qr, rp } });
        }

        m_triangles.swap(triangles);
    }
}

template <typename T>
std::size_t SphericalImportanceSampler<T>::get_or_create_middle_point(MiddlePointMap& map, const std::size_t a, const std::size_t b)
{
    const std::size_t lo = a < b ? a : b;
    const std::size_t hi = a < b ? b : a;
    // Sorting the ends makes edges (5, 1) and (1, 5) share the key 1 * 2^32 + 5. Indices must fit
    // in 32 bits for keys to stay distinct.
    const std::uint64_t key = (static_cast<std::uint64_t>(lo) << 32) | static_cast<std::uint64_t>(hi);

    const typename MiddlePointMap::const_iterator it = map.find(key);
    if (it != map.end())
        return it->second;

    // Taken before the push_back below, the size is the position the new vertex will occupy.
    const std::size_t index = m_vertices.size();
    map[key] = index;

    // The chord's middle pushed out onto the unit sphere.
    const VectorType middle = m_vertices[hi] + m_vertices[lo];
    m_vertices.push_back(middle * (T(1.0) / norm(middle)));

    return index;
}

template <typename T>
void SphericalImportanceSampler<T>::build_cdf()
{
    m_cdf.reserve(m_triangles.size());

    for (std::size_t i = 0; i < m_triangles.size(); ++i)
    {
        const Triangle& t = m_triangles[i];

        T alpha, beta, gamma, side_c;
        // Only the three angles are used here. On an unsplit icosahedron five equal faces meet at
        // each vertex, so each angle is 2 pi / 5; the excess is 6 pi / 5 - pi = pi / 5, and 20
        // faces add up to the 4 pi of the sphere.
        mappings_impl::spherical_triangle_angles(
            m_vertices[t.m_v[0]], m_vertices[t.m_v[1]], m_vertices[t.m_v[2]],
            alpha, beta, gamma, side_c);

        // The spherical excess is the solid angle.
        m_cdf.insert(i, alpha + beta + gamma - Pi<T>());
    }

    // Comes after the last insertion, once all weights are known, and before choose_triangle() can
    // draw from the distribution.
    m_cdf.prepare();
}

}   // namespace foundation
