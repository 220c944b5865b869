#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

//
// Receiver of the meshes a mesh file reader parses. Calls come in the order
// begin_mesh, any mix of pushes and faces, end_mesh; a file may hold several
// meshes. Faces are polygons; splitting them is the builder's business. Index
// arrays belong to the reader and are valid during the call only.
//

class IMeshBuilder
  : public NonCopyable
{
  public:
    virtual ~IMeshBuilder() = default;

    virtual void begin_mesh(const char* name) = 0;

    // Each push returns the element's index in the current mesh.
    virtual std::size_t push_vertex(const Vector3d& v) = 0;
    virtual std::size_t push_vertex_normal(const Vector3d& n) = 0;
    virtual std::size_t push_tex_coords(const Vector2d& c) = 0;
    virtual std::size_t push_material_slot(const char* name) = 0;

    virtual void begin_face(const std::size_t vertex_count) = 0;
    virtual void set_face_vertices(const std::size_t vertices[]) = 0;
    virtual void set_face_vertex_normals(const std::size_t vertex_normals[]) = 0;
    virtual void set_face_vertex_tex_coords(const std::size_t tex_coords[]) = 0;
    virtual void set_face_material(const std::size_t material) = 0;
    virtual void end_face() = 0;

    virtual void end_mesh() = 0;
};

}   // namespace foundation
