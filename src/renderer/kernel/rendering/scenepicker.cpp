/*
 * Answers what an image point shows by tracing one camera ray and reading the hit back as scene
 * entities. The texture store, texture cache and intersector are built once per picker and reused
 * by its picks. A pick starts from the values of a miss and overwrites them in stages: geometry,
 * instance and object, material, then the entities the material names. An early return therefore
 * leaves the later pointers null. Names are resolved by walking the assembly hierarchy.
 */
#include "renderer/kernel/rendering/scenepicker.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"

#include <cstddef>
#include <limits>

using namespace foundation;

namespace renderer
{

namespace
{
    // The entity of that name among the given container of the assembly, then of its
    // parent assemblies outwards.
    template <typename Entity, typename Container>
    const Entity* find_outwards(const Assembly* assembly, const char* name, Container& (Assembly::*container)() const)
    {
        // An unset name ends here and yields null. The null test must come first, as the other one
        // reads through the pointer.
        if (name == nullptr || *name == '\0')
            return nullptr;

        while (assembly != nullptr)
        {
            // The innermost match wins: an entity in the starting assembly hides one of the same
            // name in a parent.
            if (const Entity* entity = (assembly->*container)().get_by_name(name))
                return entity;

            // The cast gives null when the parent is missing or is not an assembly, which ends the
            // walk.
            assembly = dynamic_cast<const Assembly*>(assembly->get_parent());
        }

        return nullptr;
    }
}

// Members are initialized in declaration order and each of the last three is built from those
// above it, so the order of the declarations must be kept.
struct ScenePicker::Impl
{
    // Held by reference: the project must outlive the picker.
    const Project&          m_project;
    const TraceContext&     m_trace_context;
    TextureStore            m_texture_store;
    TextureCache            m_texture_cache;
    Intersector             m_intersector;

