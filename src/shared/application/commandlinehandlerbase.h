#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <memory>

namespace foundation { class CommandLineParser; }
namespace foundation { class OptionHandler; }
namespace lanterrow { namespace shared { class SuperLogger; } }

namespace lanterrow {
namespace shared {

//
// The base of every application's command-line handler: the options common to the
// applications, the parser and the parse results. A derived handler adds the common
// options it wants, registers its own options with parser() and writes its usage text.
//
// parse() acts at once on help (usage text, then the process ends with status 0),
// coloring and verbosity, and prints nothing else; apply() acts on the other common
// options and writes the problems found while parsing, ending the process with status 1
// when there was an error. For the main thread at start-up; parse() runs once.
//

class CommandLineHandlerBase
  : public foundation::NonCopyable
{
  public:
    // The application name appears in the version information.
    explicit CommandLineHandlerBase(const char* application_name);

    virtual ~CommandLineHandlerBase();

    virtual void parse(const int argc, char* argv[], SuperLogger& logger);

    void apply(SuperLogger& logger);

  protected:
    // The seven common options, in this order.
    void add_default_options();

    void add_help_option();
    void add_version_option();
    void add_libraries_option();
    void add_system_option();
    void add_message_verbosity_option();
    void add_message_coloring_option();
    void add_display_options_option();

    foundation::CommandLineParser& parser();
    const foundation::CommandLineParser& parser() const;

    // Gives the handler its names (the short one may be null) and its description, and
    // registers it with the parser.
    void add_option(
        foundation::OptionHandler&  handler,
        const char*                 name,
        const char*                 short_name,
        const char*                 description);

    virtual void print_program_usage(const char* executable_name, SuperLogger& logger) const = 0;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace shared
}   // namespace lanterrow
