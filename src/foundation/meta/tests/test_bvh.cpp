/*
 * Checks the pieces of the bounding volume hierarchy on inputs small enough to verify by hand.
 * Nodes must return the child boxes stored in them, in 2D and 3D. A spatial-split build over one
 * box must give a single leaf, and a 2D tree built with the surface area heuristic is traversed by
 * a ray to find the closest box. In both builds the partitioner owns the item ordering, which is
 * what turns the item positions held by leaves into box indices.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_intersector.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_sahpartitioner.h"
#include "foundation/math/bvh/bvh_sbvhpartitioner.h"
#include "foundation/math/bvh/bvh_spatialbuilder.h"
#include "foundation/math/ray.h"
#include "foundation/math/slabclipping.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/bvhtestutils.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <memory>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BVH_Node)
{
    TEST_CASE(TestStorageAndRetrievalOf2DBoundingBoxes)
    {
        // All coordinates differ, so that a mix-up of left and right, of minimum and maximum, or
        // of two axes would show.
        static const AABB2d LeftBBox(Vector2d(1.0, 2.0), Vector2d(3.0, 4.0));
        static const AABB2d RightBBox(Vector2d(5.0, 6.0), Vector2d(7.0, 8.0));

        bvh::Node<AABB2d> node;
        node.set_left_bbox(LeftBBox);
        node.set_right_bbox(RightBBox);

        EXPECT_EQ(LeftBBox, node.get_left_bbox());
        EXPECT_EQ(RightBBox, node.get_right_bbox());
    }

    TEST_CASE(TestStorageAndRetrievalOf3DBoundingBoxes)
    {
        static const AABB3d LeftBBox(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0));
        static const AABB3d RightBBox(Vector3d(7.0, 8.0, 9.0), Vector3d(10.0, 11.0, 12.0));

        bvh::Node<AABB3d> node;
        node.set_left_bbox(LeftBBox);
        node.set_right_bbox(RightBBox);

        EXPECT_EQ(LeftBBox, node.get_left_bbox());
        EXPECT_EQ(RightBBox, node.get_right_bbox());
    }
}

TEST_SUITE(Foundation_Math_BVH_SpatialBuilder)
{
    // Items are boxes.
    struct ItemHandler
    {
        // Held by reference: the vector must outlive the handler.
        const std::vector<AABB3d>& m_bboxes;

        double get_bbox_grow_eps() const
        {
            return 2.0e-9;
        }

        AABB3d clip(const std::size_t item, const std::size_t d, const double slab_min, const double slab_max) const
        {
            // Gives the part of an item's box between two planes perpendicular to axis d, so that
            // a spatial split can refer to one item from both sides.
            return clip_aabb_to_slab(m_bboxes[item], d, slab_min, slab_max);
        }

        bool intersect(const std::size_t item, const AABB3d& bbox) const
        {
            // Compares boxes alone, which is exact here since the items are themselves boxes.
            return AABB3d::overlap(m_bboxes[item], bbox);
        }
    };

    TEST_CASE(InstantiateSpatialBuilderAndSBVHPartitioner)
    {
        typedef bvh::SBVHPartitioner<ItemHandler, std::vector<AABB3d>> Partitioner;

        const AABB3d UnitBox(Vector3d(0.0), Vector3d(1.0));
        const std::vector<AABB3d> bboxes(1, UnitBox);

        ItemHandler handler = { bboxes };
        Partitioner partitioner(handler, bboxes, 1, 64, 1.0, 1.0);

        std::unique_ptr<Partitioner::LeafType> root_leaf = partitioner.create_root_leaf();
        EXPECT_EQ(1u, root_leaf->size());

        const AABB3d root_bbox = partitioner.compute_leaf_bbox(*root_leaf);
        EXPECT_EQ(UnitBox, root_bbox);

        // A single item is never split: the tree is one leaf referencing it.
        bvh_test::TestTree3d tree;
        bvh::SpatialBuilder<bvh_test::TestTree3d, Partitioner> builder;
        // The builder takes ownership of the root leaf. The pointer is empty after the move, so
        // the size and box of the leaf are read beforehand.
        builder.build<DefaultWallclockTimer>(tree, partitioner, std::move(root_leaf), root_bbox);

        ASSERT_EQ(1u, tree.m_nodes.size());
        EXPECT_EQ(1u, tree.m_nodes[0].get_item_count());
        EXPECT_EQ(0u, tree.m_nodes[0].get_item_index());

        const std::size_t ExpectedOrdering[] = { 0 };
        EXPECT_ARRAY_EQ(ExpectedOrdering, partitioner.get_item_ordering());
        // Both counts are unsigned, so a sum of zero means that neither kind of split took place.
        EXPECT_EQ(0u, partitioner.get_spatial_split_count() + partitioner.get_object_split_count());
    }
}

TEST_SUITE(Foundation_Math_BVH_Intersector_2D)
{
    TEST_CASE(InstantiateIntersectorIn2DCase)
    {
        typedef bvh_test::TestTree2d Tree;
        typedef std::vector<AABB2d> AABBVector;
        typedef bvh::SAHPartitioner<AABBVector> Partitioner;
        typedef bvh_test::ClosestBoxVisitor<Tree, AABBVector> Visitor;
        typedef bvh::Intersector<Tree, Visitor, Ray<double, 2>, 64, 2> Intersector;

        AABBVector bboxes;
        // Unit squares along x with gaps between them, numbered from left to right. The ray below
        // meets them in the reverse order.
        bboxes.push_back(AABB2d(Vector2d(0.0, 0.0), Vector2d(1.0, 1.0)));
        bboxes.push_back(AABB2d(Vector2d(4.0, 0.0), Vector2d(5.0, 1.0)));
        bboxes.push_back(AABB2d(Vector2d(8.0, 0.0), Vector2d(9.0, 1.0)));

        Partitioner partitioner(bboxes, 1, 1.0, 1.0);
        Tree tree;
        bvh::Builder<Tree, Partitioner> builder;
        builder.build<DefaultWallclockTimer>(tree, partitioner, bboxes.size(), 1);

        // With one item per leaf, three boxes need three leaves and two interior nodes.
        EXPECT_EQ(5u, tree.m_nodes.size());

        // From the right, along y = 0.5: the rightmost box is hit first.
        const Ray<double, 2> ray(Vector2d(20.0, 0.5), Vector2d(-1.0, 0.0));
        // The visitor needs the ordering because leaves refer to positions in it and not to the
        // boxes directly.
        Visitor visitor(bboxes, partitioner.get_item_ordering());
        Intersector::intersect_no_motion(tree, ray, RayInfo<double, 2>(ray), visitor);

        EXPECT_EQ(2u, visitor.m_item);
        // The ray starts at x = 20 and enters the box spanning 8 to 9 through its right side, at a
        // distance of 20 - 9 = 11.
        EXPECT_EQ(11.0, visitor.m_distance);
    }
}
