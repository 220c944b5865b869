#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation
{

//
// The process-wide console: coloured text through terminal escape sequences.
// Nothing here checks whether the stream is a terminal; callers decide that.
//

class Console
  : public NonCopyable
{
  public:
    enum Device
    {
        StdOut = 0,
        StdErr = 1
    };

    enum Color
    {
        Default = 0,
        Black,
        White,
        Gray,
        Red,
        Green,
        Yellow,
        Blue,
        Magenta,
        Cyan,
        LightGray,
        BrightRed,
        BrightGreen,
        BrightYellow,
        BrightBlue,
        BrightMagenta,
        BrightCyan
    };

    virtual ~Console() = default;

    // Any device other than StdErr means standard output; an unknown colour writes nothing.
    void set_text_color(const int device, const int color);
    void reset_text_color(const int device);

    // Asks for the Enter key on standard output, then waits for it.
    void pause();
    void wait_for_enter_keypress();
};

Console& console();

}   // namespace foundation
