/*
 * Builds triangle trees straight from small in-memory assemblies and checks what they collect, how
 * their leaves store it, how motion is handled and which hits rays find. A TreeScene owns the
 * scene, add puts meshes into its assembly, and build binds the object instances and returns a
 * tree, so meshes go in before build is called. Rays then walk the binary hierarchy through trace
 * and probe, or the compact form through trace_into, probe_compact and the two "compact alone"
 * helpers. Expected hits come from testing the triangles one by one in brute_force or from a
 * second walk of the same triangles, and are mostly compared exactly, without a tolerance.
 */
#include "renderer/kernel/intersection/motionstep.h"
#include "renderer/kernel/intersection/triangleleafvisitor.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_compactintersector.h"
#include "foundation/math/bvh/bvh_intersector.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/transform.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/platform/system.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Intersection_TriangleTree)
{
    // One call of find_motion_step with the expected answer: the segment that the time falls in
    // and the position inside that segment, from 0 to 1.
    struct MotionStepRow
    {
        // Kept in double so that one row can serve both precisions; narrowing to float keeps a NaN
        // a NaN.
        double          m_time;
        std::size_t     m_segment_count;
        std::size_t     m_step;
        float           m_fraction;
    };

    // A time is scaled by the segment count and split into a whole and a fractional part: 0.3 * 4
    // = 1.2 gives step 1 and fraction 0.2. At 1.0 the product is 4, one past the last segment, so
    // the end of the shutter is expected as step 3 with fraction 1. Later times give the same
    // answer, while negative times, NaN and a segment count of 0 give step 0 and fraction 0.
    const MotionStepRow MotionStepRows[] =
    {
        { 0.0,                                      4, 0, 0.0f },
        { 0.3,                                      4, 1, 0.2f },
        { 0.75,                                     4, 3, 0.0f },
        { 1.0,                                      4, 3, 1.0f },
        { 1.5,                                      4, 3, 1.0f },
        { -0.5,                                     4, 0, 0.0f },
        { std::numeric_limits<double>::quiet_NaN(), 4, 0, 0.0f },
        { 0.7,                                      0, 0, 0.0f },
    };

    // T is the precision in which the time is handed over, so that both the float and the double
    // form of find_motion_step meet the same rows.
    template <typename T>
    MotionStep find_motion_step_of_row(const MotionStepRow& row)
    {
        return find_motion_step(static_cast<T>(row.m_time), row.m_segment_count);
    }

    // A step outside the valid segments would make callers index vertex poses that do not exist,
    // which is why out-of-range times and NaN are in the table next to ordinary ones.
    TEST_CASE(FindMotionStep_BringsEveryTimeIntoTheShutter)
    {
        for (const MotionStepRow& row : MotionStepRows)
        {
            // Float first, then double. The list is kept alive for the whole inner loop, so
            // binding its elements by reference is fine.
            for (const MotionStep& step : { find_motion_step_of_row<float>(row), find_motion_step_of_row<double>(row) })
            {
                EXPECT_EQ(row.m_step, step.m_step);
                // The fraction needs a tolerance because 0.3 has no exact binary form, and the
                // error grows with the multiplication by 4 and the removal of the whole part. The
                // step before it is compared exactly.
                EXPECT_FEQ_EPS(row.m_fraction, step.m_fraction, 1.0e-5f);
            }
        }
    }

    using intersection_test::make_mesh;
    using intersection_test::make_ray;
    using intersection_test::square_vertices;

    // A box far larger than the meshes of these tests, for builds in which the tree's box should
    // not drop a triangle.
    const AABB3f Everywhere(Vector3f(-1.0e6f), Vector3f(1.0e6f));

    // An assembly of mesh object instances, for trees built over it directly.
    struct TreeScene
      : public TestSceneBase
    {
        // Not owned: the scene owns the assembly once the constructor has inserted it, so the
        // pointer is valid for as long as this TreeScene lives.
        Assembly* m_assembly;

        // The settings become the "acceleration_structure" dictionary of the assembly's
        // parameters, which is where the tree looks for "algorithm", "max_leaf_size", "time" and
        // the others. An empty dictionary leaves the defaults in force.
        explicit TreeScene(const ParamArray& settings = ParamArray())
        {
            ParamArray params;
            // The nested dictionary has to be filled before the factory call below, which is given
            // the parameters.
            params.push("acceleration_structure") = settings;
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", params);
            // The raw pointer is taken before the insertion, because inserting hands the ownership
            // over and leaves the local auto_release_ptr empty.
            m_assembly = assembly.get();
            m_scene.assemblies().insert(assembly);
        }

        // Takes over the mesh and places it in the assembly with one instance that refers to it by
        // name. Two meshes of one scene therefore need different names, as the instance's own name
        // is derived from the mesh's too.
        void add(
            auto_release_ptr<MeshObject>    mesh,
            const Transformd&               transform = Transformd::make_identity(),
            const ParamArray&               object_instance_params = ParamArray())
        {
            // Copied out before mesh.release() empties the pointer; the instance created below
            // still needs the name.
            const std::string name = mesh->get_name();
            m_assembly->objects().insert(auto_release_ptr<Object>(mesh.release()));
            m_assembly->object_instances().insert(
                scene_test::make_object_instance(
                    (name + "_inst").c_str(), name.c_str(), StringDictionary(), StringDictionary(),
                    object_instance_params, transform));
        }

        // Meshes "copy1" to "copy<count>" of the vertices, each shifted a step further.
        void add_shifted_copies(const std::vector<Vector3f>& vertices, const std::size_t count)
        {
            // Counting starts at 1 so that no copy coincides with the original vertices. Copy 2,
            // for example, is moved by (0.6, -0.4, 0.2). With a count of 0 nothing is added, which
            // the tests use to get the small variant of a tree.
            for (std::size_t c = 1; c <= count; ++c)
            {
                // Each round starts again from the unshifted vertices, so the offsets do not add
                // up from copy to copy.
                std::vector<Vector3f> copy = vertices;
                for (Vector3f& v : copy)
                    v += static_cast<float>(c) * Vector3f(0.3f, -0.2f, 0.1f);
                add(make_mesh(("copy" + std::to_string(c)).c_str(), copy));
            }
        }

        // Keeps the hierarchy of a static tree, which most cases look at, by default.
        std::unique_ptr<TriangleTree> build(
            const AABB3f&       bbox = Everywhere,
            const std::size_t   thread_count = 1,
            const bool          keep_hierarchy = true)
        {
            // Instances refer to their objects by name until they are bound, and the tree needs
            // the actual objects, so this comes before the constructor. It runs on each build,
            // which lets one scene be built several times with different thread counts.
            intersection_test::bind_object_instances(*m_assembly);

            // The 7 is the tree's identifier and shows up as "#7" in the log messages that the
            // tests search for.
            return std::unique_ptr<TriangleTree>(
                new TriangleTree(TriangleTree::Arguments(m_scene, 7, bbox, *m_assembly, thread_count, keep_hierarchy)));
        }
    };

    // The closest hit in the tree, as (distance, triangle index), or (infinity, -1).
    struct Hit
    {
        // Infinity for a miss, so a test such as "distance < 1.0e10" also answers whether there
        // was a hit.
        double      m_distance;
        // The index that the shading point reports for the triangle within its mesh. In a scene of
        // a single mesh it equals the position of the triangle's first vertex divided by 3, which
        // is how brute_force computes it.
        std::size_t m_triangle;
    };

    // Walks the binary hierarchy, so the tree must have been built with it kept. The ray is taken
    // by const reference and left alone; what shortens during the walk is the copy inside the
    // shading point.
    Hit trace(const TriangleTree& tree, const ShadingRay& ray)
    {
        ShadingPoint shading_point;

        // The visitor works on the shading point's own ray, as the intersector's does, and
        // reads its flags when it is made.
        ShadingRay& point_ray = const_cast<ShadingRay&>(shading_point.get_ray());
        point_ray = ray;
        TriangleLeafVisitor visitor(tree, shading_point);

        // Derived from the copied ray, and so made only after the assignment above; built from the
        // shading point's initial ray it would describe another direction.
        const RayInfo3d ray_info(point_ray);
        typedef bvh::Intersector<TriangleTree, TriangleLeafVisitor, Ray3d> Intersector;
        // A single moving triangle switches the whole tree to the motion walk, static leaves
        // included, as the nodes then carry boxes for several times that have to be interpolated
        // at the ray's time.
        if (tree.m_moving_triangle_count == 0)
            Intersector::intersect_no_motion(tree, point_ray, ray_info, visitor);
        else Intersector::intersect_motion(tree, point_ray, ray_info, ray.m_time.m_normalized, visitor);

        // Runs once the walk has settled on the closest triangle, and before anything is read from
        // the shading point.
        visitor.read_hit_triangle_data();

        // A miss is turned into the same pair that brute_force starts from, so that two misses
        // compare equal in both fields.
        return shading_point.get_primitive_type() == ShadingPoint::PrimitiveTriangle
            ? Hit{ shading_point.get_distance(), shading_point.get_primitive_index() }
            : Hit{ std::numeric_limits<double>::infinity(), ~std::size_t(0) };
    }

    // Answers only whether something lies on the ray, not what or where. The probe visitor needs
    // no shading point, so the time and the visibility flags are passed to it directly.
    bool probe(const TriangleTree& tree, const ShadingRay& ray)
    {
        TriangleLeafProbeVisitor visitor(tree, ray.m_time.m_normalized, ray.m_flags);
        const RayInfo3d ray_info(ray);
        typedef bvh::Intersector<TriangleTree, TriangleLeafProbeVisitor, Ray3d> Intersector;
        // The same choice of walk as in trace; both must agree for the two queries to be
        // comparable.
        if (tree.m_moving_triangle_count == 0)
            Intersector::intersect_no_motion(tree, ray, ray_info, visitor);
        else Intersector::intersect_motion(tree, ray, ray_info, ray.m_time.m_normalized, visitor);
        // Set during the walk by the visitor; there is no closing step as there is with the
        // closest-hit visitor.
        return visitor.hit();
    }

    // The depth of the deepest leaf, the root at depth 1.
    std::size_t tree_depth(const TriangleTree& tree, const std::size_t node_index = 0)
    {
        // Recurses from the given node, by default the root. It is meant for trees that kept their
        // hierarchy, since node 0 must exist.
        const TriangleTree::NodeType& node = tree.m_nodes[node_index];
        if (node.is_leaf())
            return 1;
        // The two children are stored side by side, so one index leads to both.
        const std::size_t child = node.get_child_node_index();
        // A root with two leaves gives 1 + max(1, 1) = 2, and a root that is itself a leaf gives
        // 1.
        return 1 + std::max(tree_depth(tree, child), tree_depth(tree, child + 1));
    }

    // Three vertices in a row are what make_mesh takes as one triangle, so several results can be
    // appended to one vector to form a larger mesh.
    std::vector<Vector3f> triangle(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
    {
        return { v0, v1, v2 };
    }

    // Settings that never split.
    ParamArray single_leaf()
    {
        // With a traversal cost this high, a split costs more than testing the few triangles of a
        // leaf, and the limit of 100 lies far above the three triangles that the leaf storage test
        // uses. Neither the cost nor the leaf size then asks for a second node.
        return ParamArray().insert("interior_node_traversal_cost", 1000.0f).insert("max_leaf_size", 100);
    }

    // An empty tree still has a root, so walks can begin at node 0 without first checking whether
    // there is one.
    TEST_CASE(Build_GivenNoTriangles_GivesRootLeafWithoutItemsAndSingularCounts)
    {
        TreeScene scene;
        std::unique_ptr<TriangleTree> tree;

        // The tree is assigned inside the lambda so that the messages of the build are captured
        // while the result outlives the call.
        const std::string log = global_log_test::logged([&]() { tree = scene.build(); });

        EXPECT_EQ(1, tree->m_nodes.size());
        EXPECT_TRUE(tree->m_nodes[0].is_leaf());
        EXPECT_EQ(0, tree->m_nodes[0].get_item_count());
        EXPECT_EQ(0, tree->m_static_triangle_count);
        EXPECT_EQ(0, tree->m_moving_triangle_count);
        // The assembly appears under its full path in the scene, "/scene/assembly", not just under
        // the name given in TreeScene.
        EXPECT_TRUE(log.find("info: collecting geometry for triangle tree #7 from assembly \"/scene/assembly\"...") != std::string::npos);
        EXPECT_TRUE(log.find("info: building triangle tree #7 (bvh, 0 static triangle, 0 moving triangle)...") != std::string::npos);
        EXPECT_TRUE(log.find("triangle tree #7 statistics:") != std::string::npos);
        // The ray points down the z axis through the origin. A walk of the itemless leaf has to
        // end in a miss, which trace reports as infinity.
        EXPECT_FALSE(trace(*tree, make_ray(Vector3d(0.0, 0.0, 1.0), Vector3d(0.0, 0.0, -1.0))).m_distance < 1.0e10);
    }

    TEST_CASE(Build_CountsStaticAndMovingTrianglesInItsMessages)
    {
        struct Row
        {
            std::size_t     m_static_count;
            std::size_t     m_moving_count;
            // The part of the build message that shows the counts. Zero and one both take the
            // singular "triangle", and two or more take the plural.
            const char*     m_message;
        };

        // Each kind of triangle occurs with a count of zero, one and two across the rows, and the
        // last row has no static mesh at all.
        const Row rows[] =
        {
            { 1, 0, "(bvh, 1 static triangle, 0 moving triangle)" },
            { 2, 1, "(bvh, 2 static triangles, 1 moving triangle)" },
            { 0, 2, "(bvh, 0 static triangle, 2 moving triangles)" },
        };

        for (const Row& row : rows)
        {
            TreeScene scene;
            std::vector<Vector3f> statics, moving;
            for (std::size_t i = 0; i < row.m_static_count; ++i)
            {
                const float x = static_cast<float>(i);
                // The triangles lie side by side along x, each starting where the previous one's
                // base ends, so none is degenerate or a duplicate that could change the count.
                const std::vector<Vector3f> t = triangle(Vector3f(x, 0.0f, 0.0f), Vector3f(x + 1.0f, 0.0f, 0.0f), Vector3f(x, 1.0f, 0.0f));
                statics.insert(statics.end(), t.begin(), t.end());
            }
            for (std::size_t i = 0; i < row.m_moving_count; ++i)
            {
                const float x = static_cast<float>(i);
                // Five units further along y than the static ones, so that the two meshes do not
                // overlap.
                const std::vector<Vector3f> t = triangle(Vector3f(x, 5.0f, 0.0f), Vector3f(x + 1.0f, 5.0f, 0.0f), Vector3f(x, 6.0f, 0.0f));
                moving.insert(moving.end(), t.begin(), t.end());
            }
            // A mesh is added only when it has triangles, so the rows with a zero count test an
            // assembly in which that kind of mesh is absent.
            if (!statics.empty())
                scene.add(make_mesh("statics", statics));
            // The last argument holds a displacement of the vertices over the shutter; giving one
            // is what makes the triangles of the mesh count as moving.
            if (!moving.empty())
                scene.add(make_mesh("moving", moving, {}, { Vector3f(0.0f, 0.0f, 1.0f) }));

            std::unique_ptr<TriangleTree> tree;
            const std::string log = global_log_test::logged([&]() { tree = scene.build(); });

            EXPECT_EQ(row.m_static_count, tree->m_static_triangle_count);
            EXPECT_EQ(row.m_moving_count, tree->m_moving_triangle_count);
            EXPECT_TRUE(log.find(row.m_message) != std::string::npos);
        }
    }

    TEST_CASE(Collection_DropsTrianglesWithoutAreaOrOutsideTheTreeBox)
    {
        struct Row
        {
            const char*                 m_name;
            std::vector<Vector3f>       m_vertices;
            Transformd                  m_transform;
            // Displacement of all the vertices at the end of the shutter, or empty for a static
            // mesh.
            std::vector<Vector3f>       m_motion;
            // How many triangles the tree should keep, static and moving together: 1 or 0, as each
            // row has a single triangle.
            std::size_t                 m_kept;
        };

        const Transformd identity = Transformd::make_identity();
        // A scale of 0 has no inverse, so the second matrix is supplied by hand instead of being
        // computed. In the "flattened" row this maps (0, 0, 0), (0, 0, 0.5) and (0.5, 0, 0.5) to
        // two equal points and (0.5, 0, 0): the triangle has an area in its mesh but none once
        // transformed, so the area must be judged after the transform.
        const Transformd flattening(Matrix4d::make_scaling(Vector3d(1.0, 1.0, 0.0)), Matrix4d::make_identity());

        // The tree's box is [-1, 1]^3.
        const Row rows[] =
        {
            { "inside",             triangle(Vector3f(0.0f), Vector3f(0.5f, 0.0f, 0.0f), Vector3f(0.0f, 0.5f, 0.0f)), identity, {}, 1 },
            { "two equal vertices", triangle(Vector3f(0.0f), Vector3f(0.0f), Vector3f(0.0f, 0.5f, 0.0f)), identity, {}, 0 },
            { "flattened",          triangle(Vector3f(0.0f), Vector3f(0.0f, 0.0f, 0.5f), Vector3f(0.5f, 0.0f, 0.5f)), flattening, {}, 0 },
            { "outside",            triangle(Vector3f(2.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f), Vector3f(2.0f, 1.0f, 0.0f)), identity, {}, 0 },
            { "touching",           triangle(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f), Vector3f(2.0f, 1.0f, 0.0f)), identity, {}, 1 },

            // Its box reaches into the tree's box, the triangle itself does not.
            { "box only",           triangle(Vector3f(0.5f, 2.0f, 0.0f), Vector3f(2.0f, 0.5f, 0.0f), Vector3f(2.0f, 2.0f, 0.0f)), identity, {}, 0 },

            { "moving",             triangle(Vector3f(0.0f), Vector3f(0.5f, 0.0f, 0.0f), Vector3f(0.0f, 0.5f, 0.0f)), identity, { Vector3f(0.0f, 0.0f, 1.0f) }, 1 },
            { "moving on a line",   triangle(Vector3f(0.0f), Vector3f(0.5f, 0.0f, 0.0f), Vector3f(0.25f, 0.0f, 0.0f)), identity, { Vector3f(0.5f, 0.0f, 0.0f) }, 0 },
            { "moving flat at time", triangle(Vector3f(0.0f), Vector3f(0.5f, 0.0f, 0.0f), Vector3f(0.25f, 0.0f, 0.0f)), identity, { Vector3f(0.0f, 0.0f, 1.0f) }, 0 },
            { "moving box touches", triangle(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(-2.0f, 0.0f, 0.0f), Vector3f(-3.0f, 1.0f, 0.0f)), identity, { Vector3f(2.0f, 0.0f, 0.0f) }, 1 },
        };

        for (const Row& row : rows)
        {
            // Moving triangles are looked at from the start of the shutter. The "moving box
            // touches" row spans x from -3 to -2 there and from -1 to 0 at the end, and it is
            // kept, so the whole motion counts and not just the position at the build time.
            TreeScene scene(ParamArray().insert("time", 0.0));
            scene.add(make_mesh(row.m_name, row.m_vertices, {}, row.m_motion), row.m_transform);

            // Static triangles are tested exactly against the box, with the boundary included:
            // "touching" has one vertex on the face x = 1 and stays. "box only" has the edge x + y
            // = 2.5 on the side facing the tree's box, whose nearest corner (1, 1) reaches only 2,
            // so the triangle is dropped although the two boxes overlap.
            const std::unique_ptr<TriangleTree> tree = scene.build(AABB3f(Vector3f(-1.0f), Vector3f(1.0f)));

            // The row's name is part of both strings, so a failure message tells which row it was.
            EXPECT_EQ(
                std::string(row.m_name) + " " + std::to_string(row.m_kept),
                std::string(row.m_name) + " " + std::to_string(tree->m_static_triangle_count + tree->m_moving_triangle_count));
        }
    }

    // Covers both places where a leaf can keep its records: one or two static triangles fit in the
    // node itself, and from the third on they go to the tree's shared leaf data.
    TEST_CASE(LeafStorage_KeepsRecordsOfUpToTwoStaticTrianglesInTheNode)
    {
        for (std::size_t count = 1; count <= 3; ++count)
        {
            // The node has to stay a single leaf for count to be the number of records in it.
            TreeScene scene(single_leaf());
            std::vector<Vector3f> vertices;
            for (std::size_t i = 0; i < count; ++i)
            {
                const float x = static_cast<float>(i);
                // Every triangle has the same edges, (1, 0, 0) and (0, 2, 1), and differs only in
                // the x of its first vertex, which equals its index. A record can thus be traced
                // back to its triangle.
                const std::vector<Vector3f> t = triangle(Vector3f(x, 0.0f, 0.0f), Vector3f(x + 1.0f, 0.0f, 0.0f), Vector3f(x, 2.0f, 1.0f));
                vertices.insert(vertices.end(), t.begin(), t.end());
            }
            // One flag is switched off so that the record's visibility differs from the default
            // and must come from this instance.
            scene.add(make_mesh("mesh", vertices), Transformd::make_identity(), ParamArray().insert_path("visibility.glossy", false));

            const std::unique_ptr<TriangleTree> tree = scene.build();
            // Stops here if the tree did split, as the checks below read node 0 as a leaf.
            ASSERT_EQ(1, tree->m_nodes.size());

            const TriangleTree::NodeType& leaf = tree->m_nodes[0];
            std::uint32_t offset;
            // The first four bytes of the node's user data hold either an offset into m_leaf_data
            // or the marker RecordsInNode. They are copied out with memcpy because the user data
            // is a plain byte array with no alignment or type of its own.
            std::memcpy(&offset, &leaf.get_user_data<std::uint8_t>(), sizeof(offset));

            EXPECT_EQ(count, leaf.get_item_count());
            EXPECT_EQ(count, tree->m_triangle_keys.size());
            EXPECT_EQ(count <= 2 ? TriangleTree::RecordsInNode : 0, offset);
            // A record of a static triangle takes 44 bytes: 8 for the header and 36 for nine
            // floats. Three triangles therefore take 132 bytes at offset 0, while one or two leave
            // the shared data empty.
            EXPECT_EQ(count <= 2 ? 0 : 44 * count, tree->m_leaf_data.size());

            // Each record: the instance's visibility, no motion, the vertex and the edges.
            const std::uint8_t* record = tree->get_leaf_records(leaf);
            // get_leaf_records returns the first record wherever it is stored, and the following
            // ones come directly behind it, 44 bytes apart.
            for (std::size_t i = 0; i < count; ++i, record += 44)
            {
                std::uint32_t header[2];
                GTriangleType t;
                std::memcpy(header, record, sizeof(header));
                // The triangle starts right after the two header words. It is copied out for the
                // same reason as the offset above.
                std::memcpy(&t, record + 8, sizeof(t));

                // The build may reorder the triangles of a leaf, so record i is matched with key i
                // and the expected vertex is taken from the key's triangle index, not from i.
                const TriangleKey& key = tree->m_triangle_keys[leaf.get_item_index() + i];
                EXPECT_EQ(VisibilityFlags::AllRays & ~VisibilityFlags::GlossyRay, header[0]);
                EXPECT_EQ(0, header[1]);
                EXPECT_EQ(Vector3f(static_cast<float>(key.m_triangle_index), 0.0f, 0.0f), t.m_p0);
                EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), t.m_e0);
                EXPECT_EQ(Vector3f(0.0f, 2.0f, 1.0f), t.m_e1);
            }
        }
    }

    // Separates two uses of time: the setting "time" decides where the triangles are when the tree
    // is laid out, while each ray brings the time at which it has to meet them.
    TEST_CASE(MovingTriangles_AreBoxedAtTheBuildTimeAndTracedAtTheRayTime)
    {
        // Two triangles far apart, rising by 2 over the shutter: one leaf each.
        const std::vector<Vector3f> vertices =
        {
            Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
            Vector3f(10.0f, 0.0f, 0.0f), Vector3f(11.0f, 0.0f, 0.0f), Vector3f(10.0f, 1.0f, 0.0f)
        };

        struct Row
        {
            double  m_build_time;
            // Height of the triangles at the build time, two units times the clamped time: 0.5
            // gives 1, and 7 is cut to 1 and gives 2.
            float   m_box_z;
        };

        // "time" beyond the shutter counts as its end.
        const Row rows[] = { { 0.0, 0.0f }, { 0.5, 1.0f }, { 1.0, 2.0f }, { 7.0, 2.0f } };

        for (const Row& row : rows)
        {
            // A leaf size of 1 forces the two distant triangles apart, which gives a root and two
            // leaves, the three nodes asserted below.
            TreeScene scene(ParamArray().insert("time", row.m_build_time).insert("max_leaf_size", 1));
            scene.add(make_mesh("mesh", vertices, {}, { Vector3f(0.0f, 0.0f, 2.0f) }));
            const std::unique_ptr<TriangleTree> tree = scene.build();

            ASSERT_EQ(3, tree->m_nodes.size());
            const TriangleTree::NodeType& root = tree->m_nodes[0];
            // The triangles are flat in z, so their box has no thickness and its height shows
            // directly the time at which they were boxed. The left child is the triangle near the
            // origin.
            EXPECT_EQ(AABB3d(Vector3d(0.0, 0.0, row.m_box_z), Vector3d(1.0, 1.0, row.m_box_z)), root.get_left_bbox());
            // A child has one box for the start of the shutter and one for its end. With two
            // children that makes the four entries expected in m_motion_bboxes.
            EXPECT_EQ(2, root.get_left_bbox_count());
            EXPECT_EQ(2, root.get_right_bbox_count());
            EXPECT_EQ(4, tree->m_motion_bboxes.size());
            // The second box of the left child lies at the end of the shutter, z = 2, whatever the
            // build time was.
            EXPECT_EQ(AABB3d(Vector3d(0.0, 0.0, 2.0), Vector3d(1.0, 1.0, 2.0)), tree->m_motion_bboxes[root.get_left_bbox_index() + 1]);

            // Records of moving triangles: 44 + 36 bytes, kept in the node.
            EXPECT_TRUE(tree->m_leaf_data.empty());

            // The hit height follows the ray's time, up to its end.
            const float times[] = { 0.0f, 0.25f, 0.5f, 1.0f, 1.5f };
            // The build time must not show in the results, so the same ray times are repeated for
            // each tree.
            for (const float time : times)
            {
                const Hit hit = trace(*tree, make_ray(Vector3d(0.25, 0.25, 5.0), Vector3d(0.0, 0.0, -1.0), 1.0e10, VisibilityFlags::CameraRay, time));
                // The ray starts at z = 5 and points straight down: at time 0.25 the triangle is
                // at 0.5 and the distance is 4.5, and at 1.5 the time is held at 1, for a distance
                // of 3.
                EXPECT_FEQ(5.0 - 2.0 * std::min(time, 1.0f), hit.m_distance);
                // Aimed at the second triangle, so that both leaves and both kinds of query take
                // part.
                EXPECT_TRUE(probe(*tree, make_ray(Vector3d(10.25, 0.25, 5.0), Vector3d(0.0, 0.0, -1.0), 1.0e10, VisibilityFlags::CameraRay, time)));
            }
        }
    }

    // A bad setting costs an error message and falls back to a default, but the tree is still
    // built. Numbers out of range are brought into range without any message.
    TEST_CASE(Settings_AreReadLeniently)
    {
        struct Row
        {
            ParamArray      m_settings;
            const char*     m_message;      // logged at error level, or null
            // The algorithm expected in the build message, that is the one really used, which
            // differs from the one asked for when the name was refused.
            const char*     m_algorithm;
        };

        // Names are matched with their case and spaces: "SBVH" and " true" are refused, while
        // "sbvh" and "on" are accepted. The texts are compared in full, including the value that
        // the build goes on with.
        const Row rows[] =
        {
            { ParamArray().insert("algorithm", "SBVH"),
              "error: while building triangle tree for assembly \"/scene/assembly\": invalid value \"SBVH\" for parameter \"algorithm\"; continuing using value \"bvh\".",
              "bvh" },
            { ParamArray().insert("algorithm", "sbvh"), nullptr, "sbvh" },
            { ParamArray().insert("max_leaf_size", "x"),
              "error: invalid value \"x\" for parameter \"max_leaf_size\"; continuing using value \"2\".",
              "bvh" },
            { ParamArray().insert("save_temporary_memory", " true"),
              "error: invalid value \" true\" for parameter \"save_temporary_memory\"; continuing using value \"false\".",
              "bvh" },
            { ParamArray().insert("save_temporary_memory", "on"), nullptr, "bvh" },

            // Clamped to a leaf size and a bin count of 1, and into the shutter.
            { ParamArray().insert("max_leaf_size", 0), nullptr, "bvh" },
            { ParamArray().insert("algorithm", "sbvh").insert("bin_count", 0).insert("max_leaf_size", 0), nullptr, "sbvh" },
            { ParamArray().insert("time", -3.0), nullptr, "bvh" },
        };

        for (const Row& row : rows)
        {
            TreeScene scene(row.m_settings);
            Xoroshiro128plus rng;
            std::vector<Vector3f> vertices;
            // Sixty random vertices make twenty triangles, the number looked for in the build
            // message.
            for (std::size_t i = 0; i < 3 * 20; ++i)
                vertices.push_back(Vector3f(rand_float1(rng), rand_float1(rng), rand_float1(rng)));
            scene.add(make_mesh("soup", vertices));
            // A moving triangle is needed for the "time" setting to have something to act on.
            scene.add(make_mesh("moving", triangle(Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)), {}, { Vector3f(0.0f, 0.0f, 1.0f) }));

            std::unique_ptr<TriangleTree> tree;
            const std::string log = global_log_test::logged([&]() { tree = scene.build(); });

            EXPECT_TRUE(log.find(std::string("building triangle tree #7 (") + row.m_algorithm + ", 20 static triangles") != std::string::npos);
            // A row without a message demands that the log holds no error at all, not just that
            // some particular one is absent.
            if (row.m_message != nullptr)
                EXPECT_TRUE(log.find(row.m_message) != std::string::npos);
            else EXPECT_TRUE(log.find("error:") == std::string::npos);
        }
    }

    // The closest hit among the triangles themselves, tested as the tree stores them.
    Hit brute_force(const std::vector<Vector3f>& vertices, const ShadingRay& ray)
    {
        // The same values that trace returns for a miss, so both sides can be compared field by
        // field.
        Hit closest{ std::numeric_limits<double>::infinity(), ~std::size_t(0) };

        // Written as i + 2 < size, not i < size - 2, because the size is unsigned and the
        // subtraction would wrap around on an empty vector.
        for (std::size_t i = 0; i + 2 < vertices.size(); i += 3)
        {
            // Turned into the vertex-and-edges form with the same rounding as in the tree's
            // records. That is what lets the callers compare distances with ==.
            const GTriangleType t(vertices[i], vertices[i + 1], vertices[i + 2]);
            double distance, u, v;
            // The ray is not shortened after a hit, so the closest one is picked by comparison. On
            // equal distances the earlier triangle stays.
            if (triangle_leaf_impl::intersect(t, ray, distance, u, v) && distance < closest.m_distance)
                closest = Hit{ distance, i / 3 };
        }

        return closest;
    }

    // Compares the tree with a test of all the triangles, for both ways of building it. Any
    // difference points at a box or a split that hides a triangle from the walk.
    TEST_CASE(Trace_GivenTriangleSoup_FindsTheClosestHitWithBothAlgorithms)
    {
        Xoroshiro128plus rng;

        // Small triangles, and long thin ones across the soup that spatial splits cut.
        std::vector<Vector3f> vertices;
        // 400 small triangles and the 20 long ones below make up the 420 that the tree has to
        // count.
        for (std::size_t i = 0; i < 400; ++i)
        {
            const Vector3f p(rand_float1(rng, -5.0f, 5.0f), rand_float1(rng, -5.0f, 5.0f), rand_float1(rng, -5.0f, 5.0f));
            vertices.push_back(p);
            vertices.push_back(p + Vector3f(rand_float1(rng, -0.5f, 0.5f), rand_float1(rng, -0.5f, 0.5f), rand_float1(rng, -0.5f, 0.5f)));
            vertices.push_back(p + Vector3f(rand_float1(rng, -0.5f, 0.5f), rand_float1(rng, -0.5f, 0.5f), rand_float1(rng, -0.5f, 0.5f)));
        }
        for (std::size_t i = 0; i < 20; ++i)
        {
            // The long triangles run diagonally through the soup but are at most 0.1 high in y.
            // Their boxes are large compared with their area, which is what makes cutting them
            // worthwhile.
            const float y = rand_float1(rng, -5.0f, 5.0f);
            vertices.push_back(Vector3f(-5.0f, y, -5.0f));
            vertices.push_back(Vector3f(5.0f, y + 0.1f, 5.0f));
            vertices.push_back(Vector3f(5.0f, y, 4.8f));
        }

        const char* algorithms[] = { "bvh", "sbvh" };

        // The generator is not reset between the rounds, so the two algorithms face different rays
        // over the same triangles.
        for (const char* algorithm : algorithms)
        {
            TreeScene scene(ParamArray().insert("algorithm", algorithm));
            scene.add(make_mesh("soup", vertices));
            std::unique_ptr<TriangleTree> tree;
            const std::string log = global_log_test::logged([&]() { tree = scene.build(); });

            ASSERT_EQ(420, tree->m_static_triangle_count);

            if (std::string(algorithm) == "sbvh")
            {
                // The thin triangles are referenced from several leaves.
                EXPECT_TRUE(log.find("  object ") != std::string::npos);
                // The statistics give the number of spatial splits, and a zero there would mean
                // that the cutting was not exercised.
                EXPECT_TRUE(log.find("spatial 0 (") == std::string::npos);
                // These macros take the bound first and the measured value second, so this
                // requires more than 420 keys. A triangle cut by a spatial split has a key in each
                // leaf that refers to it.
                EXPECT_LT(tree->m_triangle_keys.size(), 420);
            }

            std::size_t hits = 0;

            for (std::size_t i = 0; i < 1000; ++i)
            {
                const Vector3d org(rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0));
                const Vector3d target(rand_double1(rng, -4.0, 4.0), rand_double1(rng, -4.0, 4.0), rand_double1(rng, -4.0, 4.0));
                const ShadingRay ray = make_ray(org, target - org, 2.0);

                const Hit expected = brute_force(vertices, ray);
                const Hit received = trace(*tree, ray);

                EXPECT_EQ(expected.m_triangle, received.m_triangle);
                // Exact equality is intended: tree and brute force run the same test on the same
                // stored floats, and only the order of the triangles differs.
                EXPECT_EQ(expected.m_distance, received.m_distance);
                // The ray ends at 2.0 and a miss is infinite, so "less than 2.0" means that brute
                // force found a hit. The probe must agree with it.
                EXPECT_EQ(expected.m_distance < 2.0, probe(*tree, ray));

                if (expected.m_distance < 2.0)
                    ++hits;
            }

            // Together with the next line this asks for more than 100 and fewer than 900 hits out
            // of 1000, so that both hits and misses are well represented.
            EXPECT_LT(900, hits);
            EXPECT_GT(100, hits);
        }
    }

    // The closest hit through the tree's compact form, walked in SSE or in AVX2, or
    // through its hierarchy.
    void trace_into(
        const TriangleTree&     tree,
        const ShadingRay&       ray,
        const bool              compact,
        ShadingPoint&           shading_point,
        const bool              avx2 = false)
    {
        // The visitor reads the flags of the point's ray when it is made.
        ShadingRay& point_ray = const_cast<ShadingRay&>(shading_point.get_ray());
        // The hit is left in the caller's shading point instead of being reduced to a Hit, so that
        // instance, barycentrics and support plane can be compared too. Callers pass a new shading
        // point for each walk.
        point_ray = ray;
        TriangleLeafVisitor visitor(tree, shading_point);

        // avx2 has an effect only together with compact. The hierarchy branch uses the walk
        // without motion, so this helper is for trees without moving triangles, the only ones that
        // have a compact form.
        if (compact && avx2)
            bvh::CompactIntersector<TriangleLeafVisitor>::intersect_avx2(tree.m_compact_nodes.data(), point_ray, visitor);
        else if (compact)
            bvh::CompactIntersector<TriangleLeafVisitor>::intersect(tree.m_compact_nodes.data(), point_ray, visitor);
        else bvh::Intersector<TriangleTree, TriangleLeafVisitor, Ray3d>::intersect_no_motion(tree, point_ray, RayInfo3d(point_ray), visitor);

        visitor.read_hit_triangle_data();
    }

    // Compares with == and no tolerance, because both hits should have read the very same stored
    // triangle.
    bool same_plane(const TriangleMTSupportPlaned& lhs, const TriangleMTSupportPlaned& rhs)
    {
        return lhs.m_p0 == rhs.m_p0 && lhs.m_e0 == rhs.m_e0 && lhs.m_e1 == rhs.m_e1;
    }

    // The any-hit counterpart of trace_into for the compact form. The tree must have compact
    // nodes, and the caller has to make sure that the machine can run AVX2 before asking for it.
    bool probe_compact(const TriangleTree& tree, const ShadingRay& ray, const bool avx2 = false)
    {
        TriangleLeafProbeVisitor visitor(tree, ray.m_time.m_normalized, ray.m_flags);
        if (avx2)
            bvh::CompactIntersector<TriangleLeafProbeVisitor>::intersect_avx2(tree.m_compact_nodes.data(), ray, visitor);
        else bvh::CompactIntersector<TriangleLeafProbeVisitor>::intersect(tree.m_compact_nodes.data(), ray, visitor);
        return visitor.hit();
    }

    TEST_CASE(CompactForm_WalkedInAvx2_FindsTheHitsOfTheSseWalkToTheBit)
    {
        // Calling the AVX2 walk on a processor without these instructions would end the program,
        // so there the test passes without checking anything.
        if (!System::can_run_avx2())
            return;

        Xoroshiro128plus rng;

        // A soup of triangles of many sizes, and a grid of unit squares in the plane z = 1,
        // whose edges are planes of the nodes' boxes.
        std::vector<Vector3f> soup, grid;
        for (std::size_t i = 0; i < 900; ++i)
        {
            // Sizes cycle through 0.05, 0.5 and 3, so boxes of very different extents end up close
            // together in the tree.
            const float size = i % 3 == 0 ? 0.05f : i % 3 == 1 ? 0.5f : 3.0f;
            const Vector3f p(rand_float1(rng, -5.0f, 5.0f), rand_float1(rng, -5.0f, 5.0f), rand_float1(rng, -5.0f, 5.0f));
            soup.push_back(p);
            soup.push_back(p + size * Vector3f(rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f)));
            soup.push_back(p + size * Vector3f(rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f)));
        }
        // Eight by eight squares with corners at whole coordinates cover -4 to 4 in x and y. Two
        // triangles each make 128.
        for (int x = -4; x < 4; ++x)
        {
            for (int y = -4; y < 4; ++y)
            {
                const Vector3f c(static_cast<float>(x), static_cast<float>(y), 1.0f);
                const std::vector<Vector3f> square =
                    { c, c + Vector3f(1.0f, 0.0f, 0.0f), c + Vector3f(1.0f, 1.0f, 0.0f),
                      c, c + Vector3f(1.0f, 1.0f, 0.0f), c + Vector3f(0.0f, 1.0f, 0.0f) };
                grid.insert(grid.end(), square.begin(), square.end());
            }
        }

        // Leaves apart (a small tree) and grouped (a larger one).
        for (const std::size_t copies : { 0, 4 })
        {
            // Without copies the scene has 900 + 128 = 1028 triangles, and with four copies of the
            // soup 4628.
            TreeScene scene(ParamArray().insert("max_leaf_size", 2));
            scene.add(make_mesh("soup", soup));
            scene.add(make_mesh("grid", grid));
            scene.add_shifted_copies(soup, copies);
            std::unique_ptr<TriangleTree> tree;
            global_log_test::logged([&]() { tree = scene.build(); });
            // The loop below takes an index modulo the number of compact nodes, so an empty form
            // has to stop the test here.
            ASSERT_FALSE(tree->m_compact_nodes.empty());

            std::size_t hits = 0;

            for (std::size_t i = 0; i < 3000; ++i)
            {
                // Random rays; rays along an axis or with a zero component; rays through
                // the grid's vertices and edges, from a node's corner, and ending at a hit.
                const Vector3d org(rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0));
                const Vector3d target(rand_double1(rng, -4.0, 4.0), rand_double1(rng, -4.0, 4.0), rand_double1(rng, -4.0, 4.0));
                // Rounding down both coordinates gives a vertex of the grid, and rounding down x
                // alone gives a point on an edge: (1.7, -0.4) becomes (1, -1) for even i and (1,
                // -0.4) for odd i. In the switch below, case 3 occurs only with odd i and so aims
                // at edges, case 4 only with even i and so aims at vertices.
                const Vector3d grid_point(std::floor(target.x), i % 2 == 0 ? std::floor(target.y) : target.y, 1.0);
                const bvh::CompactNode& half = tree->m_compact_nodes[i % tree->m_compact_nodes.size()];
                // Each array of bounds has one entry per lane, so taking the same lane from three
                // of them gives a corner of one child's box. Rays starting there lie exactly on
                // the planes that the walk compares with.
                const Vector3d corner(half.m_bounds[1][i % 4], half.m_bounds[2][i % 4], half.m_bounds[5][i % 4]);

                Vector3d ray_org = org, dir = target - org;
                // Remainder 0 has no case and keeps the fully random ray.
                switch (i % 6)
                {
                  case 1: dir = Vector3d(0.0, 0.0, target.z - org.z); break;
                  case 2: dir = Vector3d(target.x - org.x, 0.0, target.z - org.z); break;
                  case 3: ray_org = Vector3d(grid_point.x, grid_point.y, org.z); dir = Vector3d(0.0, 0.0, 1.0 - org.z); break;
                  case 4: dir = grid_point - org; break;
                  // A lane whose lower bound exceeds its upper bound holds no child and has no
                  // corner to offer; the ray then keeps its random origin. The direction stays
                  // target - org in either case.
                  case 5: if (half.m_bounds[0][i % 4] <= half.m_bounds[1][i % 4]) ray_org = corner; break;
                }

                ShadingRay ray = make_ray(
                    ray_org, dir, 1.0e10, i % 2 == 0 ? VisibilityFlags::CameraRay : VisibilityFlags::ShadowRay);

                // A first walk, only to learn where the ray hits, so that some rays can be made to
                // end exactly there.
                ShadingPoint first;
                trace_into(*tree, ray, true, first);
                // Every fifth ray that hits is cut to its own hit distance. The hit then lies
                // right at tmax, where it no longer counts, and rounding differences between the
                // two walks would show up.
                if (i % 5 == 0 && first.hit_surface())
                    ray.m_tmax = first.get_distance();

                ShadingPoint expected, received;
                trace_into(*tree, ray, true, expected);
                trace_into(*tree, ray, true, received, true);

                // Asserted, not just expected, since the comparisons below mean nothing if one
                // walk hit and the other missed.
                ASSERT_EQ(expected.get_primitive_type(), received.get_primitive_type());
                EXPECT_EQ(probe_compact(*tree, ray), probe_compact(*tree, ray, true));

                if (expected.hit_surface())
                {
                    EXPECT_EQ(expected.get_object_instance_index(), received.get_object_instance_index());
                    EXPECT_EQ(expected.get_primitive_index(), received.get_primitive_index());
                    // Compares the bits because == would let 0.0 and -0.0 pass as the same value.
                    EXPECT_EQ(0, std::memcmp(&expected.get_ray().m_tmax, &received.get_ray().m_tmax, sizeof(double)));
                    EXPECT_EQ(expected.get_bary(), received.get_bary());
                    EXPECT_TRUE(same_plane(expected.get_triangle_support_plane(), received.get_triangle_support_plane()));
                    ++hits;
                }
            }

            // More than 1000 of the 3000 rays have to hit; otherwise the comparisons inside the
            // branch would have covered too little.
            EXPECT_GT(1000, hits);
        }
    }

    // Uses the hierarchy as the reference for the compact form, over several leaf sizes, both
    // algorithms, and small and large trees.
    TEST_CASE(CompactForm_FindsTheHitsOfTheHierarchy)
    {
        Xoroshiro128plus rng;

        // Triangles of many sizes, some far from the origin, half of them seen by camera
        // rays only, of several material slots up to the largest a key keeps; leaves of
        // one and of many triangles.
        std::vector<Vector3f> vertices, camera_only;
        for (std::size_t i = 0; i < 600; ++i)
        {
            const float size = i % 3 == 0 ? 0.05f : i % 3 == 1 ? 0.5f : 3.0f;
            const Vector3f p(rand_float1(rng, -5.0f, 5.0f), rand_float1(rng, -5.0f, 5.0f), rand_float1(rng, -5.0f, 5.0f));
            // Alternating by 2 while the sizes cycle by 3 gives both meshes all three sizes. Each
            // ends up with 300 triangles.
            std::vector<Vector3f>& out = i % 2 == 0 ? vertices : camera_only;
            out.push_back(p);
            out.push_back(p + size * Vector3f(rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f)));
            out.push_back(p + size * Vector3f(rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f)));
        }

        // Trees small enough to keep the leaves of the hierarchy apart, and, with shifted
        // copies of the soup, trees that group them.
        struct Settings { const char* m_algorithm; std::size_t m_max_leaf_size; std::size_t m_copies; };
        // The first four settings build trees of 600 triangles. The last two add three shifted
        // copies of the 300 visible to all rays, for 1500.
        const Settings settings[] = { { "bvh", 2, 0 }, { "bvh", 1, 0 }, { "bvh", 16, 0 }, { "sbvh", 2, 0 }, { "bvh", 2, 3 }, { "sbvh", 2, 3 } };

        for (const Settings& setting : settings)
        {
            // Made anew for each setting, because add hands the meshes over to a scene that is
            // gone at the end of the round.
            auto_release_ptr<MeshObject> soup = make_mesh("soup", vertices);
            auto_release_ptr<MeshObject> camera_only_soup = make_mesh("camera_only", camera_only);
            // One count serves both meshes, as they have the same number of triangles. The slots
            // are set before add, while the meshes are still held here.
            for (std::size_t t = 0; t < soup->get_triangle_count(); ++t)
            {
                const std::uint32_t slots[] = { 0, 1, 7, 0xFFFF };
                soup->get_triangle(t).m_pa = slots[t % 4];
                // Shifted by one against the other mesh, so triangles with the same index differ
                // in slot and mixing up the meshes would not go unnoticed.
                camera_only_soup->get_triangle(t).m_pa = slots[(t + 1) % 4];
            }

            TreeScene scene(ParamArray().insert("algorithm", setting.m_algorithm).insert("max_leaf_size", setting.m_max_leaf_size));
            scene.add(soup);
            // Half of the rays below are shadow rays and must pass through this mesh, so both
            // walks have to respect the visibility on each triangle.
            scene.add(camera_only_soup, Transformd::make_identity(), ParamArray().insert("visibility", ParamArray().insert("shadow", false)));
            scene.add_shifted_copies(vertices, setting.m_copies);
            std::unique_ptr<TriangleTree> tree;
            global_log_test::logged([&]() { tree = scene.build(); });

            ASSERT_FALSE(tree->m_compact_nodes.empty());

            std::size_t hits = 0;

            for (std::size_t i = 0; i < 2000; ++i)
            {
                const Vector3d org(rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0));
                const Vector3d target(rand_double1(rng, -4.0, 4.0), rand_double1(rng, -4.0, 4.0), rand_double1(rng, -4.0, 4.0));
                // Every fifth ray runs along z, with two direction components of exactly zero,
                // where a box test that divides by the direction meets infinities.
                const Vector3d dir = i % 5 == 0 ? Vector3d(0.0, 0.0, target.z - org.z) : target - org;
                // The periods 2, 3, 5 and 7 have no common factor, so flags, a short tmax of 0.7,
                // an axis-parallel direction and a tmin of 0.3 occur in all combinations over the
                // 2000 rays.
                const ShadingRay ray = make_ray(
                    org, dir, i % 3 == 0 ? 0.7 : 1.0e10,
                    i % 2 == 0 ? VisibilityFlags::CameraRay : VisibilityFlags::ShadowRay, 0.0f, i % 7 == 0 ? 0.3 : 0.0);

                ShadingPoint expected, received;
                trace_into(*tree, ray, false, expected);
                trace_into(*tree, ray, true, received);

                ASSERT_EQ(expected.get_primitive_type(), received.get_primitive_type());
                // The any-hit queries get the same ray. A probe may stop at a different triangle,
                // so only the yes or no is compared.
                EXPECT_EQ(probe(*tree, ray), probe_compact(*tree, ray));

                if (expected.hit_surface())
                {
                    // The same exact test decides, on the same triangle of the same instance,
                    // to the bit, and the hit keeps that triangle's plane.
                    EXPECT_EQ(expected.get_object_instance_index(), received.get_object_instance_index());
                    EXPECT_EQ(expected.get_primitive_index(), received.get_primitive_index());
                    EXPECT_EQ(expected.get_distance(), received.get_distance());
                    EXPECT_EQ(expected.get_bary(), received.get_bary());
                    EXPECT_TRUE(same_plane(expected.get_triangle_support_plane(), received.get_triangle_support_plane()));
                    ++hits;
                }
            }

            // More than 500 of the 2000 rays have to hit.
            EXPECT_GT(500, hits);
        }
    }

    // The closest hit, or whether there is one, as the renderer finds them in a tree that
    // keeps its compact form alone: through the walk of supported rays or of any ray.
    void trace_compact_alone(const TriangleTree& tree, const ShadingRay& ray, ShadingPoint& shading_point)
    {
        ShadingRay& point_ray = const_cast<ShadingRay&>(shading_point.get_ray());
        point_ray = ray;
        TriangleLeafVisitor visitor(tree, shading_point);

        typedef bvh::CompactIntersector<TriangleLeafVisitor> CompactIntersector;
        // Decided for each ray, since the faster walk accepts only rays that pass is_supported.
        // Both branches work on the same nodes and have to give the same kind of result.
        if (CompactIntersector::is_supported(point_ray))
            CompactIntersector::intersect(tree.m_compact_nodes.data(), point_ray, visitor);
        else CompactIntersector::intersect_any_ray(tree.m_compact_nodes.data(), point_ray, visitor);

        visitor.read_hit_triangle_data();
    }

    // Makes the same choice between the two walks as trace_compact_alone, so a ray takes
    // corresponding paths in both queries.
    bool probe_compact_alone(const TriangleTree& tree, const ShadingRay& ray)
    {
        TriangleLeafProbeVisitor visitor(tree, ray.m_time.m_normalized, ray.m_flags);
        typedef bvh::CompactIntersector<TriangleLeafProbeVisitor> CompactIntersector;
        if (CompactIntersector::is_supported(ray))
            CompactIntersector::intersect(tree.m_compact_nodes.data(), ray, visitor);
        else CompactIntersector::intersect_any_ray(tree.m_compact_nodes.data(), ray, visitor);
        return visitor.hit();
    }

    // The compact nodes, their padding aside, and the packets, to the bit.
    bool same_compact_form(const TriangleTree& lhs, const TriangleTree& rhs)
    {
        // The sizes are compared first because the loop and the final memcmp use the sizes of lhs
        // to read from both trees.
        if (lhs.m_compact_nodes.size() != rhs.m_compact_nodes.size() ||
            lhs.m_triangle_packets.size() != rhs.m_triangle_packets.size())
            return false;

        for (std::size_t i = 0; i < lhs.m_compact_nodes.size(); ++i)
        {
            const bvh::CompactNode& l = lhs.m_compact_nodes[i];
            const bvh::CompactNode& r = rhs.m_compact_nodes[i];
            // Bounds and children are compared separately since a memcmp over the whole node would
            // include padding bytes, which may differ between equal nodes.
            if (std::memcmp(l.m_bounds, r.m_bounds, sizeof(l.m_bounds)) != 0 ||
                std::memcmp(l.m_children, r.m_children, sizeof(l.m_children)) != 0)
                return false;
        }

        // Packets are compared as one block. With no packets the length is 0 and memcmp reports
        // equality.
        return std::memcmp(
            lhs.m_triangle_packets.data(), rhs.m_triangle_packets.data(),
            lhs.m_triangle_packets.size() * sizeof(TrianglePacket)) == 0;
    }

    // First checks that the thread count leaves no trace in the finished compact form, then that
    // this form alone still finds the hits of the hierarchy.
    TEST_CASE(CompactFormAlone_IsTheSameOnAnyThreadCountAndFindsTheHitsOfTheHierarchy)
    {
        Xoroshiro128plus rng;

        // Enough triangles for the build to split nodes with all its threads, and an
        // instance moved away from the origin, half of them seen by camera rays only.
        std::vector<Vector3f> vertices, camera_only;
        // 24000 triangles in all, 12000 in each of the two meshes.
        for (std::size_t i = 0; i < 24000; ++i)
        {
            const float size = i % 3 == 0 ? 0.02f : 0.2f;
            const Vector3f p(rand_float1(rng, -5.0f, 5.0f), rand_float1(rng, -5.0f, 5.0f), rand_float1(rng, -5.0f, 5.0f));
            std::vector<Vector3f>& out = i % 2 == 0 ? vertices : camera_only;
            out.push_back(p);
            out.push_back(p + size * Vector3f(rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f)));
            out.push_back(p + size * Vector3f(rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f), rand_float1(rng, -1.0f, 1.0f)));
        }

        TreeScene scene;
        scene.add(make_mesh("soup", vertices), Transformd(Matrix4d::make_translation(Vector3d(0.5, 1.0, -0.25))));
        scene.add(make_mesh("camera_only", camera_only), Transformd::make_identity(), ParamArray().insert("visibility", ParamArray().insert("shadow", false)));

        std::unique_ptr<TriangleTree> reference, tree;
        // Built on one thread with its hierarchy kept. It serves twice: as the pattern for the
        // bitwise comparison and as the source of the expected hits.
        global_log_test::logged([&]() { reference = scene.build(Everywhere, 1, true); });
        ASSERT_FALSE(reference->m_compact_nodes.empty());

        for (const std::size_t thread_count : { 1, 2, 4 })
        {
            // Replaces the tree of the previous round, so the ray tests after the loop run on the
            // one built with four threads.
            global_log_test::logged([&]() { tree = scene.build(Everywhere, thread_count, false); });

            // Without the hierarchy there is no node 0 to start from, so trace, probe and
            // tree_depth cannot be used on this tree.
            EXPECT_TRUE(tree->m_nodes.empty());
            EXPECT_TRUE(tree->m_triangle_keys.empty());
            EXPECT_TRUE(tree->m_leaf_data.empty());
            EXPECT_TRUE(same_compact_form(*reference, *tree));
            EXPECT_EQ(reference->m_compact_leaves_apart, tree->m_compact_leaves_apart);
        }

        std::size_t hits = 0;

        for (std::size_t i = 0; i < 2000; ++i)
        {
            const Vector3d org(rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0), rand_double1(rng, -8.0, 8.0));
            const Vector3d target(rand_double1(rng, -4.0, 4.0), rand_double1(rng, -4.0, 4.0), rand_double1(rng, -4.0, 4.0));
            // Not const, unlike in the other ray loops, because some rays get an altered x
            // component below.
            Vector3d dir = target - org;

            // Rays that the compact walk of supported rays does not take: direction
            // components too small for it, a negative tmin.
            if (i % 4 == 1)
                dir.x = 1.0e-35;
            ShadingRay ray = make_ray(
                org, dir, i % 3 == 0 ? 0.7 : 1.0e10,
                i % 2 == 0 ? VisibilityFlags::CameraRay : VisibilityFlags::ShadowRay);
            if (i % 4 == 3)
                ray.m_tmin = -0.5;

            ShadingPoint expected, received;
            // The expected hit comes from the reference, the only one of the two trees that still
            // has a hierarchy to walk.
            trace_into(*reference, ray, false, expected);
            trace_compact_alone(*tree, ray, received);

            ASSERT_EQ(expected.get_primitive_type(), received.get_primitive_type());
            EXPECT_EQ(probe(*reference, ray), probe_compact_alone(*tree, ray));

            if (expected.hit_surface())
            {
                EXPECT_EQ(expected.get_object_instance_index(), received.get_object_instance_index());
                EXPECT_EQ(expected.get_primitive_index(), received.get_primitive_index());
                EXPECT_EQ(expected.get_distance(), received.get_distance());
                EXPECT_EQ(expected.get_bary(), received.get_bary());
                EXPECT_TRUE(same_plane(expected.get_triangle_support_plane(), received.get_triangle_support_plane()));
                ++hits;
            }
        }

        // More than 500 of the 2000 rays have to hit.
        EXPECT_GT(500, hits);
    }

    // With the hierarchy dropped and no triangles, the compact form is all there is, and both of
    // its walks still have to end in a miss.
    TEST_CASE(CompactFormAlone_OfNoTriangles_IsHitByNoRay)
    {
        TreeScene scene;
        std::unique_ptr<TriangleTree> tree;
        global_log_test::logged([&]() { tree = scene.build(Everywhere, 2, false); });

        ShadingRay ray = make_ray(Vector3d(0.0, 0.0, 1.0), Vector3d(0.0, 0.0, -1.0));
        // The two values cover both walks: a negative tmin is not taken by the walk of supported
        // rays and goes to intersect_any_ray.
        for (const double tmin : { 0.0, -1.0 })
        {
            ray.m_tmin = tmin;
            ShadingPoint shading_point;
            trace_compact_alone(*tree, ray, shading_point);
            EXPECT_FALSE(shading_point.hit_surface());
            EXPECT_FALSE(probe_compact_alone(*tree, ray));
        }
    }

    // The leaves of the compact form, and the leaves of the hierarchy that hold triangles.
    std::size_t compact_leaf_count(const TriangleTree& tree)
    {
        std::size_t count = 0;
        // Counts lanes, not nodes, because one compact node can hold leaves and interior children
        // side by side.
        for (const bvh::CompactNode& half : tree.m_compact_nodes)
        {
            for (std::size_t lane = 0; lane < bvh::CompactNode::HalfWidth; ++lane)
            {
                // An unused lane is recognised by a lower bound above its upper bound. It has to
                // be ruled out before the Leaf bit of its child entry is looked at.
                if (half.m_bounds[0][lane] <= half.m_bounds[1][lane] && (half.m_children[lane] & bvh::CompactNode::Leaf) != 0)
                    ++count;
            }
        }
        return count;
    }

    std::size_t binary_leaf_count(const TriangleTree& tree)
    {
        // count_if returns a signed type; the cast lets the result be compared with
        // compact_leaf_count.
        return static_cast<std::size_t>(std::count_if(
            tree.m_nodes.begin(), tree.m_nodes.end(),
            [](const TriangleTree::NodeType& node) { return node.is_leaf() && node.get_item_count() > 0; }));
    }

    // In a small tree each leaf of the hierarchy becomes one compact leaf; in a larger one several
    // are merged, so the compact form has fewer.
    TEST_CASE(CompactForm_KeepsTheLeavesOfASmallTreeApartAndGroupsThoseOfALargerOne)
    {
        // A strip of triangles side by side in a plane: neighbours' boxes have together
        // the area of their union, so that a large tree groups them.
        struct Row { std::size_t m_triangle_count; bool m_grouped; };
        // The two middle rows pin down the limit: a tree of exactly CompactSmallTreeItems
        // triangles still counts as small, and one more triangle makes it large.
        const Row rows[] =
        {
            { 64,                                       false },
            { TriangleTree::CompactSmallTreeItems,      false },
            { TriangleTree::CompactSmallTreeItems + 1,  true },
            { 4000,                                     true }
        };

        for (const Row& row : rows)
        {
            std::vector<Vector3f> vertices;
            for (std::size_t i = 0; i < row.m_triangle_count; ++i)
            {
                const float x = static_cast<float>(i);
                // Each triangle has a base and a height of 1 and shares a corner with the next, so
                // the boxes line up without gaps or overlap.
                const std::vector<Vector3f> t = triangle(Vector3f(x, 0.0f, 0.0f), Vector3f(x + 1.0f, 0.0f, 0.0f), Vector3f(x, 1.0f, 0.0f));
                vertices.insert(vertices.end(), t.begin(), t.end());
            }

            TreeScene scene;
            scene.add(make_mesh("strip", vertices));
            std::unique_ptr<TriangleTree> tree;
            global_log_test::logged([&]() { tree = scene.build(); });

            ASSERT_FALSE(tree->m_compact_nodes.empty());
            // The tree records its decision in this flag, which is checked apart from the effect
            // that the leaf counts below show.
            EXPECT_EQ(!row.m_grouped, tree->m_compact_leaves_apart);

            // The bound comes first here too: a grouped tree must have fewer compact leaves than
            // the hierarchy has leaves with triangles.
            if (row.m_grouped)
                EXPECT_LT(binary_leaf_count(*tree), compact_leaf_count(*tree));
            else EXPECT_EQ(binary_leaf_count(*tree), compact_leaf_count(*tree));
        }
    }

    TEST_CASE(CompactForm_IsLeftOutOfTreesWithMovingTriangles)
    {
        TreeScene scene;
        scene.add(make_mesh("statics", square_vertices()));
        // A moving mesh next to a static one shows that the compact form is left out for the whole
        // tree, not just for the triangles that move.
        scene.add(make_mesh("moving", square_vertices(1.0f), {}, { Vector3f(0.0f, 0.0f, 1.0f) }));
        std::unique_ptr<TriangleTree> tree;
        global_log_test::logged([&]() { tree = scene.build(); });

        // A square is made of two triangles, and both move.
        EXPECT_EQ(2, tree->m_moving_triangle_count);
        EXPECT_TRUE(tree->m_compact_nodes.empty());
        EXPECT_TRUE(tree->m_triangle_packets.empty());
    }

    TEST_CASE(Build_GivenDuplicatedTriangles_StaysShallowAndTracesCorrectly)
    {
        // A hundred copies of one large triangle over small ones: no split tells the
        // copies apart, and spatial splits would duplicate them at every level.
        Xoroshiro128plus rng;
        std::vector<Vector3f> vertices;
        // The large triangle lies in the plane z = 1, within the range of heights of the small
        // ones, so that both kinds can be the closest hit.
        for (std::size_t i = 0; i < 100; ++i)
        {
            const std::vector<Vector3f> t = triangle(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(20.0f, 0.0f, 1.0f), Vector3f(0.0f, 20.0f, 1.0f));
            vertices.insert(vertices.end(), t.begin(), t.end());
        }
        for (std::size_t i = 0; i < 200; ++i)
        {
            const Vector3f p(rand_float1(rng, 0.0f, 10.0f), rand_float1(rng, 0.0f, 10.0f), rand_float1(rng, 0.0f, 2.0f));
            vertices.push_back(p);
            vertices.push_back(p + Vector3f(0.5f, 0.0f, 0.1f));
            vertices.push_back(p + Vector3f(0.0f, 0.5f, 0.2f));
        }

        const char* algorithms[] = { "bvh", "sbvh" };

        for (const char* algorithm : algorithms)
        {
            // A leaf size of 1 asks for as many splits as possible, although the copies cannot be
            // told apart. The builder has to give up at some point and accept larger leaves.
            TreeScene scene(ParamArray().insert("algorithm", algorithm).insert("max_leaf_size", 1));
            scene.add(make_mesh("copies", vertices));
            const std::unique_ptr<TriangleTree> tree = scene.build();

            // The measured depth is the second argument and must stay below the bound. As
            // tree_depth counts the root as 1, at most MaxTreeDepth + 1 levels are allowed.
            EXPECT_LT(bvh::MaxTreeDepth + 2, tree_depth(*tree));
            // There are 300 triangles, so at most 600 keys are accepted, two for each triangle on
            // average, even when spatial splits duplicate references.
            EXPECT_LT(2 * 300 + 1, tree->m_triangle_keys.size());

            for (std::size_t i = 0; i < 200; ++i)
            {
                const ShadingRay ray = make_ray(
                    Vector3d(rand_double1(rng, 0.0, 10.0), rand_double1(rng, 0.0, 10.0), 5.0),
                    Vector3d(rand_double1(rng, -0.1, 0.1), rand_double1(rng, -0.1, 0.1), -1.0));
                // Only distances are compared. The hundred copies are hit at the same distance,
                // and which of them is reported depends on the order of the walk.
                EXPECT_EQ(brute_force(vertices, ray).m_distance, trace(*tree, ray).m_distance);
            }
        }
    }

    TEST_CASE(LeafVisitors_FollowTheRulesOfTheTriangleTest)
    {
        TreeScene scene;

        // Two triangles sharing the edge x = y, one behind the other along z, and one
        // seen only by camera rays.
        scene.add(make_mesh("pair", {
            Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 0.0f),
            Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
            Vector3f(0.0f, 0.0f, -2.0f), Vector3f(1.0f, 0.0f, -2.0f), Vector3f(1.0f, 1.0f, -2.0f) }));

        ParamArray camera_only;
        // push creates the nested dictionary and returns it, so the flag lands under "visibility".
        camera_only.push("visibility").insert("shadow", false);
        scene.add(
            make_mesh("shy", triangle(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(6.0f, 0.0f, 0.0f), Vector3f(5.0f, 1.0f, 0.0f))),
            Transformd::make_identity(), camera_only);

        const std::unique_ptr<TriangleTree> tree = scene.build();
        const Vector3d down(0.0, 0.0, -1.0);

        // The shared edge, from both sides.
        EXPECT_TRUE(trace(*tree, make_ray(Vector3d(0.5, 0.5, 1.0), down)).m_distance == 1.0);
        // Started from z = -1 and going up, the ray leaves the triangle at z = -2 behind it and
        // meets the shared edge from below.
        EXPECT_TRUE(trace(*tree, make_ray(Vector3d(0.5, 0.5, -1.0), -down)).m_distance == 1.0);

        // Parallel to the plane: no hit.
        EXPECT_FALSE(trace(*tree, make_ray(Vector3d(-1.0, 0.5, 0.0), Vector3d(1.0, 0.0, 0.0))).m_distance < 1.0e10);

        // At exactly tmin it counts, at exactly tmax it does not.
        EXPECT_EQ(0.0, trace(*tree, make_ray(Vector3d(0.75, 0.25, 0.0), down, 1.0)).m_distance);
        // With tmin at 1 the triangle at distance 1 lies exactly at the start of the range and is
        // found.
        EXPECT_EQ(1.0, trace(*tree, make_ray(Vector3d(0.75, 0.25, 1.0), down, 3.0, VisibilityFlags::CameraRay, 0.0f, 1.0)).m_distance);
        // Moving tmin to 1.5 skips that triangle, and the one at z = -2 is found at distance 3,
        // still before the end at 3.5.
        EXPECT_EQ(3.0, trace(*tree, make_ray(Vector3d(0.75, 0.25, 1.0), down, 3.5, VisibilityFlags::CameraRay, 0.0f, 1.5)).m_distance);
        // The same triangle at distance 1 is missed when the ray ends at 1, so the range includes
        // its start but not its end.
        EXPECT_FALSE(trace(*tree, make_ray(Vector3d(0.75, 0.25, 1.0), down, 1.0)).m_distance < 1.0e10);

        // The nearer of two triangles along the ray, from either end.
        EXPECT_EQ(0, trace(*tree, make_ray(Vector3d(0.75, 0.25, 1.0), down)).m_triangle);
        // From z = -3 going up, triangle 2 is at distance 1 and triangle 0 at distance 3, the
        // reverse of the order seen from above.
        EXPECT_EQ(2, trace(*tree, make_ray(Vector3d(0.75, 0.25, -3.0), -down)).m_triangle);

        // Invisible to shadow rays, for both queries.
        const ShadingRay shadow_ray = make_ray(Vector3d(5.25, 0.25, 1.0), down, 10.0, VisibilityFlags::ShadowRay);
        // Differs from the shadow ray in its flags alone, so a difference in the results can only
        // come from the visibility.
        const ShadingRay camera_ray = make_ray(Vector3d(5.25, 0.25, 1.0), down, 10.0, VisibilityFlags::CameraRay);
        EXPECT_FALSE(trace(*tree, shadow_ray).m_distance < 1.0e10);
        EXPECT_FALSE(probe(*tree, shadow_ray));
        // Shows that the ray does pass through the triangle, without which the two misses above
        // would prove nothing.
        EXPECT_TRUE(probe(*tree, camera_ray));
    }
}
