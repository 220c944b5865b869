#include "foundation/utility/log/filelogtargetbase.h"

#include <cstring>

namespace foundation
{

void FileLogTargetBase::write_message(
    std::FILE*                  file,
    const LogMessage::Category  category,
    const char*                 header,
    const char*                 message) const
{
    // Empty lines are kept: each carries the header alone.
    const char* line = message;

    while (true)
    {
        const char* end = std::strchr(line, '\n');
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);

        std::fputs(header, file);
        std::fwrite(line, 1, length, file);
        std::fputc('\n', file);

        if (end == nullptr)
            break;

        line = end + 1;
    }
}

}   // namespace foundation
