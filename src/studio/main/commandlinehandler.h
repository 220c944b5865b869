#pragma once

#include "shared/application/commandlinehandlerbase.h"

#include "foundation/utility/commandlineparser/valueoptionhandler.h"

#include <string>

namespace lanterrow { namespace shared { class SuperLogger; } }

namespace lanterrow {
namespace studio {

//
// The command line of the application: at most one project file and "--render" with a
// configuration name. Problems are never reported: the application starts regardless.
// Only "--help" acts, ending the process after the usage text. Main thread, at start-up.
//

class CommandLineHandler
  : public shared::CommandLineHandlerBase
{
  public:
    foundation::ValueOptionHandler<std::string> m_filename;
    foundation::ValueOptionHandler<std::string> m_render;

    CommandLineHandler();

    void parse(const int argc, char* argv[]);

  private:
    void print_program_usage(const char* executable_name, shared::SuperLogger& logger) const override;
};

}   // namespace studio
}   // namespace lanterrow
