/*
 * Checks the reading of XML settings files into a Dictionary and the writing of a Dictionary back
 * to XML. The first two suites share reference files: the reader must turn them into given values,
 * and the writer must produce the same text from those values. The third suite writes its own
 * documents to one scratch file and covers refused input, logged messages, values that XML could
 * alter and targets that cannot be written. Its failure cases also check that a failed read adds
 * nothing to the dictionary. Paths are relative, so the tests depend on the working directory and
 * on an existing outputs directory.
 */
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log.h"
#include "foundation/utility/settings.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"
#include "foundation/utility/tostring.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <utility>

using namespace foundation;

TEST_SUITE(Foundation_Utility_SettingsFileReader)
{
    const char* SchemaFilename = "../../../schemas/settings.xsd";

    // Gives each case its own logger, reader and empty dictionary. The logger must stay declared
    // before the reader, because members are initialised in declaration order and the reader's
    // constructor takes the logger.
    struct Fixture
    {
        Logger              m_logger;
        SettingsFileReader  m_reader;
        Dictionary          m_dictionary;

        Fixture()
          : m_reader(m_logger)
        {
        }
    };

    TEST_CASE_F(Read_GivenEmptySettingsFile_ReturnsEmptyDictionary, Fixture)
    {
        const bool succeeded =
            m_reader.read(
                "unit tests/inputs/test_settings_emptysettingsfile.xml",
                SchemaFilename,
                m_dictionary);

        ASSERT_TRUE(succeeded);
        EXPECT_TRUE(m_dictionary.empty());
    }

    TEST_CASE_F(Read_GivenSettingsFileWithTwoScalarParameters_ReturnsDictionaryWithTwoScalarParameters, Fixture)
    {
        const bool succeeded =
            m_reader.read(
                "unit tests/inputs/test_settings_settingsfilewithtwoscalarparameters.xml",
                SchemaFilename,
                m_dictionary);

        ASSERT_TRUE(succeeded);
        // Scalars and nested dictionaries are counted separately: strings() covers the first,
        // dictionaries() the second.
        ASSERT_EQ(2, m_dictionary.strings().size());
        // The number is counted among the strings and converted to an int when asked for.
        EXPECT_EQ(42, m_dictionary.get<int>("x"));
        EXPECT_EQ("foo", m_dictionary.get<std::string>("y"));
    }

    TEST_CASE_F(Read_GivenSettingsFileWithTwoDictionaryParameters_ReturnsDictionaryWithTwoDictionaryParameters, Fixture)
    {
        const bool succeeded =
            m_reader.read(
                "unit tests/inputs/test_settings_settingsfilewithtwodictionaryparameters.xml",
                SchemaFilename,
                m_dictionary);

        ASSERT_TRUE(succeeded);
        // Values inside sub1 and sub2 must not leak into the top level, hence the count of zero
        // here.
        ASSERT_EQ(0, m_dictionary.strings().size());
        ASSERT_EQ(2, m_dictionary.dictionaries().size());

        const Dictionary& sub1 = m_dictionary.dictionary("sub1");
        EXPECT_EQ(42, sub1.get<int>("x"));
        EXPECT_EQ("foo", sub1.get<std::string>("y"));

        const Dictionary& sub2 = m_dictionary.dictionary("sub2");
        EXPECT_EQ("aa", sub2.get<std::string>("a"));
        EXPECT_EQ("bb", sub2.get<std::string>("b"));
    }

    TEST_CASE_F(Read_GivenSettingsFileWithNewlinesInParameters_ReturnsDictionaryWithNewlinesInParameters, Fixture)
    {
        const bool succeeded =
            m_reader.read(
                "unit tests/inputs/test_settings_settingsfilewithnewlinesinparameters.xml",
                SchemaFilename,
                m_dictionary);

        ASSERT_TRUE(succeeded);
        ASSERT_EQ(2, m_dictionary.strings().size());
        ASSERT_EQ(0, m_dictionary.dictionaries().size());
        EXPECT_EQ("aa", m_dictionary.get<std::string>("a"));
        // Line feeds inside a value must survive reading; they must neither become spaces nor be
        // trimmed.
        EXPECT_EQ("bb\nbb\nbb", m_dictionary.get<std::string>("b"));
    }
}

