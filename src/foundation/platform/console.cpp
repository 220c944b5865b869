#include "foundation/platform/console.h"

#include "foundation/platform/thread.h"

#include <cstdio>

namespace foundation
{

namespace
{
    std::FILE* device_stream(const int device)
    {
        return device == Console::StdErr ? stderr : stdout;
    }

    const char* const ColorSequences[] =
    {
        "\033[0m",      // Default
        "\033[0;30m",   // Black
        "\033[1;37m",   // White
        "\033[1;30m",   // Gray
        "\033[1;31m",   // Red
        "\033[0;32m",   // Green
        "\033[0;33m",   // Yellow
        "\033[0;34m",   // Blue
        "\033[0;35m",   // Magenta
        "\033[0;36m",   // Cyan
        "\033[0;37m",   // LightGray
        "\033[1;31m",   // BrightRed
        "\033[1;32m",   // BrightGreen
        "\033[1;33m",   // BrightYellow
        "\033[1;34m",   // BrightBlue
        "\033[1;35m",   // BrightMagenta
        "\033[1;36m"    // BrightCyan
    };
}

void Console::set_text_color(const int device, const int color)
{
    if (color >= 0 && color < static_cast<int>(sizeof(ColorSequences) / sizeof(ColorSequences[0])))
        std::fputs(ColorSequences[color], device_stream(device));
}

void Console::reset_text_color(const int device)
{
    std::fputs("\033[0m", device_stream(device));
}

void Console::pause()
{
    std::fputs("Press Enter to continue...\n", stdout);
    std::fflush(stdout);
    wait_for_enter_keypress();
}

void Console::wait_for_enter_keypress()
{
    // Also stops at the end of the input, which would otherwise never bring a newline.
    while (true)
    {
        const int c = std::getchar();
        if (c == '\n' || c == EOF)
            break;
        yield();
    }
}

Console& console()
{
    static Console console;
    return console;
}

}   // namespace foundation
