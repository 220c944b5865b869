/*
 * Turns the model names in the render parameters into the factories of a tiled render and, last,
 * the frame renderer. Each creation function compares its parameter with the models it knows,
 * checks that the parts handed in are there and stores the new object in the caller's pointer.
 * Those parts come in as plain pointers or references and stay with the caller, so they must be
 * made from the bottom up and outlive what is built over them. Failures go through two small
 * reporters that log and return false, which lets a caller join the steps with a logical and.
 */
#include "renderer/kernel/rendering/rendererchainfactories.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/bdpt/bdptlightingengine.h"
#include "renderer/kernel/lighting/pt/ptlightingengine.h"
#include "renderer/kernel/rendering/debug/blanktilerenderer.h"
#include "renderer/kernel/rendering/debug/debugtilerenderer.h"
#include "renderer/kernel/rendering/ephemeralshadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/final/adaptivetilerenderer.h"
#include "renderer/kernel/rendering/final/texturecontrolledpixelrenderer.h"
#include "renderer/kernel/rendering/final/uniformpixelrenderer.h"
#include "renderer/kernel/rendering/generic/genericframerenderer.h"
#include "renderer/kernel/rendering/generic/generictilerenderer.h"
#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/kernel/rendering/permanentshadingresultframebufferfactory.h"
#include "renderer/modeling/project/configuration.h"

#include "foundation/utility/log/logger.h"

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Returns false so that a failed check can log and leave its step in one statement. The
    // message is an argument and not the format string, so a percent sign in it is printed as it
    // stands.
    bool report_missing_part(const char* message)
    {
        LOG_ERROR(global_logger(), "%s", message);
        return false;
    }
}

bool report_invalid_chain_value(const char* name, const std::string& value)
{
    // The last placeholder follows the quoted value directly, so the text describing the choices
    // has to bring its own separator.
    LOG_ERROR(
        global_logger(),
        "invalid value for \"%s\" parameter: \"%s\"%s.",
        name,
        value.c_str(),
        Configuration::describe_choices(name, value).c_str());
    return false;
}

ParamArray get_child_and_inherit_globals(const ParamArray& params, const char* name)
{
    ParamArray child = params.child(name);

    for (const char* global : Configuration::InheritedGlobals)
    {
        // A global that is absent at the top level leaves the block's own value alone. With
        // "passes" 4 at the top and 1 in the block, the model gets 4; without the top-level entry
        // it gets 1.
        if (params.strings().exist(global))
            child.insert(global, params.strings().get(global));
    }

    return child;
}

// The caller's pointer is written only on the paths that make a factory; an empty value and every
// failure leave it as it was.
bool create_pixel_renderer_factory(
    const ParamArray&                                           params,
    const Frame&                                                frame,
    ISampleRendererFactory*                                     sample_renderer_factory,
    auto_release_ptr<IPixelRendererFactory>&                    factory)
{
    const std::string value = params.get_optional<std::string>("pixel_renderer", "");

    // An absent parameter reads as empty too, so a chain without a pixel renderer passes here. The
    // generic tile renderer is the one that refuses it later.
    if (value.empty())
        return true;

    if (value == "uniform")
    {
        if (sample_renderer_factory == nullptr)
            return report_missing_part("cannot use the uniform pixel renderer without a sample renderer.");

        factory.reset(
            new UniformPixelRendererFactory(
                frame,
                sample_renderer_factory,
                get_child_and_inherit_globals(params, "uniform_pixel_renderer")));

        return true;
    }

    if (value == "texture")
    {
        if (sample_renderer_factory == nullptr)
            return report_missing_part("cannot use the texture-controlled pixel renderer without a sample renderer.");

        const ParamArray block = get_child_and_inherit_globals(params, "texture_controlled_pixel_renderer");
        const std::string file_path = block.get_optional<std::string>("file_path", "");

        // Checked before the factory is made, so that a missing path and an unreadable texture
        // give different errors.
        if (file_path.empty())
            return report_missing_part("no texture path was specified for the texture-controlled pixel renderer.");

        // Held locally until its texture has loaded: after a failed load it is released on return,
        // and the caller never receives a factory without its texture.
        auto_release_ptr<TextureControlledPixelRendererFactory> texture_factory(
            new TextureControlledPixelRendererFactory(frame, sample_renderer_factory, block));

        if (!texture_factory->load_texture(file_path.c_str()))
            return report_missing_part("could not read the texture specified for the texture-controlled pixel renderer.");

        // Ownership passes to the caller's pointer here, so the local one no longer releases the
        // factory on return.
        factory = texture_factory;
        return true;
    }

    return report_invalid_chain_value("pixel_renderer", value);
}

