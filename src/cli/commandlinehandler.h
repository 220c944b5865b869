#pragma once

#include "shared/application/commandlinehandlerbase.h"

#include <memory>
#include <string>
#include <vector>

namespace lanterrow { namespace shared { class SuperLogger; } }

namespace lanterrow {
namespace cli {

//
// The command line of lanterrow-render: the project to render, the image to write,
// the configuration and overrides of its parameters and of the frame's resolution,
// then the common options. After parse() and apply(), check() reads the program's own
// options once and reports what they got wrong; the accessors give what was asked. For
// the main thread at start-up.
//

class CommandLineHandler
  : public shared::CommandLineHandlerBase
{
  public:
    struct ParameterOverride
    {
        std::string     m_path;     // dotted, as in the project file's nested parameters
        std::string     m_value;
    };

    CommandLineHandler();
    ~CommandLineHandler() override;

    // True when no argument but common options was given: nothing is to be rendered.
    bool is_informational() const;

    // Logs every problem as an error; false when there was one.
    bool check(shared::SuperLogger& logger);

    std::string get_project() const;
    std::string get_output() const;
    std::string get_configuration() const;

    // Empty when not given.
    std::string get_thread_count() const;

    // "W H", the frame parameter's form of "WxH"; empty when not given. Valid after
    // check() succeeded.
    const std::string& get_resolution() const;

    // In command-line order; valid after check() succeeded.
    const std::vector<ParameterOverride>& get_parameter_overrides() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    void print_program_usage(const char* executable_name, shared::SuperLogger& logger) const override;
};

}   // namespace cli
}   // namespace lanterrow
