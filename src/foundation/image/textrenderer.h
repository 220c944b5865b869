#pragma once

#include "foundation/image/color.h"

struct stbtt_fontinfo;
namespace foundation { class Image; }

namespace foundation
{

//
// Measures and draws short, possibly multi-line texts into four-channel images,
// anti-aliased, with one of two built-in TrueType fonts (a light and a medium
// weight of one sans-serif family) or any font the caller initialised with
// stb_truetype.
//
// A text is a NUL-terminated byte string; each byte is a codepoint and "\n"
// starts a new line. Sizes and positions are in pixels; (x, y) is the top-left
// corner of the first line's box. Colours are straight (not premultiplied)
// RGBA. Drawing clips against the canvas and reports nothing; it reads and
// writes pixels one at a time, which suits legends and stamps, not pages.
// The built-in fonts are read-only, so every call may run on any thread.
//

class TextRenderer
{
  public:
    enum Font
    {
        Light = 0,
        Medium = 1      // also any other value
    };

    static constexpr float DefaultLineSpacing = 1.1f;

    // The width of the widest line.
    static float compute_string_width(
        const Font                  font,
        const float                 font_height,
        const char*                 text);
    static float compute_string_width(
        const stbtt_fontinfo&       font,
        const float                 font_height,
        const char*                 text);

    // The height of the text block: each line break adds line_spacing * font_height.
    static float compute_string_height(
        const float                 font_height,
        const char*                 text);
    static float compute_string_height(
        const float                 font_height,
        const float                 line_spacing,
        const char*                 text);

    static void draw_string(
        Image&                      image,
        const Font                  font,
        const float                 font_height,
        const Color4f&              color,
        const float                 x,
        const float                 y,
        const char*                 text);
    static void draw_string(
        Image&                      image,
        const stbtt_fontinfo&       font,
        const float                 font_height,
        const Color4f&              color,
        const float                 x,
        const float                 y,
        const char*                 text);
    static void draw_string(
        Image&                      image,
        const Font                  font,
        const float                 font_height,
        const float                 line_spacing,
        const Color4f&              color,
        const float                 x,
        const float                 y,
        const char*                 text);
    static void draw_string(
        Image&                      image,
        const stbtt_fontinfo&       font,
        const float                 font_height,
        const float                 line_spacing,
        const Color4f&              color,
        const float                 x,
        const float                 y,
        const char*                 text);
};

}   // namespace foundation
