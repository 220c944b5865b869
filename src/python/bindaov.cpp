/*
 * Exposes AOVs, their container and their factories to Python. An AOV is made either by model name
 * through the registrar or from a factory object, and both ways end in create_with_factory().
 * Images go out as handles tied to their AOV, while channel names are copied into Python strings.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"

#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/iaovfactory.h"
#include "renderer/modeling/scene/containers.h"

namespace foundation { class Image; }

namespace bindaov
{
    using renderer::AOV;
    using renderer::IAOVFactory;

    foundation::auto_release_ptr<AOV> create_with_factory(const IAOVFactory& factory, const bpy::dict& params)
    {
        // Reading a dict needs the interpreter lock, so the conversion comes before the lock is
        // released. The lambda then works on C++ data alone.
        const renderer::ParamArray aov_params = bpy_dict_to_param_array(params);
        return without_gil([&] { return factory.create(aov_params); });
    }

    // The AOV's name is its model's.
    Handle<AOV> create_aov(const bpy::object& model, const bpy::dict& params)
    {
        return detail::create_by_model<renderer::AOVFactoryRegistrar, AOV>(
            model,
            "AOV model not found",
            [&](const IAOVFactory& factory) { return create_with_factory(factory, params); });
    }

    // The new AOV passes from the auto_release_ptr to the Python object, which owns it from then
    // on.
    bpy::object factory_create_aov(IAOVFactory& factory, const bpy::dict& params)
    {
        return detail::owning_object(create_with_factory(factory, params));
    }

    bpy::list get_channel_names(AOV& aov)
    {
        bpy::list names;
        const std::size_t count = aov.get_channel_count();
        // The array of names is asked for only when there is at least one channel; an AOV without
        // channels gives an empty list.
        if (count > 0)
        {
            const char** channel_names = aov.get_channel_names();
            for (std::size_t i = 0; i < count; ++i)
                names.append(bpy::str(channel_names[i]));
        }
        return names;
    }

    // Only the AOVs of a frame have an image; it lives while the AOV does.
    bpy::object get_image(AOV& aov)
    {
        // Tested first because get_image() returns a reference, which has no way to say that there
        // is no image.
        if (!aov.has_image())
            return bpy::object();
        return bpy::object(Handle<foundation::Image>::reference(&aov.get_image(), &aov));
    }

    // No AOV model of the library keeps a cryptomatte image yet.
    bpy::object get_cryptomatte_image(AOV&)
    {
        return bpy::object();
    }
}

void bind_aov()
{
    using namespace bindaov;

    bind_model_entity_class<AOV, renderer::Entity, renderer::AOVFactoryRegistrar>(
        "AOV",
        "An AOV entity: an image the frame renders besides the beauty image, such as depth or normals.",
        &create_aov,
        bpy::args("self", "model", "params"))
        .def("get_channel_count", &AOV::get_channel_count, bpy::args("self"), "The number of channels of the AOV's image.")
        .def("get_channel_names", &get_channel_names, bpy::args("self"), "The list of the names of the channels.")
        .def("has_color_data", &AOV::has_color_data, bpy::args("self"), "Whether the AOV's image holds colours.")
        .def("get_image", &get_image, bpy::args("self"), "The Image of an AOV of a frame, or None.")
        .def("get_cryptomatte_image", &get_cryptomatte_image, bpy::args("self"),
             "The cryptomatte Image of the AOV; None, as no AOV model keeps one.");

    bind_typed_entity_vector<AOV>("AOVContainer");

    // The creating function is passed explicitly because an AOV is made from its parameters alone,
    // without a name argument.
    bind_factory_and_registrar<IAOVFactory, renderer::AOVFactoryRegistrar>(
        "IAOVFactory", "AOVFactoryRegistrar", &factory_create_aov, bpy::args("self", "params"));
}
