/*
 * Checks how a ray hit is turned into the state OSL shaders read, and how shader groups are then
 * run on it and their closure trees used. A fixture prepares a one-triangle scene, compiles a
 * small shader body into a group and makes a hit at known barycentrics. Initializing the globals
 * links that hit to OSL, and executing a group leaves a closure tree in Ci, which the later tests
 * reduce to an alpha, a background colour or a shading basis. The order is therefore scene
 * preparation, then group and hit, then initialization or execution, then reading the results.
 * Further cases cover object transforms, the shading point builder and poisoning.
 */
#include "renderer/kernel/shading/closureparams.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/poison.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <OSL/oslclosure.h>
#include <OSL/shaderglobals.h>

#include <cstdint>
#include <cstring>

namespace shading_point_osl_test
{
    using namespace foundation;
    using namespace renderer;

    // Converts to the library's own vector type so that results can go straight into the EXPECT
    // macros beside library vectors.
    Vector3f to_vector(const OSL::Vec3& v)
    {
        return Vector3f(v.x, v.y, v.z);
    }

    // Gives the raw bit pattern of a value, so that patterns which are NaN as floating point can
    // be compared; a NaN never equals itself. T must be trivially copyable and at most eight bytes
    // wide, or the copy would run past the result.
    template <typename T>
    std::uint64_t bits_of(const T& value)
    {
        // Starting from zero keeps the bytes that a narrower T does not fill at zero. On a
        // little-endian machine a 16-bit 0xADAD thus reads as 0xADAD, not as garbage above it.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        return bits;
    }

    // A triangle scene whose shading services build groups of one shader.
    struct Fixture
      : public shading_test::TriangleScene
    {
        // Tests that need a transformed object derive from this and pass their own transform; the
        // others get object space equal to assembly space.
        explicit Fixture(const Transformd& object_instance_transform = Transformd::make_identity())
          : shading_test::TriangleScene(object_instance_transform)
        {
        }

        // A built group whose shader runs that body.
        auto_release_ptr<ShaderGroup> make_group(const char* name, const char* body)
        {
            // The generated source is a temporary string whose characters stay valid until the end
            // of this full expression, so the pointer may be used during the call but must not be
            // kept beyond it. The shading system comes from the scene's services, hence prepare()
            // goes first.
            return shading_test::make_shader_group(
                services().get_shading_system(), name, shading_test::shader_source(body).c_str());
        }
    };

    // A hit whose ray has differentials: through the next pixel in x, a ray shifted by
    // 0.01 along x; in y, a ray shifted by 0.02 along y and tilted by 0.1 towards +y.
    ShadingPoint make_hit_with_differentials(Fixture& fixture)
    {
        // This world position has to agree with the barycentrics (0.25, 0.5) given below: on the
        // unit triangle they mean (0.25, 0.5, 0), here moved by the assembly instance's offset.
        const Vector3d target = fixture.m_offset + Vector3d(0.25, 0.5, 0.0);
        // The origin is 2 above the triangle and the direction has unit length, so the ray's far
        // end of 2.0 is exactly the hit distance. The expected derivatives depend on that
        // distance.
        ShadingRay ray(target + Vector3d(0.0, 0.0, 2.0), Vector3d(0.0, 0.0, -1.0), 0.0, 2.0, ShadingRay::Time());
        ray.m_rx.m_org = ray.m_org + Vector3d(0.01, 0.0, 0.0);
        ray.m_rx.m_dir = ray.m_dir;
        ray.m_ry.m_org = ray.m_org + Vector3d(0.0, 0.02, 0.0);
        // Left unnormalized on purpose of the arithmetic: with z at -1 this ray reaches the plane
        // after the same parameter 2 as the main ray, having moved 2 * 0.1 = 0.2 in y.
        ray.m_ry.m_dir = Vector3d(0.0, 0.1, -1.0);
        ray.m_has_differentials = true;

        ShadingPoint shading_point;
        // Builds the hit directly from its parts instead of tracing, so the differentials set
        // above stay with the ray. The support plane is that of the untransformed triangle; the
        // offset is supplied separately as the assembly instance transform.
        fixture.services().get_intersector().make_triangle_shading_point(
            shading_point, ray, Vector2f(0.25f, 0.5f), fixture.m_assembly_instance,
            scene_test::make_scaling_and_translation(1.0, fixture.m_offset),
            0, 0, TriangleMTSupportPlaned(TriangleMTd(Vector3d(0.0), Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 1.0, 0.0))));

        return shading_point;
    }
}

