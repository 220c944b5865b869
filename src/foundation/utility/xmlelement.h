#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/tostring.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace foundation { class Indenter; }

namespace foundation
{

//
// One XML element being written, at the indentation of an indenter shared by
// all elements of the document. Attribute values are escaped so that they read
// back as written; names are not.
//

class XMLElement
  : public NonCopyable
{
  public:
    enum ContentType
    {
        NoContent       = 0,    // self-closing element
        ElementContent  = 1,    // child elements follow on their own lines
        TextContent     = 2     // text follows right after the opening tag
    };

    XMLElement(const std::string& name, std::FILE* file, Indenter& indenter);

    // Closes the element.
    ~XMLElement();

    // Attributes are written in the order added.
    template <typename T>
    void add_attribute(const std::string& name, const T& value)
    {
        m_attributes.emplace_back(name, to_string(value));
    }

    // Writes the opening tag; ElementContent indents what follows one level deeper.
    void write(const ContentType content_type);

    // Writes the closing tag of an element opened with content; does nothing otherwise.
    void close();

  private:
    const std::string                                   m_name;
    std::FILE*                                          m_file;
    Indenter&                                           m_indenter;
    std::vector<std::pair<std::string, std::string>>    m_attributes;
    bool                                                m_opened;
    ContentType                                         m_content_type;
};

// Escapes text written as element content: the characters special to XML, and
// carriage returns, which a parser would turn into line feeds.
std::string escape_xml_text(const std::string& text);

// Escapes an attribute value the same way, and also its tabs and line feeds,
// which a parser would turn into blanks.
std::string escape_xml_attribute(const std::string& value);

// True when the text is UTF-8 made only of characters an XML 1.0 document can hold:
// no other control character than tab, line feed and carriage return, no surrogate,
// no U+FFFE or U+FFFF. Escaping cannot carry the others.
bool is_valid_xml_text(const std::string& text);

}   // namespace foundation
