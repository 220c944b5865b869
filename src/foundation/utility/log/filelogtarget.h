#pragma once

#include "foundation/utility/log/filelogtargetbase.h"

#include <cstdio>

namespace foundation
{

// A target writing to a file it opens itself. Messages are dropped while no file is open.
class FileLogTarget
  : public FileLogTargetBase
{
  public:
    enum Options
    {
        Defaults                = 0,
        FlushAfterEachMessage   = 1 << 0
    };

    explicit FileLogTarget(const int options = Defaults);
    ~FileLogTarget() override;

    void release() override;

    void write(
        const LogMessage::Category  category,
        const char*                 file,
        const std::size_t           line,
        const char*                 header,
        const char*                 message) override;

    // Closes the current file, then creates or truncates the file at the path.
    bool open(const char* path);

    void close();

    bool is_open() const;

  private:
    const int   m_options;
    std::FILE*  m_file;
};

FileLogTarget* create_file_log_target(const int options = FileLogTarget::Defaults);

}   // namespace foundation
