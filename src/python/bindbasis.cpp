/*
 * Exposes bases of a normal and two tangents to Python. One template registers the class for both
 * precisions, so a method added to it appears in both.
 */
#include "python/bindings.h"
#include "python/pythoncommon.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

namespace bindbasis
{
    using foundation::Basis3;
    using foundation::Vector;

    // This basis is defined but not orthonormal: until it is replaced, transforming (1, 2, 3) by
    // it gives (0, 0, 0).
    template <typename T>
    Basis3<T>* construct_zero()
    {
        const Vector<T, 3> zero(T(0));
        return new Basis3<T>(zero, zero, zero);
    }

    // The three getters return copies, so changing the vector in Python leaves the basis as it
    // was.
    template <typename T>
    Vector<T, 3> get_normal(const Basis3<T>& b) { return b.get_normal(); }
    template <typename T>
    Vector<T, 3> get_tangent_u(const Basis3<T>& b) { return b.get_tangent_u(); }
    template <typename T>
    Vector<T, 3> get_tangent_v(const Basis3<T>& b) { return b.get_tangent_v(); }

    template <typename T>
    void bind_class(const char* name, const char* doc)
    {
        using B = Basis3<T>;
        using V = Vector<T, 3>;

        // Turning off the default constructor leaves construct_zero() to serve calls without
        // arguments; the others are told apart by their number of vectors. The normal is the
        // second local coordinate: with u = (1, 0, 0), normal = (0, 0, 1) and v = (0, 1, 0), the
        // parent vector (2, 3, 4) is (2, 4, 3) locally.
        bpy::class_<B>(name, doc, bpy::no_init)
            .def("__init__", named_constructor(&construct_zero<T>, bpy::args("self")), "Makes a basis of three zero vectors.")
            .def(bpy::init<V>(bpy::args("self", "normal"), "Makes a basis around a unit normal, with tangents chosen for it."))
            .def(bpy::init<V, V>(bpy::args("self", "normal", "u"),
                                 "Makes a basis of a unit normal and a first tangent, not parallel to the normal."))
            .def(bpy::init<V, V, V>(bpy::args("self", "normal", "u", "v"), "Makes a basis of a normal and two tangents, as given."))
            .def("transform_to_local", &B::transform_to_local, bpy::args("self", "v"),
                 "The vector in this basis's coordinates (tangent u, normal, tangent v).")
            .def("transform_to_parent", &B::transform_to_parent, bpy::args("self", "v"),
                 "The vector of this basis's coordinates in the parent coordinates.")
            .def("get_normal", &get_normal<T>, bpy::args("self"), "The normal of the basis.")
            .def("get_tangent_u", &get_tangent_u<T>, bpy::args("self"), "The first tangent of the basis.")
            .def("get_tangent_v", &get_tangent_v<T>, bpy::args("self"), "The second tangent of the basis.");
    }
}

void bind_basis()
{
    bindbasis::bind_class<float>("Basis3f", "An orthonormal basis of a normal and two tangents, in single precision.");
    bindbasis::bind_class<double>("Basis3d", "An orthonormal basis of a normal and two tangents, in double precision.");
}
