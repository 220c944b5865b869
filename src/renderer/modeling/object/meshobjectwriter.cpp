/*
 * Writes a mesh object by presenting it to the generic mesh writer through an adapter that answers
 * from the object and holds no copy of its geometry. The write function first rejects a mesh whose
 * triangles index out of range, then writes, closes and, when it was given no descriptor, commits
 * a temporary file over the target. In that case nothing takes the target's name until closing has
 * reported late errors. Exceptions from writing, closing or committing end as a log message and a
 * false result.
 */
#include "renderer/modeling/object/meshobjectwriter.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"

#include "foundation/mesh/genericmeshfilewriter.h"
#include "foundation/mesh/imeshwalker.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/stopwatch.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // The mesh as the mesh file writers see it.
    class MeshObjectWalker
      : public IMeshWalker
    {
      public:
        MeshObjectWalker(const MeshObject& object, const char* object_name)
          : m_object(object)
          , m_object_name(object_name)
        {
        }

        const char* get_name() const override
        {
            return m_object_name.c_str();
        }

        std::size_t get_vertex_count() const override
        {
            return m_object.get_vertex_count();
        }

        Vector3d get_vertex(const std::size_t i) const override
        {
            return Vector3d(m_object.get_vertex(i));
        }

        std::size_t get_vertex_normal_count() const override
        {
            return m_object.get_vertex_normal_count();
        }

        Vector3d get_vertex_normal(const std::size_t i) const override
        {
            return Vector3d(m_object.get_vertex_normal(i));
        }

        std::size_t get_tex_coords_count() const override
        {
            return m_object.get_tex_coords_count();
        }

        Vector2d get_tex_coords(const std::size_t i) const override
        {
            return Vector2d(m_object.get_tex_coords(i));
        }

        std::size_t get_material_slot_count() const override
        {
            return m_object.get_material_slot_count();
        }

        const char* get_material_slot(const std::size_t i) const override
        {
            return m_object.get_material_slot(i);
        }

        std::size_t get_face_count() const override
        {
            return m_object.get_triangle_count();
        }

        std::size_t get_face_vertex_count(const std::size_t face_index) const override
        {
            return 3;
        }

        // Vertex indices go out without the NoIndex mapping that normals and texture coordinates
        // get, because write() turns away triangles that index past the vertices before it builds
        // a walker.
        std::size_t get_face_vertex(const std::size_t face_index, const std::size_t vertex_index) const override
        {
            const Triangle& t = m_object.get_triangle(face_index);
            return corner(t.m_v0, t.m_v1, t.m_v2, vertex_index);
        }

        std::size_t get_face_vertex_normal(const std::size_t face_index, const std::size_t vertex_index) const override
        {
            const Triangle& t = m_object.get_triangle(face_index);
            return widen_index(corner(t.m_n0, t.m_n1, t.m_n2, vertex_index));
        }

        std::size_t get_face_tex_coords(const std::size_t face_index, const std::size_t vertex_index) const override
        {
            const Triangle& t = m_object.get_triangle(face_index);
            return widen_index(corner(t.m_a0, t.m_a1, t.m_a2, vertex_index));
        }

        std::size_t get_face_material(const std::size_t face_index) const override
        {
            // The slot is widened as it is: a triangle without slot reports 4294967295.
            return m_object.get_triangle(face_index).m_pa;
        }

      private:
        // Held by reference, so the object must outlive the walker and stay unchanged while the
        // writer runs.
        const MeshObject&   m_object;
        const std::string   m_object_name;

        // Requires k to be 0, 1 or 2, which follows from the face vertex count of 3. It is not
        // checked: a larger k yields the third index.
        static std::uint32_t corner(
            const std::uint32_t i0,
            const std::uint32_t i1,
            const std::uint32_t i2,
            const std::size_t   k)
        {
            return k == 0 ? i0 : k == 1 ? i1 : i2;
        }

        // Maps the 32-bit marker of an absent index to the all-ones size_t. With a 64-bit size_t,
        // plain widening would give 4294967295, which reads as an ordinary index; a real index
        // such as 7 passes unchanged.
        static std::size_t widen_index(const std::uint32_t index)
        {
            return index == Triangle::NoIndex ? ~std::size_t(0) : index;
        }
    };
}

bool MeshObjectWriter::write(
    const MeshObject&   object,
    const char*         object_name,
    const char*         filename,
    const int           fd)
{
    // Takes charge of fd before the first return, so the early exit for an invalid mesh does not
    // forget it.
    FileDescriptor descriptor(fd);

    Stopwatch<DefaultWallclockTimer> stopwatch;
    stopwatch.start();

    // Its faces would name vertices that the file does not hold.
    const std::string invalid = object.describe_invalid_triangle();
    if (!invalid.empty())
    {
        LOG_ERROR(global_logger(), "failed to write mesh file %s: %s.", filename, invalid.c_str());
        return false;
    }

    try
    {
        // This choice has to come before descriptor.release() below, while get() still tells
        // whether a descriptor was given. With the default fd of -1 a replacement is made;
        // otherwise the pointer stays null and the named file is written directly.
        const std::unique_ptr<FileReplacement> file(descriptor.get() < 0 ? new FileReplacement(filename) : nullptr);

        {
            GenericMeshFileWriter writer(file != nullptr ? file->get_temporary_path() : filename, descriptor.release());
            const MeshObjectWalker walker(object, object_name);
            writer.write(walker);

            // Closing reports the errors of the last writes; the destructor could not.
            writer.close();
        }

        // Runs after the inner scope has closed and destroyed the writer, so the committed file is
        // complete. An exception above skips it.
        if (file != nullptr)
            file->commit();
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(global_logger(), "failed to write mesh file %s: %s.", filename, e.what());
        return false;
    }

    // Measured after the commit, so the logged time includes the replacement.
    stopwatch.measure();

    LOG_INFO(
        global_logger(),
        "wrote mesh file %s in %s.",
        filename,
        pretty_time(stopwatch.get_seconds()).c_str());

    return true;
}

}   // namespace renderer
