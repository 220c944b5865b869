/*
 * Builds a colour entity from parameters or from arrays the caller hands in, then serves it back
 * through plain getters. The factory's create() overloads all lead to one constructor and differ
 * just in which array pointers are null. That constructor sets the name, reads the parameters,
 * picks the source of the values and checks the result, in that order, since messages need the
 * name and the check needs both the colour space and the values. A bad colour space or wavelength
 * range is logged and replaced, while bad values are logged and kept.
 */
#include "renderer/modeling/color/colorentity.h"

#include "renderer/global/globallogger.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/textforms.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/tostring.h"

#include <cmath>
#include <cstddef>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Set once at load and handed both to the base class and to get_class_uid(), so that the two
    // agree.
    const UniqueID g_class_uid = new_guid();

    FloatArray single_value(const float value)
    {
        return FloatArray(1, &value);
    }

    // A numeric input bounded below by 0 and above by max.
    Dictionary numeric_input(
        const char* name,
        const char* label,
        const char* max_value,
        const char* max_type)
    {
        // The default of "1.0" matches what the constructor and extract_parameters() fall back on,
        // so change them together. The limits are only described here: a multiplier of 20 in the
        // parameters is kept as it is.
        return
            Dictionary()
                .insert("name", name)
                .insert("label", label)
                .insert("type", "numeric")
                .insert("min",
                    Dictionary()
                        .insert("value", "0.0")
                        .insert("type", "hard"))
                .insert("max",
                    Dictionary()
                        .insert("value", max_value)
                        .insert("type", max_type))
                .insert("default", "1.0")
                .insert("use", "optional");
    }
}

// Filled completely during construction: extract_parameters() sets the last three fields, the
// constructor body the two arrays.
struct ColorEntity::Impl
{
    FloatArray  m_values;
    FloatArray  m_alpha;
    ColorSpace  m_color_space;
    Vector2f    m_wavelength_range;
    float       m_multiplier;
};

UniqueID ColorEntity::get_class_uid()
{
    return g_class_uid;
}

ColorEntity::ColorEntity(
    const char*         name,
    const ParamArray&   params,
    const FloatArray*   values,
    const FloatArray*   alpha)
  : Entity(g_class_uid, params)
  , impl(new Impl())
{
    set_name(name);

    extract_parameters();

    // The source of the values decides both arrays: when values is null, alpha is not looked at
    // even if given.
    if (values == nullptr)
    {
        impl->m_values = get_parameters().get_required<FloatArray>("color", single_value(0.0f));
        impl->m_alpha = get_parameters().get_optional<FloatArray>("alpha", single_value(1.0f));
    }
    else
    {
        // Values handed in win over a "color" parameter, which is ignored here and still removed
        // below.
        impl->m_values = *values;
        impl->m_alpha = alpha != nullptr ? *alpha : single_value(1.0f);
    }

    // Their values live in the two arrays now.
    get_parameters().strings().remove("color");
    get_parameters().strings().remove("alpha");

    check_validity();
}

ColorEntity::~ColorEntity()
{
    delete impl;
}

void ColorEntity::release()
{
    delete this;
}

const FloatArray& ColorEntity::get_values() const
{
    return impl->m_values;
}

const FloatArray& ColorEntity::get_alpha() const
{
    return impl->m_alpha;
}

ColorSpace ColorEntity::get_color_space() const
{
    return impl->m_color_space;
}

const Vector2f& ColorEntity::get_wavelength_range() const
{
    return impl->m_wavelength_range;
}

float ColorEntity::get_multiplier() const
{
    return impl->m_multiplier;
}

void ColorEntity::extract_parameters()
{
    const ParamArray& params = get_parameters();

    // Names are compared exactly: "sRGB", the label in the metadata, is not accepted, while "srgb"
    // is.
    const std::string color_space = params.get_optional<std::string>("color_space", "srgb");

    // Set first so that the RGB and XYZ spaces and the fallback for an unknown name keep it; the
    // spectral branch alone overwrites it.
    impl->m_wavelength_range = Vector2f(0.0f, 0.0f);

    if (color_space == "linear_rgb")
        impl->m_color_space = ColorSpaceLinearRGB;
    else if (color_space == "srgb")
        impl->m_color_space = ColorSpaceSRGB;
    else if (color_space == "ciexyz")
        impl->m_color_space = ColorSpaceCIEXYZ;
    else if (color_space == "spectral")
    {
        impl->m_color_space = ColorSpaceSpectral;

        const Vector2f DefaultRange(400.0f, 700.0f);
        // Equal or reversed bounds are refused as well: "700 400" fails the last comparison, logs
        // an error and gives 400 to 700.
        const Vector2f range = params.get_optional<Vector2f>("wavelength_range", DefaultRange);

        // Written so that a NaN bound is refused too.
        if (range[0] >= 0.0f && range[1] >= 0.0f && range[0] < range[1])
            impl->m_wavelength_range = range;
        else
        {
            // An error fails a project's load: the message does not claim that it goes on.
            LOG_ERROR(
                global_logger(),
                "while defining color \"%s\": invalid value \"%f %f\" for parameter \"%s\"; "
                "the range must start at 0 or above and end above its start.",
                get_name(),
                range[0],
                range[1],
                "wavelength_range");

            impl->m_wavelength_range = DefaultRange;
        }
    }
    else
    {
        LOG_ERROR(
            global_logger(),
            "while defining color \"%s\": invalid value \"%s\" for parameter \"color_space\"; "
            "the color spaces are \"linear_rgb\", \"srgb\", \"ciexyz\" and \"spectral\".",
            get_name(),
            color_space.c_str());

        // The later count check then applies the sRGB rule: 31 samples under a misspelt "spectral"
        // log a second error.
        impl->m_color_space = ColorSpaceSRGB;
    }

    impl->m_multiplier = params.get_optional<float>("multiplier", 1.0f);
}

