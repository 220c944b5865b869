#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/display/display.h"

#include <string>

namespace binddisplay
{
    Handle<renderer::Display> create_display(const bpy::object& name, const bpy::dict& params)
    {
        const std::string display_name = extract_text(name, "name");
        return Handle<renderer::Display>::owning(
            renderer::DisplayFactory::create(display_name.c_str(), bpy_dict_to_param_array(params)));
    }
}

void bind_display()
{
    bpy::class_<renderer::Display, Handle<renderer::Display>, bpy::bases<renderer::Entity>, boost::noncopyable>("Display", bpy::no_init)
        .def("__init__", bpy::make_constructor(&binddisplay::create_display));
}