TEST_SUITE(Renderer_Kernel_Shading_ShadingPoint_OSLState)
{
    using namespace foundation;
    using namespace renderer;
    using namespace shading_point_osl_test;

    TEST_CASE_F(InitializeGlobals_FillsThePointsGeometryAndThePointersOSLHandsBack, Fixture)
    {
        // Preparation precedes both the group, which needs the shading system, and the hit, which
        // needs the prepared scene.
        prepare();
        const auto_release_ptr<ShaderGroup> group = make_group("group", "Ci = diffuse(N);");
        const ShadingPoint shading_point = make_hit(0.25f, 0.5f, true, ShadingRay::Time(0.3f, 0.6f));

        // The point can be const although this call fills its globals: they are state that is set
        // up on request and read back through the getter below.
        shading_point.initialize_osl_shader_globals(*group, VisibilityFlags::CameraRay, nullptr);
        const OSL::ShaderGlobals& sg = shading_point.get_osl_shader_globals();

        // The x coordinate is the instance offset of 10 plus the barycentric 0.25, which shows
        // that P is in world space.
        EXPECT_FEQ(Vector3f(10.25f, 0.5f, 0.0f), to_vector(sg.P));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, -1.0f), to_vector(sg.I));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), to_vector(sg.N));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), to_vector(sg.Ng));
        EXPECT_EQ(0, sg.backfacing);
        EXPECT_EQ(0, sg.flipHandedness);
        EXPECT_FEQ(0.25f, sg.u);
        EXPECT_FEQ(0.5f, sg.v);
        EXPECT_FEQ(Vector3f(1.0f, 0.0f, 0.0f), to_vector(sg.dPdu));
        EXPECT_FEQ(Vector3f(0.0f, 1.0f, 0.0f), to_vector(sg.dPdv));
        // Of the two times given to the ray, 0.3 and 0.6, the shader sees the first.
        EXPECT_EQ(0.3f, sg.time);
        EXPECT_EQ(0.0f, sg.dtime);
        EXPECT_EQ(Vector3f(0.0f), to_vector(sg.dPdtime));

        // Without differentials every derivative is zero.
        EXPECT_EQ(Vector3f(0.0f), to_vector(sg.dPdx));
        EXPECT_EQ(Vector3f(0.0f), to_vector(sg.dPdy));
        EXPECT_EQ(Vector3f(0.0f), to_vector(sg.dIdx));
        EXPECT_EQ(Vector3f(0.0f), to_vector(sg.dIdy));
        EXPECT_EQ(0.0f, sg.dudx);
        EXPECT_EQ(0.0f, sg.dudy);
        EXPECT_EQ(0.0f, sg.dvdx);
        EXPECT_EQ(0.0f, sg.dvdy);

        // The globals refer back to the shading point by address. They must be initialized once
        // the point is in its final place, as a copy would still lead to the old one.
        EXPECT_TRUE(sg.renderstate == &shading_point);
        EXPECT_TRUE(sg.tracedata != nullptr);
        // Nothing has been traced from a shader yet, so the trace record must start out unset
        // rather than hold leftovers.
        EXPECT_FALSE(static_cast<const ShadingPoint::OSLTraceData*>(sg.tracedata)->m_traced);
        EXPECT_TRUE(sg.object2common != nullptr);
        EXPECT_TRUE(sg.shader2common == nullptr);
        EXPECT_TRUE(sg.objdata == nullptr);
        EXPECT_EQ(int(VisibilityFlags::CameraRay), sg.raytype);
        // Initialization only prepares the inputs. There is no closure tree until a group has been
        // executed.
        EXPECT_TRUE(sg.Ci == nullptr);
        EXPECT_EQ(0.0f, sg.surfacearea);
    }

    TEST_CASE_F(InitializeGlobals_OnABackHit_MarksItBackFacing, Fixture)
    {
        prepare();
        const auto_release_ptr<ShaderGroup> group = make_group("group", "Ci = diffuse(N);");
        const ShadingPoint shading_point = make_hit(0.25f, 0.5f, false);

        shading_point.initialize_osl_shader_globals(*group, VisibilityFlags::CameraRay, nullptr);

        EXPECT_EQ(1, shading_point.get_osl_shader_globals().backfacing);
        // On a back hit the geometric normal handed to OSL is turned to the side the ray comes
        // from, from +z to -z.
        EXPECT_EQ(Vector3f(0.0f, 0.0f, -1.0f), to_vector(shading_point.get_osl_shader_globals().Ng));
    }

    TEST_CASE_F(InitializeGlobals_GivenRayWithDifferentials_FillsTheScreenSpaceDerivatives, Fixture)
    {
        prepare();
        const auto_release_ptr<ShaderGroup> group = make_group("group", "Ci = diffuse(N);");
        const ShadingPoint shading_point = make_hit_with_differentials(*this);

        shading_point.initialize_osl_shader_globals(*group, VisibilityFlags::CameraRay, nullptr);
        const OSL::ShaderGlobals& sg = shading_point.get_osl_shader_globals();

        // The x ray is shifted by 0.01 and keeps its direction, so its hit on the plane moves by
        // the same 0.01.
        EXPECT_FEQ(Vector3f(0.01f, 0.0f, 0.0f), to_vector(sg.dPdx));
        // The origin shift of 0.02 and the tilt over the distance add up: 0.02 + 2 * 0.1 = 0.22.
        EXPECT_FEQ(Vector3f(0.0f, 0.22f, 0.0f), to_vector(sg.dPdy));
        EXPECT_EQ(Vector3f(0.0f), to_vector(sg.dPdz));
        EXPECT_EQ(Vector3f(0.0f), to_vector(sg.dIdx));
        // The difference of the directions as given: (0, 0.1, -1) - (0, 0, -1) = (0, 0.1, 0).
        EXPECT_FEQ(Vector3f(0.0f, 0.1f, 0.0f), to_vector(sg.dIdy));
        // dPdu and dPdv are the unit x and y axes here, so the UV derivatives equal the matching
        // components of dPdx and dPdy: 0.01 for u in x and 0.22 for v in y.
        EXPECT_FEQ(0.01f, sg.dudx);
        EXPECT_FEQ(0.0f, sg.dvdx);
        EXPECT_FEQ(0.0f, sg.dudy);
        EXPECT_FEQ(0.22f, sg.dvdy);
    }

    TEST_CASE_F(InitializeGlobals_Again_KeepsTheGeometryAndUpdatesRayTypeSurfaceAreaAndClosures, Fixture)
    {
        prepare();
        const auto_release_ptr<ShaderGroup> emitter = make_group("emitter", "Ci = emission();");
        const ShadingPoint shading_point = make_hit(0.25f, 0.5f);
        const ObjectInstance* object_instance = m_assembly->object_instances().get_by_index(0);
        // The area is recorded for this pair of assembly instance and object instance, the same
        // pair the hit lies on, and before initialization looks it up.
        emitter->set_surface_area(m_assembly_instance, object_instance, 0.5f);

        shading_point.initialize_osl_shader_globals(*emitter, VisibilityFlags::CameraRay, nullptr);
        OSL::ShaderGlobals& sg = shading_point.get_osl_shader_globals();

        // Surface area is for emission only.
        EXPECT_EQ(0.0f, sg.surfacearea);

        // A marker no real hit on this triangle could give. If the second initialization computed
        // the geometry again, P would go back to (10.25, 0.5, 0).
        sg.P = OSL::Vec3(7.0f);
        // Any non-null address will do. It is never dereferenced and only shows that the next
        // initialization clears a stale tree.
        sg.Ci = reinterpret_cast<OSL::ClosureColor*>(&sg);

        shading_point.initialize_osl_shader_globals(*emitter, VisibilityFlags::LightRay, nullptr);

        EXPECT_EQ(Vector3f(7.0f), to_vector(sg.P));
        EXPECT_EQ(int(VisibilityFlags::LightRay), sg.raytype);
        // Both conditions now hold, a light ray and a group with emission closures, so the
        // recorded 0.5 comes through.
        EXPECT_EQ(0.5f, sg.surfacearea);
        EXPECT_TRUE(sg.Ci == nullptr);

        // A group without emission closures has no use for it.
        const auto_release_ptr<ShaderGroup> other = make_group("other", "Ci = diffuse(N);");
        // The area is recorded for this group too, so the zero below results from the lack of
        // emission closures and not from a missing entry.
        other->set_surface_area(m_assembly_instance, object_instance, 0.5f);
        shading_point.initialize_osl_shader_globals(*other, VisibilityFlags::LightRay, nullptr);
        EXPECT_EQ(0.0f, sg.surfacearea);
    }
}

