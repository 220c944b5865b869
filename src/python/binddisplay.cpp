/*
 * Lets Python make display entities from a name and a dict of parameters, through the creation
 * helper that the colour binding uses too.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/display/display.h"


namespace binddisplay
{
    Handle<renderer::Display> create_display(const bpy::object& name, const bpy::dict& params)
    {
        return detail::create_named_entity<renderer::Display, renderer::DisplayFactory>(name, params);
    }
}

void bind_display()
{
    // Entity has to be registered before this class names it as its base.
    bpy::class_<renderer::Display, Handle<renderer::Display>, bpy::bases<renderer::Entity>, boost::noncopyable>(
        "Display", "A display entity: a plug-in that shows the frame as it renders.", bpy::no_init)
        .def("__init__", named_constructor(&binddisplay::create_display, bpy::args("self", "name", "params")),
             "Makes a display of a name and a dict of parameters, \"plugin_name\" among them.");
}
