#pragma once

#include "python/entityhandle.h"

#include <boost/python/object/find_instance.hpp>
#include <boost/python/type_id.hpp>

// The entity that a Python object of T's class refers into when it is a view (a vertex or
// a triangle of a mesh, the transform sequence of a camera), or null for an object of its
// own. Once the object's value was extracted, which checked that the entity lives.
template <typename T>
const renderer::Entity* view_anchor(PyObject* object)
{
    const auto* handle =
        static_cast<const Handle<T>*>(
            boost::python::objects::find_instance_impl(object, boost::python::type_id<Handle<T>>()));
    return handle != nullptr ? handle->get_anchor() : nullptr;
}
