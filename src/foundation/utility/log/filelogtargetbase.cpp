/*
 * Splits a message at its newlines and prints each piece behind the header: "a\nb" with the header
 * "h " gives the lines "h a" and "h b".
 */
#include "foundation/utility/log/filelogtargetbase.h"

#include "foundation/utility/string.h"

#include <string>
#include <vector>

namespace foundation
{

void FileLogTargetBase::write_message(
    std::FILE*                  file,
    const LogMessage::Category  category,
    const char*                 header,
    const char*                 message) const
{
    // Empty lines are kept: each carries the header alone.
    std::vector<std::string> lines;
    split(message, "\n", lines);

    for (const std::string& line : lines)
        std::fprintf(file, "%s%s\n", header, line.c_str());
}

}   // namespace foundation
