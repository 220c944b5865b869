/*
 * Builds square meshes with small texel grids as alpha maps and checks which hits an
 * IntersectionFilter lets stand. The first tests make a filter from a mesh and a material array
 * and query it at barycentric coordinates that map to known texels. The later ones place such a
 * mesh in FilterScene, build a TriangleTree and look at the filters that update_non_geometry()
 * creates, shares, replaces or drops, partly through the log. One test traces rays through the
 * whole scene instead. Instances are added before the tree or the tracer is made.
 */
#include "renderer/kernel/intersection/intersectionfilter.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Intersection_IntersectionFilter)
{
    using intersection_test::make_mesh;
    using intersection_test::make_ray;
    using intersection_test::TexelAlphaSource;

    // The unit square with texture coordinates equal to x and y.
    auto_release_ptr<MeshObject> make_square(const char* name = "square")
    {
        return make_mesh(name, intersection_test::square_vertices(), intersection_test::square_tex_coords());
    }

    void bind_alpha_map(ConnectableEntity& entity, Source* source)
    {
        entity.get_inputs().find("alpha_map").bind(source);
    }

    // 10 x 10 texels, transparent where the predicate holds.
    Source* make_alpha_map(const std::function<bool (std::size_t x, std::size_t y)>& transparent, const std::uint64_t signature = 1)
    {
        // The lambda captures the predicate by value: the argument is a temporary in these tests
        // and is gone when the call returns, while the source is still to be read.
        return new TexelAlphaSource(
            10, 10,
            [transparent](const std::size_t x, const std::size_t y) { return transparent(x, y) ? 0.0f : 1.0f; },
            signature);
    }

    // Accepts a hit at the barycentric coordinates of the square's first triangle, whose
    // texture coordinate is (u + v, v).
    bool accepts(const IntersectionFilter& filter, const double u, const double v, const std::size_t slot = 0)
    {
        // The slot in the key picks the material whose mask is read besides the object's. The
        // texture corners are (0, 0), (1, 0) and (1, 1), so u = 0.1 and v = 0.7 give (0.8, 0.7).
        return filter.accept(TriangleKey(0, slot, 0), u, v);
    }

    TEST_CASE(UniformAlphaMaps_RejectEveryHitOrGiveNoMask)
    {
        auto_release_ptr<MeshObject> transparent = make_square();
        bind_alpha_map(*transparent, new ScalarSource(0.0f));
        const IntersectionFilter rejecting(*transparent, MaterialArray(), source_test::unused_texture_cache());

        // A map that is 0 everywhere must still yield a mask, because a filter without masks
        // accepts its hits, as the opaque case below shows.
        EXPECT_TRUE(rejecting.has_alpha_masks());
        EXPECT_FALSE(accepts(rejecting, 0.3, 0.3));
        EXPECT_FALSE(accepts(rejecting, 0.0, 0.0));

        auto_release_ptr<MeshObject> opaque = make_square();
        bind_alpha_map(*opaque, new ScalarSource(1.0f));
        const IntersectionFilter accepting(*opaque, MaterialArray(), source_test::unused_texture_cache());

        EXPECT_FALSE(accepting.has_alpha_masks());
        EXPECT_TRUE(accepts(accepting, 0.3, 0.3));
    }

    TEST_CASE(Masks_NeedAtLeastFivePercentOfTransparentTexels)
    {
        // Of 100 texels these are 4 and 5 percent: the last count below the threshold and the
        // first that reaches it.
        const std::size_t counts[] = { 4, 5 };

        for (const std::size_t count : counts)
        {
            auto_release_ptr<MeshObject> mesh = make_square();
            bind_alpha_map(*mesh, make_alpha_map([count](const std::size_t x, const std::size_t y) { return y == 0 && x < count; }));
            const IntersectionFilter filter(*mesh, MaterialArray(), source_test::unused_texture_cache());

            EXPECT_EQ(count >= 5, filter.has_alpha_masks());
        }
    }

    TEST_CASE(Accept_ReadsTheMaskAtTheHitsTextureCoordinates)
    {
        // Transparent: the left half, and the top row (v close to 1).
        auto_release_ptr<MeshObject> mesh = make_square();
        // 50 texels on the left and 5 more in row 0 are transparent, 55 of 100, so the mask is
        // kept.
        bind_alpha_map(*mesh, make_alpha_map([](const std::size_t x, const std::size_t y) { return x < 5 || y == 0; }));
        const IntersectionFilter filter(*mesh, MaterialArray(), source_test::unused_texture_cache());

        struct Row
        {
            double  m_u, m_v;
            bool    m_accepted;
        };

        // Row 0 of the map lies at v close to 1, so rows count against v. In the second entry 0.75
        // falls in column 7 and 0.25 in the lower half, which is opaque. At vertex 1 the
        // coordinate 1 is just past the last column and has to be read as column 9. The NaN entry
        // expects acceptance: coordinates that name no texel reject nothing.
        const Row rows[] =
        {
            { 0.1, 0.1, false },        // (0.2, 0.1)
            { 0.5, 0.25, true },        // (0.75, 0.25)
            { 0.0, 0.97, false },       // (0.97, 0.97): the top row
            { 0.0, 0.0, false },        // vertex 0, (0, 0)
            { 1.0, 0.0, true },         // vertex 1, (1, 0)
            { std::numeric_limits<double>::quiet_NaN(), 0.5, true },
        };

        for (const Row& row : rows)
            EXPECT_EQ(row.m_accepted, accepts(filter, row.m_u, row.m_v));
    }

    TEST_CASE(Accept_ClampsTextureCoordinatesToTheBorderTexels)
    {
        // Texture coordinates from -1 to 2; only the right column is transparent.
        auto_release_ptr<MeshObject> mesh = make_mesh(
            "wide", intersection_test::square_vertices(),
            {
                Vector2f(-1.0f, 0.5f), Vector2f(2.0f, 0.5f), Vector2f(2.0f, 0.5f),
                Vector2f(-1.0f, 0.5f), Vector2f(2.0f, 0.5f), Vector2f(-1.0f, 0.5f)
            });
        // One column is 10 of 100 texels, enough for a mask. The second coordinate is 0.5 at each
        // corner, so the first alone decides.
        bind_alpha_map(*mesh, make_alpha_map([](const std::size_t x, const std::size_t y) { return x == 9; }));
        const IntersectionFilter filter(*mesh, MaterialArray(), source_test::unused_texture_cache());

        EXPECT_TRUE(accepts(filter, 0.0, 0.0));     // s = -1
        // Clamping reads column 9. A repeated map would take s = 2 back to the opaque column 0 and
        // accept the hit, so this check tells the two apart; s = -1 leads to column 0 either way.
        EXPECT_FALSE(accepts(filter, 1.0, 0.0));    // s = 2
    }

    TEST_CASE(Accept_NeedsOpaqueTexelsInEveryMask)
    {
        // The object is transparent on the left, slot 0's material at the bottom.
        auto_release_ptr<MeshObject> mesh = make_square();
        bind_alpha_map(*mesh, make_alpha_map([](const std::size_t x, const std::size_t y) { return x < 5; }));

        auto_release_ptr<scene_test::TestMaterial> material(new scene_test::TestMaterial("material"));
        // Rows count from the top, so y >= 5 is the half where v is below 0.5.
        bind_alpha_map(*material, make_alpha_map([](const std::size_t x, const std::size_t y) { return y >= 5; }));

        MaterialArray materials;
        // The index in the array is the slot number that accepts() passes. The auto_release_ptr
        // stays the owner, so the material must outlive the use of this plain pointer.
        materials.push_back(material.get());
        const IntersectionFilter filter(*mesh, materials, source_test::unused_texture_cache());

        EXPECT_TRUE(accepts(filter, 0.1, 0.7));     // (0.8, 0.7): both opaque
        // The object is opaque at 0.7, so the material alone rejects this hit; the same point
        // passes with slot 3 below.
        EXPECT_FALSE(accepts(filter, 0.6, 0.1));    // (0.7, 0.1): material transparent
        EXPECT_FALSE(accepts(filter, 0.1, 0.1));    // (0.2, 0.1): both transparent

        // A slot without material mask: the object mask alone.
        EXPECT_TRUE(accepts(filter, 0.6, 0.1, 3));
        // Slot 3 lies past the single entry of the array. The hit still fails, as 0.2 is in the
        // object's transparent half.
        EXPECT_FALSE(accepts(filter, 0.1, 0.1, 3));
    }

    //
    // The filters of a triangle tree.
    //

    struct FilterScene
      : public TestSceneBase
    {
        // Not owned. It is read from the smart pointer before the constructor's last line hands
        // the assembly to the scene, and serves the tests for later edits.
        Assembly* m_assembly;

        explicit FilterScene(const ParamArray& assembly_params = ParamArray())
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", assembly_params);
            m_assembly = assembly.get();

            auto_release_ptr<MeshObject> mesh = make_square("mesh");
            bind_alpha_map(*mesh, make_alpha_map([](const std::size_t x, const std::size_t y) { return x < 5; }));
            assembly->objects().insert(auto_release_ptr<Object>(mesh.release()));

            // Neither material gets an alpha map here, so transparency comes from the mesh alone
            // and the two serve to tell filter keys apart.
            assembly->materials().insert(auto_release_ptr<Material>(new scene_test::TestMaterial("red")));
            assembly->materials().insert(auto_release_ptr<Material>(new scene_test::TestMaterial("blue")));
            m_scene.assemblies().insert(assembly);
        }

        void add_instance(const char* name, const char* material, const float z)
        {
            m_assembly->object_instances().insert(
                scene_test::make_object_instance(
                    name, "mesh", StringDictionary().insert("default", material), StringDictionary(), ParamArray(),
                    scene_test::make_scaling_and_translation(1.0, Vector3d(0.0, 0.0, z))));
        }

        std::unique_ptr<TriangleTree> build()
        {
            // Instances refer to their mesh and materials by name and are bound before the tree is
            // built from them, so build() belongs after the last add_instance().
            intersection_test::bind_object_instances(*m_assembly);

            return std::unique_ptr<TriangleTree>(
                new TriangleTree(TriangleTree::Arguments(m_scene, 1, AABB3f(Vector3f(-10.0f), Vector3f(10.0f)), *m_assembly)));
        }
    };

    TEST_CASE(TreeFilters_AreSharedByInstancesOfTheSameObjectAndMaterials)
    {
        FilterScene scene;
        scene.add_instance("a", "red", 0.0f);
        scene.add_instance("b", "red", 1.0f);
        scene.add_instance("c", "blue", 2.0f);

        const std::unique_ptr<TriangleTree> tree = scene.build();
        std::string log = global_log_test::logged([&]() { tree->update_non_geometry(true); });

        // There is one entry for each object instance, but one stored filter for each distinct
        // pair of object and materials: a and b share (mesh, red), c has (mesh, blue). The size is
        // asserted because the entries are indexed next.
        ASSERT_EQ(3, tree->m_intersection_filters.size());
        EXPECT_EQ(2, tree->m_intersection_filters_repository.size());
        EXPECT_TRUE(tree->m_intersection_filters[0] != nullptr);
        EXPECT_TRUE(tree->m_intersection_filters[0] == tree->m_intersection_filters[1]);
        EXPECT_TRUE(tree->m_intersection_filters[0] != tree->m_intersection_filters[2]);
        EXPECT_TRUE(log.find("debug: created intersection filter for object \"/scene/assembly/mesh\" with 1 material (masks: ") != std::string::npos);

        // An edit of a material gives its filter another key: the old one goes.
        scene.m_assembly->materials().get_by_name("blue")->bump_version_id();
        // Assigning to log drops the earlier messages, so those found below come from this update.
        // The count stays at 2: the filter for red is kept, while the one for blue is replaced.
        log = global_log_test::logged([&]() { tree->update_non_geometry(true); });

        EXPECT_EQ(2, tree->m_intersection_filters_repository.size());
        EXPECT_TRUE(log.find("debug: deleted intersection filter with filter key hash 0x") != std::string::npos);
        EXPECT_TRUE(log.find("debug: updated intersection filter with filter key hash 0x") != std::string::npos);

        // Disabled by the caller, or by the assembly, there are none.
        tree->update_non_geometry(false);
        EXPECT_TRUE(tree->m_intersection_filters.empty());
        EXPECT_TRUE(tree->m_intersection_filters_repository.empty());

        // The caller passes true again, so the empty list shows that the assembly's parameter can
        // switch the filters off by itself.
        scene.m_assembly->get_parameters().insert("enable_intersection_filters", false);
        tree->update_non_geometry(true);
        EXPECT_TRUE(tree->m_intersection_filters.empty());
    }

    TEST_CASE(TreeFilters_LetClosestHitsThroughTransparentTexelsButBlockProbes)
    {
        // Both instances show the same mesh, transparent for x < 0.5, so a ray along z meets the
        // same texel in each.
        FilterScene scene;
        scene.add_instance("front", "red", 1.0f);
        scene.add_instance("back", "red", 0.0f);

        // The scene's own tracing, which refreshes the filters of unshared trees.
        scene.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("instance", ParamArray(), "assembly"));
        const intersection_test::SceneTracer tracer(scene, false);

        const Vector3d down(0.0, 0.0, -1.0);

        // Through the transparent half of both squares: nothing.
        EXPECT_FALSE(tracer.trace(make_ray(Vector3d(0.25, 0.5, 5.0), down)).hit_surface());

        // The opaque half: the front square.
        const ShadingPoint opaque = tracer.trace(make_ray(Vector3d(0.75, 0.5, 5.0), down));
        ASSERT_TRUE(opaque.hit_surface());
        // From z = 5 down to the front square at z = 1; the back square at z = 0 would give 5.
        EXPECT_EQ(4.0, opaque.get_distance());

        // Probes do not look at alpha masks.
        EXPECT_TRUE(tracer.trace_probe(make_ray(Vector3d(0.25, 0.5, 5.0), down)));
    }

    TEST_CASE(TreeFilters_GivenMeshWithTwoMaterials_NameBothInTheirMessage)
    {
        FilterScene scene;
        MeshObject& mesh = static_cast<MeshObject&>(*scene.m_assembly->objects().get_by_name("mesh"));
        // The slot is added before the instance that maps it and before the tree is built, so the
        // filter is made for two materials, red and blue.
        mesh.push_material_slot("other");
        scene.m_assembly->object_instances().insert(
            scene_test::make_object_instance(
                "a", "mesh", StringDictionary().insert("default", "red").insert("other", "blue")));

        const std::unique_ptr<TriangleTree> tree = scene.build();
        const std::string log = global_log_test::logged([&]() { tree->update_non_geometry(true); });

        EXPECT_TRUE(log.find("with 2 materials (masks: ") != std::string::npos);
    }
}
