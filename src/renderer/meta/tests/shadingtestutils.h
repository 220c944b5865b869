#pragma once

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <OSL/oslclosure.h>
#include <OSL/oslexec.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace renderer {
namespace shading_test {

// The stand-in OSL shading system, whose messages go to the global logger.
class TestOSLShadingSystem
  : public foundation::NonCopyable
{
  public:
    explicit TestOSLShadingSystem(OIIOTextureSystem* texture_system = nullptr)
      : m_shading_system(OSLShadingSystemFactory::create(nullptr, texture_system, &m_error_handler))
    {
    }

    ~TestOSLShadingSystem()
    {
        m_shading_system->release();
    }

    OSLShadingSystem& operator*() const { return *m_shading_system; }
    OSLShadingSystem* operator->() const { return m_shading_system; }

  private:
    OIIOErrorHandler    m_error_handler;
    OSLShadingSystem*   m_shading_system;
};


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
        const foundation::Transformd&   object_instance_transform = foundation::Transformd::make_identity())
      : m_offset(10.0, 0.0, 0.0)
    {
        foundation::auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("triangle", ParamArray());
        mesh->push_material_slot("default");
        mesh->push_vertex(foundation::Vector3f(0.0f, 0.0f, 0.0f));
        mesh->push_vertex(foundation::Vector3f(1.0f, 0.0f, 0.0f));
        mesh->push_vertex(foundation::Vector3f(0.0f, 1.0f, 0.0f));
        mesh->push_tex_coords(foundation::Vector2f(0.0f, 0.0f));
        mesh->push_tex_coords(foundation::Vector2f(1.0f, 0.0f));
        mesh->push_tex_coords(foundation::Vector2f(0.0f, 1.0f));
        mesh->push_triangle(Triangle(0, 1, 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0, 1, 2, 0));

        foundation::auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        m_assembly = assembly.get();
        assembly->objects().insert(foundation::auto_release_ptr<Object>(mesh.release()));

        foundation::StringDictionary mappings;
        mappings.insert("default", "material");
        assembly->object_instances().insert(
            scene_test::make_object_instance(
                "triangle_instance", "triangle", mappings, mappings, ParamArray(), object_instance_transform));

        m_scene.assemblies().insert(assembly);

        foundation::auto_release_ptr<AssemblyInstance> assembly_instance =
            AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly");
        assembly_instance->transform_sequence().set_transform(
            0.0f, scene_test::make_scaling_and_translation(1.0, m_offset));
        m_assembly_instance = assembly_instance.get();
        m_scene.assembly_instances().insert(assembly_instance);
    }

    ~TriangleScene()
    {
        m_services.reset();
        m_context.reset();
    }

    // The services, then the scene bound and begun. Shader groups that must build before
    // the frame begins are built between the two steps.
    void prepare(ILightingEngine* lighting_engine = nullptr, const ParamArray& texture_store_params = ParamArray())
    {
        create_services(lighting_engine, texture_store_params);
        begin();
    }

    void create_services(ILightingEngine* lighting_engine = nullptr, const ParamArray& texture_store_params = ParamArray())
    {
        m_services.reset(new shading_context_test::ThreadContext(m_project, lighting_engine, texture_store_params));
    }

    void begin()
    {
        m_context.reset(new TestSceneContext(*this));
    }

    shading_context_test::ThreadContext& services() { return *m_services; }

    // A hit of the triangle at (u, v) by a ray of length 2 coming down along -z from
    // above it (front side) or up from below it.
    ShadingPoint make_hit(const float u, const float v, const bool from_above = true, const ShadingRay::Time& time = ShadingRay::Time())
    {
        const foundation::Transformd& oi = m_assembly->object_instances().get_by_index(0)->get_transform();
        const foundation::Transformd ai = scene_test::make_scaling_and_translation(1.0, m_offset);

        const foundation::TriangleMTd local(
            oi.point_to_parent(foundation::Vector3d(0.0, 0.0, 0.0)),
            oi.point_to_parent(foundation::Vector3d(1.0, 0.0, 0.0)),
            oi.point_to_parent(foundation::Vector3d(0.0, 1.0, 0.0)));

        const foundation::Vector3d target = ai.point_to_parent(local.m_p0 + double(u) * local.m_e0 + double(v) * local.m_e1);
        const foundation::Vector3d dir(0.0, 0.0, from_above ? -1.0 : 1.0);

        const ShadingRay ray(target - 2.0 * dir, dir, 0.0, 2.0, time);

        ShadingPoint shading_point;
        m_services->get_intersector().make_triangle_shading_point(
            shading_point, ray, foundation::Vector2f(u, v), m_assembly_instance, ai,
            0, 0, foundation::TriangleMTSupportPlaned(local));

        return shading_point;
    }

  private:
    std::unique_ptr<TestSceneContext>       m_context;
    std::unique_ptr<shading_context_test::ThreadContext> m_services;
};


// What the stand-in shading system's groups of that name report as needed closures and
// globals, and the closure tree they leave when they run.
inline void set_group_behaviour(
    OSLShadingSystem&                   shading_system,
    const char*                         name,
    const std::vector<const char*>&     closures,
    const std::vector<const char*>&     globals = std::vector<const char*>(),
    OSL::ClosureColor*                  closure_tree = nullptr)
{
    std::vector<OIIO::ustring> closure_names, global_names;
    for (const char* c : closures)
        closure_names.push_back(OIIO::ustring(c));
    for (const char* g : globals)
        global_names.push_back(OIIO::ustring(g));

    shading_system.standin_set_group_needs(name, closure_names, global_names);
    shading_system.standin_set_group_closure_tree(name, closure_tree);
}

// A built shader group of that behaviour.
inline foundation::auto_release_ptr<ShaderGroup> make_valid_shader_group(
    OSLShadingSystem&                   shading_system,
    const char*                         name,
    const std::vector<const char*>&     closures,
    OSL::ClosureColor*                  closure_tree = nullptr)
{
    set_group_behaviour(shading_system, name, closures, std::vector<const char*>(), closure_tree);

    foundation::auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create(name);
    group->create_optimized_osl_shader_group(shading_system);
    return group;
}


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
        std::memcpy(c->mem, &params, sizeof(Params));
        return c;
    }

    // A component without parameters.
    OSL::ClosureColor* component(const int id, const OSL::Color3& weight)
    {
        return component(id, weight, NoParams());
    }

    OSL::ClosureColor* mul(const OSL::Color3& weight, const OSL::ClosureColor* closure)
    {
        OSL::ClosureMul* c = static_cast<OSL::ClosureMul*>(allocate(sizeof(OSL::ClosureMul)));
        c->id = OSL::ClosureColor::MUL;
        c->weight = weight;
        c->closure = closure;
        return c;
    }

    OSL::ClosureColor* add(const OSL::ClosureColor* a, const OSL::ClosureColor* b)
    {
        OSL::ClosureAdd* c = static_cast<OSL::ClosureAdd*>(allocate(sizeof(OSL::ClosureAdd)));
        c->id = OSL::ClosureColor::ADD;
        c->closureA = a;
        c->closureB = b;
        return c;
    }

  private:
    struct NoParams {};
    struct alignas(16) Chunk { unsigned char m_bytes[16]; };

    std::deque<std::vector<Chunk>> m_nodes;

    void* allocate(const std::size_t size)
    {
        m_nodes.emplace_back((size + sizeof(Chunk) - 1) / sizeof(Chunk));
        return m_nodes.back().data();
    }
};

}   // namespace shading_test
}   // namespace renderer
