/*
 * Builds curve trees over small hand-made assemblies and checks their keys, nodes, leaf data,
 * boxes and log messages. CurveScene gathers objects and their instances in one assembly; its
 * build() binds the instances and then creates the tree, so objects have to be added before it is
 * called. A leaf leads to a run of keys, and a key leads to a curve in one of two arrays, one for
 * degree 1 and one for degree 3. The curves run along x at a height y, which lets a test recognise
 * a curve by its height.
 */
#include "renderer/kernel/intersection/curvetree.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/aabb.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Kernel_Intersection_CurveTree)
{
    using namespace foundation;
    using namespace renderer;
    using intersection_test::make_curves;
    using intersection_test::make_straight_curve;

    // Curves along x at height y, of that width.
    BezierCurve1f linear(const float y, const float width = 0.1f)
    {
        return make_straight_curve<BezierCurve1f>(Vector3f(0.0f, y, 0.0f), Vector3f(1.0f, y, 0.0f), width);
    }

    BezierCurve3f cubic(const float y, const float width = 0.1f)
    {
        return make_straight_curve<BezierCurve3f>(Vector3f(0.0f, y, 0.0f), Vector3f(1.0f, y, 0.0f), width);
    }

    // An assembly of the objects added, each with one instance, and its curve tree.
    struct CurveScene
      : public TestSceneBase
    {
        // Refers to the assembly that m_scene holds. The base class is constructed before this
        // member, so the scene can already receive the assembly when the reference is initialised.
        Assembly& m_assembly;

        explicit CurveScene(const ParamArray& assembly_params = ParamArray())
          : m_assembly(insert_assembly(m_scene, assembly_params))
        {
        }

        void add(auto_release_ptr<Object> object, const Transformd& transform = Transformd::make_identity())
        {
            // The name is copied first because the next statement gives the object away, while the
            // instance still needs the name to refer to it.
            const std::string name = object->get_name();
            m_assembly.objects().insert(object);
            m_assembly.object_instances().insert(
                scene_test::make_object_instance(
                    (name + "_inst").c_str(), name.c_str(), StringDictionary(), StringDictionary(), ParamArray(), transform));
        }

        void add(auto_release_ptr<CurveObject> object, const Transformd& transform = Transformd::make_identity())
        {
            // Releases the typed pointer and wraps it again as an Object, so that ownership moves
            // on without destroying the object, and then leaves the work to the overload above.
            add(auto_release_ptr<Object>(object.release()), transform);
        }

        std::unique_ptr<CurveTree> build()
        {
            // Instances refer to their objects by name and must be bound to them before the tree
            // can reach the curves. The 7 passed below is the number that the log messages show as
            // "#7".
            intersection_test::bind_object_instances(m_assembly);
            return CurveTreeFactory(CurveTree::Arguments(m_scene, 7, AABB3f(Vector3f(-10.0f), Vector3f(10.0f)), m_assembly)).create();
        }

        // Static because it runs while m_assembly is still being initialised. The reference is
        // taken before the insertion, since the pointer gives up the assembly there.
        static Assembly& insert_assembly(Scene& scene, const ParamArray& params)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("a", params);
            Assembly& result = *assembly;
            scene.assemblies().insert(assembly);
            return result;
        }
    };

    // Whether, for every leaf, its user data names the runs of its keys, linear keys first.
    bool leaves_agree_with_keys(const CurveTree& tree)
    {
        for (const CurveTree::NodeType& node : tree.m_nodes)
        {
            if (!node.is_leaf())
                continue;

            // The counts of both degrees must add up to the items of the leaf; otherwise the loop
            // below would split the keys at the wrong place.
            const CurveLeafData& data = tree.get_leaf_data(node);
            if (node.get_item_count() != data.m_curve1_count + data.m_curve3_count)
                return false;

            for (std::size_t k = 0; k < node.get_item_count(); ++k)
            {
                const CurveKey& key = tree.m_curve_keys[node.get_item_index() + k];
                const bool linear = k < data.m_curve1_count;
                // The keys of a leaf are contiguous, but their curves lie in one array per degree,
                // so the offset restarts at the first cubic key. With 2 linear and 3 cubic curves,
                // k = 1 is expected at m_first_curve1 + 1 and k = 3 at m_first_curve3 + 1.
                const std::size_t index = linear ? data.m_first_curve1 + k : data.m_first_curve3 + (k - data.m_curve1_count);

                if (key.m_curve_degree != (linear ? 1 : 3) || key.m_curve_index_in_tree != index)
                    return false;
            }
        }

        return true;
    }

    TEST_CASE(Build_GivenCurveCounts_AnnouncesThemAndFillsTheLeaves)
    {
        struct Row
        {
            std::size_t     m_count;
            const char*     m_message;
        };

        // The message uses the singular for 0 as well as for 1, and the plural from 2 on.
        const Row rows[] =
        {
            { 0, "info: building curve tree #7 (bvh, 0 curve)..." },
            { 1, "info: building curve tree #7 (bvh, 1 curve)..." },
            { 2, "info: building curve tree #7 (bvh, 2 curves)..." }
        };

        for (const Row& row : rows)
        {
            CurveScene scene;

            // Meshes are not the curve tree's.
            scene.add(auto_release_ptr<Object>(
                intersection_test::make_mesh("mesh", intersection_test::square_vertices()).release()));

            std::vector<BezierCurve3f> curves;
            for (std::size_t i = 0; i < row.m_count; ++i)
                curves.push_back(cubic(static_cast<float>(i)));
            scene.add(make_curves("curves", CurveBasis::Bezier, curves));

            std::unique_ptr<CurveTree> tree;
            // The tree is assigned inside the lambda to a variable outside it, so that it outlives
            // the capture of the log and can be inspected below.
            const std::string log = global_log_test::logged([&]() { tree = scene.build(); });

            EXPECT_TRUE(log.find("info: collecting geometry for curve tree #7 from assembly \"/scene/a\"...") != std::string::npos);
            EXPECT_TRUE(log.find(row.m_message) != std::string::npos);
            EXPECT_EQ(row.m_count, tree->m_curve_keys.size());
            // With no curve or one curve the root is itself the single leaf. Two curves are split
            // into two leaves under a root, which makes three nodes.
            EXPECT_EQ(row.m_count <= 1 ? 1 : 3, tree->m_nodes.size());
            EXPECT_TRUE(leaves_agree_with_keys(*tree));

            if (row.m_count == 0)
            {
                // An empty tree still has its root leaf, and the data of that leaf must describe
                // two empty runs that start at 0.
                const CurveLeafData& data = tree->get_leaf_data(tree->m_nodes[0]);
                EXPECT_EQ(0, data.m_first_curve1 + data.m_curve1_count + data.m_first_curve3 + data.m_curve3_count);
            }
        }
    }

    // A box must enclose the ribbon and not just its centre line, so it grows by half the width
    // along every axis. The curve at y = 5 with width 0.2 grows by 0.1: x runs from -0.1 to 1.1, y
    // from 4.9 to 5.1 and z from -0.1 to 0.1.
    TEST_CASE(Build_GivenWidths_BoxesTheRibbons)
    {
        CurveScene scene;
        scene.add(make_curves("curves", CurveBasis::Bezier, { cubic(0.0f, 0.0f), cubic(5.0f, 0.2f) }));

        const std::unique_ptr<CurveTree> tree = scene.build();
        // The boxes of two children are read from the root below, which makes sense just for an
        // interior node, so the test stops here if the root is a leaf.
        ASSERT_TRUE(tree->m_nodes[0].is_interior());

        // A curve of width 0 gets the box of its control points.
        const std::set<std::string> boxes =
        {
            to_string(tree->m_nodes[0].get_left_bbox()),
            to_string(tree->m_nodes[0].get_right_bbox())
        };
        // Which curve goes to the left child is the builder's choice, so the boxes are compared as
        // sets. Their text form gives the sets an ordering.
        const std::set<std::string> expected =
        {
            to_string(AABB3f(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f))),
            to_string(AABB3f(Vector3f(-0.1f, 4.9f, -0.1f), Vector3f(1.1f, 5.1f, 0.1f)))
        };
        EXPECT_TRUE(expected == boxes);
    }

    // Instances are numbered in the order they were added, "first" being 0 and "second" 1.
    // m_curve_index counts within one object and one degree, whereas m_curve_index_in_tree counts
    // within the tree's array for that degree, across instances.
    TEST_CASE(Build_GivenInstancesOfBothDegrees_KeysNameTheirInstanceAndCurve)
    {
        CurveScene scene;
        scene.add(make_curves("first", CurveBasis::Bezier, { cubic(0.0f), cubic(1.0f), cubic(2.0f) }, { linear(3.0f), linear(4.0f) }));
        scene.add(make_curves("second", CurveBasis::Linear, {}, { linear(5.0f) }));

        const std::unique_ptr<CurveTree> tree = scene.build();
        ASSERT_EQ(6, tree->m_curve_keys.size());
        ASSERT_EQ(3, tree->m_curves1.size());
        ASSERT_EQ(3, tree->m_curves3.size());
        EXPECT_TRUE(leaves_agree_with_keys(*tree));

        // Each key's curve is the curve of its object at its index, at height y.
        const float first_linear_y[] = { 3.0f, 4.0f };
        std::set<std::string> identities;

        for (const CurveKey& key : tree->m_curve_keys)
        {
            // The degree belongs to the identity because the first cubic and the first linear
            // curve of one object both have index 0.
            identities.insert(to_string(key.m_object_instance_index) + " " + to_string(key.m_curve_degree) + " " + to_string(key.m_curve_index));

            const float y =
                key.m_curve_degree == 3 ? tree->m_curves3[key.m_curve_index_in_tree].m_ctrl_pts[0].y
                                        : tree->m_curves1[key.m_curve_index_in_tree].m_ctrl_pts[0].y;
            // The heights were chosen to follow from the key: the curve of the second instance
            // lies at 5, a cubic curve of the first at its own index, and a linear one at 3 or 4.
            // A key with instance 0, degree 1 and index 1 must therefore lead to height 4.
            const float expected_y =
                key.m_object_instance_index == 1 ? 5.0f
                : key.m_curve_degree == 3 ? static_cast<float>(key.m_curve_index)
                : first_linear_y[key.m_curve_index];
            EXPECT_EQ(expected_y, y);
        }

        // Six distinct identities over six keys mean that no curve is missing or entered twice.
        // The order of the keys is left to the builder.
        const std::set<std::string> expected = { "0 3 0", "0 3 1", "0 3 2", "0 1 0", "0 1 1", "1 1 0" };
        EXPECT_TRUE(expected == identities);
    }

    TEST_CASE(Build_TakesControlPointsToAssemblySpaceWithThePerspectiveDivide)
    {
        // w = 1 + x / 2.
        Matrix4d m = Matrix4d::make_translation(Vector3d(0.0, 0.0, 1.0));
        // An entry in the bottom row makes w depend on x: it is 1 at the start of the curve and
        // 1.5 at its end.
        m(3, 0) = 0.5;

        CurveScene scene;
        scene.add(make_curves("curves", CurveBasis::Linear, {}, { linear(0.0f, 0.4f) }), Transformd(m));

        const std::unique_ptr<CurveTree> tree = scene.build();
        ASSERT_EQ(1, tree->m_curves1.size());

        const BezierCurve1f& curve = tree->m_curves1[0];
        EXPECT_FEQ(Vector3f(0.0f, 0.0f, 1.0f), curve.m_ctrl_pts[0]);
        // The end point (1, 0, 0) is first taken to (1, 0, 1) with w = 1.5, and the divide gives
        // 2/3 for x and z. Without the divide both would stay 1. The width is expected to come
        // through unchanged.
        EXPECT_FEQ(Vector3f(1.0f / 1.5f, 0.0f, 1.0f / 1.5f), curve.m_ctrl_pts[1]);
        EXPECT_EQ(0.4f, curve.m_width[1]);
    }

    TEST_CASE(Build_GivenAlgorithmSetting_BuildsTheHierarchyWhateverItSays)
    {
        struct Row
        {
            const char*     m_algorithm;
            // The warning or error expected in the log, or null where the setting must be accepted
            // without one.
            const char*     m_problem;
        };

        const Row rows[] =
        {
            { "bvh", nullptr },

            // The assembly's triangles may be built with spatial splits; its curves are not.
            { "sbvh",
              "warning: while building curve tree for assembly \"/scene/a\": curve trees have no \"sbvh\" algorithm; "
              "continuing using value \"bvh\"." },

            { "octree",
              "error: while building curve tree for assembly \"/scene/a\": invalid value \"octree\" for parameter "
              "\"algorithm\"; continuing using value \"bvh\"." }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            // The setting lives in a nested dictionary of the assembly's own parameters, so it has
            // to be in place before CurveScene creates the assembly.
            params.push("acceleration_structure").insert("algorithm", row.m_algorithm);

            CurveScene scene(params);
            scene.add(make_curves("curves", CurveBasis::Bezier, { cubic(0.0f), cubic(1.0f) }));

            std::unique_ptr<CurveTree> tree;
            const std::string log = global_log_test::logged([&]() { tree = scene.build(); });

            // A setting that cannot be used is reported but must not stop the build: the tree
            // exists and holds both curves in each case.
            ASSERT_TRUE(tree != nullptr);
            EXPECT_EQ(2, tree->m_curve_keys.size());
            EXPECT_TRUE(log.find("(bvh, 2 curves)") != std::string::npos);
            EXPECT_EQ(
                row.m_problem != nullptr ? std::string(row.m_problem) + "\n" : std::string(),
                global_log_test::problems(log));
        }
    }

    // An object that only calls itself a curve object.
    class CurveLikeObject
      : public BoundingBoxObject
    {
      public:
        CurveLikeObject()
          : BoundingBoxObject("like", AABB3f(Vector3f(-1.0f), Vector3f(1.0f)))
        {
        }

        // Gives the model name of a curve object although the class does not derive from
        // CurveObject. A tree that selected objects by this string would then treat the object as
        // something it is not.
        const char* get_model() const override
        {
            return "curve_object";
        }
    };

    TEST_CASE(Build_IgnoresObjectsThatAreNotCurveObjects)
    {
        CurveScene scene;
        scene.add(auto_release_ptr<Object>(new CurveLikeObject()));
        scene.add(make_curves("curves", CurveBasis::Bezier, { cubic(0.0f) }));

        const std::unique_ptr<CurveTree> tree = scene.build();
        ASSERT_EQ(1, tree->m_curve_keys.size());
        // The ignored object still takes up instance index 0, so the key of the one curve names
        // instance 1. The index counts the instances of the assembly, not just those that have
        // curves.
        EXPECT_EQ(1, tree->m_curve_keys[0].m_object_instance_index);
    }
}
