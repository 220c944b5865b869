#include "foundation/utility/xmlelement.h"

#include "foundation/utility/indenter.h"
#include "foundation/utility/string.h"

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
        --m_indenter;
        std::fprintf(m_file, "%s</%s>\n", m_indenter.c_str(), m_name.c_str());
    }
    else std::fprintf(m_file, "</%s>\n", m_name.c_str());

    m_opened = false;
}

std::string escape_xml_text(const std::string& text)
{
    return replace(replace_special_xml_characters(text), "\r", "&#13;");
}

std::string escape_xml_attribute(const std::string& value)
{
    return replace(replace(escape_xml_text(value), "\t", "&#9;"), "\n", "&#10;");
}

}   // namespace foundation
