#pragma once

#include "foundation/utility/log/logger.h"

namespace foundation { class Dictionary; }
namespace foundation { class ILogTarget; }

namespace lanterrow {
namespace shared {

//
// The applications' console logger: a logger that owns exactly one target, writing to
// standard error, plain unless coloring is asked for on a terminal. The owned target is
// destroyed when it is replaced and with the logger; targets added through the base
// logger stay their caller's. Writing is as thread-safe as the base logger; replacing the
// target and changing the verbosity are for the owning thread while nobody writes.
//

class SuperLogger
  : public foundation::Logger
{
  public:
    SuperLogger();
    ~SuperLogger() override;

    // Destroys the current target and takes ownership of the given one.
    void set_log_target(foundation::ILogTarget* target);
    foundation::ILogTarget* get_log_target() const;

    // Replaces the target by a colored one when standard error is a terminal.
    void enable_message_coloring();

    // Sets the verbosity to the category of that exact name ("debug" ... "fatal"); an
    // unknown name changes nothing and is reported as an error when asked for.
    void set_verbosity_level_from_string(const char* level_name, const bool report_error);

    // Applies the values "message_coloring" and "message_verbosity" when present,
    // reporting invalid ones as errors.
    void configure_from_settings(const foundation::Dictionary& settings);

  private:
    foundation::ILogTarget* m_log_target;
};

}   // namespace shared
}   // namespace lanterrow
