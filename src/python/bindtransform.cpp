/*
 * Binds affine transforms and time-keyed transform sequences to Python through Boost.Python. A
 * transform carries a matrix together with its inverse; the constructors here either compute the
 * second matrix or check the one that is given, so later calls use both without inverting again.
 * Points go through one of the two matrices and can fail on a zero homogeneous coordinate, while
 * vectors and normals are handed to the foundation transform. Edits of a sequence first ask
 * RenderingProjects whether it may change; reads skip that question.
 */
#include "python/bindings.h"
#include "python/bindmatrix.h"
#include "python/entityhandle.h"
#include "python/renderingprojects.h"
#include "python/viewanchor.h"
#include "python/unalignedtransform.h"

#include "renderer/utility/transformsequence.h"

#include "foundation/math/transform.h"
#include "foundation/math/vector.h"

#include <cmath>

namespace bindtransform
{
    using foundation::UnalignedMatrix44;
    using foundation::UnalignedTransform;
    using foundation::Vector;

    // Largest absolute deviation from the identity that construct_from_matrices() accepts in an
    // element. Only float and double have a value, so another T fails to compile.
    template <typename T> struct InverseCheckEps;
    template <> struct InverseCheckEps<float>  { static constexpr float  value = 1.0e-6f; };
    template <> struct InverseCheckEps<double> { static constexpr double value = 1.0e-9; };

    // The inverse is computed once, when Python makes the object. Nothing here tests it, so a
    // singular matrix has to be refused inside invert_matrix().
    template <typename T>
    UnalignedTransform<T>* construct_from_matrix(const UnalignedMatrix44<T>& m)
    {
        return new UnalignedTransform<T>(m, bindmatrix::invert_matrix(m));
    }

    // Keeps the caller's inverse as given, after testing that m * m_inv is the identity. One
    // product is enough, because for square matrices a right inverse is a left inverse too. The
    // tolerance does not grow with the size of the elements.
    template <typename T>
    UnalignedTransform<T>* construct_from_matrices(const UnalignedMatrix44<T>& m, const UnalignedMatrix44<T>& m_inv)
    {
        const UnalignedMatrix44<T> p = m * m_inv;
        const T eps = InverseCheckEps<T>::value;

        for (std::size_t i = 0; i < 4; ++i)
        {
            for (std::size_t j = 0; j < 4; ++j)
            {
                // In double precision, a diagonal element of 1 + 5e-10 passes and one of 1 + 2e-9
                // fails; off the diagonal, 5e-10 passes and -2e-9 fails.
                const T e = p(i, j);
                // Written so that a NaN fails both tests.
                const bool passes = i == j
                    ? (e >= T(1.0) - eps && e <= T(1.0) + eps)
                    : std::abs(e) < eps;
                if (!passes)
                {
                    raise_python_error(
                        PyExc_RuntimeError,
                        "Matrices passed to lanterrow.Transform are not inverses of each other");
                }
            }
        }

        return new UnalignedTransform<T>(m, m_inv);
    }

    template <typename T>
    UnalignedTransform<T> identity() { return UnalignedTransform<T>(); }

    // Returned by value, so a script that alters the matrix it gets does not touch the transform,
    // whose two matrices have to stay inverses of each other.
    template <typename T>
    UnalignedMatrix44<T> get_local_to_parent(const UnalignedTransform<T>& t) { return t.get_local_to_parent(); }

    template <typename T>
    UnalignedMatrix44<T> get_parent_to_local(const UnalignedTransform<T>& t) { return t.get_parent_to_local(); }

    // Operand order matters: a rotation followed by a translation differs from the translation
    // followed by the rotation.
    template <typename T>
    UnalignedTransform<T> compose(const UnalignedTransform<T>& a, const UnalignedTransform<T>& b) { return a * b; }

    // Shared by both point directions. An affine matrix gives a homogeneous coordinate of 1, so
    // the error concerns projective matrices, for which some points have no finite image.
    template <typename T>
    Vector<T, 3> transform_point(const UnalignedMatrix44<T>& m, const Vector<T, 3>& p)
    {
        Vector<T, 3> result;
        if (!m.transform_point(p, result))
            raise_python_error(PyExc_RuntimeError, "Zero homogeneous coordinate in lanterrow.Matrix44.transform_point");
        return result;
    }

