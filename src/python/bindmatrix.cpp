/*
 * Exposes 4 x 4 matrices to Python in single and double precision from one set of templates.
 * bind_class registers the class for an element type, and the functions above it adapt operations
 * to Python: building from a list, access by a (row, column) tuple, products and text. Bad input
 * ends in raise_python_error, and the code after such a call relies on it not returning.
 * Conversions to and from Imath matrices are registered last.
 */
#include "python/bindings.h"
#include "python/bindmatrix.h"

#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"

namespace bindmatrix
{
    using foundation::Quaternion;
    using foundation::UnalignedMatrix44;
    using foundation::Vector;

    // Fills a local matrix first, so a bad element raises before anything is allocated. The flat
    // index runs row after row: values[3], values[7] and values[11] become the translation.
    template <typename T>
    UnalignedMatrix44<T>* construct_from_list(const bpy::list& values)
    {
        if (bpy::len(values) != 16)
            raise_python_error(PyExc_RuntimeError, "Invalid list length given to lanterrow.Matrix.__init__");

        UnalignedMatrix44<T> m;
        for (std::size_t i = 0; i < 16; ++i)
        {
            // Testing first lets the error carry this message; extracting an incompatible value
            // would raise Boost.Python's own TypeError. Python ints pass too, since Boost.Python
            // converts them to floating point.
            bpy::extract<T> element(values[i]);
            if (!element.check())
                raise_python_error(PyExc_TypeError, "Incompatible type.");
            m[i] = element();
        }

        return new UnalignedMatrix44<T>(m);
    }

    template <typename T>
    struct MatrixIndexer
    {
        // Turns a Python index into 0 to 3, counting negative ones from the end: -1 becomes 3 and
        // -4 becomes 0, while -5 becomes -1 and raises IndexError, as 4 does.
        static std::size_t checked_index(const bpy::object& item, const char* out_of_bounds)
        {
            if (!PyLong_Check(item.ptr()))
                raise_python_error(PyExc_TypeError, "Incompatible index type. Only ints.");

            long index = bpy::extract<long>(item);
            if (index < 0)
                index += 4;
            if (index < 0 || index > 3)
                raise_python_error(PyExc_IndexError, out_of_bounds);

            return static_cast<std::size_t>(index);
        }

        // Returns a reference into m rather than a value, which is what lets set assign through
        // it. The callers supply the texts, so an error names the Python method used.
        static T& element(UnalignedMatrix44<T>& m, const bpy::tuple& key, const char* tuple_length, const char* out_of_bounds)
        {
            if (bpy::len(key) != 2)
                raise_python_error(PyExc_RuntimeError, tuple_length);

            // Both indices are checked before m is touched, so a failing assignment leaves the
            // matrix unchanged.
            const std::size_t row = checked_index(key[0], out_of_bounds);
            const std::size_t column = checked_index(key[1], out_of_bounds);
            return m(row, column);
        }

        static T get(UnalignedMatrix44<T>& m, const bpy::tuple& key)
        {
            return element(
                m, key,
                "Invalid tuple length given to lanterrow.Matrix.__get_item__",
                "Out of bounds access in lanterrow.Matrix.__get_item__");
        }

        static void set(UnalignedMatrix44<T>& m, const bpy::tuple& key, const T value)
        {
            element(
                m, key,
                "Invalid tuple length given to lanterrow.Matrix.__set_item__",
                "Out of bounds access in lanterrow.Matrix.__set_item__") = value;
        }
    };

    template <typename T>
    UnalignedMatrix44<T> transpose_matrix(const UnalignedMatrix44<T>& m)
    {
        return UnalignedMatrix44<T>(foundation::transpose(m.as_foundation_matrix()));
    }

    template <typename T>
    UnalignedMatrix44<T> multiply_matrix(const UnalignedMatrix44<T>& a, const UnalignedMatrix44<T>& b) { return a * b; }

    template <typename T>
    Vector<T, 4> multiply_vector(const UnalignedMatrix44<T>& m, const Vector<T, 4>& v) { return m * v; }

    // Reads the elements through a pointer to the first, so the 16 have to lie one after another
    // in memory.
    template <typename T>
    std::string to_text(const UnalignedMatrix44<T>& m) { return values_to_text(&m[0], 16); }

