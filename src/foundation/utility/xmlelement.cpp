/*
 * Writes one XML element through stdio and provides the escaping and checking of its text.
 * Attributes gathered beforehand come out, escaped, when write() emits the opening tag, and the
 * content type given there decides what close() prints later. As the indenter is shared, child
 * elements must be closed before their parent. Writing escapes attribute values but does not
 * validate them: that is the separate job of is_valid_xml_text().
 */
#include "foundation/utility/xmlelement.h"

#include "foundation/utility/indenter.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <cstdint>

namespace foundation
{

XMLElement::XMLElement(const std::string& name, std::FILE* file, Indenter& indenter)
  : m_name(name)
  , m_file(file)
  , m_indenter(indenter)
  , m_opened(false)
  , m_content_type(NoContent)
{
}

XMLElement::~XMLElement()
{
    // Prints nothing after an explicit close(), which clears m_opened.
    close();
}

void XMLElement::write(const ContentType content_type)
{
    std::fprintf(m_file, "%s<%s", m_indenter.c_str(), m_name.c_str());

    for (const auto& attribute : m_attributes)
    {
        std::fprintf(m_file, " %s=\"%s\"",
            attribute.first.c_str(),
            escape_xml_attribute(attribute.second).c_str());
    }

    switch (content_type)
    {
      // m_opened stays false, so a later close() adds no closing tag.
      case NoContent:
        std::fputs(" />\n", m_file);
        break;

      case ElementContent:
        std::fputs(">\n", m_file);
        ++m_indenter;
        m_opened = true;
        break;

      case TextContent:
        std::fputs(">", m_file);
        m_opened = true;
        break;
    }

    m_content_type = content_type;
}

void XMLElement::close()
{
    if (!m_opened)
        return;

    if (m_content_type == ElementContent)
    {
        // Undoes the increment of write() before printing, so that the closing tag lines up with
        // the opening one.
        --m_indenter;
        std::fprintf(m_file, "%s</%s>\n", m_indenter.c_str(), m_name.c_str());
    }
    else std::fprintf(m_file, "</%s>\n", m_name.c_str());

    m_opened = false;
}

std::string escape_xml_text(const std::string& text)
{
    // Carriage returns come last: replaced earlier, the ampersand of "&#13;" would itself be
    // escaped.
    return replace(replace_special_xml_characters(text), "\r", "&#13;");
}

std::string escape_xml_attribute(const std::string& value)
{
    return replace(replace(escape_xml_text(value), "\t", "&#9;"), "\n", "&#10;");
}

bool is_valid_xml_text(const std::string& text)
{
    const std::size_t size = text.size();

    for (std::size_t i = 0; i < size; )
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);

        if (lead < 0x80)
        {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                return false;

            ++i;
            continue;
        }

        std::size_t length;
        std::uint32_t code_point;
        std::uint32_t min_code_point;

        // The lead byte's high bits give the sequence length, its low bits the start of the code
        // point. A stray continuation byte, such as 0x80, matches no case.
        if ((lead & 0xE0) == 0xC0)      { length = 2; code_point = lead & 0x1F; min_code_point = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { length = 3; code_point = lead & 0x0F; min_code_point = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { length = 4; code_point = lead & 0x07; min_code_point = 0x10000; }
        else return false;

        // Refuses a sequence cut off by the end of the text before its bytes are read; i < size
        // keeps the subtraction from wrapping.
        if (size - i < length)
            return false;

        for (std::size_t k = 1; k < length; ++k)
        {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);

            if ((c & 0xC0) != 0x80)
                return false;

            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82, then 0x20AC.
            code_point = (code_point << 6) | (c & 0x3F);
        }

        // Overlong forms, surrogates, the two non-characters and values past Unicode.
        if (code_point < min_code_point ||
            (code_point >= 0xD800 && code_point <= 0xDFFF) ||
            code_point == 0xFFFE || code_point == 0xFFFF ||
            code_point > 0x10FFFF)
            return false;

        i += length;
    }

    return true;
}

}   // namespace foundation