    explicit Impl(const Project& project)
      : m_project(project)
      , m_trace_context(project.get_trace_context())
      , m_texture_store(m_trace_context.get_scene())
      , m_texture_cache(m_texture_store)
      , m_intersector(m_trace_context, m_texture_cache, false)
    {
    }
};

bool ScenePicker::can_pick(const Project& project)
{
    // The order matters: the trace context is fetched only once the project is known to have one.
    return project.has_trace_context() && project.get_trace_context().is_built();
}

ScenePicker::ScenePicker(const Project& project)
  : impl(new Impl(project))
{
}

// Defined here, where Impl is complete, because the unique_ptr has to delete it.
ScenePicker::~ScenePicker() = default;

ScenePicker::PickingResult ScenePicker::pick(const Vector2d& ndc) const
{
    PickingResult result;
    result.m_ndc = ndc;
    result.m_hit = false;
    result.m_primitive_type = ShadingPoint::PrimitiveNone;
    // The largest double marks a miss, so that in a comparison of distances it does not come
    // before a nearer hit.
    result.m_distance = std::numeric_limits<double>::max();
    result.m_bary = Vector2f(0.0f);
    result.m_uv = result.m_duvdx = result.m_duvdy = Vector2f(0.0f);
    result.m_point = result.m_dpdu = result.m_dpdv = result.m_dndu = result.m_dndv = Vector3d(0.0);
    result.m_dpdx = result.m_dpdy = result.m_geometric_normal = result.m_shading_normal = Vector3d(0.0);
    result.m_side = ObjectInstance::FrontSide;
    // Reported on a miss too, so a non-null camera does not mean that something was hit.
    result.m_camera = impl->m_project.get_uncached_active_camera();
    result.m_assembly_instance = nullptr;
    result.m_assembly = nullptr;
    result.m_object_instance = nullptr;
    result.m_object = nullptr;
    result.m_material = nullptr;
    result.m_surface_shader = nullptr;
    result.m_bsdf = nullptr;
    result.m_bssrdf = nullptr;
    result.m_edf = nullptr;

    // The range test that follows is written as a negation so that a NaN coordinate, for which
    // every comparison is false, is refused as well.
    const Frame* frame = impl->m_project.get_frame();

    // A camera ray through a point outside the image would name what the image does
    // not show.
    if (result.m_camera == nullptr || frame == nullptr || !impl->m_trace_context.is_built() ||
        !(ndc.x >= 0.0 && ndc.x <= 1.0 && ndc.y >= 0.0 && ndc.y <= 1.0))
        return result;

    // Both objects are local, so no sampling state carries over from one pick to the next.
    Xoroshiro128plus rng;
    SamplingContext sampling_context(rng, SamplingContext::QMCMode, 0, 1);

    const CanvasProperties& props = frame->image().properties();
    // The derivatives are steps of a quarter pixel, since the image spans 1 in each coordinate: a
    // canvas 800 wide and 500 high gives 1/3200 in x and -1/2000 in y. The 4.0 makes the division
    // a floating-point one.
    const Dual<Vector2d> point(
        ndc,
        Vector2d(1.0 / (4.0 * props.m_canvas_width), 0.0),
        Vector2d(0.0, -1.0 / (4.0 * props.m_canvas_height)));

    ShadingRay ray;
    // A camera may have no ray for this point; the result is then an ordinary miss.
    if (!result.m_camera->spawn_ray(sampling_context, point, ray))
        return result;

    ShadingPoint shading_point;
    impl->m_intersector.trace(ray, shading_point);

    if (!shading_point.hit_surface())
        return result;

    result.m_hit = true;
    result.m_primitive_type = shading_point.get_primitive_type();
    // The ray parameter counts lengths of the direction vector, which need not be 1: parameter 3
    // along a direction of length 2 is a distance of 6.
    result.m_distance = shading_point.get_distance_from_ray_start() * norm(ray.m_dir);
    result.m_bary = shading_point.get_bary();
    result.m_uv = shading_point.get_uv(0);
    result.m_duvdx = shading_point.get_duvdx(0);
    result.m_duvdy = shading_point.get_duvdy(0);
    result.m_point = shading_point.get_point();
    result.m_dpdu = shading_point.get_dpdu(0);
    result.m_dpdv = shading_point.get_dpdv(0);
    result.m_dndu = shading_point.get_dndu(0);
    result.m_dndv = shading_point.get_dndv(0);
    result.m_dpdx = shading_point.get_dpdx();
    result.m_dpdy = shading_point.get_dpdy();
    result.m_geometric_normal = shading_point.get_geometric_normal();
    result.m_shading_normal = shading_point.get_shading_normal();
    result.m_side = shading_point.get_side();
    // The entity pointers are borrowed from the scene and are only good while those entities
    // exist.
    result.m_assembly_instance = &shading_point.get_assembly_instance();
    result.m_assembly_instance_transform = shading_point.get_assembly_instance_transform();
    result.m_assembly = &shading_point.get_assembly();
    result.m_object_instance = &shading_point.get_object_instance();
    result.m_object = &shading_point.get_object();

    // A primitive without a material slot is still a hit: geometry and object are filled in, while
    // the material and everything found through it stay null.
    const std::uint32_t slot = shading_point.get_primitive_attribute_index();
    if (slot == Triangle::NoIndex)
        return result;

    // The side is part of the key, because an object instance can bind different materials to the
    // front and back of the same slot.
    const char* material_name = result.m_object_instance->get_material_name(slot, result.m_side);
    const Assembly* parent = dynamic_cast<const Assembly*>(result.m_object_instance->get_parent());

    result.m_material = find_outwards<Material>(parent, material_name, &Assembly::materials);
    if (result.m_material == nullptr)
        return result;

    // The search restarts from the assembly that holds the material, not from the object's. If an
    // object in an inner assembly uses a material of the outer one, a BSDF of the wanted name in
    // the inner assembly is not considered.
    const Assembly* material_parent = dynamic_cast<const Assembly*>(result.m_material->get_parent());
    // The four lookups are independent: one that finds nothing leaves its own pointer null and
    // does not stop the others.
    result.m_surface_shader = find_outwards<SurfaceShader>(material_parent, result.m_material->get_surface_shader_name(), &Assembly::surface_shaders);
    result.m_bsdf = find_outwards<BSDF>(material_parent, result.m_material->get_bsdf_name(), &Assembly::bsdfs);
    result.m_bssrdf = find_outwards<BSSRDF>(material_parent, result.m_material->get_bssrdf_name(), &Assembly::bssrdfs);
    result.m_edf = find_outwards<EDF>(material_parent, result.m_material->get_edf_name(), &Assembly::edfs);

    return result;
}

}   // namespace renderer
