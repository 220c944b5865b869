/*
 * Sends log messages to a file that can be opened, closed and replaced during the target's life. A
 * null m_file stands for the closed state, which the other methods test.
 */
#include "foundation/utility/log/filelogtarget.h"

namespace foundation
{

FileLogTarget::FileLogTarget(const int options)
  : m_options(options)
  , m_file(nullptr)
{
}

FileLogTarget::~FileLogTarget()
{
    close();
}

void FileLogTarget::release()
{
    delete this;
}

void FileLogTarget::write(
    const LogMessage::Category  category,
    const char*                 file,
    const std::size_t           line,
    const char*                 header,
    const char*                 message)
{
    if (m_file == nullptr)
        return;

    write_message(m_file, category, header, message);

    // Without the flush, a message may sit in the stdio buffer and be lost if the process crashes.
    if ((m_options & FlushAfterEachMessage) != 0)
        std::fflush(m_file);
}

bool FileLogTarget::open(const char* path)
{
    close();

    m_file = std::fopen(path, "wt");
    return m_file != nullptr;
}

void FileLogTarget::close()
{
    if (m_file != nullptr)
    {
        std::fclose(m_file);
        // Makes a repeated close(), such as the destructor's, harmless.
        m_file = nullptr;
    }
}

bool FileLogTarget::is_open() const
{
    return m_file != nullptr;
}

FileLogTarget* create_file_log_target(const int options)
{
    return new FileLogTarget(options);
}

}   // namespace foundation
