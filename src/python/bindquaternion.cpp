/*
 * Exposes quaternion arithmetic and rotation helpers to Python through Boost.Python, once in
 * single and once in double precision. The arithmetic is written as free function templates that
 * read their operands and return a new quaternion; one adapter turns such a function into a Python
 * augmented assignment that overwrites its left operand. A registration template attaches them all
 * to a Python class, and the entry point at the end instantiates it for both precisions before
 * adding conversions to and from Imath quaternions. The rotation helpers expect unit inputs and do
 * not normalize them.
 */
#include "python/bindings.h"
#include "python/pythoncommon.h"

#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"

#include <Imath/ImathQuat.h>

#include <algorithm>
#include <cmath>

namespace bindquaternion
{
    using foundation::Quaternion;
    using foundation::Vector;

    // Declared without a definition, so using the tolerances with a scalar type other than float
    // or double fails to compile.
    template <typename T> struct Constants;
    // normalized_eps bounds the error of the squared norm, which is about twice that of the norm:
    // 1e-6 here admits norms within roughly 5e-7 of 1. slerp_linear_sine is compared with the sine
    // of the angle between two quaternions, not with the angle itself.
    template <> struct Constants<float>  { static constexpr float  normalized_eps = 1.0e-6f; static constexpr float  slerp_linear_sine = 1.0e-4f; };
    template <> struct Constants<double> { static constexpr double normalized_eps = 1.0e-14; static constexpr double slerp_linear_sine = 1.0e-6; };

    // Gives Python's no-argument constructor a heap object. All four components are zero, so this
    // is not the identity, whose scalar part is 1.
    template <typename T>
    Quaternion<T>* construct_zero() { return new Quaternion<T>(T(0), Vector<T, 3>(T(0))); }

    template <typename T>
    Quaternion<T> make_identity() { return Quaternion<T>(T(1), Vector<T, 3>(T(0))); }

    template <typename T>
    Quaternion<T> make_rotation_axis_angle(const Vector<T, 3>& axis, const T angle)
    {
        // A unit quaternion holds the cosine and sine of half the rotation angle. A quarter turn
        // about z gives half = 0.7854, so s = 0.7071 and v = (0, 0, 0.7071). An axis that is not
        // of unit length would make the result non-unit too.
        const T half = angle / T(2.0);
        return Quaternion<T>(std::cos(half), axis * std::sin(half));
    }

    template <typename T>
    Quaternion<T> make_rotation_from_to(const Vector<T, 3>& from, const Vector<T, 3>& to)
    {
        // For unit inputs at angle a, d is 1 + cos(a) and e has length sin(a). These are in the
        // ratio cos(a/2) to sin(a/2), so scaling both to unit norm yields the half-angle form
        // without trigonometric calls. From x to y: d = 1, e = (0, 0, 1), r = 0.7071, giving s =
        // 0.7071 and v = (0, 0, 0.7071).
        const T d = foundation::dot(from, to) + T(1.0);
        const Vector<T, 3> e = foundation::cross(from, to);
        const T r = T(1.0) / std::sqrt(foundation::dot(e, e) + d * d);
        return Quaternion<T>(d * r, e * r);
    }

    template <typename T>
    Quaternion<T> scaled(const Quaternion<T>& q, const T s) { return Quaternion<T>(q.s * s, q.v * s); }

    template <typename T>
    Quaternion<T> add(const Quaternion<T>& p, const Quaternion<T>& q) { return Quaternion<T>(p.s + q.s, p.v + q.v); }

    template <typename T>
    Quaternion<T> sub(const Quaternion<T>& p, const Quaternion<T>& q) { return Quaternion<T>(p.s - q.s, p.v - q.v); }

    template <typename T>
    Quaternion<T> neg(const Quaternion<T>& q) { return Quaternion<T>(-q.s, -q.v); }

    // Multiplies by the reciprocal, so the last digit can differ from dividing each component by
    // n.
    template <typename T>
    Quaternion<T> div(const Quaternion<T>& q, const T n) { return scaled(q, T(1.0) / n); }

    // Order matters because the cross product changes sign when p and q are swapped: i * j gives
    // k, while j * i gives -k. Used as a rotation, the product applies q first, then p.
    template <typename T>
    Quaternion<T> product(const Quaternion<T>& p, const Quaternion<T>& q)
    {
        return Quaternion<T>(
            p.s * q.s - foundation::dot(p.v, q.v),
            p.s * q.v + q.s * p.v + foundation::cross(p.v, q.v));
    }

    // Op is a template argument, so each instantiation is a plain function that can be bound
    // directly. Returning self keeps the same Python object after an augmented assignment, so
    // other names bound to it see the change.
    template <typename T, typename Operand, Quaternion<T> (*Op)(const Quaternion<T>&, Operand)>
    bpy::object in_place(bpy::object self, Operand other)
    {
        Quaternion<T>& q = bpy::extract<Quaternion<T>&>(self);
        // Op finishes its result in a temporary before the assignment, so other may be the same
        // quaternion as self, as in q *= q.
        q = Op(q, other);
        return self;
    }

