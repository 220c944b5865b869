#pragma once

#include "foundation/utility/commandlineparser/messagelist.h"

#include <cstddef>

namespace foundation
{

// The outcome of parsing a command line: its problems are counted and kept as messages.
struct ParseResults
{
    std::size_t m_errors = 0;
    std::size_t m_warnings = 0;
    MessageList m_messages;
};

}   // namespace foundation
