/*
 * Checks what renderer services answer to OSL shaders: attribute lookups, changes of coordinate
 * space, and ray tracing with the messages it leaves behind. A fixture builds a triangle scene
 * with a camera and a frame, then creates the services and initializes them with a texture store.
 * Tests reach the services directly or through small wrappers that fill in the arguments they
 * don't vary. Where a surface is needed, the shader globals of a hit are passed, and they also
 * link a trace to the messages read afterwards; the other calls pass null globals.
 */
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/oiiotexturesystem.h"
#include "renderer/kernel/shading/osllibrary.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/dual.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <OSL/oslexec.h>
#include <OSL/rendererservices.h>

#include <OpenImageIO/typedesc.h>
#include <OpenImageIO/ustring.h>

#include <memory>
#include <string>

TEST_SUITE(Renderer_Kernel_Rendering_RendererServices)
{
    using namespace foundation;
    using namespace renderer;

    // The triangle scene seen by a pinhole camera "camera" in a frame of that resolution,
    // with its trace context built and the services initialized over it.
    struct Fixture
    {
        // Members are destroyed in reverse order, so the scene, declared first, outlives the
        // texture store and the shader group.
        shading_test::TriangleScene                 m_scene;
        std::unique_ptr<TextureStore>               m_texture_store;
        OIIOTextureSystem*                          m_texture_system;
        std::unique_ptr<RendererServices>           m_services;
        auto_release_ptr<ShaderGroup>               m_group;

        // The steps build on each other: the camera goes in before the frame that refers to it by
        // name, the scene is prepared before its trace context is built, and the texture store and
        // the services come after that.
        Fixture()
          : m_texture_system(OIIOTextureSystemFactory::create(false))
        {
            m_scene.m_scene.cameras().insert(camera_test::make_pinhole_camera(camera_test::pinhole_params()));
            set_resolution("640 480");
            m_scene.prepare();
            m_scene.m_project.get_trace_context();
            m_scene.m_project.update_trace_context();

            m_texture_store.reset(new TextureStore(m_scene.m_scene));
            m_services.reset(osl_library().create_renderer_services(m_scene.m_project, m_texture_system->get()));
            m_services->initialize(*m_texture_store);

            m_group = shading_test::make_shader_group(
                m_scene.services().get_shading_system(), "group", "shader group() { Ci = diffuse(N); }");
        }

        ~Fixture()
        {
            // The services were created with this texture system, so they go first and never hold
            // a released one. The system is a raw pointer and has to be released by hand.
            m_services.reset();
            m_texture_system->release();
        }

        // Replaces the project's frame but doesn't touch the services; a caller that changes the
        // resolution after construction initializes them again.
        void set_resolution(const char* resolution)
        {
            m_scene.m_project.set_frame(
                FrameFactory::create("frame", ParamArray().insert("resolution", resolution).insert("camera", "camera")));
        }

        // A hit of the triangle with its shader globals filled for these services.
        ShadingPoint make_hit()
        {
            ShadingPoint point = m_scene.make_hit(0.25f, 0.25f);
            point.initialize_osl_shader_globals(*m_group, VisibilityFlags::CameraRay, m_services.get());
            return point;
        }

        // Asks without naming an object. With derivatives on, a float needs a buffer of three: the
        // value, then its two derivatives.
        bool get(OSL::ShaderGlobals* sg, const char* name, const OIIO::TypeDesc type, void* value, const bool derivatives = false)
        {
            return m_services->get_attribute(sg, derivatives, OIIO::ustring(), type, OIIO::ustring(name), value);
        }

        // Zero differentials for origin and direction make the ray infinitely thin. The result
        // tells whether something was hit; the details are then read with message() on the same
        // globals.
        bool trace(OSL::ShaderGlobals& sg, const OSL::Vec3& p, const OSL::Vec3& r, const float maxdist = 100.0f)
        {
            OSL::RendererServices::TraceOpt options;
            options.maxdist = maxdist;
            const OSL::Vec3 zero(0.0f);
            return m_services->trace(options, &sg, p, zero, zero, r, zero, zero);
        }

        // Fails when the source, the name or the type doesn't match, and when nothing has been
        // traced yet on these globals.
        bool message(OSL::ShaderGlobals& sg, const char* name, const OIIO::TypeDesc type, void* value, const char* source = "trace")
        {
            return m_services->getmessage(&sg, OIIO::ustring(source), OIIO::ustring(name), type, value, false);
        }
    };

    TEST_CASE_F(GetAttribute_GivesTheVersionAndTheCameraScreenWindowAndChecksTypes, Fixture)
    {
        int version = 0;
        EXPECT_TRUE(get(nullptr, "lanterrow:version", OIIO::TypeInt, &version));
        EXPECT_EQ(20100, version);
        // The type has to match, as an int isn't converted to a float.
        EXPECT_FALSE(get(nullptr, "lanterrow:version", OIIO::TypeFloat, &version));
        EXPECT_FALSE(m_services->get_attribute(nullptr, false, OIIO::ustring("object"), OIIO::TypeInt, OIIO::ustring("lanterrow:version"), &version));

        set_resolution("1920 1080");
        // Initializing again after the frame is replaced goes with expected values for 1920 x
        // 1080: the window spans -1 to 1 vertically and 1920 / 1080 = 1.7777778 to each side. At
        // the fixture's 640 x 480 the half-width would be 1.3333333.
        m_services->initialize(*m_texture_store);

        float window[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        EXPECT_TRUE(get(nullptr, "camera:screen_window", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 4), window));
        EXPECT_FEQ(-1.7777778f, window[0]);
        EXPECT_EQ(-1.0f, window[1]);
        EXPECT_FEQ(1.7777778f, window[2]);
        EXPECT_EQ(1.0f, window[3]);

        int resolution[2] = { 0, 0 };
        EXPECT_FALSE(get(nullptr, "camera:resolution", OIIO::TypeInt, resolution));
        EXPECT_TRUE(get(nullptr, "camera:resolution", OIIO::TypeDesc(OIIO::TypeDesc::INT, 2), resolution));
        EXPECT_EQ(1920, resolution[0]);
        EXPECT_EQ(1080, resolution[1]);

        // Derivatives are asked for here too, but the buffer holds a single ustring, so for a
        // string nothing may be written after the value.
        OIIO::ustring projection;
        EXPECT_TRUE(get(nullptr, "camera:projection", OIIO::TypeString, &projection, true));
        EXPECT_EQ(std::string("perspective"), projection.string());

        // A float asked with derivatives is followed by two zeroes.
        float clip_far[3] = { 0.0f, 5.0f, 5.0f };
        // The last two entries start at 5, so they read 0 only if the call wrote them.
        EXPECT_TRUE(get(nullptr, "camera:clip_far", OIIO::TypeFloat, clip_far, true));
        EXPECT_EQ(3.40282347e+38f, clip_far[0]);
        EXPECT_EQ(0.0f, clip_far[1]);
        EXPECT_EQ(0.0f, clip_far[2]);

        EXPECT_FALSE(get(nullptr, "camera:fov", OIIO::TypeFloat, clip_far));
    }

    TEST_CASE_F(GetAttribute_OfAHit_GivesThePathAndTheShadingBasisAsUserData, Fixture)
    {
        ShadingPoint point = make_hit();
        OSL::ShaderGlobals& sg = point.get_osl_shader_globals();

        float ior = 0.0f;
        EXPECT_TRUE(get(&sg, "path:ray_ior", OIIO::TypeFloat, &ior));
        EXPECT_EQ(1.0f, ior);

        float length = 0.0f;
        EXPECT_TRUE(get(&sg, "path:ray_length", OIIO::TypeFloat, &length));
        EXPECT_FEQ(2.0f, length);

        OSL::Vec3 tn;
        EXPECT_TRUE(get(&sg, "Tn", OIIO::TypeVector, &tn));
        // The basis is in doubles and OSL vectors are in floats, so both sides become Vector3f
        // before they are compared.
        const Vector3d& u = point.get_shading_basis().get_tangent_u();
        EXPECT_FEQ(Vector3f(u), Vector3f(tn.x, tn.y, tn.z));
        EXPECT_FALSE(get(&sg, "no_such_name", OIIO::TypeVector, &tn));
    }

    TEST_CASE_F(TransformPoints_IntoRasterSpace_ScalesTheProjectedPointByTheResolution, Fixture)
    {
        const Camera& camera = *m_scene.m_scene.cameras().get_by_name("camera");
        const ShadingRay ray = camera_test::spawn_ray(camera, Dual<Vector2d>(Vector2d(0.5, 0.25)));
        // Every point along a pinhole ray projects to the same place, so the factor 3 is free. The
        // film position (0.5, 0.25) then becomes 0.5 x 640 = 320 and 0.25 x 480 = 120 in raster
        // space.
        const Vector3d p = ray.m_org + 3.0 * ray.m_dir;

        const OSL::Vec3 in(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        // Starts at -7, so a z of 0 below shows that the call set it.
        OSL::Vec3 out(-7.0f);
        EXPECT_TRUE(
            m_services->transform_points(
                nullptr, OIIO::ustring("world"), OIIO::ustring("raster"), 0.0f, &in, &out, 1, OIIO::TypeDesc::POINT));
        EXPECT_FEQ_EPS(320.0f, out.x, 1.0e-4f);
        EXPECT_FEQ_EPS(120.0f, out.y, 1.0e-4f);
        EXPECT_EQ(0.0f, out.z);

        EXPECT_TRUE(
            m_services->transform_points(
                nullptr, OIIO::ustring("world"), OIIO::ustring("NDC"), 0.0f, &in, &out, 1, OIIO::TypeDesc::POINT));
        EXPECT_FEQ_EPS(0.5f, out.x, 1.0e-4f);
        EXPECT_FEQ_EPS(0.25f, out.y, 1.0e-4f);

        // A normal is refused between the same two spaces that a point can cross.
        EXPECT_FALSE(
            m_services->transform_points(
                nullptr, OIIO::ustring("world"), OIIO::ustring("raster"), 0.0f, &in, &out, 1, OIIO::TypeDesc::NORMAL));

        OSL::Matrix44 m;
        EXPECT_FALSE(m_services->get_matrix(nullptr, m, OIIO::ustring("world")));
        EXPECT_TRUE(m_services->get_matrix(nullptr, m, OIIO::ustring("camera")));
    }

    TEST_CASE_F(Trace_AfterAHitThenAMiss_ReportsNoHit, Fixture)
    {
        ShadingPoint point = make_hit();
        OSL::ShaderGlobals& sg = point.get_osl_shader_globals();

        int hit = -1;
        // Before the first trace there is no message to find, not even a hit of 0.
        EXPECT_FALSE(message(sg, "hit", OIIO::TypeInt, &hit));

        // From above the triangle, down onto it; the direction need not be unit.
        const OSL::Vec3 above = sg.P + OSL::Vec3(0.0f, 0.0f, 1.5f);
        EXPECT_TRUE(trace(sg, above, OSL::Vec3(0.0f, 0.0f, -4.0f)));
        EXPECT_TRUE(message(sg, "hit", OIIO::TypeInt, &hit));
        EXPECT_EQ(1, hit);

        float distance = 0.0f;
        EXPECT_FALSE(message(sg, "hitdist", OIIO::TypeInt, &distance));
        EXPECT_TRUE(message(sg, "hitdist", OIIO::TypeFloat, &distance));
        // The distance is in scene units, not in multiples of the direction: with a direction of
        // length 4, the ray parameter would be 1.5 / 4 = 0.375.
        EXPECT_FEQ(1.5f, distance);
        EXPECT_FALSE(message(sg, "hit", OIIO::TypeInt, &hit, "other"));

        OSL::Vec3 p;
        EXPECT_TRUE(message(sg, "P", OIIO::TypePoint, &p));
        EXPECT_FEQ(Vector3f(sg.P.x, sg.P.y, sg.P.z), Vector3f(p.x, p.y, p.z));

        // Too short to reach it: a miss, which clears the hit.
        EXPECT_FALSE(trace(sg, above, OSL::Vec3(0.0f, 0.0f, -1.0f), 1.0f));
        // After a miss the message still exists and reads 0, unlike the failed lookup before the
        // first trace.
        EXPECT_TRUE(message(sg, "hit", OIIO::TypeInt, &hit));
        EXPECT_EQ(0, hit);

        // From the point itself, along its normal, off its own surface.
        EXPECT_TRUE(trace(sg, above, OSL::Vec3(0.0f, 0.0f, -1.0f)));
        // The hit just made set the message to 1, so the 0 below can only come from this trace.
        EXPECT_FALSE(trace(sg, sg.P, sg.N));
        EXPECT_TRUE(message(sg, "hit", OIIO::TypeInt, &hit));
        EXPECT_EQ(0, hit);
    }
}
