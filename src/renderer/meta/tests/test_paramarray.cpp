/*
 * Checks how parameter sets store, find, convert and report values. Paths are names joined by
 * dots: the last one names a string, the earlier ones nested dictionaries. Typed reads convert the
 * stored text or fall back to a default, and may log why. The global_log_test helpers run a lambda
 * and return what it logged; logged_read also appends "-> " and the value read, so one string
 * comparison covers both. A MessageContext supplies the text put in front of such messages.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Utility_ParamArray)
{
    TEST_CASE(InsertPath_GivenItemName_InsertsItem)
    {
        ParamArray params;
        // Values are held as text, so the integer 42 comes back as "42".
        params.insert_path("x", 42);

        const char* value = params.strings().get("x");

        EXPECT_EQ("42", std::string(value));
    }

    TEST_CASE(InsertPath_GivenParentNameAndItemName_InsertsItem)
    {
        ParamArray params;
        // The dictionary "parent" does not exist yet; inserting the path creates it.
        params.insert_path("parent.x", 42);

        const char* value = params.dictionaries().get("parent").strings().get("x");

        EXPECT_EQ("42", std::string(value));
    }

    TEST_CASE(ExistPath_GivenNameOfExistingItem_ReturnsTrue)
    {
        ParamArray params;
        params.insert_path("a", 42);

        EXPECT_TRUE(params.exist_path("a"));
    }

    TEST_CASE(ExistPath_GivenNameOfNonExistingItem_ReturnsFalse)
    {
        ParamArray params;
        params.insert_path("a", 42);

        EXPECT_FALSE(params.exist_path("b"));
    }

    TEST_CASE(ExistPath_GivenPathToExistingItem_ReturnsTrue)
    {
        ParamArray params;
        // Builds two nested dictionaries, a and b, with the string c inside b.
        params.insert_path("a.b.c", 42);

        EXPECT_TRUE(params.exist_path("a.b.c"));
    }

    TEST_CASE(ExistPath_GivenPath1ToNonExistingItem_ReturnsFalse)
    {
        ParamArray params;
        params.insert_path("a.b.c", 42);

        // Both dictionaries are found and only the last name is missing.
        EXPECT_FALSE(params.exist_path("a.b.x"));
    }

    TEST_CASE(ExistPath_GivenPath2ToNonExistingItem_ReturnsFalse)
    {
        ParamArray params;
        params.insert_path("a.b.c", 42);

        // Here the walk breaks in the middle: a has no child x. The answer must still be false,
        // not an exception.
        EXPECT_FALSE(params.exist_path("a.x.c"));
    }

    TEST_CASE(GetPath_GivenItemName_ReturnsItemValue)
    {
        ParamArray params;
        // Stored without insert_path, so that a failure here points at get_path alone.
        params.strings().insert("x", 42);

        const char* value = params.get_path("x");

        EXPECT_EQ("42", std::string(value));
    }

    TEST_CASE(GetPath_GivenParentNameAndItemName_ReturnsItemValue)
    {
        ParamArray params;
        // push returns a reference to the child held by the set, so what is inserted through it is
        // visible from params.
        params.push("parent").strings().insert("x", 42);

        const char* value = params.get_path("parent.x");

        EXPECT_EQ("42", std::string(value));
    }

    TEST_CASE(GetPath_GivenInvalidItemName_ThrowsExceptionDictionaryKeyNotFound)
    {
        ParamArray params;
        params.strings().insert("x", 42);

        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound,
        {
            params.get_path("y");
        });
    }

    TEST_CASE(GetPath_GivenInvalidParentName_ThrowsExceptionDictionaryKeyNotFound)
    {
        ParamArray params;
        params.push("parent").strings().insert("x", 42);

        // A missing dictionary on the way raises the same exception as a missing last name, so
        // callers need only one handler.
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound,
        {
            params.get_path("other.x");
        });
    }

    TEST_CASE(RemovePath_GivenNameOfExistingItem_RemovesItem)
    {
        ParamArray params;
        params.strings().insert("a", 42);

        params.remove_path("a");

        EXPECT_FALSE(params.exist_path("a"));
    }

    TEST_CASE(RemovePath_GivenNameOfNonExistingItem_DoesNothing)
    {
        ParamArray params;
        params.strings().insert("a", 42);

        // Removing what is not there is silent: no exception, and the other items stay.
        params.remove_path("b");

        EXPECT_TRUE(params.exist_path("a"));
    }

    TEST_CASE(RemovePath_GivenPathToExistingItem_RemovesItemButKeepsParents)
    {
        ParamArray params;
        params.insert_path("a.b.c", 42);

        params.remove_path("a.b.c");

        EXPECT_FALSE(params.exist_path("a.b.c"));
        // Only the string goes. Dictionary b is now empty, yet it and its parent a are kept.
        EXPECT_TRUE(params.dictionaries().exist("a"));
        EXPECT_TRUE(params.dictionaries().get("a").dictionaries().exist("b"));
    }

    TEST_CASE(RemovePath_GivenPath1ToNonExistingItem_DoesNothing)
    {
        ParamArray params;
        params.insert_path("a.b.c", 42);

        params.remove_path("a.b.x");

        EXPECT_TRUE(params.exist_path("a.b.c"));
    }

    TEST_CASE(RemovePath_GivenPath2ToNonExistingItem_DoesNothing)
    {
        ParamArray params;
        params.insert_path("a.b.c", 42);

        // The walk stops at the missing x and must neither create it nor touch a.b.c.
        params.remove_path("a.x.c");

        EXPECT_TRUE(params.exist_path("a.b.c"));
    }

    TEST_CASE(PathOperations_GivenPathNamingNoValue_RefuseInsertionAndFindNothing)
    {
        // None of these texts has a name between its dots, so there is nothing to store a value
        // under.
        for (const char* path : { "", ".", "..." })
        {
            ParamArray params;
            params.insert("x", 1);
            params.push("a").insert("y", 2);
            // The set holds both a string and a child, so a stray insertion or removal at either
            // level would make it differ from this copy.
            const ParamArray before(params);

            // Without the flag, an insertion that throws nothing would skip the handler and its
            // checks and go unnoticed.
            bool thrown = false;
            try
            {
                params.insert_path(path, 3);
            }
            catch (const ExceptionInvalidParameterPath& e)
            {
                thrown = true;
                // The exception carries the path exactly as it was passed, dots included.
                EXPECT_EQ(std::string(path), e.get_string());
                EXPECT_EQ("invalid parameter path: " + std::string(path), std::string(e.what()));
            }
            EXPECT_TRUE(thrown);

            EXPECT_FALSE(params.exist_path(path));
            EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound,
            {
                params.get_path(path);
            });
            // The optional read treats such a path as missing and returns the default, where
            // get_path throws.
            EXPECT_EQ(7, params.get_path_optional<int>(path, 7));

            // Removal ignores the path instead of throwing, and the comparison below covers the
            // refused insertion as well.
            params.remove_path(path);
            EXPECT_TRUE(params == before);
        }
    }

    TEST_CASE(TestConstructionOfDictionaryFromParamArray)
    {
        ParamArray params;
        params.strings().insert("x", 42);

        const Dictionary dic(params);

        ASSERT_EQ(1, dic.strings().size());
        EXPECT_EQ(42, dic.get<int>("x"));
    }

    TEST_CASE(GetOptional_GivenNonExistingParameter_IsNotOverlySlow)
    {
        ParamArray params;
        int mismatches = 0;

        // One lookup per read: no message, no conversion, no exception.
        const std::string log =
            global_log_test::logged(
                [&]()
                {
                    for (int i = 0; i < 10000; ++i)
                    {
                        // The set is empty, so each read takes the not-found branch and must
                        // return the default, 0.
                        if (params.get_helper<int>("x", false, false, 0) != 0)
                            ++mismatches;
                    }
                });

        // Mismatches are counted in the loop and checked once, which keeps the test macros out of
        // the 10000 reads.
        EXPECT_EQ(0, mismatches);
        EXPECT_EQ("", log);
    }
}

TEST_SUITE(Renderer_Utility_ParamArrayReads)
{
    TEST_CASE(TypedReads_LogMissingRequiredAndInvalidValuesAndReturnTheDefault)
    {
        ParamArray params;
        params.insert("word", "abc");
        params.insert("number", "12");
        params.insert("flag", "on");
        // insert takes the dot as part of the key, while insert_path on the next line makes b
        // inside dictionary a. The two values coexist: get_optional finds "plain",
        // get_path_optional finds "nested".
        params.insert("a.b", "plain");
        params.insert_path("a.b", "nested");

        const MessageContext context("while defining thing \"/t\": ");

        struct Row
        {
            // Filled when the table is built, so all reads have run before the first comparison.
            std::string     obtained;
            const char*     expected;
        };

        // A missing value is an error only for required reads; a value that does not convert is an
        // error for optional ones too. Reading "abc" as int with default 7 logs the error and
        // gives "-> 7". The unsigned char default must print as the number 200, not as a
        // character.
        const Row rows[] =
        {
            { global_log_test::logged_read([&]() { return params.get_optional<int>("missing", 7); }), "-> 7" },
            { global_log_test::logged_read([&]() { return params.get_required<int>("missing", 7); }),
              "error: required parameter \"missing\" not found; continuing using value \"7\".\n-> 7" },
            { global_log_test::logged_read([&]() { return params.get_optional<int>("number", 7); }), "-> 12" },
            { global_log_test::logged_read([&]() { return params.get_optional<int>("word", 7); }),
              "error: invalid value \"abc\" for parameter \"word\"; continuing using value \"7\".\n-> 7" },
            { global_log_test::logged_read([&]() { return params.get_required<int>("word", 7, context); }),
              "error: while defining thing \"/t\": invalid value \"abc\" for parameter \"word\"; continuing using value \"7\".\n-> 7" },
            { global_log_test::logged_read([&]() { return params.get_required<int>("missing", 7, context); }),
              "error: while defining thing \"/t\": required parameter \"missing\" not found; continuing using value \"7\".\n-> 7" },
            { global_log_test::logged_read([&]() { return params.get_required<int>("missing", 7, MessageContext()); }),
              "error: required parameter \"missing\" not found; continuing using value \"7\".\n-> 7" },
            { global_log_test::logged_read([&]() { return params.get_optional<bool>("flag", false); }), "-> true" },
            { global_log_test::logged_read([&]() { return params.get_optional<bool>("word", true); }),
              "error: invalid value \"abc\" for parameter \"word\"; continuing using value \"true\".\n-> true" },
            { global_log_test::logged_read([&]() { return params.get_required<unsigned char>("missing", 200); }),
              "error: required parameter \"missing\" not found; continuing using value \"200\".\n-> 200" },
            { global_log_test::logged_read([&]() { return params.get_optional<std::string>("a.b", "d"); }), "-> plain" },
            { global_log_test::logged_read([&]() { return params.get_path_optional<std::string>("a.b", "d"); }), "-> nested" },
            { global_log_test::logged_read([&]() { return params.get_path_optional<std::string>("a.x", "d"); }), "-> d" },
        };

        for (const Row& row : rows)
            EXPECT_EQ(row.expected, row.obtained);
    }

    TEST_CASE(Reports_InAReportOnceScope_AreLoggedOnceWhateverThreadRepeatsThem)
    {
        ParamArray params;
        params.insert("word", "abc");

        // The threads use params by reference, which holds because they are all joined before the
        // lambda returns.
        const auto read_everywhere = [&params]()
        {
            std::vector<std::thread> threads;
            for (std::size_t i = 0; i < 4; ++i)
            {
                threads.emplace_back(
                    [&params]()
                    {
                        params.get_optional<int>("word", 7);
                        params.get_required<int>("missing", 7);
                        // Static: it needs only the name, and warns whether or not any set holds
                        // it.
                        ParamArray::report_without_effect("word");
                        // "abc" is neither choice, so the default index 1 selects "gaussian", the
                        // name quoted in the message.
                        get_enumeration_index(params, "word", { "box", "gaussian" }, 1);
                    });
            }
            // Joining first also makes sure that the enclosing logged() call sees the messages of
            // all four threads.
            for (std::thread& thread : threads)
                thread.join();

            // Another default, another context: another message.
            params.get_optional<int>("word", 8);
            // The default is 7 again, but the prefix alone makes this a different message.
            params.get_optional<int>("word", 7, MessageContext("in \"/t\": "));
        };

        // Four messages shared by the threads plus the two from the reads after the join, six in
        // all.
        const std::string once =
            "error: invalid value \"abc\" for parameter \"word\"; continuing using value \"7\".\n"
            "error: required parameter \"missing\" not found; continuing using value \"7\".\n"
            "warning: parameter \"word\" has no effect in this build.\n"
            "error: invalid value \"abc\" for parameter \"word\", using default value \"gaussian\".\n"
            "error: invalid value \"abc\" for parameter \"word\"; continuing using value \"8\".\n"
            "error: in \"/t\": invalid value \"abc\" for parameter \"word\"; continuing using value \"7\".\n";

        // Nested scopes share what was logged; once the last ends, messages are logged again.
        for (std::size_t i = 0; i < 2; ++i)
        {
            // The second round has to log everything again, which proves that the end of the
            // outermost scope forgets what was logged.
            const ParamArray::ReportOnceScope outer;
            std::string log;
            {
                // Ends before the second pass below, while outer is still alive.
                const ParamArray::ReportOnceScope inner;
                log = global_log_test::logged(read_everywhere);
            }
            // Must add nothing: outer still remembers the six messages first logged under inner.
            // Any repeat would make the lists differ in length.
            log += global_log_test::logged(read_everywhere);

            // The threads' messages come in any order.
            std::vector<std::string> lines, expected;
            // Both texts are split the same way, so their final newlines have the same effect on
            // each list.
            split(log, "\n", lines);
            split(once, "\n", expected);
            std::sort(lines.begin(), lines.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(expected, lines);
        }

        // Without a scope every read logs.
        const std::string log = global_log_test::logged(read_everywhere);
        // Four threads with four messages each, plus the two later reads: 4 * 4 + 2 = 18 lines.
        EXPECT_EQ(18, std::count(log.begin(), log.end(), '\n'));
    }

    TEST_CASE(StringReads_GivenAllowedValues_RejectOthers)
    {
        ParamArray params;
        params.insert("mode", "spectral");

        const std::vector<std::string> allowed = { "rgb", "spectral" };
        const std::vector<std::string> others = { "rgb" };
        // An empty list allows every value; it does not reject them all.
        const std::vector<std::string> any;

        EXPECT_EQ("-> spectral", global_log_test::logged_read([&]() { return params.get_optional<std::string>("mode", "rgb", allowed); }));
        EXPECT_EQ("-> spectral", global_log_test::logged_read([&]() { return params.get_optional<std::string>("mode", "rgb", any); }));
        // A value outside the list is reported like one that fails to convert, and the default
        // replaces it.
        EXPECT_EQ(
            "error: invalid value \"spectral\" for parameter \"mode\"; continuing using value \"rgb\".\n-> rgb",
            global_log_test::logged_read([&]() { return params.get_required<std::string>("mode", "rgb", others); }));
        EXPECT_EQ(
            "error: required parameter \"other\" not found; continuing using value \"rgb\".\n-> rgb",
            global_log_test::logged_read([&]() { return params.get_required<std::string>("other", "rgb", allowed); }));

        EXPECT_TRUE(ParamArray::contains(allowed, "rgb"));
        // The comparison is case-sensitive.
        EXPECT_FALSE(ParamArray::contains(allowed, "RGB"));
    }

    TEST_CASE(FloatArrayReads_ConvertWhitespaceSeparatedNumbers)
    {
        ParamArray params;
        params.insert("three", "0.5 1 2");
        params.insert("empty", "");
        params.insert("bad", "1 x 3");

        const FloatArray three = params.get_optional<FloatArray>("three");
        EXPECT_EQ(3, three.size());
        EXPECT_EQ("0.5 1 2", to_string(three));

        // Empty text is a valid array of no elements. The default holds one element, 0.5, so an
        // empty result cannot be the default.
        EXPECT_TRUE(params.get_optional<FloatArray>("empty", FloatArray(1, &three[0])).empty());

        // One bad token rejects the whole text: the result is the default, not an array of the
        // numbers that could be read.
        EXPECT_EQ(
            "error: invalid value \"1 x 3\" for parameter \"bad\"; continuing using value \"0.5 1 2\".\n-> 0.5 1 2",
            global_log_test::logged_read([&]() { return params.get_optional<FloatArray>("bad", three); }));

        FloatArray third;
        third.push_back(1.0f / 3.0f);
        // Floats are written with six digits, so the text of a value such as 1/3 is not exact.
        EXPECT_EQ("0.333333", to_string(third));
    }

    TEST_CASE(TypedReads_GivenMathAndIntegerTypes_ConvertWholeTexts)
    {
        ParamArray params;
        params.insert("resolution", "640 480");
        params.insert("crop", "0 0 63 63");
        params.insert("offset", "-3 4");
        // The largest 64-bit unsigned value; a detour through a signed integer or a double would
        // change it.
        params.insert("big", "18446744073709551615");
        // The lowest signed char, which must be parsed as a number and not taken as the character
        // '-'.
        params.insert("small", "-128");
        params.insert("ratio", "0.125");

        EXPECT_EQ(Vector2d(640.0, 480.0), params.get_optional<Vector2d>("resolution", Vector2d(0.0)));
        EXPECT_EQ(Vector2i(-3, 4), params.get_optional<Vector2i>("offset", Vector2i(0)));
        // The four numbers fill min and then max: 0 0 goes to min and 63 63 to max.
        EXPECT_EQ(63, params.get_optional<AABB2u>("crop", AABB2u()).max[1]);
        EXPECT_EQ(18446744073709551615ull, params.get_optional<unsigned long long>("big", 0));
        EXPECT_EQ(-128, params.get_optional<signed char>("small", 0));
        // 0.125 is a power of two and has an exact binary form, so comparing for equality is
        // sound.
        EXPECT_EQ(0.125, params.get_optional<double>("ratio", 0.0));

        // Two numbers do not fill three components. The text is rejected as a whole, with no
        // padding, and the default is printed in the same space-separated form.
        EXPECT_EQ(
            "error: invalid value \"640 480\" for parameter \"resolution\"; continuing using value \"1 2 3\".\n-> 1 2 3",
            global_log_test::logged_read([&]() { return params.get_optional<Vector3f>("resolution", Vector3f(1.0f, 2.0f, 3.0f)); }));
    }

    TEST_CASE(Children_AreParameterSetsAndMissingOnesAreSharedAndEmpty)
    {
        ParamArray params;
        params.push("child").insert("x", 1);
        // Pushing an existing name returns the same child rather than a fresh one, so x survives
        // and the count below is 2.
        params.push("child").insert("y", 2);

        EXPECT_EQ(2, params.child("child").strings().size());
        EXPECT_EQ(1, params.child("child").get_optional<int>("x", 0));

        const ParamArray& missing1 = params.child("missing1");
        const ParamArray& missing2 = params.child("missing2");
        // Addresses are compared: all lookups that fail here give one shared empty set, so its
        // address says nothing about the name asked for.
        EXPECT_EQ(&missing1, &missing2);
        EXPECT_TRUE(missing1.empty());
        // Looking up a missing child does not create it.
        EXPECT_FALSE(params.dictionaries().exist("missing1"));
    }

    TEST_CASE(Conversions_KeepValuesAndChildren)
    {
        Dictionary dictionary;
        dictionary.insert("x", 1);
        // The inner dictionary is a temporary that dies with this statement, so the set must keep
        // its own copy for the later read of y.
        dictionary.insert("child", Dictionary().insert("y", 2));

        const ParamArray params(dictionary);
        EXPECT_TRUE(params == dictionary);
        // The child went in as a plain Dictionary, yet it comes back as a parameter set with typed
        // reads.
        EXPECT_EQ(2, params.child("child").get_optional<int>("y", 0));

        ParamArray copy;
        // insert returns the receiving set, so z lands beside "nested" and not inside it.
        copy.insert("nested", params).insert("z", 3);
        EXPECT_TRUE(copy.child("nested") == params);
        EXPECT_EQ("3", std::string(copy.get_path("z")));
        EXPECT_EQ("1", std::string(copy.get_path("nested.x")));
        // Empty names are skipped, so leading, doubled and trailing dots do not matter: this reads
        // nested.child.y, which is 2.
        EXPECT_EQ("2", std::string(copy.get_path("..nested..child.y.")));
    }
}

TEST_SUITE(Renderer_Utility_MessageContext)
{
    TEST_CASE(Text_IsOptionalAndReplaceable)
    {
        MessageContext context;
        EXPECT_TRUE(context.empty());
        // With no message set, get still returns an empty text, so it can be appended without a
        // check.
        EXPECT_EQ("", std::string(context.get()));

        // Setting an empty text is the same as having no message.
        context.set_message("");
        EXPECT_TRUE(context.empty());

        context.set_message("first: ");
        // The copy has its own text: it keeps "first: " after the source changes to "second: ".
        const MessageContext copy(context);
        context.set_message("second: ");

        EXPECT_FALSE(context.empty());
        EXPECT_EQ("second: ", std::string(context.get()));
        EXPECT_EQ("first: ", std::string(copy.get()));

        MessageContext assigned("x");
        // Assigning an empty context clears the earlier text instead of keeping it.
        assigned = MessageContext();
        EXPECT_TRUE(assigned.empty());
    }
}
