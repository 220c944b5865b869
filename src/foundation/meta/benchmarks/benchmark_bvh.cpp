/*
 * Times the building of bounding volume hierarchies over triangles and the tracing of rays through
 * one. Terrain generates the triangles and their boxes; a partitioner and a builder turn the boxes
 * into a TriangleTree, and the partitioner's item ordering then links the leaves back to the
 * triangles. TraceFixture does this once in its constructor, so its two benchmarks measure
 * traversal alone, with TriangleVisitor testing the triangles of the leaves reached. BuildFixture
 * prepares only the input, and its two benchmarks build the tree inside the measured code, one by
 * sorting whole triangles and one with spatial splits.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_intersector.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_sahpartitioner.h"
#include "foundation/math/bvh/bvh_sbvhpartitioner.h"
#include "foundation/math/bvh/bvh_spatialbuilder.h"
#include "foundation/math/bvh/bvh_tree.h"
#include "foundation/math/intersection/aabbtriangle.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/ray.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/slabclipping.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/alignedvector.h"
#include "foundation/utility/benchmark.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_BVH)
{
    // Double-precision nodes over single-precision triangles, as in the triangle tree.
    struct TriangleTree
      : public bvh::Tree<AlignedVector<bvh::Node<AABB3d>>>
    {
    };

    typedef std::vector<AABB3f> AABB3fVector;
    typedef bvh::SAHPartitioner<AABB3fVector> SAHPartitioner;

    // A wavy terrain over the unit square, two triangles per cell of a square grid.
    struct Terrain
    {
        // Three consecutive vertices per triangle, with none shared: triangle 5 owns entries 15,
        // 16 and 17.
        std::vector<Vector3f>   m_vertices;
        // One box per triangle in the order of the triangles, so an index here is also the item
        // number that vertex() takes.
        AABB3fVector            m_bboxes;

        // Makes 2 * grid_size^2 triangles: 20000 for a size of 100, 968 for 22 and 1002528 for
        // 708. The benchmark names rely on these counts.
        explicit Terrain(const std::size_t grid_size)
        {
            const double rcp_size = 1.0 / static_cast<double>(grid_size);

            for (std::size_t j = 0; j < grid_size; ++j)
            {
                for (std::size_t i = 0; i < grid_size; ++i)
                {
                    // Neighbouring cells compute a common corner from the same integer and the
                    // same factor, so its coordinates are identical in both and the surface has no
                    // cracks.
                    const Vector3f a = point(i * rcp_size, j * rcp_size);
                    const Vector3f b = point((i + 1) * rcp_size, j * rcp_size);
                    const Vector3f c = point((i + 1) * rcp_size, (j + 1) * rcp_size);
                    const Vector3f d = point(i * rcp_size, (j + 1) * rcp_size);
                    // Both triangles use the diagonal from a to c and the same winding.
                    add(a, b, c);
                    add(a, c, d);
                }
            }
        }

        static Vector3f point(const double x, const double y)
        {
            // The two terms keep z within -0.15 to 0.15, below the lowest ray origin of
            // TraceFixture, which is at 0.3.
            const double z = 0.1 * std::sin(12.0 * x) * std::cos(9.0 * y) + 0.05 * std::sin(40.0 * x * y);
            return Vector3f(Vector3d(x, y, z));
        }

        void add(const Vector3f& a, const Vector3f& b, const Vector3f& c)
        {
            m_vertices.push_back(a);
            m_vertices.push_back(b);
            m_vertices.push_back(c);

            // The box has to start out invalid, so that the three vertices alone define it; a box
            // starting at the origin would keep the origin inside.
            AABB3f bbox = AABB3f::invalid();
            bbox.insert(a);
            bbox.insert(b);
            bbox.insert(c);
            m_bboxes.push_back(bbox);
        }

        Vector3d vertex(const std::size_t item, const std::size_t i) const
        {
            return Vector3d(m_vertices[3 * item + i]);
        }
    };

    // Closest hit, or any hit when probing, over the triangles of the leaves.
    template <bool Probe>
    struct TriangleVisitor
    {
        const Terrain&                      m_terrain;
        const std::vector<std::size_t>&     m_ordering;
        // Meaningful only while m_hit is true. It carries the closest distance from one leaf to
        // the next, because visit() works on a local copy of the ray.
        double                              m_distance;
        bool                                m_hit;

        bool visit(const TriangleTree::NodeType& node, const Ray3d& ray, const RayInfo3d&, double& distance)
        {
            Ray3d clipped_ray(ray);
            // Restores the limit found in an earlier leaf, so that a triangle farther away than
            // the current hit is rejected.
            if (m_hit)
                clipped_ray.m_tmax = m_distance;

            for (std::size_t i = 0; i < node.get_item_count(); ++i)
            {
                // A leaf refers to a range of positions in the ordering, not to triangle numbers:
                // index 10 with 2 items means triangles m_ordering[10] and m_ordering[11].
                const std::size_t item = m_ordering[node.get_item_index() + i];
                const Vector3d v0 = m_terrain.vertex(item, 0);
                const Vector3d v1 = m_terrain.vertex(item, 1);
                const Vector3d v2 = m_terrain.vertex(item, 2);
                const TriangleMT<double> triangle(v0, v1, v2);

                double t, u, v;
                if (triangle.intersect(clipped_ray, t, u, v))
                {
                    // Shortening the ray at once makes the remaining triangles of this leaf
                    // compete with the new hit, so the last hit accepted is the closest.
                    m_distance = clipped_ray.m_tmax = t;
                    m_hit = true;
                    // One hit answers a probe. This exit leaves the distance parameter unwritten,
                    // and the false result tells the caller to stop.
                    if (Probe)
                        return false;
                }
            }

            // Without a hit so far this is the ray's own end, so the search range is unchanged.
            distance = clipped_ray.m_tmax;
            return true;
        }
    };

    // About a million triangles and random rays from above the terrain to points on it.
    // Each call traces the next rays of a large pool, so that calls do not find the
    // nodes of their rays in the cache.
    struct TraceFixture
    {
        static constexpr std::size_t RaysPerCall = 1000;
        // One million rays, so a ray comes up again only after 1000 calls.
        static constexpr std::size_t RayCount = 1000 * RaysPerCall;

        Terrain                     m_terrain;
        TriangleTree                m_tree;
        std::vector<std::size_t>    m_ordering;
        std::vector<Ray3d>          m_rays;
        std::size_t                 m_next_ray;
        std::size_t                 m_hit_count;

        TraceFixture()
          : m_terrain(708)
        {
            SAHPartitioner partitioner(m_terrain.m_bboxes, 2, 1.0f, 1.0f);
            bvh::Builder<TriangleTree, SAHPartitioner> builder;
            builder.build<DefaultWallclockTimer>(m_tree, partitioner, m_terrain.m_bboxes.size(), 2);
            // Read after the build, which is what arranges the items, and kept in the fixture
            // because the partitioner is local to this constructor.
            m_ordering = partitioner.get_item_ordering();

            Xoroshiro128plus rng;
            for (std::size_t i = 0; i < RayCount; ++i)
            {
                const Vector3d from(rand_double1(rng, -0.5, 1.5), rand_double1(rng, -0.5, 1.5), rand_double1(rng, 0.3, 1.0));
                const Vector3d to(rand_double1(rng), rand_double1(rng), rand_double1(rng, -0.2, 0.2));
                // The direction is not normalized: distance 1 along the ray is the target point,
                // and the ray goes on beyond it.
                m_rays.push_back(Ray3d(from, to - from));
            }
        }

        template <bool Probe>
        void trace()
        {
            typedef TriangleVisitor<Probe> Visitor;
            typedef bvh::Intersector<TriangleTree, Visitor, Ray3d> Intersector;

            for (std::size_t i = 0; i < RaysPerCall; ++i)
            {
                const Ray3d& ray = m_rays[m_next_ray];
                m_next_ray = (m_next_ray + 1) % RayCount;

                // A new visitor for each ray, so no hit or distance carries over from the previous
                // one. The values follow the declaration order of the fields.
                Visitor visitor = { m_terrain, m_ordering, 0.0, false };
                Intersector::intersect_no_motion(m_tree, ray, RayInfo3d(ray), visitor);
                m_hit_count += visitor.m_hit ? 1 : 0;
            }
        }
    };

    // The triangles of a terrain of the given grid size, in double precision, as the
    // spatial-split partitioner sees them.
    struct SpatialItems
    {
        // Laid out as in Terrain, three vertices per triangle, so that item numbers mean the same
        // in both arrays.
        std::vector<Vector3d>   m_vertices;
        std::vector<AABB3d>     m_bboxes;

        double get_bbox_grow_eps() const
        {
            return 2.0e-9;
        }

        // Bounds only the part of the triangle between two planes across axis d. A triangle cut by
        // a spatial split can thus give each side a box smaller than its full one.
        AABB3d clip(const std::size_t item, const std::size_t d, const double slab_min, const double slab_max) const
        {
            return clip_triangle_to_slab(m_vertices[3 * item], m_vertices[3 * item + 1], m_vertices[3 * item + 2], d, slab_min, slab_max);
        }

        bool intersect(const std::size_t item, const AABB3d& bbox) const
        {
            // The qualification is needed: inside this method the plain name finds the member,
            // which hides the free function.
            return foundation::intersect(bbox, m_vertices[3 * item], m_vertices[3 * item + 1], m_vertices[3 * item + 2]);
        }
    };

    struct BuildFixture
    {
        Terrain         m_sah_terrain;
        SpatialItems    m_spatial_items;
        TriangleTree    m_tree;

        BuildFixture()
          : m_sah_terrain(100)
        {
            // The spatial-split build gets a much smaller terrain than the other build. It is
            // needed only until its vertices and boxes have been converted.
            const Terrain terrain(22);
            for (std::size_t i = 0; i < terrain.m_vertices.size(); ++i)
                m_spatial_items.m_vertices.push_back(Vector3d(terrain.m_vertices[i]));
            // Converting float to double is exact, so the boxes still enclose the converted
            // vertices tightly.
            for (std::size_t i = 0; i < terrain.m_bboxes.size(); ++i)
                m_spatial_items.m_bboxes.push_back(AABB3d(terrain.m_bboxes[i]));
        }
    };

    BENCHMARK_CASE_F(BuildSAH_20000Triangles, BuildFixture)
    {
        // The partitioner is made anew in each call, so its construction is part of the measured
        // time.
        SAHPartitioner partitioner(m_sah_terrain.m_bboxes, 2, 1.0f, 1.0f);
        bvh::Builder<TriangleTree, SAHPartitioner> builder;
        builder.build<DefaultWallclockTimer>(m_tree, partitioner, m_sah_terrain.m_bboxes.size(), 2);
    }

    BENCHMARK_CASE_F(BuildSBVH_968Triangles, BuildFixture)
    {
        typedef bvh::SBVHPartitioner<SpatialItems, std::vector<AABB3d>> Partitioner;
        Partitioner partitioner(m_spatial_items, m_spatial_items.m_bboxes, 2, 256, 1.0, 1.0);
        std::unique_ptr<Partitioner::LeafType> root_leaf = partitioner.create_root_leaf();
        // The root box has to be computed before the leaf is moved into the builder, since
        // root_leaf is given up there.
        const AABB3d root_bbox = partitioner.compute_leaf_bbox(*root_leaf);
        bvh::SpatialBuilder<TriangleTree, Partitioner> builder;
        builder.build<DefaultWallclockTimer>(m_tree, partitioner, std::move(root_leaf), root_bbox);
    }

    BENCHMARK_CASE_F(TraceClosestHit_1000RandomRays_1MTriangles, TraceFixture)
    {
        trace<false>();
    }

    BENCHMARK_CASE_F(TraceProbe_1000RandomRays_1MTriangles, TraceFixture)
    {
        trace<true>();
    }
}
