/*
 * Builds small meshes and curves for intersection tests, and traces rays against the scene that
 * holds them. Geometry goes into an assembly first; a SceneTracer then builds the trace context
 * over the scene and answers full traces and probes through one intersector. After the scene is
 * edited, update() must run before the next trace, since the structures are built there and not on
 * demand.
 */
#include "renderer/meta/tests/intersectiontestutils.h"

#include <algorithm>

namespace renderer {
namespace intersection_test {

TexelAlphaSource::TexelAlphaSource(
    const std::size_t       width,
    const std::size_t       height,
    const AlphaFunction&    alpha,
    const std::uint64_t     signature)
  : Source(false)
  , m_width(width)
  , m_height(height)
  , m_alpha(alpha)
  , m_signature(signature)
{
}

// The alpha function takes no part in the signature. Two maps with different functions look the
// same by signature unless the test passes different numbers, as both default to 1.
std::uint64_t TexelAlphaSource::compute_signature() const
{
    return m_signature;
}

Source::Hints TexelAlphaSource::get_hints() const
{
    return Hints{ m_width, m_height };
}

void TexelAlphaSource::evaluate(
    TextureCache&               texture_cache,
    const SourceInputs&         source_inputs,
    foundation::Color<float, 1>& alpha) const
{
    // Negative coordinates are clamped before the conversion to an unsigned index, and large ones
    // after it, so both dimensions must be at least 1. With width 4, u = 1 gives 4 and is clamped
    // to column 3. With height 2, v = 0.25 gives 1.5, hence row 1.
    const float fx = std::max(source_inputs.m_u, 0.0f) * static_cast<float>(m_width);
    const float fy = std::max(1.0f - source_inputs.m_v, 0.0f) * static_cast<float>(m_height);
    const std::size_t x = std::min(static_cast<std::size_t>(fx), m_width - 1);
    const std::size_t y = std::min(static_cast<std::size_t>(fy), m_height - 1);
    alpha[0] = m_alpha(x, y);
}

foundation::auto_release_ptr<MeshObject> make_mesh(
    const char*                                 name,
    const std::vector<foundation::Vector3f>&    vertices,
    const std::vector<foundation::Vector2f>&    tex_coords,
    const std::vector<foundation::Vector3f>&    motion_offsets)
{
    foundation::auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, ParamArray());
    mesh->push_material_slot("default");

    for (const foundation::Vector3f& v : vertices)
        mesh->push_vertex(v);

    for (const foundation::Vector2f& uv : tex_coords)
        mesh->push_tex_coords(uv);

    // Vertices left over after the last full triple make no triangle: 7 vertices give triangles
    // starting at 0 and 3. Writing the bound as i + 2 also keeps an empty list from wrapping
    // around.
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3)
    {
        if (tex_coords.empty())
            mesh->push_triangle(Triangle(i, i + 1, i + 2, 0));
        else
        {
            // Texture coordinates reuse the vertex indices, so tex_coords needs one entry per
            // vertex, in the same order.
            mesh->push_triangle(
                Triangle(i, i + 1, i + 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, i, i + 1, i + 2, 0));
        }
    }

    if (!motion_offsets.empty())
    {
        // Offsets are relative to the base vertices and do not accumulate: offsets of 1 and 3
        // along an axis put the poses at +1 and +3, not +1 and +4.
        mesh->set_motion_segment_count(motion_offsets.size());
        for (std::size_t k = 0; k < motion_offsets.size(); ++k)
        {
            for (std::size_t i = 0; i < vertices.size(); ++i)
                mesh->set_vertex_pose(i, k, vertices[i] + motion_offsets[k]);
        }
    }

    return mesh;
}

std::vector<foundation::Vector3f> square_vertices(const float z)
{
    return
    {
        foundation::Vector3f(0.0f, 0.0f, z), foundation::Vector3f(1.0f, 0.0f, z), foundation::Vector3f(1.0f, 1.0f, z),
        foundation::Vector3f(0.0f, 0.0f, z), foundation::Vector3f(1.0f, 1.0f, z), foundation::Vector3f(0.0f, 1.0f, z)
    };
}

// Follows the vertex order of square_vertices(), because make_mesh() pairs the two lists by index.
// Change both together.
std::vector<foundation::Vector2f> square_tex_coords()
{
    return
    {
        foundation::Vector2f(0.0f, 0.0f), foundation::Vector2f(1.0f, 0.0f), foundation::Vector2f(1.0f, 1.0f),
        foundation::Vector2f(0.0f, 0.0f), foundation::Vector2f(1.0f, 1.0f), foundation::Vector2f(0.0f, 1.0f)
    };
}

foundation::auto_release_ptr<CurveObject> make_curves(
    const char*                                 name,
    const foundation::CurveBasis                basis,
    const std::vector<foundation::BezierCurve3f>& curves3,
    const std::vector<foundation::BezierCurve1f>& curves1)
{
    foundation::auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves(name, ParamArray());
    object->push_basis(basis);

    for (const foundation::BezierCurve3f& curve : curves3)
        object->push_curve3(curve);

    for (const foundation::BezierCurve1f& curve : curves1)
        object->push_curve1(curve);

    return object;
}

void bind_object_instances(Assembly& assembly)
{
    for (ObjectInstance& object_instance : assembly.object_instances())
    {
        // Old bindings are dropped first, so that calling this again after objects or materials
        // were replaced binds to the current ones.
        object_instance.unbind_object();
        object_instance.bind_object(assembly.objects());
        object_instance.unbind_materials();
        object_instance.bind_materials(assembly.materials());
    }
}

// The members depend on their declaration order: the scene context comes first, and the texture
// store exists before the cache that reads from it. The intersector is declared last, so it is
// destroyed before the trace context and cache it was built on.
SceneTracer::SceneTracer(TestSceneBase& base, const bool use_embree)
  : m_context(base)
  , m_trace_context(base.m_scene)
  , m_texture_store(base.m_scene)
  , m_texture_cache(m_texture_store)
{
    update(use_embree);
}

void SceneTracer::update(const bool use_embree)
{
    // The old intersector goes before the structures it works on are rebuilt. The back end is
    // chosen before the trace context's update, which builds for that choice. References obtained
    // earlier from intersector() are invalid from here on.
    m_intersector.reset();
    m_trace_context.set_use_embree(use_embree);
    m_trace_context.update();
    m_intersector.reset(new Intersector(m_trace_context, m_texture_cache));
}

const Intersector& SceneTracer::intersector() const
{
    return *m_intersector;
}

TraceContext& SceneTracer::trace_context()
{
    return m_trace_context;
}

ShadingPoint SceneTracer::trace(const ShadingRay& ray, const ShadingPoint* parent) const
{
    ShadingPoint shading_point;
    m_intersector->trace(ray, shading_point, parent);
    return shading_point;
}

bool SceneTracer::trace_probe(const ShadingRay& ray, const ShadingPoint* parent) const
{
    return m_intersector->trace_probe(ray, parent);
}

ShadingRay make_ray(
    const foundation::Vector3d&     org,
    const foundation::Vector3d&     dir,
    const double                    tmax,
    const VisibilityFlags::Type     flags,
    const float                     time,
    const double                    tmin)
{
    // The ray takes tmin before tmax, the reverse of this function's parameters: make_ray(org,
    // dir, 5.0) sets the far limit to 5 and leaves the near one at 0. The shared time makes the
    // ray instantaneous in both time scales.
    return ShadingRay(org, dir, tmin, tmax, ShadingRay::Time(time, time), flags);
}

}   // namespace intersection_test
}   // namespace renderer
