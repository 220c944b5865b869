/*
 * Binds twelve vector classes to Python, for four component types and two to four dimensions, with
 * their operators and free functions. Operators that make a new vector mostly run through
 * componentwise(), which applies a scalar operation to each pair of components; integers wrap
 * around on overflow and raise on division by zero, while floats follow ordinary floating-point
 * rules. Calls that change a vector in place first go through changeable_vector(), since the
 * object may refer into a mesh that a render is reading. bind_class() registers one class, and
 * bind_vector() calls it for each combination and adds what only some of them have.
 */
#include "python/bindings.h"
#include "python/bindvector.h"
#include "python/entityhandle.h"
#include "python/pythoncommon.h"
#include "python/renderingprojects.h"
#include "python/viewanchor.h"

#include "foundation/math/vector.h"

#include <Imath/ImathVec.h>

#include <cmath>
#include <limits>

namespace bindvector
{
    using foundation::Vector;

    // Fills the components explicitly, so that the call without arguments gives zeros without
    // relying on the default constructor of Vector.
    template <typename T, std::size_t N>
    Vector<T, N>* construct_zero()
    {
        return new Vector<T, N>(T(0));
    }

    template <typename T, std::size_t N>
    Vector<T, N>* construct_filled(const T value)
    {
        return new Vector<T, N>(value);
    }

    template <typename T>
    Vector<T, 2>* construct_2(const T x, const T y) { return new Vector<T, 2>(x, y); }

    template <typename T>
    Vector<T, 3>* construct_3(const T x, const T y, const T z) { return new Vector<T, 3>(x, y, z); }

    template <typename T>
    Vector<T, 4>* construct_4(const T x, const T y, const T z, const T w) { return new Vector<T, 4>(x, y, z, w); }

    // The list must have exactly N elements, each convertible to T. Components are gathered in a
    // local vector and the heap object is made last, so an error halfway leaves nothing to free.
    template <typename T, std::size_t N>
    Vector<T, N>* construct_from_list(const bpy::list& values)
    {
        if (bpy::len(values) != static_cast<bpy::ssize_t>(N))
            raise_python_error(PyExc_RuntimeError, "Invalid list length given to lanterrow.Vector");

        Vector<T, N> v;
        for (std::size_t i = 0; i < N; ++i)
        {
            bpy::extract<T> component(values[i]);
            if (!component.check())
                raise_python_error(PyExc_TypeError, "Incompatible type.");
            v[i] = component();
        }

        return new Vector<T, N>(v);
    }

    // Maps a Python index to 0..N-1. With N = 3, -1 becomes 2, while -4 becomes -1 and raises, as
    // does 3. Adding N only to negative values means the sum cannot overflow.
    template <std::size_t N>
    std::size_t checked_index(int index)
    {
        if (index < 0)
            index += static_cast<int>(N);
        if (index < 0 || index >= static_cast<int>(N))
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.Vector");
        return static_cast<std::size_t>(index);
    }

    template <typename T, std::size_t N>
    T get_item(const Vector<T, N>& v, const int index)
    {
        return v[checked_index<N>(index)];
    }

    // The vector of an object, which refers into a mesh when get_vertex() or
    // get_vertex_normal() gave it: a render reads it from every rendering thread.
    template <typename V>
    V& changeable_vector(const bpy::object& self)
    {
        V& v = bpy::extract<V&>(self);
        // Throwing is the only way this check can refuse, as no result is read. It precedes the
        // return, so callers get a reference only to a vector they may write.
        RenderingProjects::check_view_changeable(view_anchor<V>(self.ptr()));
        return v;
    }

    // Both the index and the right to change the vector are checked before the component is
    // written, so a failing call leaves it as it was.
    template <typename T, std::size_t N>
    void set_item(const bpy::object& self, const int index, const T value)
    {
        changeable_vector<Vector<T, N>>(self)[checked_index<N>(index)] = value;
    }

    // Applies op to components of equal index and collects the results in a new vector. If op
    // throws, as checked_quotient() can, the partial result is dropped and the operands are
    // untouched.
    template <typename T, std::size_t N, typename Op>
    Vector<T, N> componentwise(const Vector<T, N>& a, const Vector<T, N>& b, Op op)
    {
        Vector<T, N> result;
        for (std::size_t i = 0; i < N; ++i)
            result[i] = op(a[i], b[i]);
        return result;
    }

