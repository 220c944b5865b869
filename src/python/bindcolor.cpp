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
        return extract_floats<FloatArray>(items, "Incompatible type, only float is allowed.");
    }

    bpy::list float_array_to_bpy_list(const FloatArray& values)
    {
        bpy::list result;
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
        return color.get_wavelength_range();
    }
}

void bind_color()
{
    using namespace bindcolor;

    bpy::enum_<foundation::ColorSpace>("ColorSpace")
        .value("LinearRGB", foundation::ColorSpaceLinearRGB)
        .value("SRGB", foundation::ColorSpaceSRGB)
        .value("CIEXYZ", foundation::ColorSpaceCIEXYZ)
        .value("Spectral", foundation::ColorSpaceSpectral);

    bpy::class_<ColorEntity, Handle<ColorEntity>, bpy::bases<renderer::Entity>, boost::noncopyable>("ColorEntity", bpy::no_init)
        .def("__init__", bpy::make_constructor(&create_color_entity))
        .def("__init__", bpy::make_constructor(&create_color_entity_vals))
        .def("__init__", bpy::make_constructor(&create_color_entity_vals_alpha))
        .def("get_values", &color_entity_get_vals)
        .def("get_alpha", &color_entity_get_alpha)
        .def("get_color_space", &ColorEntity::get_color_space)
        .def("get_wavelength_range", &color_entity_get_wavelength_range)
        .def("get_multiplier", &ColorEntity::get_multiplier);

    bind_typed_entity_vector<ColorEntity>("ColorContainer");
}
