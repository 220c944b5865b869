/*
 * Loads a settings file into a Dictionary in two stages: Xerces-C++ parses and validates the file
 * into a DOM tree, then a recursive walk turns that tree into nested string and dictionary
 * entries. Errors reach the logger through two routes, the error handler during parsing and the
 * catch blocks for thrown exceptions. The caller's dictionary is touched only in the last step,
 * once parsing, validation and the walk have succeeded.
 */
#include "foundation/utility/settings/settingsfilereader.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log.h"
#include "foundation/utility/xercesc.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <memory>
#include <string>

namespace foundation
{

namespace
{
    std::string get_attribute(const xercesc::DOMElement* element, const char* name)
    {
        return transcode(element->getAttribute(transcode(name).c_str()));
    }

    // Recurses once per nesting level, so the depth of the result follows that of the file.
    // Elements of other names are skipped along with their children.
    void build_dictionary(const xercesc::DOMNode* node, Dictionary& dictionary)
    {
        for (const xercesc::DOMNode* child = node->getFirstChild();
             child != nullptr;
             child = child->getNextSibling())
        {
            // The indentation between elements shows up in the tree as text nodes, and comments as
            // nodes too; the cast below is valid for elements only.
            if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
                continue;

            const xercesc::DOMElement* element = static_cast<const xercesc::DOMElement*>(child);
            const std::string element_name = transcode(element->getNodeName());

            if (element_name == "parameters")
            {
                Dictionary sub_dictionary;
                build_dictionary(element, sub_dictionary);
                dictionary.dictionaries().insert(get_attribute(element, "name"), sub_dictionary);
            }
            else if (element_name == "parameter")
            {
                // Testing for the attribute, rather than for an empty result, keeps value="" an
                // empty string instead of falling back to the element's text.
                const std::string value =
                    element->hasAttribute(transcode("value").c_str())
                        ? get_attribute(element, "value")
                        : transcode(element->getTextContent());

                dictionary.strings().insert(get_attribute(element, "name").c_str(), value.c_str());
            }
        }
    }
}

SettingsFileReader::SettingsFileReader(Logger& logger)
  : m_logger(logger)
{
}

bool SettingsFileReader::read(
    const char*     settings_filename,
    const char*     schema_filename,
    Dictionary&     dictionary)
{
    // Declared before the parser so that it is destroyed after it: Xerces-C++ objects must be gone
    // before the library is terminated.
    const XercesCContext xerces_context(m_logger);
    if (!xerces_context.is_initialized())
        return false;

    // Settings files have no document type: the parser refuses one, and every
    // external resource but the schema.
    const std::unique_ptr<xercesc::XercesDOMParser> parser = create_restricted_dom_parser();
    // Schema validation in Xerces-C++ needs namespace processing switched on as well. The schema
    // is set as the one for elements without a namespace, which is how settings files are written.
    parser->setValidationScheme(xercesc::XercesDOMParser::Val_Always);
    parser->setDoNamespaces(true);
    parser->setDoSchema(true);
    parser->setExternalNoNamespaceSchemaLocation(schema_filename);

    ErrorLogger error_logger(m_logger, settings_filename);
    parser->setErrorHandler(&error_logger);

    // The three exception types caught below have no common base class in Xerces-C++, hence one
    // handler for each.
    try
    {
        parser->parse(settings_filename);
    }
    catch (const xercesc::SAXException&)
    {
        // A refusal, already reported through the error logger.
        return false;
    }
    catch (const xercesc::XMLException& e)
    {
        LOG_ERROR(m_logger, "while reading %s: %s.", settings_filename, transcode(e.getMessage()).c_str());
        return false;
    }
    catch (const xercesc::DOMException& e)
    {
        LOG_ERROR(m_logger, "while reading %s: %s.", settings_filename, transcode(e.getMessage()).c_str());
        return false;
    }

    // A warning fails the read as an error does.
    if (error_logger.get_warning_count() > 0 ||
        error_logger.get_error_count() > 0 ||
        error_logger.get_fatal_error_count() > 0)
        return false;

    // The root element, not the first node: comments may precede it.
    const xercesc::DOMDocument* document = parser->getDocument();
    const xercesc::DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr)
    {
        LOG_ERROR(m_logger, "while reading %s: the file has no root element.", settings_filename);
        return false;
    }

    // Build aside so that the dictionary is untouched should anything fail.
    Dictionary result;
    build_dictionary(root, result);

    // Only the top level is walked here: a sub-dictionary goes in whole, and is not combined entry
    // by entry with one already under that key.
    for (const auto& entry : result.strings())
        dictionary.strings().insert(entry.key(), entry.value());

    for (const auto& entry : result.dictionaries())
        dictionary.dictionaries().insert(entry.key(), entry.value());

    return true;
}

}   // namespace foundation
