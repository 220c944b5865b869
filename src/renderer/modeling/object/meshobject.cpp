/*
 * Stores a triangle mesh with its optional normals, tangents, texture coordinates and motion
 * poses, and derives smooth normals, smooth tangents and a content hash from it. Base positions,
 * normals and triangles are plain vectors, while the optional data lives in attribute channels
 * that are created on first use and addressed by name. The factory yields a generated primitive,
 * an empty mesh or the meshes of a file. Triangle indices are accepted as they are pushed and
 * checked when rendering begins; a view for shading is then published for the length of each
 * frame. The motion segment count has to be set before any pose, since it determines where poses
 * are stored.
 */
#include "renderer/modeling/object/meshobject.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/meshobjectreader.h"
#include "renderer/modeling/object/objectrasterizer.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarrayimpl.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/murmurhash.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The array's member functions are defined in apiarrayimpl.h, so this instantiation emits them
// once for code that includes only the declaration. It stands outside namespace renderer because a
// template can be explicitly instantiated only from a namespace that encloses its own.
template class foundation::APIArray<renderer::MeshObject*>;

using namespace foundation;

namespace renderer
{

namespace
{
    // The type and dimension matter only when the channel is created: a channel already present
    // under that name is returned as it is, so callers sharing a name must agree on both.
    AttributeSet::ChannelID find_or_create_channel(
        AttributeSet&           attributes,
        const char*             name,
        const NumericTypeID     type,
        const std::size_t       dimension)
    {
        const AttributeSet::ChannelID id = attributes.find_channel(name);
        return id != AttributeSet::InvalidChannelID ? id : attributes.create_channel(name, type, dimension);
    }

    // An absent channel is left alone, which lets the clear methods run on a mesh that never had
    // poses, or run twice.
    void delete_channel(AttributeSet& attributes, const char* name)
    {
        const AttributeSet::ChannelID id = attributes.find_channel(name);
        if (id != AttributeSet::InvalidChannelID)
            attributes.delete_channel(id);
    }

