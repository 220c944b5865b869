/*
 * Builds the fixtures that shading tests share: an OSL shading system, a scene of one triangle,
 * shader groups compiled from source text, and closure trees. A test makes a TriangleScene, adds
 * materials to its assembly if it needs them, calls prepare(), or create_services() and then
 * begin(), and asks make_hit() for shading points computed from (u, v). Shader groups need a live
 * shading system to be built on, and closure nodes stay valid only as long as their builder.
 */
#include "renderer/meta/tests/shadingtestutils.h"

#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/osllibrary.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"

#include "foundation/math/intersection/raytrianglemt.h"

namespace renderer {
namespace shading_test {

// The initializers depend on each other in the order the class declares its members: the renderer
// services take the project and the texture system, and the shading system takes both of these and
// the address of the error handler. Reordering the declarations in the class would hand over
// members that are not yet constructed.
TestOSLShadingSystem::TestOSLShadingSystem(const bool register_closures)
  : m_project(scene_test::make_project())
  , m_texture_system(OIIOTextureSystemFactory::create(false))
  , m_renderer_services(osl_library().create_renderer_services(*m_project, m_texture_system->get()))
  , m_shading_system(OSLShadingSystemFactory::create(m_renderer_services.get(), m_texture_system, &m_error_handler))
{
    // Closures are registered here, before the caller can build a shader group on the system; pass
    // false to get a system that has none of them registered.
    if (register_closures)
        renderer::register_closures(*m_shading_system);
}

TestOSLShadingSystem::~TestOSLShadingSystem()
{
    // The shading system goes first because it was created over the services and the texture
    // system.
    m_shading_system->release();
    // An explicit reset is needed: left to the unique_ptr, the services would be destroyed after
    // this body, when the texture system they were created with is already released.
    m_renderer_services.reset();
    m_texture_system->release();
}

// Builds the scene from the inside out: mesh, assembly, object instance, assembly instance. The
// entities refer to each other by name ("triangle", "assembly", "material"), so a renamed one must
// be changed wherever it is mentioned.
TriangleScene::TriangleScene(const foundation::Transformd& object_instance_transform)
  : m_offset(10.0, 0.0, 0.0)
{
    foundation::auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("triangle", ParamArray());
    mesh->push_material_slot("default");
    mesh->push_vertex(foundation::Vector3f(0.0f, 0.0f, 0.0f));
    mesh->push_vertex(foundation::Vector3f(1.0f, 0.0f, 0.0f));
    mesh->push_vertex(foundation::Vector3f(0.0f, 1.0f, 0.0f));
    // One texture coordinate per vertex, equal to its x and y, so that with an identity object
    // transform a hit at (u, v) has texture coordinates (u, v) as well.
    mesh->push_tex_coords(foundation::Vector2f(0.0f, 0.0f));
    mesh->push_tex_coords(foundation::Vector2f(1.0f, 0.0f));
    mesh->push_tex_coords(foundation::Vector2f(0.0f, 1.0f));
    // Vertices 0, 1, 2 without vertex normals, texture coordinates 0, 1, 2, and material slot 0,
    // the one pushed above.
    mesh->push_triangle(Triangle(0, 1, 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0, 1, 2, 0));

    foundation::auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
    // The raw pointer is taken while the auto_release_ptr still holds the assembly, since
    // inserting it below hands the ownership to the scene; m_assembly is an observer and must not
    // be released.
    m_assembly = assembly.get();
    // The mesh changes hands from a MeshObject pointer to an Object pointer, which is what the
    // container takes.
    assembly->objects().insert(foundation::auto_release_ptr<Object>(mesh.release()));

    foundation::StringDictionary mappings;
    // Only the name is recorded here; the same dictionary is passed below for both sides of the
    // triangle.
    mappings.insert("default", "material");
    assembly->object_instances().insert(
        scene_test::make_object_instance(
            "triangle_instance", "triangle", mappings, mappings, ParamArray(), object_instance_transform));

    m_scene.assemblies().insert(assembly);

    foundation::auto_release_ptr<AssemblyInstance> assembly_instance =
        AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly");
    // A single transform, at time 0, so the instance does not move. make_hit() builds the same
    // matrix again from m_offset, and the two must stay equal for its points to lie on the
    // instance.
    assembly_instance->transform_sequence().set_transform(
        0.0f, scene_test::make_scaling_and_translation(1.0, m_offset));
    m_assembly_instance = assembly_instance.get();
    m_scene.assembly_instances().insert(assembly_instance);
}

TriangleScene::~TriangleScene()
{
    // The services go before the context, so they are destroyed while the scene is still bound,
    // and both go before the base class.
    m_services.reset();
    m_context.reset();
}

void TriangleScene::prepare(ILightingEngine* lighting_engine, const ParamArray& texture_store_params)
{
    create_services(lighting_engine, texture_store_params);
    begin();
}

void TriangleScene::create_services(ILightingEngine* lighting_engine, const ParamArray& texture_store_params)
{
    m_services.reset(new shading_context_test::ThreadContext(m_project, lighting_engine, texture_store_params));
}

void TriangleScene::begin()
{
    // Calling this again would construct the new context before the old one is destroyed, because
    // reset() receives an already built object.
    m_context.reset(new TestSceneContext(*this));
}

// Computes the hit from (u, v) rather than searching for it, so create_services() must have run.
// With an identity object transform, (0.25, 0.5) from above gives the target (10.25, 0.5, 0), a
// ray origin of (10.25, 0.5, 2) and the direction (0, 0, -1). The caller keeps u and v at 0 or
// more and u + v at 1 or less to stay on the triangle.
ShadingPoint TriangleScene::make_hit(const float u, const float v, const bool from_above, const ShadingRay::Time& time)
{
    // Index 0 is the object instance inserted by the constructor.
    const foundation::Transformd& oi = m_assembly->object_instances().get_by_index(0)->get_transform();
    const foundation::Transformd ai = scene_test::make_scaling_and_translation(1.0, m_offset);

    // The triangle is expressed in the space of the assembly: the object instance transform is
    // applied here, the assembly instance transform only to the target below.
    const foundation::TriangleMTd local(
        oi.point_to_parent(foundation::Vector3d(0.0, 0.0, 0.0)),
        oi.point_to_parent(foundation::Vector3d(1.0, 0.0, 0.0)),
        oi.point_to_parent(foundation::Vector3d(0.0, 1.0, 0.0)));

    const foundation::Vector3d target = ai.point_to_parent(local.m_p0 + double(u) * local.m_e0 + double(v) * local.m_e1);
    // Above and below refer to the world z axis. An object transform that turns the triangle over
    // also swaps the side that the ray meets.
    const foundation::Vector3d dir(0.0, 0.0, from_above ? -1.0 : 1.0);

    // The direction has unit length and the origin lies 2 units back, so the hit is at distance 2,
    // exactly the end of the ray.
    const ShadingRay ray(target - 2.0 * dir, dir, 0.0, 2.0, time);

    ShadingPoint shading_point;
    m_services->get_intersector().make_triangle_shading_point(
        shading_point, ray, foundation::Vector2f(u, v), m_assembly_instance, ai,
        0, 0, foundation::TriangleMTSupportPlaned(local));

    return shading_point;
}

const char* const StdOSLPath = "../shaders/stdosl.h";

// The names, parameter order and types must agree with the closures that the renderer registers,
// because OSL matches a closure call to its registration through them.
const char* const LanterrowClosures = R"(
closure color lw_ashikhmin_shirley(normal N, vector T, color diffuse_reflectance, color glossy_reflectance,
    float exponent_u, float exponent_v, float fresnel_multiplier) [[ int builtin = 1 ]];
closure color lw_blinn(normal N, float exponent, float ior) [[ int builtin = 1 ]];
closure color lw_disney(normal N, vector T, color base_color, float subsurface, float metallic, float specular,
    float specular_tint, float anisotropic, float roughness, float sheen, float sheen_tint, float clearcoat,
    float clearcoat_gloss) [[ int builtin = 1 ]];
closure color lw_oren_nayar(color reflectance, normal N, float roughness) [[ int builtin = 1 ]];
closure color lw_sheen(normal N) [[ int builtin = 1 ]];
closure color lw_glass(normal N, vector T, color surface_transmittance, color reflection_tint, color refraction_tint,
    float roughness, float anisotropy, float ior, color volume_transmittance,
    float volume_transmittance_distance) [[ int builtin = 1 ]];
closure color lw_glossy(normal N, vector T, float roughness, float anisotropy, float ior) [[ int builtin = 1 ]];
closure color lw_metal(normal N, vector T, color normal_reflectance, color edge_tint, float roughness,
    float anisotropy) [[ int builtin = 1 ]];
closure color lw_plastic(normal N, color specular_reflectance, float specular_reflectance_multiplier,
    float roughness, float ior, color diffuse_reflectance, float diffuse_reflectance_multiplier,
    float internal_scattering) [[ int builtin = 1 ]];
closure color lw_subsurface(string profile, normal N, color reflectance, color mfp, float ior) [[ int builtin = 1 ]];
closure color lw_randomwalk_glass(normal N, color reflectance, color mfp, float ior, float roughness) [[ int builtin = 1 ]];
closure color lw_matte(color matte_color, float matte_alpha) [[ int builtin = 1 ]];
closure color lw_npr_shading() [[ int builtin = 1 ]];
closure color lw_npr_contour(color line_color, float opacity, float width, int object_contours,
    int material_contours, int occlusion_contours, float occlusion_threshold, int crease_contours,
    float crease_angle) [[ int builtin = 1 ]];
)";

// The body is pasted in verbatim, so its statements bring their own semicolons: "Ci =
// lw_sheen(N);" becomes "shader s() { Ci = lw_sheen(N); }" after the declarations. The shader is
// named s whatever the body is.
std::string shader_source(const std::string& body)
{
    return std::string(LanterrowClosures) + "shader s() { " + body + " }";
}

foundation::auto_release_ptr<ShaderCompiler> make_shader_compiler()
{
    return ShaderCompilerFactory::create(StdOSLPath);
}

foundation::auto_release_ptr<ShaderGroup> make_source_shader_group(
    const char*                         name,
    const char*                         source,
    const ParamArray&                   params)
{
    foundation::auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create(name);
    group->add_source_shader("surface", name, "layer", source, params);
    return group;
}

foundation::auto_release_ptr<ShaderGroup> make_shader_group(
    OSLShadingSystem&                   shading_system,
    const char*                         name,
    const char*                         source,
    const ParamArray&                   params)
{
    foundation::auto_release_ptr<ShaderGroup> group = make_source_shader_group(name, source, params);

    // The compiler is needed only while the group is being built and is released on return; the
    // group goes to the caller, who checks whether it is valid.
    const foundation::auto_release_ptr<ShaderCompiler> compiler = make_shader_compiler();
    group->create_optimized_osl_shader_group(shading_system, compiler.get());
    return group;
}

// NoParams is empty but still has a size of 1 in C++, so the node carries one byte of parameter
// data that has no meaning.
OSL::ClosureColor* ClosureTreeBuilder::component(const int id, const OSL::Color3& weight)
{
    return component(id, weight, NoParams());
}

// The child is referenced, not copied, so one node may appear under several parents, provided that
// it lives as long as the tree.
OSL::ClosureColor* ClosureTreeBuilder::mul(const OSL::Color3& weight, const OSL::ClosureColor* closure)
{
    OSL::ClosureMul* c = static_cast<OSL::ClosureMul*>(allocate(sizeof(OSL::ClosureMul)));
    c->id = OSL::ClosureColor::MUL;
    c->weight = weight;
    c->closure = closure;
    return c;
}

OSL::ClosureColor* ClosureTreeBuilder::add(const OSL::ClosureColor* a, const OSL::ClosureColor* b)
{
    OSL::ClosureAdd* c = static_cast<OSL::ClosureAdd*>(allocate(sizeof(OSL::ClosureAdd)));
    c->id = OSL::ClosureColor::ADD;
    c->closureA = a;
    c->closureB = b;
    return c;
}

// Rounds the size up to whole 16-byte chunks, which also gives the node its alignment: 40 bytes
// take (40 + 15) / 16 = 3 chunks. The memory starts zeroed and no node constructor runs, so
// callers fill in the fields. Each node has its own buffer, so earlier pointers stay valid as the
// deque grows.
void* ClosureTreeBuilder::allocate(const std::size_t size)
{
    m_nodes.emplace_back((size + sizeof(Chunk) - 1) / sizeof(Chunk));
    return m_nodes.back().data();
}

}   // namespace shading_test
}   // namespace renderer
