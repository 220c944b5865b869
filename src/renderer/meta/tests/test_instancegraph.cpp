/*
 * Checks the walks over the graph that assembly instances form: the nesting limit and its message,
 * chain lengths, bounding boxes, path counts and stopping on an abort switch. The small builders
 * insert assemblies, instances and a box into a scene, and two larger ones combine them into a
 * long chain or a graph that doubles at each level. These shapes have depths, bounds and counts
 * that follow from simple arithmetic, so the tests compare against exact figures.
 */
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/instancegraph.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_InstanceGraph)
{
    Assembly& add_assembly(BaseGroup& group, const std::string& name)
    {
        // The insertion hands the new assembly to the group, so it is fetched back by name. The
        // group owns what the returned reference points to, and the name must be unique within the
        // group for the lookup to find this assembly.
        group.assemblies().insert(AssemblyFactory().create(name.c_str(), ParamArray()));
        return *group.assemblies().get_by_name(name.c_str());
    }

    // The target is given by name only, so it need not exist yet: make_chain adds the instance of
    // a1 to a0 before it creates a1. The offset x is relative to the group that holds the
    // instance, so offsets add up along a path.
    void add_instance(BaseGroup& group, const std::string& name, const std::string& assembly, const double x = 0.0)
    {
        auto_release_ptr<AssemblyInstance> instance =
            AssemblyInstanceFactory::create(name.c_str(), ParamArray(), assembly.c_str());
        instance->transform_sequence().set_transform(0.0f, Transformd(Matrix4d::make_translation(Vector3d(x, 0.0, 0.0))));
        group.assembly_instances().insert(instance);
    }

    // The box spans -1 to 1 on each axis, so a total shift of d along x gives bounds from d - 1 to
    // d + 1. The object instance finds its object by the name "box", so the two strings must
    // match.
    void add_unit_box(Assembly& assembly)
    {
        assembly.objects().insert(
            auto_release_ptr<Object>(new BoundingBoxObject("box", AABB3f(Vector3f(-1.0f), Vector3f(1.0f)))));
        assembly.object_instances().insert(scene_test::make_object_instance("box_inst", "box"));
    }

    // Assemblies a0 ... a(n-1) side by side in the scene, each instancing the next, the
    // last holding a unit box; the scene instances a0.
    auto_release_ptr<Scene> make_chain(const std::size_t length)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();
        for (std::size_t i = 0; i < length; ++i)
        {
            Assembly& assembly = add_assembly(*scene, "a" + to_string(i));
            // The last assembly must not instance a successor, as none is created. A length of 0
            // would leave "top" naming an a0 that is not in the scene, so callers pass at least 1.
            if (i + 1 < length)
                add_instance(assembly, "i" + to_string(i + 1), "a" + to_string(i + 1), 1.0);
            else add_unit_box(assembly);
        }
        add_instance(*scene, "top", "a0");
        return scene;
    }

    // Assemblies l0 ... l(n-1) side by side, each instancing the next twice, the second
    // time one unit further along x; ln holds a unit box. 2^(n+1) - 1 paths from the scene.
    auto_release_ptr<Scene> make_doubling(const std::size_t levels)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();
        for (std::size_t i = 0; i < levels; ++i)
        {
            Assembly& assembly = add_assembly(*scene, "l" + to_string(i));
            add_instance(assembly, "x", "l" + to_string(i + 1));
            add_instance(assembly, "y", "l" + to_string(i + 1), 1.0);
        }
        // With 0 levels the loop adds nothing and l0 itself holds the box, leaving the single path
        // through "top".
        add_unit_box(add_assembly(*scene, "l" + to_string(levels)));
        add_instance(*scene, "top", "l0");
        return scene;
    }

    // Depth counts the starting assembly as 1, so a(k) is k + 1 deep: a253 is the last one allowed
    // at 254, and a254 is the first beyond it. The message names the start of the chain and the
    // first instance that crosses the limit.
    const char* const ChainTooDeep =
        "assembly \"/scene/a0\" instances assemblies more than 254 deep: "
        "assembly instance \"/scene/a253/i254\" places assembly \"/scene/a254\" 255 deep";

    TEST_CASE(DescribeInstanceFault_GivenChainsSideBySide_NamesWhereTheyGoTooDeep)
    {
        struct Row
        {
            std::size_t     m_length;
            std::string     m_expected;
        };

        // 254 assemblies just fit and 255 is one too many. The chain of 1000 gives the same text
        // because the report stops at the first crossing, however much follows.
        const Row rows[] =
        {
            { 254, "" },
            { 255, ChainTooDeep },
            { 1000, ChainTooDeep }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<Scene> scene = make_chain(row.m_length);
            EXPECT_EQ(row.m_expected, describe_instance_fault(scene->assemblies()));
            EXPECT_EQ(row.m_expected, describe_instance_fault(*scene->assemblies().get_by_name("a0")));
        }
    }

    TEST_CASE(DescribeInstanceFault_GivenChainMetAgainFromAnotherAssembly_NamesTheWholeChain)
    {
        // b0 ... b109 lead into the middle of a chain that a0 walked first.
        const auto_release_ptr<Scene> scene = make_chain(200);
        // Alone, the a chain is only 200 deep and valid. Entered through b0, b109 is 110 deep, a50
        // is 111 and a194 is 111 + 144 = 255. A walk that skipped a50 as already visited, without
        // regard to the depth below it, would miss this.
        for (std::size_t i = 0; i < 110; ++i)
            add_instance(add_assembly(*scene, "b" + to_string(i)), "j", i + 1 < 110 ? "b" + to_string(i + 1) : "a50");

        EXPECT_EQ(
            "assembly \"/scene/b0\" instances assemblies more than 254 deep: "
            "assembly instance \"/scene/a193/i194\" places assembly \"/scene/a194\" 255 deep",
            describe_instance_fault(scene->assemblies()));
    }

    TEST_CASE(Walks_GivenLongChain_FollowItWithoutRecursing)
    {
        const auto_release_ptr<Scene> scene = make_chain(100000);

        EXPECT_EQ(ChainTooDeep, describe_instance_fault(scene->assemblies()));

        // The length includes the assembly asked about, so the last one, which instances nothing,
        // gives 1.
        EXPECT_EQ(100000, compute_instance_chain_length(*scene->assemblies().get_by_name("a0")));
        EXPECT_EQ(1, compute_instance_chain_length(*scene->assemblies().get_by_name("a99999")));

        // Each link moves the box one unit along x.
        const AABB3f bbox = scene->assemblies().get_by_name("a0")->compute_local_bbox();
        // 99999 links shift the box to x = 99999, giving 99998 to 100000. Floats hold whole
        // numbers of this size exactly.
        EXPECT_FEQ(Vector3f(99998.0f, -1.0f, -1.0f), bbox.min);
        EXPECT_FEQ(Vector3f(100000.0f, 1.0f, 1.0f), bbox.max);
    }

    TEST_CASE(ComputeBBox_GivenInstancesThatShare_BoundsEachAssemblyOnce)
    {
        // 2^40 paths, which a walk of every path would take years to bound.
        const auto_release_ptr<Scene> scene = make_doubling(40);

        const AABB3f bbox = scene->compute_bbox();
        EXPECT_FEQ(Vector3f(-1.0f), bbox.min);
        // The furthest path takes the shifted instance at all 40 levels, so the maximum is 40 + 1,
        // while the path that never shifts keeps the minimum at -1. Starting from l1 leaves 39
        // levels and a maximum of 40.
        EXPECT_FEQ(Vector3f(41.0f, 1.0f, 1.0f), bbox.max);

        const AssemblyInstance& top = *scene->assembly_instances().get_by_name("top");
        EXPECT_FEQ(bbox.max, top.compute_parent_bbox().max);
        EXPECT_FEQ(Vector3f(40.0f, 1.0f, 1.0f), scene->assemblies().get_by_name("l1")->compute_local_bbox().max);
        EXPECT_EQ("", describe_instance_fault(scene->assemblies()));
    }

    TEST_CASE(CountInstancePaths_CountsEveryPathUpToTheLimit)
    {
        struct Row
        {
            std::size_t     m_levels;
            std::uint64_t   m_limit;
            std::uint64_t   m_expected;
        };

        // Every instance reached along a distinct path counts, not just the leaves: 3 levels give
        // 1 + 2 + 4 + 8 = 15. A total above the limit comes back as the limit itself, as with 40
        // levels and 1000. The 60-level total still fits in 64 bits.
        const Row rows[] =
        {
            { 0, 100, 1 },
            { 3, 100, 15 },
            { 20, 1u << 30, (1u << 21) - 1 },
            { 40, 1000, 1000 },
            { 60, ~std::uint64_t(0), (std::uint64_t(1) << 61) - 1 }
        };

        for (const Row& row : rows)
            EXPECT_EQ(row.m_expected, count_instance_paths(*make_doubling(row.m_levels), row.m_limit));
    }

    TEST_CASE(DescribeExcessInstancePaths_RefusesWhatMultipliesAndKeepsAForest)
    {
        EXPECT_EQ(
            "the assembly instances of the scene place assemblies along more than 5,000,000 paths",
            describe_excess_instance_paths(*make_doubling(40)));
        // 21 levels make 2^22 - 1 = 4,194,303 paths, under the 5,000,000 allowed; one more level
        // would make 8,388,607.
        EXPECT_EQ("", describe_excess_instance_paths(*make_doubling(21)));

        // A thousand trees of a thousand leaves: a million leaves, each placed by its own path.
        auto_release_ptr<Scene> forest = SceneFactory::create();
        add_unit_box(add_assembly(*forest, "leaf"));
        Assembly& tree = add_assembly(*forest, "tree");
        for (std::size_t i = 0; i < 1000; ++i)
        {
            add_instance(tree, "leaf" + to_string(i), "leaf", static_cast<double>(i));
            add_instance(*forest, "tree" + to_string(i), "tree", static_cast<double>(i));
        }

        // 1000 paths end at the tree and 1000 * 1000 at the leaf. A limit of one past the maximum
        // lets a capped count still show that the maximum was exceeded.
        EXPECT_EQ(1001000, count_instance_paths(*forest, MaxInstancePaths + 1));
        EXPECT_EQ("", describe_excess_instance_paths(*forest));
    }

    TEST_CASE(Walks_GivenAbortedSwitch_StopWithoutAnswer)
    {
        AbortSwitch abort_switch;
        abort_switch.abort();

        // An aborted walk returns the same empty string as a valid graph, and the count returns 0,
        // so a caller that passes a switch must check it before relying on the result. Both graphs
        // described here would otherwise yield a message.
        EXPECT_EQ("", describe_instance_fault(make_chain(1000)->assemblies(), &abort_switch));
        EXPECT_EQ(0, count_instance_paths(*make_chain(1000), 1000000, &abort_switch));
        EXPECT_EQ("", describe_excess_instance_paths(*make_doubling(40), &abort_switch));
    }
}