    template <typename T>
    T quat_dot_prod(const Quaternion<T>& p, const Quaternion<T>& q) { return foundation::dot(p.v, q.v) + p.s * q.s; }

    template <typename T>
    T quat_square_norm(const Quaternion<T>& q) { return foundation::dot(q.v, q.v) + q.s * q.s; }

    template <typename T>
    T quat_norm(const Quaternion<T>& q) { return std::sqrt(quat_square_norm(q)); }

    template <typename T>
    Quaternion<T> quat_conjugate(const Quaternion<T>& q) { return Quaternion<T>(q.s, -q.v); }

    template <typename T>
    Quaternion<T> quat_inverse(const Quaternion<T>& q)
    {
        // The inverse is the conjugate divided by the squared norm, so for a unit quaternion it
        // equals the conjugate. With s = 2 and v = 0, r = 0.25 and the result has s = 0.5.
        const T r = T(1.0) / quat_square_norm(q);
        return Quaternion<T>(q.s * r, -q.v * r);
    }

    // Returns a scaled copy; the quaternion it is called on keeps its value.
    template <typename T>
    Quaternion<T> quat_normalize(const Quaternion<T>& q) { return scaled(q, T(1.0) / quat_norm(q)); }

    template <typename T>
    bool quat_is_normalized_with_eps(const Quaternion<T>& q, const T eps)
    {
        const T s = quat_square_norm(q);
        // With eps exactly 1, the inclusive test below would accept the zero quaternion, since its
        // lower bound is 0. This case demands an eps strictly above 1 instead.
        if (s == T(0))
            return eps > T(1.0);
        return T(1.0) - eps <= s && s <= T(1.0) + eps;
    }

    template <typename T>
    bool quat_is_normalized(const Quaternion<T>& q) { return quat_is_normalized_with_eps(q, Constants<T>::normalized_eps); }

    template <typename T>
    bpy::tuple quat_extract_axis_angle(const Quaternion<T>& q)
    {
        // acos is undefined outside [-1, 1], so a scalar part beyond that range, even by rounding,
        // yields the x axis and a zero angle.
        if (q.s < T(-1.0) || q.s > T(1.0))
            return bpy::make_tuple(Vector<T, 3>(T(1), T(0), T(0)), 0.0);

        // The angle lies between 0 and 2 pi. For s = 0.5 and v = (0, 0, 0.866), it is 2.094 and
        // the axis is (0, 0, 1).
        const T angle = T(2.0) * std::acos(q.s);
        const T m = std::sqrt(foundation::dot(q.v, q.v));

        // When m is 0 the axis starts as a zero vector, and setting its first component makes it
        // the x axis. The identity therefore still returns a unit axis, with angle 0.
        Vector<T, 3> axis = q.v;
        if (m > T(0))
            axis = q.v * (T(1.0) / m);
        else axis[0] = T(1.0);

        return bpy::make_tuple(axis, static_cast<double>(angle));
    }

    template <typename T>
    Quaternion<T> quat_slerp(const Quaternion<T>& p, const Quaternion<T>& q, const T t)
    {
        // Rounding can push the dot product of two unit quaternions slightly past 1, which would
        // make both acos and the square root below return NaN. A negative dot product is kept, so
        // q and -q give different paths though they represent the same rotation.
        const T k = std::min(std::max(quat_dot_prod(p, q), T(-1.0)), T(1.0));
        const T angle = std::acos(k);
        const T sine = std::sqrt(T(1.0) - k * k);

        // The general formula divides by sine, so a tiny value is handled by a linear blend, whose
        // result is not renormalized.
        if (sine < Constants<T>::slerp_linear_sine)
            return add(scaled(p, T(1.0) - t), scaled(q, t));

        // Halfway from the identity to a quarter turn about z: angle = 0.7854, sine = 0.7071, and
        // both weights are 0.3827 / 0.7071 = 0.5412. The result is s = 0.9239 and v.z = 0.3827, an
        // eighth turn.
        return scaled(
            add(scaled(p, std::sin((T(1.0) - t) * angle)), scaled(q, std::sin(t * angle))),
            T(1.0) / sine);
    }

    template <typename T>
    std::string to_text(const Quaternion<T>& q)
    {
        const T values[4] = { q.s, q.v.x, q.v.y, q.v.z };
        return values_to_text(values, 4);
    }

