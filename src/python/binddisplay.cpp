#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/display/display.h"


namespace binddisplay
{
    Handle<renderer::Display> create_display(const bpy::object& name, const bpy::dict& params)
    {
        return Handle<renderer::Display>::owning(
            detail::create_named(
                name,
                params,
                [](const char* display_name, const renderer::ParamArray& display_params)
                {
                    return renderer::DisplayFactory::create(display_name, display_params);
                }));
    }
}

void bind_display()
{
    bpy::class_<renderer::Display, Handle<renderer::Display>, bpy::bases<renderer::Entity>, boost::noncopyable>("Display", bpy::no_init)
        .def("__init__", bpy::make_constructor(&binddisplay::create_display));
}