    // Going to local space takes the parent-to-local matrix, the stored inverse; point_to_parent()
    // takes the other one.
    template <typename T>
    Vector<T, 3> point_to_local(const UnalignedTransform<T>& t, const Vector<T, 3>& p) { return transform_point(t.get_parent_to_local(), p); }
    template <typename T>
    Vector<T, 3> point_to_parent(const UnalignedTransform<T>& t, const Vector<T, 3>& p) { return transform_point(t.get_local_to_parent(), p); }
    template <typename T>
    Vector<T, 3> vector_to_local(const UnalignedTransform<T>& t, const Vector<T, 3>& v) { return t.as_foundation_transform().vector_to_local(v); }
    template <typename T>
    Vector<T, 3> vector_to_parent(const UnalignedTransform<T>& t, const Vector<T, 3>& v) { return t.as_foundation_transform().vector_to_parent(v); }
    // Normals need their own mapping, the transposed inverse, to stay perpendicular to a surface.
    // Under a scale of (2, 1, 1) the tangent (1, -1, 0) becomes (2, -1, 0); the normal (1, 1, 0)
    // has to become (0.5, 1, 0), whose dot product with it is 0, where the vector mapping would
    // give (2, 1, 0) and 3.
    template <typename T>
    Vector<T, 3> normal_to_local(const UnalignedTransform<T>& t, const Vector<T, 3>& n) { return t.as_foundation_transform().normal_to_local(n); }
    template <typename T>
    Vector<T, 3> normal_to_parent(const UnalignedTransform<T>& t, const Vector<T, 3>& n) { return t.as_foundation_transform().normal_to_parent(n); }

    template <typename T>
    std::string to_text(const UnalignedTransform<T>& t) { return values_to_text(&t.get_local_to_parent()[0], 16); }

    // Registers one precision. Other is the opposite precision and serves just the converting
    // constructor; Boost.Python looks argument converters up when a call is made, so the first
    // class can name the second before that is registered.
    template <typename T, typename Other>
    void bind_class(const char* name, const char* doc)
    {
        using X = UnalignedTransform<T>;

        bpy::class_<X>(name, doc, bpy::init<>(bpy::args("self"), "Makes the identity transform."))
            .def("__init__", named_constructor(&construct_from_matrix<T>, bpy::args("self", "local_to_parent")),
                 "Makes the transform of a local-to-parent matrix; raises RuntimeError for a singular one.")
            .def("__init__", named_constructor(&construct_from_matrices<T>, bpy::args("self", "local_to_parent", "parent_to_local")),
                 "Makes the transform of a matrix and its inverse; raises RuntimeError when they are not inverses.")
            .def(bpy::init<UnalignedTransform<Other>>(bpy::args("self", "other"), "Makes a copy of a transform of the other precision."))
            .def("identity", &identity<T>, "The identity transform.").staticmethod("identity")
            .def("get_local_to_parent", &get_local_to_parent<T>, bpy::args("self"), "The matrix from local to parent coordinates.")
            .def("get_parent_to_local", &get_parent_to_local<T>, bpy::args("self"), "The matrix from parent to local coordinates.")
            .def("__mul__", &compose<T>, bpy::args("self", "other"), "The composition that applies this transform first, then the other.")
            .def("point_to_local", &point_to_local<T>, bpy::args("self", "p"), "A point of the parent space in local coordinates.")
            .def("point_to_parent", &point_to_parent<T>, bpy::args("self", "p"), "A point of the local space in parent coordinates.")
            .def("vector_to_local", &vector_to_local<T>, bpy::args("self", "v"), "A vector of the parent space in local coordinates.")
            .def("vector_to_parent", &vector_to_parent<T>, bpy::args("self", "v"), "A vector of the local space in parent coordinates.")
            .def("normal_to_local", &normal_to_local<T>, bpy::args("self", "n"), "A normal of the parent space in local coordinates.")
            .def("normal_to_parent", &normal_to_parent<T>, bpy::args("self", "n"), "A normal of the local space in parent coordinates.")
            .def("__str__", &to_text<T>, bpy::args("self"), "The local-to-parent matrix's 16 elements, separated by spaces.")
            .def("__repr__", &to_text<T>, bpy::args("self"), "The local-to-parent matrix's 16 elements, separated by spaces.");
    }

    using renderer::TransformSequence;

