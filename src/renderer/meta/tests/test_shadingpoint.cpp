/*
 * Builds a scene of small triangle meshes and checks what a ShadingPoint derives from a hit:
 * positions, texture coordinates, derivatives, normals, bases, materials and offset points. Most
 * tests go through make_hit(), which describes a hit to the Intersector directly instead of
 * tracing a ray, so the barycentrics and the side are known exactly. The point computes its
 * quantities on request and keeps them, which is why several tests vary the order of the requests,
 * flip the point or poison its memory beforehand. All instances sit in one assembly moved by 10
 * along x, so world space and assembly space give different numbers.
 */
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/transform.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/poison.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Shading_ShadingPoint)
{
    // Meshes of the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0), or of the given one, of
    // material slot 0, and a second one of slot 5, which the instances do not map.
    enum MeshKind { Plain, Textured, DegenerateUV, UnitUV, Moving, TangentAlongNormal, ZeroTangent, VertexNormals };

    // The vertex normals of the VertexNormals meshes: two along z and one tilted, at the
    // first two vertices or at the last two, or three copies of one normal.
    const Vector3f AlongZ(0.0f, 0.0f, 1.0f);
    // Of unit length, since 0.36 + 0.64 = 1, so a blend with AlongZ is shortened by the blending
    // alone.
    const Vector3f Tilted(0.0f, 0.6f, 0.8f);
    // Not of unit length: its squared length is 0.91, so the tests normalize it before comparing.
    const Vector3f Copied(0.1f, 0.3f, 0.9f);

    // Makes a mesh of two triangles over the same three vertices, which differ in their material
    // slot alone. The kind decides which normals, texture coordinates, tangents and motion poses
    // go with them; n0, n1 and n2 are used by VertexNormals only.
    auto_release_ptr<MeshObject> make_mesh(
        const char*         name,
        const MeshKind      kind,
        const Vector3f&     v0 = Vector3f(0.0f, 0.0f, 0.0f),
        const Vector3f&     v1 = Vector3f(1.0f, 0.0f, 0.0f),
        const Vector3f&     v2 = Vector3f(0.0f, 1.0f, 0.0f),
        const Vector3f&     n0 = AlongZ,
        const Vector3f&     n1 = AlongZ,
        const Vector3f&     n2 = AlongZ)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, ParamArray());
        // The one slot the mesh declares, at index 0. Its name is the key that the instances'
        // material mappings use.
        mesh->push_material_slot("default");

        mesh->push_vertex(v0);
        mesh->push_vertex(v1);
        mesh->push_vertex(v2);

        if (kind == Textured || kind == DegenerateUV)
        {
            // Texture coordinates that grow with x and y; vertex normals against the winding.
            const float w = kind == Textured ? 1.0f : 0.0f;
            // With w = 0 the three coordinates coincide at (0.5, 0.5), so the triangle has no area
            // in texture space and no derivatives can be solved from it.
            mesh->push_tex_coords(Vector2f(0.5f, 0.5f));
            mesh->push_tex_coords(Vector2f(0.5f + w, 0.5f));
            mesh->push_tex_coords(Vector2f(0.5f, 0.5f + w));
            mesh->push_vertex_normal(Vector3f(0.0f, 0.0f, -1.0f));
            // The indices are those of the vertices, the vertex normals and the texture
            // coordinates, then the material slot. The three corners share normal 0.
            mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, 0, 1, 2, 0));
            mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, 0, 1, 2, 5));
        }
        else if (kind == VertexNormals)
        {
            // A normal of its own at each vertex.
            mesh->push_vertex_normal(n0);
            mesh->push_vertex_normal(n1);
            mesh->push_vertex_normal(n2);
            mesh->push_triangle(Triangle(0, 1, 2, 0, 1, 2, 0));
            mesh->push_triangle(Triangle(0, 1, 2, 0, 1, 2, 5));
        }
        else if (kind == UnitUV)
        {
            // The texture coordinates that a triangle without any is given.
            mesh->push_tex_coords(Vector2f(0.0f, 0.0f));
            mesh->push_tex_coords(Vector2f(1.0f, 0.0f));
            mesh->push_tex_coords(Vector2f(0.0f, 1.0f));
            // NoIndex leaves the vertex normals out, as in a Plain mesh, so that the two kinds
            // differ by their texture coordinates alone.
            mesh->push_triangle(Triangle(0, 1, 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0, 1, 2, 0));
            mesh->push_triangle(Triangle(0, 1, 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0, 1, 2, 5));
        }
        else if (kind == Moving || kind == TangentAlongNormal || kind == ZeroTangent)
        {
            // A vertex normal along z and the same tangent at each vertex: along x, or
            // one without a direction across the normal.
            const Vector3f tangent =
                kind == Moving ? Vector3f(1.0f, 0.0f, 0.0f) :
                kind == TangentAlongNormal ? Vector3f(0.0f, 0.0f, 1.0f) : Vector3f(0.0f);
            mesh->push_vertex_normal(Vector3f(0.0f, 0.0f, 1.0f));
            // Tangents belong to vertices, so each of the three needs one, whereas the normal is
            // shared through its index.
            for (std::size_t i = 0; i < 3; ++i)
                mesh->push_vertex_tangent(tangent);
            mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, 0, 1, 2, 0));
            mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, 0, 1, 2, 5));
        }
        else
        {
            // Neither normals nor texture coordinates: the shading normal comes from the winding,
            // and the texture coordinates fall back to the defaults.
            mesh->push_triangle(Triangle(0, 1, 2, 0));
            mesh->push_triangle(Triangle(0, 1, 2, 5));
        }

        if (kind == Moving)
        {
            // One segment: the triangle rises by 1 over the shutter, its normal tilts
            // to (0, 1, 1) and its tangents turn to y.
            mesh->set_motion_segment_count(1);
            // The mesh's own values hold at time 0, and pose 0 holds at the end of the single
            // segment, time 1.
            for (std::size_t i = 0; i < 3; ++i)
            {
                mesh->set_vertex_pose(i, 0, mesh->get_vertex(i) + Vector3f(0.0f, 0.0f, 1.0f));
                mesh->set_vertex_tangent_pose(i, 0, Vector3f(0.0f, 1.0f, 0.0f));
            }
            // Deliberately longer than a unit vector: the linear blend at time t is then (0, t,
            // 1), for instance (0, 0.5, 1) halfway, which is the form
            // MovingTriangle_IsTakenAtTheRaysTime expects before normalizing. There is one normal
            // to set because the corners share it.
            mesh->set_vertex_normal_pose(0, 0, Vector3f(0.0f, 1.0f, 1.0f));
        }

        return mesh;
    }

    // Shifts the whole assembly, so that a world-space x is 10 more than the same x in assembly
    // space and a mix-up of the two shows.
    const Vector3d AssemblyOffset(10.0, 0.0, 0.0);

    // Holds the scene with all instances and the chain of objects needed to build shading points
    // in it. The two raw pointers refer to entities that the scene owns once they are inserted.
    struct Fixture
      : public TestSceneBase
    {
        Assembly*                       m_assembly;
        AssemblyInstance*               m_assembly_instance;
        std::unique_ptr<TestSceneContext> m_context;
        std::unique_ptr<TraceContext>   m_trace_context;
        std::unique_ptr<TextureStore>   m_texture_store;
        std::unique_ptr<TextureCache>   m_texture_cache;
        std::unique_ptr<Intersector>    m_intersector;

        Fixture()
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
            // Taken now because inserting the assembly into the scene gives up the owning pointer.
            m_assembly = assembly.get();

            assembly->materials().insert(auto_release_ptr<Material>(new scene_test::TestMaterial("front")));
            // Held by its own type at first, since with_alpha_map() is called on the concrete
            // class. The front material gets no alpha map, so the alpha of a hit tells the two
            // sides apart.
            auto_release_ptr<scene_test::TestMaterial> back(new scene_test::TestMaterial("back"));
            back->with_alpha_map(0.5f);
            assembly->materials().insert(auto_release_ptr<Material>(back.release()));

            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("plain", Plain).release()));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("textured", Textured).release()));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("degenerate", DegenerateUV).release()));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("moving", Moving).release()));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("tangent_along_normal", TangentAlongNormal).release()));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("zero_tangent", ZeroTangent).release()));

            // The default vertices, spelled out because the normals come after them in the
            // parameter list.
            const Vector3f v0(0.0f, 0.0f, 0.0f), v1(1.0f, 0.0f, 0.0f), v2(0.0f, 1.0f, 0.0f);
            // Two equal normals and one different, placed so that in one mesh the odd one is last
            // and in the other first: comparing just one pair of vertices would wrongly take one
            // of the two meshes for uniform.
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("first_two_along_z", VertexNormals, v0, v1, v2, AlongZ, AlongZ, Tilted).release()));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("last_two_along_z", VertexNormals, v0, v1, v2, Tilted, AlongZ, AlongZ).release()));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("copied_normal", VertexNormals, v0, v1, v2, Copied, Copied, Copied).release()));

            // A triangle of inexact edges, some of their components zero, with and without
            // texture coordinates.
            const Vector3f s0(0.1f, 0.7f, -0.3f), s1(1.3f, 0.7f, 0.05f), s2(-0.4f, 0.9f, -0.3f);
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("slanted", Plain, s0, s1, s2).release()));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("slanted_unit_uv", UnitUV, s0, s1, s2).release()));

            // Both maps use the same slot name but lead to different materials, which lets a test
            // read the hit side off the material's name.
            StringDictionary front_mappings;
            front_mappings.insert("default", "front");
            StringDictionary back_mappings;
            back_mappings.insert("default", "back");

            // Adds an instance of a named object with both material mappings. It uses the assembly
            // pointer by reference, so its calls must come before the assembly is inserted into
            // the scene.
            const auto add = [&](const char* name, const char* object, const ParamArray& params, const Transformd& transform)
            {
                assembly->object_instances().insert(
                    scene_test::make_object_instance(name, object, front_mappings, back_mappings, params, transform));
            };

            const Transformd identity = Transformd::make_identity();
            add("plain", "plain", ParamArray(), identity);
            // The same mesh as "plain", with the meaning of front and back swapped by the
            // instance.
            add("flipped", "plain", ParamArray().insert("flip_normals", true), identity);
            // Scaled by 2, so derivatives with respect to u and v differ from those in object
            // space.
            add("textured", "textured", ParamArray(), scene_test::make_scaling_and_translation(2.0, Vector3d(1.0, 2.0, 3.0)));
            add("degenerate", "degenerate", ParamArray(), identity);
            add("moving", "moving", ParamArray(), identity);
            add("tangent_along_normal", "tangent_along_normal", ParamArray(), identity);
            add("zero_tangent", "zero_tangent", ParamArray(), identity);

            // The scaling applies first, then the rotation. Being uneven and off the axes, the
            // transform leaves few components that are zero or exact, which makes the bitwise
            // comparison of derivatives harder to pass by luck.
            const Transformd turned(
                Matrix4d::make_rotation(normalize(Vector3d(1.0, 2.0, 3.0)), 0.7) *
                Matrix4d::make_scaling(Vector3d(0.3, 1.7, 0.9)));
            add("first_two_along_z", "first_two_along_z", ParamArray(), identity);
            add("last_two_along_z", "last_two_along_z", ParamArray(), identity);
            add("copied_normal", "copied_normal", ParamArray(), identity);
            add("slanted", "slanted", ParamArray(), identity);
            add("slanted_unit_uv", "slanted_unit_uv", ParamArray(), identity);
            add("slanted_turned", "slanted", ParamArray(), turned);
            add("slanted_unit_uv_turned", "slanted_unit_uv", ParamArray(), turned);
            // The three bias instances share the distance 0.5 and differ by method; "plain" gives
            // neither parameter and stands for no bias.
            add("normal_bias", "plain", ParamArray().insert("ray_bias_method", "normal").insert("ray_bias_distance", 0.5), identity);
            add("incoming_bias", "plain", ParamArray().insert("ray_bias_method", "incoming_direction").insert("ray_bias_distance", 0.5), identity);
            add("outgoing_bias", "plain", ParamArray().insert("ray_bias_method", "outgoing_direction").insert("ray_bias_distance", 0.5), identity);

            m_scene.assemblies().insert(assembly);

            auto_release_ptr<AssemblyInstance> assembly_instance =
                AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly");
            // A single transform, so the assembly does not move; a change over time comes from the
            // mesh poses alone.
            assembly_instance->transform_sequence().set_transform(0.0f, scene_test::make_scaling_and_translation(1.0, AssemblyOffset));
            m_assembly_instance = assembly_instance.get();
            m_scene.assembly_instances().insert(assembly_instance);

            // Built after the scene is complete, and in this order: the texture cache needs the
            // store, and the intersector needs the trace context and the cache.
            m_context.reset(new TestSceneContext(*this));
            m_trace_context.reset(new TraceContext(m_scene));
            m_texture_store.reset(new TextureStore(m_scene));
            m_texture_cache.reset(new TextureCache(*m_texture_store));
            m_intersector.reset(new Intersector(*m_trace_context, *m_texture_cache));
        }

        // Releases the chain in the reverse order of its construction, so nothing outlives what it
        // refers to, and all of it goes while the scene in the base class still exists.
        ~Fixture()
        {
            m_intersector.reset();
            m_texture_cache.reset();
            m_texture_store.reset();
            m_trace_context.reset();
            m_context.reset();
        }

        // Searches by name because the Intersector identifies an instance by its index. An unknown
        // name gives the largest std::size_t, which is no valid index.
        std::size_t index_of(const char* object_instance_name) const
        {
            const ObjectInstanceContainer& instances = m_assembly->object_instances();
            for (std::size_t i = 0; i < instances.size(); ++i)
            {
                if (std::string(instances.get_by_index(i)->get_name()) == object_instance_name)
                    return i;
            }
            return ~std::size_t(0);
        }

        // A hit on triangle 0 (or 1) of the instance at (u, v), by a ray of length 2
        // coming down from above the triangle's plane or up from below it.
        ShadingPoint make_hit(
            const char*         object_instance_name,
            const float         u,
            const float         v,
            const bool          from_above = true,
            const std::size_t   triangle = 0,
            const float         time = 0.0f)
        {
            const ObjectInstance& object_instance = *m_assembly->object_instances().get_by_name(object_instance_name);
            const Transformd& oi = object_instance.get_transform();
            const Transformd ai = scene_test::make_scaling_and_translation(1.0, AssemblyOffset);

            // The moving mesh rises by 1 over the shutter, so at a given time its plane lies at z
            // equal to that time.
            const double z = static_cast<double>(time);
            // In the assembly's space: only the instance's transform is applied. The support plane
            // handed over below is in that space, whereas the ray is in world space.
            const TriangleMTd local(
                oi.point_to_parent(Vector3d(0.0, 0.0, z)),
                oi.point_to_parent(Vector3d(1.0, 0.0, z)),
                oi.point_to_parent(Vector3d(0.0, 1.0, z)));

            // The barycentrics weigh the edges from the first vertex, then the assembly's
            // transform leads to world space. For "plain" at (0.25, 0.5) this is (10.25, 0.5, 0).
            const Vector3d target = ai.point_to_parent(local.m_p0 + double(u) * local.m_e0 + double(v) * local.m_e1);
            const Vector3d dir(0.0, 0.0, from_above ? -1.0 : 1.0);

            // The direction has unit length and the origin lies two units back along it, so the
            // ray's end, at distance 2, is the hit itself.
            ShadingRay ray(target - 2.0 * dir, dir, 0.0, 2.0, ShadingRay::Time(time, time));

            // Whatever a quantity reads before computing it shows as poison.
            ShadingPoint shading_point;
            always_poison(shading_point);
            // The instance, the triangle and the barycentrics are passed in, so no search for an
            // intersection takes place and a hit on triangle 1, which covers triangle 0 exactly,
            // can be asked for.
            m_intersector->make_triangle_shading_point(
                shading_point, ray, Vector2f(u, v), m_assembly_instance, ai,
                index_of(object_instance_name), triangle, TriangleMTSupportPlaned(local));

            return shading_point;
        }
    };

    TEST_CASE_F(Hit_GivesPointAndBarycentricTextureCoordinatesWithoutTexCoords, Fixture)
    {
        const ShadingPoint shading_point = make_hit("plain", 0.25f, 0.5f);

        EXPECT_TRUE(shading_point.hit_surface());
        EXPECT_FEQ(Vector3d(10.25, 0.5, 0.0), shading_point.get_point());
        EXPECT_FEQ(2.0, shading_point.get_distance());
        // The default coordinates (0, 0), (1, 0) and (0, 1) make the texture coordinates equal to
        // the barycentrics.
        EXPECT_EQ(Vector2f(0.25f, 0.5f), shading_point.get_uv(0));
        EXPECT_EQ(std::string("plain"), shading_point.get_object().get_name());
        EXPECT_EQ(0, shading_point.get_primitive_attribute_index());
    }

    TEST_CASE_F(Hit_InterpolatesTextureCoordinatesAndTransformsVertices, Fixture)
    {
        const ShadingPoint shading_point = make_hit("textured", 0.25f, 0.5f);

        // Starting from (0.5, 0.5), the coordinates grow by 0.25 and 0.5.
        EXPECT_FEQ(Vector2f(0.75f, 1.0f), shading_point.get_uv(0));
        // Instance and assembly both apply: x is 1 * 2 + 1 + 10 = 13, while y and z come from the
        // translation alone.
        EXPECT_FEQ(Vector3d(13.0, 2.0, 3.0), shading_point.get_world_space_vertex(1));
        EXPECT_FEQ(Vector3d(11.0, 4.0, 3.0), shading_point.get_world_space_vertex(2));

        // Under a scaling by 2, a unit step of u is two units of x.
        EXPECT_FEQ(Vector3d(2.0, 0.0, 0.0), shading_point.get_dpdu(0));
        EXPECT_FEQ(Vector3d(0.0, 2.0, 0.0), shading_point.get_dpdv(0));
        // The three corners share one normal, so it does not change with u.
        EXPECT_FEQ(Vector3d(0.0), shading_point.get_dndu(0));
    }

    // Guards the cached quantities: one may rely on another, and asking for them in a different
    // order must neither change a value nor use one that has not been computed.
    TEST_CASE_F(Quantities_AreTheSameWhicheverIsAskedForFirst, Fixture)
    {
        // A plain function pointer is enough, since none of the lambdas captures anything.
        typedef Vector3d (*Accessor)(const ShadingPoint&);

        const Accessor accessors[] =
        {
            [](const ShadingPoint& p) { return p.get_world_space_vertex(0); },
            [](const ShadingPoint& p) { return p.get_world_space_vertex(2); },
            [](const ShadingPoint& p) { return p.get_dpdu(0); },
            [](const ShadingPoint& p) { return p.get_dpdv(0); },
            [](const ShadingPoint& p) { return p.get_shading_basis().get_tangent_u(); },
            [](const ShadingPoint& p) { return p.get_shading_basis().get_tangent_v(); },
            [](const ShadingPoint& p) { return p.get_geometric_normal(); },
            [](const ShadingPoint& p) { return p.get_original_shading_normal(); },
        };

        // These take different ways to the derivatives and the basis: from texture coordinates,
        // from a frame around the normal when those coordinates collapse, and from moving
        // tangents.
        const char* instances[] = { "textured", "degenerate", "moving" };

        for (const char* instance : instances)
        {
            // Each quantity asked for first, the shading basis being the order of a render.
            for (const Accessor first : accessors)
            {
                const ShadingPoint reference = make_hit(instance, 0.25f, 0.5f, true, 0, 0.5f);
                // The value is dropped on purpose; the call is there to have this quantity
                // computed before the others.
                first(reference);

                // The left side is read from a point whose cache keeps filling, the right side
                // from a new point on which nothing else was asked. Equality is exact because both
                // must come from the same arithmetic. With 8 accessors and 3 instances this makes
                // 192 comparisons.
                for (const Accessor accessor : accessors)
                    EXPECT_EQ(accessor(reference), accessor(make_hit(instance, 0.25f, 0.5f, true, 0, 0.5f)));
            }
        }
    }

    // Separates two things that are easy to confuse. The side depends on the surface, through its
    // winding, the flip flag and the vertex normals; the normals returned are turned to face the
    // ray, whichever side was hit.
    TEST_CASE_F(Normals_FaceTheRayAndSidesFollowTheWindingOrTheVertexNormals, Fixture)
    {
        struct Row
        {
            const char*             m_instance;
            bool                    m_from_above;
            ObjectInstance::Side    m_side;
            double                  m_normal_z;
        };

        // The winding of "plain" gives a normal along +z, so a ray from above meets the front.
        // Flipping swaps the sides but not the sign of the normal, which is +1 in every row hit
        // from above and -1 in every row hit from below.
        const Row rows[] =
        {
            { "plain",    true,  ObjectInstance::FrontSide, 1.0 },
            { "plain",    false, ObjectInstance::BackSide, -1.0 },
            { "flipped",  false, ObjectInstance::FrontSide, -1.0 },
            { "flipped",  true,  ObjectInstance::BackSide, 1.0 },

            // The vertex normals point down: the top is the back.
            { "textured", true,  ObjectInstance::BackSide, 1.0 },
            { "textured", false, ObjectInstance::FrontSide, -1.0 },
        };

        for (const Row& row : rows)
        {
            const ShadingPoint shading_point = make_hit(row.m_instance, 0.25f, 0.25f, row.m_from_above);

            EXPECT_EQ(row.m_side, shading_point.get_side());
            EXPECT_FEQ(Vector3d(0.0, 0.0, row.m_normal_z), shading_point.get_geometric_normal());
            EXPECT_FEQ(Vector3d(0.0, 0.0, row.m_normal_z), shading_point.get_original_shading_normal());
            EXPECT_FEQ(Vector3d(0.0, 0.0, row.m_normal_z), shading_point.get_shading_normal());
        }
    }

    // Covers a shortcut for equal vertex normals: it must apply when all three agree and not when
    // just two of them do.
    TEST_CASE_F(ShadingNormal_BlendsTheVertexNormalsUnlessTheyAreOne, Fixture)
    {
        struct Row
        {
            const char*     m_instance;
            Vector3f        m_n0, m_n1, m_n2;
        };

        // With the weights 0.25, 0.3 and 0.45, the first row blends to (0, 0.27, 0.91), the tilted
        // normal counting for 0.45. In the second it counts for 0.25, which gives (0, 0.15, 0.95).
        const Row rows[] =
        {
            { "first_two_along_z",  AlongZ, AlongZ, Tilted },
            { "last_two_along_z",   Tilted, AlongZ, AlongZ },
            { "copied_normal",      Copied, Copied, Copied },
        };

        // Weights that a blend rounds.
        const float u = 0.3f, v = 0.45f;

        for (const Row& row : rows)
        {
            // The hit is from above and all the blends have a positive z, so facing the ray does
            // not change their sign.
            const ShadingPoint shading_point = make_hit(row.m_instance, u, v);

            // Within the rounding of a blend in single precision.
            const Vector3d blend =
                Vector3d(row.m_n0) * (1.0 - u - v) + Vector3d(row.m_n1) * double(u) + Vector3d(row.m_n2) * double(v);
            EXPECT_FEQ_EPS(normalize(blend), shading_point.get_original_shading_normal(), 1.0e-6);
        }

        // One normal at the three vertices is taken as it is.
        EXPECT_EQ(normalize(Vector3d(Copied)), make_hit("copied_normal", u, v).get_original_shading_normal());
    }

    // The mesh's vertex normals point down and the ray comes from above, so the basis is built
    // around the normal after it has been turned to face the ray.
    TEST_CASE_F(ShadingBasis_IsOrthonormalAroundTheShadingNormalAlongDpdu, Fixture)
    {
        const ShadingPoint shading_point = make_hit("textured", 0.25f, 0.25f);
        const Basis3d& basis = shading_point.get_shading_basis();

        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), basis.get_normal());
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), basis.get_tangent_u());
        // The order of the cross product fixes the handedness: x cross z is -y, so the second
        // tangent points against dpdv here, which runs along +y.
        EXPECT_FEQ(cross(basis.get_tangent_u(), basis.get_normal()), basis.get_tangent_v());
    }

    // A triangle without texture coordinates must yield exactly what the general computation gives
    // for the default ones, so the two meshes of each row have the same vertices and are hit at
    // the same point.
    TEST_CASE_F(TriangleWithoutTexCoords_HasTheDerivativesOfTheDefaultTexCoordsToTheBit, Fixture)
    {
        struct Row
        {
            const char*     m_without;
            const char*     m_with_unit_uv;
        };

        // Each pair is compared once under the identity and once under the rotation with uneven
        // scaling.
        const Row rows[] =
        {
            { "slanted",        "slanted_unit_uv" },
            { "slanted_turned", "slanted_unit_uv_turned" },
        };

        // The same bits, the sign of zero included.
        const auto same_bits = [](const Vector3d& lhs, const Vector3d& rhs)
        {
            // Comparing memory is stricter than ==, which holds 0.0 and -0.0 to be equal.
            return std::memcmp(&lhs, &rhs, sizeof(Vector3d)) == 0;
        };

        for (const Row& row : rows)
        {
            const ShadingPoint without = make_hit(row.m_without, 0.25f, 0.5f);
            const ShadingPoint with_unit_uv = make_hit(row.m_with_unit_uv, 0.25f, 0.5f);

            EXPECT_EQ(with_unit_uv.get_uv(0), without.get_uv(0));
            EXPECT_TRUE(same_bits(with_unit_uv.get_dpdu(0), without.get_dpdu(0)));
            EXPECT_TRUE(same_bits(with_unit_uv.get_dpdv(0), without.get_dpdv(0)));
            EXPECT_TRUE(same_bits(with_unit_uv.get_shading_basis().get_tangent_u(), without.get_shading_basis().get_tangent_u()));
            EXPECT_TRUE(same_bits(with_unit_uv.get_shading_basis().get_tangent_v(), without.get_shading_basis().get_tangent_v()));
        }
    }

    // Removing the part of a tangent that lies along the normal leaves nothing in either mesh: one
    // tangent is the normal itself, the other is zero. Normalizing that remainder would divide by
    // zero, so the basis has to come from the normal alone.
    TEST_CASE_F(ShadingBasis_GivenTangentWithoutDirectionAcrossTheNormal_IsTheFrameAroundTheNormal, Fixture)
    {
        const Basis3d expected(Vector3d(0.0, 0.0, 1.0));
        const char* instances[] = { "tangent_along_normal", "zero_tangent" };

        for (const char* instance : instances)
        {
            const ShadingPoint shading_point = make_hit(instance, 0.25f, 0.25f);
            const Basis3d& basis = shading_point.get_shading_basis();

            // Compared exactly, since the basis should be the very one that Basis3d builds from
            // this normal.
            EXPECT_EQ(expected.get_normal(), basis.get_normal());
            EXPECT_EQ(expected.get_tangent_u(), basis.get_tangent_u());
            EXPECT_EQ(expected.get_tangent_v(), basis.get_tangent_v());
        }
    }

    TEST_CASE_F(DegenerateTextureCoordinates_GiveFrameAroundShadingNormal, Fixture)
    {
        const ShadingPoint shading_point = make_hit("degenerate", 0.25f, 0.25f);
        const Vector3d& n = shading_point.get_original_shading_normal();
        // The vertex normals point along -z, yet +z is expected because the hit is from above.
        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), n);

        // n = +z: dpdu along y, dpdv along x.
        EXPECT_FEQ(Vector3d(0.0, 1.0, 0.0), shading_point.get_dpdu(0));
        // The pair is perpendicular to the normal and matches the basis convention: dpdu cross n
        // is y cross z, which is x. The vectors have unit length, as there is no texture scale to
        // derive one from.
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), shading_point.get_dpdv(0));
        EXPECT_EQ(Vector3d(0.0), shading_point.get_dndu(0));
        EXPECT_EQ(Vector3d(0.0), shading_point.get_dndv(0));
    }

    // The derivatives come from where the rays of the neighbouring pixels meet the triangle's
    // plane. A ray without differentials gives zeros, not leftovers of the poisoned memory.
    TEST_CASE_F(ScreenSpaceDerivatives_FollowTheDifferentialRays, Fixture)
    {
        ShadingPoint without = make_hit("textured", 0.25f, 0.25f);
        EXPECT_EQ(Vector3d(0.0), without.get_dpdx());
        EXPECT_EQ(Vector2f(0.0f), without.get_duvdx(0));

        // Rays through the next pixels, 0.1 along x and 0.2 along y.
        ShadingRay ray = make_hit("textured", 0.25f, 0.25f).get_ray();
        // The neighbouring rays run parallel to the main one, so the distance between their
        // origins is also the distance between their hits.
        ray.m_rx = ShadingRay::RayType(ray.m_org + Vector3d(0.1, 0.0, 0.0), ray.m_dir);
        ray.m_ry = ShadingRay::RayType(ray.m_org + Vector3d(0.0, 0.2, 0.0), ray.m_dir);
        // Tells the shading point that m_rx and m_ry hold rays; the hits from make_hit() leave it
        // unset.
        ray.m_has_differentials = true;

        // A second point, because the first has already answered with its zero derivatives.
        ShadingPoint with;
        // Same triangle and barycentrics as before, so the transform and the support plane can be
        // taken over from the first hit.
        m_intersector->make_triangle_shading_point(
            with, ray, Vector2f(0.25f, 0.25f), m_assembly_instance, without.get_assembly_instance_transform(),
            index_of("textured"), 0, without.get_triangle_support_plane());

        EXPECT_FEQ(Vector3d(0.1, 0.0, 0.0), with.get_dpdx());
        EXPECT_FEQ(Vector3d(0.0, 0.2, 0.0), with.get_dpdy());

        // Two units of x per unit of u.
        EXPECT_FEQ(Vector2f(0.05f, 0.0f), with.get_duvdx(0));
        // Likewise 0.2 along y, at two units of y per unit of v, gives 0.1.
        EXPECT_FEQ(Vector2f(0.0f, 0.1f), with.get_duvdy(0));
    }

    TEST_CASE_F(Materials_AreThoseOfTheHitSide, Fixture)
    {
        // From above, the front material applies and the back one is opposite. The front has no
        // alpha map, so the alpha is 1.
        const ShadingPoint front_hit = make_hit("plain", 0.25f, 0.25f, true);
        EXPECT_EQ(std::string("front"), front_hit.get_material()->get_name());
        EXPECT_EQ(std::string("back"), front_hit.get_opposite_material()->get_name());
        EXPECT_EQ(1.0f, front_hit.get_alpha()[0]);

        // From below the roles swap, and the alpha of 0.5 comes from the back material's map.
        const ShadingPoint back_hit = make_hit("plain", 0.25f, 0.25f, false);
        EXPECT_EQ(std::string("back"), back_hit.get_material()->get_name());
        EXPECT_EQ(std::string("front"), back_hit.get_opposite_material()->get_name());
        EXPECT_EQ(0.5f, back_hit.get_alpha()[0]);

        // Slot 5 lies beyond the instance's materials.
        const ShadingPoint unmapped = make_hit("plain", 0.25f, 0.25f, true, 1);
        // The slot number is reported as the mesh gives it; the lookup then yields null for both
        // sides, which callers have to expect.
        EXPECT_EQ(5, unmapped.get_primitive_attribute_index());
        EXPECT_TRUE(unmapped.get_material() == nullptr);
        EXPECT_TRUE(unmapped.get_opposite_material() == nullptr);
    }

    // Checks the two ends of the shutter and its middle, so that the base values, the pose and
    // their blend are each used alone or together.
    TEST_CASE_F(MovingTriangle_IsTakenAtTheRaysTime, Fixture)
    {
        const float times[] = { 0.0f, 0.5f, 1.0f };

        for (const float time : times)
        {
            const ShadingPoint shading_point = make_hit("moving", 0.25f, 0.25f, true, 0, time);

            // The vertex is still in object space here, without the assembly's offset; the next
            // check includes it, hence 11 instead of 1.
            EXPECT_FEQ(Vector3f(1.0f, 0.0f, time), shading_point.get_vertex(1));
            EXPECT_FEQ(Vector3d(11.0, 0.0, time), shading_point.get_world_space_vertex(1));
            // All vertices rise by the same amount, so the plane keeps its direction although the
            // shading normal tilts.
            EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), shading_point.get_geometric_normal());

            // The poses blend linearly, then normals and tangents are renormalized.
            const Vector3d n = normalize(Vector3d(0.0, time, 1.0));
            // The tangents turn from x to y, so their blend is (1 - time, time, 0), which is (0.5,
            // 0.5, 0) before normalizing at time 0.5.
            const Vector3d t = normalize(Vector3d(1.0 - time, time, 0.0));
            EXPECT_FEQ(n, shading_point.get_original_shading_normal());
            // The blended tangent need not be perpendicular to the blended normal, so its part
            // along the normal is taken out first. At time 0.5 the normal is about (0, 0.447,
            // 0.894), the tangent (0.707, 0.707, 0) and their product 0.316, which leads to about
            // (0.745, 0.596, -0.298).
            EXPECT_FEQ(normalize(t - dot(t, n) * n), shading_point.get_shading_basis().get_tangent_u());
        }
    }

    TEST_CASE_F(BiasedPoint_FollowsTheRayBiasMethod, Fixture)
    {
        const Vector3d up(0.0, 0.0, 1.0);
        // Of length 5, so a method that forgets to normalize the direction moves the point five
        // times too far.
        const Vector3d out(0.0, 3.0, 4.0);
        const Vector3d p(10.25, 0.25, 0.0);

        struct Row
        {
            const char*     m_instance;
            Vector3d        m_direction;
            Vector3d        m_expected;
        };

        // The normal method moves towards the side the direction points to, so -out reverses it.
        // The incoming method follows the ray, which travels along -z, whatever the direction
        // asked for. The outgoing method uses the unit direction (0, 0.6, 0.8) times 0.5, which is
        // (0, 0.3, 0.4).
        const Row rows[] =
        {
            { "plain",          out, p },
            { "normal_bias",    out, p + Vector3d(0.0, 0.0, 0.5) },
            { "normal_bias",   -out, p - Vector3d(0.0, 0.0, 0.5) },
            { "incoming_bias",  out, p - Vector3d(0.0, 0.0, 0.5) },
            { "outgoing_bias",  out, p + Vector3d(0.0, 0.3, 0.4) },
        };

        for (const Row& row : rows)
        {
            const ShadingPoint shading_point = make_hit(row.m_instance, 0.25f, 0.25f);
            EXPECT_FEQ(row.m_expected, shading_point.get_biased_point(row.m_direction));
        }
    }

    // A ray that starts exactly on a surface could meet it again, so the hit point is refined onto
    // the plane and then moved off it, once to each side. Both directions of arrival are tried, as
    // they exchange front and back.
    TEST_CASE_F(RefineAndOffset_GivesPointsOnEitherSideOfThePlane, Fixture)
    {
        const bool sides[] = { true, false };

        for (const bool from_above : sides)
        {
            // The hit distance is off by a little, as traced distances are.
            ShadingPoint shading_point = make_hit("plain", 0.25f, 0.25f, from_above);
            ShadingRay ray = shading_point.get_ray();
            // The ray now ends about 2e-9 past the plane, on the far side from its origin, so the
            // offsets cannot come out right by way of an exact starting point.
            ray.m_tmax *= 1.0 + 1.0e-9;
            m_intersector->make_triangle_shading_point(
                shading_point, ray, Vector2f(0.25f, 0.25f), m_assembly_instance,
                shading_point.get_assembly_instance_transform(), index_of("plain"), 0,
                shading_point.get_triangle_support_plane());

            // The sign of z on the side the ray came from; multiplying by it lets the same checks
            // serve both directions.
            const double incoming_side = from_above ? 1.0 : -1.0;

            // The refined normal faces the arriving ray; it is normalized here because its length
            // is not part of the check.
            EXPECT_EQ(Vector3d(0.0, 0.0, incoming_side), normalize(shading_point.get_refined_normal()));
            EXPECT_GT(0.0, incoming_side * shading_point.get_front_point().z);
            EXPECT_LT(0.0, incoming_side * shading_point.get_back_point().z);
            // The offset points are in the assembly's space, so x is 0.25 and not the 10.25 of
            // world space.
            EXPECT_FEQ_EPS(0.25, shading_point.get_front_point().x, 1.0e-12);

            const Vector3d leaving(0.0, 0.0, incoming_side);
            // A direction picks the point on the side it leads to: leaving towards the ray's
            // origin takes the front, going on through the surface takes the back.
            EXPECT_EQ(shading_point.get_front_point(), shading_point.get_offset_point(leaving));
            EXPECT_EQ(shading_point.get_back_point(), shading_point.get_offset_point(-leaving));
        }
    }

    TEST_CASE_F(RefineAndOffset_UnderTheIdentity_StartsFromTheRaysHitPoint, Fixture)
    {
        // The triangle of the "plain" mesh. With the identity as the assembly's transform, its
        // space and world space are the same.
        const TriangleMTSupportPlaned plane(TriangleMTd(Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 1.0, 0.0)));

        // A slanted ray, its distance off by a little, as traced distances are.
        const Vector3d dir = normalize(Vector3d(-0.05, 0.07, -1.0));
        // The origin is at height 1, so the plane is reached at a distance of 1 / -dir.z; the
        // division needs dir.z to be negative, which it is here.
        const ShadingRay ray(Vector3d(0.3, 0.2, 1.0), dir, 0.0, (1.0 + 1.0e-9) / -dir.z, ShadingRay::Time(0.0f, 0.0f));

        // The expected value is worked out step by step with the Intersector's own functions,
        // starting from the unrefined end of the ray. This fixes the starting point of the
        // refinement, since another one could round differently.
        const Vector3d refined = Intersector::refine(plane, ray.m_org + ray.m_tmax * ray.m_dir, ray.m_dir);
        // The offset goes along +z, the side the ray arrives from, which makes this the front
        // point.
        const Vector3d expected_front = Intersector::adaptive_offset(plane, refined, Vector3d(0.0, 0.0, 1.0));

        // Whether or not the point was asked for first.
        const bool point_first[] = { false, true };

        for (const bool first : point_first)
        {
            ShadingPoint shading_point;
            // Poisoned again because this point does not come from make_hit(); reading the hit
            // point before it has been computed would then change the result.
            always_poison(shading_point);
            m_intersector->make_triangle_shading_point(
                shading_point, ray, Vector2f(0.25f, 0.25f), m_assembly_instance, Transformd::make_identity(),
                index_of("plain"), 0, plane);

            if (first)
                shading_point.get_point();

            // Exact equality: whether get_point() ran before must not show even in the last bit.
            EXPECT_EQ(expected_front, shading_point.get_front_point());
        }
    }

    TEST_CASE_F(FlipSide_TwiceRestoresTheRayAndDropsCachedQuantities, Fixture)
    {
        ShadingPoint shading_point = make_hit("plain", 0.25f, 0.25f);
        // A copy, not a reference, because flip_side() changes the ray inside the shading point.
        const ShadingRay ray = shading_point.get_ray();
        EXPECT_EQ(ObjectInstance::FrontSide, shading_point.get_side());

        // The side has already been asked for, so a value kept from before the flip would show in
        // the next check. The point stays where it is while the side and the normal turn over.
        shading_point.flip_side();
        EXPECT_EQ(ObjectInstance::BackSide, shading_point.get_side());
        EXPECT_FEQ(Vector3d(10.25, 0.25, 0.0), shading_point.get_point());
        EXPECT_FEQ(Vector3d(0.0, 0.0, -1.0), shading_point.get_geometric_normal());

        shading_point.flip_side();
        EXPECT_EQ(ObjectInstance::FrontSide, shading_point.get_side());
        // The origin is compared with a tolerance, as it may pick up rounding on the way there and
        // back; the direction has to return exactly.
        EXPECT_FEQ(ray.m_org, shading_point.get_ray().m_org);
        EXPECT_EQ(ray.m_dir, shading_point.get_ray().m_dir);
    }

    TEST_CASE_F(ProceduralSurfacePoint_KeepsWhatItIsGiven, Fixture)
    {
        // Starts at z = 5 and ends 4 units down, which is z = 1, the height of the point passed in
        // below.
        const ShadingRay ray(Vector3d(0.0, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0), 0.0, 4.0);

        // For a procedural surface there is no mesh data to derive anything from, so the position,
        // the normal and the two derivatives are supplied by the caller.
        ShadingPoint shading_point;
        m_intersector->make_procedural_surface_shading_point(
            shading_point, ray, Vector2f(0.5f, 0.25f), m_assembly_instance, Transformd::make_identity(),
            index_of("plain"), 0,
            Vector3d(0.0, 0.0, 1.0), Vector3d(0.0, 0.0, 1.0), Vector3d(2.0, 0.0, 0.0), Vector3d(0.0, 3.0, 0.0));

        EXPECT_TRUE(shading_point.is_procedural_surface_primitive());
        EXPECT_EQ(Vector3d(0.0, 0.0, 1.0), shading_point.get_point());
        EXPECT_EQ(Vector2f(0.5f, 0.25f), shading_point.get_uv(0));
        // The supplied derivative (2, 0, 0) sets the direction of the tangent, but the basis holds
        // it at unit length.
        EXPECT_EQ(Vector3d(1.0, 0.0, 0.0), shading_point.get_shading_basis().get_tangent_u());
        EXPECT_EQ(Vector3d(0.0), shading_point.get_dpdx());
        // The supplied normal points against the ray, hence the front side, and with it the front
        // material of the "plain" instance.
        EXPECT_EQ(ObjectInstance::FrontSide, shading_point.get_side());
        EXPECT_EQ(std::string("front"), shading_point.get_material()->get_name());
    }

    TEST_CASE_F(VolumePoint_LiesAtTheDistanceInTheRaysMedium, Fixture)
    {
        ShadingRay source(Vector3d(0.0), Vector3d(1.0, 0.0, 0.0), 0.0, 10.0);
        // The medium is added to a copy: add_medium() takes the ray it starts from as a separate
        // argument, and that one stays without media.
        ShadingRay ray = source;
        ray.add_medium(
            source, m_assembly->object_instances().get_by_name("plain"),
            m_assembly->materials().get_by_name("front"), 1.3f);

        // With no surface involved, the position follows from the ray and the distance alone: 3
        // units along x from the origin.
        ShadingPoint shading_point;
        m_intersector->make_volume_shading_point(shading_point, ray, 3.0);

        EXPECT_TRUE(shading_point.hit_volume());
        EXPECT_FALSE(shading_point.hit_surface());
        EXPECT_EQ(3.0, shading_point.get_distance());
        EXPECT_EQ(Vector3d(3.0, 0.0, 0.0), shading_point.get_point());
        // A point in a volume has no alpha map to look up and counts as opaque; its material is
        // that of the medium the ray travels in.
        EXPECT_EQ(1.0f, shading_point.get_alpha()[0]);
        EXPECT_EQ(std::string("front"), shading_point.get_material()->get_name());
    }
}