    // Integer quotients truncate toward zero, so -7 / 2 gives -3, where Python's // gives -4.
    // Floats skip both tests: a zero divisor gives an infinity or NaN instead of an exception.
    template <typename T>
    T checked_quotient(const T a, const T b)
    {
        if constexpr (std::is_integral<T>::value)
        {
            if (b == 0)
                raise_python_error(PyExc_ZeroDivisionError, "Division by zero in lanterrow.Vector");
            // The one quotient that does not fit wraps, as the other integer operations do.
            if constexpr (std::is_signed<T>::value)
            {
                // For int this is -2147483648 / -1: the true quotient, 2147483648, exceeds the
                // largest int by one, and computing it is undefined behaviour that can trap.
                // Unsigned types have no such case.
                if (a == std::numeric_limits<T>::min() && b == -1)
                    return a;
            }
        }
        return a / b;
    }

    // Integers wrap: for int, 2147483647 + 1 gives -2147483648. For floats, wrap_add() is the
    // plain sum.
    template <typename T, std::size_t N>
    Vector<T, N> add(const Vector<T, N>& a, const Vector<T, N>& b) { return componentwise(a, b, wrap_add<T>); }

    template <typename T, std::size_t N>
    Vector<T, N> sub(const Vector<T, N>& a, const Vector<T, N>& b) { return componentwise(a, b, wrap_sub<T>); }

    // Spreads the scalar over a vector so that componentwise() can serve here too. For int,
    // 2147483647 * 2 wraps to -2.
    template <typename T, std::size_t N>
    Vector<T, N> scale(const Vector<T, N>& v, const T s)
    {
        return componentwise(v, Vector<T, N>(s), wrap_mul<T>);
    }

    template <typename T, std::size_t N>
    Vector<T, N> div_vector(const Vector<T, N>& a, const Vector<T, N>& b)
    {
        return componentwise(a, b, checked_quotient<T>);
    }

    // Integers cannot use a reciprocal, since 1 / 3 is 0, so they divide each component and raise
    // on zero. For floats the result can differ in the last bit from div_vector(): in double
    // precision, 49 * (1 / 49) is 0.9999999999999999, while 49 / 49 is 1.
    template <typename T, std::size_t N>
    Vector<T, N> div_scalar(const Vector<T, N>& v, const T s)
    {
        // Floating-point classes multiply by the reciprocal, computed once.
        if constexpr (std::is_floating_point<T>::value)
            return v * (T(1.0) / s);
        else return componentwise(v, Vector<T, N>(s), checked_quotient<T>);
    }

    // Serves the signed integer classes. Subtracting from zero with wrap-around keeps the smallest
    // int, -2147483648, at its own value, where a plain minus would overflow.
    template <typename T, std::size_t N>
    Vector<T, N> negate(const Vector<T, N>& v)
    {
        return componentwise(Vector<T, N>(T(0)), v, wrap_sub<T>);
    }

    // The floating-point negation flips the sign bit, so 0 becomes -0.
    template <typename T, std::size_t N>
    Vector<T, N> negate_float(const Vector<T, N>& v) { return -v; }

    // In-place operators change the object itself and return it.
    template <typename V, typename Operand, V (*Op)(const V&, const Operand)>
    bpy::object in_place_scalar(bpy::object self, const Operand other)
    {
        V& v = changeable_vector<V>(self);
        // Op builds its whole result before the assignment, so an integer division by zero raises
        // with v still unchanged.
        v = Op(v, other);
        // Python binds the name on the left of an in-place operator to whatever is returned, so
        // returning self keeps it on the same object.
        return self;
    }

    template <typename V, V (*Op)(const V&, const V&)>
    bpy::object in_place_vector(bpy::object self, const V& other)
    {
        V& v = changeable_vector<V>(self);
        // other may be the very object behind v, as in v += v; this works because Op returns a new
        // vector before v is written.
        v = Op(v, other);
        return self;
    }

