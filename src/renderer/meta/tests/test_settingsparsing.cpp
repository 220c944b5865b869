/*
 * Checks how rendering settings are read from a ParamArray, both the value returned and the
 * messages logged on the way. The table tests turn each row into a parameter set with
 * params_with(), run the read under global_log_test::logged_read() and compare one string: the
 * logged lines, then "-> " and the result. A change to the wording of a message therefore fails
 * these tests as a changed value does.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/platform/system.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

TEST_SUITE(Renderer_Utility_SettingsParsing)
{
    using namespace foundation;
    using namespace renderer;

    // The parameter set with the one value, or an empty set when value is null.
    ParamArray params_with(const char* name, const char* value)
    {
        // An absent parameter and an invalid one take different paths in the readers, so null
        // leaves the set empty instead of inserting some text.
        ParamArray params;
        if (value != nullptr)
            params.insert(name, value);
        return params;
    }

    TEST_CASE(GetRenderingThreadCount_GivenValues_ReturnsCountOrCoreCount)
    {
        // Expected texts are built from this machine's core count, so the table holds on any
        // machine. The signed type lets n - 16 go below zero, where an unsigned one would wrap
        // round.
        const std::int32_t n = static_cast<std::int32_t>(System::get_logical_cpu_core_count());
        // Named variables because the rows keep pointers from c_str(), which have to stay valid
        // until the loop ends.
        const std::string core_count = to_string(n);
        const std::string one_more = to_string(n + 1);

        struct Row
        {
            const char*     value;
            std::string     expected;
        };

        // A negative value leaves that many cores free, with at least one thread: on 8 cores, "-1"
        // gives 7 and "-16" gives max(1, -8) = 1. A count above the core count is kept, with a
        // warning; "0" and text that is no number fall back to "auto" with an error.
        const Row rows[] =
        {
            { nullptr, "-> " + core_count },
            { "auto", "-> " + core_count },
            { core_count.c_str(), "-> " + core_count },
            { one_more.c_str(),
              "warning: " + pretty_int(n + 1) + " rendering threads are more than the " + pretty_int(n) +
              " logical cores of this machine: the threads beyond " + pretty_int(n) + " add no speed and take memory.\n-> " +
              one_more },
            { "-1", "-> " + to_string(std::max(1, n - 1)) },
            { "-16", "-> " + to_string(std::max(1, n - 16)) },
            { "0",
              "error: invalid value \"0\" for parameter \"rendering_threads\", using default value \"auto\".\n-> " + core_count },
            { "many",
              "error: invalid value \"many\" for parameter \"rendering_threads\", using default value \"auto\".\n-> " + core_count },
        };

        for (const Row& row : rows)
        {
            const ParamArray params = params_with("rendering_threads", row.value);
            EXPECT_EQ(row.expected, global_log_test::logged_read([&]() { return get_rendering_thread_count(params); }));
        }
    }

    TEST_CASE(GetRenderingThreadCount_ReadsOwnValueOnly)
    {
        ParamArray params;
        // Makes a nested set called "rendering_threads", not a value of that name. The reader has
        // to treat the parameter as absent and neither fail nor take the "4" inside.
        params.push("rendering_threads").insert("x", "4");

        EXPECT_EQ(System::get_logical_cpu_core_count(), get_rendering_thread_count(params));
    }

    TEST_CASE(ModeReads_GivenValues_ReturnModeOrDefaultWithMessage)
    {
        struct Row
        {
            const char*     name;
            const char*     value;
            const char*     expected;
        };

        // Matching is case-sensitive, so "Spectral" is an error. A missing spectrum or sampling
        // mode logs an error before the default is used, whereas a missing device gives "cpu"
        // silently.
        const Row rows[] =
        {
            { "spectrum_mode", nullptr,
              "error: required parameter \"spectrum_mode\" not found; continuing using value \"rgb\".\n-> rgb" },
            { "spectrum_mode", "spectral", "-> spectral" },
            { "spectrum_mode", "rgb", "-> rgb" },
            { "spectrum_mode", "Spectral",
              "error: invalid value \"Spectral\" for parameter \"spectrum_mode\"; continuing using value \"rgb\".\n-> rgb" },
            { "sampling_mode", "rng", "-> rng" },
            { "sampling_mode", "qmc", "-> qmc" },
            { "sampling_mode", nullptr,
              "error: required parameter \"sampling_mode\" not found; continuing using value \"qmc\".\n-> qmc" },
            { "sampling_mode", "random",
              "error: invalid value \"random\" for parameter \"sampling_mode\"; continuing using value \"qmc\".\n-> qmc" },
            { "device", nullptr, "-> cpu" },
            { "device", "gpu",
              "error: invalid value \"gpu\" for parameter \"device\"; continuing using value \"cpu\".\n-> cpu" },
        };

        for (const Row& row : rows)
        {
            const ParamArray params = params_with(row.name, row.value);
            // A std::string, so that the comparisons below compare the text and not the pointers.
            const std::string name = row.name;

            const std::string obtained =
                global_log_test::logged_read(
                    [&]()
                    {
                        // Modes are turned back into their names so that the three readers share
                        // one text form; a row with any other name goes to get_render_device().
                        return
                            name == "spectrum_mode" ? get_spectrum_mode_name(get_spectrum_mode(params)) :
                            name == "sampling_mode" ? get_sampling_context_mode_name(get_sampling_context_mode(params)) :
                            get_render_device(params);
                    });

            EXPECT_EQ(row.expected, obtained);
        }
    }

    TEST_CASE(ModeNames_GivenUnknownValues_ReturnUnknown)
    {
        // No mode has the value 7: the name functions have to answer "unknown" for it.
        EXPECT_EQ("unknown", get_spectrum_mode_name(static_cast<SpectrumMode>(7)));
        EXPECT_EQ("unknown", get_sampling_context_mode_name(static_cast<SamplingContextMode>(7)));
        // Compares the enumerators themselves. The table above reads and names a mode in one go,
        // so two modes swapped in both directions would cancel out there.
        EXPECT_EQ(DynamicSpectrumMode::Spectral, get_spectrum_mode(params_with("spectrum_mode", "spectral")));
        EXPECT_EQ(
            QMCSamplingContext<SimdMersenneTwister>::RNGMode,
            get_sampling_context_mode(params_with("sampling_mode", "rng")));
    }
}