    // The sequence of an object, which refers into an entity when transform_sequence() of
    // the entity gave it: a render reads it from every rendering thread.
    TransformSequence& changeable_sequence(const bpy::object& self)
    {
        TransformSequence& seq = bpy::extract<TransformSequence&>(self);
        // The check's result is not read, so it can stop an edit only by throwing, and it does so
        // before the reference is handed out. The anchor is found from the Python object, which is
        // why the editing functions take self as an object.
        RenderingProjects::check_view_changeable(view_anchor<TransformSequence>(self.ptr()));
        return seq;
    }

    void transform_seq_set_transform(const bpy::object& self, const float time, const UnalignedTransform<double>& transform)
    {
        changeable_sequence(self).set_transform(time, transform.as_foundation_transform());
    }

    // Turns a member function without arguments into a free function that passes the check first.
    // Binding clear() or optimize() directly would skip it.
    template <void (TransformSequence::*Edit)()>
    void transform_seq_edit(const bpy::object& self)
    {
        (changeable_sequence(self).*Edit)();
    }

    bpy::tuple transform_seq_get_transform(const TransformSequence& seq, const std::size_t index)
    {
        // Has to come before the read: time below starts without a value and is filled only by
        // get_transform().
        if (index >= seq.size())
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.TransformSequence");

        float time;
        foundation::Transformd transform;
        seq.get_transform(index, time, transform);
        // Times pass through float, so a key set at 0.1 reads back as 0.10000000149011612 and does
        // not compare equal to Python's 0.1.
        return bpy::make_tuple(static_cast<double>(time), UnalignedTransform<double>(transform));
    }

    UnalignedTransform<double> transform_seq_get_earliest(const TransformSequence& seq)
    {
        return UnalignedTransform<double>(seq.get_earliest_transform());
    }

    // The list is a snapshot: its tuples hold copies, so later edits of the sequence do not show
    // in it.
    bpy::list transform_seq_transforms(const TransformSequence& seq)
    {
        bpy::list result;
        for (std::size_t i = 0; i < seq.size(); ++i)
            result.append(transform_seq_get_transform(seq, i));
        return result;
    }

    // The library composes prepared sequences, evaluated at the union of their key
    // times; prepared copies keep the operands as the script built them.
    TransformSequence transform_seq_multiply(const TransformSequence& lhs, const TransformSequence& rhs)
    {
        // The operands themselves stay unchanged, so this needs no call of changeable_sequence()
        // and also accepts a sequence that an entity owns.
        TransformSequence a(lhs), b(rhs);
        if (!a.prepare() || !b.prepare())
            raise_python_error(PyExc_RuntimeError, "Invalid transform sequence in lanterrow.TransformSequence.__mul__");
        return a * b;
    }
}

void bind_transform()
{
    using namespace bindtransform;

    bind_class<float, double>("Transformf", "A rigid or affine placement: a matrix and its inverse, in single precision.");
    bind_class<double, float>("Transformd", "A rigid or affine placement: a matrix and its inverse, in double precision.");

    // The sequences that entities own reach Python as references bounded by the entity's life.
    bpy::class_<TransformSequence, Handle<TransformSequence>>(
        "TransformSequence",
        "Transforms keyed by time, for what moves while the shutter is open.",
        bpy::init<>(bpy::args("self"), "Makes a sequence without keys."))
        .def("set_transform", &transform_seq_set_transform, bpy::args("self", "time", "transform"),
             "Sets the Transformd of a time, replacing the key of that time.")
        .def("get_transform", &transform_seq_get_transform, bpy::args("self", "index"), "The (time, Transformd) tuple of a key.")
        .def("get_earliest_transform", &transform_seq_get_earliest, bpy::args("self"),
             "The transform of the earliest key, or the identity without keys.")
        .def("empty", &TransformSequence::empty, bpy::args("self"), "Whether the sequence has no key.")
        .def("size", &TransformSequence::size, bpy::args("self"), "The number of keys.")
        .def("clear", &transform_seq_edit<&TransformSequence::clear>, bpy::args("self"), "Removes every key.")
        .def("optimize", &transform_seq_edit<&TransformSequence::optimize>, bpy::args("self"),
             "Removes the keys whose transform equals that of every neighbouring key.")
        .def("transforms", &transform_seq_transforms, bpy::args("self"), "The list of the (time, Transformd) tuples of the keys.")
        .def("__mul__", &transform_seq_multiply, bpy::args("self", "other"),
             "The composition of two sequences, keyed at the times of both, that applies this one first.");
}
