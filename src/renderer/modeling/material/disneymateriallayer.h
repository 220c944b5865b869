#pragma once

#include "renderer/modeling/entity/entity.h"

#include "foundation/image/color.h"
#include "foundation/utility/uid.h"

#include <string>

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }
namespace foundation { class SearchPaths; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class ShadingPoint; }
namespace renderer { struct DisneyBRDFInputValues; }

namespace renderer
{

//
// One layer of a Disney material: the eleven inputs of the Disney BRDF and a mask, each
// an expression in the KSeExpr language over the variables $u and $v (the first UV
// set) with a function texture(path, s, t). A layer is built from the values of one
// sub-dictionary of the material, prepared (parsed and checked) at frame begin, then
// blended over the layers below it at every shading point.
//
// Evaluating an expression writes the point's coordinates into the layer's expression
// objects: a prepared layer serves one thread at a time. A copy keeps the texts, the
// constants and the texture lookups found by preparation, but must be prepared again
// before it evaluates a general expression.
//

class DisneyMaterialLayer
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    // Reads "layer_number" and the twelve expressions; a missing value throws
    // foundation::ExceptionDictionaryKeyNotFound, a layer number that is not an
    // integer foundation::ExceptionStringConversionError.
    DisneyMaterialLayer(const char* layer_name, const foundation::Dictionary& values);

    DisneyMaterialLayer(const DisneyMaterialLayer& other);
    DisneyMaterialLayer& operator=(const DisneyMaterialLayer& other);

    // A move keeps the prepared expressions; the moved-from layer is only destroyed
    // or assigned to.
    DisneyMaterialLayer(DisneyMaterialLayer&& other) noexcept;
    DisneyMaterialLayer& operator=(DisneyMaterialLayer&& other) noexcept;

    ~DisneyMaterialLayer() override;

    void release() override;

    // By layer number.
    bool operator<(const DisneyMaterialLayer& rhs) const;

    const std::string& get_layer_name() const;
    int get_layer_number() const;

    // Prepares the twelve expressions in order and stops at the first invalid one,
    // which is logged as "expression error for \"<name>\" parameter: <what KSeExpr
    // reports>". True when all are valid. Relative texture paths are looked up in the
    // search paths when given (SearchPaths::qualify), which must outlive the layer's use.
    bool prepare_expressions(const foundation::SearchPaths* search_paths = nullptr);

    // Blends the layer over the running sRGB base colour and input values, weighted by
    // its mask. False when a texture lookup failed: the OpenImageIO error is logged
    // (every line prefixed with "oiio: ") and get_evaluation_error() says what failed.
    bool evaluate_expressions(
        const ShadingPoint&         shading_point,
        const OIIOTextureSystem&    texture_system,
        foundation::Color3f&        base_color,
        DisneyBRDFInputValues&      values) const;

    // What the last failed evaluation reports.
    const std::string& get_evaluation_error() const;

    // Parses and binds an expression of a colour as the layers do (variables $u and $v,
    // function texture()), without evaluating it. Empty when valid, else what KSeExpr
    // reports.
    static std::string check_expression(const std::string& expression);

    // The editor metadata of a layer's values, and their defaults by name.
    static foundation::DictionaryArray get_input_metadata();
    static foundation::Dictionary get_default_values();

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
