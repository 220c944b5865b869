/*
 * Reads an XML file with Xerces-C and copies its DOM into a plain tree of XMLNode values that
 * tests can search without touching the parser. The copy is what lets the result outlive the
 * parser, which owns the DOM and is destroyed before parse_xml_file returns. An error handler
 * keeps the first message, and a message of any kind makes the parse fail, even when the parser
 * could carry on.
 */
#include "renderer/meta/tests/xmltestutils.h"

#include "foundation/utility/xercesc.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <cstddef>
#include <memory>

namespace renderer {
namespace xml_test {

bool XMLNode::has_attribute(const std::string& name) const
{
    return m_attributes.count(name) > 0;
}

std::string XMLNode::attribute(const std::string& name) const
{
    // A missing attribute and an empty one both give an empty string; has_attribute tells them
    // apart.
    const auto i = m_attributes.find(name);
    return i != m_attributes.end() ? i->second : std::string();
}

std::vector<const XMLNode*> XMLNode::find_all(const std::string& name) const
{
    // The pointers lead into the m_children vectors of this tree, so they hold only while the tree
    // is alive and unchanged.
    std::vector<const XMLNode*> nodes;
    collect(name, nodes);
    return nodes;
}

const XMLNode* XMLNode::find(const std::string& name, const std::string& attribute_name, const std::string& value) const
{
    for (const XMLNode* node : find_all(name))
    {
        // Searching for an empty value also matches elements that lack the attribute.
        if (node->attribute(attribute_name) == value)
            return node;
    }

    return nullptr;
}

void XMLNode::collect(const std::string& name, std::vector<const XMLNode*>& nodes) const
{
    for (const XMLNode& child : m_children)
    {
        // Adding the child before descending into it gives document order: in
        // <a><c><c/></c><c/></a> the outer c comes first, then the one inside it, then its
        // sibling. The node that the search starts from is never tested itself.
        if (child.m_name == name)
            nodes.push_back(&child);

        child.collect(name, nodes);
    }
}

namespace
{
    struct FirstErrorHandler
      : public xercesc::HandlerBase
    {
        std::string m_message;

        void error(const xercesc::SAXParseException& e) override
        {
            // Returning lets the parser go on; the recorded message still fails the parse at the
            // end.
            record(e);
        }

        void fatalError(const xercesc::SAXParseException& e) override
        {
            // Recorded before the throw, because parse_xml_file catches the exception without
            // reading it.
            record(e);
            throw e;
        }

        void record(const xercesc::SAXParseException& e)
        {
            if (m_message.empty())
                m_message = "line " + std::to_string(e.getLineNumber()) + ": " + foundation::transcode(e.getMessage());
        }
    };

    // Expects a fresh node, since children and text are appended to what it holds.
    void build(const xercesc::DOMElement* element, XMLNode& node)
    {
        node.m_name = foundation::transcode(element->getTagName());

        const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        {
            const xercesc::DOMNode* attribute = attributes->item(i);
            node.m_attributes[foundation::transcode(attribute->getNodeName())] =
                foundation::transcode(attribute->getNodeValue());
        }

        // Only direct text is joined: <a>x<b>y</b>z</a> gives "xz" for a and "y" for b. Comments
        // and processing instructions are skipped.
        for (const xercesc::DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling())
        {
            if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            {
                node.m_children.emplace_back();
                // The reference to the new child stays valid during the recursion, which grows the
                // child's own vector and not this one.
                build(static_cast<const xercesc::DOMElement*>(child), node.m_children.back());
            }
            else if (child->getNodeType() == xercesc::DOMNode::TEXT_NODE ||
                     child->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE)
                node.m_text += foundation::transcode(child->getNodeValue());
        }
    }
}

bool parse_xml_file(const std::string& filename, XMLNode& root, std::string& error)
{
    // Declared first so that it is destroyed last: the parser and the transcoding below need
    // Xerces-C initialized.
    const foundation::XercesCContext context;
    if (!context.is_initialized())
    {
        error = "xerces-c could not be initialized";
        return false;
    }

    // Lives outside the inner block because the parser holds a pointer to it and its message is
    // read after the parser is gone.
    FirstErrorHandler error_handler;
    bool success = false;

    {
        const std::unique_ptr<xercesc::XercesDOMParser> parser = foundation::create_restricted_dom_parser();
        parser->setValidationScheme(xercesc::XercesDOMParser::Val_Never);
        parser->setErrorHandler(&error_handler);

        try
        {
            parser->parse(filename.c_str());

            const xercesc::DOMDocument* document = parser->getDocument();
            const xercesc::DOMElement* element = document != nullptr ? document->getDocumentElement() : nullptr;

            // A recoverable error can leave a usable document, but it counts as a failure and root
            // is then left as it was.
            if (error_handler.m_message.empty() && element != nullptr)
            {
                root = XMLNode();
                build(element, root);
                success = true;
            }
        }
        catch (const xercesc::SAXException&)
        {
        }
        catch (const xercesc::XMLException& e)
        {
            // These exceptions bypass the handler, so their message has to be stored here; it
            // carries no line number.
            error_handler.m_message = foundation::transcode(e.getMessage());
        }
    }

    // Empty after a success. The fallback text covers a parse that gave neither a message nor an
    // element.
    error = error_handler.m_message.empty() && !success ? "no root element" : error_handler.m_message;
    return success;
}

}   // namespace xml_test
}   // namespace renderer
