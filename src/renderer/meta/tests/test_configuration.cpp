/*
 * Checks what the two built-in base configurations contain, how a configuration combines its own
 * parameters with those of its base, and how parameter paths are judged against the known
 * settings. The tests build parameter sets in memory, pass them through Configuration and its
 * factories, and look the results up again by dotted path. A path that does not exist is turned
 * into a marker text, so one table can state both values and gaps. Log messages and descriptions
 * are compared as whole texts, so a change of wording there has to be repeated here.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Project_Configuration)
{
    // The text at the dotted path, or "<missing>".
    std::string value_at(const ParamArray& params, const char* path)
    {
        // The path is tested before it is read, so a table row can expect a gap without a failing
        // lookup. The result is a std::string, which makes the comparisons go by content and not
        // by pointer.
        return params.exist_path(path) ? params.get_path(path) : "<missing>";
    }

    TEST_CASE(BaseConfigurations_HoldTheirRenderSettings)
    {
        const auto_release_ptr<Configuration> base_final = BaseConfigurationFactory::create_base_final();
        const auto_release_ptr<Configuration> base_interactive = BaseConfigurationFactory::create_base_interactive();

        EXPECT_EQ(std::string("base_final"), base_final->get_name());
        EXPECT_EQ(std::string("base_interactive"), base_interactive->get_name());
        // The base configurations are the roots of inheritance: they have no base of their own, so
        // what they hold themselves is all they can supply.
        EXPECT_TRUE(base_final->get_base() == nullptr);
        EXPECT_TRUE(base_interactive->get_base() == nullptr);

        // One row states what both configurations hold at the same path, so a setting that belongs
        // to just one of them shows up as a gap in the other column.
        struct Row
        {
            const char* m_path;
            const char* m_final;
            const char* m_interactive;
        };

        // The two sets differ on purpose in more than values: "passes", the tile renderer and the
        // pixel renderer exist in the final set alone, while "sample_generator" exists in the
        // interactive set alone. A setting added to one set needs a row here and a new count
        // below.
        const Row rows[] =
        {
            { "spectrum_mode",                  "rgb",          "rgb" },
            { "sampling_mode",                  "qmc",          "qmc" },
            { "passes",                         "1",            "<missing>" },
            { "frame_renderer",                 "generic",      "progressive" },
            { "tile_renderer",                  "generic",      "<missing>" },
            { "pixel_renderer",                 "uniform",      "<missing>" },
            { "uniform_pixel_renderer.samples", "64",           "<missing>" },
            { "sample_generator",               "<missing>",    "generic" },
            { "sample_renderer",                "generic",      "generic" },
            { "lighting_engine",                "pt",           "pt" }
        };

        for (const Row& row : rows)
        {
            EXPECT_EQ(std::string(row.m_final), value_at(base_final->get_parameters(), row.m_path));
            EXPECT_EQ(std::string(row.m_interactive), value_at(base_interactive->get_parameters(), row.m_path));
        }

        // The counts close the gap that the table leaves, since rows can't notice an extra entry.
        // Of the final column, eight rows are plain top-level values and
        // "uniform_pixel_renderer.samples" lies in one group, so 8 + 1 = 9. An extra value inside
        // that group would not change this sum.
        EXPECT_EQ(9, base_final->get_parameters().strings().size() + base_final->get_parameters().dictionaries().size());
        // Six rows of the interactive column hold a value and none of them has a dotted path,
        // hence six strings and no group.
        EXPECT_EQ(6, base_interactive->get_parameters().strings().size());
        EXPECT_TRUE(base_interactive->get_parameters().dictionaries().empty());
    }

    TEST_CASE(GetInheritedParameters_GivenNoOwnParameters_EqualsTheBaseParameters)
    {
        // The base is declared before the configuration that refers to it. Locals are destroyed in
        // reverse order, so the base outlives the raw pointer passed to set_base, which leaves
        // ownership with this smart pointer.
        const auto_release_ptr<Configuration> base_final = BaseConfigurationFactory::create_base_final();
        auto_release_ptr<Configuration> final = ConfigurationFactory::create("final");
        final->set_base(base_final.get());

        const ParamArray inherited = final->get_inherited_parameters();

        // The comparison covers the whole set, groups included, so an entry lost or added by the
        // merge fails here. The lookup after it shows that a value inside a group can still be
        // reached by its path.
        EXPECT_TRUE(inherited == base_final->get_parameters());
        EXPECT_EQ(std::string("64"), value_at(inherited, "uniform_pixel_renderer.samples"));
    }

    TEST_CASE(GetInheritedParameters_GivenOwnParameters_OverridesValuesAndMergesGroups)
    {
        const auto_release_ptr<Configuration> base_final = BaseConfigurationFactory::create_base_final();

        ParamArray params;
        params.insert("passes", "4");
        // Here push gives the nested group and the insert lands inside it. The group has the same
        // name as one in the base but holds a different key, which is what makes the test tell
        // merging apart from replacing.
        params.push("uniform_pixel_renderer").insert("force_antialiasing", "true");

        auto_release_ptr<Configuration> final = ConfigurationFactory::create("final", params);
        final->set_base(base_final.get());

        // The merge works key by key and goes down into groups. For "passes" the own "4" wins over
        // the base's "1". The group "uniform_pixel_renderer" ends up with "samples" = "64" from
        // the base and "force_antialiasing" = "true" from the own set; replacing the group whole
        // would lose the 64.
        const ParamArray inherited = final->get_inherited_parameters();

        EXPECT_EQ(std::string("4"), value_at(inherited, "passes"));
        EXPECT_EQ(std::string("64"), value_at(inherited, "uniform_pixel_renderer.samples"));
        EXPECT_EQ(std::string("true"), value_at(inherited, "uniform_pixel_renderer.force_antialiasing"));
        EXPECT_EQ(std::string("pt"), value_at(inherited, "lighting_engine"));

        // Neither configuration changes.
        EXPECT_EQ(std::string("1"), value_at(base_final->get_parameters(), "passes"));
        // The inherited value exists in the returned set alone. If the merge wrote into the
        // configuration itself, "lighting_engine" would now be found among its own parameters.
        EXPECT_EQ(std::string("<missing>"), value_at(final->get_parameters(), "lighting_engine"));
    }

    // Inheritance reaches one level up and no further. With the chain last, middle, base_final,
    // the result takes "tile_renderer" from last and "passes" = "2" from middle, but
    // "lighting_engine", which base_final alone holds, is absent. Code that relies on settings
    // from further up the chain has to gather them itself.
    TEST_CASE(GetInheritedParameters_InheritsOnlyTheBaseOwnParameters)
    {
        const auto_release_ptr<Configuration> base_final = BaseConfigurationFactory::create_base_final();

        // The insert call gives back the array it was called on, so a one-entry set can be built
        // inside the argument list.
        auto_release_ptr<Configuration> middle = ConfigurationFactory::create("middle", ParamArray().insert("passes", "2"));
        middle->set_base(base_final.get());

        auto_release_ptr<Configuration> last = ConfigurationFactory::create("last", ParamArray().insert("tile_renderer", "adaptive"));
        last->set_base(middle.get());

        const ParamArray inherited = last->get_inherited_parameters();

        EXPECT_EQ(std::string("2"), value_at(inherited, "passes"));
        EXPECT_EQ(std::string("adaptive"), value_at(inherited, "tile_renderer"));
        EXPECT_EQ(std::string("<missing>"), value_at(inherited, "lighting_engine"));
    }

    TEST_CASE(GetInheritedParameters_WithoutBase_CopiesTheOwnParameters)
    {
        auto_release_ptr<Configuration> configuration = ConfigurationFactory::create("c", ParamArray().insert("passes", "3"));

        // The result is deliberately not const: the test changes it and then looks at the source.
        // Were it a view of the configuration's own set, the "5" written here would replace the
        // "3" expected below.
        ParamArray inherited = configuration->get_inherited_parameters();
        inherited.insert("passes", "5");

        EXPECT_EQ(std::string("3"), value_at(configuration->get_parameters(), "passes"));
    }

    TEST_CASE(IsBaseConfiguration_ComparesWholeNamesExactly)
    {
        struct Row
        {
            const char* m_name;
            bool        m_final;
            bool        m_interactive;
        };

        // The near misses cover the ways a looser comparison would go wrong: a name without its
        // prefix, a change of case at the start, in the middle or throughout, a trailing space,
        // and a longer name that begins with a valid one.
        const Row rows[] =
        {
            { "base_final",         true,   false },
            { "base_interactive",   false,  true },
            { "final",              false,  false },
            { "interactive",        false,  false },
            { "Base_final",         false,  false },
            { "base_Final",         false,  false },
            { "BASE_INTERACTIVE",   false,  false },
            { "base_final ",        false,  false },
            { "base_finals",        false,  false },
            { "",                   false,  false }
        };

        for (const Row& row : rows)
        {
            EXPECT_EQ(row.m_final, BaseConfigurationFactory::is_base_final_configuration(row.m_name));
            EXPECT_EQ(row.m_interactive, BaseConfigurationFactory::is_base_interactive_configuration(row.m_name));
            // The general test must agree with the two specific ones for every row. A third base
            // configuration would therefore need its own column here, or this line would fail for
            // its name.
            EXPECT_EQ(row.m_final || row.m_interactive, BaseConfigurationFactory::is_base_configuration(row.m_name));
        }
    }

    TEST_CASE(GetMetadata_HoldsOneGroupPerSettingAndNoTopLevelValue)
    {
        const Dictionary metadata = Configuration::get_metadata();

        // At the top level the metadata holds groups alone. A setting without sub-settings, such
        // as "passes", is a group too, with its description in fields like "type" inside it.
        EXPECT_TRUE(metadata.strings().empty());

        // The names stand in the order in which the dictionary iterates, which is sorted by key. A
        // new setting has to be entered at its sorted place: "light_sampler" comes before
        // "lighting_engine" because the underscore sorts before the letter i.
        const char* expected[] =
        {
            "adaptive_tile_renderer", "bdpt", "device", "frame_renderer", "generic_frame_renderer",
            "generic_sample_renderer", "light_sampler", "lighting_engine", "lighttracing_sample_generator", "passes",
            "pixel_renderer", "progressive_frame_renderer", "pt", "rendering_threads", "sample_generator",
            "sample_renderer", "sampling_mode", "shading_engine", "shading_result_framebuffer", "spectrum_mode", "sppm",
            "texture_controlled_pixel_renderer", "texture_store", "tile_renderer", "uniform_pixel_renderer", "use_embree"
        };

        std::string keys;
        // Keys are joined in iteration order with a space after each, so that neighbours can't run
        // together. One comparison of the two texts then catches a missing, an extra and a
        // misplaced key, and a failure shows the full lists.
        for (const auto& entry : metadata.dictionaries())
            keys += std::string(entry.key()) + " ";

        std::string expected_keys;
        for (const char* key : expected)
            expected_keys += std::string(key) + " ";

        EXPECT_EQ(expected_keys, keys);
    }

    TEST_CASE(GetMetadata_DescribesEachSetting)
    {
        // The dictionary is wrapped in a ParamArray because value_at looks up dotted paths through
        // that type.
        const ParamArray metadata(Configuration::get_metadata());

        // A path names the setting, then a field of its description; for a choice it goes on
        // through "options" and the value, as in "device.options.cpu.help". For a setting inside a
        // block, the block's name comes first. Rows that expect "<missing>" matter as much as the
        // others: they fix that a field such as "rendering_threads.default" is not given at all.
        const char* rows[][2] =
        {
            { "device.values",                                                  "cpu" },
            { "device.options.cpu.help",                                        "CPU device" },
            { "spectrum_mode.label",                                            "Color Pipeline" },
            { "spectrum_mode.options.spectral.help",                            "Spectral pipeline using 31 equidistant components in the 400-700 nm range" },
            { "sampling_mode.default",                                          "qmc" },
            { "sampling_mode.values",                                           "rng|qmc" },
            { "passes.type",                                                    "int" },
            { "lighting_engine.values",                                         "pt|bdpt|sppm" },
            { "lighting_engine.options.bdpt.label",                             "Bidirectional Path Tracer" },
            { "bdpt.max_bounces.min",                                           "0" },
            { "bdpt.max_bounces.unlimited",                                     "<missing>" },
            { "lighting_engine.options.sppm.label",                             "Stochastic Progressive Photon Mapping" },
            { "lighting_engine.options.sppm.help",                              "Stochastic Progressive Photon Mapping" },
            { "rendering_threads.type",                                         "int" },
            { "sample_generator.values",                                        "generic|lighttracing" },
            { "sample_generator.options.lighttracing.label",                    "Light Tracing" },
            { "lighttracing_sample_generator.max_bounces.default",              "-1" },
            { "lighttracing_sample_generator.rr_min_path_length.min",           "0" },
            { "rendering_threads.default",                                      "<missing>" },
            { "use_embree.type",                                                "bool" },
            { "use_embree.default",                                             "<missing>" },
            { "use_embree.help",                                                "Whether to use Embree ray tracing kernels or lanterrow internal ones" },
            { "light_sampler.algorithm.values",                                 "cdf|lighttree" },
            { "light_sampler.algorithm.help",                                   "Light sampling algoritm" },
            { "light_sampler.algorithm.options.lighttree.help",                 "Lights organized in a BVH" },
            { "light_sampler.enable_importance_sampling.type",                  "bool" },
            { "light_sampler.enable_importance_sampling.default",               "false" },
            { "texture_store.max_size.type",                                    "int" },
            { "texture_store.max_size.default",                                 "1073741824" },
            { "texture_store.max_size.label",                                   "Texture Cache Size" },
            { "uniform_pixel_renderer.samples.default",                         "64" },
            { "uniform_pixel_renderer.force_antialiasing.default",              "false" },
            { "texture_controlled_pixel_renderer.min_samples.label",            "Minimum Samples" },
            { "texture_controlled_pixel_renderer.file_path.type",               "text" },
            { "texture_controlled_pixel_renderer.file_path.default",            "" },
            { "texture_controlled_pixel_renderer.force_antialiasing.default",   "true" },
            { "adaptive_tile_renderer.batch_size.min",                          "1" },
            { "adaptive_tile_renderer.max_samples.help",                        "Maximum number of anti-aliasing samples (0 for unlimited)" },
            { "adaptive_tile_renderer.noise_threshold.min",                     "0.0001" },
            { "adaptive_tile_renderer.noise_threshold.max",                     "10000.0" },
            { "generic_frame_renderer.tile_ordering.default",                   "spiral" },
            { "generic_frame_renderer.tile_ordering.options.hilbert.label",     "Hilbert" },
            { "progressive_frame_renderer.max_average_spp.unlimited",           "true" },
            { "progressive_frame_renderer.max_fps.unlimited",                   "<missing>" },
            { "progressive_frame_renderer.time_limit.label",                    "Time Limit:" },
            { "pt.enable_ibl.default",                                          "on" },
            { "pt.max_volume_bounces.default",                                  "0" },
            { "pt.max_volume_bounces.unlimited",                                "false" },
            { "pt.max_volume_bounces.help",                                     "Maximum number of volume scattering events (0 = single scattering)" },
            { "pt.rr_min_path_length.min",                                      "1" },
            { "pt.rr_min_path_length.unlimited",                                "<missing>" },
            { "pt.max_ray_intensity.min",                                       "0.0" },
            { "pt.clamp_roughness.label",                                       "Clamp BSDF roughness" },
            { "pt.volume_distance_samples.min",                                 "1" },
            { "sppm.photon_type.values",                                        "mono|poly" },
            { "sppm.photon_type.options.mono.help",                             "Monochromatic photons" },
            { "sppm.dl_mode.values",                                            "rt|sppm|off" },
            { "sppm.dl_mode.options.sppm.label",                                "Photon Maps" },
            { "sppm.photon_tracing_rr_min_path_length.label",                   "<missing>" },
            { "sppm.path_tracing_rr_min_path_length.help",                      "Consider pruning low contribution paths starting with this bounce" },
            { "sppm.initial_radius.unit",                                       "percent" },
            { "sppm.initial_radius.max",                                        "100.0" },
            { "sppm.max_photons_per_estimate.min",                              "1" },
            { "sppm.alpha.default",                                             "0.7" }
        };

        for (const auto& row : rows)
            EXPECT_EQ(std::string(row[1]), value_at(metadata, row[0]));

        // The rows above sample the large groups without covering them, so the number of settings
        // is fixed separately for these four. Adding or removing a setting in one of them means
        // changing its count; "light_sampler", for example, holds "algorithm" and
        // "enable_importance_sampling", hence 2.
        EXPECT_EQ(18, metadata.child("pt").dictionaries().size());
        EXPECT_EQ(21, metadata.child("sppm").dictionaries().size());
        EXPECT_EQ(2, metadata.child("light_sampler").dictionaries().size());
        EXPECT_EQ(4, metadata.child("adaptive_tile_renderer").dictionaries().size());
    }

    // A configuration whose parameters are those given as "path=value" pairs.
    ParamArray params_of(const std::vector<std::pair<const char*, const char*>>& values)
    {
        // A dotted path puts its value into nested groups: "uniform_pixel_renderer.samples"
        // becomes the key "samples" in the group "uniform_pixel_renderer". A plain value and a
        // group may share a name, which the tests use by giving both "pt" and "pt.max_bounces.x".
        ParamArray params;
        for (const auto& value : values)
            params.insert_path(value.first, value.second);
        return params;
    }

    TEST_CASE(FindUnknownParameters_NamesWhatNoSettingReads)
    {
        // Parameters go in as a list of pairs, and the expected paths come out as a list whose
        // order counts, because the vectors are compared element by element.
        struct Row
        {
            std::vector<std::pair<const char*, const char*>>    m_params;
            std::vector<std::string>                            m_unknown;
        };

        // The third row is given in a different order from the one expected:
        // "uniform_pixel_renderer.sampels" goes in first and comes out fourth. There "pt" is
        // unknown because a block is given a plain value, and "pt.max_bounces.x" because a plain
        // setting is used as a block. In the last row "passes" is rejected inside a nested block,
        // although the second row accepts it in a top-level one.
        const Row rows[] =
        {
            // Settings, chain choices and the settings of blocks, nested ones too.
            { { { "passes", "4" }, { "tile_renderer", "adaptive" }, { "adaptive_tile_renderer.batch_size", "8" },
                { "shading_result_framebuffer", "permanent" }, { "generic_sample_renderer.max_iterations", "4" },
                { "shading_engine.override_shading.mode", "ambient_occlusion" },
                { "shading_engine.override_shading.ambient_occlusion.samples", "4" },
                { "texture_store.track_tile_loading", "true" }, { "sppm.view_photons", "true" },
                { "progressive_frame_renderer.performance_statistics", "true" } },
              {} },
            // The settings that blocks inherit from the top level, inside a block.
            { { { "uniform_pixel_renderer.passes", "2" }, { "generic_frame_renderer.rendering_threads", "2" } }, {} },
            // Misspelt settings, blocks and values where a block is expected, in the set's order.
            { { { "uniform_pixel_renderer.sampels", "16" }, { "foo", "1" }, { "pt", "1" },
                { "uniform_pixel_rendrer.samples", "16" }, { "pt.max_bounces.x", "1" } },
              { "foo", "pt", "pt.max_bounces.x", "uniform_pixel_renderer.sampels", "uniform_pixel_rendrer.samples" } },
            // The inherited settings are known in blocks only.
            { { { "shading_engine.override_shading.passes", "2" } }, { "shading_engine.override_shading.passes" } }
        };

        for (const Row& row : rows)
            EXPECT_EQ(row.m_unknown, Configuration::find_unknown_parameters(params_of(row.m_params)));
    }

    // This ties the base configurations to the list of known settings. A setting added to either
    // of them must also become known to find_unknown_parameters, or users would be warned about
    // defaults they never wrote.
    TEST_CASE(FindUnknownParameters_KnowsEverySettingOfTheBaseConfigurations)
    {
        const auto_release_ptr<Configuration> base_final = BaseConfigurationFactory::create_base_final();
        const auto_release_ptr<Configuration> base_interactive = BaseConfigurationFactory::create_base_interactive();

        EXPECT_TRUE(Configuration::find_unknown_parameters(base_final->get_parameters()).empty());
        EXPECT_TRUE(Configuration::find_unknown_parameters(base_interactive->get_parameters()).empty());
    }

    TEST_CASE(ReportUnknownParameters_WarnsOnceNamingTheClosestSettings)
    {
        struct Row
        {
            std::vector<std::pair<const char*, const char*>>    m_params;
            std::string                                         m_log;
        };

        // The rows cover none, one and several unknown names, since the sentence changes between
        // them: "parameter" and "it is" for one, "parameters" and "they are" for three, joined by
        // commas and a final "and". "foo" resembles no setting and gets no suggestion. The
        // caller's prefix "--set: " appears right after the severity.
        const Row rows[] =
        {
            { { { "pt.max_bounces", "4" } }, "" },
            { { { "uniform_pixel_renderer.sampels", "16" } },
              "warning: --set: unknown configuration parameter \"uniform_pixel_renderer.sampels\" "
              "(did you mean \"uniform_pixel_renderer.samples\"?); it is ignored.\n" },
            { { { "foo", "1" }, { "pt.max_bounce", "1" }, { "lighting_engin", "pt" } },
              "warning: --set: unknown configuration parameters \"foo\", \"lighting_engin\" (did you mean "
              "\"lighting_engine\"?) and \"pt.max_bounce\" (did you mean \"pt.max_bounces\"?); they are ignored.\n" }
        };

        for (const Row& row : rows)
        {
            // The count leaves the lambda through a reference, because logged returns the captured
            // text and not the callback's result.
            std::size_t count = 0;
            const std::string log =
                global_log_test::logged([&]() { count = Configuration::report_unknown_parameters(params_of(row.m_params), "--set: "); });

            EXPECT_EQ(row.m_log, log);
            // The returned number must match the separate search, so for these rows it is 0, 1 and
            // 3, even though the names share a single warning.
            EXPECT_EQ(Configuration::find_unknown_parameters(params_of(row.m_params)).size(), count);
        }
    }

    TEST_CASE(DescribeChoices_ListsTheValidValuesAndTheChoiceThatTakesTheValue)
    {
        // Columns are the parameter, the rejected value and the expected text. The text starts
        // with "; " so that it can be appended to an error message, and it is empty for a
        // parameter that is not a choice. Valid values keep the order of the metadata,
        // "pt|bdpt|sppm", and are not sorted. In the second row "lighttracing" is no lighting
        // engine but is a value of "sample_generator", so the text points there first.
        const char* rows[][3] =
        {
            { "lighting_engine", "ptt", "; the valid values are \"pt\", \"bdpt\" and \"sppm\"" },
            { "lighting_engine", "lighttracing",
              "; \"lighttracing\" is a sample generator, chosen by the \"sample_generator\" parameter; "
              "the valid values are \"pt\", \"bdpt\" and \"sppm\"" },
            // Taken by several other choices: none is named.
            { "pixel_renderer", "generic", "; the valid values are \"uniform\" and \"texture\"" },
            { "frame_renderer", "adaptive",
              "; \"adaptive\" is a tile renderer, chosen by the \"tile_renderer\" parameter; "
              "the valid values are \"generic\" and \"progressive\"" },
            // Not a choice.
            { "passes", "many", "" },
            { "pt", "x", "" }
        };

        for (const auto& row : rows)
            EXPECT_EQ(std::string(row[2]), Configuration::describe_choices(row[0], row[1]));
    }
}