TEST_SUITE(Renderer_Kernel_Shading_ShadingPoint_OSLObjectTransformInfo)
{
    using namespace foundation;
    using namespace renderer;
    using namespace shading_point_osl_test;

    // OSL carries the object transform as an opaque pointer, so it has to be cast back to the type
    // that was stored. Valid only after the globals have been initialized; before that the pointer
    // is not set up.
    const ShadingPoint::OSLObjectTransformInfo& transform_info_of(const ShadingPoint& shading_point)
    {
        return *static_cast<const ShadingPoint::OSLObjectTransformInfo*>(shading_point.get_osl_shader_globals().object2common);
    }

    // The library's matrix of OSL's layout.
    Matrix4d from_osl_layout(const Matrix4f& m)
    {
        // OSL multiplies row vectors and keeps the translation in the bottom row, while the
        // library uses column vectors with the translation in the last column. Transposing
        // converts one to the other.
        return Matrix4d(transpose(m));
    }

    // Scale and translation differ from identity so that a wrong order of the two transforms gives
    // a different result. With the assembly offset applied first, the origin would land at x = 2 *
    // 10 + 1 = 21 instead of 11.
    struct ScaledInstanceFixture
      : public Fixture
    {
        ScaledInstanceFixture()
          : Fixture(scene_test::make_scaling_and_translation(2.0, Vector3d(1.0, 2.0, 3.0)))
        {
        }

        // The caller owns the point and the group, because the returned reference is reached
        // through the point's globals and must not outlive them. Changes to the assembly
        // instance's transform keys are made before this call, since it prepares the scene.
        const ShadingPoint::OSLObjectTransformInfo& prepare_and_hit(ShadingPoint& shading_point, auto_release_ptr<ShaderGroup>& group)
        {
            prepare();
            group = make_group("group", "Ci = diffuse(N);");
            // Assign first and initialize afterwards: the globals store the address of the point
            // they were filled for.
            shading_point = make_hit(0.25f, 0.5f);
            shading_point.initialize_osl_shader_globals(*group, VisibilityFlags::CameraRay, nullptr);
            return transform_info_of(shading_point);
        }
    };

    TEST_CASE_F(Transforms_ApplyTheObjectInstanceAndThenTheAssemblyInstanceInOSLsLayout, ScaledInstanceFixture)
    {
        // Adds a second key at time 1 to the one that holds the offset of 10 in x, so the instance
        // moves from x = 10 to x = 20.
        m_assembly_instance->transform_sequence().set_transform(
            1.0f, scene_test::make_scaling_and_translation(1.0, Vector3d(20.0, 0.0, 0.0)));

        ShadingPoint shading_point;
        auto_release_ptr<ShaderGroup> group;
        const ShadingPoint::OSLObjectTransformInfo& info = prepare_and_hit(shading_point, group);

        EXPECT_TRUE(info.is_animated());

        // The object's origin goes to (1, 2, 3), then by the earliest key's (10, 0, 0).
        const Matrix4f m = info.get_transform();
        // Read in OSL's layout without transposing, so the translation is found in row 3: 1 + 10 =
        // 11 in x.
        EXPECT_FEQ(11.0f, m(3, 0));
        EXPECT_FEQ(2.0f, m(3, 1));
        EXPECT_FEQ(3.0f, m(3, 2));
        EXPECT_FEQ(2.0f, m(0, 0));

        const Matrix4d at_half = from_osl_layout(info.get_transform(0.5f));
        // Halfway between the keys the assembly offset is 15, and the object's own translation
        // adds 1, giving 16. The scale has no effect on the origin.
        EXPECT_FEQ(Vector3d(16.0, 2.0, 3.0), Transformd(at_half).point_to_parent(Vector3d(0.0)));
        EXPECT_FEQ(Vector3d(0.0), Transformd(from_osl_layout(info.get_inverse_transform(0.5f))).point_to_parent(Vector3d(16.0, 2.0, 3.0)));

        // A time past the last key is held at that key rather than extrapolated: 20 + 1 = 21,
        // where continuing the motion would give 41.
        const Matrix4d at_end = from_osl_layout(info.get_transform(3.0f));
        EXPECT_FEQ(Vector3d(21.0, 2.0, 3.0), Transformd(at_end).point_to_parent(Vector3d(0.0)));

        // Both calls without a time must use the same key, or their product would not be the
        // identity.
        EXPECT_FEQ(Matrix4d::make_identity(), from_osl_layout(info.get_inverse_transform()) * from_osl_layout(info.get_transform()));
    }

    TEST_CASE_F(Transforms_GivenNoAssemblyInstanceKeys_AreTheObjectInstanceTransformAlone, ScaledInstanceFixture)
    {
        // An empty sequence counts as the identity, so even the scene's usual offset of 10 drops
        // out of the result.
        m_assembly_instance->transform_sequence().clear();

        ShadingPoint shading_point;
        auto_release_ptr<ShaderGroup> group;
        const ShadingPoint::OSLObjectTransformInfo& info = prepare_and_hit(shading_point, group);

        EXPECT_FALSE(info.is_animated());

        const Matrix4d expected = scene_test::make_scaling_and_translation(2.0, Vector3d(1.0, 2.0, 3.0)).get_local_to_parent();
        EXPECT_FEQ(expected, from_osl_layout(info.get_transform()));
        // Asking for a time makes no difference when there are no keys to interpolate.
        EXPECT_FEQ(expected, from_osl_layout(info.get_transform(0.5f)));
    }

    TEST_CASE_F(Transforms_GivenIdentityObjectInstance_AreTheAssemblyInstanceTransformAndItsInverse, Fixture)
    {
        prepare();
        const auto_release_ptr<ShaderGroup> group = make_group("group", "Ci = diffuse(N);");
        const ShadingPoint shading_point = make_hit(0.25f, 0.5f);
        shading_point.initialize_osl_shader_globals(*group, VisibilityFlags::CameraRay, nullptr);
        const ShadingPoint::OSLObjectTransformInfo& info = transform_info_of(shading_point);

        // With an identity object instance the product of the two transforms reduces to this one,
        // a pure translation by the scene's offset.
        const Transformd assembly_instance_transform = scene_test::make_scaling_and_translation(1.0, m_offset);
        EXPECT_FEQ(assembly_instance_transform.get_local_to_parent(), from_osl_layout(info.get_transform(0.25f)));
        EXPECT_FEQ(assembly_instance_transform.get_parent_to_local(), from_osl_layout(info.get_inverse_transform(0.25f)));
    }
}

