/*
 * Defines named parameter sets that can inherit from a base set, the description of the parameters
 * a set may hold, and two built-in base sets, one final and one interactive. The description is a
 * tree of dictionaries in which settings stand at the top level or in groups that the renderer
 * components contribute. The checks walk a parameter tree and this description side by side and
 * collect the dotted paths that have no setting. The text helpers turn such paths, or the values
 * of a choice, into messages for the user.
 */
#include "renderer/modeling/project/configuration.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/bdpt/bdptlightingengine.h"
#include "renderer/kernel/lighting/lighttracing/lighttracingsamplegenerator.h"
#include "renderer/kernel/lighting/pt/ptlightingengine.h"
#include "renderer/kernel/lighting/sppm/sppmlightingengine.h"
#include "renderer/kernel/rendering/final/adaptivetilerenderer.h"
#include "renderer/kernel/rendering/final/texturecontrolledpixelrenderer.h"
#include "renderer/kernel/rendering/final/uniformpixelrenderer.h"
#include "renderer/kernel/rendering/generic/genericframerenderer.h"
#include "renderer/kernel/rendering/generic/genericsamplerenderer.h"
#include "renderer/kernel/rendering/progressive/progressiveframerenderer.h"
#include "renderer/kernel/shading/shadingengine.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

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

    // The "type" key marks a dictionary as a setting; is_setting tests for nothing else, so an
    // entry built without it would be treated as a group.
    Dictionary setting(const char* type, const char* label, const char* help)
    {
        return
            Dictionary()
                .insert("type", type)
                .insert("label", label)
                .insert("help", help);
    }

    struct Choice
    {
        const char*     m_value;
        const char*     m_label;
        const char*     m_help;
    };

    // The part of the renderer chain that a parameter chooses; no default when null.
    Dictionary chain_part(
        const char*                         label,
        const char*                         help,
        const char*                         default_value,
        const std::initializer_list<Choice> choices)
    {
        Dictionary entry = setting("enum", label, help);
        Dictionary options;
        std::string values;

        for (const Choice& choice : choices)
        {
            // Builds the list in the form that get_choice_values splits again: for the frame
            // renderer it becomes "generic|progressive". The same loop fills the options, so the
            // two cannot differ; a value must not contain the separator itself.
            values += (values.empty() ? "" : "|") + std::string(choice.m_value);
            options.insert(choice.m_value, option(choice.m_label, choice.m_help));
        }

        entry.insert("values", values);
        // Without a default the key is left out altogether, so a reader of the description can
        // tell a missing default from an empty one.
        if (default_value != nullptr)
            entry.insert("default", default_value);
        entry.insert("options", options);

        return entry;
    }

    // A description entry is a setting when it has a type, else a group of entries.
    bool is_setting(const Dictionary& entry)
    {
        return entry.strings().exist("type");
    }

    bool is_inherited_global(const std::string& name)
    {
        for (const char* global : Configuration::InheritedGlobals)
        {
            if (name == global)
                return true;
        }
        return false;
    }

    // The group of the description of that name, or null.
    const Dictionary* find_group(const Dictionary* metadata, const char* name)
    {
        // A null input gives null again, so once the walk enters a group that the description
        // lacks, everything below it is unknown as well.
        if (metadata == nullptr || !metadata->dictionaries().exist(name))
            return nullptr;

        const Dictionary& entry = metadata->dictionaries().get(name);
        // A setting is not a group: a value x nested under a name such as "passes" finds no
        // description here and is reported as "passes.x".
        return is_setting(entry) ? nullptr : &entry;
    }

    // The values of the parameters that the group (null for none) does not describe,
    // at every depth below the prefix.
    void collect_unknown_parameters(
        const Dictionary&           params,
        const Dictionary*           group,
        const std::size_t           depth,
        const std::string&          prefix,
        std::vector<std::string>&   unknown)
    {
        for (const auto& value : params.strings())
        {
            // The name has to be described as a setting. A plain value under the name of a group,
            // such as "pt", is therefore unknown too.
            const bool described =
                group != nullptr &&
                group->dictionaries().exist(value.key()) &&
                is_setting(group->dictionaries().get(value.key()));

            // Depth counts from 0 at the root, so the inherited names are accepted one level down,
            // directly inside a described group. At the root they need an entry of their own, and
            // deeper groups get no exception.
            const bool inherited = group != nullptr && depth == 1 && is_inherited_global(value.key());

            if (!described && !inherited)
                unknown.push_back(prefix + value.key());
        }

        for (const auto& child : params.dictionaries())
        {
            // Recurses into unknown groups as well, with a null group, so each value in them is
            // listed by its full path. A group without values adds nothing.
            collect_unknown_parameters(
                child.value(),
                find_group(group, child.key()),
                depth + 1,
                prefix + child.key() + ".",
                unknown);
        }
    }

    // The dotted paths of the parameters' values that the description names no setting for.
    std::vector<std::string> find_unknown_settings(const Dictionary& params, const Dictionary& metadata)
    {
        std::vector<std::string> unknown;
        collect_unknown_parameters(params, &metadata, 0, std::string(), unknown);
        return unknown;
    }

    // "a", "a and b", "a, b and c".
    std::string enumerate(const std::vector<std::string>& items)
    {
        std::string text;

        for (std::size_t i = 0; i < items.size(); ++i)
        {
            // The last item is joined with " and ": for three items, i = 1 gives ", " since 2 < 3,
            // and i = 2 gives " and ". No items give an empty string.
            if (i > 0)
                text += i + 1 < items.size() ? ", " : " and ";
            text += items[i];
        }

        return text;
    }

    std::string quoted(const std::string& text)
    {
        return "\"" + text + "\"";
    }

    // The values a choice takes, none for any other entry.
    std::vector<std::string> get_choice_values(const Dictionary& entry)
    {
        std::vector<std::string> values;
        if (entry.strings().exist("values"))
            split(entry.strings().get("values"), "|", values);
        return values;
    }

    // Goes down only into groups, so the options of a choice, which are dictionaries inside a
    // setting, are not mistaken for settings. The prefix grows by a name and a dot per level,
    // which gives paths of the same form as collect_unknown_parameters, so that the two can be
    // compared.
    void collect_setting_paths(const Dictionary& group, const std::string& prefix, std::vector<std::string>& paths)
    {
        for (const auto& entry : group.dictionaries())
        {
            if (is_setting(entry.value()))
                paths.push_back(prefix + entry.key());
            else collect_setting_paths(entry.value(), prefix + entry.key() + ".", paths);
        }
    }
}

