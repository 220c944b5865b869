#pragma once

namespace foundation
{

// Debugger detection is not available on this platform.
inline bool is_debugger_attached()
{
    return false;
}

}   // namespace foundation