TEST_SUITE(Renderer_Kernel_Shading_ShadingPointBuilder)
{
    using namespace foundation;
    using namespace renderer;
    using namespace shading_point_osl_test;

    // The values are deliberately inconsistent with one another, so that a getter which recomputed
    // its result instead of returning the stored one would be noticed.
    TEST_CASE(Setters_StoreTheHitRecordAndMarkTheCachedQuantitiesTheyStore)
    {
        ShadingPoint shading_point;
        ShadingPointBuilder builder(shading_point);

        const ShadingRay ray(Vector3d(0.0, 0.0, 3.0), Vector3d(0.0, 0.0, -1.0), 0.0, 10.0, ShadingRay::Time());
        const Basis3d basis(Vector3d(0.0, 0.0, 1.0));

        builder.set_ray(ray);
        builder.set_primitive_type(ShadingPoint::PrimitiveTriangle);
        builder.set_distance(3.0);
        builder.set_bary(Vector2f(0.1f, 0.2f));
        // The ray starts at z = 3 and runs down for a distance of 3, which would put the hit at z
        // = 0; the stored 0.5 can therefore only come from this setter.
        builder.set_point(Vector3d(0.0, 0.0, 0.5));
        builder.set_geometric_normal(Vector3d(0.0, 0.0, 1.0));
        // The stored normal must come back as +z even on the back side: it is taken as already
        // final and not flipped again.
        builder.set_side(ObjectInstance::BackSide);
        builder.set_shading_basis(basis);
        builder.set_uvs(Vector2f(0.3f, 0.4f));

        EXPECT_TRUE(shading_point.hit_surface());
        EXPECT_EQ(3.0, shading_point.get_distance());
        EXPECT_EQ(ray.m_org, shading_point.get_ray().m_org);
        EXPECT_EQ(Vector2f(0.1f, 0.2f), shading_point.get_bary());

        // The stored values are read back, not computed from the ray.
        EXPECT_EQ(Vector3d(0.0, 0.0, 0.5), shading_point.get_point());
        EXPECT_EQ(Vector3d(0.0, 0.0, 1.0), shading_point.get_geometric_normal());
        EXPECT_EQ(basis.get_tangent_u(), shading_point.get_shading_basis().get_tangent_u());
        EXPECT_EQ(Vector2f(0.3f, 0.4f), shading_point.get_uv(0));
    }

    TEST_CASE_F(SetGeometricNormal_LeavesTheShadingNormalToBeComputedOnDemand, Fixture)
    {
        prepare();
        ShadingPoint shading_point = make_hit(0.25f, 0.5f, false);

        ShadingPointBuilder builder(shading_point);
        // Replaced before the shading normal is asked for in this test. The +y direction is unlike
        // either face of the triangle, so a shading normal derived from it could not pass for -z.
        builder.set_geometric_normal(Vector3d(0.0, 1.0, 0.0));
        EXPECT_EQ(Vector3d(0.0, 1.0, 0.0), shading_point.get_geometric_normal());

        // The shading basis comes from the triangle, seen from below.
        EXPECT_FEQ(Vector3d(0.0, 0.0, -1.0), shading_point.get_shading_normal());
    }

    TEST_CASE(Poison_OverwritesMembersWithPatternsThatShowMisuse)
    {
        ShadingPoint shading_point;
        always_poison(shading_point);

        // Comparisons are made on bits. In floating-point members the pattern sets the whole
        // exponent and a nonzero mantissa, which is a NaN that spreads through later arithmetic.
        EXPECT_EQ(0x7FFFFFFFFFFFFFFFull, bits_of(shading_point.get_distance()));
        EXPECT_EQ(0x7FFFFFFFFFFFFFFFull, bits_of(shading_point.get_ray().m_org[1]));
        EXPECT_EQ(0x7FFFFFFFull, bits_of(shading_point.get_bary()[0]));
        EXPECT_EQ(0x7FFFFFFFull, bits_of(shading_point.get_ray().m_min_roughness));
        EXPECT_EQ(0xADADADADull, bits_of(shading_point.get_primitive_type()));
        EXPECT_EQ(0xADADADADull, bits_of(shading_point.get_ray().m_flags));
        // A 16-bit member takes two bytes of the integer pattern; bits_of leaves the remaining
        // bytes zero.
        EXPECT_EQ(0xADADull, bits_of(shading_point.get_ray().m_depth));
        // Poisoning has to reach nested data as well, here the fourth entry of the ray's media and
        // below it the OSL globals. The pointer pattern fills eight bytes, so these two checks
        // assume 64-bit pointers.
        EXPECT_EQ(0xDEADBEEFDEADBEEFull, bits_of(shading_point.get_ray().m_media[3].m_material));
        EXPECT_EQ(0xDEADBEEFDEADBEEFull, bits_of(shading_point.get_osl_shader_globals().Ci));
        EXPECT_EQ(0x7FFFFFFFull, bits_of(shading_point.get_osl_shader_globals().N.y));
        EXPECT_EQ(0xADADADADull, bits_of(shading_point.get_osl_shader_globals().raytype));
    }
}

