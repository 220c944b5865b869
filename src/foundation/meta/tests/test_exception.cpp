/*
 * Pins down how the exception classes store and report text. Messages and subjects are each cut to
 * 2047 characters, a message with a subject is joined by a colon and a space, and a copy holds its
 * own text. The last case checks that a derived exception can be caught and read as
 * std::exception.
 */
#include "foundation/core/exceptions/exception.h"
#include "foundation/core/exceptions/exceptioneof.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/core/exceptions/exceptionnotimplemented.h"
#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/core/exceptions/stringexception.h"
#include "foundation/core/exceptions/switchexception.h"
#include "foundation/utility/test.h"

#include <cstring>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Core_Exceptions)
{
    TEST_CASE(Exception_GivenTextOf2047Characters_KeepsItWhole)
    {
        // This is the longest text that survives uncut.
        const std::string text(2047, 'x');
        const Exception e(text.c_str());

        EXPECT_EQ(text, std::string(e.what()));
    }

    TEST_CASE(Exception_GivenTextOf2048CharactersOrMore_KeepsFirst2047)
    {
        // One length is a single character over the limit, the other far beyond it.
        for (const std::size_t length : { std::size_t(2048), std::size_t(5000) })
        {
            std::string text(length, 'a');
            // Index 2046 is the last character kept and 2047 the first one lost; distinct letters
            // there expose a cut that is off by one.
            text[2046] = 'b';
            text[2047] = 'c';
            const Exception e(text.c_str());

            EXPECT_EQ(text.substr(0, 2047), std::string(e.what()));
        }
    }

    TEST_CASE(DefaultConstructedExceptions_ReportTheirMessages)
    {
        // Classes without a default text of their own report the name of the base class.
        EXPECT_EQ(std::string("foundation::Exception"), Exception().what());
        EXPECT_EQ(std::string("foundation::Exception"), StringException().what());
        EXPECT_EQ(std::string("foundation::Exception"), ExceptionEOF().what());
        EXPECT_EQ(std::string("foundation::Exception"), ExceptionStringConversionError().what());
        EXPECT_EQ(std::string("reached non-implemented code path"), ExceptionNotImplemented().what());
        EXPECT_EQ(std::string("unhandled case in switch statement"), SwitchException().what());
        EXPECT_EQ(std::string(""), StringException().get_string());
    }

    TEST_CASE(ExceptionIOError_ReportsIOErrorWithEmptyString)
    {
        const ExceptionIOError e;

        EXPECT_EQ(std::string("i/o error"), e.what());
        EXPECT_EQ(std::string(""), e.get_string());
    }

    TEST_CASE(ExceptionIOError_GivenText_ReportsTextWithEmptyString)
    {
        // A lone argument replaces the default "i/o error" message.
        const ExceptionIOError e("could not open file");

        EXPECT_EQ(std::string("could not open file"), e.what());
        EXPECT_EQ(std::string(""), e.get_string());
    }

    TEST_CASE(StringException_ComposesMessageAndKeepsSubject)
    {
        const StringException e("dictionary key not found", "color");

        EXPECT_EQ(std::string("dictionary key not found: color"), e.what());
        EXPECT_EQ(std::string("color"), e.get_string());
    }

    TEST_CASE(StringException_GivenLongTextAndSubject_CutsBothAfter2047Characters)
    {
        const std::string text(1500, 't');
        const std::string subject(3000, 's');
        const StringException e(text.c_str(), subject.c_str());

        // The full text has 1500 + 2 + 3000 = 4502 characters, so the message keeps all of the
        // text, the separator and the first 545 characters of the subject. The stored subject is
        // cut separately and keeps 2047.
        const std::string composed = text + ": " + subject;
        EXPECT_EQ(composed.substr(0, 2047), std::string(e.what()));
        EXPECT_EQ(subject.substr(0, 2047), std::string(e.get_string()));
    }

    TEST_CASE(StringException_CopiesItsBuffers)
    {
        const StringException original("bad file", "scene.obj");
        const StringException copy(original);

        EXPECT_EQ(std::string("bad file: scene.obj"), copy.what());
        EXPECT_EQ(std::string("scene.obj"), copy.get_string());
        // Both sides are character pointers, so this compares addresses: a copy sharing the
        // original's buffer would dangle once the original is gone.
        EXPECT_TRUE(copy.what() != original.what());
    }

    TEST_CASE(Exceptions_AreCaughtThroughTheirBases)
    {
        bool caught = false;

        try
        {
            throw ExceptionIOError();
        }
        catch (const std::exception& e)
        {
            // Catching by reference avoids slicing, so what() still dispatches to the thrown
            // object and returns its own message.
            caught = std::strcmp(e.what(), "i/o error") == 0;
        }

        EXPECT_TRUE(caught);
    }
}