    // Poses are stored element by element, with the segments of one element side by side. With 3
    // segments, the pose of element 2 at segment 1 goes to index 2 * 3 + 1 = 7. PoseReader
    // computes the same index, so the two must change together. A segment_index at or above
    // segment_count would land on a pose of a following element.
    void set_pose(
        AttributeSet&           attributes,
        const char*             channel,
        const std::size_t       element_index,
        const std::size_t       segment_index,
        const std::size_t       segment_count,
        const Vector3f&         value)
    {
        const AttributeSet::ChannelID id = find_or_create_channel(attributes, channel, NumericTypeFloat, 3);
        attributes.set_attribute(id, element_index * segment_count + segment_index, value);
    }
}

// The mesh data kept out of the header. The position of a name in m_material_slots is the slot
// index that push_material_slot() returns, and m_shading_view is the storage behind the pointer
// that is published during a frame.
struct MeshObject::Impl
{
    StaticTriangleTess          m_tess;
    std::vector<std::string>    m_material_slots;
    TessShadingView             m_shading_view;
};

// m_tess points into impl, so impl must be initialized first. Members are initialized in the order
// the class declares them, not in the order of this list, which makes that declaration order
// significant.
MeshObject::MeshObject(const char* name, const ParamArray& params)
  : Object(name, params)
  , impl(new Impl())
  , m_tess(&impl->m_tess)
  , m_frame_shading_view(nullptr)
{
    get_inputs().declare("alpha_map", InputFormatScalar, "");
}

// The tessellation and the shading view are both part of impl, so m_tess and any pointer to the
// view dangle from here on.
MeshObject::~MeshObject()
{
    delete impl;
}

// The object must have been allocated with new, as create_mesh() does, and must not be touched
// after this call.
void MeshObject::release()
{
    delete this;
}

// The "filename" parameter is either one string or a dictionary whose keys identify the key frames
// and whose values are paths. The string wins if both exist. A mesh with neither, such as a
// generated primitive, adds nothing.
void MeshObject::collect_asset_paths(StringArray& paths) const
{
    const ParamArray& params = get_parameters();

    if (params.strings().exist("filename"))
        paths.push_back(params.strings().get("filename"));
    else if (params.dictionaries().exist("filename"))
    {
        for (const auto& key_frame : params.dictionary("filename").strings())
            paths.push_back(key_frame.value());
    }
}

// Follows the same two forms of "filename" as collect_asset_paths(), so a path reported there is
// one that is replaced here. Only the parameters change; geometry already in the mesh stays as it
// is.
void MeshObject::update_asset_paths(const StringDictionary& mappings)
{
    ParamArray& params = get_parameters();

    if (params.strings().exist("filename"))
        params.strings().set("filename", mappings.get(params.strings().get("filename")));
    else if (params.dictionaries().exist("filename"))
    {
        StringDictionary& key_frames = params.dictionary("filename").strings();

        // Only the path is mapped. The key is kept, so each file stays attached to its key frame.
        for (const auto& key_frame : key_frames)
            key_frames.set(key_frame.key(), mappings.get(key_frame.value()));
    }
}

const char* MeshObject::get_model() const
{
    return "mesh_object";
}

// Encloses the base vertices and, for a moving mesh, the vertex poses too, so that the box covers
// the stored positions and not just the base pose. A mesh without vertices or poses returns the
// invalid box it starts from, which callers have to expect.
AABB3f MeshObject::compute_local_bbox() const
{
    const StaticTriangleTess& tess = impl->m_tess;

    AABB3f bbox = AABB3f::invalid();

    for (const Vector3f& vertex : tess.m_vertices)
        bbox.insert(vertex);

    // Every stored pose counts, whichever vertex and segment it belongs to.
    if (tess.get_motion_segment_count() > 0 && tess.has_vertex_poses())
    {
        const std::size_t pose_count = tess.get_attribute_count(tess.m_vertex_attributes, tess.VertexPoseChannel);

        for (std::size_t i = 0; i < pose_count; ++i)
            bbox.insert(tess.get_attribute<Vector3f>(tess.m_vertex_attributes, tess.VertexPoseChannel, i));
    }

    return bbox;
}

std::size_t MeshObject::get_material_slot_count() const
{
    return impl->m_material_slots.size();
}

// The pointer belongs to the stored string and may dangle once another slot is pushed or the
// object is released. The index is not checked.
const char* MeshObject::get_material_slot(const std::size_t index) const
{
    return impl->m_material_slots[index].c_str();
}

const Source* MeshObject::get_uncached_alpha_map() const
{
    return get_inputs().source("alpha_map");
}

// Sends the base pose only; motion poses play no part. Indices are checked here as well,
// independently of the check in on_render_begin(), and a bad triangle is dropped without stopping
// the others.
void MeshObject::rasterize(ObjectRasterizer& rasterizer) const
{
    const StaticTriangleTess& tess = impl->m_tess;
    const std::size_t vertex_count = tess.m_vertices.size();
    const std::size_t normal_count = tess.m_vertex_normals.size();

    // This count includes the triangles skipped below, so it is an upper bound on the number of
    // rasterize() calls.
    rasterizer.begin_object(tess.m_primitives.size());

    for (const Triangle& triangle : tess.m_primitives)
    {
        // Indices beyond the mesh's vertices would read outside it: such triangles are skipped.
        if (triangle.m_v0 >= vertex_count || triangle.m_v1 >= vertex_count || triangle.m_v2 >= vertex_count)
            continue;

        ObjectRasterizer::Triangle rt;
        rt.m_v0 = Vector3d(tess.m_vertices[triangle.m_v0]);
        rt.m_v1 = Vector3d(tess.m_vertices[triangle.m_v1]);
        rt.m_v2 = Vector3d(tess.m_vertices[triangle.m_v2]);

        // All three normals must exist for them to be used. If even one index is out of range, the
        // whole triangle takes its face normal, so stored and computed normals are never mixed
        // within a triangle.
        if (triangle.m_n0 < normal_count && triangle.m_n1 < normal_count && triangle.m_n2 < normal_count)
        {
            rt.m_n0 = Vector3d(tess.m_vertex_normals[triangle.m_n0]);
            rt.m_n1 = Vector3d(tess.m_vertex_normals[triangle.m_n1]);
            rt.m_n2 = Vector3d(tess.m_vertex_normals[triangle.m_n2]);
        }
        else
        {
            // The winding order decides the side: vertices (0, 0, 0), (1, 0, 0) and (0, 1, 0) give
            // +Z, and swapping the last two gives -Z.
            const Vector3d n = safe_normalize(cross(rt.m_v1 - rt.m_v0, rt.m_v2 - rt.m_v0));
            rt.m_n0 = rt.m_n1 = rt.m_n2 = n;
        }

        rasterizer.rasterize(rt);
    }

    rasterizer.end_object();
}

void MeshObject::reserve_vertices(const std::size_t count)
{
    impl->m_tess.m_vertices.reserve(count);
}

// Returns the index that triangles use to name this vertex. No duplicates are looked for, so
// pushing the same position twice yields two separate vertices that smoothing treats as
// unconnected.
std::size_t MeshObject::push_vertex(const Vector3f& vertex)
{
    std::vector<Vector3f>& vertices = impl->m_tess.m_vertices;
    vertices.push_back(vertex);
    return vertices.size() - 1;
}

std::size_t MeshObject::get_vertex_count() const
{
    return impl->m_tess.m_vertices.size();
}

// The reference points into the vector, so a later push_vertex() may invalidate it. The index is
// not checked.
const Vector3f& MeshObject::get_vertex(const std::size_t index) const
{
    return impl->m_tess.m_vertices[index];
}

void MeshObject::reserve_vertex_normals(const std::size_t count)
{
    impl->m_tess.m_vertex_normals.reserve(count);
}

std::size_t MeshObject::push_vertex_normal(const Vector3f& normal)
{
    std::vector<Vector3f>& normals = impl->m_tess.m_vertex_normals;
    normals.push_back(normal);
    return normals.size() - 1;
}

std::size_t MeshObject::get_vertex_normal_count() const
{
    return impl->m_tess.m_vertex_normals.size();
}

const Vector3f& MeshObject::get_vertex_normal(const std::size_t index) const
{
    return impl->m_tess.m_vertex_normals[index];
}

// Triangles keep their normal indices, and normal poses are kept too. Unless new normals are
// pushed, any index other than NoIndex is then out of range and describe_invalid_triangle() will
// report it. Clearing also lets compute_smooth_vertex_normals() run again, since that function
// does nothing while normals exist.
void MeshObject::clear_vertex_normals()
{
    impl->m_tess.m_vertex_normals.clear();
}

void MeshObject::reserve_vertex_tangents(const std::size_t count)
{
    AttributeSet& attributes = impl->m_tess.m_vertex_attributes;
    attributes.reserve_attributes(
        find_or_create_channel(attributes, StaticTriangleTess::TangentChannel, NumericTypeFloat, 3),
        count);
}

// Triangles have no tangent indices: the tangent pushed at position i belongs to vertex i, so
// tangents must be pushed in vertex order, one per vertex. They share an attribute set with the
// texture coordinates and the vertex poses, each in its own channel.
std::size_t MeshObject::push_vertex_tangent(const Vector3f& tangent)
{
    AttributeSet& attributes = impl->m_tess.m_vertex_attributes;
    return attributes.push_attribute(
        find_or_create_channel(attributes, StaticTriangleTess::TangentChannel, NumericTypeFloat, 3),
        tangent);
}

std::size_t MeshObject::get_vertex_tangent_count() const
{
    return impl->m_tess.get_tangent_count();
}

Vector3f MeshObject::get_vertex_tangent(const std::size_t index) const
{
    return impl->m_tess.get_tangent(index);
}

void MeshObject::reserve_tex_coords(const std::size_t count)
{
    AttributeSet& attributes = impl->m_tess.m_vertex_attributes;
    attributes.reserve_attributes(
        find_or_create_channel(attributes, StaticTriangleTess::UVChannel, NumericTypeFloat, 2),
        count);
}

// Returns the index for the m_a0, m_a1 and m_a2 members of a triangle. These are separate from the
// vertex indices, so two triangles can share a vertex and still have different texture coordinates
// there.
std::size_t MeshObject::push_tex_coords(const Vector2f& tex_coords)
{
    AttributeSet& attributes = impl->m_tess.m_vertex_attributes;
    return attributes.push_attribute(
        find_or_create_channel(attributes, StaticTriangleTess::UVChannel, NumericTypeFloat, 2),
        tex_coords);
}

std::size_t MeshObject::get_tex_coords_count() const
{
    return impl->m_tess.get_uv_vertex_count();
}

Vector2f MeshObject::get_tex_coords(const std::size_t index) const
{
    return impl->m_tess.get_uv_vertex(index);
}

void MeshObject::reserve_triangles(const std::size_t count)
{
    impl->m_tess.m_primitives.reserve(count);
}

std::size_t MeshObject::push_triangle(const Triangle& triangle)
{
    std::vector<Triangle>& triangles = impl->m_tess.m_primitives;
    triangles.push_back(triangle);
    return triangles.size() - 1;
}

std::size_t MeshObject::get_triangle_count() const
{
    return impl->m_tess.m_primitives.size();
}

const Triangle& MeshObject::get_triangle(const std::size_t index) const
{
    return impl->m_tess.m_primitives[index];
}

// Allows indices to be edited in place, as compute_smooth_vertex_normals() does. The reference may
// be invalidated by push_triangle().
Triangle& MeshObject::get_triangle(const std::size_t index)
{
    return impl->m_tess.m_primitives[index];
}

void MeshObject::clear_triangles()
{
    impl->m_tess.m_primitives.clear();
}

// The count is a single value at index 0 of its channel. Changing it does not move poses already
// stored: vertex 2 at segment 1 is at index 7 with 3 segments but is looked up at index 5 with 2.
// Clear and set the poses again after a change.
void MeshObject::set_motion_segment_count(const std::size_t count)
{
    AttributeSet& attributes = impl->m_tess.m_tess_attributes;
    attributes.set_attribute(
        find_or_create_channel(attributes, StaticTriangleTess::MotionSegmentCountChannel, NumericTypeUInt32, 1),
        0,
        static_cast<std::uint32_t>(count));
}

std::size_t MeshObject::get_motion_segment_count() const
{
    return impl->m_tess.get_motion_segment_count();
}

// The count is read at each call to compute the storage index. While it is 0, the vertex index
// drops out of that computation and poses of different vertices overwrite each other.
void MeshObject::set_vertex_pose(
    const std::size_t   vertex_index,
    const std::size_t   segment_index,
    const Vector3f&     vertex)
{
    set_pose(
        impl->m_tess.m_vertex_attributes,
        StaticTriangleTess::VertexPoseChannel,
        vertex_index,
        segment_index,
        get_motion_segment_count(),
        vertex);
}

Vector3f MeshObject::get_vertex_pose(const std::size_t vertex_index, const std::size_t segment_index) const
{
    return impl->m_tess.get_vertex_pose(vertex_index, segment_index);
}

// Removes the poses but leaves the motion segment count, and the poses of normals and tangents, as
// they were.
void MeshObject::clear_vertex_poses()
{
    delete_channel(impl->m_tess.m_vertex_attributes, StaticTriangleTess::VertexPoseChannel);
}

void MeshObject::set_vertex_normal_pose(
    const std::size_t   normal_index,
    const std::size_t   segment_index,
    const Vector3f&     normal)
{
    set_pose(
        impl->m_tess.m_vertex_normal_attributes,
        StaticTriangleTess::VertexNormalPoseChannel,
        normal_index,
        segment_index,
        get_motion_segment_count(),
        normal);
}

Vector3f MeshObject::get_vertex_normal_pose(const std::size_t normal_index, const std::size_t segment_index) const
{
    return impl->m_tess.get_vertex_normal_pose(normal_index, segment_index);
}

void MeshObject::clear_vertex_normal_poses()
{
    delete_channel(impl->m_tess.m_vertex_normal_attributes, StaticTriangleTess::VertexNormalPoseChannel);
}

// Tangent poses have an attribute set of their own, unlike the base tangents, which are stored
// with the vertex attributes.
void MeshObject::set_vertex_tangent_pose(
    const std::size_t   tangent_index,
    const std::size_t   segment_index,
    const Vector3f&     tangent)
{
    set_pose(
        impl->m_tess.m_vertex_tangent_attributes,
        StaticTriangleTess::VertexTangentPoseChannel,
        tangent_index,
        segment_index,
        get_motion_segment_count(),
        tangent);
}

Vector3f MeshObject::get_vertex_tangent_pose(const std::size_t tangent_index, const std::size_t segment_index) const
{
    return impl->m_tess.get_vertex_tangent_pose(tangent_index, segment_index);
}

void MeshObject::clear_vertex_tangent_poses()
{
    delete_channel(impl->m_tess.m_vertex_tangent_attributes, StaticTriangleTess::VertexTangentPoseChannel);
}

void MeshObject::reserve_material_slots(const std::size_t count)
{
    impl->m_material_slots.reserve(count);
}

std::size_t MeshObject::push_material_slot(const char* name)
{
    impl->m_material_slots.push_back(name);
    return impl->m_material_slots.size() - 1;
}

namespace
{
    // Finds the first of the three indices that is not below the count and, where
    // allowed, not NoIndex.
    bool find_invalid_index(
        const std::uint32_t i0,
        const std::uint32_t i1,
        const std::uint32_t i2,
        const std::size_t   count,
        const bool          optional,
        std::uint32_t&      invalid)
    {
        // With a count of 4, the indices 0, 3 and 4 make this report 4. A count of 0 refuses every
        // index except, where optional is set, NoIndex. The output is written only when the result
        // is true.
        for (const std::uint32_t i : { i0, i1, i2 })
        {
            if (i >= count && !(optional && i == Triangle::NoIndex))
            {
                invalid = i;
                return true;
            }
        }

        return false;
    }
}

// Returns a description of the first problem found, or an empty string when the indices are in
// range. In each triangle, vertices are checked before normals, texture coordinates and tangents,
// and vertices are the one kind for which NoIndex is refused. For a mesh of 4 vertices a result
// could read "triangle 7 names vertex 4, but the mesh has 4 vertices".
std::string MeshObject::describe_invalid_triangle() const
{
    const StaticTriangleTess& tess = impl->m_tess;
    const std::size_t vertex_count = tess.m_vertices.size();
    const std::size_t normal_count = tess.m_vertex_normals.size();
    const std::size_t uv_count = tess.get_uv_vertex_count();
    const std::size_t tangent_count = tess.get_tangent_count();

    for (std::size_t i = 0, e = tess.m_primitives.size(); i < e; ++i)
    {
        const Triangle& t = tess.m_primitives[i];

        // element: what the index names; one, many: what the mesh has.
        const auto describe = [i](const std::uint32_t index, const char* element, const std::size_t count, const char* one, const char* many)
        {
            return
                "triangle " + std::to_string(i) + " names " + element + " " + std::to_string(index) +
                ", but the mesh has " + std::to_string(count) + " " + (count == 1 ? one : many);
        };

        std::uint32_t invalid;

        if (find_invalid_index(t.m_v0, t.m_v1, t.m_v2, vertex_count, false, invalid))
            return describe(invalid, "vertex", vertex_count, "vertex", "vertices");

        if (find_invalid_index(t.m_n0, t.m_n1, t.m_n2, normal_count, true, invalid))
            return describe(invalid, "normal", normal_count, "normal", "normals");

        if (find_invalid_index(t.m_a0, t.m_a1, t.m_a2, uv_count, true, invalid))
            return describe(invalid, "texture coordinates", uv_count, "texture coordinates", "texture coordinates");

        // Tangents are indexed by the vertices.
        if (tangent_count > 0 && find_invalid_index(t.m_v0, t.m_v1, t.m_v2, tangent_count, false, invalid))
            return describe(invalid, "vertex", tangent_count, "tangent", "tangents");
    }

    return std::string();
}

bool MeshObject::on_render_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnRenderBeginRecorder&  recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Object::on_render_begin(project, parent, recorder, abort_switch))
        return false;

    // Pushing does not check indices because triangles may arrive before the vertices they name.
    // By this point the mesh has to be complete, and a single bad index refuses the render.
    const std::string invalid = describe_invalid_triangle();
    if (invalid.empty())
        return true;

    LOG_ERROR(global_logger(), "mesh object \"%s\": %s.", get_path().c_str(), invalid.c_str());
    return false;
}