    template <typename T>
    void bind_class(const char* name, const char* doc)
    {
        using Q = Quaternion<T>;
        using V = Vector<T, 3>;

        // Boost.Python tries overloads from the last registered to the first, so __mul__ tests for
        // a quaternion operand before a number. Both make_rotation overloads must precede its
        // staticmethod call, which closes the name to further overloads. The v getter returns a
        // reference that keeps its quaternion alive, so writing to q.v.x from Python changes q.
        bpy::class_<Q>(name, doc, bpy::no_init)
            .def("__init__", named_constructor(&construct_zero<T>, bpy::args("self")), "Makes the zero quaternion.")
            .def("make_identity", &make_identity<T>, "The quaternion of no rotation.").staticmethod("make_identity")
            .def("make_rotation", &make_rotation_axis_angle<T>, bpy::args("axis", "angle"),
                 "The rotation by an angle in radians about a unit axis.")
            .def("make_rotation", &make_rotation_from_to<T>, bpy::args("from_direction", "to_direction"),
                 "The shortest rotation that turns one unit direction into another.").staticmethod("make_rotation")
            .def(bpy::init<T, V>(bpy::args("self", "s", "v"), "Makes a quaternion of its scalar and vector parts."))
            .def_readwrite("s", &Q::s, "The scalar part.")
            .add_property("v", bpy::make_getter(&Q::v, bpy::return_internal_reference<>()), bpy::make_setter(&Q::v),
                          "The vector part, a view into the quaternion.")
            .def("__add__", &add<T>, bpy::args("self", "other"), "The sum of two quaternions.")
            .def("__sub__", &sub<T>, bpy::args("self", "other"), "The difference of two quaternions.")
            .def("__neg__", &neg<T>, bpy::args("self"), "The opposite quaternion.")
            .def("__mul__", &scaled<T>, bpy::args("self", "scalar"), "The quaternion multiplied by a number.")
            .def("__rmul__", &scaled<T>, bpy::args("self", "scalar"), "The quaternion multiplied by a number.")
            .def("__truediv__", &div<T>, bpy::args("self", "scalar"), "The quaternion divided by a number.")
            .def("__iadd__", &in_place<T, const Q&, &add<T>>, bpy::args("self", "other"), "Adds a quaternion to this one.")
            .def("__isub__", &in_place<T, const Q&, &sub<T>>, bpy::args("self", "other"), "Subtracts a quaternion from this one.")
            .def("__imul__", &in_place<T, T, &scaled<T>>, bpy::args("self", "scalar"), "Multiplies this quaternion by a number.")
            .def("__itruediv__", &in_place<T, T, &div<T>>, bpy::args("self", "scalar"), "Divides this quaternion by a number.")
            .def("__mul__", &product<T>, bpy::args("self", "other"), "The Hamilton product of two quaternions.")
            .def("__imul__", &in_place<T, const Q&, &product<T>>, bpy::args("self", "other"),
                 "Replaces this quaternion by its Hamilton product with another.")
            .def("__str__", &to_text<T>, bpy::args("self"), "The scalar part then the vector part, separated by spaces.")
            .def("__repr__", &to_text<T>, bpy::args("self"), "The scalar part then the vector part, separated by spaces.")
            .def("dot", &quat_dot_prod<T>, bpy::args("self", "other"), "The dot product of two quaternions.")
            .def("extract_axis_angle", &quat_extract_axis_angle<T>, bpy::args("self"),
                 "The unit axis and the angle in radians of a unit quaternion's rotation, as a tuple.")
            .def("conjugate", &quat_conjugate<T>, bpy::args("self"), "The quaternion with the opposite vector part.")
            .def("inverse", &quat_inverse<T>, bpy::args("self"), "The inverse quaternion.")
            .def("square_norm", &quat_square_norm<T>, bpy::args("self"), "The square of the norm.")
            .def("norm", &quat_norm<T>, bpy::args("self"), "The norm.")
            .def("normalize", &quat_normalize<T>, bpy::args("self"), "The quaternion scaled to unit norm.")
            .def("is_normalized", &quat_is_normalized<T>, bpy::args("self"), "Whether the norm is 1, to rounding.")
            .def("is_normalized", &quat_is_normalized_with_eps<T>, bpy::args("self", "eps"),
                 "Whether the square of the norm is within eps of 1.")
            .def("slerp", &quat_slerp<T>, bpy::args("self", "other", "t"),
                 "The spherical linear interpolation from this unit quaternion (t = 0) to another (t = 1).");
    }

    template <typename T>
    void bind_imath_conversions()
    {
        // Lets Python callers pass either type where the other is taken by value or const
        // reference, within one precision. Such a conversion creates a temporary, so it cannot
        // supply the mutable reference that in_place extracts from self.
        bpy::implicitly_convertible<Quaternion<T>, Imath::Quat<T>>();
        bpy::implicitly_convertible<Imath::Quat<T>, Quaternion<T>>();
    }
}

void bind_quaternion()
{
    using namespace bindquaternion;

    // Boost.Python adds each class to its current scope, so this has to run while the target
    // module is being initialized.
    bind_class<float>("Quaternionf", "A quaternion of a scalar part and a vector part, in single precision.");
    bind_class<double>("Quaterniond", "A quaternion of a scalar part and a vector part, in double precision.");

    bind_imath_conversions<float>();
    bind_imath_conversions<double>();
}
