#include "renderer/modeling/scene/expansionbudget.h"

#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"

#include "foundation/math/beziercurve.h"
#include "foundation/math/vector.h"
#include "foundation/utility/string.h"

using namespace foundation;

namespace renderer
{

namespace
{
    // What the object's geometry takes in memory: vertices, normals and tangents in
    // every pose, texture coordinates, triangles and curves. Objects of other models
    // make their geometry while rendering and hold none.
    std::uint64_t get_geometry_size(const Object& object)
    {
        if (const MeshObject* mesh = dynamic_cast<const MeshObject*>(&object))
        {
            const std::uint64_t poses = 1 + mesh->get_motion_segment_count();
            const std::uint64_t vectors =
                mesh->get_vertex_count() + mesh->get_vertex_normal_count() + mesh->get_vertex_tangent_count();
            return
                poses * vectors * sizeof(Vector3f) +
                mesh->get_tex_coords_count() * sizeof(Vector2f) +
                mesh->get_triangle_count() * sizeof(Triangle);
        }

        if (const CurveObject* curves = dynamic_cast<const CurveObject*>(&object))
        {
            return
                curves->get_curve1_count() * sizeof(BezierCurve1<float>) +
                curves->get_curve3_count() * sizeof(BezierCurve3<float>);
        }

        return 0;
    }
}

// The scene's acceleration structures take about as much again as the geometry, and
// its render holds both with OSL's and the images' memory under 4 GB of address space.
const std::uint64_t ExpansionBudget::MaxGeometrySize = std::uint64_t(512) << 20;

// Each is compiled to machine code of its own, and a group of source from its source
// first: 1,000 groups of a small shader take 10 s to set up.
const std::size_t ExpansionBudget::MaxShaderGroups = 256;

ExpansionBudget::ExpansionBudget(
    const std::uint64_t     max_geometry_size,
    const std::size_t       max_shader_groups)
  : m_max_geometry_size(max_geometry_size)
  , m_max_shader_groups(max_shader_groups)
{
}

bool ExpansionBudget::charge_geometry(const Object& object, std::string& refusal)
{
    m_geometry_size += get_geometry_size(object);

    if (!m_exhausted && m_geometry_size <= m_max_geometry_size)
        return true;

    m_exhausted = true;
    refusal =
        "the expansion of the scene's procedural assemblies would load more than the " +
        pretty_size(m_max_geometry_size) + " of geometry that it may load";
    return false;
}

bool ExpansionBudget::charge_shader_group(std::string& refusal)
{
    ++m_shader_group_count;

    if (!m_exhausted && m_shader_group_count <= m_max_shader_groups)
        return true;

    m_exhausted = true;
    refusal =
        "the expansion of the scene's procedural assemblies would load more than the " +
        pretty_uint(m_max_shader_groups) + " " + plural(m_max_shader_groups, "shader group", "shader groups") +
        " that it may load";
    return false;
}

bool ExpansionBudget::is_exhausted() const
{
    return m_exhausted;
}

}   // namespace renderer