bool create_lighting_engine_factory(
    const ParamArray&                                           params,
    const Project&                                              project,
    const BackwardLightSampler*                                 backward_light_sampler,
    const ForwardLightSampler*                                  forward_light_sampler,
    LightPathRecorder&                                          light_path_recorder,
    auto_release_ptr<ILightingEngineFactory>&                   factory)
{
    // Absent and empty differ here: an absent parameter selects "pt", while one given as an empty
    // string makes no engine.
    const std::string value = params.get_optional<std::string>("lighting_engine", "pt");

    if (value.empty())
        return true;

    if (value == "pt")
    {
        // Must come before the sampler is dereferenced to build the factory.
        if (backward_light_sampler == nullptr)
            return report_missing_part("cannot use the pt lighting engine without a backward light sampler.");

        factory.reset(
            new PTLightingEngineFactory(
                *backward_light_sampler,
                light_path_recorder,
                get_child_and_inherit_globals(params, "pt")));
        return true;
    }

    if (value == "bdpt")
    {
        // This engine uses only the forward sampler, so the backward one may be null here.
        if (forward_light_sampler == nullptr)
            return report_missing_part("cannot use the bdpt lighting engine without a forward light sampler.");

        factory.reset(
            new BDPTLightingEngineFactory(
                project,
                *forward_light_sampler,
                get_child_and_inherit_globals(params, "bdpt")));
        return true;
    }

    return report_invalid_chain_value("lighting_engine", value);
}

bool create_shading_result_framebuffer_factory(
    const ParamArray&                                           params,
    const Frame&                                                frame,
    auto_release_ptr<IShadingResultFrameBufferFactory>&         factory)
{
    // Only a value given as empty leaves the chain without a framebuffer factory, which both the
    // generic and the adaptive tile renderers then refuse.
    const std::string value = params.get_optional<std::string>("shading_result_framebuffer", "ephemeral");

    if (value.empty())
        return true;

    if (value == "ephemeral")
    {
        factory.reset(new EphemeralShadingResultFrameBufferFactory());
        return true;
    }

    if (value == "permanent")
    {
        factory.reset(new PermanentShadingResultFrameBufferFactory(frame));
        return true;
    }

    return report_invalid_chain_value("shading_result_framebuffer", value);
}

bool create_tile_renderer_factory(
    const ParamArray&                                           params,
    const Frame&                                                frame,
    ISampleRendererFactory*                                     sample_renderer_factory,
    IPixelRendererFactory*                                      pixel_renderer_factory,
    IShadingResultFrameBufferFactory*                           framebuffer_factory,
    auto_release_ptr<ITileRendererFactory>&                     factory)
{
    const std::string value = params.get_optional<std::string>("tile_renderer", "");

    if (value.empty())
        return true;

    if (value == "generic")
    {
        // The pixel renderer is checked first, so when both parts are missing, only that one is
        // reported.
        if (pixel_renderer_factory == nullptr)
            return report_missing_part("cannot use the generic tile renderer without a pixel renderer.");

        if (framebuffer_factory == nullptr)
            return report_missing_part("cannot use the generic tile renderer without a shading result framebuffer.");

        factory.reset(
            new GenericTileRendererFactory(
                frame,
                pixel_renderer_factory,
                framebuffer_factory,
                get_child_and_inherit_globals(params, "generic_tile_renderer")));

        return true;
    }

    if (value == "adaptive")
    {
        // This model is built directly over the sample renderer factory and ignores the pixel
        // renderer factory, which may therefore be null.
        if (sample_renderer_factory == nullptr)
            return report_missing_part("cannot use the adaptive tile renderer without a sample renderer.");

        if (framebuffer_factory == nullptr)
            return report_missing_part("cannot use the adaptive tile renderer without a shading result framebuffer.");

        factory.reset(
            new AdaptiveTileRendererFactory(
                frame,
                sample_renderer_factory,
                framebuffer_factory,
                get_child_and_inherit_globals(params, "adaptive_tile_renderer")));

        return true;
    }

    // The blank and debug models take nothing from the chain below, so they can be made with all
    // three part pointers null.
    if (value == "blank")
    {
        factory.reset(new BlankTileRendererFactory());
        return true;
    }

    if (value == "debug")
    {
        factory.reset(new DebugTileRendererFactory());
        return true;
    }

    return report_invalid_chain_value("tile_renderer", value);
}

bool create_frame_renderer(
    const ParamArray&                                           params,
    const Frame&                                                frame,
    IShadingResultFrameBufferFactory*                           framebuffer_factory,
    ITileRendererFactory*                                       tile_renderer_factory,
    ITileCallbackFactory*                                       tile_callback_factory,
    IPassCallback*                                              pass_callback,
    auto_release_ptr<IFrameRenderer>&                           frame_renderer)
{
    // There is no early return for an empty value here: it matches no model, reaches the report at
    // the end and fails the step.
    const std::string value = params.get_required<std::string>("frame_renderer", "generic");

    if (value == "generic")
    {
        if (framebuffer_factory == nullptr)
            return report_missing_part("cannot use the generic frame renderer without a shading result framebuffer.");

        if (tile_renderer_factory == nullptr)
            return report_missing_part("cannot use the generic frame renderer without a tile renderer.");

        // The result is the frame renderer itself and not a factory, which closes the chain. The
        // two callback pointers are passed on unchecked.
        frame_renderer.reset(
            GenericFrameRendererFactory::create(
                frame,
                framebuffer_factory,
                tile_renderer_factory,
                tile_callback_factory,
                pass_callback,
                get_child_and_inherit_globals(params, "generic_frame_renderer")));

        return true;
    }

    // The value "progressive" is reported here as well, so a caller that supports it has to branch
    // off before calling this function.
    return report_invalid_chain_value("frame_renderer", value);
}

}   // namespace renderer
