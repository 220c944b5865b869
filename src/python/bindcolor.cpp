/*
 * Lets Python scripts make colour entities and read them back. The constructor functions turn a
 * name, a dict and lists into C++ values, have the factory build the entity from them and hand it
 * over in an owning Handle; the getters go the other way and copy what the entity holds into new
 * Python objects. bind_color registers all this and has to run after bind_entity, since
 * Boost.Python needs the class of a base, here Entity and EntityVector, before that of a derived
 * one.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"

#include "renderer/modeling/color/colorentity.h"

#include "foundation/image/colorspace.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"

namespace bindcolor
{
    using foundation::FloatArray;
    using renderer::ColorEntity;

    FloatArray color_value_array_from_bpy_list(const bpy::list& items)
    {
        // Values and alpha lists both come through here, so a wrong item in either is reported
        // with the same text.
        return extract_floats<FloatArray>(items, "Incompatible type, only float is allowed.");
    }

    bpy::list float_array_to_bpy_list(const FloatArray& values)
    {
        bpy::list result;
        // Python floats are doubles, so a stored float comes back with its rounding showing: 0.1f
        // reads as 0.10000000149011612.
        for (std::size_t i = 0, e = values.size(); i < e; ++i)
            result.append(static_cast<double>(values[i]));
        return result;
    }

    Handle<ColorEntity> create_color_entity(const bpy::object& name, const bpy::dict& params)
    {
        return detail::create_named_entity<ColorEntity, renderer::ColorEntityFactory>(name, params);
    }

    Handle<ColorEntity> create_color_entity_vals(const bpy::object& name, const bpy::dict& params, const bpy::list& values)
    {
        // The Python objects are read into C++ locals first, because the lambda below runs without
        // the interpreter lock and may not touch them; the locals also keep the text behind
        // c_str() alive until the factory returns.
        const std::string color_name = extract_text(name, "name");
        const renderer::ParamArray color_params = bpy_dict_to_param_array(params);
        const FloatArray color_values = color_value_array_from_bpy_list(values);
        return Handle<ColorEntity>::owning(
            without_gil([&] { return renderer::ColorEntityFactory::create(color_name.c_str(), color_params, color_values); }));
    }

    Handle<ColorEntity> create_color_entity_vals_alpha(
        const bpy::object&  name,
        const bpy::dict&    params,
        const bpy::list&    values,
        const bpy::list&    alpha)
    {
        const std::string color_name = extract_text(name, "name");
        const renderer::ParamArray color_params = bpy_dict_to_param_array(params);
        const FloatArray color_values = color_value_array_from_bpy_list(values);
        const FloatArray color_alpha = color_value_array_from_bpy_list(alpha);
        return Handle<ColorEntity>::owning(
            without_gil(
                [&]
                {
                    return renderer::ColorEntityFactory::create(color_name.c_str(), color_params, color_values, color_alpha);
                }));
    }

    bpy::list color_entity_get_vals(ColorEntity& color)
    {
        return float_array_to_bpy_list(color.get_values());
    }

    bpy::list color_entity_get_alpha(ColorEntity& color)
    {
        return float_array_to_bpy_list(color.get_alpha());
    }

    foundation::Vector2f color_entity_get_wavelength_range(ColorEntity& color)
    {
        // Returned by value, so Python gets a vector of its own that stays valid after the entity
        // is gone.
        return color.get_wavelength_range();
    }
}

void bind_color()
{
    using namespace bindcolor;

    bpy::enum_<foundation::ColorSpace>("ColorSpace", "The colour space of colour values: linear RGB, sRGB, CIE XYZ or spectral.")
        .value("LinearRGB", foundation::ColorSpaceLinearRGB)
        .value("SRGB", foundation::ColorSpaceSRGB)
        .value("CIEXYZ", foundation::ColorSpaceCIEXYZ)
        .value("Spectral", foundation::ColorSpaceSpectral);

    // The three __init__ overloads differ in their number of arguments, so a call with two, three
    // or four picks its function by count alone; no_init leaves no other constructor.
    bpy::class_<ColorEntity, Handle<ColorEntity>, bpy::bases<renderer::Entity>, boost::noncopyable>(
        "ColorEntity",
        "A colour entity: values in a colour space, with alpha and a multiplier, that inputs of other entities read.",
        bpy::no_init)
        .def("__init__", named_constructor(&create_color_entity, bpy::args("self", "name", "params")),
             "Makes a colour of a name and a dict of parameters, its values among them.")
        .def("__init__", named_constructor(&create_color_entity_vals, bpy::args("self", "name", "params", "values")),
             "Makes a colour of a name, a dict of parameters and a list of values.")
        .def("__init__", named_constructor(&create_color_entity_vals_alpha, bpy::args("self", "name", "params", "values", "alpha")),
             "Makes a colour of a name, a dict of parameters, a list of values and a list of alpha values.")
        .def("get_values", &color_entity_get_vals, bpy::args("self"), "The list of the colour's values.")
        .def("get_alpha", &color_entity_get_alpha, bpy::args("self"), "The list of the colour's alpha values.")
        .def("get_color_space", &ColorEntity::get_color_space, bpy::args("self"), "The ColorSpace of the values.")
        .def("get_wavelength_range", &color_entity_get_wavelength_range, bpy::args("self"),
             "The Vector2f of the shortest and longest wavelengths, in nanometres, of spectral values.")
        .def("get_multiplier", &ColorEntity::get_multiplier, bpy::args("self"), "The factor that scales the values.");

    // The suffix is cut for the docstrings: "ColorContainer" gives "Color".
    bind_typed_entity_vector<ColorEntity>("ColorContainer");
}
