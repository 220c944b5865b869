/*
 * Stores the curves of an object in two arrays, one of degree 1 and one of degree 3, and provides
 * the factory that creates such objects empty or through CurveObjectReader. The object's basis
 * tells how its degree 3 curves were specified, whereas the stored ones are meant to be in Bezier
 * form. Whoever fills an object must therefore set the basis before calling push_curve3(), which
 * converts with the basis current at that moment. Curves that are already converted go in through
 * push_bezier_curve3().
 */
#include "renderer/modeling/object/curveobject.h"

#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/object/curveobjectreader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"

#include <vector>

using namespace foundation;

namespace renderer
{

//
// CurveObject class implementation.
//

struct CurveObject::Impl
{
    // One basis for the whole object. It keeps the original kind, such as BSpline, even after the
    // curves have been converted.
    CurveBasis                      m_basis;
    std::size_t                     m_curve_count;
    // Each array has its own indices, so index 0 may exist in both.
    std::vector<BezierCurve1f>      m_curves1;
    std::vector<BezierCurve3f>      m_curves3;

    Impl()
      : m_basis(static_cast<CurveBasis>(0))
      , m_curve_count(0)
    {
    }
};

namespace
{
    // The file path of the object's curves, or null when they come from no file.
    const char* find_curve_file_path(const ParamArray& params)
    {
        if (!params.strings().exist("filepath"))
            return nullptr;

        const char* filepath = params.strings().get("filepath");
        // A "builtin:" path names no file on disk, so both asset path methods below pass over it.
        return starts_with(filepath, "builtin:") ? nullptr : filepath;
    }

}

CurveObject::CurveObject(const char* name, const ParamArray& params)
  : Object(name, params)
  , impl(new Impl())
{
}

CurveObject::~CurveObject()
{
    delete impl;
}

void CurveObject::release()
{
    delete this;
}

void CurveObject::collect_asset_paths(StringArray& paths) const
{
    if (const char* filepath = find_curve_file_path(get_parameters()))
        paths.push_back(filepath);
}

void CurveObject::update_asset_paths(const StringDictionary& mappings)
{
    // Only a real file path is remapped; an object without one keeps its parameters unchanged.
    if (const char* filepath = find_curve_file_path(get_parameters()))
        get_parameters().strings().set("filepath", mappings.get(filepath));
}

const char* CurveObject::get_model() const
{
    return "curve_object";
}

AABB3f CurveObject::compute_local_bbox() const
{
    // The invalid box is the empty starting point that grows with each curve. An object without
    // curves returns it as is, so callers must be ready for an invalid box.
    AABB3f bbox = AABB3f::invalid();

    for (const BezierCurve1f& curve : impl->m_curves1)
        bbox.insert(curve.compute_ribbon_bbox());

    for (const BezierCurve3f& curve : impl->m_curves3)
        bbox.insert(curve.compute_ribbon_bbox());

    return bbox;
}

std::size_t CurveObject::get_material_slot_count() const
{
    return 0;
}

const char* CurveObject::get_material_slot(const std::size_t index) const
{
    // With a slot count of zero there is no valid index, and any index gives null.
    return nullptr;
}

void CurveObject::push_basis(const CurveBasis basis)
{
    // Curves pushed earlier are not converted again, so a later change of basis would no longer
    // describe them.
    impl->m_basis = basis;
}

CurveBasis CurveObject::get_basis() const
{
    return impl->m_basis;
}

void CurveObject::push_curve_count(const std::size_t count)
{
    impl->m_curve_count = count;
}

std::size_t CurveObject::get_curve_count() const
{
    // The basis selects the array that is counted. With Linear and 10 degree 1 curves the result
    // is 10; with BSpline it is the size of the degree 3 array, whatever the other holds.
    switch (impl->m_basis)
    {
      case CurveBasis::Linear:
        return impl->m_curves1.size();

      case CurveBasis::Bezier:
      case CurveBasis::BSpline:
      case CurveBasis::CatmullRom:
        return impl->m_curves3.size();

      default:
        // A basis that is none of the above counts as no curves, even if some are stored.
        return 0;
    }
}

std::size_t CurveObject::get_curve1_count() const
{
    return impl->m_curves1.size();
}

std::size_t CurveObject::get_curve3_count() const
{
    return impl->m_curves3.size();
}

void CurveObject::reserve_curves1(const std::size_t count)
{
    // Only capacity is set aside and the size does not change. Reserving first avoids repeated
    // reallocation while curves are pushed.
    impl->m_curves1.reserve(count);
}

void CurveObject::reserve_curves3(const std::size_t count)
{
    impl->m_curves3.reserve(count);
}

std::size_t CurveObject::push_curve1(const BezierCurve1f& curve)
{
    impl->m_curves1.push_back(curve);
    // The index of the new curve: 0 for the first one, 1 for the next. Pushing may reallocate the
    // array and invalidate references obtained from get_curve1().
    return impl->m_curves1.size() - 1;
}

std::size_t CurveObject::push_curve3(const BezierCurve3f& curve)
{
    // Uses the current basis, so push_basis() has to come first.
    return push_bezier_curve3(to_bezier_form(curve, impl->m_basis));
}

std::size_t CurveObject::push_bezier_curve3(const BezierCurve3f& curve)
{
    // The curve is stored untouched and must already be in Bezier form; passing it through
    // push_curve3() with a B-spline basis would convert it twice.
    impl->m_curves3.push_back(curve);
    return impl->m_curves3.size() - 1;
}

const BezierCurve1f& CurveObject::get_curve1(const std::size_t index) const
{
    // The index is not checked and must be below get_curve1_count().
    return impl->m_curves1[index];
}

const BezierCurve3f& CurveObject::get_curve3(const std::size_t index) const
{
    return impl->m_curves3[index];
}

BezierCurve3f to_bezier_form(const BezierCurve3f& curve, const CurveBasis basis)
{
    // Bezier curves are already in the wanted form, and linear ones have nothing to convert.
    if (basis != CurveBasis::BSpline && basis != CurveBasis::CatmullRom)
        return curve;

    const float* basis_array = basis == CurveBasis::BSpline ? BSplineBasisArray : CatmullRomBasisArray;

    BezierCurve3f result(curve);
    // The first basis matrix gives the polynomial of the curve, and the inverse Bezier matrix then
    // gives the control points that yield the same polynomial in Bezier form. Matrix products do
    // not commute, so the order matters.
    result.transform_basis(Matrix4f::from_array(BezierInverseBasisArray) * Matrix4f::from_array(basis_array));
    return result;
}

std::string describe_curves(
    const std::size_t   curve_count,
    const CurveBasis    basis,
    const std::size_t   vertex_count)
{
    // One curve with 4 vertices gives "1 curve, ", the name of the basis, then " type, 4
    // vertices".
    return
        pretty_uint(curve_count) + " " + plural(curve_count, "curve", "curves") + ", " +
        get_curve_basis_name(basis) + " type, " +
        pretty_uint(vertex_count) + " " + plural(vertex_count, "vertex", "vertices");
}


//
// CurveObjectFactory class implementation.
//

auto_release_ptr<CurveObject> CurveObjectFactory::create_curves(
    const char*         name,
    const ParamArray&   params)
{
    return auto_release_ptr<CurveObject>(new CurveObject(name, params));
}

void CurveObjectFactory::release()
{
    delete this;
}

const char* CurveObjectFactory::get_model() const
{
    return "curve_object";
}

Dictionary CurveObjectFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", get_model())
            .insert("label", "Curve Object");
}

DictionaryArray CurveObjectFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // The curve file, or the curves to generate and their shape.
    for (const char* name :
        {
            "filepath", "presplits", "basis", "radius",
            "curves", "width", "length", "length_fuzziness", "root_width", "tip_width", "curliness"
        })
    {
        metadata.push_back(make_hidden_input_metadata(name));
    }

    return metadata;
}

auto_release_ptr<Object> CurveObjectFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The object holds its parameters but no curves yet; this overload reads no file.
    return auto_release_ptr<Object>(create_curves(name, params));
}

bool CurveObjectFactory::create(
    const char*         name,
    const ParamArray&   params,
    const SearchPaths&  search_paths,
    const bool          omit_loading_assets,
    ObjectArray&        objects) const
{
    // When loading is omitted, the object still carries its name and parameters, so its file path
    // can be collected or remapped without reading the file.
    auto_release_ptr<CurveObject> object =
        omit_loading_assets
            ? create_curves(name, params)
            : CurveObjectReader::read(search_paths, name, params);

    // A failed read leaves the array as it was.
    if (!object)
        return false;

    // Here release() is that of the smart pointer: it gives up ownership and does not destroy the
    // object, which the array's user must now take over.
    objects.push_back(object.release());
    return true;
}

}   // namespace renderer
