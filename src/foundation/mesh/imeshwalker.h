/*
 * Abstract, read-only view of one mesh from which a writer pulls data: a count comes with each
 * kind of element, and elements are fetched by zero-based index. Faces are polygons of varying
 * size, so their corners take two indices, the face's and the corner's.
 */
#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

// Source of the mesh a mesh file writer writes.
class IMeshWalker
  : public NonCopyable
{
  public:
    virtual ~IMeshWalker() = default;

    virtual const char* get_name() const = 0;

    virtual std::size_t get_vertex_count() const = 0;
    virtual Vector3d get_vertex(const std::size_t i) const = 0;

    virtual std::size_t get_vertex_normal_count() const = 0;
    virtual Vector3d get_vertex_normal(const std::size_t i) const = 0;

    virtual std::size_t get_tex_coords_count() const = 0;
    virtual Vector2d get_tex_coords(const std::size_t i) const = 0;

    virtual std::size_t get_material_slot_count() const = 0;
    virtual const char* get_material_slot(const std::size_t i) const = 0;

    virtual std::size_t get_face_count() const = 0;
    virtual std::size_t get_face_vertex_count(const std::size_t face_index) const = 0;
    virtual std::size_t get_face_vertex(const std::size_t face_index, const std::size_t vertex_index) const = 0;
    // Here vertex_index is the corner's rank within the face: it runs below
    // get_face_vertex_count(face_index), not below get_vertex_count() or
    // get_vertex_normal_count().
    virtual std::size_t get_face_vertex_normal(const std::size_t face_index, const std::size_t vertex_index) const = 0;
    virtual std::size_t get_face_tex_coords(const std::size_t face_index, const std::size_t vertex_index) const = 0;
    virtual std::size_t get_face_material(const std::size_t face_index) const = 0;
};

}   // namespace foundation
