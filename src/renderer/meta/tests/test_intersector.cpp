#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Intersection_Intersector)
{
    // An assembly whose bounding box is not empty but which holds no geometry.
    class TestScene
      : public TestSceneBase
    {
      public:
        TestScene()
        {
            auto_release_ptr<Assembly> assembly(AssemblyFactory().create("assembly", ParamArray()));

            assembly->objects().insert(
                auto_release_ptr<Object>(
                    new BoundingBoxObject("object", AABB3f(Vector3f(-1.0f), Vector3f(1.0f)))));

            assembly->object_instances().insert(scene_test::make_object_instance("object_instance", "object"));

            m_scene.assembly_instances().insert(
                AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly"));

            m_scene.assemblies().insert(assembly);
        }
    };

    template <bool UseEmbree>
    class Fixture
      : public TestScene
    {
      public:
        TestSceneContext    m_scene_context;
        TraceContext        m_trace_context;
        TextureStore        m_texture_store;
        TextureCache        m_texture_cache;
        Intersector         m_intersector;

        Fixture()
          : m_scene_context(*this)
          , m_trace_context(m_scene)
          , m_texture_store(m_scene, ParamArray())
          , m_texture_cache(m_texture_store)
          , m_intersector(m_trace_context, m_texture_cache, false)
        {
            m_trace_context.set_use_embree(UseEmbree);
            m_trace_context.update();
        }
    };

    // A camera ray that ends at the centre of the assembly's box.
    ShadingRay make_ray()
    {
        return ShadingRay(
            Vector3d(0.0, 0.0, 2.0),
            Vector3d(0.0, 0.0, -1.0),
            0.0,
            2.0,
            ShadingRay::Time(),
            VisibilityFlags::CameraRay,
            0);
    }

    TEST_CASE_F(Trace_GivenAssemblyContainingEmptyBoundingBoxAndRayWithTMaxInsideAssembly_ReturnsFalse, Fixture<false>)
    {
        ShadingPoint shading_point;
        const bool hit = m_intersector.trace(make_ray(), shading_point, nullptr);

        EXPECT_FALSE(hit);
    }

    TEST_CASE_F(TraceProbe_GivenAssemblyContainingEmptyBoundingBoxAndRayWithTMaxInsideAssembly_ReturnsFalse, Fixture<false>)
    {
        const bool hit = m_intersector.trace_probe(make_ray(), nullptr);

        EXPECT_FALSE(hit);
    }

    TEST_CASE_F(Trace_Embree_GivenAssemblyContainingEmptyBoundingBoxAndRayWithTMaxInsideAssembly_ReturnsFalse, Fixture<true>)
    {
        ShadingPoint shading_point;
        const bool hit = m_intersector.trace(make_ray(), shading_point, nullptr);

        EXPECT_FALSE(hit);
    }

    TEST_CASE_F(TraceProbe_Embree_GivenAssemblyContainingEmptyBoundingBoxAndRayWithTMaxInsideAssembly_ReturnsFalse, Fixture<true>)
    {
        const bool hit = m_intersector.trace_probe(make_ray(), nullptr);

        EXPECT_FALSE(hit);
    }
}