bool MeshObject::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Object::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // The view is made anew for each frame, so that it reflects the mesh as it stands when the
    // frame begins. It is stored before its address is published, and since it lives in impl the
    // address stays the same from frame to frame.
    impl->m_shading_view = impl->m_tess.make_shading_view();
    m_frame_shading_view = &impl->m_shading_view;
    return true;
}

void MeshObject::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    // The pointer is non-null only between a successful on_frame_begin() and this call, so code
    // reading it outside a frame gets null and not the previous frame's view.
    m_frame_shading_view = nullptr;
    Object::on_frame_end(project, parent);
}


//
// MeshObjectFactory class implementation.
//

auto_release_ptr<MeshObject> MeshObjectFactory::create_mesh(
    const char*         name,
    const ParamArray&   params)
{
    return auto_release_ptr<MeshObject>(new MeshObject(name, params));
}

void MeshObjectFactory::release()
{
    delete this;
}

const char* MeshObjectFactory::get_model() const
{
    return "mesh_object";
}

Dictionary MeshObjectFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", get_model())
            .insert("label", "Mesh Object");
}

DictionaryArray MeshObjectFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        Dictionary()
            .insert("name", "alpha_map")
            .insert("label", "Alpha Map")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary()
                    .insert("color", "Colors")
                    .insert("texture_instance", "Texture Instances"))
            .insert("min",
                Dictionary()
                    .insert("value", "0.0")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "1.0")
                    .insert("type", "hard"))
            .insert("use", "optional"));

    // The mesh file, or a set of them by time for deformation motion blur, and how it
    // is read; the primitive to generate instead, and its dimensions; the name of the
    // object of a file that holds several meshes.
    for (const char* name :
        {
            "filename", "obj_parsing_mode", "ignore_vertex_normals", "compute_smooth_normals", "compute_smooth_tangents",
            "primitive", "resolution_u", "resolution_v", "width", "height", "radius", "major_radius", "minor_radius",
            "__base_object_name"
        })
    {
        metadata.push_back(make_hidden_input_metadata(name));
    }

    return metadata;
}