UniqueID Configuration::get_class_uid()
{
    return g_class_uid;
}

Configuration::Configuration(const char* name)
  : Entity(g_class_uid)
  , m_base(nullptr)
  , m_base_uid(0)
{
    set_name(name);
}

Configuration::~Configuration() = default;

void Configuration::release()
{
    // Requires an object made with new, as the factories here do; the pointer must not be used
    // after this call.
    delete this;
}

ParamArray Configuration::get_inherited_parameters() const
{
    if (m_base == nullptr)
        return get_parameters();

    // Works on a copy, so the base is left as it is. The order matters: the own parameters are
    // merged over the base's and win where both set a name. Only the base's own parameters are
    // read, not what the base itself inherits.
    ParamArray params(m_base->get_parameters());
    params.merge(get_parameters());
    return params;
}

// Builds the whole tree anew at each call, so a caller that needs it twice should keep the result.
// The key of an entry is the name used in a configuration, and the checks report a parameter
// without an entry as unknown, so a new parameter needs one here. Numbers are written as strings.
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

    // Where the values are written by hand, each name in the "values" list also has to be a key of
    // "options", because nothing here derives one from the other.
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
            .insert("default", "1")
            .insert("min", "1"));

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
        "sample_renderer",
        chain_part(
            "Sample Renderer", "Renders the samples of a pixel", "generic",
            {
                { "generic", "Generic", "Traces camera rays and shades them with the lighting engine" },
                { "blank", "Blank", "Renders nothing (diagnostic)" },
                { "debug", "Debug", "Renders a fixed colour (diagnostic)" }
            }));

    // The description names no default pixel renderer for a configuration that leaves it out;
    // create_base_final sets both this and the tile renderer, which has no default either.
    metadata.insert(
        "pixel_renderer",
        chain_part(
            "Pixel Renderer", "Chooses how many samples each pixel gets", nullptr,
            {
                { "uniform", "Uniform", "The same number of samples in every pixel" },
                { "texture", "Texture-Controlled", "A number of samples per pixel read from a texture" }
            }));

    metadata.insert(
        "shading_result_framebuffer",
        chain_part(
            "Shading Result Framebuffer", "Keeps the samples of a tile between passes or not", "ephemeral",
            {
                { "ephemeral", "Ephemeral", "Each pass replaces the samples of the last" },
                { "permanent", "Permanent", "The passes' samples are averaged" }
            }));

    metadata.insert(
        "tile_renderer",
        chain_part(
            "Tile Renderer", "Renders the tiles of a tiled frame", nullptr,
            {
                { "generic", "Generic", "Renders every pixel with the pixel renderer" },
                { "adaptive", "Adaptive", "Samples blocks of pixels until their noise is low enough" },
                { "blank", "Blank", "Renders nothing (diagnostic)" },
                { "debug", "Debug", "Renders a fixed colour (diagnostic)" }
            }));

    metadata.insert(
        "frame_renderer",
        chain_part(
            "Frame Renderer", "Renders the frame", "generic",
            {
                { "generic", "Generic", "Renders the frame in tiles, pass after pass" },
                { "progressive", "Progressive", "Renders the whole frame at once and refines it until a limit" }
            }));

    metadata.insert(
        "rendering_threads",
        setting("int", "Render Threads", "Number of threads to use for rendering"));

    metadata.insert(
        "use_embree",
        setting("bool", "Use Embree", "Whether to use Embree ray tracing kernels or lanterrow internal ones"));

    // From here on the components describe their own parameters. The key is the name of the nested
    // dictionary in a configuration: create_base_final pushes "uniform_pixel_renderer" and puts
    // "samples" in it, which makes the path "uniform_pixel_renderer.samples".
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
    metadata.insert("generic_sample_renderer", GenericSampleRendererFactory::get_params_metadata());
    metadata.insert("shading_engine", ShadingEngine::get_params_metadata());

    return metadata;
}

