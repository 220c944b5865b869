#pragma once

#include "renderer/modeling/entity/entity.h"

#include "foundation/image/colorspace.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

namespace foundation { class DictionaryArray; }
namespace foundation { class FloatArray; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// A named colour that inputs refer to: values in a colour space ("linear_rgb", "srgb",
// "ciexyz": one grey value or a triple; "spectral": samples evenly spaced over a
// wavelength range), alpha values and a multiplier. The entity only reads, checks and
// keeps its data; colour sources do all conversion.
//
// Bad data never fails construction: it is logged through the global logger and the
// defaults named there are used. A value count that does not fit the colour space is
// logged and kept. The parameters "color" and "alpha" leave the parameter set once
// their values are read. A colour entity does not change after construction.
//

class ColorEntity
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    void release() override;

    const foundation::FloatArray& get_values() const;
    const foundation::FloatArray& get_alpha() const;

    foundation::ColorSpace get_color_space() const;

    // Low and high wavelengths in nanometres of a spectral colour; (0, 0) otherwise.
    const foundation::Vector2f& get_wavelength_range() const;

    float get_multiplier() const;

  private:
    friend class ColorEntityFactory;

    struct Impl;
    Impl* impl;

    // Without values, the values and the alpha values come from the parameters; with
    // values but without alpha values, alpha is the single value 1.
    ColorEntity(
        const char*                     name,
        const ParamArray&               params,
        const foundation::FloatArray*   values,
        const foundation::FloatArray*   alpha);

    ~ColorEntity() override;

    void extract_parameters();
    void check_validity() const;
};


//
// Creates colour entities.
//

class ColorEntityFactory
{
  public:
    static foundation::DictionaryArray get_input_metadata();

    // The values come from the parameter "color", the alpha values from "alpha".
    static foundation::auto_release_ptr<ColorEntity> create(
        const char*                     name,
        const ParamArray&               params);

    // Alpha is the single value 1.
    static foundation::auto_release_ptr<ColorEntity> create(
        const char*                     name,
        const ParamArray&               params,
        const foundation::FloatArray&   values);

    static foundation::auto_release_ptr<ColorEntity> create(
        const char*                     name,
        const ParamArray&               params,
        const foundation::FloatArray&   values,
        const foundation::FloatArray&   alpha);
};

}   // namespace renderer
