/*
 * Renders small scenes of spheres, then picks points of the frame and checks what is found there.
 * PickedSphere holds a project whose constructor fills the assembly and renders it once; the tests
 * build a ScenePicker on that project and compare the result with the project's own entities by
 * address. Points are given in normalized device coordinates, with (0.5, 0.5) at the centre of the
 * frame. The order matters: a render has to build the trace context before a pick can hit, and the
 * last test walks through the states before and after it.
 */
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/rendering/scenepicker.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/constantsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <limits>

TEST_SUITE(Renderer_Kernel_Rendering_ScenePicker)
{
    using namespace foundation;
    using namespace renderer;
    using mesh_project_test::MeshProject;

    // A sphere of radius 0.5, three units in front of a pinhole camera of 90 degrees, of a material with a
    // surface shader and a BSDF but no EDF; rendered once, so that the trace context
    // exists.
    struct PickedSphere
    {
        // Owns the scene that the picking results point into, so a PickedSphere has to stay alive
        // as long as its results are read.
        MeshProject m_project;

        PickedSphere()
          : m_project(8, 8, "2 2")
        {
            // The entities below refer to one another by name: the material names "shader" and
            // "brdf", and the sphere names "material".
            Assembly& assembly = m_project.m_assembly;
            assembly.surface_shaders().insert(ConstantSurfaceShaderFactory().create("shader", ParamArray().insert("color", "0.5")));
            assembly.bsdfs().insert(LambertianBRDFFactory().create("brdf", ParamArray().insert("reflectance", 0.5f)));
            assembly.materials().insert(
                GenericMaterialFactory().create("material", ParamArray().insert("surface_shader", "shader").insert("bsdf", "brdf")));

            m_project.add_sphere("sphere", 0.5, -3.0, "material");

            // Another instance beyond the right edge of the frame.
            m_project.add_instance("sphere", "outside_inst", Vector3d(6.0, 0.0, -3.0), "material");

            // Comes after both instances are added, so that the trace context it builds holds them
            // both.
            rendering_test::render(*m_project.m_project);
        }
    };

    TEST_CASE(Pick_GivenAPixelOfTheSphere_NamesItsEntities)
    {
        const PickedSphere scene;
        const Project& project = *scene.m_project.m_project;
        // Without a trace context there would be nothing to trace the pick against, so the case
        // stops here and not at a less telling check below.
        ASSERT_TRUE(project.has_trace_context());

        const ScenePicker picker(project);
        const ScenePicker::PickingResult result = picker.pick(Vector2d(0.5, 0.5));

        ASSERT_TRUE(result.m_hit);
        EXPECT_EQ(ShadingPoint::PrimitiveTriangle, result.m_primitive_type);
        // The centre of the sphere is 3 units away and its radius is 0.5, so the ray meets it at 3
        // - 0.5 = 2.5, which is z = -2.5 with the camera at the origin. It is hit as triangles,
        // which only approximate the sphere, hence the tolerance.
        EXPECT_FEQ_EPS(2.5, result.m_distance, 2.0e-3);
        EXPECT_FEQ_EPS(-2.5, result.m_point.z, 2.0e-3);
        EXPECT_EQ(ObjectInstance::FrontSide, result.m_side);

        const Assembly& assembly = scene.m_project.m_assembly;
        EXPECT_EQ(project.get_scene()->cameras().get_by_name("camera"), result.m_camera);
        EXPECT_EQ(project.get_scene()->assembly_instances().get_by_name("assembly_inst"), result.m_assembly_instance);
        EXPECT_EQ(&assembly, result.m_assembly);
        // Both instances share the object "sphere", so the instance pointer is what tells this hit
        // from one on "outside_inst".
        EXPECT_EQ(assembly.object_instances().get_by_name("sphere_inst"), result.m_object_instance);
        EXPECT_EQ(assembly.objects().get_by_name("sphere"), result.m_object);
        EXPECT_EQ(assembly.materials().get_by_name("material"), result.m_material);
        EXPECT_EQ(assembly.surface_shaders().get_by_name("shader"), result.m_surface_shader);
        EXPECT_EQ(assembly.bsdfs().get_by_name("brdf"), result.m_bsdf);
        // The material names neither a BSSRDF nor an EDF, and a hit reports such absent entities
        // as null.
        EXPECT_TRUE(result.m_bssrdf == nullptr);
        EXPECT_TRUE(result.m_edf == nullptr);
    }

    // The distance counts from the camera: from its plane for an orthographic camera,
    // whose rays start behind it.
    TEST_CASE(Pick_GivenTheCentreOfASphereThreeUnitsAway_GivesTheDistanceFromTheCamera)
    {
        // A null film size selects the orthographic camera, "2 2" the pinhole one. The cast gives
        // both elements the type const char*, without which the type of the braced list could not
        // be deduced.
        for (const char* pinhole_film : { static_cast<const char*>(nullptr), "2 2" })
        {
            MeshProject project(8, 8, pinhole_film);
            Assembly& assembly = project.m_assembly;
            assembly.surface_shaders().insert(ConstantSurfaceShaderFactory().create("shader", ParamArray().insert("color", "0.5")));
            assembly.materials().insert(GenericMaterialFactory().create("material", ParamArray().insert("surface_shader", "shader")));
            project.add_sphere("sphere", 0.5, -3.0, "material");
            rendering_test::render(*project.m_project);

            const ScenePicker::PickingResult result = ScenePicker(*project.m_project).pick(Vector2d(0.5, 0.5));

            ASSERT_TRUE(result.m_hit);
            // Both cameras have to give the same 2.5: a distance counted from the start of an
            // orthographic ray would include the stretch behind the camera's plane.
            EXPECT_FEQ_EPS(2.5, result.m_distance, 2.0e-3);
            EXPECT_FEQ_EPS(-2.5, result.m_point.z, 2.0e-3);
        }
    }

    TEST_CASE(Pick_GivenTheBackgroundOrAPointOutsideTheFrame_NamesNothing)
    {
        const PickedSphere scene;
        const ScenePicker picker(*scene.m_project.m_project);

        // A corner of the frame, and points beyond its edges, the first in line with the
        // sphere outside it.
        for (const Vector2d& ndc : { Vector2d(0.05, 0.05), Vector2d(1.5, 0.5), Vector2d(0.5, -0.01), Vector2d(-2.0, -2.0) })
        {
            // At 90 degrees the frame spans x from -3 to 3 at the sphere's depth. So (1.5, 0.5)
            // leads to x = (1.5 - 0.5) * 6 = 6, the centre of the outside sphere: only the check
            // against the frame's edges makes it a miss. The corner (0.05, 0.05) leads 2.7 units
            // off centre on both axes, well clear of the sphere of radius 0.5.
            const ScenePicker::PickingResult result = picker.pick(ndc);

            EXPECT_FALSE(result.m_hit);
            // A miss still returns the point as it was given, not clamped to the frame, and the
            // camera; the distance stays at the largest double and the entity pointers are null.
            EXPECT_EQ(ndc, result.m_ndc);
            EXPECT_EQ(std::numeric_limits<double>::max(), result.m_distance);
            EXPECT_TRUE(result.m_camera != nullptr);
            EXPECT_TRUE(result.m_object_instance == nullptr);
            EXPECT_TRUE(result.m_object == nullptr);
            EXPECT_TRUE(result.m_material == nullptr);
            EXPECT_TRUE(result.m_assembly == nullptr);
        }
    }

    // A render that fails before it builds the scene (its shaders do not compile) leaves
    // the trace context it made empty: nothing can be picked until a render builds it.
    TEST_CASE(Pick_GivenATraceContextThatNoRenderBuilt_HitsNothing)
    {
        MeshProject project(8, 8, "2 2");
        Assembly& assembly = project.m_assembly;
        assembly.surface_shaders().insert(ConstantSurfaceShaderFactory().create("shader", ParamArray().insert("color", "0.5")));
        assembly.materials().insert(GenericMaterialFactory().create("material", ParamArray().insert("surface_shader", "shader")));
        project.add_sphere("sphere", 0.5, -3.0, "material");

        EXPECT_FALSE(ScenePicker::can_pick(*project.m_project));
        // Called for its side effect: it creates the trace context but builds no scene in it, so
        // can_pick() has to stay false.
        project.m_project->get_trace_context();
        EXPECT_FALSE(ScenePicker::can_pick(*project.m_project));

        // A picker may be constructed and used in this state; it reports a miss.
        const ScenePicker::PickingResult result = ScenePicker(*project.m_project).pick(Vector2d(0.5, 0.5));
        EXPECT_FALSE(result.m_hit);
        EXPECT_TRUE(result.m_object_instance == nullptr);

        // The same project becomes pickable once rendered. A new picker is made for the check
        // after it.
        rendering_test::render(*project.m_project);
        EXPECT_TRUE(ScenePicker::can_pick(*project.m_project));
        EXPECT_TRUE(ScenePicker(*project.m_project).pick(Vector2d(0.5, 0.5)).m_hit);
    }
}
