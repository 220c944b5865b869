#include "python/bindings.h"
#include "python/pythoncommon.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

namespace bindbasis
{
    using foundation::Basis3;
    using foundation::Vector;

    template <typename T>
    Basis3<T>* construct_zero()
    {
        const Vector<T, 3> zero(T(0));
        return new Basis3<T>(zero, zero, zero);
    }

    template <typename T>
    Vector<T, 3> get_normal(const Basis3<T>& b) { return b.get_normal(); }
    template <typename T>
    Vector<T, 3> get_tangent_u(const Basis3<T>& b) { return b.get_tangent_u(); }
    template <typename T>
    Vector<T, 3> get_tangent_v(const Basis3<T>& b) { return b.get_tangent_v(); }

    template <typename T>
    void bind_class(const char* name)
    {
        using B = Basis3<T>;
        using V = Vector<T, 3>;

        bpy::class_<B>(name, bpy::no_init)
            .def("__init__", bpy::make_constructor(&construct_zero<T>))
            .def(bpy::init<V>())
            .def(bpy::init<V, V>())
            .def(bpy::init<V, V, V>())
            .def("transform_to_local", &B::transform_to_local)
            .def("transform_to_parent", &B::transform_to_parent)
            .def("get_normal", &get_normal<T>)
            .def("get_tangent_u", &get_tangent_u<T>)
            .def("get_tangent_v", &get_tangent_v<T>);
    }
}

void bind_basis()
{
    bindbasis::bind_class<float>("Basis3f");
    bindbasis::bind_class<double>("Basis3d");
}