TEST_SUITE(Foundation_Utility_SettingsFileWriter)
{
    namespace bf = boost::filesystem;

    TEST_CASE(Write_GivenEmptyDictionary_WriteEmptySettingsFile)
    {
        const char* Filename = "unit tests/outputs/test_settings_emptysettingsfile.xml";

        Dictionary dictionary;

        SettingsFileWriter writer;
        writer.write(Filename, dictionary);

        // The reference is the very file that the reader suite loads, so a change of output format
        // has to be matched in the inputs directory.
        const bool identical =
            compare_text_files("unit tests/inputs/test_settings_emptysettingsfile.xml", Filename);

        EXPECT_TRUE(identical);
    }

    TEST_CASE(Write_GivenDictionaryWithTwoScalarParameters_WritesSettingsFileWithTwoScalarParameters)
    {
        const char* Filename = "unit tests/outputs/test_settings_settingsfilewithtwoscalarparameters.xml";

        Dictionary dictionary;
        // An int is inserted here and must be written just as the reference file spells it, the
        // counterpart of get<int> in the reader suite.
        dictionary.insert("x", 42);
        dictionary.insert("y", "foo");

        SettingsFileWriter writer;
        writer.write(Filename, dictionary);

        const bool identical =
            compare_text_files("unit tests/inputs/test_settings_settingsfilewithtwoscalarparameters.xml", Filename);

        EXPECT_TRUE(identical);
    }

    TEST_CASE(Write_GivenDictionaryWithTwoDictionaryParameters_WritesSettingsFileWithTwoDictionaryParameters)
    {
        const char* Filename = "unit tests/outputs/test_settings_settingsfilewithtwodictionaryparameters.xml";

        Dictionary sub1;
        sub1.insert("x", 42);
        sub1.insert("y", "foo");

        Dictionary sub2;
        sub2.insert("a", "aa");
        sub2.insert("b", "bb");

        Dictionary dictionary;
        // Each nested dictionary is written as a named group, so the x and y of sub1 stay apart
        // from the a and b of sub2.
        dictionary.insert("sub1", sub1);
        dictionary.insert("sub2", sub2);

        SettingsFileWriter writer;
        writer.write(Filename, dictionary);

        const bool identical =
            compare_text_files("unit tests/inputs/test_settings_settingsfilewithtwodictionaryparameters.xml", Filename);

        EXPECT_TRUE(identical);
    }

    // Files cannot grow past a kilobyte, as on a full disk, while settings several
    // times larger are written over an existing file.
    TEST_CASE(Write_GivenFullDisk_ReturnsFalseAndKeepsTheExistingFile)
    {
        const char* Directory = "unit tests/outputs/test_settings_full_disk";
        const std::string filename = std::string(Directory) + "/settings.xml";
        // Starting from an empty directory matters for the entry count further down: a file left
        // by an earlier run would upset it.
        bf::remove_all(Directory);
        bf::create_directories(Directory);
        file_test::write_file(filename, "previous contents");

        Dictionary dictionary;
        // The shortest line, for parameter0, takes 46 bytes with its indentation and line feed, so
        // 200 entries need at least 9200 bytes. That is far beyond the 1024 allowed below and also
        // beyond the 4096 checked at the end.
        for (int i = 0; i < 200; ++i)
            dictionary.insert("parameter" + to_string(i), i);

        SettingsFileWriter writer;
        bool result = true;
        {
            // The limit lasts as long as this object, so the inner block confines it to the one
            // write. The checks and the second write that follow must run without it.
            const file_test::FileSizeLimit limit(1024);
            result = writer.write(filename.c_str(), dictionary);
        }

        EXPECT_FALSE(result);
        EXPECT_EQ("previous contents", file_test::read_file(filename));
        // The settings file must be the sole entry: a failed write may not leave a partial or
        // temporary file beside it.
        EXPECT_EQ(1, std::distance(bf::directory_iterator(Directory), bf::directory_iterator()));

        // Without the limit the file is written whole, well past the limit.
        EXPECT_TRUE(writer.write(filename.c_str(), dictionary));
        // Proves that the dictionary really was too large for the limit, so the failure above was
        // not brought about by something else.
        EXPECT_TRUE(bf::file_size(filename) > 4 * 1024);
    }

    TEST_CASE(Write_GivenDictionaryWithNewlinesInParameters_WriteSettingsFileWithNewlinesInParameters)
    {
        const char* Filename = "unit tests/outputs/test_settings_settingsfilewithnewlinesinparameters.xml";

        Dictionary dictionary;
        dictionary.insert("a", "aa");
        dictionary.insert("b", "bb\nbb\nbb");

        SettingsFileWriter writer;
        writer.write(Filename, dictionary);

        const bool identical =
            compare_text_files("unit tests/inputs/test_settings_settingsfilewithnewlinesinparameters.xml", Filename);

        EXPECT_TRUE(identical);
    }
}