namespace
{
    // A project file holds finite numbers only: the reader refuses the text of another.
    void check_finite(const char* color_name, const char* what, const FloatArray& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            // One message per array is enough, so the search ends at the first bad value.
            // Positions count from 0: for 1, NaN, NaN it reports value 1.
            if (!std::isfinite(values[i]))
            {
                LOG_ERROR(
                    global_logger(),
                    "while defining color \"%s\": value %zu of \"%s\" is %s, which is not a finite number.",
                    color_name,
                    i,
                    what,
                    to_string(values[i]).c_str());
                return;
            }
        }
    }
}

void ColorEntity::check_validity() const
{
    check_finite(get_name(), "color", impl->m_values);
    check_finite(get_name(), "alpha", impl->m_alpha);

    // For example, 4 values pass as spectral but are logged as sRGB; a single value passes in
    // every space.
    const std::size_t count = impl->m_values.size();

    if (impl->m_color_space == ColorSpaceSpectral)
    {
        if (count == 0)
        {
            LOG_ERROR(
                global_logger(),
                "while defining color \"%s\": 1 or more values required for \"spectral\" color space, got 0.",
                get_name());
        }
    }
    else if (count != 1 && count != 3)
    {
        LOG_ERROR(
            global_logger(),
            "while defining color \"%s\": 1 or 3 values required for \"%s\" color space, got %zu.",
            get_name(),
            color_space_name(impl->m_color_space),
            count);
    }
}

DictionaryArray ColorEntityFactory::get_input_metadata()
{
    DictionaryArray metadata;

    // Though marked required, a missing colour space is read as "srgb", the same value as the
    // default given here.
    metadata.push_back(
        Dictionary()
            .insert("name", "color_space")
            .insert("label", "Color Space")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Linear RGB", "linear_rgb")
                    .insert("sRGB", "srgb")
                    .insert("CIE XYZ", "ciexyz")
                    .insert("Spectral", "spectral"))
            .insert("default", "srgb")
            .insert("on_change", "rebuild_form")
            .insert("use", "required"));

    // The condition under visible_if must use the stored value "spectral", not the label
    // "Spectral"; rebuild_form above lets the form react when the choice changes.
    metadata.push_back(
        Dictionary()
            .insert("name", "wavelength_range")
            .insert("label", "Wavelength Range")
            .insert("type", "text")
            .insert("default", "400.0 700.0")
            .insert("use", "optional")
            .insert("visible_if",
                Dictionary()
                    .insert("color_space", "spectral")));

    // The two widget entries refer to other inputs by name, so renaming "wavelength_range" or
    // "color_space" means changing them here too. The default has three zeros where the
    // constructor falls back on one; both counts pass the check.
    metadata.push_back(
        Dictionary()
            .insert("name", "color")
            .insert("label", "Color")
            .insert("type", "color")
            .insert("default", "0.0 0.0 0.0")
            .insert("wavelength_range_widget", "wavelength_range")
            .insert("color_space_widget", "color_space")
            .insert("use", "required"));

    metadata.push_back(numeric_input("alpha", "Alpha", "1.0", "hard"));
    metadata.push_back(numeric_input("multiplier", "Multiplier", "10.0", "soft"));

    return metadata;
}

auto_release_ptr<ColorEntity> ColorEntityFactory::create(
    const char*         name,
    const ParamArray&   params)
{
    return auto_release_ptr<ColorEntity>(new ColorEntity(name, params, nullptr, nullptr));
}

auto_release_ptr<ColorEntity> ColorEntityFactory::create(
    const char*         name,
    const ParamArray&   params,
    const FloatArray&   values)
{
    // The constructor assigns from the pointed-to array and keeps no pointer to it.
    return auto_release_ptr<ColorEntity>(new ColorEntity(name, params, &values, nullptr));
}

auto_release_ptr<ColorEntity> ColorEntityFactory::create(
    const char*         name,
    const ParamArray&   params,
    const FloatArray&   values,
    const FloatArray&   alpha)
{
    return auto_release_ptr<ColorEntity>(new ColorEntity(name, params, &values, &alpha));
}

}   // namespace renderer
