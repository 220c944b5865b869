/*
 * Lets Python build curve segments, collect them in curve objects and read or write those objects
 * as files. Segments are made from flat lists of floats whose lengths are checked before any of
 * them is indexed; a script pushes them into a curve object and gets them back through get_curve,
 * which checks the index. File reading and writing convert their arguments first and then work
 * with the interpreter lock released. bind_curve_object has to run once the Object class, the base
 * of CurveObject, is registered.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/renderingprojects.h"

#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/curveobjectreader.h"
#include "renderer/modeling/object/curveobjectwriter.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/image/color.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/vector.h"
#include "foundation/utility/searchpaths.h"

#include <cstdint>
#include <vector>

namespace bindcurveobject
{
    using foundation::BezierCurve1f;
    using foundation::BezierCurve3f;
    using foundation::Color3f;
    using foundation::CurveBasis;
    using foundation::Vector3f;
    using renderer::CurveObject;

    std::vector<float> curve_values(const bpy::list& items)
    {
        return extract_floats<std::vector<float>>(items, "Incompatible type. Only floats.");
    }

    template <typename Curve>
    const char* invalid_lengths_message()
    {
        // The message names the Python class, which the degree tells apart: 1 is Curve1Type,
        // anything else Curve3Type.
        return Curve::Degree == 1
            ? "Invalid list lengths given to lanterrow.Curve1Type.__init__"
            : "Invalid list lengths given to lanterrow.Curve3Type.__init__";
    }

    // Backs the constructor without arguments. The opacity and the colour are zero as well, and
    // the caller owns the segment returned.
    template <typename Curve>
    Curve* create_zero_curve()
    {
        Vector3f points[Curve::ControlPointCount];
        for (Vector3f& p : points)
            p = Vector3f(0.0f);
        return new Curve(points, 0.0f, 0.0f, Color3f(0.0f));
    }

    // Three coordinates per control point, then one width, opacity and three colour
    // numbers per control point, or a single width whose opacity and colour are the
    // first ones, shared by every control point.
    template <typename Curve>
    Curve* create_curve(const bpy::list& points, const bpy::list& widths, const bpy::list& opacities, const bpy::list& colors)
    {
        // Two for Curve1Type and four for Curve3Type. A cubic segment thus takes 12 coordinates
        // with either 4 widths, 4 opacities and 12 colour numbers, or 1 width, at least 1 opacity
        // and at least 3 colour numbers.
        constexpr std::size_t N = Curve::ControlPointCount;

        const std::vector<float> p = curve_values(points);
        const std::vector<float> w = curve_values(widths);
        const std::vector<float> o = curve_values(opacities);
        const std::vector<float> c = curve_values(colors);

        // The width list alone chooses the form. Neither segment type has a single control point,
        // so one width cannot be mistaken for a full list.
        const bool shared = w.size() == 1;
        // The indexing in the loop below rests on this test. The points must match exactly in both
        // forms, while the shared form accepts longer opacity and colour lists and ignores the
        // rest of them.
        const bool valid =
            p.size() == 3 * N &&
            (shared
                ? !o.empty() && c.size() >= 3
                : w.size() == N && o.size() == N && c.size() == 3 * N);
        if (!valid)
            raise_python_error(PyExc_ValueError, invalid_lengths_message<Curve>());

        Vector3f ctrl_pts[N];
        float ctrl_widths[N];
        float ctrl_opacities[N];
        Color3f ctrl_colors[N];

        for (std::size_t i = 0; i < N; ++i)
        {
            // Index into the lists other than the points. For i = 2 with four widths, k is 2 and
            // the colour is c[6] to c[8]; with a single width k stays 0 and the colour is c[0] to
            // c[2]. The coordinates follow i in both cases.
            const std::size_t k = shared ? 0 : i;
            ctrl_pts[i] = Vector3f(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
            ctrl_widths[i] = w[k];
            ctrl_opacities[i] = o[k];
            ctrl_colors[i] = Color3f(c[3 * k], c[3 * k + 1], c[3 * k + 2]);
        }

        return new Curve(ctrl_pts, ctrl_widths, ctrl_opacities, ctrl_colors);
    }

    Handle<CurveObject> create_curve_obj(const bpy::object& name, const bpy::dict& params)
    {
        const std::string object_name = extract_text(name, "name");
        return Handle<CurveObject>::owning(
            renderer::CurveObjectFactory::create_curves(object_name.c_str(), bpy_dict_to_param_array(params)));
    }

    // The stored segment, which pushes of later segments leave usable; the library
    // does not check the index, and a negative one is out of range too.
    template <
        typename Curve,
        std::size_t (CurveObject::*Count)() const,
        const Curve& (CurveObject::*Get)(const std::size_t) const>
    Handle<Curve> get_curve(CurveObject& object, const std::int64_t index)
    {
        // The signed parameter lets a negative Python index get as far as this IndexError. With
        // three segments 0 to 2 pass and -1 does not: unlike in the typed entity vectors, indices
        // are not counted from the end.
        if (index < 0 || static_cast<std::uint64_t>(index) >= (object.*Count)())
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.CurveObject");
        return element_reference<CurveObject, Curve, Count, Get>(object, static_cast<std::size_t>(index));
    }

    bpy::object read_curve_object(const bpy::list& search_paths, const bpy::object& name, const bpy::dict& params)
    {
        foundation::SearchPaths paths;
        append_explicit_paths(paths, search_paths, "Incompatible type. Only strings.");

        // Read here, while the interpreter lock is held, because the reader below runs without it
        // and may use C++ values only.
        const std::string object_name = extract_text(name, "name");
        const renderer::ParamArray object_params = bpy_dict_to_param_array(params);
        foundation::auto_release_ptr<CurveObject> object =
            without_gil([&] { return renderer::CurveObjectReader::read(paths, object_name.c_str(), object_params); });
        // This test has to precede owning_object, which would turn a null pointer into None and
        // hide the failure from the script.
        if (object.get() == nullptr)
            raise_python_error(PyExc_RuntimeError, "lanterrow.CurveObjectReader failed");

        return detail::owning_object(std::move(object));
    }

    // Taken by reference, so that None is refused by the argument conversion.
    bool write_curve_object(CurveObject& object, const bpy::object& filepath)
    {
        const std::string path = extract_text(filepath, "filepath");
        // Other Python threads can run while the file is written, so the object is handed to the
        // call that releases the lock.
        return without_gil_holding(object, [&] { return renderer::CurveObjectWriter::write(object, path.c_str()); });
    }

    template <typename Curve>
    void bind_curve_type(const char* name, const char* doc)
    {
        // No Handle is named as holder here, unlike for the entity classes, so the Handle
        // conversion is registered separately below; without it Python could not receive what
        // get_curve returns.
        bpy::class_<Curve>(name, doc, bpy::no_init)
            .def("__init__", named_constructor(&create_zero_curve<Curve>, bpy::args("self")),
                 "Makes a segment whose control points are all at the origin, of width 0.")
            .def("__init__", named_constructor(&create_curve<Curve>, bpy::args("self", "points", "widths", "opacities", "colors")),
                 "Makes a segment of lists of its control points' coordinates, widths, opacities and RGB colours, "
                 "or of one width, opacity and colour for every control point.");

        // The segments that curve objects hand out.
        bpy::register_ptr_to_python<Handle<Curve>>();
    }
}

void bind_curve_object()
{
    using namespace bindcurveobject;

    // The rendering threads read the curves: the edits of a curve object of a project
    // being rendered raise RuntimeError.
    using detail::ChangeableEdit;

    bpy::enum_<CurveBasis>("CurveBasis", "The basis in which a curve file gives its cubic curves: linear, Bezier, B-spline or Catmull-Rom.")
        .value("Linear", CurveBasis::Linear)
        .value("Bezier", CurveBasis::Bezier)
        .value("BSpline", CurveBasis::BSpline)
        .value("CatmullRom", CurveBasis::CatmullRom);

    bind_curve_type<BezierCurve1f>("Curve1Type", "A linear curve segment of two control points, with width, opacity and colour.");
    bind_curve_type<BezierCurve3f>("Curve3Type", "A cubic Bezier curve segment of four control points, with width, opacity and colour.");

    // Edits go through ChangeableEdit, while the getters are bound without it since they change
    // nothing. Cubic segments are given in the object's basis and read in Bezier form, so with the
    // B-spline basis get_curve3 can return other control points than push_curve3 was given.
    bpy::class_<CurveObject, Handle<CurveObject>, bpy::bases<renderer::Object>, boost::noncopyable>(
        "CurveObject", "A curve object entity: linear or cubic curve segments, rendered as ribbons, such as hair.", bpy::no_init)
        .def("__init__", named_constructor(&create_curve_obj, bpy::args("self", "name", "params")),
             "Makes an empty curve object of a name and a dict of parameters.")
        .def("get_basis", &CurveObject::get_basis, bpy::args("self"), "The CurveBasis the curves were given in.")
        .def("push_basis", &ChangeableEdit<&CurveObject::push_basis>::call, bpy::args("self", "basis"), "Sets the CurveBasis the curves are given in.")
        .def("get_curve_count", &CurveObject::get_curve_count, bpy::args("self"),
             "The number of curves of the basis: linear ones for the linear basis, cubic ones otherwise.")
        .def("push_curve_count", &ChangeableEdit<&CurveObject::push_curve_count>::call, bpy::args("self", "count"),
             "Announces the number of curves to come.")
        .def("reserve_curves1", &ChangeableEdit<&CurveObject::reserve_curves1>::call, bpy::args("self", "count"), "Makes room for linear segments.")
        .def("reserve_curves3", &ChangeableEdit<&CurveObject::reserve_curves3>::call, bpy::args("self", "count"), "Makes room for cubic segments.")
        .def("push_curve1", &ChangeableEdit<&CurveObject::push_curve1>::call, bpy::args("self", "curve"), "Appends a Curve1Type segment; returns its index.")
        .def("push_curve3", &ChangeableEdit<&CurveObject::push_curve3>::call, bpy::args("self", "curve"),
             "Appends a Curve3Type segment given in the object's basis, stored in Bezier form; returns its index.")
        .def("get_curve1_count", &CurveObject::get_curve1_count, bpy::args("self"), "The number of linear segments.")
        .def("get_curve3_count", &CurveObject::get_curve3_count, bpy::args("self"), "The number of cubic segments.")
        .def("get_curve1", &get_curve<BezierCurve1f, &CurveObject::get_curve1_count, &CurveObject::get_curve1>,
             bpy::args("self", "index"), "The linear segment of an index.")
        .def("get_curve3", &get_curve<BezierCurve3f, &CurveObject::get_curve3_count, &CurveObject::get_curve3>,
             bpy::args("self", "index"), "The cubic segment of an index, in Bezier form.");

    // Python sees one static function and no constructor. staticmethod comes after def because it
    // wraps the function already stored under that name.
    bpy::class_<renderer::CurveObjectReader, boost::noncopyable>(
        "CurveObjectReader", "Reads curve objects from files.", bpy::no_init)
        .def("read", &read_curve_object, bpy::args("search_paths", "name", "params"),
             "Reads the curve object of a name from the file its parameters name, found in a list of search paths; "
             "raises RuntimeError on failure.")
        .staticmethod("read");

    bpy::class_<renderer::CurveObjectWriter, boost::noncopyable>(
        "CurveObjectWriter", "Writes curve objects to files.", bpy::no_init)
        .def("write", &write_curve_object, bpy::args("object", "filepath"),
             "Writes a curve object to a file whose extension chooses the format; False on failure (the library logs why).")
        .staticmethod("write");
}
