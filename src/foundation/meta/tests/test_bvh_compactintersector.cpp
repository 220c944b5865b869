/*
 * Checks a compact, single-precision bounding volume hierarchy against the double-precision binary
 * tree it is built from. A fixture builds the binary tree over boxes, collapses it, and records
 * which binary leaves went into each compact leaf, so that a ray can be walked through both trees
 * and the two sets of leaves compared. The visitors passed to the walks only record or count
 * leaves; they test no items. On this rest the checks on tree shape, on leaves missed or
 * needlessly reached, on early termination, and on agreement between the general and AVX2 walks.
 * The last tests cover rounding to float and the range of rays the walk accepts.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_compactintersector.h"
#include "foundation/math/bvh/bvh_compactnode.h"
#include "foundation/math/bvh/bvh_intersector.h"
#include "foundation/math/bvh/bvh_sahpartitioner.h"
#include "foundation/math/intersection/rayaabb.h"
#include "foundation/math/ray.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/bvhtestutils.h"
#include "foundation/platform/system.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/alignedvector.h"
#include "foundation/utility/job/parallelloop.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BVH_CompactIntersector)
{
    typedef bvh_test::TestTree3d Tree;
    typedef Tree::NodeType NodeType;

    // The generator is created on each call, so one call's boxes do not depend on how many were
    // drawn by earlier calls. Centres lie within the spread on each axis, and a box may stick out
    // of it by up to its half-extent.
    std::vector<AABB3d> random_boxes(const std::size_t count, const double spread)
    {
        Xoroshiro128plus rng;
        std::vector<AABB3d> bboxes;
        for (std::size_t i = 0; i < count; ++i)
        {
            const Vector3d c(
                rand_double1(rng, -spread, spread),
                rand_double1(rng, -spread, spread),
                rand_double1(rng, -spread, spread));
            // Half-extents, not sizes: at least 0.01 on each axis, so every box has volume and its
            // minimum stays below its maximum.
            const Vector3d h(rand_double1(rng, 0.01, 0.3), rand_double1(rng, 0.01, 0.3), rand_double1(rng, 0.01, 0.3));
            bboxes.emplace_back(c - h, c + h);
        }
        return bboxes;
    }

    // A tree over boxes, its compact form and the binary leaves of each compact leaf.
    struct CompactFixture
    {
        std::vector<AABB3d>                         m_bboxes;
        // Kept for the life of the fixture, since the indices in m_compact_leaves refer to its
        // node array.
        Tree                                        m_tree;
        AlignedVector<bvh::CompactNode>             m_compact_nodes;
        // Indexed by the leaf number that make_leaf returns and that the compact walk passes to a
        // visitor; each entry lists positions in m_tree.m_nodes.
        std::vector<std::vector<std::size_t>>       m_compact_leaves;

        CompactFixture(const std::size_t item_count, const std::size_t leaf_items, const double spread)
          : CompactFixture(random_boxes(item_count, spread), leaf_items)
        {
        }

        // Binary leaves of one item, unless the splits of the binary tree cost more.
        CompactFixture(
            const std::vector<AABB3d>&  bboxes,
            const std::size_t           leaf_items,
            const std::size_t           binary_leaf_size = 1,
            const double                interior_node_cost = 1.0)
          : m_bboxes(bboxes)
          , m_compact_nodes(AlignedAllocator<bvh::CompactNode>(alignof(bvh::CompactNode)))
        {
            typedef bvh::SAHPartitioner<std::vector<AABB3d>> Partitioner;
            Partitioner partitioner(m_bboxes, binary_leaf_size, interior_node_cost, 1.0);
            bvh::Builder<Tree, Partitioner> builder;
            builder.build<DefaultWallclockTimer>(m_tree, partitioner, m_bboxes.size(), binary_leaf_size);

            // Called by the compact builder for each leaf it forms, with pointers to the binary
            // leaves gathered there. Subtracting the start of the node array turns them into
            // indices, which can be compared with those of the binary walk. The binary tree must
            // be complete by then, as a reallocation of its nodes would invalidate the pointers.
            const auto make_leaf =
                [this](const NodeType* const* leaves, const std::size_t leaf_count, const std::size_t) -> std::uint32_t
                {
                    std::vector<std::size_t> indices;
                    for (std::size_t i = 0; i < leaf_count; ++i)
                        indices.push_back(static_cast<std::size_t>(leaves[i] - m_tree.m_nodes.data()));
                    m_compact_leaves.push_back(indices);
                    // The position of the list just added: the first leaf gets 0, the second 1.
                    return static_cast<std::uint32_t>(m_compact_leaves.size() - 1);
                };

            // One thread: the leaves are numbered in the order they are made.
            Logger logger;
            // The single thread also matters because make_leaf appends to m_compact_leaves without
            // a lock.
            ParallelLoop loop(logger, 1);
            bvh::CompactTreeBuilder<Tree, decltype(make_leaf)> compact_builder(m_tree, leaf_items, 1, make_leaf);
            compact_builder.build(m_compact_nodes, loop);
        }

        // The binary leaves that the walks reach, with a far limit that stays the ray's tmax.
        std::set<std::size_t> binary_walk(const Ray3d& ray) const
        {
            // This double-precision walk is the reference for the compact one: a leaf it reaches
            // must not be missing from the compact walk.
            bvh_test::RecordingVisitor<Tree> visitor(m_tree);
            bvh::Intersector<Tree, bvh_test::RecordingVisitor<Tree>, Ray3d>::intersect_no_motion(
                m_tree, ray, RayInfo3d(ray), visitor);

            std::set<std::size_t> leaves;
            // Keeps only visited nodes that hold items. The set removes repeats and gives the
            // sorted order that std::includes relies on later.
            for (const std::size_t leaf : visitor.m_visited)
            {
                if (m_tree.m_nodes[leaf].get_item_count() > 0)
                    leaves.insert(leaf);
            }
            return leaves;
        }

        // A visitor that finds no hits: it keeps the far limit at the ray's tmax and asks to go
        // on, so the walk is never cut short and the result depends on the boxes alone. It
        // declares no AnyHit member, which selects the nearest-first walk.
        struct LeafRecorder
        {
            const CompactFixture&   m_fixture;
            std::set<std::size_t>   m_leaves;

            void prefetch(const std::uint32_t leaf) const
            {
            }

            bool visit(const std::uint32_t leaf, const Ray3d& ray, double& distance)
            {
                // Expands the compact leaf into its binary leaves, the unit in which both walks
                // are compared.
                for (const std::size_t binary_leaf : m_fixture.m_compact_leaves[leaf])
                    m_leaves.insert(binary_leaf);
                distance = ray.m_tmax;
                return true;
            }
        };

        // An any-hit visitor that counts its visits to each compact leaf and ends the walk
        // at the given visit.
        struct AnyHitLeafCounter
        {
            // Read by CompactIntersector at compile time to choose the any-hit walk.
            static constexpr bool AnyHit = true;

            std::map<std::uint32_t, std::size_t>    m_visits;
            // Counts down with each visit. It must start at 1 or more: from 0 the unsigned
            // decrement would wrap to a huge value and the walk would not be stopped.
            std::size_t                             m_last_visit;

            void prefetch(const std::uint32_t leaf) const
            {
            }

            bool visit(const std::uint32_t leaf, const Ray3d& ray, double& distance)
            {
                ++m_visits[leaf];
                distance = ray.m_tmax;
                // Starting from 3, the visits return true, true and false, so the third one is the
                // last.
                return --m_last_visit > 0;
            }
        };

        // Gives the number of visits per compact leaf, not per binary leaf. Passing
        // ~std::size_t(0) as last_visit amounts to no limit.
        std::map<std::uint32_t, std::size_t> any_hit_walk(const Ray3d& ray, const std::size_t last_visit) const
        {
            AnyHitLeafCounter counter{ {}, last_visit };
            bvh::CompactIntersector<AnyHitLeafCounter>::intersect(m_compact_nodes.data(), ray, counter);
            return counter.m_visits;
        }

        // Counterpart of binary_walk, with the result again in binary leaf indices, so the two
        // sets can be compared directly.
        std::set<std::size_t> compact_walk(const Ray3d& ray) const
        {
            LeafRecorder recorder{ *this, {} };
            bvh::CompactIntersector<LeafRecorder>::intersect(m_compact_nodes.data(), ray, recorder);
            return recorder.m_leaves;
        }

        // Whether the compact walk reaches every binary leaf that the binary walk does.
        bool compact_walk_covers_binary_walk(const Ray3d& ray) const
        {
            // The inclusion is one-way on purpose. The compact walk may reach more, since one
            // compact leaf brings in all of its binary leaves and its boxes are tested with
            // rounding, but it must not reach less.
            const std::set<std::size_t> binary = binary_walk(ray);
            const std::set<std::size_t> compact = compact_walk(ray);
            return std::includes(compact.begin(), compact.end(), binary.begin(), binary.end());
        }
    };

    TEST_CASE(Build_KeepsEveryItemOnceAndNoLeafAboveTheLeafSize)
    {
        // From a tree that is a single leaf, through 5 items, just above the leaf size of 4, to a
        // tree with many levels.
        const std::size_t ItemCounts[] = { 1, 2, 5, 1000 };

        for (const std::size_t item_count : ItemCounts)
        {
            const CompactFixture fixture(item_count, 4, 5.0);

            // A multiset, so that a binary leaf placed in two compact leaves shows up as a
            // duplicate instead of being merged.
            std::multiset<std::size_t> leaves;
            for (const std::vector<std::size_t>& compact_leaf : fixture.m_compact_leaves)
            {
                std::size_t items = 0;
                for (const std::size_t leaf : compact_leaf)
                {
                    leaves.insert(leaf);
                    items += fixture.m_tree.m_nodes[leaf].get_item_count();
                }

                // A compact leaf is one binary leaf or a subtree of at most 4 items.
                EXPECT_TRUE(compact_leaf.size() == 1 || items <= 4);
            }

            // Holds each binary leaf once. Equality with the other multiset therefore rules out
            // both lost and repeated leaves.
            std::multiset<std::size_t> binary_leaves;
            for (std::size_t i = 0; i < fixture.m_tree.m_nodes.size(); ++i)
            {
                if (fixture.m_tree.m_nodes[i].is_leaf())
                    binary_leaves.insert(i);
            }

            EXPECT_TRUE(leaves == binary_leaves);
        }
    }

    TEST_CASE(Build_GivesNodesOfFourChildrenOrLessOneHalfAndLargerNodesTwo)
    {
        const CompactFixture fixture(1000, 4, 5.0);
        const AlignedVector<bvh::CompactNode>& nodes = fixture.m_compact_nodes;

        // From the root down: how many times each half is reached, and the nodes of
        // each width below the root.
        std::vector<std::size_t> reached(nodes.size(), 0);
        // Index 0 counts nodes of one half, index 1 nodes of two.
        std::size_t counts[2] = { 0, 0 };
        // A reference is the index of a node's first half combined with flag bits. The root starts
        // at index 0 and has two halves, so its reference is the Wide flag alone.
        std::vector<std::uint32_t> pending = { bvh::CompactNode::Wide };

        while (!pending.empty())
        {
            const std::uint32_t reference = pending.back();
            pending.pop_back();

            // Clearing the flag leaves the index. A wide node's second half directly follows its
            // first, hence first + h below.
            const std::size_t first = reference & ~bvh::CompactNode::Wide;
            const bool wide = (reference & bvh::CompactNode::Wide) != 0;
            const std::size_t halves = wide ? 2 : 1;
            // Must come before the halves are read: a bad reference would otherwise index past the
            // end of the array.
            ASSERT_TRUE(first + halves <= nodes.size());

            std::size_t child_count = 0;
            for (std::size_t h = 0; h < halves; ++h)
            {
                ++reached[first + h];
                for (std::size_t lane = 0; lane < bvh::CompactNode::HalfWidth; ++lane)
                {
                    // An unused lane is marked by inverted x bounds, lower above upper, and its
                    // child reference must not be followed.
                    if (nodes[first + h].m_bounds[0][lane] > nodes[first + h].m_bounds[1][lane])
                        continue;

                    ++child_count;
                    const std::uint32_t child = nodes[first + h].m_children[lane];
                    // Only interior children lead to further nodes. Their references are pushed
                    // with the Wide flag still set, as the next round needs it.
                    if ((child & bvh::CompactNode::Leaf) == 0)
                        pending.push_back(child);
                }
            }

            // The root is left out because it takes two halves however few children it has.
            if (first != 0)
            {
                EXPECT_EQ(wide, child_count > bvh::CompactNode::HalfWidth);
                ++counts[wide ? 1 : 0];
            }
        }

        // Exactly one visit per half means that no half is orphaned and none is shared by two
        // parents.
        EXPECT_TRUE(std::all_of(reached.begin(), reached.end(), [](const std::size_t n) { return n == 1; }));
        // The reference value comes first in this macro: the check is that counts[0] is above 0.
        // Without nodes of both widths, the width check in the loop would prove little.
        EXPECT_GT(0, counts[0]);
        EXPECT_GT(0, counts[1]);
    }

    TEST_CASE(Build_GivenSmallSubtrees_KeepsApartOnlyChildrenWhoseUnionHasMuchMoreAreaThanTheyHave)
    {
        // A floor and a wall meeting at an edge, two boxes each; far from them, four small
        // cubes side by side, and two patches of a bumpy surface, two boxes each: subtrees
        // of four items.
        std::vector<AABB3d> bboxes;
        // Why the groups should differ, by surface area: floor and wall have 2 each, but their
        // union is a unit cube with 6, half as much again as the sum of 4. The patches have 2.4
        // each and their union, 2 by 0.15 by 1, has 4.9 against a sum of 4.8.
        for (std::size_t i = 0; i < 2; ++i)
        {
            bboxes.emplace_back(Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, 1.0));
            bboxes.emplace_back(Vector3d(0.0, 0.0, 0.0), Vector3d(0.0, 1.0, 1.0));
            bboxes.emplace_back(Vector3d(20.0, 0.0, 0.0), Vector3d(21.0, 0.1, 1.0));
            bboxes.emplace_back(Vector3d(21.0, 0.05, 0.0), Vector3d(22.0, 0.15, 1.0));
        }
        // The cubes touch along x, from 10.0 to 10.4. Their union has an area of 0.18, less than
        // the 0.24 of the four cubes together, so nothing is gained by separating them.
        for (std::size_t i = 0; i < 4; ++i)
            bboxes.emplace_back(Vector3d(10.0 + 0.1 * i, 0.0, 0.0), Vector3d(10.1 + 0.1 * i, 0.1, 0.1));

        const CompactFixture fixture(bboxes, 4);

        // The floor and the wall are leaves of their own; the cubes share one, and so do
        // the patches, whose union is hardly larger than they are.
        std::multiset<std::size_t> leaf_items;
        // Only the item counts are compared, sorted by the multiset, so the order in which leaves
        // are made does not matter.
        for (const std::vector<std::size_t>& compact_leaf : fixture.m_compact_leaves)
        {
            std::size_t items = 0;
            for (const std::size_t leaf : compact_leaf)
                items += fixture.m_tree.m_nodes[leaf].get_item_count();
            leaf_items.insert(items);
        }
        EXPECT_TRUE(leaf_items == std::multiset<std::size_t>({ 2, 2, 4, 4 }));

        // A ray onto the floor from above reaches the floor's leaves only.
        const Ray3d ray(Vector3d(0.5, 0.5, 0.5), Vector3d(0.0, -1.0, 0.0));
        // The ray meets the floor at distance 0.5 and stays at x = 0.5, away from the wall at x =
        // 0. If both shared a compact leaf, the compact walk would also report the wall's leaves
        // and the sets would differ.
        EXPECT_TRUE(fixture.binary_walk(ray) == fixture.compact_walk(ray));
    }

    // Random rays, axis-aligned ones, rays from box corners and along box faces, and rays
    // far from the origin: the single-precision test rounds all of them.
    std::vector<Ray3d> rounded_rays(const std::vector<AABB3d>& bboxes)
    {
        // Yields 8 rays for each of 300 rounds, 2400 in all. The boxes are indexed by the round,
        // so the caller must supply at least 300 of them.
        Xoroshiro128plus rng;
        std::vector<Ray3d> rays;
        for (std::size_t i = 0; i < 300; ++i)
        {
            const Vector3d org(rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0));
            const Vector3d dir(rand_double1(rng, -1.0, 1.0), rand_double1(rng, -1.0, 1.0), rand_double1(rng, -1.0, 1.0));
            rays.emplace_back(org, dir);
            rays.emplace_back(org, Vector3d(dir.x, 0.0, 0.0));
            // The negative zero is deliberate: it compares equal to 0.0, but its reciprocal is an
            // infinity of the opposite sign.
            rays.emplace_back(org, Vector3d(0.0, -0.0, dir.z));

            const AABB3d& bbox = bboxes[i];
            rays.emplace_back(bbox.min, dir);
            // Runs parallel to z, exactly on the lower x plane and the upper y plane of the box,
            // so any inward rounding would lose the leaf.
            rays.emplace_back(Vector3d(bbox.min.x, bbox.max.y, 0.0), Vector3d(0.0, 0.0, 1.0));
            // Starts on the upper x plane and moves within it, as the x direction is zero.
            rays.emplace_back(Vector3d(bbox.max.x, org.y, org.z), Vector3d(0.0, dir.y, dir.z));
            // At distance 12 the two large offsets cancel, 1.0e6 - 12 * (1.0e6 / 12) = 0, so the
            // ray passes among the boxes just before its tmax of 12.5. Near 1.0e6 neighbouring
            // floats are 0.0625 apart, comparable to the size of the boxes, which makes the
            // rounding of the origin count.
            rays.emplace_back(org + Vector3d(1.0e6), dir - Vector3d(1.0e6) / 12.0, 1.0, 12.5);
            // A random tmax, so that some rays end before or inside boxes and the far limit is
            // tested too.
            rays.emplace_back(org, dir, 0.0, rand_double1(rng, 0.0, 10.0));
        }
        return rays;
    }

    // Checks that rounding loses nothing: every leaf found in double precision must be found by
    // the compact walk. Leaves found in excess are the concern of the next test.
    TEST_CASE(Intersect_ReachesEveryLeafThatTheDoublePrecisionWalkReaches)
    {
        const CompactFixture fixture(2000, 4, 5.0);

        std::size_t failures = 0;
        for (const Ray3d& ray : rounded_rays(fixture.m_bboxes))
        {
            if (!fixture.compact_walk_covers_binary_walk(ray))
                ++failures;
        }

        EXPECT_EQ(0, failures);
    }

    TEST_CASE(Intersect_ReachesOnlyLeavesWhoseBoxesTheRayComesNear)
    {
        const CompactFixture fixture(2000, 4, 5.0);

        // The box of each binary node, from its parent, and the box of the compact leaf
        // of each binary leaf.
        std::vector<AABB3d> node_bboxes(fixture.m_tree.m_nodes.size(), AABB3d::invalid());
        // A node stores the boxes of its two children, which sit side by side in the array, so a
        // node's own box has to be read from its parent. The root's entry stays invalid, which
        // does no harm here: with 2000 items the root is not a leaf.
        for (const NodeType& node : fixture.m_tree.m_nodes)
        {
            if (node.is_interior())
            {
                node_bboxes[node.get_child_node_index()] = node.get_left_bbox();
                node_bboxes[node.get_child_node_index() + 1] = node.get_right_bbox();
            }
        }

        // Each binary leaf gets the union box of its whole compact leaf, because the compact walk
        // cannot tell the leaves inside one apart.
        std::vector<AABB3d> leaf_bboxes(fixture.m_tree.m_nodes.size(), AABB3d::invalid());
        for (const std::vector<std::size_t>& compact_leaf : fixture.m_compact_leaves)
        {
            AABB3d bbox = AABB3d::invalid();
            for (const std::size_t leaf : compact_leaf)
                bbox.insert(node_bboxes[leaf]);
            for (const std::size_t leaf : compact_leaf)
                leaf_bboxes[leaf] = bbox;
        }

        // The rounding of the single-precision test widens a box by far less than this.
        const double RelativeMargin = 1.0e-4;

        std::size_t failures = 0;
        for (const Ray3d& ray : rounded_rays(fixture.m_bboxes))
        {
            // Rounding error grows with the size of the coordinates, so the margin follows the
            // largest origin component, with a floor of 1. An origin component of 8 gives a margin
            // of 8.0e-4; one near 1.0e6 gives about 100.
            const double scale = std::max(1.0, std::abs(ray.m_org[max_abs_index(ray.m_org)]));
            const RayInfo3d ray_info(ray);

            for (const std::size_t leaf : fixture.compact_walk(ray))
            {
                AABB3d bbox = leaf_bboxes[leaf];
                bbox.grow(Vector3d(RelativeMargin * scale));
                // The double-precision test on the widened box decides: a ray that misses even
                // that had no reason to reach the leaf.
                if (!intersect(ray, ray_info, bbox))
                    ++failures;
            }
        }

        EXPECT_EQ(0, failures);
    }

    TEST_CASE(Intersect_AnyHitVisitor_VisitsTheLeavesOfTheNearestFirstWalkOnceEach)
    {
        // Settles at compile time that the two visitors select different walks; otherwise the
        // comparison below would set one walk against itself. A visitor without an AnyHit member
        // counts as false.
        static_assert(bvh::CompactIntersector<CompactFixture::AnyHitLeafCounter>::AnyHit, "");
        static_assert(!bvh::CompactIntersector<CompactFixture::LeafRecorder>::AnyHit, "");

        const CompactFixture fixture(2000, 4, 5.0);

        std::size_t failures = 0, visits = 0;
        for (const Ray3d& ray : rounded_rays(fixture.m_bboxes))
        {
            const std::map<std::uint32_t, std::size_t> counts = fixture.any_hit_walk(ray, ~std::size_t(0));

            std::set<std::size_t> leaves;
            for (const auto& count : counts)
            {
                // The map has an entry only for visited leaves, so the count is at least 1 and
                // this catches repeated visits.
                if (count.second != 1)
                    ++failures;
                visits += count.second;
                leaves.insert(fixture.m_compact_leaves[count.first].begin(), fixture.m_compact_leaves[count.first].end());
            }

            // The any-hit walk is free to choose its order, so only the sets are compared.
            if (leaves != fixture.compact_walk(ray))
                ++failures;
        }

        EXPECT_EQ(0, failures);
        // Guards against an empty success: rays that reached no leaves would pass the checks
        // above.
        EXPECT_GT(1000, visits);
    }

    TEST_CASE(Intersect_AnyHitVisitor_EndsTheWalkWhenTheVisitorSaysSo)
    {
        const CompactFixture fixture(2000, 4, 5.0);

        // Rays that reach several leaves, ended at each of their visits.
        std::size_t failures = 0, cases = 0;
        for (const Ray3d& ray : rounded_rays(fixture.m_bboxes))
        {
            // An unlimited walk first tells how many leaves the ray reaches. With 3, the loop
            // stops the walk at visits 1 and 2; a ray reaching one leaf or none adds no case.
            const std::size_t leaf_count = fixture.any_hit_walk(ray, ~std::size_t(0)).size();
            for (std::size_t last_visit = 1; last_visit < leaf_count; ++last_visit)
            {
                std::size_t visits = 0;
                for (const auto& count : fixture.any_hit_walk(ray, last_visit))
                    visits += count.second;

                // Fewer visits would mean that the walk ended early, more that it ignored the
                // visitor's false.
                if (visits != last_visit)
                    ++failures;
                ++cases;
            }
        }

        EXPECT_EQ(0, failures);
        EXPECT_GT(100, cases);
    }

    // The leaves that a walk visits, in order, with the far limit each visit receives;
    // some visits lower the far limit, as hits would.
    template <bool IsAnyHit>
    struct VisitRecorder
    {
        static constexpr bool AnyHit = IsAnyHit;

        std::vector<std::pair<std::uint32_t, double>>   m_visits;

        void prefetch(const std::uint32_t leaf) const
        {
        }

        bool visit(const std::uint32_t leaf, const Ray3d& ray, double& distance)
        {
            // Recorded before the limit is changed, so the value is the one the walk passed in. A
            // stale or wrongly updated limit then shows up in the comparison.
            m_visits.emplace_back(leaf, distance);
            // The new limit depends on the leaf number alone, so both walks get the same one: leaf
            // 9 gives 6.5, leaf 12 gives 2.5. The minimum keeps it from rising, and leaves that
            // are not multiples of 3 leave it untouched.
            if (!AnyHit && leaf % 3 == 0)
                distance = std::min(distance, 2.0 + 0.5 * (leaf % 11));
            return true;
        }
    };

    // The template argument selects the nearest-first or the any-hit walk, and avx2 selects the
    // routine that runs it. Each call uses a new recorder, so no visits carry over.
    template <bool AnyHit>
    std::vector<std::pair<std::uint32_t, double>> recorded_walk(
        const CompactFixture&   fixture,
        const Ray3d&            ray,
        const bool              avx2)
    {
        typedef bvh::CompactIntersector<VisitRecorder<AnyHit>> Intersector;

        VisitRecorder<AnyHit> recorder;
        if (avx2)
            Intersector::intersect_avx2(fixture.m_compact_nodes.data(), ray, recorder);
        else Intersector::intersect(fixture.m_compact_nodes.data(), ray, recorder);
        return recorder.m_visits;
    }

    TEST_CASE(IntersectAvx2_VisitsTheLeavesOfIntersectInTheSameOrderWithTheSameLimits)
    {
        // Running AVX2 instructions on a processor without them would fault, so there the test
        // passes without checking anything.
        if (!System::can_run_avx2())
            return;

        // Nodes of four children or less and of more, and rays from the single-precision
        // planes of the nodes themselves, where the rounding of the origin decides; along
        // an axis, from the float next to a plane, the origin moved by the walk's rounding
        // lies on the plane, and the distance to it is not a number.
        const CompactFixture fixture(2000, 4, 5.0);
        std::vector<Ray3d> rays = rounded_rays(fixture.m_bboxes);
        Xoroshiro128plus rng;
        // A step of 7 samples the halves and also changes the lane each time: with four lanes, the
        // indices 0, 7, 14 and 21 take lanes 0, 3, 2 and 1.
        for (std::size_t i = 0; i < fixture.m_compact_nodes.size(); i += 7)
        {
            const bvh::CompactNode& half = fixture.m_compact_nodes[i];
            const std::size_t lane = i % bvh::CompactNode::HalfWidth;
            // An unused lane has inverted bounds, which are not the planes of any box.
            if (half.m_bounds[0][lane] > half.m_bounds[1][lane])
                continue;

            // The bounds alternate lower and upper for x, y and z, so these are the lower x, upper
            // y and lower z planes. They are floats already, so the origin converts to single
            // precision without error and starts exactly on all three.
            const Vector3d corner(half.m_bounds[0][lane], half.m_bounds[3][lane], half.m_bounds[4][lane]);
            const Vector3d dir(rand_double1(rng, -1.0, 1.0), rand_double1(rng, -1.0, 1.0), rand_double1(rng, -1.0, 1.0));
            rays.emplace_back(corner, dir);
            rays.emplace_back(corner, Vector3d(0.0, dir.y, 0.0));
            // Starts one direction length before the x plane with a tmax of 1, so the plane lies
            // right at the far limit, where a slight difference in rounding changes the outcome.
            rays.emplace_back(corner - Vector3d(dir.x, 0.0, 0.0), Vector3d(dir.x, 0.0, 0.0), 0.0, 1.0);

            const Vector3d beside(
                bvh::float_below(half.m_bounds[0][lane]), bvh::float_above(half.m_bounds[3][lane]), corner.z - 1.0);
            rays.emplace_back(beside, Vector3d(0.0, 0.0, 1.0));
            // The same ray with a negative zero in y, as the sign of a zero direction may change
            // which of the two planes is taken as the near one.
            rays.emplace_back(beside, Vector3d(0.0, -0.0, 1.0));
        }

        std::size_t failures = 0, visits = 0;
        for (const Ray3d& ray : rays)
        {
            const auto closest = recorded_walk<false>(fixture, ray, false);
            const auto any = recorded_walk<true>(fixture, ray, false);
            // Compares whole sequences: the leaves, their order and the exact limits, without
            // tolerance. One difference in either kind of walk makes the ray a failure.
            if (closest != recorded_walk<false>(fixture, ray, true) || any != recorded_walk<true>(fixture, ray, true))
                ++failures;
            visits += closest.size();
        }

        EXPECT_EQ(0, failures);
        EXPECT_GT(1000, visits);
    }

    TEST_CASE(Intersect_TreeOfOneLeaf_VisitsItWhateverTheRay)
    {
        const CompactFixture fixture(3, 4, 5.0);

        // The root, whose two halves are always there.
        ASSERT_EQ(2, fixture.m_compact_nodes.size());
        EXPECT_EQ(1, fixture.m_compact_leaves.size());

        // The first ray starts outside the boxes and points away from them, and the second is only
        // 1.0e-3 long. Neither needs to touch a box, yet the single leaf must be visited.
        const Ray3d rays[] =
        {
            Ray3d(Vector3d(100.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0)),
            Ray3d(Vector3d(0.0, 0.0, 0.0), Vector3d(0.0, 0.0, -1.0), 0.0, 1.0e-3)
        };

        // The leaf may stand for several binary leaves, so the expected count is the length of its
        // list, not 1.
        for (const Ray3d& ray : rays)
            EXPECT_EQ(fixture.m_compact_leaves[0].size(), fixture.compact_walk(ray).size());
    }

    TEST_CASE(Intersect_TreeOfOneLeafOfMoreItemsThanALeafTakes_VisitsItWhateverTheRay)
    {
        for (const std::size_t leaf_items : { 1, 2, 4 })
        {
            // Splits that cost too much to make: the binary tree is one leaf of 6 items.
            const CompactFixture fixture(random_boxes(6, 5.0), leaf_items, 6, 1000.0);
            ASSERT_TRUE(fixture.m_tree.m_nodes[0].is_leaf());

            ASSERT_EQ(2, fixture.m_compact_nodes.size());
            ASSERT_EQ(1, fixture.m_compact_leaves.size());
            // The one compact leaf refers to node 0, the binary root, even where its 6 items
            // exceed leaf_items: a binary leaf is taken whole.
            EXPECT_TRUE(fixture.m_compact_leaves[0] == std::vector<std::size_t>({ 0 }));

            const Ray3d rays[] =
            {
                Ray3d(Vector3d(100.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0)),
                Ray3d(Vector3d(0.0, 0.0, 0.0), Vector3d(0.0, 0.0, -1.0), 0.0, 1.0e-3)
            };

            for (const Ray3d& ray : rays)
                EXPECT_EQ(1, fixture.compact_walk(ray).size());
        }
    }

    TEST_CASE(RoundToFloat_GivesTheNearestFloatsOnEitherSide)
    {
        const double inf = std::numeric_limits<double>::infinity();
        // Covers exact values, values between two floats, values too small for a float and values
        // too large. For 1.0e39 the neighbours are the largest finite float and infinity; for
        // 1.0e-50 they are 0 and the smallest positive float.
        const double values[] = { 0.0, 1.0, 0.1, -0.1, 1.0e-50, -1.0e-50, 3.0e38, -3.0e38, 1.0e39, -1.0e39, inf, -inf };

        for (const double x : values)
        {
            const float lower = bvh::round_down_to_float(x);
            const float upper = bvh::round_up_to_float(x);

            EXPECT_TRUE(static_cast<double>(lower) <= x && x <= static_cast<double>(upper));
            // Together with the bracket above, this shows that the bounds are as tight as
            // possible: equal when x is itself a float, otherwise adjacent floats.
            EXPECT_TRUE(lower == upper || std::nextafter(lower, std::numeric_limits<float>::infinity()) == upper);
        }
    }

    TEST_CASE(IsSupported_GivenRaysBeyondTheFloatRange_ReturnsFalse)
    {
        typedef bvh::CompactIntersector<CompactFixture::LeafRecorder> Intersector;

        struct Case { Ray3d m_ray; bool m_supported; };
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The accepted magnitudes run from 1.0e-30 to 1.0e30, so 1.0e31 and 1.0e-35 fail while the
        // last row stays just inside. A direction component of exactly 0 is allowed, as are an
        // infinite tmax and a tmin of -0.0, which compares equal to 0. Not-a-number values are
        // placed in first and last components, so that a check of one component alone would not
        // pass.
        const Case cases[] =
        {
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0)), true },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0), 0.0, inf), true },
            { Ray3d(Vector3d(1.0e31, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0)), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(1.0e-35, 0.0, 1.0)), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(1.0e35, 0.0, 1.0)), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0), -1.0, 1.0), false },
            { Ray3d(Vector3d(1.0, 2.0, inf), Vector3d(0.0, 0.0, 1.0)), false },
            { Ray3d(Vector3d(1.0, 2.0, -1.0e31), Vector3d(0.0, 0.0, 1.0)), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(nan, 0.0, 1.0)), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, nan)), false },
            { Ray3d(Vector3d(nan, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0)), false },
            { Ray3d(Vector3d(1.0, 2.0, nan), Vector3d(0.0, 0.0, 1.0)), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0), nan, 1.0), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0), 0.0, nan), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0), -0.0, 1.0), true },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 1.0, -1.0e-35)), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0), 0.0, -1.0), false },
            { Ray3d(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0), 2.0e30, inf), false },
            { Ray3d(Vector3d(-1.0e29, 1.0e29, 0.0), Vector3d(-1.0e-29, 0.0, 1.0e29), 1.0e29, inf), true }
        };

        for (const Case& c : cases)
            EXPECT_EQ(c.m_supported, Intersector::is_supported(c.m_ray));
    }

    TEST_CASE(IsSupported_GivenEdgeValuesInEachComponent_FollowsTheRangeOfEachComponent)
    {
        typedef bvh::CompactIntersector<CompactFixture::LeafRecorder> Intersector;

        const double inf = std::numeric_limits<double>::infinity();
        const double max_magnitude = 1.0e30;
        // Computed as a reciprocal, not written as 1.0e-30, since the two could differ in the last
        // bit and the neighbouring values below test the limit to that bit.
        const double min_magnitude = 1.0 / max_magnitude;
        // Each limit appears with the double just below and just above it, which pins down that
        // the limits themselves are accepted.
        const double magnitudes[] =
        {
            0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
            std::nextafter(min_magnitude, 0.0), min_magnitude, std::nextafter(min_magnitude, inf), 0.5, 1.0,
            std::nextafter(max_magnitude, 0.0), max_magnitude, std::nextafter(max_magnitude, inf),
            std::numeric_limits<double>::max(), inf, std::numeric_limits<double>::quiet_NaN()
        };

        // Origin components within the range, direction components within it or 0, a tmin
        // within [0, range], a tmax not below 0; every value in every slot, both signs.
        for (std::size_t slot = 0; slot < 8; ++slot)
        {
            for (const double magnitude : magnitudes)
            {
                for (const double value : { magnitude, -magnitude })
                {
                    // A supported ray, rebuilt for every value, so the replaced slot alone decides
                    // the result. Two direction components are nonzero, so setting one to 0 still
                    // leaves a direction.
                    Ray3d ray(Vector3d(1.0, -2.0, 3.0), Vector3d(0.0, -0.5, 1.0), 0.0, inf);
                    double* slots[8] =
                    {
                        &ray.m_org[0], &ray.m_org[1], &ray.m_org[2],
                        &ray.m_dir[0], &ray.m_dir[1], &ray.m_dir[2], &ray.m_tmin, &ray.m_tmax
                    };
                    *slots[slot] = value;

                    const double m = std::fabs(value);
                    // Comparisons with a not-a-number value are false, so it is expected to be
                    // refused in every slot without a case of its own. The sign is dropped for
                    // origin and direction but kept for tmin and tmax, where -0.0 still passes as
                    // 0.
                    const bool expected =
                        slot < 3 ? m <= max_magnitude :
                        slot < 6 ? m == 0.0 || (m >= min_magnitude && m <= max_magnitude) :
                        slot == 6 ? value >= 0.0 && value <= max_magnitude :
                        value >= 0.0;

                    EXPECT_EQ(expected, Intersector::is_supported(ray));
                }
            }
        }
    }
}
