/*
 * Checks the conversion between a mask of visibility bits and boolean parameters by name, in both
 * directions. parse() takes parameters and must give a mask in which a missing name counts as
 * visible, so no parameters at all give 1023, ten set bits. to_dictionary() goes the other way,
 * and a round trip over the 1024 masks ties the two together.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_VisibilityFlags)
{
    TEST_CASE(Parse_GivenBlocks_ReturnsBits)
    {
        struct Row
        {
            const char*             name;
            const char*             value;
            VisibilityFlags::Type   expected;
        };

        // Each false value takes one bit out of 1023: shadow is bit 2 (1023 - 4 = 1019), camera
        // bit 0 and npr bit 9 (1023 - 512 = 511). A name that parse() does not know changes
        // nothing.
        const Row rows[] =
        {
            { nullptr, nullptr, 1023 },
            { "shadow", "false", 1019 },
            { "camera", "off", 1022 },
            { "npr", "no", 511 },
            { "glossy", "true", 1023 },
            { "unrelated", "false", 1023 },
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            if (row.name != nullptr)
                params.insert(row.name, row.value);

            EXPECT_EQ(row.expected, VisibilityFlags::parse(params, MessageContext()));
        }
    }

    TEST_CASE(Parse_GivenValueThatIsNotBoolean_LogsWithContextAndCountsItVisible)
    {
        ParamArray params;
        params.insert("light", "maybe");

        // Starts at 0 so that 1023 can only come from the call inside the lambda.
        VisibilityFlags::Type flags = 0;
        const std::string log =
            global_log_test::logged(
                [&]() { flags = VisibilityFlags::parse(params, MessageContext("while defining x: ")); });

        EXPECT_EQ(1023, flags);
        EXPECT_EQ(
            "error: while defining x: invalid value \"maybe\" for parameter \"light\"; continuing using value \"true\".\n",
            log);
    }

    TEST_CASE(ToDictionary_ThenParse_GivesFlagsBack)
    {
        std::size_t mismatches = 0;

        for (VisibilityFlags::Type flags = 0; flags < 1024; ++flags)
        {
            if (VisibilityFlags::parse(VisibilityFlags::to_dictionary(flags), MessageContext()) != flags)
                ++mismatches;
        }

        EXPECT_EQ(0, mismatches);
    }

    TEST_CASE(ToDictionary_HoldsOneValuePerName)
    {
        // 4096 is bit 12, above the ten flags, and must add no eleventh entry.
        const ParamArray all = VisibilityFlags::to_dictionary(1023 | 4096);
        const ParamArray none = VisibilityFlags::to_dictionary(0);

        EXPECT_EQ(VisibilityFlags::Count, all.strings().size());
        EXPECT_EQ(VisibilityFlags::Count, none.strings().size());

        for (std::size_t i = 0; i < VisibilityFlags::Count; ++i)
        {
            EXPECT_EQ("true", std::string(all.strings().get(VisibilityFlags::Names[i])));
            EXPECT_EQ("false", std::string(none.strings().get(VisibilityFlags::Names[i])));
        }

        // A name's index is its bit position: 1 << 8 = 256.
        EXPECT_EQ("subsurface", std::string(VisibilityFlags::Names[8]));
        EXPECT_EQ(256u, VisibilityFlags::SubsurfaceRay);
    }
}
