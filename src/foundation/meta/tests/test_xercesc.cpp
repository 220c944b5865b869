/*
 * Checks that the reader from create_restricted_sax2_reader() validates against the schema it was
 * given, while refusing document type declarations and schemas that a document names. Fixture sets
 * up the library, the reader and one handler that serves for both content and errors. Its parse()
 * writes the document to a file, runs the reader over it and reports whether an exception ended
 * the parse. The tests then read the count and messages left in the handler, which describe the
 * latest parse only.
 */
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/test.h"
#include "foundation/utility/xercesc.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstddef>
#include <memory>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_XercesC_RestrictedSAX2Reader)
{
    const char* Filename = "unit tests/outputs/test_xercesc.xml";

    // Counts elements and keeps the messages of errors and fatal errors.
    struct RecordingHandler
      : public xercesc::DefaultHandler
    {
        std::size_t m_element_count = 0;
        std::string m_errors;
        std::string m_fatal_errors;

        void clear()
        {
            m_element_count = 0;
            m_errors.clear();
            m_fatal_errors.clear();
        }

        void startElement(const XMLCh*, const XMLCh*, const XMLCh*, const xercesc::Attributes&) override
        {
            ++m_element_count;
        }

        // Validity errors are recorded without throwing, so the parse goes on and Fixture::parse()
        // can still return false; tests must look at m_errors to see them.
        void error(const xercesc::SAXParseException& e) override
        {
            m_errors += transcode(e.getMessage()) + "\n";
        }

        // Replaces the inherited version, which throws. As this one returns, an exception that
        // Fixture::parse() catches was not thrown here.
        void fatalError(const xercesc::SAXParseException& e) override
        {
            m_fatal_errors += transcode(e.getMessage()) + "\n";
        }
    };

    // Destroyed in reverse order: the handler, the reader, then the library context.
    struct Fixture
    {
        // Comes first so that the library is initialised before the reader is created in the
        // initialiser list.
        XercesCContext                          m_context;
        std::unique_ptr<xercesc::SAX2XMLReader> m_reader;
        RecordingHandler                        m_handler;

        // Validated against the settings schema, as the project reader validates against its own.
        Fixture()
          : m_reader(create_restricted_sax2_reader())
        {
            const std::basic_string<XMLCh> schema = transcode("../../../schemas/settings.xsd");
            // Schema processing in Xerces needs namespace processing, so both are switched on
            // along with validation.
            m_reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
            m_reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, true);
            m_reader->setFeature(xercesc::XMLUni::fgXercesSchema, true);
            // The no-namespace location applies because the settings element belongs to no
            // namespace. The property is passed as a void pointer, hence the cast.
            m_reader->setProperty(
                xercesc::XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation,
                const_cast<XMLCh*>(schema.c_str()));
            m_reader->setContentHandler(&m_handler);
            m_reader->setErrorHandler(&m_handler);
        }

        // Parses the document; true when the parse ended with an exception.
        bool parse(const char* document)
        {
            m_handler.clear();
            // The XML declaration is added here, so documents passed in must not bring their own.
            file_test::write_file(Filename, std::string("<?xml version=\"1.0\"?>\n") + document);

            try
            {
                m_reader->parse(Filename);
                return false;
            }
            catch (const xercesc::SAXParseException&)
            {
                return true;
            }
        }
    };

    TEST_CASE_F(Parse_GivenDocumentType_RefusesItBeforeAnyElement, Fixture)
    {
        // Expanded, b would hold "ha" eight times, 16 characters; the declaration must be refused
        // before any element could use it.
        const bool thrown =
            parse(
                "<!DOCTYPE settings [ <!ENTITY a \"ha\"> <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"> ]>\n"
                "<settings><parameter name=\"x\" value=\"&b;\" /></settings>\n");

        EXPECT_TRUE(thrown);
        EXPECT_EQ(0, m_handler.m_element_count);
        EXPECT_EQ("refusing document type declaration: this file must not have one\n", m_handler.m_fatal_errors);

        // The reader serves the next document normally.
        EXPECT_FALSE(parse("<settings><parameter name=\"x\" value=\"1\" /></settings>\n"));
        EXPECT_EQ(2, m_handler.m_element_count);
        EXPECT_EQ("", m_handler.m_errors + m_handler.m_fatal_errors);
    }

    TEST_CASE_F(Parse_ReadsItsOwnSchemaOnly, Fixture)
    {
        // The schema is read: an element it does not know is an error.
        EXPECT_FALSE(parse("<settings><other /></settings>\n"));
        EXPECT_FALSE(m_handler.m_errors.empty());

        // A schema named by the document is not.
        file_test::write_file(
            "unit tests/outputs/test_xercesc_other.xsd",
            "<?xml version=\"1.0\"?>\n"
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:other\">\n"
            "    <xs:element name=\"other\" />\n"
            "</xs:schema>\n");

        // schemaLocation pairs a namespace with a location, here urn:other with the file just
        // written, so the refusal can't be put down to a missing file.
        const bool thrown =
            parse(
                "<settings xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
                "          xsi:schemaLocation=\"urn:other test_xercesc_other.xsd\" />\n");

        EXPECT_TRUE(thrown);
        EXPECT_EQ("refusing to read external resource \"test_xercesc_other.xsd\"\n", m_handler.m_fatal_errors);
    }
}
