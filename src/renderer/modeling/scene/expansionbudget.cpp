/*
 * Keeps running totals of what the expansion loads and refuses charges once a total passes its
 * bound. begin_archive() decides whether the archive being read is a copy, and later charges of
 * geometry and shader groups rely on that state, so it has to be called before they are made.
 * read_again() records files in the same set, so archives and geometry files are recognized
 * together. Once refuse() has run the budget stays exhausted, and later charges repeat its first
 * reason.
 */
#include "renderer/modeling/scene/expansionbudget.h"

#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"

#include "foundation/math/beziercurve.h"
#include "foundation/math/vector.h"
#include "foundation/platform/system.h"
#include "foundation/utility/string.h"

#include <limits>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* const Expansion = "the expansion of the scene's procedural assemblies";
    const char* const AgainWithoutCopy = " (instances of one assembly show its contents again without copying them)";
}

ExpansionBudget::Bounds ExpansionBudget::default_bounds()
{
    // The scene's acceleration structures take about as much again as the geometry,
    // and the render needs memory of its own besides.
    const std::uint64_t memory = System::get_total_physical_memory_size();

    Bounds bounds;
    // A machine with 16 GiB of memory may load 4 GiB of geometry. The largest 64-bit value acts as
    // no bound, since no total can compare greater than it.
    bounds.m_geometry_size = memory > 0 ? memory / 4 : std::numeric_limits<std::uint64_t>::max();
    bounds.m_copied_geometry_size = std::uint64_t(512) << 20;

    // Each is compiled to machine code of its own, and a group of source from its source
    // first: 1,000 groups of a small shader take 10 s to set up.
    bounds.m_copied_shader_groups = 256;

    // Each read again makes the entities of its file again.
    bounds.m_copied_archive_size = std::uint64_t(64) << 20;

    return bounds;
}

ExpansionBudget::ExpansionBudget(const Bounds& bounds)
  : m_bounds(bounds)
{
}

std::uint64_t ExpansionBudget::get_geometry_size(const Object& object)
{
    // Objects of other models make their geometry while rendering and hold none.
    if (const MeshObject* mesh = dynamic_cast<const MeshObject*>(&object))
    {
        // The base pose is not among the motion segments, hence the 1: with 1,000 vertices, 1,000
        // normals and one motion segment, 2 x 2,000 = 4,000 vectors are counted. Texture
        // coordinates and triangles count once, whatever the number of poses.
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

bool ExpansionBudget::read_again(const char* path)
{
    FileIdentity identity;
    // insert() yields false in second when the identity is already in the set, so one call both
    // tests and records it.
    return get_file_identity(path, identity) && !m_files_read.insert(identity).second;
}

bool ExpansionBudget::begin_archive(const char* path, std::string& refusal)
{
    // Returning here leaves m_copying as the previous archive set it, which does no harm because
    // every later charge is refused anyway.
    if (m_exhausted)
        return refuse(m_refusal, refusal);

    FileIdentity identity;
    std::uint64_t size;
    // m_copying holds until the next archive begins. It is true only if the lookup succeeded, so
    // size is never read below without having been set.
    m_copying = get_file_identity(path, identity, &size) && !m_files_read.insert(identity).second;
    if (!m_copying)
        return true;

    // The whole file counts on each repeat. Under a bound of 64 MiB, a 10 MiB file can be read
    // seven times, the first free and six repeats making 60 MiB; the eighth read brings 70 MiB and
    // is refused.
    m_copied_archive_size += size;

    if (m_copied_archive_size <= m_bounds.m_copied_archive_size)
        return true;

    return
        refuse(
            std::string(Expansion) + " would read more than the " + pretty_size(m_bounds.m_copied_archive_size) +
            " of archive files that it may read again" + AgainWithoutCopy,
            refusal);
}

std::shared_ptr<UnpackedArchive> ExpansionBudget::find_unpacked_archive(const char* path) const
{
    FileIdentity identity;
    if (!get_file_identity(path, identity))
        return nullptr;

    const auto i = m_unpacked_archives.find(identity);
    // The map holds weak pointers and so does not keep an unpacked archive alive; an expired entry
    // gives null, just like a missing one.
    return i != m_unpacked_archives.end() ? i->second.lock() : nullptr;
}

void ExpansionBudget::add_unpacked_archive(const char* path, const std::shared_ptr<UnpackedArchive>& unpacked)
{
    FileIdentity identity;
    // Assignment replaces an expired entry for the same file, where insert() would keep it.
    if (get_file_identity(path, identity))
        m_unpacked_archives[identity] = unpacked;
}

bool ExpansionBudget::charge_geometry(const std::uint64_t size, const bool copied, std::string& refusal)
{
    // The totals grow before they are tested, so a refused charge stays counted. A copy counts in
    // both totals.
    m_geometry_size += size;
    if (copied || m_copying)
        m_copied_geometry_size += size;

    if (m_geometry_size > m_bounds.m_geometry_size)
    {
        return
            refuse(
                std::string(Expansion) + " would load more than the " + pretty_size(m_bounds.m_geometry_size) +
                " of geometry that it may load",
                refusal);
    }

    if (m_copied_geometry_size > m_bounds.m_copied_geometry_size)
    {
        return
            refuse(
                std::string(Expansion) + " would load more than the " + pretty_size(m_bounds.m_copied_geometry_size) +
                " of geometry that it may load again from files that it read before" + AgainWithoutCopy,
                refusal);
    }

    // Both totals are within bounds here, but an earlier refusal of another kind, such as one for
    // shader groups, still refuses this charge.
    return !m_exhausted || refuse(m_refusal, refusal);
}

bool ExpansionBudget::charge_shader_group(std::string& refusal)
{
    // Groups of a file's first read are not counted. With a bound of 256, the 256th copied group
    // passes and the 257th is refused.
    if (m_copying)
        ++m_copied_shader_groups;

    if (!m_exhausted && m_copied_shader_groups <= m_bounds.m_copied_shader_groups)
        return true;

    return
        refuse(
            std::string(Expansion) + " would load more than the " + pretty_uint(m_bounds.m_copied_shader_groups) + " " +
            plural(m_bounds.m_copied_shader_groups, "shader group", "shader groups") +
            " that it may load again from archive files that it read before" + AgainWithoutCopy,
            refusal);
}

bool ExpansionBudget::is_exhausted() const
{
    return m_exhausted;
}

// The result is false in every case, so that callers can return it directly. Passing m_refusal
// itself as the reason is fine once the budget is exhausted, as it is then not assigned again.
bool ExpansionBudget::refuse(const std::string& reason, std::string& refusal)
{
    // Every later charge is refused for the first reason.
    if (!m_exhausted)
        m_refusal = reason;
    m_exhausted = true;
    refusal = m_refusal;
    return false;
}

}   // namespace renderer