// Failures of the reader, and round trips of values the fixtures do not hold.
TEST_SUITE(Foundation_Utility_SettingsFile_RoundTrip)
{
    const char* SchemaFilename = "../../../schemas/settings.xsd";
    // Scratch file shared by the cases of this suite, each of which overwrites it before use.
    // Cases that use it must therefore not run at the same time.
    const char* Filename = "unit tests/outputs/test_settings_roundtrip.xml";

    // Adds a log held in memory and a dictionary that already has one entry, so that cases can
    // check both what was reported and what was left alone.
    struct Fixture
    {
        Logger              m_logger;
        StringLogTarget     m_log;
        SettingsFileReader  m_reader;
        Dictionary          m_dictionary;

        Fixture()
          : m_reader(m_logger)
        {
            m_logger.add_target(&m_log);
            // This entry shows whether reading preserves existing content, and it is the single
            // string that failed_cleanly() counts.
            m_dictionary.insert("kept", "value");
        }

        ~Fixture()
        {
            // Members are destroyed in reverse order, so m_log goes before m_logger. Removing the
            // target here keeps the logger from holding a pointer to a dead object in between.
            m_logger.remove_target(&m_log);
        }

        // Stores the text in the scratch file, then reads it into the fixture's dictionary on top
        // of what is already there. The schema can be replaced to test a missing one.
        bool read_text(const char* contents, const char* schema = "../../../schemas/settings.xsd")
        {
            file_test::write_file(Filename, contents);
            return m_reader.read(Filename, schema, m_dictionary);
        }

        // The dictionary holds only what the fixture put there, and the failure was logged.
        bool failed_cleanly() const
        {
            // If "x" had been stored before an error was met, the string count would be 2 instead
            // of 1. The file name must appear in the log so that a user can tell which settings
            // were rejected.
            return
                m_dictionary.strings().size() == 1 &&
                m_dictionary.dictionaries().empty() &&
                std::string(m_log.get_string()).find(Filename) != std::string::npos;
        }
    };

    TEST_CASE_F(Read_GivenCommentBeforeRoot_ReadsRootElement, Fixture)
    {
        const bool succeeded =
            read_text(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<!-- settings of a test -->\n"
                "<settings>\n"
                "    <parameter name=\"x\" value=\"1\" />\n"
                "</settings>\n");

        ASSERT_TRUE(succeeded);
        // The comment ahead of the root must not be taken for the root element, which would lose
        // "x".
        EXPECT_EQ("1", std::string(m_dictionary.strings().get("x")));
        EXPECT_EQ("value", std::string(m_dictionary.strings().get("kept")));
    }

    // The valid parameter comes before the unknown element on purpose: its value must not reach
    // the dictionary when a later element makes the read fail.
    TEST_CASE_F(Read_GivenUnknownElement_FailsAndLogsFile, Fixture)
    {
        const bool succeeded =
            read_text(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<settings>\n"
                "    <parameter name=\"x\" value=\"1\" />\n"
                "    <other />\n"
                "</settings>\n");

        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(failed_cleanly());
    }

    TEST_CASE_F(Read_GivenParameterWithoutName_FailsAndLogsFile, Fixture)
    {
        const bool succeeded =
            read_text(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<settings>\n"
                "    <parameter value=\"1\" />\n"
                "</settings>\n");

        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(failed_cleanly());
    }

    // The root element is never closed, so the error appears only at the end of the file, after a
    // complete parameter.
    TEST_CASE_F(Read_GivenMalformedXML_FailsAndLogsFile, Fixture)
    {
        const bool succeeded =
            read_text(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<settings>\n"
                "    <parameter name=\"x\" value=\"1\" />\n");

        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(failed_cleanly());
    }

    // The document itself is well formed; only the schema path differs from the other cases. A
    // schema that cannot be loaded must fail the read, not switch validation off.
    TEST_CASE_F(Read_GivenMissingSchema_Fails, Fixture)
    {
        const bool succeeded =
            read_text(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<settings>\n"
                "</settings>\n",
                "../../../schemas/no such schema.xsd");

        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(failed_cleanly());
    }

    TEST_CASE_F(Read_GivenMissingFile_FailsAndLogsFile, Fixture)
    {
        // The reader is called directly because read_text() would create the file. For the same
        // reason failed_cleanly() does not fit here: it looks for the scratch file's name in the
        // log.
        const bool succeeded =
            m_reader.read("unit tests/outputs/no such settings file.xml", SchemaFilename, m_dictionary);

        EXPECT_FALSE(succeeded);
        EXPECT_EQ(1, m_dictionary.size());
        EXPECT_TRUE(std::string(m_log.get_string()).find("no such settings file.xml") != std::string::npos);
    }

    // Each document would yield "x" if its document type were honoured.
    TEST_CASE_F(Read_GivenDocumentType_FailsBeforeExpandingOrFetchingAnything, Fixture)
    {
        // Both files sit next to the scratch document, where its relative references would find
        // them. A failed read can then not be put down to a missing file.
        file_test::write_file("unit tests/outputs/test_settings_secret.txt", "secret");
        file_test::write_file("unit tests/outputs/test_settings_entities.dtd", "<!ENTITY e \"external\">");

        const char* Documents[] =
        {
            // Nested internal entities: 10^5 copies of "ha".
            "<!DOCTYPE settings [\n"
            "  <!ENTITY a \"haha\">\n"
            "  <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
            "  <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
            "  <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
            "  <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
            "]>\n"
            "<settings><parameter name=\"x\" value=\"&e;\" /></settings>\n",

            // An external entity pulling in a local file.
            "<!DOCTYPE settings [ <!ENTITY e SYSTEM \"test_settings_secret.txt\"> ]>\n"
            "<settings><parameter name=\"x\">&e;</parameter></settings>\n",

            // An external subset declaring the entity.
            "<!DOCTYPE settings SYSTEM \"test_settings_entities.dtd\">\n"
            "<settings><parameter name=\"x\">&e;</parameter></settings>\n",

            // A bare document type.
            "<!DOCTYPE settings>\n"
            "<settings><parameter name=\"x\" value=\"1\" /></settings>\n"
        };

        for (const char* document : Documents)
        {
            // The log keeps growing over the loop. Remembering its length lets each document be
            // judged by its own messages; otherwise the refusal of the first would satisfy the
            // search for all later ones.
            const std::size_t logged_before = std::string(m_log.get_string()).size();

            // The temporary string lives until the end of the full expression, so the pointer
            // stays valid for the whole call.
            const bool succeeded =
                read_text((std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + document).c_str());

            const std::string logged = std::string(m_log.get_string()).substr(logged_before);
            EXPECT_FALSE(succeeded);
            EXPECT_TRUE(failed_cleanly());
            EXPECT_TRUE(logged.find("refusing document type declaration") != std::string::npos);
        }
    }

    TEST_CASE_F(Read_GivenSchemaOfOtherNamespace_FailsWithoutReadingIt, Fixture)
    {
        // A schema that would validate the document, were it read.
        file_test::write_file(
            "unit tests/outputs/test_settings_other.xsd",
            "<?xml version=\"1.0\"?>\n"
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:other\">\n"
            "    <xs:element name=\"other\" />\n"
            "</xs:schema>\n");

        const bool succeeded =
            read_text(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<settings xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
                "          xsi:schemaLocation=\"urn:other test_settings_other.xsd\">\n"
                "    <parameter name=\"x\" value=\"1\" />\n"
                "</settings>\n");

        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(failed_cleanly());
        // The message separates a refusal to load from an ordinary validation error, which would
        // also make the read fail. It quotes the location as the document spells it.
        EXPECT_TRUE(
            std::string(m_log.get_string()).find(
                "refusing to read external resource \"test_settings_other.xsd\"") != std::string::npos);
    }

    // Values that an XML writer or parser could easily change must come back identical, through
    // two levels of nesting.
    TEST_CASE_F(RoundTrip_PreservesEveryValue, Fixture)
    {
        Dictionary deeper;
        deeper.insert("empty", "");
        // The bytes are UTF-8: a two-byte letter and a three-byte currency sign. The space after
        // \xA9 also ends that escape, since C++ would take a following hexadecimal digit into it.
        deeper.insert("utf8", "caf\xC3\xA9 \xE2\x82\xAC");

        Dictionary sub;
        // The text already contains &amp; and must come back with those five characters. Without
        // escaping its ampersand, the parser would return a lone &.
        sub.insert("special", "<a href=\"x\">&amp;'</a>");
        sub.insert("multiline", "first <line>\n  second & \"line\"\n");
        // XML parsers turn a raw carriage return, alone or before a line feed, into a line feed,
        // and raw tabs or line breaks in an attribute into spaces. Such characters survive only
        // when written as character references.
        sub.insert("white space", "\ttab, cr\r, both\r\n");
        sub.insert("tab", "a\tb");
        sub.insert("carriage return", "a\rb");
        sub.insert("deeper", deeper);
        // A dictionary without content is still an entry, so it has to be written and read back
        // under its name.
        sub.insert("empty dictionary", Dictionary());

        Dictionary written;
        written.insert("number", 3.25);
        written.insert("a", "0");
        written.insert("sub", sub);

        SettingsFileWriter writer;
        ASSERT_TRUE(writer.write(Filename, written));

        // A fresh dictionary is needed because the fixture's own one holds "kept", which would
        // make the comparison fail.
        Dictionary read;
        ASSERT_TRUE(m_reader.read(Filename, SchemaFilename, read));

        EXPECT_TRUE(written == read);
    }

    // The names are chosen so that sorting them together would put "a" first. The value "b" must
    // nevertheless precede the dictionary, and the empty dictionary still gets an opening and a
    // closing tag.
    TEST_CASE(Write_GivenSubDictionaryNamedBeforeValues_WritesValuesFirst)
    {
        Dictionary dictionary;
        dictionary.insert("b", "1");
        dictionary.insert("a", Dictionary());

        SettingsFileWriter writer;
        writer.write(Filename, dictionary);

        const std::string contents = file_test::read_file(Filename);

        EXPECT_EQ(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<settings>\n"
            "    <parameter name=\"b\" value=\"1\" />\n"
            "    <parameters name=\"a\">\n"
            "    </parameters>\n"
            "</settings>\n",
            contents);
    }

    TEST_CASE(Write_GivenUncreatableFile_ReturnsFalse)
    {
        SettingsFileWriter writer;

        // The parent directory is absent, and the writer is expected to report that and not to
        // create it.
        EXPECT_FALSE(writer.write("unit tests/outputs/no such directory/settings.xml", Dictionary()));
    }

    TEST_CASE(Write_GivenUncreatableFileOrTargetThatIsNoRegularFile_SaysWhyAndLeavesTheTarget)
    {
        const std::string pipe = "unit tests/outputs/test_settings_pipe.xml";
        // mkfifo fails if the name exists, so a pipe left by an interrupted run has to go first.
        std::remove(pipe.c_str());
        // Opening a pipe for writing normally blocks until something reads from it. The writer
        // must therefore recognise the pipe before opening it, or this case would hang.
        ASSERT_EQ(0, mkfifo(pipe.c_str(), 0666));

        // The first two targets exist and are turned down for their kind, a pipe and a directory.
        // The third yields the system's own error text.
        const std::pair<std::string, const char*> cases[] =
        {
            { pipe, "it exists and is not a regular file" },
            { "unit tests/outputs", "it exists and is not a regular file" },
            { "unit tests/outputs/no such directory/settings.xml", "No such file or directory" }
        };

        for (const auto& c : cases)
        {
            std::string problem;
            EXPECT_FALSE(SettingsFileWriter().write(c.first.c_str(), Dictionary(), &problem));
            EXPECT_EQ(c.second, problem);
        }

        // The pipe must still be a pipe: replacing it with a new regular file would also count as
        // damaging the target.
        EXPECT_TRUE(bf::status(pipe).type() == bf::fifo_file);
        std::remove(pipe.c_str());
    }
}