std::vector<std::string> Configuration::find_unknown_parameters(const ParamArray& params)
{
    return find_unknown_settings(params, get_metadata());
}

// Logs one warning for all unknown parameters together and returns their number, or returns 0
// without logging when there are none. The parameters themselves are not changed. The prefix is
// printed directly before the word "unknown", so it has to bring its own separator.
std::size_t Configuration::report_unknown_parameters(const ParamArray& params, const char* prefix)
{
    // Built once and used for both the search and the suggestions; calling find_unknown_parameters
    // would build it a second time.
    const Dictionary metadata = get_metadata();

    const std::vector<std::string> unknown = find_unknown_settings(params, metadata);
    if (unknown.empty())
        return 0;

    std::vector<std::string> known;
    collect_setting_paths(metadata, std::string(), known);

    std::vector<std::string> names;
    for (const std::string& path : unknown)
    {
        names.push_back(quoted(path) + did_you_mean(find_closest(path, known)));
    }

    LOG_WARNING(
        global_logger(),
        "%sunknown configuration %s %s; %s ignored.",
        prefix,
        unknown.size() > 1 ? "parameters" : "parameter",
        enumerate(names).c_str(),
        unknown.size() > 1 ? "they are" : "it is");

    return unknown.size();
}

// Returns text to append to a message about a bad value; it starts with "; " and is empty when the
// name is not described or is not a choice. For "tile_renderer" and "progressive" it says that
// "progressive" is a frame renderer, chosen by the "frame_renderer" parameter, and then lists
// "generic", "adaptive", "blank" and "debug".
std::string Configuration::describe_choices(const char* name, const std::string& value)
{
    const Dictionary metadata = get_metadata();

    std::vector<std::string> values =
        metadata.dictionaries().exist(name)
            ? get_choice_values(metadata.dictionaries().get(name))
            : std::vector<std::string>();

    if (values.empty())
        return std::string();

    std::string text;

    // The one other choice that takes the value, if only one does.
    const char* other = nullptr;
    // A value shared by several choices gives no hint: "generic" is offered by four of them, so
    // for "lighting_engine" the count is 4 and the text lists the valid values alone.
    std::size_t other_count = 0;
    for (const auto& entry : metadata.dictionaries())
    {
        const std::vector<std::string> other_values = get_choice_values(entry.value());
        if (std::strcmp(entry.key(), name) != 0 &&
            std::find(other_values.begin(), other_values.end(), value) != other_values.end())
        {
            other = entry.key();
            ++other_count;
        }
    }

    if (other_count == 1)
    {
        std::string kind = metadata.dictionaries().get(other).strings().get("label");
        // std::tolower is undefined for negative values other than EOF, and a plain char can be
        // negative, hence the cast.
        for (char& c : kind)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

        // Tested after lower-casing, so a label beginning with a capital vowel also gets "an"; the
        // test for an empty label comes first because kind[0] is read next.
        const bool vowel = !kind.empty() && std::string("aeiou").find(kind[0]) != std::string::npos;
        text += "; " + quoted(value) + " is " + (vowel ? "an " : "a ") + kind + ", chosen by the " + quoted(other) + " parameter";
    }

    for (std::string& v : values)
        v = quoted(v);

    return text + "; the valid values are " + enumerate(values);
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
    // The parameters are merged as they come, without a check against the description;
    // report_unknown_parameters does that separately.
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
    // push gives the nested dictionary of that name, where the pixel renderer chosen above has its
    // own settings.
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
    // The progressive renderer gets a sample generator instead of a tile and a pixel renderer, so
    // neither of these nor a number of passes is set here.
    params.insert("frame_renderer", "progressive");
    params.insert("sample_generator", "generic");
    params.insert("sample_renderer", "generic");
    params.insert("lighting_engine", "pt");

    return configuration;
}

bool BaseConfigurationFactory::is_base_final_configuration(const char* name)
{
    // Compares the exact text, case included; name must not be null.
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
