#include "renderer/modeling/project/configuration.h"

#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/bdpt/bdptlightingengine.h"
#include "renderer/kernel/lighting/lighttracing/lighttracingsamplegenerator.h"
#include "renderer/kernel/lighting/pt/ptlightingengine.h"
#include "renderer/kernel/lighting/sppm/sppmlightingengine.h"
#include "renderer/kernel/rendering/final/adaptivetilerenderer.h"
#include "renderer/kernel/rendering/final/texturecontrolledpixelrenderer.h"
#include "renderer/kernel/rendering/final/uniformpixelrenderer.h"
#include "renderer/kernel/rendering/generic/genericframerenderer.h"
#include "renderer/kernel/rendering/progressive/progressiveframerenderer.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

#include <cstring>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    const char* BaseFinalName = "base_final";
    const char* BaseInteractiveName = "base_interactive";

    Dictionary option(const char* label, const char* help)
    {
        return Dictionary().insert("label", label).insert("help", help);
    }

    Dictionary setting(const char* type, const char* label, const char* help)
    {
        return
            Dictionary()
                .insert("type", type)
                .insert("label", label)
                .insert("help", help);
    }
}

UniqueID Configuration::get_class_uid()
{
    return g_class_uid;
}

Configuration::Configuration(const char* name)
  : Entity(g_class_uid)
  , m_base(nullptr)
{
    set_name(name);
}

Configuration::~Configuration() = default;

void Configuration::release()
{
    delete this;
}

ParamArray Configuration::get_inherited_parameters() const
{
    if (m_base == nullptr)
        return get_parameters();

    ParamArray params(m_base->get_parameters());
    params.merge(get_parameters());
    return params;
}

Dictionary Configuration::get_metadata()
{
    Dictionary metadata;

    metadata.insert(
        "device",
        setting("enum", "Device", "Render device")
            .insert("values", "cpu")
            .insert("default", "cpu")
            .insert("options",
                Dictionary()
                    .insert("cpu", option("CPU", "CPU device"))));

    metadata.insert(
        "spectrum_mode",
        setting("enum", "Color Pipeline", "Color pipeline used throughout the renderer")
            .insert("values", "rgb|spectral")
            .insert("default", "rgb")
            .insert("options",
                Dictionary()
                    .insert("rgb", option("RGB", "RGB pipeline"))
                    .insert("spectral", option("Spectral", "Spectral pipeline using 31 equidistant components in the 400-700 nm range"))));

    metadata.insert(
        "sampling_mode",
        setting("enum", "Sampler", "Sampling algorithm used in Monte Carlo integration")
            .insert("values", "rng|qmc")
            .insert("default", "qmc")
            .insert("options",
                Dictionary()
                    .insert("rng", option("RNG", "Random sampler"))
                    .insert("qmc", option("QMC", "Quasi Monte Carlo sampler"))));

    metadata.insert(
        "passes",
        setting("int", "Passes", "Number of render passes")
            .insert("default", "1"));

    metadata.insert(
        "lighting_engine",
        setting("enum", "Lighting Engine", "Light transport engine")
            .insert("values", "pt|bdpt|sppm")
            .insert("default", "pt")
            .insert("options",
                Dictionary()
                    .insert("pt", option("Unidirectional Path Tracer", "Unidirectional path tracing"))
                    .insert("bdpt", option("Bidirectional Path Tracer", "Bidirectional path tracing"))
                    .insert("sppm", option("Stochastic Progressive Photon Mapping", "Stochastic Progressive Photon Mapping"))));

    metadata.insert(
        "sample_generator",
        setting("enum", "Sample Generator", "Sample generator of progressive rendering")
            .insert("values", "generic|lighttracing")
            .insert("default", "generic")
            .insert("options",
                Dictionary()
                    .insert("generic", option("Generic", "Camera samples rendered by the sample renderer"))
                    .insert("lighttracing", option("Light Tracing", "Light paths connected to the camera"))));

    metadata.insert(
        "rendering_threads",
        setting("int", "Render Threads", "Number of threads to use for rendering"));

    metadata.insert(
        "use_embree",
        setting("bool", "Use Embree", "Whether to use Embree ray tracing kernels or lanterrow internal ones"));

    metadata.insert("light_sampler", BackwardLightSampler::get_params_metadata());
    metadata.insert("texture_store", TextureStore::get_params_metadata());
    metadata.insert("uniform_pixel_renderer", UniformPixelRendererFactory::get_params_metadata());
    metadata.insert("texture_controlled_pixel_renderer", TextureControlledPixelRendererFactory::get_params_metadata());
    metadata.insert("adaptive_tile_renderer", AdaptiveTileRendererFactory::get_params_metadata());
    metadata.insert("generic_frame_renderer", GenericFrameRendererFactory::get_params_metadata());
    metadata.insert("progressive_frame_renderer", ProgressiveFrameRendererFactory::get_params_metadata());
    metadata.insert("pt", PTLightingEngineFactory::get_params_metadata());
    metadata.insert("bdpt", BDPTLightingEngineFactory::get_params_metadata());
    metadata.insert("lighttracing_sample_generator", LightTracingSampleGeneratorFactory::get_params_metadata());
    metadata.insert("sppm", SPPMLightingEngineFactory::get_params_metadata());

    return metadata;
}


//
// ConfigurationFactory class implementation.
//

auto_release_ptr<Configuration> ConfigurationFactory::create(const char* name)
{
    return auto_release_ptr<Configuration>(new Configuration(name));
}

auto_release_ptr<Configuration> ConfigurationFactory::create(
    const char*         name,
    const ParamArray&   params)
{
    auto_release_ptr<Configuration> configuration(new Configuration(name));
    configuration->get_parameters().merge(params);
    return configuration;
}


//
// BaseConfigurationFactory class implementation.
//

auto_release_ptr<Configuration> BaseConfigurationFactory::create_base_final()
{
    auto_release_ptr<Configuration> configuration(new Configuration(BaseFinalName));

    ParamArray& params = configuration->get_parameters();
    params.insert("spectrum_mode", "rgb");
    params.insert("sampling_mode", "qmc");
    params.insert("passes", "1");
    params.insert("frame_renderer", "generic");
    params.insert("tile_renderer", "generic");
    params.insert("pixel_renderer", "uniform");
    params.push("uniform_pixel_renderer").insert("samples", "64");
    params.insert("sample_renderer", "generic");
    params.insert("lighting_engine", "pt");

    return configuration;
}

auto_release_ptr<Configuration> BaseConfigurationFactory::create_base_interactive()
{
    auto_release_ptr<Configuration> configuration(new Configuration(BaseInteractiveName));

    ParamArray& params = configuration->get_parameters();
    params.insert("spectrum_mode", "rgb");
    params.insert("sampling_mode", "qmc");
    params.insert("frame_renderer", "progressive");
    params.insert("sample_generator", "generic");
    params.insert("sample_renderer", "generic");
    params.insert("lighting_engine", "pt");

    return configuration;
}

bool BaseConfigurationFactory::is_base_final_configuration(const char* name)
{
    return std::strcmp(name, BaseFinalName) == 0;
}

bool BaseConfigurationFactory::is_base_interactive_configuration(const char* name)
{
    return std::strcmp(name, BaseInteractiveName) == 0;
}

bool BaseConfigurationFactory::is_base_configuration(const char* name)
{
    return is_base_final_configuration(name) || is_base_interactive_configuration(name);
}

}   // namespace renderer
