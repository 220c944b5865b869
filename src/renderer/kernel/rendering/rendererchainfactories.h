#pragma once

#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"

#include <string>

namespace renderer { class BackwardLightSampler; }
namespace renderer { class ForwardLightSampler; }
namespace renderer { class Frame; }
namespace renderer { class IFrameRenderer; }
namespace renderer { class ILightingEngineFactory; }
namespace renderer { class IPassCallback; }
namespace renderer { class IPixelRendererFactory; }
namespace renderer { class ISampleRendererFactory; }
namespace renderer { class IShadingResultFrameBufferFactory; }
namespace renderer { class ITileCallbackFactory; }
namespace renderer { class ITileRendererFactory; }
namespace renderer { class LightPathRecorder; }
namespace renderer { class Project; }

namespace renderer
{

//
// The tiled part of the renderer chain, built from the render parameters as the
// renderer components build it. Each step reads one top-level parameter naming a
// model and makes that model over the parts of the chain below it, with the model's
// own parameter block. A value that names no model, or a model whose part below is
// missing, logs an error and fails the step; nothing is made then. An empty value
// makes nothing and succeeds, except for "frame_renderer": a render cannot go on
// without a frame renderer.
//

// Logs that the parameter's value names no model; returns false, the step's result.
bool report_invalid_chain_value(const char* name, const std::string& value);

// The sub-dictionary of that name, with the top-level "passes", "spectrum_mode",
// "sampling_mode" and "rendering_threads" written over its own values.
ParamArray get_child_and_inherit_globals(const ParamArray& params, const char* name);

// "lighting_engine": "pt" (the default) over the backward light sampler and the
// recorder, with the "pt" block; "bdpt" over the project and the forward light
// sampler, with the "bdpt" block. The sampler an engine needs must be given.
bool create_lighting_engine_factory(
    const ParamArray&                                           params,
    const Project&                                              project,
    const BackwardLightSampler*                                 backward_light_sampler,
    const ForwardLightSampler*                                  forward_light_sampler,
    LightPathRecorder&                                          light_path_recorder,
    foundation::auto_release_ptr<ILightingEngineFactory>&       factory);

// "pixel_renderer": "uniform" or "texture"; both need a sample renderer factory.
bool create_pixel_renderer_factory(
    const ParamArray&                                           params,
    const Frame&                                                frame,
    ISampleRendererFactory*                                     sample_renderer_factory,
    foundation::auto_release_ptr<IPixelRendererFactory>&        factory);

// "shading_result_framebuffer": "ephemeral" (the default) or "permanent".
bool create_shading_result_framebuffer_factory(
    const ParamArray&                                           params,
    const Frame&                                                frame,
    foundation::auto_release_ptr<IShadingResultFrameBufferFactory>& factory);

// "tile_renderer": "generic" (over a pixel renderer and a framebuffer factory),
// "adaptive" (over a sample renderer and a framebuffer factory), "blank" or "debug".
bool create_tile_renderer_factory(
    const ParamArray&                                           params,
    const Frame&                                                frame,
    ISampleRendererFactory*                                     sample_renderer_factory,
    IPixelRendererFactory*                                      pixel_renderer_factory,
    IShadingResultFrameBufferFactory*                           framebuffer_factory,
    foundation::auto_release_ptr<ITileRendererFactory>&         factory);

// "frame_renderer": "generic" (over a framebuffer and a tile renderer factory). The
// tile callback factory and the pass callback may be null.
bool create_frame_renderer(
    const ParamArray&                                           params,
    const Frame&                                                frame,
    IShadingResultFrameBufferFactory*                           framebuffer_factory,
    ITileRendererFactory*                                       tile_renderer_factory,
    ITileCallbackFactory*                                       tile_callback_factory,
    IPassCallback*                                              pass_callback,
    foundation::auto_release_ptr<IFrameRenderer>&               frame_renderer);

}   // namespace renderer
