/*
 * Fills in the project itself: its search paths, its format revision and its scene. The revision
 * is handled at the opening tag, before any child is parsed, and the scene is handed over when its
 * element ends. Search paths are added one by one as their elements close, in document order, so
 * they must come before the scene if its plug-ins are to be found through them.
 */
#include "renderer/modeling/project/projectfileelementhandlersproject.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/projectfileelementhandlersscene.h"
#include "renderer/modeling/project/projectfilereader.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <cstddef>

using namespace foundation;

namespace renderer {
namespace project_file {

//
// <search_paths>.
//

void SearchPathsElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    // The option is one bit of a mask: when it is set, the paths in the file are parsed but not
    // added to the project.
    if (element != ElementSearchPath || (m_context.m_options & ProjectFileReader::OmitSearchPaths) != 0)
        return;

    // The text comes back trimmed, so an element holding nothing but blanks gives an empty string
    // and is skipped below.
    const std::string path = static_cast<SearchPathElementHandler*>(handler)->get_path();
    if (!path.empty())
        project().search_paths().push_back_explicit_path(path.c_str());
}

//
// <project>.
//

void ProjectElementHandler::start_element(const xercesc::Attributes& attrs)
{
    // A project without the attribute is treated as revision 2.
    const std::string text = get_value(attrs, "format_revision", "2");

    std::size_t format_revision;
    try
    {
        format_revision = from_string<std::size_t>(text);
    }
    catch (const ExceptionStringConversionError&)
    {
        // Only a file read without the schema can get here.
        signal_error(format_message("while defining <project> element: invalid format revision \"%s\".", text.c_str()));
        // The project keeps the revision it had before this element.
        return;
    }

    // A newer revision is not an error: it is logged, counted as a warning and then recorded like
    // any other. A revision equal to the current one passes silently.
    if (format_revision > Project::CurrentFormatRevision)
    {
        LOG_WARNING(
            global_logger(),
            "this project was created with a newer version of lanterrow; "
            "it may fail to load or render properly with this version.");
        m_context.m_event_counters.signal_warning();
    }

    m_context.m_project.set_format_revision(format_revision);
}

void ProjectElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    if (element == ElementScene)
        m_context.m_project.set_scene(static_cast<SceneElementHandler*>(handler)->take_scene());
}

}   // namespace project_file
}   // namespace renderer