auto_release_ptr<Object> MeshObjectFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Object>(create_mesh(name, params));
}

// Tries three sources in order. A "primitive" parameter takes precedence over any file and is
// honoured even when assets are omitted, since the mesh is generated from the parameters.
// Otherwise, omitting assets gives one empty mesh that still carries its parameters, and the last
// case reads the files, which may yield several meshes. On failure, nothing has been added to
// objects.
bool MeshObjectFactory::create(
    const char*         name,
    const ParamArray&   params,
    const SearchPaths&  search_paths,
    const bool          omit_loading_assets,
    ObjectArray&        objects) const
{
    if (params.strings().exist("primitive"))
    {
        auto_release_ptr<MeshObject> mesh = create_primitive_mesh(name, params);
        if (!mesh)
            return false;

        // release() on the pointer gives up ownership without destroying the mesh, which then
        // belongs to the caller through objects.
        objects.push_back(mesh.release());
        return true;
    }

    if (omit_loading_assets)
    {
        objects.push_back(create_mesh(name, params).release());
        return true;
    }

    MeshObjectArray meshes;
    if (!MeshObjectReader::read(search_paths, name, params, meshes))
        return false;

    for (std::size_t i = 0; i < meshes.size(); ++i)
        objects.push_back(meshes[i]);

    return true;
}


