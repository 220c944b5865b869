#pragma once

#include "foundation/utility/log/ilogtarget.h"

#include <memory>

namespace foundation
{

// A target accumulating the lines of every message in memory.
class StringLogTarget
  : public ILogTarget
{
  public:
    StringLogTarget();
    ~StringLogTarget() override;

    void release() override;

    void write(
        const LogMessage::Category  category,
        const char*                 file,
        const std::size_t           line,
        const char*                 header,
        const char*                 message) override;

    // Valid until the next write or the target's destruction.
    const char* get_string() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

StringLogTarget* create_string_log_target();

}   // namespace foundation
