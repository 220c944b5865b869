#include "renderer/kernel/shading/aovoxeltree.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/aabb.h"
#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/ray.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/math/voxel/voxeltree.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Kernel_Shading_AOVoxelTree)
{
    using namespace foundation;
    using namespace renderer;

    using TreeType = AOVoxelTree::TreeType;
    using BuilderType = voxel::Builder<TreeType, DefaultWallclockTimer>;

    // A box of 4 x 1 x 1 with voxels of at most 1 and a point at (0.5, 0.5, 0.5): the root
    // splits at x = 2, its lower half at x = 1, whose lower half is solid; 5 nodes.
    void build_five_node_tree(TreeType& tree)
    {
        BuilderType builder(tree, AABB3f(Vector3f(0.0f), Vector3f(4.0f, 1.0f, 1.0f)), 1.0f);
        builder.insert(AABB3f(Vector3f(0.5f), Vector3f(0.5f)));
        builder.complete();
    }

    // The triangles in one mesh of one assembly instance.
    void build_scene(TestSceneBase& base, const std::vector<Vector3f>& vertices)
    {
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("mesh", ParamArray());
        for (const Vector3f& v : vertices)
            mesh->push_vertex(v);
        for (std::uint32_t i = 0; i + 2 < vertices.size(); i += 3)
            mesh->push_triangle(Triangle(i, i + 1, i + 2, 0));
        mesh->push_material_slot("material");
        assembly->objects().insert(auto_release_ptr<Object>(mesh.release()));
        assembly->object_instances().insert(scene_test::make_object_instance("mesh_inst", "mesh", StringDictionary()));

        base.m_scene.assemblies().insert(assembly);
        base.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
    }

    std::string read_file(const char* path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::size_t count_lines_starting_with(const std::string& text, const char* prefix)
    {
        std::size_t count = 0;
        std::size_t pos = 0;
        while (pos < text.size())
        {
            if (text.compare(pos, std::strlen(prefix), prefix) == 0)
                ++count;
            const std::size_t end = text.find('\n', pos);
            pos = end == std::string::npos ? text.size() : end + 1;
        }
        return count;
    }

    TEST_CASE(DumpTreeToDisk_GivenFiveNodes_Writes72BytesOfBoxCountAndNodes)
    {
        TreeType tree;
        build_five_node_tree(tree);
        ASSERT_EQ(5, tree.m_nodes.size());

        // The lower child of the lower half is the only solid leaf; the upper half stays.
        EXPECT_TRUE(tree.m_nodes[3].is_leaf() && tree.m_nodes[3].is_solid());
        EXPECT_FALSE(tree.m_nodes[2].is_solid());

        const char* path = "unit tests/outputs/test_aovoxeltree_five_nodes.bin";
        ASSERT_TRUE(tree.dump_tree_to_disk(path));

        const std::string bytes = read_file(path);
        ASSERT_EQ(72, bytes.size());

        float box[6];
        std::uint64_t count;
        std::uint32_t root_info;
        float root_split;
        std::memcpy(box, bytes.data(), sizeof(box));
        std::memcpy(&count, bytes.data() + 24, sizeof(count));
        std::memcpy(&root_info, bytes.data() + 32, sizeof(root_info));
        std::memcpy(&root_split, bytes.data() + 36, sizeof(root_split));

        EXPECT_EQ(4.0f, box[3]);
        EXPECT_EQ(5, count);
        EXPECT_EQ((1u << 2) | 0u, root_info);     // children at 1, split along x
        EXPECT_EQ(2.0f, root_split);
    }

    TEST_CASE(Builder_SplitsTheLongestAxisDownToTheVoxelExtentAndMergesSolidPairs)
    {
        // An axis-aligned triangle in a scene box of 10 x 1 x 1 (a speck of a triangle
        // at the far corner) with a fraction of 0.1: voxels of at most 1, along x first.
        shading_context_test::BegunScene scene([](TestSceneBase& base)
        {
            build_scene(
                base,
                {
                    Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
                    Vector3f(9.99f, 1.0f, 1.0f), Vector3f(10.0f, 1.0f, 1.0f), Vector3f(10.0f, 0.99f, 1.0f)
                });
        });

        const AOVoxelTree ao_tree(scene.base().m_scene, 0.1f);
        const TreeType& tree = ao_tree.get_tree();

        ASSERT_TRUE(tree.m_nodes[0].is_interior());
        EXPECT_EQ(0, tree.m_nodes[0].get_split_dim());
        EXPECT_EQ(5.0f, tree.m_nodes[0].get_split_value());

        // x halves down to 0.625, below which the extent of 1 along y and z is finest:
        // every split is along x, of a box longer than 1.
        std::size_t solid_leaves = 0;
        float shortest_leaf = 10.0f;
        bool splits_along_x_only = true;
        auto visitor = [&](const std::size_t index, const AABB3f& box)
        {
            const TreeType::NodeType& node = tree.m_nodes[index];
            const Vector3f e = box.extent();
            if (node.is_interior())
                splits_along_x_only = splits_along_x_only && node.get_split_dim() == 0 && e.x > 1.0f;
            else shortest_leaf = std::min(shortest_leaf, e.x);
            solid_leaves += node.is_leaf() && node.is_solid() ? 1 : 0;
            return true;
        };
        tree.visit(visitor);

        EXPECT_TRUE(splits_along_x_only);
        EXPECT_EQ(0.625f, shortest_leaf);

        // The corner voxels of the two triangles, each merged with its solid sibling.
        EXPECT_EQ(2, solid_leaves);
        EXPECT_FEQ(std::sqrt(1.25f * 1.25f + 2.0f), tree.m_max_diag);

        // A node whose halves both end solid becomes one solid leaf: the whole box here.
        TreeType full;
        BuilderType builder(full, AABB3f(Vector3f(0.0f), Vector3f(4.0f, 1.0f, 1.0f)), 1.0f);
        builder.insert(AABB3f(Vector3f(0.0f), Vector3f(4.0f, 1.0f, 1.0f)));
        builder.complete();
        EXPECT_TRUE(full.m_nodes[0].is_leaf() && full.m_nodes[0].is_solid());
        EXPECT_EQ(7, full.m_nodes.size());

        // When a lower half is not solid, the upper half's subtree is left as it is.
        TreeType five;
        build_five_node_tree(five);
        EXPECT_TRUE(five.m_nodes[0].is_interior() && five.m_nodes[1].is_interior());
        EXPECT_FEQ(std::sqrt(3.0f), five.m_max_diag);
    }

    TEST_CASE(DumpSolidLeavesToDisk_WritesEightVerticesAndSixFacesPerSolidLeaf)
    {
        shading_context_test::BegunScene scene([](TestSceneBase& base)
        {
            // Two small triangles at opposite corners of a box of 4 x 4 x 4.
            build_scene(
                base,
                {
                    Vector3f(0.0f), Vector3f(0.1f, 0.0f, 0.0f), Vector3f(0.0f, 0.1f, 0.0f),
                    Vector3f(4.0f), Vector3f(3.9f, 4.0f, 4.0f), Vector3f(4.0f, 3.9f, 4.0f)
                });
        });

        const AOVoxelTree ao_tree(scene.base().m_scene, 0.25f);

        std::size_t solid_leaves = 0;
        for (const TreeType::NodeType& node : ao_tree.get_tree().m_nodes)
            solid_leaves += node.is_leaf() && node.is_solid() ? 1 : 0;
        ASSERT_EQ(2, solid_leaves);

        const char* path = "unit tests/outputs/test_aovoxeltree_solid_leaves.obj";
        const std::string log = global_log_test::logged([&]() { EXPECT_TRUE(ao_tree.dump_solid_leaves_to_disk(path)); });
        EXPECT_EQ("", global_log_test::problems(log));

        const std::string text = read_file(path);
        EXPECT_EQ(16, count_lines_starting_with(text, "v "));
        EXPECT_EQ(12, count_lines_starting_with(text, "f "));
        EXPECT_EQ(0, text.compare(0, 28, "v 0.000000 0.000000 0.000000"));
        EXPECT_NEQ(std::string::npos, text.find("f 9 10 11 12\n"));

        // A file that cannot be opened is an error.
        const std::string failure = global_log_test::logged([&]()
        {
            EXPECT_FALSE(ao_tree.dump_solid_leaves_to_disk("unit tests/outputs/missing directory/leaves.obj"));
            EXPECT_FALSE(ao_tree.dump_tree_to_disk("unit tests/outputs/missing directory/tree.bin"));
        });
        EXPECT_EQ(
            "error: failed to write ambient occlusion voxel tree file unit tests/outputs/missing directory/leaves.obj: i/o error.\n"
            "error: failed to write ambient occlusion voxel tree file unit tests/outputs/missing directory/tree.bin: i/o error.\n",
            global_log_test::problems(failure));
    }

    TEST_CASE(Trace_FindsTheFirstSolidLeafAlongTheRay)
    {
        TreeType tree;
        build_five_node_tree(tree);
        const voxel::Intersector<TreeType> intersector(tree);

        struct Row
        {
            Vector3d    m_org;
            Vector3d    m_dir;
            double      m_tmin, m_tmax;
            bool        m_hit;
            double      m_distance;
        };

        const Row rows[] =
        {
            { Vector3d(3.5, 0.5, 0.5),  Vector3d(-1.0, 0.0, 0.0), 0.0, 10.0, true,  2.5 },   // through the empty half
            { Vector3d(-1.0, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0),  0.0, 0.5,  false, 0.0 },   // stops short of the box
            { Vector3d(0.5, 0.5, 0.5),  Vector3d(1.0, 0.0, 0.0),  0.0, 10.0, true,  0.0 },   // starts inside the leaf
            { Vector3d(0.5, 0.5, 0.5),  Vector3d(1.0, 0.0, 0.0),  0.25, 10.0, true, 0.25 },
            { Vector3d(1.5, 0.5, 0.5),  Vector3d(1.0, 0.0, 0.0),  0.0, 10.0, false, 0.0 },   // away from it
            { Vector3d(0.5, 2.0, 0.5),  Vector3d(0.0, -1.0, 0.0), 0.0, 10.0, true,  1.0 }
        };

        for (const Row& row : rows)
        {
            double distance = -1.0;
            EXPECT_EQ(row.m_hit, intersector.trace(Ray3d(row.m_org, row.m_dir, row.m_tmin, row.m_tmax), true, distance));
            if (row.m_hit)
                EXPECT_FEQ(row.m_distance, distance);
        }

        // A search for an empty leaf finds the upper half first from there.
        double distance;
        EXPECT_TRUE(intersector.trace(Ray3d(Vector3d(0.5, 0.5, 0.5), Vector3d(1.0, 0.0, 0.0), 0.0, 10.0), false, distance));
        EXPECT_FEQ(0.5, distance);
    }

    TEST_CASE(Build_GivenAllTrianglesInOneVoxel_KeepsTheDepthWithinTheStackAndTraces)
    {
        // A hundred triangles collapsed onto the origin and one onto (1, 1, 1), with a
        // vanishing fraction: voxels split until the float boxes collapse, hundreds of
        // levels, far deeper than the traversal stack without the depth bound.
        shading_context_test::BegunScene scene([](TestSceneBase& base)
        {
            std::vector<Vector3f> vertices;
            for (int i = 0; i < 300; ++i)
                vertices.push_back(Vector3f(0.0f));
            for (int i = 0; i < 3; ++i)
                vertices.push_back(Vector3f(1.0f));
            build_scene(base, vertices);
        });

        const AOVoxelTree ao_tree(scene.base().m_scene, 1.0e-30f);
        const voxel::TreeStatistics<TreeType> stats(ao_tree.get_tree());
        EXPECT_EQ(TreeType::MaxDepth, stats.m_max_depth);

        const AOVoxelTreeIntersector intersector(ao_tree);

        struct Row
        {
            Vector3d    m_org;
            Vector3d    m_dir;
            bool        m_hit;
        };

        const Row rows[] =
        {
            { Vector3d(-1.0, 1.0e-8, 1.0e-8),   Vector3d(1.0, 0.0, 0.0),            true },
            { Vector3d(2.0, 1.0, 1.0),          Vector3d(-1.0, 0.0, 0.0),           true },
            { Vector3d(1.5, 1.5, 1.5),          normalize(Vector3d(-1.0)),          true },
            { Vector3d(-1.0, 0.5, 0.5),         Vector3d(1.0, 0.0, 0.0),            false },
            { Vector3d(0.5, 0.5, -1.0),         Vector3d(0.0, 0.0, 1.0),            false }
        };

        for (const Row& row : rows)
        {
            double distance;
            EXPECT_EQ(row.m_hit, intersector.trace(Ray3d(row.m_org, row.m_dir, 0.0, 10.0), true, distance));
        }
    }

    TEST_CASE(ComputeFastAmbientOcclusion_CountsRaysEndingInSolidVoxels)
    {
        // A tree of one solid leaf, the unit box.
        shading_context_test::BegunScene scene([](TestSceneBase& base)
        {
            build_scene(base, { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 1.0f) });
        });
        const AOVoxelTree ao_tree(scene.base().m_scene, 1.0f);
        const AOVoxelTreeIntersector intersector(ao_tree);

        Xoroshiro128plus rng;
        const SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

        // Inside the solid root every cast ray hits at once.
        double min_distance = -1.0;
        const Vector3d up(0.0, 1.0, 0.0);
        EXPECT_EQ(1.0, compute_fast_ambient_occlusion(sampling_context, intersector, Vector3d(0.5), up, Basis3d(up), 2.0, 16, min_distance));
        EXPECT_EQ(0.0, min_distance);

        // Directions all under the geometric surface: nothing cast.
        EXPECT_EQ(0.0, compute_fast_ambient_occlusion(sampling_context, intersector, Vector3d(0.5), -up, Basis3d(up), 2.0, 16, min_distance));
        EXPECT_EQ(2.0, min_distance);

        // Above the box, looking away from it.
        EXPECT_EQ(0.0, compute_fast_ambient_occlusion(sampling_context, intersector, Vector3d(0.5, 3.0, 0.5), up, Basis3d(up), 2.0, 16, min_distance));
        EXPECT_EQ(0.0, compute_fast_ambient_occlusion(sampling_context, intersector, Vector3d(0.5), up, Basis3d(up), 2.0, 0, min_distance));
    }
}
