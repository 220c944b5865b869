#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"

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

    Triangle* create_zero_triangle()
    {
        return new Triangle(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }

    Handle<MeshObject> create_mesh_obj(const bpy::object& name, const bpy::dict& params)
    {
        const std::string mesh_name = extract_text(name, "name");
        return Handle<MeshObject>::owning(
            renderer::MeshObjectFactory::create_mesh(mesh_name.c_str(), bpy_dict_to_param_array(params)));
    }

    // The accessors refuse indices beyond their arrays, which the library does not check.
    void check_index(const std::size_t index, const std::size_t count)
    {
        if (index >= count)
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.MeshObject");
    }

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
        return element_reference<MeshObject, T, Count, Get>(mesh, index);
    }

    foundation::Vector3f get_vertex_tangent(MeshObject& mesh, const std::size_t index)
    {
        check_index(index, mesh.get_vertex_tangent_count());
        return mesh.get_vertex_tangent(index);
    }

    foundation::Vector2f get_tex_coords(MeshObject& mesh, const std::size_t index)
    {
        check_index(index, mesh.get_tex_coords_count());
        return mesh.get_tex_coords(index);
    }

    void set_triangle(MeshObject& mesh, const std::size_t index, const Triangle& triangle)
    {
        check_index(index, mesh.get_triangle_count());
        mesh.get_triangle(index) = triangle;
    }

    // Poses of the vertices, normals or tangents; each index is checked against its count.
    template <
        void (MeshObject::*Set)(const std::size_t, const std::size_t, const foundation::Vector3f&),
        std::size_t (MeshObject::*Count)() const>
    void set_pose(MeshObject& mesh, const std::size_t index, const std::size_t segment, const foundation::Vector3f& value)
    {
        check_pose(mesh, index, (mesh.*Count)(), segment);
        (mesh.*Set)(index, segment, value);
    }

    template <
        foundation::Vector3f (MeshObject::*Get)(const std::size_t, const std::size_t) const,
        std::size_t (MeshObject::*Count)() const>
    foundation::Vector3f get_pose(MeshObject& mesh, const std::size_t index, const std::size_t segment)
    {
        check_pose(mesh, index, (mesh.*Count)(), segment);
        return (mesh.*Get)(index, segment);
    }

    std::size_t push_material_slot(MeshObject& mesh, const bpy::object& name)
    {
        return mesh.push_material_slot(extract_text(name, "name").c_str());
    }

    bpy::list read_mesh_objects(const bpy::list& search_paths, const bpy::object& base_object_name, const bpy::dict& params)
    {
        foundation::SearchPaths paths;
        append_explicit_paths(paths, search_paths, "Incompatible type. Only strings.");

        const std::string base_name = extract_text(base_object_name, "base_object_name");
        const renderer::ParamArray mesh_params = bpy_dict_to_param_array(params);

        renderer::MeshObjectArray objects;
        if (!without_gil([&] { return renderer::MeshObjectReader::read(paths, base_name.c_str(), mesh_params, objects); }))
            raise_python_error(PyExc_RuntimeError, "lanterrow.MeshObjectReader failed");

        bpy::list result;
        for (std::size_t i = 0; i < objects.size(); ++i)
            result.append(detail::owning_object(foundation::auto_release_ptr<MeshObject>(objects[i])));
        return result;
    }

    bool write_mesh_object(MeshObject& mesh, const bpy::object& object_name, const bpy::object& filename)
    {
        const std::string name = extract_text(object_name, "object_name");
        const std::string path = extract_text(filename, "filename");
        return without_gil([&] { return renderer::MeshObjectWriter::write(mesh, name.c_str(), path.c_str()); });
    }

    void compute_mesh_signature(foundation::MurmurHash& hash, MeshObject& mesh)
    {
        renderer::compute_signature(hash, mesh);
    }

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
    using std::size_t;

    bpy::class_<Triangle>("Triangle", bpy::no_init)
        .def("__init__", bpy::make_constructor(&create_zero_triangle))
        .def(bpy::init<size_t, size_t, size_t>())
        .def(bpy::init<size_t, size_t, size_t, size_t>())
        .def(bpy::init<size_t, size_t, size_t, size_t, size_t, size_t, size_t>())
        .def(bpy::init<size_t, size_t, size_t, size_t, size_t, size_t, size_t, size_t, size_t, size_t>())
        .def_readwrite("m_v0", &Triangle::m_v0)
        .def_readwrite("m_v1", &Triangle::m_v1)
        .def_readwrite("m_v2", &Triangle::m_v2)
        .def_readwrite("m_n0", &Triangle::m_n0)
        .def_readwrite("m_n1", &Triangle::m_n1)
        .def_readwrite("m_n2", &Triangle::m_n2)
        .def_readwrite("m_a0", &Triangle::m_a0)
        .def_readwrite("m_a1", &Triangle::m_a1)
        .def_readwrite("m_a2", &Triangle::m_a2)
        .def_readwrite("m_pa", &Triangle::m_pa)
        .def("has_vertex_attributes", &Triangle::has_vertex_attributes);

    // The elements that meshes hand out.
    bpy::register_ptr_to_python<Handle<Vector3f>>();
    bpy::register_ptr_to_python<Handle<Triangle>>();

    bpy::class_<MeshObject, Handle<MeshObject>, bpy::bases<renderer::Object>, boost::noncopyable>("MeshObject", bpy::no_init)
        .def("__init__", bpy::make_constructor(&create_mesh_obj))
        .def("reserve_vertices", &MeshObject::reserve_vertices)
        .def("push_vertex", &MeshObject::push_vertex)
        .def("get_vertex_count", &MeshObject::get_vertex_count)
        .def("get_vertex", &get_element<Vector3f, &MeshObject::get_vertex_count, &MeshObject::get_vertex>)
        .def("reserve_vertex_normals", &MeshObject::reserve_vertex_normals)
        .def("push_vertex_normal", &MeshObject::push_vertex_normal)
        .def("get_vertex_normal_count", &MeshObject::get_vertex_normal_count)
        .def("get_vertex_normal", &get_element<Vector3f, &MeshObject::get_vertex_normal_count, &MeshObject::get_vertex_normal>)
        .def("reserve_vertex_tangents", &MeshObject::reserve_vertex_tangents)
        .def("push_vertex_tangent", &MeshObject::push_vertex_tangent)
        .def("get_vertex_tangent_count", &MeshObject::get_vertex_tangent_count)
        .def("get_vertex_tangent", &get_vertex_tangent)
        .def("reserve_tex_coords", &MeshObject::reserve_tex_coords)
        .def("push_tex_coords", &MeshObject::push_tex_coords)
        .def("get_tex_coords_count", &MeshObject::get_tex_coords_count)
        .def("get_tex_coords", &get_tex_coords)
        .def("reserve_triangles", &MeshObject::reserve_triangles)
        .def("push_triangle", &MeshObject::push_triangle)
        .def("get_triangle_count", &MeshObject::get_triangle_count)
        .def("get_triangle", &get_element<Triangle, &MeshObject::get_triangle_count, &MeshObject::get_triangle>)
        .def("set_triangle", &set_triangle)
        .def("set_motion_segment_count", &MeshObject::set_motion_segment_count)
        .def("get_motion_segment_count", &MeshObject::get_motion_segment_count)
        .def("set_vertex_pose", &set_pose<&MeshObject::set_vertex_pose, &MeshObject::get_vertex_count>)
        .def("get_vertex_pose", &get_pose<&MeshObject::get_vertex_pose, &MeshObject::get_vertex_count>)
        .def("clear_vertex_poses", &MeshObject::clear_vertex_poses)
        .def("set_vertex_normal_pose", &set_pose<&MeshObject::set_vertex_normal_pose, &MeshObject::get_vertex_normal_count>)
        .def("get_vertex_normal_pose", &get_pose<&MeshObject::get_vertex_normal_pose, &MeshObject::get_vertex_normal_count>)
        .def("clear_vertex_normal_poses", &MeshObject::clear_vertex_normal_poses)
        .def("set_vertex_tangent_pose", &set_pose<&MeshObject::set_vertex_tangent_pose, &MeshObject::get_vertex_tangent_count>)
        .def("get_vertex_tangent_pose", &get_pose<&MeshObject::get_vertex_tangent_pose, &MeshObject::get_vertex_tangent_count>)
        .def("clear_vertex_tangent_poses", &MeshObject::clear_vertex_tangent_poses)
        .def("reserve_material_slots", &MeshObject::reserve_material_slots)
        .def("push_material_slot", &push_material_slot);

    bpy::class_<renderer::MeshObjectReader, boost::noncopyable>("MeshObjectReader", bpy::no_init)
        .def("read", &read_mesh_objects).staticmethod("read");

    bpy::class_<renderer::MeshObjectWriter, boost::noncopyable>("MeshObjectWriter", bpy::no_init)
        .def("write", &write_mesh_object).staticmethod("write");

    bpy::def("compute_smooth_vertex_normals", &renderer::compute_smooth_vertex_normals);
    bpy::def("compute_smooth_vertex_tangents", &renderer::compute_smooth_vertex_tangents);
    bpy::def("compute_signature", &compute_mesh_signature);
    bpy::def("create_primitive_mesh", &create_mesh_prim);
}
