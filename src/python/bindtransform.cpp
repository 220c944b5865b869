#include "python/bindings.h"
#include "python/bindmatrix.h"
#include "python/entityhandle.h"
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

    template <typename T> struct InverseCheckEps;
    template <> struct InverseCheckEps<float>  { static constexpr float  value = 1.0e-6f; };
    template <> struct InverseCheckEps<double> { static constexpr double value = 1.0e-9; };

    template <typename T>
    UnalignedTransform<T>* construct_from_matrix(const UnalignedMatrix44<T>& m)
    {
        return new UnalignedTransform<T>(m, bindmatrix::invert_matrix(m));
    }

    template <typename T>
    UnalignedTransform<T>* construct_from_matrices(const UnalignedMatrix44<T>& m, const UnalignedMatrix44<T>& m_inv)
    {
        const UnalignedMatrix44<T> p = m * m_inv;
        const T eps = InverseCheckEps<T>::value;

        for (std::size_t i = 0; i < 4; ++i)
        {
            for (std::size_t j = 0; j < 4; ++j)
            {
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

    template <typename T>
    UnalignedMatrix44<T> get_local_to_parent(const UnalignedTransform<T>& t) { return t.get_local_to_parent(); }

    template <typename T>
    UnalignedMatrix44<T> get_parent_to_local(const UnalignedTransform<T>& t) { return t.get_parent_to_local(); }

    template <typename T>
    UnalignedTransform<T> compose(const UnalignedTransform<T>& a, const UnalignedTransform<T>& b) { return a * b; }

    template <typename T>
    Vector<T, 3> transform_point(const UnalignedMatrix44<T>& m, const Vector<T, 3>& p)
    {
        Vector<T, 3> result;
        if (!m.transform_point(p, result))
            raise_python_error(PyExc_RuntimeError, "Zero homogeneous coordinate in lanterrow.Matrix44.transform_point");
        return result;
    }

    template <typename T>
    Vector<T, 3> point_to_local(const UnalignedTransform<T>& t, const Vector<T, 3>& p) { return transform_point(t.get_parent_to_local(), p); }
    template <typename T>
    Vector<T, 3> point_to_parent(const UnalignedTransform<T>& t, const Vector<T, 3>& p) { return transform_point(t.get_local_to_parent(), p); }
    template <typename T>
    Vector<T, 3> vector_to_local(const UnalignedTransform<T>& t, const Vector<T, 3>& v) { return t.as_foundation_transform().vector_to_local(v); }
    template <typename T>
    Vector<T, 3> vector_to_parent(const UnalignedTransform<T>& t, const Vector<T, 3>& v) { return t.as_foundation_transform().vector_to_parent(v); }
    template <typename T>
    Vector<T, 3> normal_to_local(const UnalignedTransform<T>& t, const Vector<T, 3>& n) { return t.as_foundation_transform().normal_to_local(n); }
    template <typename T>
    Vector<T, 3> normal_to_parent(const UnalignedTransform<T>& t, const Vector<T, 3>& n) { return t.as_foundation_transform().normal_to_parent(n); }

    template <typename T>
    std::string to_text(const UnalignedTransform<T>& t) { return values_to_text(&t.get_local_to_parent()[0], 16); }

    template <typename T, typename Other>
    void bind_class(const char* name)
    {
        using X = UnalignedTransform<T>;

        bpy::class_<X>(name)
            .def("__init__", bpy::make_constructor(&construct_from_matrix<T>))
            .def("__init__", bpy::make_constructor(&construct_from_matrices<T>))
            .def(bpy::init<UnalignedTransform<Other>>())
            .def("identity", &identity<T>).staticmethod("identity")
            .def("get_local_to_parent", &get_local_to_parent<T>)
            .def("get_parent_to_local", &get_parent_to_local<T>)
            .def("__mul__", &compose<T>)
            .def("point_to_local", &point_to_local<T>)
            .def("point_to_parent", &point_to_parent<T>)
            .def("vector_to_local", &vector_to_local<T>)
            .def("vector_to_parent", &vector_to_parent<T>)
            .def("normal_to_local", &normal_to_local<T>)
            .def("normal_to_parent", &normal_to_parent<T>)
            .def("__str__", &to_text<T>)
            .def("__repr__", &to_text<T>);
    }

    using renderer::TransformSequence;

    void transform_seq_set_transform(TransformSequence& seq, const float time, const UnalignedTransform<double>& transform)
    {
        seq.set_transform(time, transform.as_foundation_transform());
    }

    bpy::tuple transform_seq_get_transform(const TransformSequence& seq, const std::size_t index)
    {
        if (index >= seq.size())
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.TransformSequence");

        float time;
        foundation::Transformd transform;
        seq.get_transform(index, time, transform);
        return bpy::make_tuple(static_cast<double>(time), UnalignedTransform<double>(transform));
    }

    UnalignedTransform<double> transform_seq_get_earliest(const TransformSequence& seq)
    {
        return UnalignedTransform<double>(seq.get_earliest_transform());
    }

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
        TransformSequence a(lhs), b(rhs);
        if (!a.prepare() || !b.prepare())
            raise_python_error(PyExc_RuntimeError, "Invalid transform sequence in lanterrow.TransformSequence.__mul__");
        return a * b;
    }
}

void bind_transform()
{
    using namespace bindtransform;

    bind_class<float, double>("Transformf");
    bind_class<double, float>("Transformd");

    // The sequences that entities own reach Python as references bounded by the entity's life.
    bpy::class_<TransformSequence, Handle<TransformSequence>>("TransformSequence")
        .def("set_transform", &transform_seq_set_transform)
        .def("get_transform", &transform_seq_get_transform)
        .def("get_earliest_transform", &transform_seq_get_earliest)
        .def("empty", &TransformSequence::empty)
        .def("size", &TransformSequence::size)
        .def("clear", &TransformSequence::clear)
        .def("optimize", &TransformSequence::optimize)
        .def("transforms", &transform_seq_transforms)
        .def("__mul__", &transform_seq_multiply);
}
