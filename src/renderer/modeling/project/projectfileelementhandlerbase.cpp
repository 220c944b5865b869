#include "renderer/modeling/project/projectfileelementhandlerbase.h"

#include "foundation/platform/snprintf.h"

#include <cstdarg>
#include <cstdlib>

using namespace foundation;

namespace renderer {
namespace project_file {

std::string format_message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = nullptr;
    const int length = portable_vasprintf(&text, format, args);
    va_end(args);

    std::string result = length >= 0 && text != nullptr ? std::string(text, length) : std::string(format);
    std::free(text);
    return result;
}

std::string describe_missing_parameter(const char* name, const ParamArray& params)
{
    std::vector<std::string> given;
    for (const auto& value : params.strings())
        given.emplace_back(value.key());

    return format_message("required parameter \"%s\" missing%s.", name, but_was_given(find_closest(name, given)).c_str());
}

//
// <parameter>, <parameters> and the elements that take them.
//

void ParameterElementHandler::start_element(const xercesc::Attributes& attrs)
{
    TextElementHandler::start_element(attrs);
    m_name = get_value(attrs, "name");
    m_value = get_value(attrs, "value");
}

void ParameterElementHandler::end_element()
{
    // The text is an alternative to the value attribute, kept as it stands.
    const std::string text = get_text();
    if (text.empty())
        return;

    if (!m_value.empty())
        signal_element_error("while defining <parameter> element: value specified multiple times.");
    else m_value = text;
}

void ParametersElementHandler::start_element(const xercesc::Attributes& attrs)
{
    ParametrizedElementHandler::start_element(attrs);
    m_name = get_value(attrs, "name");
}

void ParametrizedElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    switch (element)
    {
      case ElementParameter:
        {
            // Parameter paths skip empty names, but in a file an empty part of a
            // dotted name is a mistake: "a..b" or ".a" is refused like ".".
            const ParameterElementHandler* child = static_cast<ParameterElementHandler*>(handler);
            const std::string& name = child->get_name();
            if (!has_no_empty_part(name))
            {
                m_context.signal_element_error(
                    child->get_line(),
                    format_message(
                        "while defining <parameter> element: invalid name \"%s\", which has an empty part.",
                        name.c_str()));
            }
            else m_params.insert_path(name.c_str(), child->get_value_text());
        }
        break;

      case ElementParameters:
        {
            // Not split at dots; replaces a set of the same name whole.
            const ParametersElementHandler* child = static_cast<ParametersElementHandler*>(handler);
            m_params.dictionaries().insert(child->get_name().c_str(), child->get_parameters());
        }
        break;

      default:
        break;
    }
}

}   // namespace project_file
}   // namespace renderer
