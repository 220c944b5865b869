#include "renderer/kernel/lighting/pt/ptlightingengine.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

Dictionary PTLightingEngineFactory::get_params_metadata()
{
    // Null where a parameter has no such entry.
    struct Param
    {
        const char* m_name;
        const char* m_type;
        const char* m_default;
        const char* m_unlimited;
        const char* m_min;
        const char* m_label;
        const char* m_help;
    };

    const Param params[] =
    {
        { "enable_dl",                              "bool",     "true",     nullptr,    nullptr,    "Enable Direct Lighting",               "Enable direct lighting" },
        { "enable_ibl",                             "bool",     "on",       nullptr,    nullptr,    "Enable IBL",                           "Enable image-based lighting" },
        { "enable_caustics",                        "bool",     "false",    nullptr,    nullptr,    "Enable Caustics",                      "Enable caustics" },
        { "max_bounces",                            "int",      "8",        "true",     "0",        "Max Bounces",                          "Maximum number of bounces" },
        { "max_diffuse_bounces",                    "int",      "3",        "true",     "0",        "Max Diffuse Bounces",                  "Maximum number of diffuse bounces" },
        { "max_glossy_bounces",                     "int",      "8",        "true",     "0",        "Max Glossy Bounces",                   "Maximum number of glossy bounces" },
        { "max_specular_bounces",                   "int",      "8",        "true",     "0",        "Max Specular Bounces",                 "Maximum number of specular bounces" },
        { "max_volume_bounces",                     "int",      "0",        "false",    "0",        "Max Volume Bounces",                   "Maximum number of volume scattering events (0 = single scattering)" },
        { "rr_min_path_length",                     "int",      "6",        nullptr,    "1",        "Russian Roulette Start Bounce",        "Consider pruning low contribution paths starting with this bounce" },
        { "next_event_estimation",                  "bool",     "true",     nullptr,    nullptr,    "Next Event Estimation",                "Explicitly connect path vertices to light sources to improve efficiency" },
        { "dl_light_samples",                       "float",    "1.0",      nullptr,    nullptr,    "Light Samples",                        "Number of samples used to estimate direct lighting" },
        { "dl_low_light_threshold",                 "float",    "0.0",      nullptr,    nullptr,    "Low Light Threshold",                  "Light contribution threshold to disable shadow rays" },
        { "ibl_env_samples",                        "float",    "1.0",      nullptr,    nullptr,    "IBL Samples",                          "Number of samples used to estimate environment lighting" },
        { "clamp_roughness",                        "bool",     "false",    nullptr,    nullptr,    "Clamp BSDF roughness",                 "Clamp BSDF roughness parameter to a maximum level to reduce fireflies in glossy reflections" },
        { "max_ray_intensity",                      "float",    "1.0",      "true",     "0.0",      "Max Ray Intensity",                    "Clamp intensity of rays (after the first bounce) to this value to reduce fireflies" },
        { "volume_distance_samples",                "int",      "2",        "true",     "1",        "Volume Distance Samples",              "Number of distance samples for volume rendering" },
        { "optimize_for_lights_outside_volumes",    "bool",     "false",    nullptr,    nullptr,    "Optimize for Lights Outside Volumes",  "Optimize distance sampling for lights that are located outside volumes" },
        { "record_light_paths",                     "bool",     "false",    nullptr,    nullptr,    "Record Light Paths",                   "Record light paths in memory to later allow visualizing them or saving them to disk" }
    };

    Dictionary metadata;

    for (const Param& param : params)
    {
        Dictionary entry;
        entry.insert("type", param.m_type);
        entry.insert("default", param.m_default);

        if (param.m_unlimited != nullptr)
            entry.insert("unlimited", param.m_unlimited);

        if (param.m_min != nullptr)
            entry.insert("min", param.m_min);

        entry.insert("label", param.m_label);
        entry.insert("help", param.m_help);

        metadata.insert(param.m_name, std::move(entry));
    }

    return metadata;
}

}   // namespace renderer
