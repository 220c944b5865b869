#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <memory>

namespace foundation { class Logger; }
namespace foundation { class OptionHandler; }
namespace foundation { struct ParseResults; }

namespace foundation
{

//
// Turns a program's argument vector into option occurrences, each handled by the
// handler registered for that option. Parsing never stops at a problem: every error
// and warning becomes a message of the parse results.
//

class CommandLineParser
  : public NonCopyable
{
  public:
    CommandLineParser();
    ~CommandLineParser();

    // Handlers are not owned.
    void add_option_handler(OptionHandler* handler);

    // Receives the arguments that match no option.
    void set_positional_argument_handler(OptionHandler* handler);

    void parse(const int argc, const char* const argv[], ParseResults& results);

    // One line per handler that is not hidden: its names, padded, and its description.
    void print_usage(Logger& logger) const;

    void print_recognized_options(Logger& logger) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