TEST_SUITE(Renderer_Kernel_Shading_OSLShaderGroupExec)
{
    using namespace foundation;
    using namespace renderer;
    using namespace shading_point_osl_test;

    // Does the preparation in its constructor, so tests using it must not need the scene changed
    // beforehand. One point is shared by the runs within a test, which also exercises initializing
    // the same globals repeatedly.
    struct ExecFixture
      : public Fixture
    {
        auto_release_ptr<ShaderGroup>       m_group;
        ShadingPoint                        m_shading_point;

        // A group whose tree holds transparency of luminance 0.25.
        ExecFixture()
        {
            prepare();
            m_group = make_group("group", "Ci = 0.25 * transparent();");
            m_shading_point = make_hit(0.25f, 0.5f);
        }

        const OSL::ShaderGlobals& globals() const
        {
            return m_shading_point.get_osl_shader_globals();
        }
    };

    TEST_CASE_F(Operations_RunTheGroupWithTheRayTypeOfTheirPurposeAndLeaveItsTree, ExecFixture)
    {
        const OSLShaderGroupExec& exec = services().get().get_osl_shader_group_exec();

        // Pairs an operation with the ray type it must show to the shader. The listed operations
        // share one signature, which lets a single member pointer type hold them.
        struct Row
        {
            void (OSLShaderGroupExec::*m_operation)(const ShaderGroup&, const ShadingPoint&) const;
            VisibilityFlags::Type m_ray_type;
        };

        const Row Rows[] =
        {
            { &OSLShaderGroupExec::execute_shading, VisibilityFlags::CameraRay },
            { &OSLShaderGroupExec::execute_subsurface, VisibilityFlags::SubsurfaceRay },
            { &OSLShaderGroupExec::execute_transparency_and_matte, VisibilityFlags::TransparencyRay },
            { &OSLShaderGroupExec::execute_emission, VisibilityFlags::LightRay },
            { &OSLShaderGroupExec::execute_npr, VisibilityFlags::NPRRay }
        };

        for (const Row& row : Rows)
        {
            (exec.*row.m_operation)(*m_group, m_shading_point);
            // The point is reused from row to row, so a call that failed to update the ray type
            // would leave the previous row's value here.
            EXPECT_EQ(int(row.m_ray_type), globals().raytype);
            Alpha alpha;
            // Reads the tree that the run left in Ci: opacity is one minus the transparency, 1 -
            // 0.25 = 0.75. This also shows that the tree is still usable after the call has
            // returned.
            process_transparency_tree(globals().Ci, alpha);
            EXPECT_FEQ(0.75f, alpha[0]);
        }
    }

    TEST_CASE_F(ExecuteTransparencyAndShadow_ReduceTheTreeToItsOpacity, ExecFixture)
    {
        const OSLShaderGroupExec& exec = services().get().get_osl_shader_group_exec();

        Alpha alpha;
        exec.execute_transparency(*m_group, m_shading_point, alpha);
        EXPECT_FEQ(0.75f, alpha[0]);
        EXPECT_EQ(int(VisibilityFlags::TransparencyRay), globals().raytype);

        // Same shader and same opacity as before; what tells the two operations apart is the ray
        // type the shader sees.
        exec.execute_shadow(*m_group, m_shading_point, alpha);
        EXPECT_FEQ(0.75f, alpha[0]);
        EXPECT_EQ(int(VisibilityFlags::ShadowRay), globals().raytype);

        // No transparent closure: opaque.
        const auto_release_ptr<ShaderGroup> opaque = make_group("opaque", "Ci = diffuse(N);");
        // Run with the alpha still at 0.75, so the result of one shows that the value is
        // overwritten and not left alone when the tree has nothing transparent.
        exec.execute_shadow(*opaque, m_shading_point, alpha);
        EXPECT_EQ(1.0f, alpha[0]);
    }

    TEST_CASE_F(ExecuteBackground_ReturnsTheBackgroundColourOfTheTree, ExecFixture)
    {
        const auto_release_ptr<ShaderGroup> background =
            make_group("background", "Ci = color(0.2, 0.3, 0.4) * background();");

        // A background is looked up by direction alone, with no shading point. The closure's
        // weight is returned unchanged, hence the exact comparison.
        EXPECT_EQ(
            Color3f(0.2f, 0.3f, 0.4f),
            services().get().get_osl_shader_group_exec().execute_background(*background, Vector3f(0.0f, 1.0f, 0.0f)));
    }
}

