/*
 * Exposes triangle meshes to Python: building and editing them, reading and writing mesh files,
 * smoothing, hashing and making primitives. The functions in the namespace stand between Python
 * and the library to check indices, convert names and parameter dicts, and refuse edits during a
 * render. Vertices, normals and triangles go out as handles into the mesh, whereas tangents,
 * texture coordinates and poses go out as copies. File access runs without Python's global
 * interpreter lock, so those functions convert their Python arguments first. renderer::Object must
 * be registered before bind_mesh_object runs, because Boost.Python looks up the base class while
 * registering MeshObject.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/renderingprojects.h"
#include "python/viewanchor.h"

#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/meshobjectreader.h"
#include "renderer/modeling/object/meshobjectwriter.h"
#include "renderer/modeling/object/triangle.h"

#include "foundation/math/vector.h"
#include "foundation/utility/murmurhash.h"
#include "foundation/utility/searchpaths.h"

#include <cstdint>

namespace bindmeshobject
{
    using foundation::Vector3f;
    using renderer::MeshObject;
    using renderer::Triangle;

    // Backs Triangle() without arguments, passing a 0 for each of the ten indices so that none is
    // left unset.
    Triangle* create_zero_triangle()
    {
        return new Triangle(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }

    // Wraps the factory's result in an owning handle, the same holder type that the MeshObject
    // class is registered with, so the mesh lives at least as long as Python refers to it.
    Handle<MeshObject> create_mesh_obj(const bpy::object& name, const bpy::dict& params)
    {
        const std::string mesh_name = extract_text(name, "name");
        return Handle<MeshObject>::owning(
            renderer::MeshObjectFactory::create_mesh(mesh_name.c_str(), bpy_dict_to_param_array(params)));
    }

    //
    // A render reads its meshes from every rendering thread: growing an array moves it
    // under them, and an index past an array sends them out of bounds. The edits of a
    // mesh of a project being rendered raise RuntimeError until the render ends.
    //

    template <void (*Edit)(MeshObject&)>
    void edit_whole_mesh(MeshObject& mesh)
    {
        // The check goes first, so a refused edit leaves the mesh as it was. Edit is a template
        // argument, which makes each library function a plain function that Boost.Python can bind.
        RenderingProjects::check_changeable(mesh);
        Edit(mesh);
    }

    // A triangle that get_triangle() gave refers into its mesh, which the handle anchors.
    template <std::uint32_t Triangle::*Index>
    void set_triangle_index(const bpy::object& self, const std::uint32_t value)
    {
        // self comes in as the Python object, not as a Triangle&, because view_anchor needs the
        // object whose handle leads to the mesh. For a view, the extracted reference is the stored
        // triangle, so the check must precede the assignment: rendering threads may be reading
        // this very index.
        Triangle& triangle = bpy::extract<Triangle&>(self);
        RenderingProjects::check_view_changeable(view_anchor<Triangle>(self.ptr()));
        triangle.*Index = value;
    }

    // Reading changes nothing, so it needs no check for a running render. With the member pointer
    // as a template argument, one template serves all ten index properties.
    template <std::uint32_t Triangle::*Index>
    std::uint32_t get_triangle_index(const Triangle& triangle)
    {
        return triangle.*Index;
    }

    // The accessors refuse indices beyond their arrays, which the library does not check.
    void check_index(const std::size_t index, const std::size_t count)
    {
        // index is unsigned, so one comparison covers the whole range: with a count of 8, indices
        // 0 to 7 pass and 8 raises; with a count of 0, every index raises.
        if (index >= count)
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.MeshObject");
    }

    // A pose is addressed by an element and a motion segment, each with a limit of its own. A mesh
    // with 100 vertices and 2 segments takes vertex indices 0 to 99 and segments 0 and 1; without
    // segments, each access to a pose raises IndexError.
    void check_pose(MeshObject& mesh, const std::size_t index, const std::size_t count, const std::size_t segment)
    {
        check_index(index, count);
        check_index(segment, mesh.get_motion_segment_count());
    }

    // Vertices, normals and triangles refer to the stored element: writes through them
    // change the mesh. They stay usable while the mesh holds the element.
    template <
        typename T,
        std::size_t (MeshObject::*Count)() const,
        const T& (MeshObject::*Get)(const std::size_t) const>
    Handle<T> get_element(MeshObject& mesh, const std::size_t index)
    {
        check_index(index, (mesh.*Count)());
        // Hands on the mesh, the index and the accessors instead of a bare element address, as a
        // growing array may move its elements. The const signature of Get also picks the read
        // overload where an accessor has two.
        return element_reference<MeshObject, T, Count, Get>(mesh, index);
    }

    // Returns a copy, unlike get_element: changing the result in Python leaves the mesh as it is.
    foundation::Vector3f get_vertex_tangent(MeshObject& mesh, const std::size_t index)
    {
        check_index(index, mesh.get_vertex_tangent_count());
        return mesh.get_vertex_tangent(index);
    }

    // Also a copy. The limit is the count of texture coordinates, which can differ from that of
    // the vertices, because triangles index the two separately.
    foundation::Vector2f get_tex_coords(MeshObject& mesh, const std::size_t index)
    {
        check_index(index, mesh.get_tex_coords_count());
        return mesh.get_tex_coords(index);
    }

    // Copies the given triangle over the stored one, so later changes to the Python object passed
    // in do not reach the mesh. To change a single index in place, scripts can use the view from
    // get_triangle.
    void set_triangle(MeshObject& mesh, const std::size_t index, const Triangle& triangle)
    {
        RenderingProjects::check_changeable(mesh);
        check_index(index, mesh.get_triangle_count());
        mesh.get_triangle(index) = triangle;
    }

    // Poses of the vertices, normals or tangents; each index is checked against its count.
    template <
        void (MeshObject::*Set)(const std::size_t, const std::size_t, const foundation::Vector3f&),
        std::size_t (MeshObject::*Count)() const>
    void set_pose(MeshObject& mesh, const std::size_t index, const std::size_t segment, const foundation::Vector3f& value)
    {
        // A running render is tested before the indices, so RuntimeError wins over IndexError when
        // both apply. The mesh must already have more motion segments than the value of segment:
        // setting a pose does not add one.
        RenderingProjects::check_changeable(mesh);
        check_pose(mesh, index, (mesh.*Count)(), segment);
        (mesh.*Set)(index, segment, value);
    }

    // Get and Count must belong to the same kind of element: pairing the normal accessor with the
    // vertex count would check the index against the wrong array.
    template <
        foundation::Vector3f (MeshObject::*Get)(const std::size_t, const std::size_t) const,
        std::size_t (MeshObject::*Count)() const>
    foundation::Vector3f get_pose(MeshObject& mesh, const std::size_t index, const std::size_t segment)
    {
        check_pose(mesh, index, (mesh.*Count)(), segment);
        return (mesh.*Get)(index, segment);
    }

    // Does the work of ChangeableEdit by hand, because the name has to be converted from a Python
    // object to C characters, which last until the call returns.
    std::size_t push_material_slot(MeshObject& mesh, const bpy::object& name)
    {
        RenderingProjects::check_changeable(mesh);
        return mesh.push_material_slot(extract_text(name, "name").c_str());
    }

    // Works in three stages: convert the arguments with the interpreter lock held, read the files
    // without it, then build the Python list with it held again. Python objects must stay out of
    // the middle stage.
    bpy::list read_mesh_objects(const bpy::list& search_paths, const bpy::object& base_object_name, const bpy::dict& params)
    {
        foundation::SearchPaths paths;
        append_explicit_paths(paths, search_paths, "Incompatible type. Only strings.");

        const std::string base_name = extract_text(base_object_name, "base_object_name");
        const renderer::ParamArray mesh_params = bpy_dict_to_param_array(params);

        renderer::MeshObjectArray objects;
        // The lambda uses C++ locals only, so other Python threads can run meanwhile. A false
        // result raises, so an empty list in Python means that the read succeeded but gave no
        // mesh.
        if (!without_gil([&] { return renderer::MeshObjectReader::read(paths, base_name.c_str(), mesh_params, objects); }))
            raise_python_error(PyExc_RuntimeError, "lanterrow.MeshObjectReader failed");

        bpy::list result;
        // The array holds bare pointers. Each one moves into an auto_release_ptr and on into a
        // Python object of its own, so a mesh from the list can outlive the list and the other
        // meshes.
        for (std::size_t i = 0; i < objects.size(); ++i)
            result.append(detail::owning_object(foundation::auto_release_ptr<MeshObject>(objects[i])));
        return result;
    }

    // Passes on the writer's bool instead of raising as read_mesh_objects does, so scripts have to
    // test the result.
    bool write_mesh_object(MeshObject& mesh, const bpy::object& object_name, const bpy::object& filename)
    {
        // Both texts are copied out of Python here, because the lambda below runs without the
        // interpreter lock and must not touch Python objects.
        const std::string name = extract_text(object_name, "object_name");
        const std::string path = extract_text(filename, "filename");
        // Other Python threads can run during the write and drop their references to the mesh, so
        // it is handed to the helper to be held meanwhile.
        return without_gil_holding(mesh, [&] { return renderer::MeshObjectWriter::write(mesh, name.c_str(), path.c_str()); });
    }

    // Updates the caller's hash in place and returns nothing, so several meshes can go into one
    // hash, where their order counts. The mesh is only read, hence no check for a render.
    void compute_mesh_signature(foundation::MurmurHash& hash, MeshObject& mesh)
    {
        renderer::compute_signature(hash, mesh);
    }

    // create_named calls the lambda with the C++ forms of the name and parameters, and
    // owning_object then turns the new mesh into a Python object that owns it.
    bpy::object create_mesh_prim(const bpy::object& name, const bpy::dict& params)
    {
        return detail::owning_object(
            detail::create_named(
                name,
                params,
                [](const char* mesh_name, const renderer::ParamArray& mesh_params)
                {
                    return renderer::create_primitive_mesh(mesh_name, mesh_params);
                }));
    }
}

void bind_mesh_object()
{
    using namespace bindmeshobject;
    using detail::ChangeableEdit;
    using std::size_t;

    // no_init keeps Boost.Python from adding a default constructor, so Triangle() reaches
    // create_zero_triangle. The other constructors are told apart by their number of arguments, 3,
    // 4, 7 or 10: in Triangle(0, 1, 2, 5) the 5 is the material slot, not a normal.
    bpy::class_<Triangle>(
        "Triangle",
        "A triangle of a mesh: the indices of its vertices, normals and texture coordinates, and its material slot.",
        bpy::no_init)
        .def("__init__", named_constructor(&create_zero_triangle, bpy::args("self")), "Makes a triangle whose indices are all 0.")
        .def(bpy::init<size_t, size_t, size_t>(bpy::args("self", "v0", "v1", "v2"),
             "Makes a triangle of three vertex indices, without normals, texture coordinates or material slot."))
        .def(bpy::init<size_t, size_t, size_t, size_t>(bpy::args("self", "v0", "v1", "v2", "pa"),
             "Makes a triangle of three vertex indices and a material slot."))
        .def(bpy::init<size_t, size_t, size_t, size_t, size_t, size_t, size_t>(
             bpy::args("self", "v0", "v1", "v2", "n0", "n1", "n2", "pa"),
             "Makes a triangle of three vertex indices, three normal indices and a material slot."))
        .def(bpy::init<size_t, size_t, size_t, size_t, size_t, size_t, size_t, size_t, size_t, size_t>(
             bpy::args("self", "v0", "v1", "v2", "n0", "n1", "n2", "a0", "a1", "a2", "pa"),
             "Makes a triangle of three vertex, normal and texture coordinate indices, and a material slot."))
        .add_property("m_v0", &get_triangle_index<&Triangle::m_v0>, &set_triangle_index<&Triangle::m_v0>, "The index of the first vertex.")
        .add_property("m_v1", &get_triangle_index<&Triangle::m_v1>, &set_triangle_index<&Triangle::m_v1>, "The index of the second vertex.")
        .add_property("m_v2", &get_triangle_index<&Triangle::m_v2>, &set_triangle_index<&Triangle::m_v2>, "The index of the third vertex.")
        .add_property("m_n0", &get_triangle_index<&Triangle::m_n0>, &set_triangle_index<&Triangle::m_n0>, "The index of the first vertex's normal.")
        .add_property("m_n1", &get_triangle_index<&Triangle::m_n1>, &set_triangle_index<&Triangle::m_n1>, "The index of the second vertex's normal.")
        .add_property("m_n2", &get_triangle_index<&Triangle::m_n2>, &set_triangle_index<&Triangle::m_n2>, "The index of the third vertex's normal.")
        .add_property("m_a0", &get_triangle_index<&Triangle::m_a0>, &set_triangle_index<&Triangle::m_a0>, "The index of the first vertex's texture coordinates.")
        .add_property("m_a1", &get_triangle_index<&Triangle::m_a1>, &set_triangle_index<&Triangle::m_a1>, "The index of the second vertex's texture coordinates.")
        .add_property("m_a2", &get_triangle_index<&Triangle::m_a2>, &set_triangle_index<&Triangle::m_a2>, "The index of the third vertex's texture coordinates.")
        .add_property("m_pa", &get_triangle_index<&Triangle::m_pa>, &set_triangle_index<&Triangle::m_pa>, "The index of the material slot.")
        .def("has_vertex_attributes", &Triangle::has_vertex_attributes, bpy::args("self"),
             "Whether the triangle has the three indices of its texture coordinates.");

    // The elements that meshes hand out.
    bpy::register_ptr_to_python<Handle<Vector3f>>();
    // The class above is registered as held by value; without a converter for the handle type,
    // get_triangle would raise TypeError on returning one.
    bpy::register_ptr_to_python<Handle<Triangle>>();

    // Methods that change the mesh are bound through ChangeableEdit or through a function above
    // that calls check_changeable, while counts are bound directly. A new method that changes the
    // mesh needs one of these two routes, or a script could move an array under a render.
    bpy::class_<MeshObject, Handle<MeshObject>, bpy::bases<renderer::Object>, boost::noncopyable>(
        "MeshObject", "A mesh object entity: triangles over vertices, with normals, tangents, texture coordinates and poses.", bpy::no_init)
        .def("__init__", named_constructor(&create_mesh_obj, bpy::args("self", "name", "params")),
             "Makes an empty mesh of a name and a dict of parameters.")
        .def("reserve_vertices", &ChangeableEdit<&MeshObject::reserve_vertices>::call, bpy::args("self", "count"), "Makes room for vertices.")
        .def("push_vertex", &ChangeableEdit<&MeshObject::push_vertex>::call, bpy::args("self", "vertex"), "Appends a Vector3f vertex; returns its index.")
        .def("get_vertex_count", &MeshObject::get_vertex_count, bpy::args("self"), "The number of vertices.")
        .def("get_vertex", &get_element<Vector3f, &MeshObject::get_vertex_count, &MeshObject::get_vertex>, bpy::args("self", "index"),
             "The vertex of an index, a view into the mesh.")
        .def("reserve_vertex_normals", &ChangeableEdit<&MeshObject::reserve_vertex_normals>::call, bpy::args("self", "count"), "Makes room for normals.")
        .def("push_vertex_normal", &ChangeableEdit<&MeshObject::push_vertex_normal>::call, bpy::args("self", "normal"),
             "Appends a Vector3f unit normal; returns its index.")
        .def("get_vertex_normal_count", &MeshObject::get_vertex_normal_count, bpy::args("self"), "The number of normals.")
        .def("get_vertex_normal", &get_element<Vector3f, &MeshObject::get_vertex_normal_count, &MeshObject::get_vertex_normal>,
             bpy::args("self", "index"), "The normal of an index, a view into the mesh.")
        .def("reserve_vertex_tangents", &ChangeableEdit<&MeshObject::reserve_vertex_tangents>::call, bpy::args("self", "count"), "Makes room for tangents.")
        .def("push_vertex_tangent", &ChangeableEdit<&MeshObject::push_vertex_tangent>::call, bpy::args("self", "tangent"),
             "Appends a Vector3f tangent of a vertex; returns its index.")
        .def("get_vertex_tangent_count", &MeshObject::get_vertex_tangent_count, bpy::args("self"), "The number of tangents.")
        .def("get_vertex_tangent", &get_vertex_tangent, bpy::args("self", "index"), "The tangent of an index.")
        .def("reserve_tex_coords", &ChangeableEdit<&MeshObject::reserve_tex_coords>::call, bpy::args("self", "count"), "Makes room for texture coordinates.")
        .def("push_tex_coords", &ChangeableEdit<&MeshObject::push_tex_coords>::call, bpy::args("self", "tex_coords"),
             "Appends Vector2f texture coordinates; returns their index.")
        .def("get_tex_coords_count", &MeshObject::get_tex_coords_count, bpy::args("self"), "The number of texture coordinates.")
        .def("get_tex_coords", &get_tex_coords, bpy::args("self", "index"), "The texture coordinates of an index.")
        .def("reserve_triangles", &ChangeableEdit<&MeshObject::reserve_triangles>::call, bpy::args("self", "count"), "Makes room for triangles.")
        .def("push_triangle", &ChangeableEdit<&MeshObject::push_triangle>::call, bpy::args("self", "triangle"), "Appends a Triangle; returns its index.")
        .def("get_triangle_count", &MeshObject::get_triangle_count, bpy::args("self"), "The number of triangles.")
        .def("get_triangle", &get_element<Triangle, &MeshObject::get_triangle_count, &MeshObject::get_triangle>,
             bpy::args("self", "index"), "The triangle of an index, a view into the mesh.")
        .def("set_triangle", &set_triangle, bpy::args("self", "index", "triangle"), "Replaces the triangle of an index.")
        .def("set_motion_segment_count", &ChangeableEdit<&MeshObject::set_motion_segment_count>::call, bpy::args("self", "count"),
             "Sets the number of motion segments, the poses of each vertex beyond its rest position.")
        .def("get_motion_segment_count", &MeshObject::get_motion_segment_count, bpy::args("self"), "The number of motion segments.")
        .def("set_vertex_pose", &set_pose<&MeshObject::set_vertex_pose, &MeshObject::get_vertex_count>,
             bpy::args("self", "vertex_index", "segment_index", "vertex"), "Sets the position of a vertex in a motion segment.")
        .def("get_vertex_pose", &get_pose<&MeshObject::get_vertex_pose, &MeshObject::get_vertex_count>,
             bpy::args("self", "vertex_index", "segment_index"), "The position of a vertex in a motion segment.")
        .def("clear_vertex_poses", &ChangeableEdit<&MeshObject::clear_vertex_poses>::call, bpy::args("self"),
             "Removes the vertex poses; the number of motion segments stays.")
        .def("set_vertex_normal_pose", &set_pose<&MeshObject::set_vertex_normal_pose, &MeshObject::get_vertex_normal_count>,
             bpy::args("self", "normal_index", "segment_index", "normal"), "Sets a normal in a motion segment.")
        .def("get_vertex_normal_pose", &get_pose<&MeshObject::get_vertex_normal_pose, &MeshObject::get_vertex_normal_count>,
             bpy::args("self", "normal_index", "segment_index"), "A normal in a motion segment.")
        .def("clear_vertex_normal_poses", &ChangeableEdit<&MeshObject::clear_vertex_normal_poses>::call, bpy::args("self"),
             "Removes the normal poses; the number of motion segments stays.")
        .def("set_vertex_tangent_pose", &set_pose<&MeshObject::set_vertex_tangent_pose, &MeshObject::get_vertex_tangent_count>,
             bpy::args("self", "tangent_index", "segment_index", "tangent"), "Sets a tangent in a motion segment.")
        .def("get_vertex_tangent_pose", &get_pose<&MeshObject::get_vertex_tangent_pose, &MeshObject::get_vertex_tangent_count>,
             bpy::args("self", "tangent_index", "segment_index"), "A tangent in a motion segment.")
        .def("clear_vertex_tangent_poses", &ChangeableEdit<&MeshObject::clear_vertex_tangent_poses>::call, bpy::args("self"),
             "Removes the tangent poses; the number of motion segments stays.")
        .def("reserve_material_slots", &ChangeableEdit<&MeshObject::reserve_material_slots>::call, bpy::args("self", "count"), "Makes room for material slots.")
        .def("push_material_slot", &push_material_slot, bpy::args("self", "name"), "Appends a material slot of a name; returns its index.");

    bpy::class_<renderer::MeshObjectReader, boost::noncopyable>("MeshObjectReader", "Reads mesh objects from files.", bpy::no_init)
        .def("read", &read_mesh_objects, bpy::args("search_paths", "base_object_name", "params"),
             "The list of the meshes of the file the parameters name, found in a list of search paths, "
             "named after base_object_name; raises RuntimeError on failure.")
        .staticmethod("read");

    bpy::class_<renderer::MeshObjectWriter, boost::noncopyable>("MeshObjectWriter", "Writes mesh objects to files.", bpy::no_init)
        .def("write", &write_mesh_object, bpy::args("object", "object_name", "filename"),
             "Writes a mesh under a name to a file whose extension chooses the format; False on failure (the library logs why).")
        .staticmethod("write");

    // Goes through edit_whole_mesh, as adding normals grows an array that a render may be reading.
    bpy::def("compute_smooth_vertex_normals", &edit_whole_mesh<&renderer::compute_smooth_vertex_normals>, bpy::args("object"),
             "Gives a mesh without normals one per vertex, the average of its faces' normals.");
    bpy::def("compute_smooth_vertex_tangents", &edit_whole_mesh<&renderer::compute_smooth_vertex_tangents>, bpy::args("object"),
             "Gives a mesh without tangents one per vertex, from its faces' texture coordinates.");
    bpy::def("compute_signature", &compute_mesh_signature, bpy::args("hash", "object"),
             "Appends a mesh's whole content to a MurmurHash: equal meshes give equal hashes.");
    bpy::def("create_primitive_mesh", &create_mesh_prim, bpy::args("name", "params"),
             "Makes a mesh of the primitive its parameters name (\"grid\", \"disk\", \"sphere\", \"cube\" ...), or None "
             "for invalid parameters (the library logs why).");
}
