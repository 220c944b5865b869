#include "renderer/kernel/lighting/sppm/sppmlightingengine.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    Dictionary option(const char* label, const char* help)
    {
        return Dictionary().insert("label", label).insert("help", help);
    }
}

Dictionary SPPMLightingEngineFactory::get_params_metadata()
{
    // Null where a parameter has no such entry.
    struct Param
    {
        const char* m_name;
        const char* m_type;
        const char* m_default;
        const char* m_unlimited;
        const char* m_unit;
        const char* m_min;
        const char* m_max;
        const char* m_label;
        const char* m_help;
    };

    const Param params[] =
    {
        { "enable_ibl",                         "bool",     "on",       nullptr,    nullptr,    nullptr,    nullptr,    "Enable IBL",               "Enable image-based lighting" },
        { "enable_caustics",                    "bool",     "true",     nullptr,    nullptr,    nullptr,    nullptr,    "Enable Caustics",          "Enable caustics" },
        { "photon_type",                        "enum",     "poly",     nullptr,    nullptr,    nullptr,    nullptr,    "Photon Type",              "Photon Type" },
        { "dl_mode",                            "enum",     "rt",       nullptr,    nullptr,    nullptr,    nullptr,    "Direct Lighting",          "Method used to estimate direct lighting" },
        { "photon_tracing_max_bounces",         "int",      "8",        "true",     nullptr,    "0",        nullptr,    "Max Photon Bounces",       "Maximum number of photon bounces" },
        { "photon_tracing_rr_min_path_length",  "int",      "6",        nullptr,    nullptr,    nullptr,    nullptr,    nullptr,                    "Consider pruning low contribution photons starting with this bounce" },
        { "path_tracing_max_bounces",           "int",      "8",        "true",     nullptr,    "0",        nullptr,    "Max Bounces",              "Maximum number of path bounces" },
        { "path_tracing_rr_min_path_length",    "int",      "6",        nullptr,    nullptr,    nullptr,    nullptr,    nullptr,                    "Consider pruning low contribution paths starting with this bounce" },
        { "path_tracing_max_ray_intensity",     "float",    "1.0",      "true",     nullptr,    "0.0",      nullptr,    "Max Ray Intensity",        "Clamp intensity of rays (after the first bounce) to this value to reduce fireflies" },
        { "light_photons_per_pass",             "int",      "1000000",  nullptr,    nullptr,    nullptr,    nullptr,    "Light Photons per Pass",   "Number of light photons per render pass" },
        { "env_photons_per_pass",               "int",      "1000000",  nullptr,    nullptr,    nullptr,    nullptr,    "IBL Photons per Pass",     "Number of environment photons per render pass" },
        { "initial_radius",                     "float",    "0.1",      nullptr,    "percent",  "0.0",      "100.0",    "Initial Radius",           "Initial photon gathering radius in percent of the scene diameter." },
        { "max_photons_per_estimate",           "int",      "100",      nullptr,    nullptr,    "1",        nullptr,    "Max Photons per Estimate", "Maximum number of photons used to estimate radiance" },
        { "alpha",                              "float",    "0.7",      nullptr,    nullptr,    nullptr,    nullptr,    "Alpha",                    "Evolution rate of photon gathering radius" }
    };

    Dictionary metadata;

    for (const Param& param : params)
    {
        Dictionary entry;
        entry.insert("type", param.m_type);
        entry.insert("default", param.m_default);

        const char* const optional_keys[][2] =
        {
            { "unlimited",  param.m_unlimited },
            { "unit",       param.m_unit },
            { "min",        param.m_min },
            { "max",        param.m_max },
            { "label",      param.m_label }
        };

        for (const auto& key : optional_keys)
        {
            if (key[1] != nullptr)
                entry.insert(key[0], key[1]);
        }

        entry.insert("help", param.m_help);

        metadata.insert(param.m_name, std::move(entry));
    }

    Dictionary& photon_type = metadata.dictionaries().get("photon_type");
    photon_type.insert("values", "mono|poly");
    photon_type.insert(
        "options",
        Dictionary()
            .insert("mono", option("Mono", "Monochromatic photons"))
            .insert("poly", option("Poly", "Polychromatic photons")));

    Dictionary& dl_mode = metadata.dictionaries().get("dl_mode");
    dl_mode.insert("values", "rt|sppm|off");
    dl_mode.insert(
        "options",
        Dictionary()
            .insert("rt", option("Ray Tracing", "Use ray tracing to estimate direct lighting"))
            .insert("sppm", option("Photon Maps", "Use photon maps to estimate direct lighting"))
            .insert("off", option("Disabled", "Do not estimate direct lighting")));

    return metadata;
}

}   // namespace renderer
