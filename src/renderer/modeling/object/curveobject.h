#pragma once

#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/aabb.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>
#include <string>

namespace foundation { class Dictionary; }
namespace foundation { class SearchPaths; }
namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace foundation { template <typename T> class BezierCurve1; }
namespace foundation { template <typename T> class BezierCurve3; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Hair and fur: thin curves with a width, an opacity and a colour at each control point,
// stored as linear curves or as cubic curves in Bezier form. The curves come from the
// curve file the "filepath" parameter names; a curve object declares no material slot.
//
// A curve object is filled once, by its reader or directly through the push operations,
// then only read. Getters take an index below the matching count and do not check it.
//

class CurveObject
  : public Object
{
  public:
    void release() override;

    // The "filepath" value, unless it names a built-in source ("builtin:...").
    void collect_asset_paths(foundation::StringArray& paths) const override;

    // A path missing from the mappings throws foundation::ExceptionDictionaryKeyNotFound.
    void update_asset_paths(const foundation::StringDictionary& mappings) override;

    // "curve_object".
    const char* get_model() const override;

    // The box of every curve's ribbon: its control points, grown by half its largest width.
    foundation::AABB3f compute_local_bbox() const override;

    std::size_t get_material_slot_count() const override;
    const char* get_material_slot(const std::size_t index) const override;

    // The basis the source announced; 0 until set.
    void push_basis(const foundation::CurveBasis basis);
    foundation::CurveBasis get_basis() const;

    void push_curve_count(const std::size_t count);

    // The cubic curves for the Bezier, B-spline and Catmull-Rom bases, the linear ones
    // for the linear basis, 0 otherwise.
    std::size_t get_curve_count() const;

    std::size_t get_curve1_count() const;
    std::size_t get_curve3_count() const;

    void reserve_curves1(const std::size_t count);
    void reserve_curves3(const std::size_t count);

    std::size_t push_curve1(const foundation::BezierCurve1<float>& curve);

    // A curve given in the B-spline or Catmull-Rom basis is stored in Bezier form.
    std::size_t push_curve3(const foundation::BezierCurve3<float>& curve);

    // Stores the curve unchanged: it is in Bezier form, whatever the object's basis.
    std::size_t push_bezier_curve3(const foundation::BezierCurve3<float>& curve);

    const foundation::BezierCurve1<float>& get_curve1(const std::size_t index) const;
    const foundation::BezierCurve3<float>& get_curve3(const std::size_t index) const;

  private:
    friend class CurveObjectFactory;

    struct Impl;
    Impl* impl;

    CurveObject(const char* name, const ParamArray& params);

    ~CurveObject() override;
};


// The cubic curve given in that basis, in Bezier form: B-spline and Catmull-Rom curves
// are converted, curves of other bases returned unchanged.
foundation::BezierCurve3<float> to_bezier_form(
    const foundation::BezierCurve3<float>&  curve,
    const foundation::CurveBasis            basis);

// "N curves, <basis> type, M vertices" (singular words for counts of 0 and 1), as the
// curve file messages describe curves.
std::string describe_curves(
    const std::size_t               curve_count,
    const foundation::CurveBasis    basis,
    const std::size_t               vertex_count);


//
// The factory of the "curve_object" model.
//

class CurveObjectFactory
  : public IObjectFactory
{
  public:
    // A new curve object without curves.
    static foundation::auto_release_ptr<CurveObject> create_curves(
        const char*                     name,
        const ParamArray&               params);

    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    // Empty: curve objects have no editable inputs.
    foundation::DictionaryArray get_input_metadata() const override;

    // A new curve object without curves.
    foundation::auto_release_ptr<Object> create(
        const char*                     name,
        const ParamArray&               params) const override;

    // The curve object read from its curve file, or an empty one with
    // omit_loading_assets set. False when the file could not be read.
    bool create(
        const char*                     name,
        const ParamArray&               params,
        const foundation::SearchPaths&  search_paths,
        const bool                      omit_loading_assets,
        ObjectArray&                    objects) const override;
};

}   // namespace renderer
