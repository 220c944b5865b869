#include "python/bindings.h"
#include "python/pythoncommon.h"

#include <climits>

namespace bindclasses
{
    // A Boost.Python enum object is an int of one digit followed by the member's name: an
    // int of more digits would overwrite the name, and the object would crash when it is
    // printed or freed. Every enum of the bindings is a C++ enum, so its constructor takes
    // the values of a C int only and refuses the others before the object exists.

    newfunc g_enum_new = nullptr;      // the same for every enum: int's, inherited

    PyObject* checked_enum_new(PyTypeObject* type, PyObject* args, PyObject* kwargs)
    {
        PyObject* number = PyObject_Call(reinterpret_cast<PyObject*>(&PyLong_Type), args, kwargs);
        if (number == nullptr)
            return nullptr;

        int overflow;
        const long value = PyLong_AsLongAndOverflow(number, &overflow);
        if (overflow != 0 || value < INT_MIN || value > INT_MAX)
        {
            PyErr_Format(PyExc_OverflowError, "lanterrow.%s takes a 32-bit signed integer, not %R", type->tp_name, number);
            Py_DECREF(number);
            return nullptr;
        }

        PyObject* checked_args = PyTuple_Pack(1, number);
        Py_DECREF(number);
        if (checked_args == nullptr)
            return nullptr;
        PyObject* result = g_enum_new(type, checked_args, nullptr);
        Py_DECREF(checked_args);
        return result;
    }

    // Gives every enum class of the scope the checked constructor.
    void check_enum_constructors(const bpy::object& scope)
    {
        const bpy::object enum_base = scope.attr("LogMessageCategory").attr("__base__");
        const bpy::list names = bpy::list(scope.attr("__dict__").attr("keys")());
        for (bpy::ssize_t i = 0, e = bpy::len(names); i < e; ++i)
        {
            const bpy::object value = scope.attr("__dict__")[names[i]];
            if (!PyType_Check(value.ptr()) || value.ptr() == enum_base.ptr() ||
                PyObject_IsSubclass(value.ptr(), enum_base.ptr()) != 1)
                continue;
            PyTypeObject* type = reinterpret_cast<PyTypeObject*>(value.ptr());
            if (type->tp_new == &checked_enum_new)
                continue;
            g_enum_new = type->tp_new;
            type->tp_new = &checked_enum_new;
            PyType_Modified(type);
        }
    }
}

// Fills the current binding scope with every class and function of the bindings. Exported
// under its plain name so that a host program can fill a module of its own.
extern "C" __attribute__((visibility("default"))) void bind_lanterrow_python_classes()
{
    bpy::scope module;

    // Python users read the Python signatures and the docstrings, not the C++ signatures.
    const bpy::docstring_options docstrings(true, true, false);

    // These equal foundation::Lanterrow::get_lib_version() and change together with it.
    module.attr("LANTERROW_VERSION") = 20100;
    module.attr("LANTERROW_VERSION_MAJOR") = 2;
    module.attr("LANTERROW_VERSION_MINOR") = 1;
    module.attr("LANTERROW_VERSION_PATCH") = 0;
    module.attr("LANTERROW_VERSION_MATURITY") = "beta";
    module.attr("LANTERROW_VERSION_STRING") = "2.1.0-beta";

    bind_lanterrow();
    bind_utility();
    bind_murmurhash();
    bind_logger();
    bind_vector();
    bind_basis();
    bind_quaternion();
    bind_bbox();
    bind_matrix();
    bind_transform();
    bind_entity();
    bind_color();
    bind_texture();
    bind_bsdf();
    bind_bssrdf();
    bind_edf();
    bind_volume();
    bind_shader_compiler();
    bind_shader_group();
    bind_shader_query();
    bind_surface_shader();
    bind_material();
    bind_light();
    bind_object();
    bind_curve_object();
    bind_mesh_object();
    bind_assembly();
    bind_camera();
    bind_environment();
    bind_scene();
    bind_image();
    bind_aov();
    bind_post_processing_stage();
    bind_frame();
    bind_fresnel();
    bind_display();
    bind_project();
    bind_renderer_controller();
    bind_tile_callback();
    bind_master_renderer();

    bindclasses::check_enum_constructors(module);
}
