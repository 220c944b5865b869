/*
 * Checks the order in which SAX2ContentHandler calls element handlers, by comparing a text journal
 * with the expected one. The parse helper writes a document to disk, registers factories for
 * "list" and "item", and runs a Xerces reader over the file. Handlers from both factories append
 * to one shared string, so its order is the order of the calls.
 */
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/sax2contenthandler.h"
#include "foundation/utility/test.h"
#include "foundation/utility/xercesc.h"

#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstddef>
#include <memory>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_SAX2ContentHandler)
{
    const char* Filename = "unit tests/outputs/test_sax2contenthandler.xml";

    enum ElementID { ElementList, ElementItem };

    // Every handler writes what it hears into one journal, named by its "name" attribute.
    struct Handler
      : public ElementHandlerBase<ElementID>
    {
        // Held by reference, so the string must outlive the handler.
        std::string&    m_journal;
        std::string     m_name;

        explicit Handler(std::string& journal)
          : m_journal(journal)
        {
        }

        void start_element(const xercesc::Attributes& attrs) override
        {
            // Kept in a member because end_element receives no attributes and the parent reads the
            // name later, in end_child_element.
            m_name = get_value(attrs, "name", "(none)");
            m_journal += "start " + m_name + "; ";
        }

        void end_element() override
        {
            m_journal += "end " + m_name + "; ";
        }

        void start_child_element(const ElementID element, IElementHandler<ElementID>* handler) override
        {
            // The child's start_element has not run yet, so its name is still empty and cannot be
            // logged here.
            m_journal += m_name + " hears of a child; ";
        }

        void end_child_element(const ElementID element, IElementHandler<ElementID>* handler) override
        {
            // The cast holds because both registered factories create only Handler objects; a
            // factory making another type would break it.
            m_journal += m_name + " takes " + static_cast<Handler*>(handler)->m_name + "; ";
        }
    };

    struct Factory
      : public IElementHandlerFactory<ElementID>
    {
        std::string& m_journal;

        explicit Factory(std::string& journal)
          : m_journal(journal)
        {
        }

        std::unique_ptr<IElementHandler<ElementID>> create() override
        {
            return std::unique_ptr<IElementHandler<ElementID>>(new Handler(m_journal));
        }
    };

    // The journal of a parse of the document, then the stack size.
    std::string parse(const char* document)
    {
        file_test::write_file(Filename, document);

        // Declared before content_handler so that it is destroyed after the factories, which refer
        // to it.
        std::string journal;
        const XercesCContext context;
        SAX2ContentHandler<ElementID> content_handler;
        content_handler.register_factory("list", ElementList, std::unique_ptr<Factory>(new Factory(journal)));
        content_handler.register_factory("item", ElementItem, std::unique_ptr<Factory>(new Factory(journal)));

        {
            // The reader is given a plain pointer to content_handler; this block ends the reader
            // while that object and the Xerces context still exist.
            const std::unique_ptr<xercesc::SAX2XMLReader> reader = create_restricted_sax2_reader();
            // With namespaces on, the reader reports local names apart from prefixes, which the
            // "p:item" case relies on.
            reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
            reader->setContentHandler(&content_handler);
            reader->parse(Filename);
        }

        return journal + "stack " + std::to_string(content_handler.get_handler_stack_size());
    }

    TEST_CASE(Parse_ParentsHearOfEachChildBeforeItStartsAndTakeItAfterItEnds)
    {
        EXPECT_EQ(
            "start l; l hears of a child; start a; end a; l takes a; "
            "l hears of a child; start (none); end (none); l takes (none); end l; stack 1",
            parse("<list name=\"l\"><item name=\"a\" /><item /></list>"));
    }

    TEST_CASE(Parse_UnknownElementsAreDroppedWithWhatTheirKnownChildrenBuilt)
    {
        // The second item stands inside an unknown element: it is built, but its parent
        // is a handler that does nothing, so the list never hears of it.
        EXPECT_EQ(
            "start l; l hears of a child; start a; end a; l takes a; start b; end b; end l; stack 1",
            parse("<list name=\"l\"><item name=\"a\" /><other name=\"o\"><item name=\"b\" /></other></list>"));
    }

    TEST_CASE(Parse_RecognisesElementsByTheirLocalName)
    {
        EXPECT_EQ(
            "start l; l hears of a child; start a; end a; l takes a; end l; stack 1",
            parse("<p:list xmlns:p=\"urn:p\" name=\"l\"><p:item name=\"a\" /></p:list>"));
    }

    // The name " l " gives "start " + " l " + "; ", hence the doubled blank. An empty name adds
    // nothing, whereas an absent one would give "(none)".
    TEST_CASE(GetValue_KeepsBlanksAndTellsAnEmptyValueFromAnAbsentOne)
    {
        EXPECT_EQ(
            "start  l ; end  l ; stack 1",
            parse("<list name=\" l \" />"));
        EXPECT_EQ(
            "start ; end ; stack 1",
            parse("<list name=\"\" />"));
    }
}