//
// Operations on a whole mesh.
//

namespace
{
    // One segment's poses of a pose channel, looked up once; unset poses read as zero.
    class PoseReader
    {
      public:
        // Keeps a reference to the attribute set, which must outlive the reader. The channel and
        // its size are looked up once here, so the reader should not be kept while poses are added
        // to or removed from that channel.
        PoseReader(
            const AttributeSet&     attributes,
            const char*             channel,
            const std::size_t       segment_index,
            const std::size_t       segment_count)
          : m_attributes(attributes)
          , m_channel(attributes.find_channel(channel))
          , m_count(m_channel != AttributeSet::InvalidChannelID ? attributes.get_attribute_count(m_channel) : 0)
          , m_segment_index(segment_index)
          , m_segment_count(segment_count)
        {
        }

        Vector3f operator()(const std::size_t element_index) const
        {
            Vector3f value(0.0f);

            const std::size_t index = element_index * m_segment_count + m_segment_index;
            // This test also covers a missing channel: m_count is 0 then, so the invalid channel
            // identifier is never used for a read.
            if (index < m_count)
                m_attributes.get_attribute(m_channel, index, value);

            return value;
        }

      private:
        const AttributeSet&             m_attributes;
        const AttributeSet::ChannelID   m_channel;
        const std::size_t               m_count;
        const std::size_t               m_segment_index;
        const std::size_t               m_segment_count;
    };

