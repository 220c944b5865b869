#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class ContentHandler;
XERCES_CPP_NAMESPACE_END

namespace renderer { class EventCounters; }
namespace renderer { class ExpansionBudget; }
namespace renderer { class Project; }

namespace renderer
{

//
// What the element handlers of one project file parse share: the project being filled,
// the reader's option bits (ProjectFileReader::Options) and the load's event counters,
// with what messages need to name the place of a problem. Used by the project file
// reader only.
//

struct ParseContext
{
    Project&                    m_project;
    const int                   m_options;
    EventCounters&              m_event_counters;

    // What the objects and shader groups of an archive charge; null outside expansions.
    ExpansionBudget*            m_expansion_budget;

    // The project file as the reader was given it.
    const std::string           m_filepath;

    // The line of the latest element start or end.
    std::size_t                 m_line;

    // The entities whose elements enclose the current one, innermost last, such as
    // color "red".
    std::vector<std::string>    m_entities;

    // The names of the entities whose elements enclose the current one, the scene's
    // included, outermost first: the path of what the current element defines.
    std::vector<std::string>    m_entity_names;

    ParseContext(
        Project&                project,
        const int               options,
        EventCounters&          event_counters,
        ExpansionBudget*        expansion_budget,
        const std::string&      filepath);

    // Logs at error level, prefixed with the file and the line, and counts one error.
    void signal_error(const std::size_t line, const std::string& message);

    // The same, naming the innermost enclosing entity too, for messages that do not.
    void signal_element_error(const std::size_t line, const std::string& message);
};

// The content handler that builds the project of the context from the parse events.
std::unique_ptr<xercesc::ContentHandler> create_project_file_content_handler(ParseContext& context);

}   // namespace renderer
