/*
 * Exposes axis-aligned boxes to Python in both precisions through one template. Corners are read
 * as references into the box and written by copying.
 */
#include "python/bindings.h"
#include "python/pythoncommon.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

namespace bindbbox
{
    using foundation::AABB;
    using foundation::Vector;

    // Equal corners make a box of one point, which is not the same as an empty box: it contains
    // the origin.
    template <typename T>
    AABB<T, 3>* construct_zero()
    {
        const Vector<T, 3> zero(T(0));
        return new AABB<T, 3>(zero, zero);
    }

    // The corners read as views into the box.
    template <typename T>
    Vector<T, 3>& get_min(AABB<T, 3>& box) { return box.min; }
    template <typename T>
    Vector<T, 3>& get_max(AABB<T, 3>& box) { return box.max; }

    // The coordinates are copied in, so a view taken earlier shows the new values. The corners are
    // not compared, and keeping min below max is left to the caller.
    template <typename T>
    void set_min(AABB<T, 3>& box, const Vector<T, 3>& v) { box.min = v; }
    template <typename T>
    void set_max(AABB<T, 3>& box, const Vector<T, 3>& v) { box.max = v; }

    template <typename T>
    std::string to_text(const AABB<T, 3>& box)
    {
        // A box from (0, 0, 0) to (1, 2, 3) lists 0, 0, 0, 1, 2, 3.
        const T values[6] = { box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z };
        return values_to_text(values, 6);
    }

    template <typename T>
    void bind_class(const char* name, const char* doc)
    {
        // The internal reference keeps the box alive for as long as Python holds a view of a
        // corner.
        bpy::class_<AABB<T, 3>>(name, doc, bpy::no_init)
            .def("__init__", named_constructor(&construct_zero<T>, bpy::args("self")), "Makes the box of the origin alone.")
            .add_property("min", bpy::make_function(&get_min<T>, bpy::return_internal_reference<>()), &set_min<T>,
                          "The corner of the smallest coordinates, a view into the box.")
            .add_property("max", bpy::make_function(&get_max<T>, bpy::return_internal_reference<>()), &set_max<T>,
                          "The corner of the largest coordinates, a view into the box.")
            .def("__str__", &to_text<T>, bpy::args("self"), "The coordinates of min then max, separated by spaces.")
            .def("__repr__", &to_text<T>, bpy::args("self"), "The coordinates of min then max, separated by spaces.");
    }
}

void bind_bbox()
{
    bindbbox::bind_class<float>("AABB3f", "An axis-aligned box of three-dimensional space, in single precision.");
    bindbbox::bind_class<double>("AABB3d", "An axis-aligned box of three-dimensional space, in double precision.");
}