    // The base-pose positions of a mesh.
    class BasePoseReader
    {
      public:
        explicit BasePoseReader(const MeshObject& object)
          : m_object(object)
        {
        }

        const Vector3f& operator()(const std::size_t vertex_index) const
        {
            return m_object.get_vertex(vertex_index);
        }

      private:
        const MeshObject& m_object;
    };

    // The vector times the reciprocal of its length; false when the length is zero,
    // infinite or NaN, so that such a vector contributes nothing.
    bool normalize_finite(const Vector3f& v, Vector3f& unit)
    {
        // NaN fails both comparisons, so negating the combined test refuses it along with zero and
        // infinity. The vector (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
        const float length = norm(v);
        if (!(length > 0.0f && length <= std::numeric_limits<float>::max()))
            return false;

        unit = v * (1.0f / length);
        return true;
    }

    bool has_valid_vertices(const Triangle& triangle, const std::size_t vertex_count)
    {
        return triangle.m_v0 < vertex_count && triangle.m_v1 < vertex_count && triangle.m_v2 < vertex_count;
    }

    // Does not check the indices: callers run has_valid_vertices() first, with accumulators
    // holding one entry per vertex.
    void add_to_vertices(const Triangle& triangle, const Vector3f& v, std::vector<Vector3f>& accumulators)
    {
        accumulators[triangle.m_v0] += v;
        accumulators[triangle.m_v1] += v;
        accumulators[triangle.m_v2] += v;
    }

