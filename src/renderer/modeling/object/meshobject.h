#pragma once

#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/triangle.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>
#include <string>

namespace foundation { class Dictionary; }
namespace foundation { class MurmurHash; }
namespace foundation { class SearchPaths; }
namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace renderer { class ObjectRasterizer; }
namespace renderer { class ParamArray; }
namespace renderer { class Source; }
namespace renderer { template <typename Primitive> class StaticTessellation; }
namespace renderer { struct TessShadingView; }

namespace renderer
{

// Its definition is in renderer/modeling/object/statictessellation.h.
typedef StaticTessellation<Triangle> StaticTriangleTess;


//
// A triangle mesh: vertices, vertex normals, per-vertex tangents, texture coordinates,
// triangles that index them and name a material slot, motion poses and an alpha map
// (the "alpha_map" input). The parameters keep everything the mesh was made from; the
// mesh itself reads only "filename", one mesh file or a group of key frame files.
//
// A mesh is built on one thread, then only read from the first frame of a render to its
// end. push_ operations return the index of the new element; getters take an index
// below the matching count and do not check it. Indices are stored in 32 bits, so a mesh
// holds at most 2^32 - 1 vertices, normals and texture coordinates.
//
// Motion: with s motion segments, pose p (0 .. s - 1, the motion step p + 1) of element
// i is stored at i * s + p; set the segment count first, then the poses, in any order.
// Setting a pose grows its channel as needed, with zeros.
//

class MeshObject
  : public Object
{
  public:
    void release() override;

    // The "filename" value, else the values of the "filename" group in key order.
    void collect_asset_paths(foundation::StringArray& paths) const override;

    // A path missing from the mappings throws foundation::ExceptionDictionaryKeyNotFound.
    void update_asset_paths(const foundation::StringDictionary& mappings) override;

    const char* get_model() const override;

    // The invalid box when the mesh has no vertex.
    foundation::AABB3f compute_local_bbox() const override;

    std::size_t get_material_slot_count() const override;
    const char* get_material_slot(const std::size_t index) const override;

    const Source* get_uncached_alpha_map() const override;

    // Base-pose positions and normals; a triangle without normals gets its face normal.
    void rasterize(ObjectRasterizer& rasterizer) const override;

    void reserve_vertices(const std::size_t count);
    std::size_t push_vertex(const foundation::Vector3f& vertex);
    std::size_t get_vertex_count() const;
    const foundation::Vector3f& get_vertex(const std::size_t index) const;

    void reserve_vertex_normals(const std::size_t count);
    std::size_t push_vertex_normal(const foundation::Vector3f& normal);
    std::size_t get_vertex_normal_count() const;
    const foundation::Vector3f& get_vertex_normal(const std::size_t index) const;
    void clear_vertex_normals();

    void reserve_vertex_tangents(const std::size_t count);
    std::size_t push_vertex_tangent(const foundation::Vector3f& tangent);
    std::size_t get_vertex_tangent_count() const;
    foundation::Vector3f get_vertex_tangent(const std::size_t index) const;

    void reserve_tex_coords(const std::size_t count);
    std::size_t push_tex_coords(const foundation::Vector2f& tex_coords);
    std::size_t get_tex_coords_count() const;
    foundation::Vector2f get_tex_coords(const std::size_t index) const;

    void reserve_triangles(const std::size_t count);
    std::size_t push_triangle(const Triangle& triangle);
    std::size_t get_triangle_count() const;
    const Triangle& get_triangle(const std::size_t index) const;
    Triangle& get_triangle(const std::size_t index);
    void clear_triangles();

    void set_motion_segment_count(const std::size_t count);
    std::size_t get_motion_segment_count() const;

    // Clearing poses removes their channel and keeps the segment count.
    void set_vertex_pose(const std::size_t vertex_index, const std::size_t segment_index, const foundation::Vector3f& vertex);
    foundation::Vector3f get_vertex_pose(const std::size_t vertex_index, const std::size_t segment_index) const;
    void clear_vertex_poses();

    void set_vertex_normal_pose(const std::size_t normal_index, const std::size_t segment_index, const foundation::Vector3f& normal);
    foundation::Vector3f get_vertex_normal_pose(const std::size_t normal_index, const std::size_t segment_index) const;
    void clear_vertex_normal_poses();

    void set_vertex_tangent_pose(const std::size_t tangent_index, const std::size_t segment_index, const foundation::Vector3f& tangent);
    foundation::Vector3f get_vertex_tangent_pose(const std::size_t tangent_index, const std::size_t segment_index) const;
    void clear_vertex_tangent_poses();

    void reserve_material_slots(const std::size_t count);
    std::size_t push_material_slot(const char* name);

    const StaticTriangleTess& get_static_triangle_tess() const;

    // What is wrong with the first triangle whose vertex, normal or texture coordinate
    // index is neither NoIndex (not for vertices) nor below its count, or whose vertex
    // has no tangent when the mesh has tangents: "triangle 1 names vertex 7, but the
    // mesh has 4 vertices". Empty when every triangle indexes the mesh; renders and the
    // writer refuse a mesh with such a triangle, which would be read outside its arrays.
    std::string describe_invalid_triangle() const;

    // Refuses (logs why, false) a mesh with an invalid triangle.
    bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // Between frame begin and frame end, the view of the tessellation's channels found at
    // frame begin; null outside frames (the tessellation's make_shading_view() finds one).
    const TessShadingView* get_frame_shading_view() const;

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

  private:
    friend class MeshObjectFactory;

    struct Impl;
    Impl* impl;

    // Impl's tessellation, and its view between frame begin and frame end.
    const StaticTriangleTess*   m_tess;
    const TessShadingView*      m_frame_shading_view;

    MeshObject(const char* name, const ParamArray& params);

    ~MeshObject() override;
};


//
// Mesh objects handed across the library interface; the array owns none of them.
//

class MeshObjectArray
  : public foundation::APIArray<MeshObject*>
{
  public:
    using foundation::APIArray<MeshObject*>::APIArray;
};


//
// The factory of the "mesh_object" model.
//

class MeshObjectFactory
  : public IObjectFactory
{
  public:
    // A new, empty mesh.
    static foundation::auto_release_ptr<MeshObject> create_mesh(
        const char*                     name,
        const ParamArray&               params);

    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    // A new, empty mesh.
    foundation::auto_release_ptr<Object> create(
        const char*                     name,
        const ParamArray&               params) const override;

    // A mesh generated from the "primitive" value when there is one (whatever
    // omit_loading_assets says), else, with omit_loading_assets set, one empty mesh,
    // else the meshes of the mesh files (see MeshObjectReader), none without "filename".
    bool create(
        const char*                     name,
        const ParamArray&               params,
        const foundation::SearchPaths&  search_paths,
        const bool                      omit_loading_assets,
        ObjectArray&                    objects) const override;
};


//
// Operations on a whole mesh.
//

// Gives a mesh without normals one smooth normal per vertex, for the base pose and for
// each motion segment when the mesh has vertex poses, and points the triangles' normal
// indices at them. Every face counts equally; one without area counts for nothing, and
// a vertex that gets no contribution has the normal (1, 0, 0). A mesh that has normals
// keeps them.
void compute_smooth_vertex_normals(MeshObject& object);

// Gives a mesh without tangents one smooth tangent per vertex, derived from the texture
// coordinates (their orientation's sign is ignored), for the base pose and for each
// motion segment when the mesh has vertex poses. Triangles without texture coordinates,
// with collinear ones or without area count for nothing, and a vertex that gets no
// contribution has the tangent (1, 0, 0). A mesh that has tangents keeps them.
void compute_smooth_vertex_tangents(MeshObject& object);

// Appends the mesh's whole content to the hash: equal meshes give equal hashes.
void compute_signature(foundation::MurmurHash& hash, const MeshObject& object);


//
// MeshObject class implementation.
//

inline const StaticTriangleTess& MeshObject::get_static_triangle_tess() const
{
    return *m_tess;
}

inline const TessShadingView* MeshObject::get_frame_shading_view() const
{
    return m_frame_shading_view;
}

}   // namespace renderer
