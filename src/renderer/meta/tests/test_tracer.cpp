/*
 * Traces rays along the x axis through small scenes of square planes and checks what the Tracer
 * reports: whether a surface stops the ray, where, and how much light gets through. Scene classes
 * build the world in their constructors, StaticTestSceneContext then prepares it for rendering,
 * Fixture adds the per-thread tracing objects, and Case wraps the tracer calls. This order is
 * carried by the inheritance chain, so a scene must be complete when its constructor ends.
 * FixtureParams pairs each scene with Embree on or off, and the CHECK macros compare results with
 * shared expected values, so both intersection paths meet the same demands.
 */
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/surfaceshader/constantsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <limits>

TEST_SUITE(Renderer_Kernel_Lighting_Tracer)
{
    using namespace foundation;
    using namespace renderer;

    // The world shared by all scenes: a camera, a frame, and one assembly holding two materials
    // and a plane object. The plane cannot be hit until a derived constructor places an instance
    // of it, so this class alone describes an empty scene.
    class SceneBase
      : public TestSceneBase
    {
      public:
        Assembly&           m_assembly;
        AssemblyInstance&   m_assembly_instance;

        // The initializers do real work: create_assembly() also adds the camera and the frame. The
        // members are initialized in declaration order after TestSceneBase, so the scene exists by
        // then, and the body can already rely on m_assembly.
        SceneBase()
          : m_assembly(create_assembly(m_scene))
          , m_assembly_instance(create_assembly_instance(m_scene))
        {
            // These entities refer to each other by name, from material to surface shader to
            // color, so a renamed entity must be changed in each place that mentions it.
            create_color("white", Color4f(1.0f));
            create_constant_surface_shader("constant_white_surface_shader", "white");
            create_material("opaque_material", "constant_white_surface_shader", 1.0f);
            create_material("transparent_material", "constant_white_surface_shader", 0.5f);
            create_plane_object();
        }

        // Places the shared plane at the given position. Several instances can use the same
        // geometry with different materials, which is how the scenes mix opaque and transparent
        // planes.
        void create_plane_object_instance(
            const char*         name,
            const Vector3d&     position,
            const char*         material_name,
            const ParamArray&   params = ParamArray())
        {
            StringDictionary mappings;
            // The key must match the material slot name that create_plane_object() gives the mesh.
            // The same map is passed for the front and back sides, so a plane acts alike for rays
            // travelling towards +x and towards -x.
            mappings.insert("material", material_name);

            m_assembly.object_instances().insert(
                ObjectInstanceFactory::create(
                    name,
                    params,
                    "plane",
                    Transformd(Matrix4d::make_translation(position)),
                    mappings,
                    mappings));
        }

      private:
        Assembly& create_assembly(Scene& scene)
        {
            // The project gets a complete camera, and the frame below refers to it by name, but
            // the rays in these tests are built by hand and do not come from it.
            ParamArray camera_params;
            camera_params.insert("film_width", "0.025");
            camera_params.insert("film_height", "0.025");
            camera_params.insert("focal_length", "0.035");
            scene.cameras().insert(PinholeCameraFactory().create("camera", camera_params));

            ParamArray frame_params;
            frame_params.insert("resolution", "512 512");
            frame_params.insert("camera", "camera");
            m_project.set_frame(FrameFactory::create("frame", frame_params));

            scene.assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
            // The insertion hands the new assembly over to the container, so the reference is
            // fetched back by name. It stays usable because the scene keeps the assembly.
            return *scene.assemblies().get_by_name("assembly");
        }

        AssemblyInstance& create_assembly_instance(Scene& scene)
        {
            scene.assembly_instances().insert(
                AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
            return *scene.assembly_instances().get_by_name("assembly_inst");
        }

        void create_color(const char* name, const Color4f& color)
        {
            ParamArray params;
            params.insert("color_space", "linear_rgb");

            // Color and alpha go into separate arrays: the first three components are the RGB
            // values, the fourth becomes a one-element alpha array.
            FloatArray values;
            values.push_back(color[0]);
            values.push_back(color[1]);
            values.push_back(color[2]);

            FloatArray alpha;
            alpha.push_back(color[3]);

            m_assembly.colors().insert(ColorEntityFactory::create(name, params, values, alpha));
        }

        void create_constant_surface_shader(const char* name, const char* color_name)
        {
            ParamArray params;
            params.insert("color", color_name);
            m_assembly.surface_shaders().insert(ConstantSurfaceShaderFactory().create(name, params));
        }

        void create_material(const char* name, const char* surface_shader_name, const float alpha)
        {
            ParamArray params;
            params.insert("surface_shader", surface_shader_name);
            // The alpha is passed as text. A value of 0.5 lets half of the light through a plane,
            // and 1.0 stops it completely; the expected transmissions below rest on this.
            params.insert("alpha_map", to_string(alpha));
            m_assembly.materials().insert(GenericMaterialFactory().create(name, params));
        }

        // Builds a unit square in the plane x = 0, with y and z from -0.5 to 0.5 and a normal
        // towards -x, facing rays that start at the origin. An instance's x translation is
        // therefore the x at which the test rays meet it.
        void create_plane_object()
        {
            auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("plane", ParamArray());
            mesh->push_vertex(Vector3f(0.0f, -0.5f, -0.5f));
            mesh->push_vertex(Vector3f(0.0f, 0.5f, -0.5f));
            mesh->push_vertex(Vector3f(0.0f, 0.5f, 0.5f));
            mesh->push_vertex(Vector3f(0.0f, -0.5f, 0.5f));
            mesh->push_vertex_normal(Vector3f(-1.0f, 0.0f, 0.0f));
            // Both triangles share the diagonal from vertex 0 to vertex 2, and the test rays, at y
            // = z = 0, pass exactly through it. A transmission of 0.5 behind a transparent plane
            // thus also shows that it was counted once; counting both triangles would give 0.25.
            mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0));
            mesh->push_triangle(Triangle(2, 3, 0, 0, 0, 0, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0));
            mesh->push_material_slot("material");
            // Ownership moves from the mesh pointer to a pointer of the base type, which is what
            // the object container takes.
            m_assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));
        }
    };

    // Adds no object instance, so rays meet nothing although the assembly contains the plane
    // object.
    class EmptyScene
      : public SceneBase
    {
    };

    // One plane at x = 2 that stops rays, giving a hit in full traces and zero transmission in
    // simple ones.
    class SceneWithSingleOpaqueOccluder
      : public SceneBase
    {
      public:
        SceneWithSingleOpaqueOccluder()
        {
            create_plane_object_instance("plane_inst", Vector3d(2.0, 0.0, 0.0), "opaque_material");
        }
    };

    // The same plane at x = 2 with alpha 0.5. Rays go on through it and leave the scene with half
    // of their transmission.
    class SceneWithSingleTransparentOccluder
      : public SceneBase
    {
      public:
        SceneWithSingleTransparentOccluder()
        {
            create_plane_object_instance("plane_inst", Vector3d(2.0, 0.0, 0.0), "transparent_material");
        }
    };

    // The half-transparent plane at x = 2 comes first and the opaque one at x = 4 second, so a
    // full trace passes the first and stops at the second. The transparent material also makes
    // this a scene for standard rather than probe tracing.
    class SceneWithTransparentThenOpaqueOccluders
      : public SceneBase
    {
      public:
        SceneWithTransparentThenOpaqueOccluders()
        {
            create_plane_object_instance("plane_inst1", Vector3d(2.0, 0.0, 0.0), "transparent_material");
            create_plane_object_instance("plane_inst2", Vector3d(4.0, 0.0, 0.0), "opaque_material");
        }
    };

    // With only opaque planes placed, at x = 2 and x = 4, this scene is used for the probe tracing
    // cases and for visibility measured from one plane to the other.
    class SceneWithTwoOpaqueOccluders
      : public SceneBase
    {
      public:
        SceneWithTwoOpaqueOccluders()
        {
            create_plane_object_instance("plane_inst1", Vector3d(2.0, 0.0, 0.0), "opaque_material");
            create_plane_object_instance("plane_inst2", Vector3d(4.0, 0.0, 0.0), "opaque_material");
        }
    };

    // The base constructor has already placed the planes at x = 2 and x = 4. Scaling the whole
    // assembly instance by 0.5 moves them to x = 1 and x = 2 in world space, so a tracer that
    // mixed up assembly and world distances would give wrong answers here.
    class SceneWithTwoOpaqueOccludersAndScaledAssemblyInstance
      : public SceneWithTwoOpaqueOccluders
    {
      public:
        SceneWithTwoOpaqueOccludersAndScaledAssemblyInstance()
        {
            m_assembly_instance.transform_sequence().set_transform(
                0.0f,
                Transformd(Matrix4d::make_scaling(Vector3d(0.5))));
        }
    };

    // Bundles the scene type and the Embree flag into one type, so that the fixture templates need
    // a single parameter.
    template <typename Scene, bool UseEmbree>
    struct FixtureParams
    {
        typedef Scene SceneType;
        static constexpr bool Embree = UseEmbree;
    };

    // The scene with its inputs bound and its render and frame begun.
    template <typename Scene>
    class StaticTestSceneContext
      : public Scene
    {
      public:
        // The Scene base is fully constructed before this member is initialized, so the context
        // sees all instances and transforms. It is also destroyed first, while the scene still
        // exists.
        StaticTestSceneContext()
          : m_scene_context(*this)
        {
        }

      private:
        TestSceneContext m_scene_context;
    };

    // Adds what a render thread needs to trace. The base class depends on a template parameter, so
    // inherited members have to be reached through this->.
    template <typename Params>
    class Fixture
      : public StaticTestSceneContext<typename Params::SceneType>
    {
      public:
        // Must stay declared before the three references below: they are taken from it, and
        // members are initialized in declaration order.
        shading_context_test::ThreadContext m_thread;
        const ShadingContext&               m_shading_context;
        const Intersector&                  m_intersector;
        Tracer&                             m_tracer;

        Fixture()
          : m_thread(this->m_project)
          , m_shading_context(m_thread.get())
          , m_intersector(m_thread.get_intersector())
          , m_tracer(m_shading_context.get_tracer())
        {
            // Selects the intersection path before a test body can trace its first ray.
            m_thread.update_trace_context(Params::Embree);
        }
    };

    // Starts at the origin with no far limit. The direction has unit length, so the distance to a
    // hit equals its x coordinate: 2.0 for a plane at x = 2.
    ShadingRay make_ray_along_x()
    {
        return
            ShadingRay(
                Vector3d(0.0),
                Vector3d(1.0, 0.0, 0.0),
                0.0,
                std::numeric_limits<double>::max(),
                ShadingRay::Time(),
                VisibilityFlags::ShadowRay,
                0);
    }

    // Exact comparison, meant for values that are assigned rather than computed, such as 0, 1 or
    // the -1 marker in segment_visibility(). Only the bands in use under the current spectrum mode
    // are read, and a NaN band counts as different.
    bool all_bands_equal(const DynamicSpectrum31f& s, const float value)
    {
        for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
        {
            if (!(s[i] == value))
                return false;
        }
        return true;
    }

    // The tolerant counterpart of all_bands_equal(), for transmissions that come out of alpha
    // arithmetic.
    bool all_bands_near(const DynamicSpectrum31f& s, const float value)
    {
        for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
        {
            if (!feq(s[i], value, 1.0e-6f))
                return false;
        }
        return true;
    }

    // What a full trace reports: whether it stopped on a surface, where, at which
    // distance, and the transmission in front of that point.
    struct Outcome
    {
        // The point and the distance are filled in only when this is true; after a miss they must
        // not be read.
        bool                m_hit;
        Vector3d            m_point;
        double              m_distance;
        DynamicSpectrum31f  m_transmission;
    };

    // The expected side of a full trace. Hits lie on the x axis, so one coordinate is enough, and
    // it is ignored when no hit is expected.
    struct Expected
    {
        bool    m_hit;
        double  m_x;
        float   m_transmission;
    };

    // Wraps the tracer calls so that each test is a single expression. The full variants return an
    // Outcome with the hit, while the simple ones reduce everything to a transmission in which a
    // blocking surface counts as zero.
    template <typename Params>
    class Case
      : public Fixture<Params>
    {
      public:
        static constexpr bool UsesEmbree = Params::Embree;

        Outcome trace_full()
        {
            Outcome outcome;
            // do_trace() writes the transmission straight into the outcome and returns the point
            // where the ray ended, from which report() copies the rest.
            report(this->m_tracer.do_trace(this->m_shading_context, make_ray_along_x(), outcome.m_transmission, nullptr), outcome);
            return outcome;
        }

        DynamicSpectrum31f trace_simple()
        {
            DynamicSpectrum31f transmission;
            // A probe only answers whether something is in the way, so its result becomes 0 or 1.
            // That is enough when there is no partial transparency to accumulate.
            if (this->m_tracer.is_probe_tracing())
                transmission.set(this->m_intersector.trace_probe(make_ray_along_x(), nullptr) ? 0.0f : 1.0f);
            else
            {
                const ShadingPoint& shading_point =
                    this->m_tracer.do_trace(this->m_shading_context, make_ray_along_x(), transmission, nullptr);
                // do_trace() reports the transmission in front of the surface it stopped on. With
                // the transparent plane followed by the opaque one that is 0.5, which has to
                // become 0 because the light does not get past the second plane.
                if (shading_point.hit_surface())
                    transmission.set(0.0f);
            }
            return transmission;
        }

        Outcome trace_between_full(const Vector3d& target)
        {
            // The target must differ from the origin, since the direction is obtained by dividing
            // by this distance.
            const double d = norm(target);
            // The range is shortened at both ends so that surfaces lying on the end points are not
            // hit. For a target at x = 4 the ray stops at 3.999996 and misses the plane there; for
            // x = 5 it runs to 4.999995 and finds it.
            const ShadingRay ray(
                Vector3d(0.0), target / d, d * 1.0e-6, d * 0.999999,
                ShadingRay::Time(), VisibilityFlags::ShadowRay, 1);

            Outcome outcome;
            report(this->m_tracer.do_trace_between(this->m_shading_context, target, ray, outcome.m_transmission, nullptr), outcome);
            return outcome;
        }

        // Unlike trace_between_full(), this leaves building the ray to the tracer and passes just
        // the two end points.
        DynamicSpectrum31f trace_between_simple(const Vector3d& target)
        {
            DynamicSpectrum31f transmission;
            this->m_tracer.trace_between_simple(
                this->m_shading_context, Vector3d(0.0), target, ShadingRay::Time(),
                VisibilityFlags::ShadowRay, 0, transmission);
            return transmission;
        }

        // The first plane hit along +x, then the visibility from it to the target.
        Outcome visibility_between_occluders(const Vector3d& target)
        {
            // Kept apart from the outcome's transmission, which is meant to describe only the
            // stretch from the first plane to the target.
            DynamicSpectrum31f first;
            const ShadingPoint& parent_shading_point =
                this->m_tracer.do_trace(this->m_shading_context, make_ray_along_x(), first, nullptr);

            Outcome outcome;
            report(parent_shading_point, outcome);
            // Without a first plane there is no point to start from, so the outcome is returned as
            // a miss and its transmission has no meaning.
            if (outcome.m_hit)
            {
                this->m_tracer.trace_between_simple(
                    this->m_shading_context, parent_shading_point, target, VisibilityFlags::ShadowRay, outcome.m_transmission);
            }
            return outcome;
        }

        // From the first surface hit along +x from the start, what trace_between_segment()
        // answers for the target; whether that agrees with the transmission that
        // trace_between_simple() gives from the same point goes into agrees.
        Tracer::Visibility segment_visibility(const Vector3d& start, const Vector3d& target, bool& agrees)
        {
            ShadingRay ray = make_ray_along_x();
            ray.m_org = start;
            ShadingPoint origin;
            // Uses the intersector directly, so the nearest surface counts even if it is
            // transparent. Starting from x = 0 in the transparent-then-opaque scene this gives the
            // plane at x = 2, where do_trace() would go on to x = 4.
            this->m_intersector.trace(ray, origin);
            agrees = false;
            // Blocked is just a filler here. Since agrees stays false, the row fails even if it
            // expected Blocked, so a badly chosen start cannot pass unnoticed.
            if (!origin.hit_surface())
                return Tracer::Blocked;

            DynamicSpectrum31f simple;
            this->m_tracer.trace_between_simple(this->m_shading_context, origin, target, VisibilityFlags::ShadowRay, simple);

            // The segment is not normalized; its squared length is passed along with it. From the
            // plane at x = 2 to a target at x = 4 it is (2, 0, 0) with a squared length of 4.
            const Vector3d segment = target - origin.get_point();
            // The value -1 cannot be a real transmission, so finding it unchanged afterwards shows
            // that the call did not write to it.
            DynamicSpectrum31f transmission(-1.0f);
            const Tracer::Visibility visibility =
                this->m_tracer.trace_between_segment(
                    this->m_shading_context, origin, target, segment, square_norm(segment),
                    origin.get_ray(), VisibilityFlags::ShadowRay, transmission);

            // Only standard tracing writes the transmission, and only when attenuating.
            const bool probe = this->m_tracer.is_probe_tracing();
            switch (visibility)
            {
              // The simple trace must give exactly zero. The untouched marker is required only
              // with probe tracing; with standard tracing the transmission is not examined for
              // this answer.
              case Tracer::Blocked:
                agrees = all_bands_equal(simple, 0.0f) && (!probe || all_bands_equal(transmission, -1.0f));
                break;
              // Accepted only with probe tracing, where an open segment needs no transmission
              // value because it is known to be 1.
              case Tracer::Clear:
                agrees = probe && all_bands_equal(simple, 1.0f) && all_bands_equal(transmission, -1.0f);
                break;
              // With standard tracing this is also the answer for a segment with nothing in it,
              // such as the one from the plane at x = 4 back to x = 3. The transmission must match
              // the simple trace exactly, not just within a tolerance.
              case Tracer::Attenuated:
                agrees = !probe && transmission == simple;
                break;
            }
            return visibility;
        }

        // Positions and distances agree in single precision with Embree.
        bool same_point(const Outcome& outcome, const double x) const
        {
            // With Embree the expected x is rounded to float before comparing, so its own rounding
            // does not count as an error. The built-in path is held to the much tighter double
            // tolerance.
            return UsesEmbree
                ? feq(Vector3f(outcome.m_point), Vector3f(static_cast<float>(x), 0.0f, 0.0f), 1.0e-6f)
                : feq(outcome.m_point, Vector3d(x, 0.0, 0.0), 1.0e-14);
        }

        bool same_distance(const Outcome& outcome, const double d) const
        {
            return UsesEmbree
                ? feq(static_cast<float>(outcome.m_distance), static_cast<float>(d), 1.0e-6f)
                : feq(outcome.m_distance, d, 1.0e-14);
        }

      private:
        // The single place where a shading point is turned into an Outcome. After a miss it sets
        // only the flag, since there is no point or distance to copy.
        static void report(const ShadingPoint& shading_point, Outcome& outcome)
        {
            outcome.m_hit = shading_point.hit_surface();
            if (outcome.m_hit)
            {
                outcome.m_point = shading_point.get_point();
                outcome.m_distance = shading_point.get_distance();
            }
        }
    };

    // The aliases are needed as well as shorter: the comma between template arguments would split
    // the fixture name into two arguments of the TEST_CASE_F macro.
    typedef Case<FixtureParams<EmptyScene, false>> NoOccluder;
    typedef Case<FixtureParams<EmptyScene, true>> NoOccluderEmbree;
    typedef Case<FixtureParams<SceneWithSingleOpaqueOccluder, false>> Opaque;
    typedef Case<FixtureParams<SceneWithSingleOpaqueOccluder, true>> OpaqueEmbree;
    typedef Case<FixtureParams<SceneWithSingleTransparentOccluder, false>> Transparent;
    typedef Case<FixtureParams<SceneWithSingleTransparentOccluder, true>> TransparentEmbree;
    typedef Case<FixtureParams<SceneWithTransparentThenOpaqueOccluders, false>> TransparentThenOpaque;
    typedef Case<FixtureParams<SceneWithTransparentThenOpaqueOccluders, true>> TransparentThenOpaqueEmbree;
    typedef Case<FixtureParams<SceneWithTwoOpaqueOccluders, false>> TwoOpaque;
    typedef Case<FixtureParams<SceneWithTwoOpaqueOccluders, true>> TwoOpaqueEmbree;
    typedef Case<FixtureParams<SceneWithTwoOpaqueOccludersAndScaledAssemblyInstance, false>> TwoOpaqueScaled;
    typedef Case<FixtureParams<SceneWithTwoOpaqueOccludersAndScaledAssemblyInstance, true>> TwoOpaqueScaledEmbree;

    // Lies beyond both plane positions, x = 2 and x = 4, so each plane in the scene is between the
    // origin and this target.
    const Vector3d PastTarget(5.0, 0.0, 0.0);
    // Lies exactly on the second plane. A trace to this point must not be blocked by the surface
    // that carries it.
    const Vector3d OnTarget(4.0, 0.0, 0.0);