    // Unit face normals, added up per vertex and normalized.
    template <typename Positions>
    void compute_vertex_normals(
        const MeshObject&           object,
        const Positions&            position,
        std::vector<Vector3f>&      normals)
    {
        const std::size_t vertex_count = object.get_vertex_count();
        // Resets the sums, which matters because callers pass the same vector again for each
        // motion segment.
        normals.assign(vertex_count, Vector3f(0.0f));

        for (std::size_t i = 0, count = object.get_triangle_count(); i < count; ++i)
        {
            const Triangle& triangle = object.get_triangle(i);
            if (!has_valid_vertices(triangle, vertex_count))
                continue;

            const Vector3f p0 = position(triangle.m_v0);
            const Vector3f p1 = position(triangle.m_v1);
            const Vector3f p2 = position(triangle.m_v2);

            Vector3f n;
            // Each face counts equally whatever its area, because its normal is made unit length
            // before it is added. A vertex shared by faces with normals (0, 0, 1) and (1, 0, 0)
            // sums to (1, 0, 1) and ends near (0.707, 0, 0.707). Degenerate faces add nothing.
            if (normalize_finite(cross(p1 - p0, p2 - p0), n))
                add_to_vertices(triangle, n, normals);
        }

        for (Vector3f& n : normals)
            n = safe_normalize(n);
    }

    // Unit triangle tangents along the u direction of the texture coordinates, added up
    // per vertex and normalized.
    template <typename Positions>
    void compute_vertex_tangents(
        const MeshObject&               object,
        const Positions&                position,
        const std::vector<Vector2f>&    uvs,
        std::vector<Vector3f>&          tangents)
    {
        const std::size_t vertex_count = object.get_vertex_count();
        // There is one tangent per vertex, not per texture coordinate. Where triangles meeting at
        // a vertex have different texture coordinates, their tangents are still blended together.
        tangents.assign(vertex_count, Vector3f(0.0f));

        for (std::size_t i = 0, count = object.get_triangle_count(); i < count; ++i)
        {
            const Triangle& triangle = object.get_triangle(i);
            if (!has_valid_vertices(triangle, vertex_count))
                continue;

            // Also skips the triangles without texture coordinates (NoIndex).
            if (triangle.m_a0 >= uvs.size() || triangle.m_a1 >= uvs.size() || triangle.m_a2 >= uvs.size())
                continue;

            const Vector2f& t0 = uvs[triangle.m_a0];
            const Vector2f& t1 = uvs[triangle.m_a1];
            const Vector2f& t2 = uvs[triangle.m_a2];
            const Vector2f e = t0 - t2;
            const Vector2f f = t1 - t2;

            // The determinant is zero when the three texture coordinates lie on one line or
            // coincide. They then span no area and give no usable direction. For (1, 0), (0, 1)
            // and (0, 0), e is (1, 0), f is (0, 1) and the determinant is 1.
            if (f.y * e.x - f.x * e.y == 0.0f)
                continue;

            // From here p0 and p1 are edges from the third vertex, not positions, matching e and
            // f, which are measured from the third texture coordinate.
            const Vector3f p2 = position(triangle.m_v2);
            const Vector3f p0 = position(triangle.m_v0) - p2;
            const Vector3f p1 = position(triangle.m_v1) - p2;

            Vector3f t;
            if (normalize_finite(p0 * f.y - p1 * e.y, t))
                add_to_vertices(triangle, t, tangents);
        }

        for (Vector3f& t : tangents)
            t = safe_normalize(t);
    }

    void append_count(MurmurHash& hash, const std::size_t count)
    {
        // The fixed width makes the hashed bytes independent of the size of std::size_t on the
        // platform.
        hash.append(static_cast<std::uint64_t>(count));
    }
}

// Replaces the normal indices of each triangle with its vertex indices, since one normal is made
// per vertex. Existing normals are left untouched, so a second call has no effect on a mesh with
// vertices. Triangles, vertices, the segment count and vertex poses must all be in place first;
// anything added later is not covered.
void compute_smooth_vertex_normals(MeshObject& object)
{
    if (object.get_vertex_normal_count() > 0)
        return;

    for (std::size_t i = 0, count = object.get_triangle_count(); i < count; ++i)
    {
        Triangle& triangle = object.get_triangle(i);
        triangle.m_n0 = triangle.m_v0;
        triangle.m_n1 = triangle.m_v1;
        triangle.m_n2 = triangle.m_v2;
    }

    std::vector<Vector3f> normals;

    compute_vertex_normals(object, BasePoseReader(object), normals);
    object.reserve_vertex_normals(normals.size());
    for (const Vector3f& n : normals)
        object.push_vertex_normal(n);

    const StaticTriangleTess& tess = object.get_static_triangle_tess();
    if (!tess.has_vertex_poses())
        return;

    const std::size_t segment_count = tess.get_motion_segment_count();

    for (std::size_t p = 0; p < segment_count; ++p)
    {
        // Normals are computed afresh from the posed positions, because deformation can turn
        // faces. They are stored under the same indices as the base normals, so the triangles need
        // no further change.
        compute_vertex_normals(
            object,
            PoseReader(tess.m_vertex_attributes, tess.VertexPoseChannel, p, segment_count),
            normals);

        for (std::size_t i = 0; i < normals.size(); ++i)
            object.set_vertex_normal_pose(i, p, normals[i]);
    }
}

