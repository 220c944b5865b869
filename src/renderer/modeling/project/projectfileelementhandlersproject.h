/*
 * Reads the top level of a project file: the project element and its search paths, whose text is
 * collected by one handler and added to the project by its parent.
 */
#pragma once

#include "renderer/modeling/project/projectfileelementhandlerbase.h"

#include <string>

//
// The handlers of <project> and <search_paths> with its <search_path>.
//

namespace renderer {
namespace project_file {

class SearchPathElementHandler
  : public TextElementHandler
{
  public:
    using TextElementHandler::TextElementHandler;

    // Trims the ends and keeps inner blanks: " my textures " gives "my textures".
    std::string get_path() const
    {
        return foundation::trim_both(get_text(), foundation::Blanks);
    }
};

class SearchPathsElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
};

class ProjectElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    void start_element(const xercesc::Attributes& attrs) override;
    // The project receives its scene here, when <scene> ends, and not while the scene's children
    // are still being parsed.
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
};

}   // namespace project_file
}   // namespace renderer