// Evaluates the trace once and keeps it in a local. The hit is asserted rather than expected
// because the point has no value after a miss. The transmission is checked in both branches.
#define CHECK_FULL(outcome_expr, expected)                                                  \
    {                                                                                       \
        const Outcome outcome = outcome_expr;                                               \
        if ((expected).m_hit)                                                               \
        {                                                                                   \
            ASSERT_TRUE(outcome.m_hit);                                                     \
            EXPECT_TRUE(same_point(outcome, (expected).m_x));                               \
        }                                                                                   \
        else EXPECT_FALSE(outcome.m_hit);                                                   \
        EXPECT_TRUE(all_bands_near(outcome.m_transmission, (expected).m_transmission));     \
    }

// Compares with the tolerance of all_bands_near(), so the wrapped call may return a computed value
// such as 0.5.
#define CHECK_SIMPLE(transmission_expr, expected)                                           \
    EXPECT_TRUE(all_bands_near(transmission_expr, expected))

// Confirms first that the starting point is the intended plane, since a full visibility measured
// from elsewhere would prove nothing. The visibility must then be exactly 1: neither the starting
// plane nor the one under the target may block it.
#define CHECK_VISIBILITY(distance, target)                                                  \
    {                                                                                       \
        const Outcome outcome = visibility_between_occluders(target);                       \
        ASSERT_TRUE(outcome.m_hit);                                                         \
        ASSERT_TRUE(same_distance(outcome, distance));                                      \
        EXPECT_TRUE(all_bands_equal(outcome.m_transmission, 1.0f));                         \
    }

    // One case for segment_visibility(): the start picks the surface to trace from, the first one
    // met along +x, so it is not itself the start of the segment. A start at x = 3 selects the
    // plane at x = 4.
    struct SegmentRow
    {
        Vector3d            m_start;
        Vector3d            m_target;
        Tracer::Visibility  m_expected;
    };