    // Exact comparison without a tolerance: 0 equals -0, and a vector with a NaN component does
    // not equal even itself.
    template <typename T, std::size_t N>
    bool equal(const Vector<T, N>& a, const Vector<T, N>& b)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (!(a[i] == b[i]))
                return false;
        }
        return true;
    }

    // Defined as the negation of equal(), so that a NaN component makes this true and the two
    // operators never agree.
    template <typename T, std::size_t N>
    bool not_equal(const Vector<T, N>& a, const Vector<T, N>& b) { return !equal(a, b); }

    template <typename T, std::size_t N>
    std::string to_text(const Vector<T, N>& v) { return values_to_text(&v[0], N); }

    // Integer products and sums wrap like the operators. For (1, 2, 3) and (4, 5, 6) the sum runs
    // 4, 14, 32.
    template <typename T, std::size_t N>
    T vec_dot(const Vector<T, N>& a, const Vector<T, N>& b)
    {
        T result(0);
        for (std::size_t i = 0; i < N; ++i)
            result = wrap_add(result, wrap_mul(a[i], b[i]));
        return result;
    }

    // For (3, 4) this is the square root of 25, so 5. It squares the components first, so very
    // large ones can reach infinity before the root is taken.
    template <typename T, std::size_t N>
    T vec_norm(const Vector<T, N>& v) { return std::sqrt(vec_dot(v, v)); }

    // Has no special case for the zero vector: the reciprocal of its length is infinite, and 0
    // times infinity makes every component NaN.
    template <typename T, std::size_t N>
    Vector<T, N> vec_normalize(const Vector<T, N>& v) { return v * (T(1.0) / vec_norm(v)); }

    template <typename T>
    Vector<T, 3> vec_cross(const Vector<T, 3>& a, const Vector<T, 3>& b) { return foundation::cross(a, b); }

    // The pointer argument only selects the overload by dimension and is not read, so callers pass
    // a null one. A constructor with N separate parameters cannot be written once for all N.
    template <typename T>
    auto component_constructor(const Vector<T, 2>*) { return &construct_2<T>; }
    template <typename T>
    auto component_constructor(const Vector<T, 3>*) { return &construct_3<T>; }
    template <typename T>
    auto component_constructor(const Vector<T, 4>*) { return &construct_4<T>; }

    // Chosen by the same null pointer as component_constructor(), so the argument names match the
    // number of parameters; the two sets have to be kept in step.
    template <typename T>
    auto component_names(const Vector<T, 2>*) { return bpy::args("self", "x", "y"); }
    template <typename T>
    auto component_names(const Vector<T, 3>*) { return bpy::args("self", "x", "y", "z"); }
    template <typename T>
    auto component_names(const Vector<T, 4>*) { return bpy::args("self", "x", "y", "z", "w"); }

    template <typename T, std::size_t N>
    void bind_class(const char* name, const char* doc)
    {
        using V = Vector<T, N>;
        const V* v = nullptr;

        // Each call of bind_class() adds another overload of this one module-level function, and
        // Boost.Python picks by the types of the arguments.
        bpy::def("dot", &vec_dot<T, N>, bpy::args("a", "b"), "The dot product of two vectors.");

        // Without no_init, class_ would add a default constructor of its own beside
        // construct_zero().
        bpy::class_<V> c(name, doc, bpy::no_init);
        c.def("__init__", named_constructor(&construct_zero<T, N>, bpy::args("self")), "Makes the zero vector.")
         .def("__init__", named_constructor(&construct_filled<T, N>, bpy::args("self", "value")),
              "Makes a vector whose components all have the value.")
         .def("__init__", named_constructor(component_constructor(v), component_names(v)), "Makes a vector of its components.")
         .def("__init__", named_constructor(&construct_from_list<T, N>, bpy::args("self", "values")),
              "Makes a vector of a list of its components.")
         .def("__getitem__", &get_item<T, N>, bpy::args("self", "index"), "The component at an index; negative indices count from the end.")
         .def("__setitem__", &set_item<T, N>, bpy::args("self", "index", "value"), "Sets the component at an index.")
         .def("__iadd__", &in_place_vector<V, &add<T, N>>, bpy::args("self", "other"), "Adds a vector to this one.")
         .def("__add__", &add<T, N>, bpy::args("self", "other"), "The sum of two vectors.")
         .def("__isub__", &in_place_vector<V, &sub<T, N>>, bpy::args("self", "other"), "Subtracts a vector from this one.")
         .def("__sub__", &sub<T, N>, bpy::args("self", "other"), "The difference of two vectors.")
         .def("__imul__", &in_place_scalar<V, T, &scale<T, N>>, bpy::args("self", "scalar"), "Multiplies this vector by a number.")
         .def("__mul__", &scale<T, N>, bpy::args("self", "scalar"), "The vector multiplied by a number.")
         .def("__rmul__", &scale<T, N>, bpy::args("self", "scalar"), "The vector multiplied by a number.")
         .def("__itruediv__", &in_place_scalar<V, T, &div_scalar<T, N>>, bpy::args("self", "scalar"), "Divides this vector by a number.")
         .def("__truediv__", &div_vector<T, N>, bpy::args("self", "other"), "The componentwise quotient of two vectors.")
         .def("__truediv__", &div_scalar<T, N>, bpy::args("self", "scalar"), "The vector divided by a number.")
         .def("__eq__", &equal<T, N>, bpy::args("self", "other"), "Whether every component equals the other vector's.")
         .def("__ne__", &not_equal<T, N>, bpy::args("self", "other"), "Whether some component differs from the other vector's.")
         .def("__str__", &to_text<T, N>, bpy::args("self"), "The components separated by spaces.")
         .def("__repr__", &to_text<T, N>, bpy::args("self"), "The components separated by spaces.");

        // Unsigned classes get no __neg__, so negating one in Python raises TypeError.
        if constexpr (std::is_floating_point<T>::value)
            c.def("__neg__", &negate_float<T, N>, bpy::args("self"), "The opposite vector.");
        else if constexpr (std::is_signed<T>::value)
            c.def("__neg__", &negate<T, N>, bpy::args("self"), "The opposite vector.");
    }

    // Lets a bound function that expects one of the two types accept the other. Both directions
    // need a C++ conversion between the types, or this does not compile.
    template <typename V, typename ImathV>
    void bind_imath_conversions()
    {
        bpy::implicitly_convertible<V, ImathV>();
        bpy::implicitly_convertible<ImathV, V>();
    }
}

