/*
 * Checks the tree built over assembly instances: which items it makes, which triangle, curve or
 * Embree structures it attaches to them, and when these are shared, kept or rebuilt. A case fills
 * a scene, creates a context for it, and then either calls update() on a tree of its own or lets a
 * tracer do so and shoots rays. Structures are looked up by assembly uid, and two assemblies may
 * map to the same lazily built structure, so sharing and reuse are checked by comparing pointers.
 * Edits reach the tree only through a new version id followed by another update. Several cases run
 * over both back ends, the built-in trees and Embree, and expect the same hits from them.
 */
#include "renderer/kernel/intersection/assemblytree.h"
#include "renderer/kernel/intersection/curvetree.h"
#include "renderer/kernel/intersection/embreescene.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/lazy.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Intersection_AssemblyTree)
{
    using intersection_test::make_mesh;
    using intersection_test::make_ray;

    // A scene whose assembly "parent", instanced once, holds the mesh object "square",
    // the material "transparent" (an alpha map of 0) and the assemblies of the test,
    // which instance the square, each through its own object instance.
    struct Scene
      : public TestSceneBase
    {
        // Both pointers refer to entities owned by the scene, which tests edit through them after
        // the scene has been built.
        Assembly*   m_parent;
        MeshObject* m_square;

        Scene()
        {
            auto_release_ptr<Assembly> parent = AssemblyFactory().create("parent", ParamArray());
            m_parent = parent.get();

            auto_release_ptr<MeshObject> square =
                make_mesh("square", intersection_test::square_vertices(), intersection_test::square_tex_coords());
            m_square = square.get();
            // The factory yields a pointer to a mesh, while the container takes one to an Object,
            // so ownership is released and wrapped again. The raw pointer was saved first.
            parent->objects().insert(auto_release_ptr<Object>(square.release()));

            scene_test::TestMaterial* material = new scene_test::TestMaterial("transparent");
            material->with_alpha_map(0.0f);
            parent->materials().insert(auto_release_ptr<Material>(material));

            m_scene.assemblies().insert(parent);
            // The instance has no transform key, so what lies inside "parent" keeps its
            // coordinates in the scene.
            m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("parent_inst", ParamArray(), "parent"));
        }

        // The new assembly holds an object instance but no object: "square" is found in the
        // enclosing "parent", which is how several assemblies come to use the very same mesh. With
        // alpha_mapped, the "default" slot is bound to the transparent material. The returned
        // reference stays good while the scene lives.
        Assembly& add_assembly(
            const char*         name,
            const ParamArray&   object_instance_params = ParamArray(),
            const bool          alpha_mapped = false)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create(name, ParamArray());
            assembly->object_instances().insert(
                scene_test::make_object_instance(
                    "square_inst", "square",
                    alpha_mapped ? StringDictionary().insert("default", "transparent") : StringDictionary(),
                    StringDictionary(), object_instance_params));

            // Taken before the insertion, which leaves the local pointer without the assembly.
            Assembly& result = *assembly;
            m_parent->assemblies().insert(assembly);
            return result;
        }

        // Sets a single key at time 0 with a scaling of 1, so the instance is only moved by the
        // offset and does not change over time.
        void add_instance(const char* name, const char* assembly_name, const Vector3d& offset = Vector3d(0.0))
        {
            auto_release_ptr<AssemblyInstance> instance = AssemblyInstanceFactory::create(name, ParamArray(), assembly_name);
            instance->transform_sequence().set_transform(0.0f, scene_test::make_scaling_and_translation(1.0, offset));
            m_parent->assembly_instances().insert(instance);
        }
    };

    // The triangle tree that serves the assembly, built, or null.
    const TriangleTree* get_triangle_tree(const AssemblyTree& tree, const Assembly& assembly)
    {
        const auto i = tree.get_triangle_trees().find(assembly.get_uid());
        return i != tree.get_triangle_trees().end() ? Access<TriangleTree>(i->second).get() : nullptr;
    }

    // Counts the lazy structures and not the map entries: assemblies "a" and "b" sharing one tree
    // make two entries but a count of 1.
    std::size_t count_distinct_triangle_trees(const AssemblyTree& tree)
    {
        std::set<const void*> lazies;
        for (const auto& entry : tree.get_triangle_trees())
            lazies.insert(entry.second);
        return lazies.size();
    }

    TEST_CASE(Update_GivesOneItemPerInstanceAndOneTreePerAssembly)
    {
        Scene scene;
        const Assembly& assembly = scene.add_assembly("a");
        scene.add_instance("i1", "a");
        scene.add_instance("i2", "a", Vector3d(5.0, 0.0, 0.0));

        const TestSceneContext context(scene);
        AssemblyTree tree(scene.m_scene);
        const std::string log = global_log_test::logged([&]() { tree.update(); });

        // Two instances make two items, but both refer to assembly "a" and therefore share its one
        // entry in the map.
        EXPECT_EQ(2, tree.get_items().size());
        EXPECT_EQ(1, tree.get_triangle_trees().size());
        EXPECT_TRUE(get_triangle_tree(tree, assembly) != nullptr);
        EXPECT_TRUE(log.find("info: building assembly tree (2 assembly instances)...") != std::string::npos);
        EXPECT_TRUE(log.find("assembly tree statistics:") != std::string::npos);
        EXPECT_TRUE(log.find("fat leaves") != std::string::npos);
    }

    TEST_CASE(Update_NamesItsItemsInTheSingularForNoneAndOne)
    {
        // Zero and one both take the singular, "(0 assembly instance)" and "(1 assembly
        // instance)". The closing part of the searched text keeps the plural from matching.
        for (std::size_t count = 0; count < 2; ++count)
        {
            Scene scene;
            scene.add_assembly("a");
            if (count == 1)
                scene.add_instance("i", "a");

            const TestSceneContext context(scene);
            AssemblyTree tree(scene.m_scene);
            const std::string log = global_log_test::logged([&]() { tree.update(); });

            EXPECT_TRUE(log.find("info: building assembly tree (" + std::to_string(count) + " assembly instance)...") != std::string::npos);
            // An equality of two conditions: the leaf statistics must appear with one item and
            // must be absent with none.
            EXPECT_EQ(count == 1, log.find("fat leaves") != std::string::npos);
        }
    }

    TEST_CASE(Update_GivenNestedAssembliesOnly_MakesItemsOfTheNestedInstances)
    {
        // "parent" holds nested instances only.
        Scene scene;
        scene.add_assembly("inner");
        scene.add_instance("inner_inst", "inner", Vector3d(0.0, 0.0, 3.0));

        const TestSceneContext context(scene);
        AssemblyTree tree(scene.m_scene);
        tree.update();

        // "parent" is instanced as well but has no object instances of its own, so it yields no
        // item. The assertion also protects the access to element 0 below.
        ASSERT_EQ(1, tree.get_items().size());
        EXPECT_EQ(std::string("inner"), tree.get_items()[0].m_assembly->get_name());
        // The transform of an item leads from the nested assembly all the way to the scene. The
        // instance of "parent" adds no motion, so the origin lands on the nested offset alone.
        EXPECT_EQ(Vector3d(0.0, 0.0, 3.0), tree.get_items()[0].m_transform_sequence.evaluate(0.0f).point_to_parent(Vector3d(0.0)));
    }

    TEST_CASE(Sharing_FollowsWhatTheTreesHold)
    {
        struct Row
        {
            const char*     m_name;
            ParamArray      m_second_params;
            bool            m_alpha_mapped;
            std::size_t     m_tree_count;
        };

        // push() opens the nested "visibility" block and returns it, so the flag goes into that
        // block and not to the top level, where it would not be read.
        ParamArray no_shadows;
        no_shadows.push("visibility").insert("shadow", false);

        // Both assemblies instance the same square in all rows, so the last column depends on the
        // visibility and the material alone. The visibility row changes only the second assembly,
        // while the alpha map is given to both.
        const Row rows[] =
        {
            { "same geometry",          ParamArray(),   false,  1 },

            // The trees encode the instances' visibility.
            { "other visibility",       no_shadows,     false,  2 },

            // Filters belong to one assembly.
            { "alpha mapped",           ParamArray(),   true,   2 },
        };

        for (const Row& row : rows)
        {
            Scene scene;
            const Assembly& a = scene.add_assembly("a", ParamArray(), row.m_alpha_mapped);
            const Assembly& b = scene.add_assembly("b", row.m_second_params, row.m_alpha_mapped);
            scene.add_instance("ia", "a");
            scene.add_instance("ib", "b", Vector3d(5.0, 0.0, 0.0));

            const TestSceneContext context(scene);
            AssemblyTree tree(scene.m_scene);
            tree.update();

            // The row's name is joined to both counts so that a failure says which row it belongs
            // to, as in "other visibility 2" against "other visibility 1".
            EXPECT_EQ(std::string(row.m_name) + " " + std::to_string(row.m_tree_count),
                      std::string(row.m_name) + " " + std::to_string(count_distinct_triangle_trees(tree)));

            // A tree keeps its filters unless it is shared.
            EXPECT_EQ(row.m_alpha_mapped, !get_triangle_tree(tree, a)->m_intersection_filters_repository.empty());
            EXPECT_EQ(row.m_alpha_mapped, !get_triangle_tree(tree, b)->m_intersection_filters_repository.empty());
        }
    }

    TEST_CASE(Update_KeepsUnchangedStructuresAndRebuildsEditedOnes)
    {
        Scene scene;
        const Assembly& a = scene.add_assembly("a");
        Assembly& b = scene.add_assembly("b");
        // A second mesh in "b" makes its geometry differ from that of "a", so the two assemblies
        // cannot share a tree and can be followed separately.
        b.objects().insert(auto_release_ptr<Object>(make_mesh("own", intersection_test::square_vertices(2.0f)).release()));
        b.object_instances().insert(scene_test::make_object_instance("own_inst", "own"));
        scene.add_instance("ia", "a");
        scene.add_instance("ib", "b", Vector3d(5.0, 0.0, 0.0));

        const TestSceneContext context(scene);
        AssemblyTree tree(scene.m_scene);
        tree.update();

        const TriangleTree* tree_a = get_triangle_tree(tree, a);
        const TriangleTree* tree_b = get_triangle_tree(tree, b);

        // With nothing edited, a further update must return the very same trees, not equal copies.
        tree.update();
        EXPECT_TRUE(get_triangle_tree(tree, a) == tree_a);
        EXPECT_TRUE(get_triangle_tree(tree, b) == tree_b);

        // An edit of an assembly rebuilds its structures alone.
        b.bump_version_id();
        tree.update();
        EXPECT_TRUE(get_triangle_tree(tree, a) == tree_a);
        // Checks only that a tree exists. A rebuilt tree may be allocated at the address of the
        // old one, so comparing pointers would prove nothing.
        EXPECT_TRUE(get_triangle_tree(tree, b) != nullptr);

        // An edit of a mesh rebuilds the trees that hold it, not only by their assembly.
        scene.m_square->clear_triangles();
        scene.m_square->push_triangle(Triangle(0, 1, 2, 0));
        scene.m_square->bump_version_id();
        tree.update();

        // Tree "a" holds the square's one remaining triangle. Tree "b" holds that one and the two
        // of its own mesh, which makes 3.
        EXPECT_EQ(1, get_triangle_tree(tree, a)->m_static_triangle_count);
        EXPECT_EQ(3, get_triangle_tree(tree, b)->m_static_triangle_count);
    }

    TEST_CASE(SetUseEmbree_ReplacesTheTreesAtTheNextUpdate)
    {
        Scene scene;
        const Assembly& a = scene.add_assembly("a");
        scene.add_instance("ia", "a");

        const TestSceneContext context(scene);
        AssemblyTree tree(scene.m_scene);
        tree.update();
        ASSERT_EQ(1, tree.get_triangle_trees().size());

        tree.set_use_embree(true);
        // The switch only takes effect at an update: until then the old triangle tree remains in
        // place and can be looked up.
        EXPECT_EQ(1, tree.get_triangle_trees().size());

        tree.update();
        EXPECT_TRUE(tree.use_embree());
        // The back ends exclude each other, so the update drops the triangle trees as it creates
        // the Embree scenes.
        EXPECT_TRUE(tree.get_triangle_trees().empty());
        ASSERT_EQ(1, tree.get_embree_scenes().size());

        // The same value again marks nothing for rebuilding.
        const AssemblyTree::LazyEmbreeScene* lazy = tree.get_embree_scenes().begin()->second;
        tree.set_use_embree(true);
        tree.update();
        EXPECT_TRUE(tree.get_embree_scenes().begin()->second == lazy);

        tree.set_use_embree(false);
        tree.update();
        EXPECT_TRUE(tree.get_embree_scenes().empty());
        EXPECT_TRUE(get_triangle_tree(tree, a) != nullptr);
    }

    // An object that only calls itself a curve object.
    class CurveLikeObject
      : public BoundingBoxObject
    {
      public:
        explicit CurveLikeObject(const char* name)
          : BoundingBoxObject(name, AABB3f(Vector3f(-1.0f), Vector3f(1.0f)))
        {
        }

        // Gives the model name of a curve object although the class does not derive from
        // CurveObject. Code that trusted the name and cast the object would read it as something
        // it is not.
        const char* get_model() const override
        {
            return "curve_object";
        }
    };

    TEST_CASE(EmbreeScenes_HoldMeshesOnlyWhateverElseTheAssemblyHolds)
    {
        Scene scene;

        // An object Embree does not hold comes first: the mesh keeps its own index.
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("a", ParamArray());
        // The order of insertion fixes the indices: the curve lookalike's instance gets 0 and the
        // mesh's gets 1. An index counted over meshes alone would come out as 0.
        assembly->objects().insert(auto_release_ptr<Object>(new CurveLikeObject("curves")));
        assembly->objects().insert(auto_release_ptr<Object>(make_mesh("square", intersection_test::square_vertices()).release()));
        assembly->object_instances().insert(scene_test::make_object_instance("curves_inst", "curves"));
        assembly->object_instances().insert(scene_test::make_object_instance("square_inst", "square"));
        scene.m_scene.assemblies().insert(assembly);
        scene.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("ia", ParamArray(), "a"));

        const bool back_ends[] = { false, true };

        for (const bool use_embree : back_ends)
        {
            const intersection_test::SceneTracer tracer(scene, use_embree);

            // Starts inside the lookalike's box, which spans -1 to 1, and goes down to the square
            // at z = 0. The hit must therefore be a triangle of instance 1 and not the box.
            const ShadingPoint hit = tracer.trace(make_ray(Vector3d(0.75, 0.25, 0.5), Vector3d(0.0, 0.0, -1.0)));
            ASSERT_TRUE(hit.hit_surface());
            EXPECT_EQ(1, hit.get_object_instance_index());
            EXPECT_EQ(ShadingPoint::PrimitiveTriangle, hit.get_primitive_type());

            // Inside the curve object's box but away from the mesh.
            EXPECT_FALSE(tracer.trace(make_ray(Vector3d(-0.5, -0.5, 0.5), Vector3d(0.0, 0.0, -1.0), 1.0)).hit_surface());
            EXPECT_FALSE(tracer.trace_probe(make_ray(Vector3d(-0.5, -0.5, 0.5), Vector3d(0.0, 0.0, -1.0), 1.0)));
        }
    }

    TEST_CASE(CurveTrees_ServeCurveAssembliesInBothBackEndsSharedByGeometry)
    {
        Scene scene;

        // Two assemblies of the same curves, under the same transform; one also has the square.
        const Vector3f ends[2] = { Vector3f(0.0f, 0.5f, 0.5f), Vector3f(1.0f, 0.5f, 0.5f) };
        auto_release_ptr<CurveObject> hair = CurveObjectFactory::create_curves("hair", ParamArray());
        hair->push_basis(CurveBasis::Linear);
        hair->push_curve1(BezierCurve1f(ends, 0.1f, 1.0f, Color3f(1.0f)));
        // The reference is taken before release() gives the curves to the parent; it is used later
        // to edit them.
        CurveObject& hair_object = *hair;
        scene.m_parent->objects().insert(auto_release_ptr<Object>(hair.release()));

        Assembly& curves_only = scene.add_assembly("curves_only");
        // Removes the square's instance that add_assembly() put there, which leaves an assembly
        // with curves and no triangles.
        curves_only.object_instances().clear();
        curves_only.object_instances().insert(scene_test::make_object_instance("hair_inst", "hair"));
        Assembly& both = scene.add_assembly("both");
        both.object_instances().insert(scene_test::make_object_instance("hair_inst", "hair"));
        scene.add_instance("i1", "curves_only");
        scene.add_instance("i2", "both", Vector3d(5.0, 0.0, 0.0));

        // The scene is shared by both passes and edited in each, so the second pass starts with
        // the curve added by the first.
        for (const bool use_embree : { false, true })
        {
            intersection_test::SceneTracer tracer(scene, use_embree);
            const AssemblyTree& tree = tracer.trace_context().get_assembly_tree();

            ASSERT_EQ(2, tree.get_curve_trees().size());
            // Two uids lead to one lazy tree: the assemblies differ in their triangles, but their
            // curves and the transform of these are the same.
            EXPECT_TRUE(tree.get_curve_trees().at(curves_only.get_uid()) == tree.get_curve_trees().at(both.get_uid()));

            for (const AssemblyTree::Item& item : tree.get_items())
            {
                EXPECT_TRUE(item.m_curve_tree != nullptr);
                // A triangle tree may belong only to the assembly that has the square. Under
                // Embree there is none for either item, which the first condition allows.
                EXPECT_TRUE(item.m_triangle_tree == nullptr || item.m_assembly == &both);
            }

            // The curves of both instances, and the square under the second one.
            const ShadingPoint hit = tracer.trace(make_ray(Vector3d(0.5, 0.5, 2.0), Vector3d(0.0, 0.0, -1.0)));
            EXPECT_EQ(ShadingPoint::PrimitiveCurve1, hit.get_primitive_type());
            EXPECT_EQ(ShadingPoint::PrimitiveCurve1, tracer.trace(make_ray(Vector3d(5.5, 0.5, 2.0), Vector3d(0.0, 0.0, -1.0))).get_primitive_type());
            EXPECT_EQ(ShadingPoint::PrimitiveTriangle, tracer.trace(make_ray(Vector3d(5.5, 0.8, 2.0), Vector3d(0.0, 0.0, -1.0))).get_primitive_type());
            EXPECT_FALSE(tracer.trace(make_ray(Vector3d(0.5, 0.8, 2.0), Vector3d(0.0, 0.0, -1.0))).hit_surface());

            // Unchanged curves keep their tree; an edit of them rebuilds it.
            const auto curve_tree = [&tree]() { return Access<CurveTree>(tree.get_curve_trees().begin()->second).get(); };
            const CurveTree* before = curve_tree();
            tracer.update(use_embree);
            EXPECT_TRUE(curve_tree() == before);

            // Adds the same curve a second time; it is counted as a curve of its own. The first
            // pass thus ends with 2 keys and the second with 3.
            hair_object.push_curve1(BezierCurve1f(ends, 0.1f, 1.0f, Color3f(1.0f)));
            hair_object.bump_version_id();
            tracer.update(use_embree);
            EXPECT_EQ(use_embree ? 3 : 2, curve_tree()->m_curve_keys.size());      // a curve more per back end
        }
    }

    // The assembly "a" of the unit square, not instanced.
    void add_square_assembly(Scene& scene)
    {
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("a", ParamArray());
        assembly->objects().insert(auto_release_ptr<Object>(make_mesh("square", intersection_test::square_vertices()).release()));
        assembly->object_instances().insert(scene_test::make_object_instance("square_inst", "square"));
        scene.m_scene.assemblies().insert(assembly);
    }

    TEST_CASE(EmbreeDevice_IsCreatedOnlyWhenTheEmbreeBackEndTraces)
    {
        Scene scene;

        add_square_assembly(scene);
        scene.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("ia", ParamArray(), "a"));

        intersection_test::SceneTracer tracer(scene, false);
        EXPECT_TRUE(tracer.trace(make_ray(Vector3d(0.75, 0.25, 0.5), Vector3d(0.0, 0.0, -1.0))).hit_surface());
        // Must be checked before the switch to Embree below, and after a ray has been traced, to
        // show that tracing with the built-in trees does not create the device.
        EXPECT_FALSE(scene.m_scene.has_embree_device());

        tracer.update(true);
        EXPECT_TRUE(tracer.trace(make_ray(Vector3d(0.75, 0.25, 0.5), Vector3d(0.0, 0.0, -1.0))).hit_surface());
        EXPECT_TRUE(scene.m_scene.has_embree_device());
    }

    TEST_CASE(Update_PointsEachItemAtItsStructuresAndStaticTransform)
    {
        Scene scene;

        add_square_assembly(scene);

        // One instance still, one moving between two keys.
        scene.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("still", ParamArray(), "a"));
        auto_release_ptr<AssemblyInstance> moving = AssemblyInstanceFactory::create("moving", ParamArray(), "a");
        // The square covers x from 2 to 3 at time 0 and from 3 to 4 at time 1.
        moving->transform_sequence().set_transform(0.0f, Transformd(Matrix4d::make_translation(Vector3d(2.0, 0.0, 0.0))));
        moving->transform_sequence().set_transform(1.0f, Transformd(Matrix4d::make_translation(Vector3d(3.0, 0.0, 0.0))));
        scene.m_scene.assembly_instances().insert(moving);

        const bool back_ends[] = { false, true };

        for (const bool use_embree : back_ends)
        {
            intersection_test::SceneTracer tracer(scene, use_embree);
            const AssemblyTree& tree = tracer.trace_context().get_assembly_tree();

            ASSERT_EQ(2, tree.get_items().size());

            for (const AssemblyTree::Item& item : tree.get_items())
            {
                // Exactly one kind of structure is set for an item: the triangle tree with the
                // built-in back end, the Embree scene with the other.
                EXPECT_EQ(use_embree, item.m_triangle_tree == nullptr);
                EXPECT_EQ(use_embree, item.m_embree_scene != nullptr);

                const bool still = item.m_assembly_instance->get_name() == std::string("still");
                // The static transform is a shortcut for instances that do not move. For the
                // moving one it must be null, since its transform has to be evaluated at the time
                // of the ray.
                EXPECT_EQ(still, item.m_static_transform != nullptr);
            }

            // Each instance is hit where its transform puts it.
            EXPECT_TRUE(tracer.trace(make_ray(Vector3d(0.5, 0.5, 0.5), Vector3d(0.0, 0.0, -1.0))).hit_surface());
            // At time 0.5 the moving square covers x from 2.5 to 3.5, so 2.9 is a hit. At time 1
            // it covers 3 to 4, so the ray at 2.1 misses, although it would hit at time 0.
            EXPECT_TRUE(tracer.trace(make_ray(Vector3d(2.9, 0.5, 0.5), Vector3d(0.0, 0.0, -1.0), 1.0e10, VisibilityFlags::CameraRay, 0.5f)).hit_surface());
            EXPECT_FALSE(tracer.trace(make_ray(Vector3d(2.1, 0.5, 0.5), Vector3d(0.0, 0.0, -1.0), 1.0e10, VisibilityFlags::CameraRay, 1.0f)).hit_surface());
        }
    }
}