    // T is the precision of the class being bound, Other the one it can also be built from.
    template <typename T, typename Other>
    void bind_class(const char* name, const char* doc)
    {
        using M = UnalignedMatrix44<T>;
        using V3 = Vector<T, 3>;

        // make_rotation is overloaded, so its bare address would be ambiguous; the type of each
        // pointer picks one overload.
        UnalignedMatrix44<T> (*make_rotation_angles)(const T, const T, const T) = &M::make_rotation;
        UnalignedMatrix44<T> (*make_rotation_axis)(const V3&, const T) = &M::make_rotation;
        UnalignedMatrix44<T> (*make_rotation_quaternion)(const Quaternion<T>&) = &M::make_rotation;

        // Boost.Python tries overloads of a name from the last registered to the first, so __mul__
        // tests for a vector before a matrix. staticmethod has to follow the last make_rotation
        // overload, because it wraps those gathered so far.
        bpy::class_<M>(name, doc, bpy::init<>(bpy::args("self"), "Makes the zero matrix."))
            .def(bpy::init<T>(bpy::args("self", "value"), "Makes a matrix whose elements all have the value."))
            .def("__init__", named_constructor(&construct_from_list<T>, bpy::args("self", "values")),
                 "Makes a matrix of a list of its 16 elements, row after row.")
            .def(bpy::init<UnalignedMatrix44<Other>>(bpy::args("self", "other"), "Makes a copy of a matrix of the other precision."))
            .def("identity", &M::identity, "The identity matrix.").staticmethod("identity")
            .def("make_translation", &M::make_translation, bpy::args("t"), "The translation by a vector.")
            .staticmethod("make_translation")
            .def("make_scaling", &M::make_scaling, bpy::args("s"), "The scaling by a factor per axis.").staticmethod("make_scaling")
            .def("make_rotation_x", &M::make_rotation_x, bpy::args("angle"), "The rotation about the x axis by an angle in radians.")
            .staticmethod("make_rotation_x")
            .def("make_rotation_y", &M::make_rotation_y, bpy::args("angle"), "The rotation about the y axis by an angle in radians.")
            .staticmethod("make_rotation_y")
            .def("make_rotation_z", &M::make_rotation_z, bpy::args("angle"), "The rotation about the z axis by an angle in radians.")
            .staticmethod("make_rotation_z")
            .def("make_lookat", &M::make_lookat, bpy::args("origin", "target", "up"),
                 "The placement at an origin whose z axis points away from a target, with y towards up.")
            .staticmethod("make_lookat")
            .def("make_rotation", make_rotation_angles, bpy::args("alpha", "beta", "gamma"),
                 "The rotation Rz(gamma) Rx(beta) Ry(alpha), angles in radians.")
            .def("make_rotation", make_rotation_axis, bpy::args("axis", "angle"), "The rotation by an angle in radians about a unit axis.")
            .def("make_rotation", make_rotation_quaternion, bpy::args("q"), "The rotation of a unit quaternion.")
            .staticmethod("make_rotation")
            .def("__getitem__", &MatrixIndexer<T>::get, bpy::args("self", "row_column"), "The element at a (row, column) tuple.")
            .def("__setitem__", &MatrixIndexer<T>::set, bpy::args("self", "row_column", "value"),
                 "Sets the element at a (row, column) tuple.")
            .def("transpose", &transpose_matrix<T>, bpy::args("self"), "The transposed matrix.")
            .def("inverse", &invert_matrix<T>, bpy::args("self"), "The inverse matrix; raises RuntimeError for a singular one.")
            .def("__mul__", &multiply_matrix<T>, bpy::args("self", "other"), "The product of two matrices.")
            .def("__mul__", &multiply_vector<T>, bpy::args("self", "v"), "The product of the matrix and a four-dimensional vector.")
            .def("__str__", &to_text<T>, bpy::args("self"), "The 16 elements row after row, separated by spaces.")
            .def("__repr__", &to_text<T>, bpy::args("self"), "The 16 elements row after row, separated by spaces.")
            .def("extract_matrix3", &M::extract_matrix3, bpy::args("self"), "The upper-left 3 x 3 block.")
            .def("extract_translation", &M::extract_translation, bpy::args("self"),
                 "The translation part, the last column's first three elements.");
    }

    // These conversions serve arguments taken by value or const reference; a function taking a
    // non-const reference still needs the exact type.
    template <typename T>
    void bind_imath_conversions()
    {
        bpy::implicitly_convertible<UnalignedMatrix44<T>, Imath::Matrix44<T>>();
        bpy::implicitly_convertible<Imath::Matrix44<T>, UnalignedMatrix44<T>>();
    }
}

void bind_matrix()
{
    // Argument types are looked up when a constructor is called, so the float class can name the
    // double one before that is registered.
    bindmatrix::bind_class<float, double>("Matrix4f", "A 4 x 4 matrix of single-precision floats.");
    bindmatrix::bind_class<double, float>("Matrix4d", "A 4 x 4 matrix of double-precision floats.");

    bindmatrix::bind_imath_conversions<float>();
    bindmatrix::bind_imath_conversions<double>();
}
