/*
 * Exposes textures, their instances and their factories to Python. A texture can be made from a
 * model name or by calling a factory object, and both ways meet in one function that converts the
 * arguments and releases the GIL for the creation. A texture instance stores only the name of its
 * texture, which is looked up when asked for. Transforms cross the boundary as UnalignedTransform
 * and are converted to the library's own type on the way in.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/unalignedtransform.h"

#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/itexturefactory.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"

#include "foundation/image/colorspace.h"

namespace bindtexture
{
    using foundation::UnalignedTransform;
    using renderer::ITextureFactory;
    using renderer::Texture;
    using renderer::TextureInstance;

    // Passed at run time to create_by_model, as the message for a model name that no factory
    // answers to.
    constexpr char not_found[] = "Texture model not found";

    // The entries are handed on in the list's own order, and an entry that is not a string is
    // refused with the given message.
    foundation::SearchPaths string_list_to_search_paths(const bpy::list& items)
    {
        foundation::SearchPaths search_paths;
        append_explicit_paths(search_paths, items, "Incompatible type. Only strings accepted.");
        return search_paths;
    }

    // The search paths are converted before the parameters.
    foundation::auto_release_ptr<Texture> create_with_factory(
        const ITextureFactory&  factory,
        const bpy::object&      name,
        const bpy::dict&        params,
        const bpy::list&        search_paths)
    {
        // The order of these conversions decides which error a caller sees: with both a number
        // among the search paths and a bad parameter value, the search path is reported.
        const std::string texture_name = extract_text(name, "name");
        const foundation::SearchPaths texture_search_paths = string_list_to_search_paths(search_paths);
        const renderer::ParamArray texture_params = bpy_dict_to_param_array(params);
        // Name, parameters and paths are C++ locals by now, so the factory can work without the
        // GIL. The result is an owning pointer that each caller wraps in its own way.
        return without_gil([&] { return factory.create(texture_name.c_str(), texture_params, texture_search_paths); });
    }

    Handle<Texture> create_texture(
        const bpy::object&      model,
        const bpy::object&      name,
        const bpy::dict&        params,
        const bpy::list&        search_paths)
    {
        // The lookup supplies the factory, and the lambda adds the remaining arguments. It
        // captures them by reference, which holds because they outlive this call.
        return detail::create_by_model<renderer::TextureFactoryRegistrar, Texture>(
            model,
            not_found,
            [&](const ITextureFactory& factory) { return create_with_factory(factory, name, params, search_paths); });
    }

    // No model lookup is needed, as Python already holds the factory. The result is a Python
    // object and not a Handle because this is an ordinary method, whereas create_texture() returns
    // the Handle that a constructor needs.
    bpy::object factory_create_texture(
        ITextureFactory&        factory,
        const bpy::object&      name,
        const bpy::dict&        params,
        const bpy::list&        search_paths)
    {
        return detail::owning_object(create_with_factory(factory, name, params, search_paths));
    }

    // No Texture is taken, only its name, so the instance can be made before the texture it refers
    // to exists.
    Handle<TextureInstance> create_texture_instance(
        const bpy::object&                  name,
        const bpy::dict&                    params,
        const bpy::object&                  texture_name,
        const UnalignedTransform<float>&    transform)
    {
        const std::string instance_name = extract_text(name, "name");
        const renderer::ParamArray instance_params = bpy_dict_to_param_array(params);
        const std::string target_name = extract_text(texture_name, "texture_name");
        // Converted while the GIL is held: the argument refers to an object that Python owns, and
        // the lambda below should read only this local copy.
        const foundation::Transformf library_transform = transform.as_foundation_transform();
        // The ownership of the new instance passes from the factory's result to the Handle, and
        // with it to the Python object.
        return Handle<TextureInstance>::owning(
            without_gil(
                [&]
                {
                    return renderer::TextureInstanceFactory::create(
                        instance_name.c_str(),
                        instance_params,
                        target_name.c_str(),
                        library_transform);
                }));
    }

    // Each call wraps the transform in a new object returned by value, so changing that object in
    // Python does not move the instance.
    UnalignedTransform<float> texture_inst_get_transform(TextureInstance& instance)
    {
        return UnalignedTransform<float>(instance.get_transform());
    }

    std::string texture_inst_get_texture_name(TextureInstance& instance)
    {
        return instance.get_texture_name();
    }

    // The object refers to the texture without owning it. When the lookup finds nothing, as before
    // the texture has been added under that name, Python gets None.
    bpy::object texture_inst_find_texture(TextureInstance& instance)
    {
        return detail::reference_object(instance.find_texture());
    }
}

void bind_texture()
{
    using namespace bindtexture;
    using renderer::Entity;

    // This enum and the two after it are the return types of the TextureInstance getters bound
    // below; without the registration Boost.Python could not convert their results.
    bpy::enum_<renderer::TextureAddressingMode>(
        "TextureAddressingMode", "How a texture instance reads outside the texture: clamped to its edge, or wrapped around.")
        .value("Clamp", renderer::TextureAddressingClamp)
        .value("Wrap", renderer::TextureAddressingWrap);

    bpy::enum_<renderer::TextureFilteringMode>(
        "TextureFilteringMode", "How a texture instance filters the texels of a lookup.")
        .value("Nearest", renderer::TextureFilteringNearest)
        .value("Bilinear", renderer::TextureFilteringBilinear)
        .value("Bicubic", renderer::TextureFilteringBicubic)
        .value("Feline", renderer::TextureFilteringFeline)
        .value("EWA", renderer::TextureFilteringEWA);

    bpy::enum_<renderer::TextureAlphaMode>(
        "TextureAlphaMode", "Where a texture instance takes its alpha from: the alpha channel, the luminance, or either as found.")
        .value("AlphaChannel", renderer::TextureAlphaModeAlphaChannel)
        .value("Luminance", renderer::TextureAlphaModeLuminance)
        .value("Detect", renderer::TextureAlphaModeDetect);

    // Textures take search_paths besides the usual model, name and params, so the constructor and
    // its argument names are given explicitly. The names must follow the parameter order of
    // create_texture(), with self in front.
    bind_model_entity_class<Texture, Entity, renderer::TextureFactoryRegistrar>(
        "Texture",
        "A texture entity: an image that inputs of other entities read through a texture instance.",
        &create_texture,
        bpy::args("self", "model", "name", "params", "search_paths"))
        .def("get_color_space", &Texture::get_color_space, bpy::args("self"), "The ColorSpace of the texture's values.");

    bind_typed_entity_vector<Texture>("TextureContainer");

    // All four constructor arguments are required, including the transform, as no defaults are
    // given. The three mode getters are bound directly to the library's methods; the others go
    // through functions above, which turn their results into types that Python can keep.
    bpy::class_<TextureInstance, Handle<TextureInstance>, bpy::bases<Entity>, boost::noncopyable>(
        "TextureInstance",
        "A texture instance entity: a texture as inputs read it, placed and with its addressing, filtering and alpha.",
        bpy::no_init)
        .def("__init__", named_constructor(&create_texture_instance, bpy::args("self", "name", "params", "texture_name", "transform")),
             "Makes an instance of the texture of a name, placed by a Transformf.")
        .def("get_addressing_mode", &TextureInstance::get_addressing_mode, bpy::args("self"), "The TextureAddressingMode.")
        .def("get_alpha_mode", &TextureInstance::get_alpha_mode, bpy::args("self"), "The TextureAlphaMode.")
        .def("get_filtering_mode", &TextureInstance::get_filtering_mode, bpy::args("self"), "The TextureFilteringMode.")
        .def("get_transform", &texture_inst_get_transform, bpy::args("self"), "The Transformf that places the texture.")
        .def("get_texture_name", &texture_inst_get_texture_name, bpy::args("self"), "The name of the instantiated texture.")
        .def("find_texture", &texture_inst_find_texture, bpy::args("self"),
             "The instantiated Texture, found in the instance's parents, or None.");

    bind_typed_entity_vector<TextureInstance>("TextureInstanceContainer");

    // The create method of the factory takes the same arguments as the Texture constructor minus
    // the model, which the factory itself already stands for.
    bind_factory_and_registrar<ITextureFactory, renderer::TextureFactoryRegistrar>(
        "ITextureFactory", "TextureFactoryRegistrar", &factory_create_texture, bpy::args("self", "name", "params", "search_paths"));
}