TEST_SUITE(Renderer_Kernel_Shading_ShadingContext)
{
    using namespace foundation;
    using namespace renderer;
    using namespace shading_point_osl_test;

    TEST_CASE_F(ExecuteOSLBackground_ConvertsTheColourInTheThreadsSpectrumMode, Fixture)
    {
        prepare();
        const auto_release_ptr<ShaderGroup> group =
            make_group("background", "Ci = color(0.5, -0.25, 0.25) * background();");

        {
            // In RGB mode the colour as it is, negative channel included.
            DynamicSpectrum31f value;
            services().get().execute_osl_background(*group, Vector3f(0.0f, 1.0f, 0.0f), value);
            EXPECT_EQ(0.5f, value[0]);
            EXPECT_EQ(-0.25f, value[1]);
            EXPECT_EQ(0.25f, value[2]);
        }

        {
            // In spectral mode a reflectance with no negative band.
            const source_test::ScopedSpectrumMode spectral(DynamicSpectrumMode::Spectral);

            DynamicSpectrum31f value;
            services().get().execute_osl_background(*group, Vector3f(0.0f, 1.0f, 0.0f), value);

            bool non_negative = true;
            for (std::size_t i = 0; i < 31; ++i)
                non_negative = non_negative && value[i] >= 0.0f;

            EXPECT_TRUE(non_negative);
            // The bound comes first in this macro: the last band must be above zero. Without this
            // an all-zero spectrum would satisfy the loop above.
            EXPECT_GT(0.0f, value[30]);
        }
    }

    TEST_CASE_F(ChooseBSDFClosureShadingBasis_TakesTheBasisOfTheClosureChosenByTheSecondSample, Fixture)
    {
        prepare();

        // Equal weights split the sample range in half, so 0.2 falls to the diffuse closure and
        // 0.7 to the sheen closure. Their normals differ to make the choice visible, and (0, 2, 1)
        // also shows that the normal is normalized.
        const auto_release_ptr<ShaderGroup> two_closures =
            make_group("two", "Ci = 0.5 * diffuse(vector(1, 0, 0)) + 0.5 * lw_sheen(vector(0, 2, 1));");
        const auto_release_ptr<ShaderGroup> emitter = make_group("emitter", "Ci = emission();");

        const Vector3d hit_normal = make_hit(0.25f, 0.5f).get_shading_basis().get_normal();

        struct Row
        {
            float               m_s;
            const ShaderGroup*  m_group;
            Vector3d            m_normal;
        };

        const Row Rows[] =
        {
            { 0.2f, two_closures.get(), Vector3d(1.0, 0.0, 0.0) },
            { 0.7f, two_closures.get(), normalize(Vector3d(0.0, 2.0, 1.0)) },
            // Without BSDF closures the basis stays.
            { 0.2f, emitter.get(), hit_normal }
        };

        for (const Row& row : Rows)
        {
            // A new hit for each row, because choosing a closure replaces the point's shading
            // basis and would carry over into the next row.
            ShadingPoint point = make_hit(0.25f, 0.5f);
            // The choice works on the closure tree in the point's globals, so the group has to be
            // executed first.
            services().get().execute_osl_shading(*row.m_group, point);

            // The first sample is not used.
            services().get().choose_bsdf_closure_shading_basis(point, Vector2f(0.9f, row.m_s));
            // The closure's basis is single precision.
            EXPECT_FEQ(Vector3f(row.m_normal), Vector3f(point.get_shading_basis().get_normal()));
        }
    }

    TEST_CASE_F(ExecuteOSLBump_TakesASubsurfaceClosuresBasisBelowOneHalfAndABSDFClosuresOtherwise, Fixture)
    {
        prepare();

        const auto_release_ptr<ShaderGroup> with_subsurface =
            make_group(
                "with_subsurface",
                "Ci = lw_subsurface(\"gaussian\", vector(1, 0, 0), 0.5, 0.1, 1.3) + 0.5 * diffuse(vector(0, 2, 1));");
        const auto_release_ptr<ShaderGroup> without_subsurface =
            make_group("without_subsurface", "Ci = 0.5 * diffuse(vector(0, 2, 1));");
        // The weight is known only when the shader runs: the group has subsurface closures.
        const auto_release_ptr<ShaderGroup> all_dropped =
            make_group(
                "all_dropped",
                "float w = u > 2 ? 1 : 0; "
                "Ci = w * lw_subsurface(\"gaussian\", vector(1, 0, 0), 0.5, 0.1, 1.3) + 0.5 * diffuse(vector(0, 2, 1));");
        // The last row relies on this. If the group had been found to have no subsurface closures,
        // 0.2 would lead to the diffuse normal, as it does for the group without them, and the row
        // would test something else.
        ASSERT_TRUE(all_dropped->has_subsurface_closures());

        const Vector3d hit_normal = make_hit(0.25f, 0.5f).get_shading_basis().get_normal();
        const Vector3d subsurface_normal(1.0, 0.0, 0.0);
        const Vector3d diffuse_normal = normalize(Vector3d(0.0, 2.0, 1.0));

        // The first component of the sample decides between the subsurface and the BSDF pass; with
        // a single closure in each, the second component has no choice left to make.
        struct Row
        {
            const ShaderGroup*  m_group;
            Vector2f            m_s;
            Vector3d            m_normal;
        };

        const Row Rows[] =
        {
            { with_subsurface.get(), Vector2f(0.2f, 0.3f), subsurface_normal },
            // The subsurface pass is taken strictly below one half.
            { with_subsurface.get(), Vector2f(0.5f, 0.3f), diffuse_normal },
            { without_subsurface.get(), Vector2f(0.2f, 0.3f), diffuse_normal },
            // Subsurface closures of no weight leave the basis.
            { all_dropped.get(), Vector2f(0.2f, 0.3f), hit_normal }
        };

        for (const Row& row : Rows)
        {
            ShadingPoint point = make_hit(0.25f, 0.5f);
            services().get().execute_osl_bump(*row.m_group, point, row.m_s);
            EXPECT_FEQ(Vector3f(row.m_normal), Vector3f(point.get_shading_basis().get_normal()));
        }
    }

    TEST_CASE_F(Accessors_HandOutTheThreadsServices, Fixture)
    {
        prepare();
        const ShadingContext& context = services().get();

        // Addresses are compared, since the context must hand out the very objects of this thread
        // and not equal copies of them.
        EXPECT_EQ(&services().get_texture_cache(), &context.get_texture_cache());
        EXPECT_EQ(&services().get_arena(), &context.get_arena());
        EXPECT_EQ(&services().get_intersector(), &context.get_intersector());
        EXPECT_EQ(&services().get_shading_system(), &context.get_osl_shading_system());
        // The group executor and the context must share one OSL shading context; these getters
        // return pointers, so they are compared directly.
        EXPECT_EQ(context.get_osl_shader_group_exec().get_osl_shading_context(), context.get_osl_shading_context());
        EXPECT_EQ(0.001f, context.get_transparency_threshold());
        EXPECT_EQ(1000, context.get_max_iterations());
    }
}
