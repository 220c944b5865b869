/*
 * Checks trees made by bvh::SBVHPartitioner and bvh::SpatialBuilder, where a node is divided
 * either by sorting items into two groups or by cutting space, which can reference one item from
 * both sides. SBVHBuild runs a complete build in its constructor and keeps the tree, the item
 * ordering and the split counts. An item handler tells the partitioner how items are clipped and
 * tested: real triangles, boxes, or boxes with a small core. The cases check split decisions,
 * limits on growth, and closest hits against a test of all triangles.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_intersector.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_sbvhpartitioner.h"
#include "foundation/math/bvh/bvh_spatialbuilder.h"
#include "foundation/math/ray.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/slabclipping.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/bvhtestutils.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BVH_SBVH)
{
    typedef bvh_test::TestTree3d Tree;
    typedef bvh_test::TriangleSoup TriangleSoup;

    struct Settings
    {
        std::size_t m_max_leaf_size;
        std::size_t m_bin_count;
        // Scaling both costs by the same factor must not change a decision: 1.7 against 1 splits
        // just as 17 against 10 does below.
        double      m_traversal_cost;
        double      m_intersection_cost;
    };

    const Settings DefaultSettings = { 2, 256, 1.0, 1.0 };

    // Builds a spatial-split tree over items seen through the given handler.
    template <typename ItemHandler>
    struct SBVHBuild
    {
        typedef bvh::SBVHPartitioner<ItemHandler, std::vector<AABB3d>> Partitioner;

        Tree                        m_tree;
        // Lists one entry per reference, so an item cut by a spatial split can appear several
        // times.
        std::vector<std::size_t>    m_ordering;
        std::size_t                 m_spatial_split_count;
        std::size_t                 m_object_split_count;

        SBVHBuild(ItemHandler& handler, const std::vector<AABB3d>& bboxes, const Settings& settings)
        {
            Partitioner partitioner(
                handler,
                bboxes,
                settings.m_max_leaf_size,
                settings.m_bin_count,
                settings.m_traversal_cost,
                settings.m_intersection_cost);

            std::unique_ptr<typename Partitioner::LeafType> root_leaf = partitioner.create_root_leaf();
            // The root box has to be computed first, because build takes over the leaf through
            // std::move and root_leaf is empty afterwards.
            const AABB3d root_bbox = partitioner.compute_leaf_bbox(*root_leaf);

            bvh::SpatialBuilder<Tree, Partitioner> builder;
            builder.template build<DefaultWallclockTimer>(m_tree, partitioner, std::move(root_leaf), root_bbox);

            m_ordering = partitioner.get_item_ordering();
            m_spatial_split_count = partitioner.get_spatial_split_count();
            m_object_split_count = partitioner.get_object_split_count();
        }

        std::size_t reference_count() const
        {
            return m_ordering.size();
        }

        // The items referenced by the leaves below a node.
        void collect_items(const std::size_t node_index, std::vector<std::size_t>& items) const
        {
            // A leaf owns the stretch of m_ordering from its item index over its item count. An
            // item referenced from several leaves below the node is added once for each of them.
            const auto& node = m_tree.m_nodes[node_index];
            if (node.is_leaf())
            {
                items.insert(
                    items.end(),
                    m_ordering.begin() + node.get_item_index(),
                    m_ordering.begin() + node.get_item_index() + node.get_item_count());
            }
            else
            {
                collect_items(node.get_child_node_index(), items);
                collect_items(node.get_child_node_index() + 1, items);
            }
        }

        // Compares the nodes byte by byte, which is stricter than comparing values: boxes that
        // differ only in the sign of a zero count as different. The size check comes first so that
        // memcmp does not read past the shorter array.
        bool is_identical_to(const SBVHBuild& other) const
        {
            return
                m_tree.m_nodes.size() == other.m_tree.m_nodes.size() &&
                std::memcmp(
                    m_tree.m_nodes.data(),
                    other.m_tree.m_nodes.data(),
                    m_tree.m_nodes.size() * sizeof(Tree::NodeType)) == 0 &&
                m_ordering == other.m_ordering;
        }
    };

    // The handler base must stay first in the list. Bases are constructed in that order, and
    // SBVHBuild runs the whole build in its constructor using the handler passed as *this.
    struct TriangleSBVHBuild
      : public bvh_test::TriangleItemHandler
      , public SBVHBuild<bvh_test::TriangleItemHandler>
    {
        TriangleSBVHBuild(const TriangleSoup& soup, const Settings& settings = DefaultSettings)
          : bvh_test::TriangleItemHandler(soup)
          , SBVHBuild<bvh_test::TriangleItemHandler>(*this, soup.m_bboxes, settings)
        {
        }
    };

    // Items are boxes; the part of an item within a slab is the box of its core, a small
    // cube around its center, when the core's center is in the slab.
    struct CoreItemHandler
    {
        const std::vector<AABB3d>& m_bboxes;

        double get_bbox_grow_eps() const
        {
            return 2.0e-9;
        }

        AABB3d core(const std::size_t item) const
        {
            const Vector3d center = m_bboxes[item].center();
            return AABB3d(center - Vector3d(0.01), center + Vector3d(0.01));
        }

        AABB3d clip(const std::size_t item, const std::size_t d, const double slab_min, const double slab_max) const
        {
            const double c = m_bboxes[item].center()[d];
            // Both limits are inclusive, so a center exactly on a plane belongs to the slabs on
            // both sides. An invalid box says that the item has no part in the slab.
            return slab_min <= c && c <= slab_max ? core(item) : AABB3d::invalid();
        }

        bool intersect(const std::size_t item, const AABB3d& bbox) const
        {
            // Uses the core and not the full box, so items whose boxes overlap can still be
            // separated by a plane between their cores.
            return AABB3d::overlap(core(item), bbox);
        }
    };

    // Items are boxes, clipped as boxes.
    struct BoxItemHandler
    {
        const std::vector<AABB3d>& m_bboxes;

        double get_bbox_grow_eps() const
        {
            return 2.0e-9;
        }

        AABB3d clip(const std::size_t item, const std::size_t d, const double slab_min, const double slab_max) const
        {
            return clip_aabb_to_slab(m_bboxes[item], d, slab_min, slab_max);
        }

        bool intersect(const std::size_t item, const AABB3d& bbox) const
        {
            return AABB3d::overlap(m_bboxes[item], bbox);
        }
    };

    AABB3d box(const double x0, const double y0, const double z0, const double x1, const double y1, const double z1)
    {
        return AABB3d(Vector3d(x0, y0, z0), Vector3d(x1, y1, z1));
    }

    // Triangles of every size in the unit cube, from small ones to ones crossing it.
    TriangleSoup mixed_soup(const std::size_t count, const bool flat, Xoroshiro128plus& rng)
    {
        TriangleSoup soup;
        for (std::size_t i = 0; i < count; ++i)
        {
            // One triangle in ten is large. Vertices lie up to this size from the center on each
            // axis, so a large one can be as wide as the cube while the others stay within 0.04.
            const double size = i % 10 == 0 ? 0.5 : 0.02;
            const Vector3d center(rand_double1(rng), rand_double1(rng), flat ? 0.5 : rand_double1(rng));
            Vector3d v[3];
            for (Vector3d& vertex : v)
            {
                vertex = center + size * Vector3d(
                    rand_double1(rng, -1.0, 1.0),
                    rand_double1(rng, -1.0, 1.0),
                    flat ? 0.0 : rand_double1(rng, -1.0, 1.0));
            }
            soup.add(v[0], v[1], v[2]);
        }
        return soup;
    }

    // Number of random rays whose closest hit through the tree differs from the closest
    // hit among all triangles.
    std::size_t count_mismatches(const TriangleSBVHBuild& build, const TriangleSoup& soup, const std::size_t ray_count)
    {
        typedef bvh_test::ClosestTriangleVisitor<Tree> Visitor;
        typedef bvh::Intersector<Tree, Visitor, Ray3d> Intersector;

        Xoroshiro128plus rng;
        std::size_t mismatches = 0;

        for (std::size_t i = 0; i < ray_count; ++i)
        {
            const Ray3d ray = bvh_test::random_ray(rng);

            Visitor visitor(soup, build.m_ordering);
            Intersector::intersect_no_motion(build.m_tree, ray, RayInfo3d(ray), visitor);

            // Coplanar triangles give the same hit to the last bits.
            if (!feq(visitor.m_distance, bvh_test::closest_triangle_hit(ray, soup), 1.0e-12))
                ++mismatches;
        }

        return mismatches;
    }

    TEST_CASE(Build_GivenNoItems_MakesRootLeafWithoutItems)
    {
        const TriangleSoup soup;
        const TriangleSBVHBuild build(soup);

        ASSERT_EQ(1u, build.m_tree.m_nodes.size());
        EXPECT_EQ(0u, build.m_tree.m_nodes[0].get_item_count());
        EXPECT_EQ(0u, build.m_tree.m_nodes[0].get_item_index());
        EXPECT_EQ(0u, build.m_spatial_split_count);
        EXPECT_EQ(0u, build.m_object_split_count);
    }

    TEST_CASE(Build_GivenSingleTriangle_MakesRootLeafWhateverTheCosts)
    {
        TriangleSoup soup;
        soup.add(Vector3d(0.0, 0.0, 0.0), Vector3d(5.0, 0.0, 1.0), Vector3d(0.0, 5.0, 2.0));

        // Free traversal and costly intersections favor splitting as much as possible, yet a lone
        // item must stay in the root.
        const Settings Cheap = { 2, 256, 0.0, 100.0 };
        const TriangleSBVHBuild build(soup, Cheap);

        ASSERT_EQ(1u, build.m_tree.m_nodes.size());
        EXPECT_EQ(1u, build.m_tree.m_nodes[0].get_item_count());
        const std::size_t ExpectedOrdering[] = { 0 };
        EXPECT_ARRAY_EQ(ExpectedOrdering, build.m_ordering);
    }

    TEST_CASE(Split_TwoTriangles_SplitsOnlyWhenASplitCostsLessThanTwoIntersections)
    {
        // Boxes of half area 3 in a root of half area 23: the object split costs
        // T_trav + 6/23 T_isect against 2 T_isect for the leaf.
        TriangleSoup soup;
        soup.add(Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 1.0, 1.0));
        soup.add(Vector3d(10.0, 0.0, 0.0), Vector3d(11.0, 0.0, 0.0), Vector3d(10.0, 1.0, 1.0));

        // The leaf costs 2 intersections and the split adds 6/23, about 0.26, to the traversal
        // cost. That gives 1.96 for 1.7, which splits, and 2.01 for 1.75, which does not. With
        // both costs at zero the two sides are equal, and a tie keeps the leaf.
        const struct
        {
            double  m_traversal_cost;
            double  m_intersection_cost;
            bool    m_split;
        } Cases[] =
        {
            { 1.0, 1.0, true },
            { 1.7, 1.0, true },
            { 1.75, 1.0, false },
            { 17.0, 10.0, true },
            { 0.0, 0.0, false },
        };

        for (const auto& c : Cases)
        {
            const Settings settings = { 2, 256, c.m_traversal_cost, c.m_intersection_cost };
            const TriangleSBVHBuild build(soup, settings);

            EXPECT_EQ(c.m_split ? 3u : 1u, build.m_tree.m_nodes.size());
            EXPECT_EQ(c.m_split ? 1u : 0u, build.m_object_split_count);
            EXPECT_EQ(0u, build.m_spatial_split_count);
        }
    }

    TEST_CASE(Split_GivenEqualObjectAndSpatialCosts_TakesTheObjectSplit)
    {
        // The object split {B} | {A, C} and the spatial splits at x = 2 and x = 3 all cost
        // 20 half-area units.
        std::vector<AABB3d> bboxes;
        bboxes.push_back(box(0.0, 0.0, 0.0, 4.0, 1.0, 1.0));
        bboxes.push_back(box(0.0, 0.0, 0.0, 1.0, 0.5, 1.0));
        bboxes.push_back(box(3.0, 0.0, 0.0, 4.0, 1.0, 1.0));

        BoxItemHandler handler = { bboxes };
        // Four bins over x = 0 to 4 put planes at 1, 2 and 3. The object split costs 2 * 1 + 9 * 2
        // = 20, the cut at 2 costs 5 * 2 + 5 * 2 and the cut at 3 costs 7 * 2 + 3 * 2. The leaf
        // costs 9 * 3 = 27, more than 20 plus the traversal share 0.5 * 9.
        const Settings settings = { 2, 4, 0.5, 1.0 };
        const SBVHBuild<BoxItemHandler> build(handler, bboxes, settings);

        ASSERT_TRUE(build.m_tree.m_nodes[0].is_interior());
        // The left box tells the splits apart: it is one unit wide here, while the cuts at 2 and 3
        // would make it wider.
        EXPECT_EQ(bboxes[1], build.m_tree.m_nodes[0].get_left_bbox());
        EXPECT_EQ(bboxes[0], build.m_tree.m_nodes[0].get_right_bbox());
    }

    TEST_CASE(Split_GivenObjectSplitChildrenOverlap_SearchesSpatialSplitsOnlyAboveOneTenThousandthOfTheRootArea)
    {
        // A root of surface area 10000; cheap spatial splits between the items' cores.
        const struct
        {
            double      m_left_max;
            std::size_t m_expected_spatial_split_count;
        } Cases[] =
        {
            // Disjoint children.
            { 1665.0, 0 },
            // Children touching along a face of area 0.5: overlap of exactly 1e-4 of the root.
            { 1666.0, 0 },
            // Children overlapping by a slab of width 0.5: 2.5e-4 of the root.
            { 1666.5, 1 },
        };

        for (const auto& c : Cases)
        {
            std::vector<AABB3d> bboxes;
            bboxes.push_back(box(0.0, 0.0, 0.0, c.m_left_max, 1.0, 0.5));
            bboxes.push_back(box(1666.0, 0.0, 0.0, 3333.0, 1.0, 0.5));

            // Clipped to their cores, the items shrink to cubes 0.02 wide, so a spatial split
            // costs little more than the traversal. It therefore wins whenever it is considered,
            // and the count shows whether the search took place.
            CoreItemHandler handler = { bboxes };
            const Settings settings = { 2, 256, 0.1, 1.0 };
            const SBVHBuild<CoreItemHandler> build(handler, bboxes, settings);

            EXPECT_EQ(c.m_expected_spatial_split_count, build.m_spatial_split_count);
            // Two items allow a single split, so the choice is between one kind and the other.
            EXPECT_EQ(1u, build.m_spatial_split_count + build.m_object_split_count);
        }
    }

    TEST_CASE(Build_LargeTriangleCrossingTheSplitPlane_IsReferencedFromBothSubtrees)
    {
        // Two clusters of small triangles joined by a long thin one.
        Xoroshiro128plus rng;
        TriangleSoup soup;
        soup.add(Vector3d(0.0, 0.4, 0.5), Vector3d(10.0, 0.6, 0.5), Vector3d(10.0, 0.4, 0.6));
        for (std::size_t i = 0; i < 8; ++i)
        {
            // The clusters fill x = 0 to 1 and x = 9 to 10, and item 0, the long triangle, spans
            // the gap between them.
            const double x = i < 4 ? 0.0 : 9.0;
            soup.add(
                Vector3d(x + rand_double1(rng), rand_double1(rng), rand_double1(rng)),
                Vector3d(x + rand_double1(rng), rand_double1(rng), rand_double1(rng)),
                Vector3d(x + rand_double1(rng), rand_double1(rng), rand_double1(rng)));
        }

        const TriangleSBVHBuild build(soup);
        ASSERT_TRUE(build.m_tree.m_nodes[0].is_interior());
        // The bound comes first in these macros: this asks for a count greater than zero, and
        // EXPECT_LT further down asks for a value below its first argument.
        EXPECT_GT(0u, build.m_spatial_split_count);

        std::vector<std::size_t> left_items, right_items;
        // Nodes 1 and 2 are the two children of the root.
        build.collect_items(1, left_items);
        build.collect_items(2, right_items);
        EXPECT_EQ(1, std::count(left_items.begin(), left_items.end(), 0u));
        EXPECT_EQ(1, std::count(right_items.begin(), right_items.end(), 0u));

        // The ordering lists the long triangle once per leaf that references it.
        EXPECT_EQ(soup.m_bboxes.size() + 1, build.reference_count());
        EXPECT_EQ(0u, count_mismatches(build, soup, 500));
    }

    TEST_CASE(Build_RandomTriangles_FindsTheClosestHitOfEveryRay)
    {
        Xoroshiro128plus rng;
        // Braced initializers are evaluated from left to right, so the flat soup continues the
        // random sequence where the first one ended.
        const TriangleSoup soups[] = { mixed_soup(3000, false, rng), mixed_soup(1000, true, rng) };

        for (const TriangleSoup& soup : soups)
        {
            const TriangleSBVHBuild build(soup);

            EXPECT_GT(0u, build.m_spatial_split_count);
            EXPECT_GT(0u, build.m_object_split_count);
            EXPECT_EQ(0u, count_mismatches(build, soup, 3000));

            // Every triangle is referenced, none of them more than a few times.
            const std::vector<std::size_t> counts = bvh_test::reference_counts(build.m_tree, build.m_ordering, soup.m_bboxes.size());
            // No item may have a count of zero, since a triangle missing from the leaves could not
            // be hit.
            EXPECT_EQ(0, std::count(counts.begin(), counts.end(), 0u));
            // Allows at most two references per triangle on average, for example 6000 for the soup
            // of 3000.
            EXPECT_LT(2 * soup.m_bboxes.size() + 1, build.reference_count());
        }
    }

    TEST_CASE(Build_GivenBinCountOfOneOrZero_MakesObjectSplitsOnly)
    {
        Xoroshiro128plus rng;
        const TriangleSoup soup = mixed_soup(500, false, rng);

        // A cut needs a plane between two bins, so a single bin offers none and only object splits
        // remain. A bin count of zero has to behave in the same way, down to the bytes of the
        // nodes.
        const Settings OneBin = { 2, 1, 1.0, 1.0 };
        const TriangleSBVHBuild one_bin(soup, OneBin);
        EXPECT_EQ(0u, one_bin.m_spatial_split_count);
        EXPECT_GT(0u, one_bin.m_object_split_count);

        const Settings NoBin = { 2, 0, 1.0, 1.0 };
        const TriangleSBVHBuild no_bin(soup, NoBin);
        EXPECT_TRUE(no_bin.is_identical_to(one_bin));

        // The same triangles split spatially with more bins.
        const TriangleSBVHBuild many_bins(soup);
        EXPECT_GT(0u, many_bins.m_spatial_split_count);
    }

    TEST_CASE(Build_GivenAnyMaxLeafSize_BuildsTheSameTree)
    {
        Xoroshiro128plus rng;
        const TriangleSoup soup = mixed_soup(500, false, rng);

        const TriangleSBVHBuild reference(soup);

        // These values lie on both sides of the default of 2. The tree must not react to them,
        // which leaves the costs to decide where splitting ends.
        const std::size_t MaxLeafSizes[] = { 0, 1, 100 };
        for (const std::size_t max_leaf_size : MaxLeafSizes)
        {
            const Settings settings = { max_leaf_size, 256, 1.0, 1.0 };
            EXPECT_TRUE(TriangleSBVHBuild(soup, settings).is_identical_to(reference));
        }
    }

    TEST_CASE(Build_GivenCoincidentTriangles_BoundsReferencesAndDepth)
    {
        // Spatial splits cannot tell such triangles apart, yet each one makes their
        // clipped pieces smaller: the tree would double at every level.
        Xoroshiro128plus rng;
        TriangleSoup coincident, nearly_coincident;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            // The triangle lies in the plane x = y. Cut at x = 0.5, its lower piece has a box of
            // half area 0.75 and the upper one 1.25, against 3 for the whole. With 1000 copies on
            // both sides the cut seems to cost 1 + 1000 * 2 / 3, about 668, instead of 1000,
            // although it separates nothing.
            coincident.add(Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 1.0, 0.0), Vector3d(1.0, 1.0, 1.0));

            // One offset moves all three vertices, so the triangles keep their shape and differ
            // only in position, by less than 1e-7 on each axis.
            const Vector3d jitter(rand_double1(rng, 0.0, 1.0e-7), rand_double1(rng, 0.0, 1.0e-7), rand_double1(rng, 0.0, 1.0e-7));
            nearly_coincident.add(Vector3d(0.0, 0.0, 0.0) + jitter, Vector3d(1.0, 1.0, 0.0) + jitter, Vector3d(1.0, 1.0, 1.0) + jitter);
        }

        const TriangleSoup* soups[] = { &coincident, &nearly_coincident };
        for (const TriangleSoup* soup : soups)
        {
            const TriangleSBVHBuild build(*soup);

            // At most 2000 references for 1000 triangles, a total that a single cut through all of
            // them already uses up.
            EXPECT_LT(2 * soup->m_bboxes.size() + 1, build.reference_count());
            // The deepest leaf may lie at MaxTreeDepth itself but not below it.
            EXPECT_LT(bvh::MaxTreeDepth + 1, bvh_test::max_leaf_depth(build.m_tree));
            // Holding back splits must not lose triangles, so the hits are checked here too.
            EXPECT_EQ(0u, count_mismatches(build, *soup, 500));
        }
    }
}