// Needs texture coordinates as well as positions; triangles without them contribute nothing, yet a
// tangent is still pushed for each vertex so that tangents stay indexed by vertex. Like the
// normals, tangents that already exist are kept.
void compute_smooth_vertex_tangents(MeshObject& object)
{
    if (object.get_vertex_tangent_count() > 0)
        return;

    // Copied once into a plain vector, so that the passes over the base pose and the segments
    // don't go through the attribute channel for each lookup.
    std::vector<Vector2f> uvs(object.get_tex_coords_count());
    for (std::size_t i = 0; i < uvs.size(); ++i)
        uvs[i] = object.get_tex_coords(i);

    std::vector<Vector3f> tangents;

    compute_vertex_tangents(object, BasePoseReader(object), uvs, tangents);
    object.reserve_vertex_tangents(tangents.size());
    for (const Vector3f& t : tangents)
        object.push_vertex_tangent(t);

    const StaticTriangleTess& tess = object.get_static_triangle_tess();
    if (!tess.has_vertex_poses())
        return;

    const std::size_t segment_count = tess.get_motion_segment_count();

    for (std::size_t p = 0; p < segment_count; ++p)
    {
        compute_vertex_tangents(
            object,
            PoseReader(tess.m_vertex_attributes, tess.VertexPoseChannel, p, segment_count),
            uvs,
            tangents);

        // Written to a different attribute set from the one the reader used for positions, and
        // only after that reader is gone.
        for (std::size_t i = 0; i < tangents.size(); ++i)
            object.set_vertex_tangent_pose(i, p, tangents[i]);
    }
}

// Covers the geometry, its motion and the material slot names, but not the object's name,
// parameters or alpha map. Each list is preceded by its size, so that moving an item from the end
// of one list to the start of the next changes the hash. The order of the appends is part of the
// result: rearranging them changes the signature of every mesh.
void compute_signature(MurmurHash& hash, const MeshObject& object)
{
    const StaticTriangleTess& tess = object.get_static_triangle_tess();

    // One append per element: a single append is limited to 2^31 bytes.
    append_count(hash, tess.m_primitives.size());
    for (const Triangle& triangle : tess.m_primitives)
        hash.append(triangle);

    const std::size_t slot_count = object.get_material_slot_count();
    append_count(hash, slot_count);
    for (std::size_t i = 0; i < slot_count; ++i)
        hash.append(object.get_material_slot(i));

    append_count(hash, tess.m_vertices.size());
    for (const Vector3f& v : tess.m_vertices)
        hash.append(v);

    const std::size_t uv_count = tess.get_uv_vertex_count();
    append_count(hash, uv_count);
    for (std::size_t i = 0; i < uv_count; ++i)
        hash.append(tess.get_uv_vertex(i));

    append_count(hash, tess.m_vertex_normals.size());
    for (const Vector3f& n : tess.m_vertex_normals)
        hash.append(n);

    const std::size_t tangent_count = tess.get_tangent_count();
    append_count(hash, tangent_count);
    for (std::size_t i = 0; i < tangent_count; ++i)
        hash.append(tess.get_tangent(i));

    const std::size_t segment_count = tess.get_motion_segment_count();
    append_count(hash, segment_count);

    for (std::size_t p = 0; p < segment_count; ++p)
    {
        if (tess.has_vertex_poses())
        {
            // The loop runs over vertices, not stored poses, so each segment contributes a fixed
            // number of values. A pose that was never stored hashes the same as one explicitly set
            // to zero.
            const PoseReader poses(tess.m_vertex_attributes, tess.VertexPoseChannel, p, segment_count);
            for (std::size_t i = 0; i < tess.m_vertices.size(); ++i)
                hash.append(poses(i));
        }

        if (tess.has_vertex_normal_poses())
        {
            const PoseReader poses(tess.m_vertex_normal_attributes, tess.VertexNormalPoseChannel, p, segment_count);
            for (std::size_t i = 0; i < tess.m_vertex_normals.size(); ++i)
                hash.append(poses(i));
        }

        if (tess.has_vertex_tangent_poses())
        {
            const PoseReader poses(tess.m_vertex_tangent_attributes, tess.VertexTangentPoseChannel, p, segment_count);
            for (std::size_t i = 0; i < tangent_count; ++i)
                hash.append(poses(i));
        }
    }
}

}   // namespace renderer
