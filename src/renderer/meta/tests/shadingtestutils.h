#pragma once

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/oiiotexturesystem.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <OSL/oslclosure.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace renderer {
namespace shading_test {

// An OSL shading system over renderer services of an empty project, with the renderer's
// closures registered unless said otherwise; its messages go to the global logger.
class TestOSLShadingSystem
  : public foundation::NonCopyable
{
  public:
    explicit TestOSLShadingSystem(const bool register_closures = true);

    ~TestOSLShadingSystem();

    OSLShadingSystem& operator*() const { return *m_shading_system; }
    OSLShadingSystem* operator->() const { return m_shading_system; }

  private:
    foundation::auto_release_ptr<Project>   m_project;
    OIIOTextureSystem*                      m_texture_system;
    std::unique_ptr<RendererServices>       m_renderer_services;
    OIIOErrorHandler                        m_error_handler;
    OSLShadingSystem*                       m_shading_system;
};

// OSL's standard header in the build tree, from the tests root.
extern const char* const StdOSLPath;

// OSL declarations of the renderer's closures that OSL's standard header does not declare,
// for the shaders of the tests that use them.
extern const char* const LanterrowClosures;

// The source of a surface shader without parameters that runs that body, after the
// declarations above.
std::string shader_source(const std::string& body);

// A compiler of OSL source over that header.
foundation::auto_release_ptr<ShaderCompiler> make_shader_compiler();

// A shader group of one surface layer, "layer", of a shader named after the group, given
// as OSL source with those parameter values; a render builds it.
foundation::auto_release_ptr<ShaderGroup> make_source_shader_group(
    const char*                         name,
    const char*                         source,
    const ParamArray&                   params = ParamArray());

// That shader group built on the shading system (it stays invalid when it does not build).
foundation::auto_release_ptr<ShaderGroup> make_shader_group(
    OSLShadingSystem&                   shading_system,
    const char*                         name,
    const char*                         source,
    const ParamArray&                   params = ParamArray());


//
// A scene of one triangle, (0, 0, 0), (1, 0, 0), (0, 1, 0) with texture coordinates equal
// to x and y, in an assembly instanced with a translation; the object instance maps its
// only material slot to the material "material" on both sides, which the test inserts
// into the assembly (or not) before prepare(). prepare() builds one rendering thread's
// shading services and binds and begins the scene.
//

class TriangleScene
  : public TestSceneBase
{
  public:
    const foundation::Vector3d  m_offset;
    Assembly*                   m_assembly;
    AssemblyInstance*           m_assembly_instance;

    explicit TriangleScene(
        const foundation::Transformd&   object_instance_transform = foundation::Transformd::make_identity());

    ~TriangleScene();

    // The services, then the scene bound and begun. Shader groups that must build before
    // the frame begins are built between the two steps.
    void prepare(ILightingEngine* lighting_engine = nullptr, const ParamArray& texture_store_params = ParamArray());

    void create_services(ILightingEngine* lighting_engine = nullptr, const ParamArray& texture_store_params = ParamArray());

    void begin();

    shading_context_test::ThreadContext& services() { return *m_services; }

    // A hit of the triangle at (u, v) by a ray of length 2 coming down along -z from
    // above it (front side) or up from below it.
    ShadingPoint make_hit(const float u, const float v, const bool from_above = true, const ShadingRay::Time& time = ShadingRay::Time());

  private:
    std::unique_ptr<TestSceneContext>       m_context;
    std::unique_ptr<shading_context_test::ThreadContext> m_services;
};


//
// Closure trees built by hand, as a shader group would leave them in Ci; the builder owns
// every node it makes.
//

class ClosureTreeBuilder
  : public foundation::NonCopyable
{
  public:
    // A component of the closure id with its weight and parameter record.
    template <typename Params>
    OSL::ClosureColor* component(const int id, const OSL::Color3& weight, const Params& params)
    {
        OSL::ClosureComponent* c = static_cast<OSL::ClosureComponent*>(allocate(sizeof(OSL::ClosureComponent) + sizeof(Params)));
        c->id = id;
        c->w = OSL::Vec3(weight.x, weight.y, weight.z);
        std::memcpy(c->data(), &params, sizeof(Params));
        return c;
    }

    // A component without parameters.
    OSL::ClosureColor* component(const int id, const OSL::Color3& weight);

    OSL::ClosureColor* mul(const OSL::Color3& weight, const OSL::ClosureColor* closure);

    OSL::ClosureColor* add(const OSL::ClosureColor* a, const OSL::ClosureColor* b);

  private:
    struct NoParams {};
    struct alignas(16) Chunk { unsigned char m_bytes[16]; };

    std::deque<std::vector<Chunk>> m_nodes;

    void* allocate(const std::size_t size);
};

}   // namespace shading_test
}   // namespace renderer