// Checks two things per row: the answer itself, and through agrees its consistency with
// trace_between_simple(). In the probe rows, for example, the segment from x = 2 to 4 is Clear,
// while the one from 2 to 5 crosses the plane at 4 and is Blocked.
#define CHECK_SEGMENTS(rows)                                                                    for (const SegmentRow& row : rows)                                                          {                                                                                               bool agrees;                                                                                EXPECT_EQ(row.m_expected, segment_visibility(row.m_start, row.m_target, agrees));           EXPECT_TRUE(agrees);                                                                    }

    // Probe tracing: from the first plane, towards the second, past it, and back.
    const SegmentRow ProbeSegments[] =
    {
        { Vector3d(0.0), Vector3d(4.0, 0.0, 0.0), Tracer::Clear },
        { Vector3d(0.0), Vector3d(5.0, 0.0, 0.0), Tracer::Blocked },
        { Vector3d(0.0), Vector3d(0.0), Tracer::Clear }
    };

    // Standard tracing: from the opaque plane back through the transparent one and
    // short of it, then from the transparent plane past the opaque one.
    const SegmentRow StandardSegments[] =
    {
        { Vector3d(3.0, 0.0, 0.0), Vector3d(0.0), Tracer::Attenuated },
        { Vector3d(3.0, 0.0, 0.0), Vector3d(3.0, 0.0, 0.0), Tracer::Attenuated },
        { Vector3d(0.0), Vector3d(5.0, 0.0, 0.0), Tracer::Blocked }
    };

    // The x of 0.0 is a filler that CHECK_FULL does not read for a miss.
    const Expected Miss = { false, 0.0, 1.0f };
    // The transmission is 1 although the plane is opaque, because it covers only the empty space
    // in front of the hit.
    const Expected FirstPlane = { true, 2.0, 1.0f };
    const Expected MissThroughHalf = { false, 0.0, 0.5f };
    // The ray has crossed the plane at x = 2 with alpha 0.5 before stopping at x = 4, hence 1 -
    // 0.5 = 0.5.
    const Expected SecondPlaneThroughHalf = { true, 4.0, 0.5f };

    // With nothing in the way, all four ways of tracing must report full transmission. The same
    // four follow with Embree, a pattern repeated for the next scenes.
    TEST_CASE_F(TraceFull_GivenNoOccluder, NoOccluder) { CHECK_FULL(trace_full(), Miss); }
    TEST_CASE_F(TraceSimple_GivenNoOccluder, NoOccluder) { CHECK_SIMPLE(trace_simple(), 1.0f); }
    TEST_CASE_F(TraceBetweenFull_GivenNoOccluder, NoOccluder) { CHECK_FULL(trace_between_full(PastTarget), Miss); }
    TEST_CASE_F(TraceBetweenSimple_GivenNoOccluder, NoOccluder) { CHECK_SIMPLE(trace_between_simple(PastTarget), 1.0f); }
    TEST_CASE_F(TraceFull_Embree_GivenNoOccluder, NoOccluderEmbree) { CHECK_FULL(trace_full(), Miss); }
    TEST_CASE_F(TraceSimple_Embree_GivenNoOccluder, NoOccluderEmbree) { CHECK_SIMPLE(trace_simple(), 1.0f); }
    TEST_CASE_F(TraceBetweenFull_Embree_GivenNoOccluder, NoOccluderEmbree) { CHECK_FULL(trace_between_full(PastTarget), Miss); }
    TEST_CASE_F(TraceBetweenSimple_Embree_GivenNoOccluder, NoOccluderEmbree) { CHECK_SIMPLE(trace_between_simple(PastTarget), 1.0f); }

    // The full and simple variants differ on purpose: the full trace reports a hit at x = 2 with
    // transmission 1 in front of it, while the simple one reports 0 because the path is blocked.
    TEST_CASE_F(TraceFull_GivenSingleOpaqueOccluder, Opaque) { CHECK_FULL(trace_full(), FirstPlane); }
    TEST_CASE_F(TraceSimple_GivenSingleOpaqueOccluder, Opaque) { CHECK_SIMPLE(trace_simple(), 0.0f); }
    TEST_CASE_F(TraceBetweenFull_GivenSingleOpaqueOccluder, Opaque) { CHECK_FULL(trace_between_full(PastTarget), FirstPlane); }
    TEST_CASE_F(TraceBetweenSimple_GivenSingleOpaqueOccluder, Opaque) { CHECK_SIMPLE(trace_between_simple(PastTarget), 0.0f); }
    TEST_CASE_F(TraceFull_Embree_GivenSingleOpaqueOccluder, OpaqueEmbree) { CHECK_FULL(trace_full(), FirstPlane); }
    TEST_CASE_F(TraceSimple_Embree_GivenSingleOpaqueOccluder, OpaqueEmbree) { CHECK_SIMPLE(trace_simple(), 0.0f); }
    TEST_CASE_F(TraceBetweenFull_Embree_GivenSingleOpaqueOccluder, OpaqueEmbree) { CHECK_FULL(trace_between_full(PastTarget), FirstPlane); }
    TEST_CASE_F(TraceBetweenSimple_Embree_GivenSingleOpaqueOccluder, OpaqueEmbree) { CHECK_SIMPLE(trace_between_simple(PastTarget), 0.0f); }

    // A transparent plane is not reported as a hit. It shows only in the transmission, so full and
    // simple traces agree on 0.5 here.
    TEST_CASE_F(TraceFull_GivenSingleTransparentOccluder, Transparent) { CHECK_FULL(trace_full(), MissThroughHalf); }
    TEST_CASE_F(TraceSimple_GivenSingleTransparentOccluder, Transparent) { CHECK_SIMPLE(trace_simple(), 0.5f); }
    TEST_CASE_F(TraceBetweenFull_GivenSingleTransparentOccluder, Transparent) { CHECK_FULL(trace_between_full(PastTarget), MissThroughHalf); }
    TEST_CASE_F(TraceBetweenSimple_GivenSingleTransparentOccluder, Transparent) { CHECK_SIMPLE(trace_between_simple(PastTarget), 0.5f); }
    TEST_CASE_F(TraceFull_Embree_GivenSingleTransparentOccluder, TransparentEmbree) { CHECK_FULL(trace_full(), MissThroughHalf); }
    TEST_CASE_F(TraceSimple_Embree_GivenSingleTransparentOccluder, TransparentEmbree) { CHECK_SIMPLE(trace_simple(), 0.5f); }
    TEST_CASE_F(TraceBetweenFull_Embree_GivenSingleTransparentOccluder, TransparentEmbree) { CHECK_FULL(trace_between_full(PastTarget), MissThroughHalf); }
    TEST_CASE_F(TraceBetweenSimple_Embree_GivenSingleTransparentOccluder, TransparentEmbree) { CHECK_SIMPLE(trace_between_simple(PastTarget), 0.5f); }

    TEST_CASE_F(TraceFull_GivenTransparentThenOpaqueOccluders, TransparentThenOpaque) { CHECK_FULL(trace_full(), SecondPlaneThroughHalf); }
    TEST_CASE_F(TraceSimple_GivenTransparentThenOpaqueOccluders, TransparentThenOpaque) { CHECK_SIMPLE(trace_simple(), 0.0f); }
    // Towards x = 5 the opaque plane at x = 4 lies inside the segment, so the full trace stops
    // there with 0.5 in front of it and the simple trace gives 0.
    TEST_CASE_F(TraceBetweenFull_GivenTransparentThenOpaqueOccluders_GivenTargetPastOpaqueOccluder, TransparentThenOpaque) { CHECK_FULL(trace_between_full(PastTarget), SecondPlaneThroughHalf); }
    TEST_CASE_F(TraceBetweenSimple_GivenTransparentThenOpaqueOccluders_GivenTargetPastOpaqueOccluder, TransparentThenOpaque) { CHECK_SIMPLE(trace_between_simple(PastTarget), 0.0f); }
    // Ending the segment on the opaque plane changes the result: that plane no longer counts, and
    // only the half-transparent one at x = 2 remains.
    TEST_CASE_F(TraceBetweenFull_GivenTransparentThenOpaqueOccluders_GivenTargetOnOpaqueOccluder, TransparentThenOpaque) { CHECK_FULL(trace_between_full(OnTarget), MissThroughHalf); }
    TEST_CASE_F(TraceBetweenSimple_GivenTransparentThenOpaqueOccluders_GivenTargetOnOpaqueOccluder, TransparentThenOpaque) { CHECK_SIMPLE(trace_between_simple(OnTarget), 0.5f); }
    TEST_CASE_F(TraceFull_Embree_GivenTransparentThenOpaqueOccluders, TransparentThenOpaqueEmbree) { CHECK_FULL(trace_full(), SecondPlaneThroughHalf); }
    TEST_CASE_F(TraceSimple_Embree_GivenTransparentThenOpaqueOccluders, TransparentThenOpaqueEmbree) { CHECK_SIMPLE(trace_simple(), 0.0f); }
    TEST_CASE_F(TraceBetweenFull_Embree_GivenTransparentThenOpaqueOccluders_GivenTargetPastOpaqueOccluder, TransparentThenOpaqueEmbree) { CHECK_FULL(trace_between_full(PastTarget), SecondPlaneThroughHalf); }
    TEST_CASE_F(TraceBetweenSimple_Embree_GivenTransparentThenOpaqueOccluders_GivenTargetPastOpaqueOccluder, TransparentThenOpaqueEmbree) { CHECK_SIMPLE(trace_between_simple(PastTarget), 0.0f); }
    TEST_CASE_F(TraceBetweenFull_Embree_GivenTransparentThenOpaqueOccluders_GivenTargetOnOpaqueOccluder, TransparentThenOpaqueEmbree) { CHECK_FULL(trace_between_full(OnTarget), MissThroughHalf); }
    TEST_CASE_F(TraceBetweenSimple_Embree_GivenTransparentThenOpaqueOccluders_GivenTargetOnOpaqueOccluder, TransparentThenOpaqueEmbree) { CHECK_SIMPLE(trace_between_simple(OnTarget), 0.5f); }

    // The scene and the rows must be chosen together: the Clear rows need a scene without
    // transparency, because segment_visibility() accepts Clear only with probe tracing.
    TEST_CASE_F(TraceBetweenSegment_AgreesWithTraceBetweenSimple_ProbeTracing, TwoOpaque) { CHECK_SEGMENTS(ProbeSegments); }
    TEST_CASE_F(TraceBetweenSegment_Embree_AgreesWithTraceBetweenSimple_ProbeTracing, TwoOpaqueEmbree) { CHECK_SEGMENTS(ProbeSegments); }
    // The rows here expect Attenuated for segments that are not blocked, which requires standard
    // tracing and so the scene with a transparent plane.
    TEST_CASE_F(TraceBetweenSegment_AgreesWithTraceBetweenSimple_StandardTracing, TransparentThenOpaque) { CHECK_SEGMENTS(StandardSegments); }
    TEST_CASE_F(TraceBetweenSegment_Embree_AgreesWithTraceBetweenSimple_StandardTracing, TransparentThenOpaqueEmbree) { CHECK_SEGMENTS(StandardSegments); }

    // Starts on the plane at x = 2 and ends on the one at x = 4, with empty space between them.
    TEST_CASE_F(TraceBetweenSimple_ComputeVisibilityBetweenTwoOpaqueOccluders_ReturnsOne, TwoOpaque) { CHECK_VISIBILITY(2.0, Vector3d(4.0, 0.0, 0.0)); }
    TEST_CASE_F(TraceBetweenSimple_Embree_ComputeVisibilityBetweenTwoOpaqueOccluders_ReturnsOne, TwoOpaqueEmbree) { CHECK_VISIBILITY(2.0, Vector3d(4.0, 0.0, 0.0)); }
    // The same check after scaling by 0.5: the first plane is now met at distance 1 and the second
    // lies at x = 2, so both arguments are halved.
    TEST_CASE_F(TraceBetweenSimple_ComputeVisibilityBetweenTwoOpaqueOccludersAndScaledAssemblyInstance_ReturnsOne, TwoOpaqueScaled) { CHECK_VISIBILITY(1.0, Vector3d(2.0, 0.0, 0.0)); }
    TEST_CASE_F(TraceBetweenSimple_Embree_ComputeVisibilityBetweenTwoOpaqueOccludersAndScaledAssemblyInstance_ReturnsOne, TwoOpaqueScaledEmbree) { CHECK_VISIBILITY(1.0, Vector3d(2.0, 0.0, 0.0)); }
}
