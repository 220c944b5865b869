#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace renderer {
namespace intersection_test {

// An alpha map of w x h texels whose alpha is a function of the texel, row 0 at the top
// (v = 1) as in textures. Its signature is what the test sets.
class TexelAlphaSource
  : public Source
{
  public:
    typedef std::function<float (std::size_t x, std::size_t y)> AlphaFunction;

    TexelAlphaSource(
        const std::size_t       width,
        const std::size_t       height,
        const AlphaFunction&    alpha,
        const std::uint64_t     signature = 1)
      : Source(false)
      , m_width(width)
      , m_height(height)
      , m_alpha(alpha)
      , m_signature(signature)
    {
    }

    std::uint64_t compute_signature() const override
    {
        return m_signature;
    }

    Hints get_hints() const override
    {
        return Hints{ m_width, m_height };
    }

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        foundation::Color<float, 1>& alpha) const override
    {
        const float fx = std::max(source_inputs.m_u, 0.0f) * static_cast<float>(m_width);
        const float fy = std::max(1.0f - source_inputs.m_v, 0.0f) * static_cast<float>(m_height);
        const std::size_t x = std::min(static_cast<std::size_t>(fx), m_width - 1);
        const std::size_t y = std::min(static_cast<std::size_t>(fy), m_height - 1);
        alpha[0] = m_alpha(x, y);
    }

  private:
    const std::size_t       m_width;
    const std::size_t       m_height;
    const AlphaFunction     m_alpha;
    const std::uint64_t     m_signature;
};

// A mesh of one triangle per three vertices, of material slot 0 ("default"), with the
// texture coordinates of its vertices when given. With motion offsets, the mesh has one
// segment per offset: pose k is the vertices moved by offset k.
inline foundation::auto_release_ptr<MeshObject> make_mesh(
    const char*                                 name,
    const std::vector<foundation::Vector3f>&    vertices,
    const std::vector<foundation::Vector2f>&    tex_coords = std::vector<foundation::Vector2f>(),
    const std::vector<foundation::Vector3f>&    motion_offsets = std::vector<foundation::Vector3f>())
{
    foundation::auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, ParamArray());
    mesh->push_material_slot("default");

    for (const foundation::Vector3f& v : vertices)
        mesh->push_vertex(v);

    for (const foundation::Vector2f& uv : tex_coords)
        mesh->push_tex_coords(uv);

    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3)
    {
        if (tex_coords.empty())
            mesh->push_triangle(Triangle(i, i + 1, i + 2, 0));
        else
        {
            mesh->push_triangle(
                Triangle(i, i + 1, i + 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, i, i + 1, i + 2, 0));
        }
    }

    if (!motion_offsets.empty())
    {
        mesh->set_motion_segment_count(motion_offsets.size());
        for (std::size_t k = 0; k < motion_offsets.size(); ++k)
        {
            for (std::size_t i = 0; i < vertices.size(); ++i)
                mesh->set_vertex_pose(i, k, vertices[i] + motion_offsets[k]);
        }
    }

    return mesh;
}

// The two triangles of the unit square [0, 1] x [0, 1] at height z, facing +z, with
// texture coordinates equal to x and y.
inline std::vector<foundation::Vector3f> square_vertices(const float z = 0.0f)
{
    return
    {
        foundation::Vector3f(0.0f, 0.0f, z), foundation::Vector3f(1.0f, 0.0f, z), foundation::Vector3f(1.0f, 1.0f, z),
        foundation::Vector3f(0.0f, 0.0f, z), foundation::Vector3f(1.0f, 1.0f, z), foundation::Vector3f(0.0f, 1.0f, z)
    };
}

inline std::vector<foundation::Vector2f> square_tex_coords()
{
    return
    {
        foundation::Vector2f(0.0f, 0.0f), foundation::Vector2f(1.0f, 0.0f), foundation::Vector2f(1.0f, 1.0f),
        foundation::Vector2f(0.0f, 0.0f), foundation::Vector2f(1.0f, 1.0f), foundation::Vector2f(0.0f, 1.0f)
    };
}

// Binds the assembly's object instances to its objects and materials, for structures
// built over the assembly without the rest of the scene.
inline void bind_object_instances(Assembly& assembly)
{
    for (ObjectInstance& object_instance : assembly.object_instances())
    {
        object_instance.unbind_object();
        object_instance.bind_object(assembly.objects());
        object_instance.unbind_materials();
        object_instance.bind_materials(assembly.materials());
    }
}

// The ray tracing of a test scene: the scene bound and begun, its trace context built
// with the chosen back end, and one intersector over it.
class SceneTracer
{
  public:
    SceneTracer(TestSceneBase& base, const bool use_embree)
      : m_context(base)
      , m_trace_context(base.m_scene)
      , m_texture_store(base.m_scene)
      , m_texture_cache(m_texture_store)
    {
        m_trace_context.set_use_embree(use_embree);
        m_trace_context.update();
        m_intersector.reset(new Intersector(m_trace_context, m_texture_cache));
    }

    ~SceneTracer()
    {
        m_intersector.reset();
    }

    // Rebuilds the structures after scene edits, with a new intersector.
    void update(const bool use_embree)
    {
        m_intersector.reset();
        m_trace_context.set_use_embree(use_embree);
        m_trace_context.update();
        m_intersector.reset(new Intersector(m_trace_context, m_texture_cache));
    }

    const Intersector& intersector() const
    {
        return *m_intersector;
    }

    TraceContext& trace_context()
    {
        return m_trace_context;
    }

    ShadingPoint trace(const ShadingRay& ray, const ShadingPoint* parent = nullptr) const
    {
        ShadingPoint shading_point;
        m_intersector->trace(ray, shading_point, parent);
        return shading_point;
    }

    bool trace_probe(const ShadingRay& ray, const ShadingPoint* parent = nullptr) const
    {
        return m_intersector->trace_probe(ray, parent);
    }

  private:
    TestSceneContext                m_context;
    TraceContext                    m_trace_context;
    TextureStore                    m_texture_store;
    TextureCache                    m_texture_cache;
    std::unique_ptr<Intersector>    m_intersector;
};

// A ray of that type, at that normalized (and absolute) time.
inline ShadingRay make_ray(
    const foundation::Vector3d&     org,
    const foundation::Vector3d&     dir,
    const double                    tmax = 1.0e10,
    const VisibilityFlags::Type     flags = VisibilityFlags::CameraRay,
    const float                     time = 0.0f,
    const double                    tmin = 0.0)
{
    return ShadingRay(org, dir, tmin, tmax, ShadingRay::Time(time, time), flags);
}

}   // namespace intersection_test
}   // namespace renderer
