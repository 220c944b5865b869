/*
 * Stands in for mesh files on both sides of mesh input and output, so tests can run readers and
 * writers against memory. The two walkers hand a mesh to code that writes one: the first serves a
 * filled-in MemoryMesh, the second computes a grid from its size and stores no geometry. The
 * builder is the receiving end and fills MemoryMesh objects, which can in turn be walked again.
 * Indices are zero-based within one mesh, and their range is not checked.
 */
#pragma once

#include "foundation/math/vector.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/mesh/imeshwalker.h"

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace foundation {
namespace mesh_test {

// A mesh held in memory: what a reader delivered, or what a writer walks.
struct MemoryMesh
{
    // The lists run parallel, one entry per corner, and hold indices into the vectors of the
    // enclosing mesh. An empty m_normals or m_tex_coords means the face has none.
    struct Face
    {
        std::vector<std::size_t>    m_vertices;
        std::vector<std::size_t>    m_normals;
        std::vector<std::size_t>    m_tex_coords;
        std::size_t                 m_material = 0;
    };

    std::string                 m_name;
    std::vector<Vector3d>       m_vertices;
    std::vector<Vector3d>       m_normals;
    std::vector<Vector2d>       m_tex_coords;
    std::vector<std::string>    m_material_slots;
    std::vector<Face>           m_faces;
};

// Holds a reference and copies nothing, so the mesh must outlive the walker, and the returned name
// pointers last only as long as the strings in the mesh stay unchanged.
class MemoryMeshWalker
  : public IMeshWalker
{
  public:
    explicit MemoryMeshWalker(const MemoryMesh& mesh)
      : m_mesh(mesh)
    {
    }

    const char* get_name() const override { return m_mesh.m_name.c_str(); }
    std::size_t get_vertex_count() const override { return m_mesh.m_vertices.size(); }
    Vector3d get_vertex(const std::size_t i) const override { return m_mesh.m_vertices[i]; }
    std::size_t get_vertex_normal_count() const override { return m_mesh.m_normals.size(); }
    Vector3d get_vertex_normal(const std::size_t i) const override { return m_mesh.m_normals[i]; }
    std::size_t get_tex_coords_count() const override { return m_mesh.m_tex_coords.size(); }
    Vector2d get_tex_coords(const std::size_t i) const override { return m_mesh.m_tex_coords[i]; }
    std::size_t get_material_slot_count() const override { return m_mesh.m_material_slots.size(); }
    const char* get_material_slot(const std::size_t i) const override { return m_mesh.m_material_slots[i].c_str(); }
    std::size_t get_face_count() const override { return m_mesh.m_faces.size(); }
    std::size_t get_face_vertex_count(const std::size_t f) const override { return m_mesh.m_faces[f].m_vertices.size(); }
    std::size_t get_face_vertex(const std::size_t f, const std::size_t v) const override { return m_mesh.m_faces[f].m_vertices[v]; }
    std::size_t get_face_vertex_normal(const std::size_t f, const std::size_t v) const override { return element(m_mesh.m_faces[f].m_normals, v); }
    std::size_t get_face_tex_coords(const std::size_t f, const std::size_t v) const override { return element(m_mesh.m_faces[f].m_tex_coords, v); }
    std::size_t get_face_material(const std::size_t f) const override { return m_mesh.m_faces[f].m_material; }

  private:
    const MemoryMesh& m_mesh;

    // All bits set for a face without such indices.
    static std::size_t element(const std::vector<std::size_t>& indices, const std::size_t v)
    {
        // Only a completely empty list counts as absent; a list that is present needs an entry for
        // each corner, since indices[v] is unchecked.
        return indices.empty() ? ~std::size_t(0) : indices[v];
    }
};

// A square grid of 2 x size x size triangles on a gentle slope, with a normal and
// texture coordinates per vertex.
class GridMeshWalker
  : public IMeshWalker
{
  public:
    // A size of n gives n quads but n + 1 vertices along a side: size 2 makes 9 vertices and 8
    // triangles. The size must be at least 1, as the coordinates are divided by it.
    explicit GridMeshWalker(const std::size_t size)
      : m_size(size)
      , m_side(size + 1)
    {
    }

    const char* get_name() const override { return "grid"; }

    std::size_t get_vertex_count() const override { return m_side * m_side; }

    Vector3d get_vertex(const std::size_t i) const override
    {
        // Vertices are numbered row by row. With size 2, vertex 5 is column 2 of row 1, so u = 1,
        // v = 0.5 and the position is (5, 0.125, 0).
        const double u = static_cast<double>(i % m_side) / m_size;
        const double v = static_cast<double>(i / m_side) / m_size;
        return Vector3d(u * 10.0 - 5.0, 0.25 * u * v, v * 10.0 - 5.0);
    }

    // Repeated for each vertex though all are equal, so that a vertex index is also a valid normal
    // index.
    std::size_t get_vertex_normal_count() const override { return m_side * m_side; }
    Vector3d get_vertex_normal(const std::size_t i) const override { return Vector3d(0.0, 1.0, 0.0); }

    std::size_t get_tex_coords_count() const override { return m_side * m_side; }

    Vector2d get_tex_coords(const std::size_t i) const override
    {
        return Vector2d(static_cast<double>(i % m_side) / m_size, static_cast<double>(i / m_side) / m_size);
    }

    std::size_t get_material_slot_count() const override { return 0; }
    const char* get_material_slot(const std::size_t i) const override { return nullptr; }

    std::size_t get_face_count() const override { return 2 * m_size * m_size; }
    std::size_t get_face_vertex_count(const std::size_t face) const override { return 3; }

    std::size_t get_face_vertex(const std::size_t face, const std::size_t corner) const override
    {
        // Two consecutive faces make a quad. The base is the quad's lowest vertex index, and rows
        // advance by m_side, not m_size. With size 2, face 5 is the second half of quad 2: base 3,
        // vertices 3, 7, 6.
        const std::size_t quad = face / 2;
        const std::size_t base = (quad / m_size) * m_side + quad % m_size;
        // Both triangles start at the base, share the diagonal to m_side + 1 and wind the same
        // way.
        const std::size_t corners[2][3] = { { 0, 1, m_side + 1 }, { 0, m_side + 1, m_side } };
        return base + corners[face % 2][corner];
    }

    std::size_t get_face_vertex_normal(const std::size_t face, const std::size_t corner) const override
    {
        return get_face_vertex(face, corner);
    }

    std::size_t get_face_tex_coords(const std::size_t face, const std::size_t corner) const override
    {
        return get_face_vertex(face, corner);
    }

    std::size_t get_face_material(const std::size_t face) const override { return 0; }

  private:
    const std::size_t m_size;
    const std::size_t m_side;
};

// Keeps what a reader delivers: the meshes in memory, and every call as one line
// of text (which shows the order of the calls).
class RecordingMeshBuilder
  : public IMeshBuilder
{
  public:
    // The last element is the mesh being built, so begin_mesh() has to come before any call that
    // adds data.
    std::vector<MemoryMesh> m_meshes;

    std::string calls() const
    {
        return m_calls.str();
    }

    void begin_mesh(const char* name) override
    {
        m_calls << "mesh " << name << "\n";
        m_meshes.emplace_back();
        m_meshes.back().m_name = name;
    }

    std::size_t push_vertex(const Vector3d& v) override
    {
        // The text has the stream's default six significant digits, while the vector keeps the
        // full doubles; compare m_meshes where precision matters.
        m_calls << "v " << v[0] << " " << v[1] << " " << v[2] << "\n";
        return push(m_meshes.back().m_vertices, v);
    }

    std::size_t push_vertex_normal(const Vector3d& n) override
    {
        m_calls << "vn " << n[0] << " " << n[1] << " " << n[2] << "\n";
        return push(m_meshes.back().m_normals, n);
    }

    std::size_t push_tex_coords(const Vector2d& uv) override
    {
        m_calls << "vt " << uv[0] << " " << uv[1] << "\n";
        return push(m_meshes.back().m_tex_coords, uv);
    }

    std::size_t push_material_slot(const char* name) override
    {
        m_calls << "material " << name << "\n";
        return push(m_meshes.back().m_material_slots, std::string(name));
    }

    // Writes no line of its own. The count is kept because the set_face_* calls pass bare arrays
    // without a length.
    void begin_face(const std::size_t vertex_count) override
    {
        m_face_vertex_count = vertex_count;
        m_meshes.back().m_faces.emplace_back();
    }

    void set_face_vertices(const std::size_t vertices[]) override
    {
        record_indices("f", vertices, face().m_vertices);
    }

    void set_face_vertex_normals(const std::size_t vertex_normals[]) override
    {
        record_indices("fn", vertex_normals, face().m_normals);
    }

    void set_face_vertex_tex_coords(const std::size_t tex_coords[]) override
    {
        record_indices("ft", tex_coords, face().m_tex_coords);
    }

    void set_face_material(const std::size_t material) override
    {
        m_calls << "fm " << material << "\n";
        face().m_material = material;
    }

    void end_face() override {}

    void end_mesh() override
    {
        m_calls << "end\n";
    }

  private:
    std::ostringstream  m_calls;
    std::size_t         m_face_vertex_count = 0;

    template <typename T>
    static std::size_t push(std::vector<T>& elements, const T& element)
    {
        elements.push_back(element);
        return elements.size() - 1;
    }

    MemoryMesh::Face& face()
    {
        return m_meshes.back().m_faces.back();
    }

    // Replaces the list in the face, but adds a line for each call. Vertices 0, 1, 2 with kind "f"
    // give the line "f 0 1 2".
    void record_indices(const char* kind, const std::size_t indices[], std::vector<std::size_t>& recorded)
    {
        recorded.assign(indices, indices + m_face_vertex_count);

        m_calls << kind;
        for (const std::size_t index : recorded)
            m_calls << " " << index;
        m_calls << "\n";
    }
};

}   // namespace mesh_test
}   // namespace foundation