void bind_vector()
{
    using namespace bindvector;

    bind_class<int, 2>("Vector2i", "A two-dimensional vector of 32-bit integers.");
    bind_class<std::size_t, 2>("Vector2u", "A two-dimensional vector of unsigned 64-bit integers.");
    bind_class<float, 2>("Vector2f", "A two-dimensional vector of single-precision floats.");
    bind_class<double, 2>("Vector2d", "A two-dimensional vector of double-precision floats.");
    bind_class<int, 3>("Vector3i", "A three-dimensional vector of 32-bit integers.");
    bind_class<std::size_t, 3>("Vector3u", "A three-dimensional vector of unsigned 64-bit integers.");
    bind_class<float, 3>("Vector3f", "A three-dimensional vector of single-precision floats.");
    bind_class<double, 3>("Vector3d", "A three-dimensional vector of double-precision floats.");
    bind_class<int, 4>("Vector4i", "A four-dimensional vector of 32-bit integers.");
    bind_class<std::size_t, 4>("Vector4u", "A four-dimensional vector of unsigned 64-bit integers.");
    bind_class<float, 4>("Vector4f", "A four-dimensional vector of single-precision floats.");
    bind_class<double, 4>("Vector4d", "A four-dimensional vector of double-precision floats.");

    // Bound for floating-point classes only: the result has the component type, so an integer (1,
    // 1) would have its length 1.414 cut to 1.
    const char* norm_doc = "The length of a floating-point vector.";
    bpy::def("norm", &vec_norm<float, 2>, bpy::args("v"), norm_doc);
    bpy::def("norm", &vec_norm<double, 2>, bpy::args("v"), norm_doc);
    bpy::def("norm", &vec_norm<float, 3>, bpy::args("v"), norm_doc);
    bpy::def("norm", &vec_norm<double, 3>, bpy::args("v"), norm_doc);
    bpy::def("norm", &vec_norm<float, 4>, bpy::args("v"), norm_doc);
    bpy::def("norm", &vec_norm<double, 4>, bpy::args("v"), norm_doc);

    // Integer classes are left out here as well, as the reciprocal of a length of 5 would be 0 in
    // integer arithmetic.
    const char* normalize_doc = "The floating-point vector scaled to unit length.";
    bpy::def("normalize", &vec_normalize<float, 2>, bpy::args("v"), normalize_doc);
    bpy::def("normalize", &vec_normalize<double, 2>, bpy::args("v"), normalize_doc);
    bpy::def("normalize", &vec_normalize<float, 3>, bpy::args("v"), normalize_doc);
    bpy::def("normalize", &vec_normalize<double, 3>, bpy::args("v"), normalize_doc);
    bpy::def("normalize", &vec_normalize<float, 4>, bpy::args("v"), normalize_doc);
    bpy::def("normalize", &vec_normalize<double, 4>, bpy::args("v"), normalize_doc);

    const char* cross_doc = "The cross product of two three-dimensional floating-point vectors.";
    bpy::def("cross", &vec_cross<float>, bpy::args("a", "b"), cross_doc);
    bpy::def("cross", &vec_cross<double>, bpy::args("a", "b"), cross_doc);

    // Each pair shares its component type, so no conversion loses precision. Unsigned and
    // four-dimensional vectors have no pair here.
    bind_imath_conversions<foundation::Vector2i, Imath::Vec2<int>>();
    bind_imath_conversions<foundation::Vector2f, Imath::Vec2<float>>();
    bind_imath_conversions<foundation::Vector2d, Imath::Vec2<double>>();
    bind_imath_conversions<foundation::Vector3i, Imath::Vec3<int>>();
    bind_imath_conversions<foundation::Vector3f, Imath::Vec3<float>>();
    bind_imath_conversions<foundation::Vector3d, Imath::Vec3<double>>();
}
