/*
 * Checks how OIIOErrorHandler turns an error code and raw text into log lines, by capturing what
 * is logged while the handler runs and comparing it with the exact expected text.
 */
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/meta/tests/globallogtestutils.h"

#include "foundation/utility/test.h"

#include <string>

TEST_SUITE(Renderer_Kernel_Rendering_OIIOErrorHandler)
{
    using namespace renderer;

    TEST_CASE(CallOperator_LogsTheTrimmedMessageWithEveryLinePrefixedInTheCategoryOfItsKind)
    {
        struct Case
        {
            int         m_code;
            const char* m_expected;
        };

        // Message, info and debug codes all log as debug, and severe logs as error. 7 << 16 is
        // none of the library's named kinds and pins the fallback to debug.
        const Case Cases[] =
        {
            { OIIO::ErrorHandler::EH_MESSAGE, "debug: osl: text\n" },
            { OIIO::ErrorHandler::EH_INFO, "debug: osl: text\n" },
            { OIIO::ErrorHandler::EH_WARNING, "warning: osl: text\n" },
            { OIIO::ErrorHandler::EH_ERROR, "error: osl: text\n" },
            { OIIO::ErrorHandler::EH_SEVERE, "error: osl: text\n" },
            { OIIO::ErrorHandler::EH_DEBUG, "debug: osl: text\n" },
            { 7 << 16, "debug: osl: text\n" }
        };

        for (const Case& c : Cases)
        {
            OIIOErrorHandler handler;
            EXPECT_EQ(c.m_expected, global_log_test::logged([&]() { handler(c.m_code, " \ttext\n"); }));
        }
    }

    TEST_CASE(CallOperator_GivenSeveralLines_PrefixesEachOfThem)
    {
        OIIOErrorHandler handler;

        // The trailing newlines are trimmed, so no empty prefixed line follows the second one.
        EXPECT_EQ(
            "error: osl: first\nerror: osl: second\n",
            global_log_test::logged([&]() { handler.error("first\nsecond\n\n"); }));
    }
}
