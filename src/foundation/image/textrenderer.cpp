/*
 * Measures and draws text with TrueType outlines, using either a built-in font or one supplied by
 * the caller. Measuring and drawing step through the string with the same pen-advance helper and
 * the same scale, so their horizontal layouts agree. Drawing rasterizes each glyph into a shared
 * coverage buffer, then blends the covered pixels that fall on the canvas into the image. The
 * enum-based overloads only look up the font and forward to those taking font data.
 */
#include "foundation/image/textrenderer.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/drawing.h"
#include "foundation/image/image.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

// The font files are copied into the library's read-only data by the assembler;
// the build passes their paths.
__asm__(
    ".section .rodata\n"
    ".balign 16\n"
    ".hidden lanterrow_light_font_data\n"
    "lanterrow_light_font_data:\n"
    ".incbin \"" LANTERROW_LIGHT_FONT_FILE "\"\n"
    ".balign 16\n"
    ".hidden lanterrow_medium_font_data\n"
    "lanterrow_medium_font_data:\n"
    ".incbin \"" LANTERROW_MEDIUM_FONT_FILE "\"\n"
    ".previous\n");

// C linkage keeps the name unmangled, so that it matches the assembler label.
extern "C" const unsigned char lanterrow_light_font_data[] __attribute__((visibility("hidden")));
extern "C" const unsigned char lanterrow_medium_font_data[] __attribute__((visibility("hidden")));

namespace foundation
{

namespace
{
    // The built-in fonts, light first, initialised when the library loads.
    struct BuiltInFonts
    {
        stbtt_fontinfo m_fonts[2];

        BuiltInFonts()
        {
            // stb_truetype keeps a pointer to the font data instead of copying it, so the data
            // must outlive m_fonts; the embedded arrays do.
            stbtt_InitFont(&m_fonts[0], lanterrow_light_font_data, 0);
            stbtt_InitFont(&m_fonts[1], lanterrow_medium_font_data, 0);
        }
    };

    // The constructor runs during static initialisation, so static constructors in other source
    // files must not rely on these fonts being ready.
    const BuiltInFonts g_built_in_fonts;

    const stbtt_fontinfo& get_font(const TextRenderer::Font font)
    {
        // Every value other than Light selects the medium font.
        return g_built_in_fonts.m_fonts[font == TextRenderer::Light ? 0 : 1];
    }

    // Bytes are codepoints as signed 8-bit values.
    int codepoint(const char c)
    {
        // The cast gives the same result whether plain char is signed or not: byte 0xE9 becomes
        // -23. Multi-byte sequences are not combined into one character.
        return static_cast<signed char>(c);
    }

    // Moves the pen past the character at text, kerning with the next one included.
    void advance_pen(const stbtt_fontinfo& font, const float scale, const char* text, float& pen)
    {
        int advance_width;
        // Metrics come in unscaled font units: an advance of 1200 at scale 0.01 moves the pen 12
        // pixels.
        stbtt_GetCodepointHMetrics(&font, codepoint(text[0]), &advance_width, nullptr);
        pen += advance_width * scale;

        // Reading text[1] is valid because callers never pass the terminator as text[0]. The last
        // character has no pair to kern.
        if (text[1] != '\0')
            pen += stbtt_GetCodepointKernAdvance(&font, codepoint(text[0]), codepoint(text[1])) * scale;
    }
}

float TextRenderer::compute_string_width(
    const Font                  font,
    const float                 font_height,
    const char*                 text)
{
    return compute_string_width(get_font(font), font_height, text);
}

float TextRenderer::compute_string_width(
    const stbtt_fontinfo&       font,
    const float                 font_height,
    const char*                 text)
{
    // The scale makes the distance from the font's ascent to its descent equal to font_height
    // pixels.
    const float scale = stbtt_ScaleForPixelHeight(&font, font_height);

    float width = 0.0f;
    float line = 0.0f;

    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p == '\n')
        {
            // Each line break closes a line: width keeps the widest so far, and line starts again
            // from zero.
            width = std::max(width, line);
            line = 0.0f;
        }
        else advance_pen(font, scale, p, line);
    }

    // The last line has no break after it, so it is compared here. Empty text gives 0.
    return std::max(width, line);
}

float TextRenderer::compute_string_height(
    const float                 font_height,
    const char*                 text)
{
    return compute_string_height(font_height, DefaultLineSpacing, text);
}

float TextRenderer::compute_string_height(
    const float                 font_height,
    const float                 line_spacing,
    const char*                 text)
{
    const std::ptrdiff_t line_breaks = std::count(text, text + std::strlen(text), '\n');
    // The line spacing applies between lines, not after the last. Three lines of height 20 at
    // spacing 1.5 give (2 * 1.5 + 1) * 20 = 80. Empty text still counts as one line.
    return (line_breaks * line_spacing + 1.0f) * font_height;
}

void TextRenderer::draw_string(
    Image&                      image,
    const Font                  font,
    const float                 font_height,
    const Color4f&              color,
    const float                 x,
    const float                 y,
    const char*                 text)
{
    draw_string(image, get_font(font), font_height, DefaultLineSpacing, color, x, y, text);
}

void TextRenderer::draw_string(
    Image&                      image,
    const stbtt_fontinfo&       font,
    const float                 font_height,
    const Color4f&              color,
    const float                 x,
    const float                 y,
    const char*                 text)
{
    draw_string(image, font, font_height, DefaultLineSpacing, color, x, y, text);
}

void TextRenderer::draw_string(
    Image&                      image,
    const Font                  font,
    const float                 font_height,
    const float                 line_spacing,
    const Color4f&              color,
    const float                 x,
    const float                 y,
    const char*                 text)
{
    draw_string(image, get_font(font), font_height, line_spacing, color, x, y, text);
}

void TextRenderer::draw_string(
    Image&                      image,
    const stbtt_fontinfo&       font,
    const float                 font_height,
    const float                 line_spacing,
    const Color4f&              color,
    const float                 x,
    const float                 y,
    const char*                 text)
{
    const float scale = stbtt_ScaleForPixelHeight(&font, font_height);

    int ascent;
    stbtt_GetFontVMetrics(&font, &ascent, nullptr, nullptr);
    // y is the top of the first line, whereas glyph boxes are relative to the baseline, so the
    // scaled ascent is added when rows are placed.
    const float baseline = ascent * scale;
    const float line_advance = font_height * line_spacing;

    const CanvasProperties& props = image.properties();
    const float canvas_width = static_cast<float>(props.m_canvas_width);
    const float canvas_height = static_cast<float>(props.m_canvas_height);

    // Glyph coverage, reused by every glyph of the text.
    std::vector<unsigned char> coverage(1024, 0);

    float pen_x = x;
    float pen_y = y;

    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p == '\n')
        {
            // Returns to the starting x, not to 0, so all lines share the same left edge.
            pen_x = x;
            pen_y += line_advance;
            continue;
        }

        // The fraction of the pen position is passed to the rasterizer to shift the outline within
        // a pixel. A pen at 10.25 gives 0.25, and one at -0.25 gives 0.75, because floor rounds
        // down.
        const float sx = pen_x - std::floor(pen_x);
        const float sy = pen_y - std::floor(pen_y);

        int x0, y0, x1, y1;
        // The box must use the same scale and shift as the rasterizing call below, or the bitmap
        // would not fit it. y0 is usually negative, as y grows downwards from the baseline.
        stbtt_GetCodepointBitmapBoxSubpixel(&font, codepoint(*p), scale, scale, sx, sy, &x0, &y0, &x1, &y1);
        const int w = x1 - x0;
        const int h = y1 - y0;

        // A space has an empty box: nothing is drawn, yet the pen still advances below.
        if (w > 0 && h > 0)
        {
            const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
            // The buffer only grows. Bytes left beyond w * h by a larger glyph are not read.
            if (coverage.size() < size)
                coverage.resize(size, 0);

            // The row stride is w, so rows are packed without gaps, and the lookup below indexes
            // them as j * w + i.
            stbtt_MakeCodepointBitmapSubpixel(&font, coverage.data(), w, h, w, scale, scale, sx, sy, codepoint(*p));

            for (int j = 0; j < h; ++j)
            {
                // Floored, not truncated: a row just above the canvas is not folded onto its first row.
                const float fy = std::floor(y0 + (j + pen_y) + baseline);
                // Clipping is done before the conversion to size_t, which is undefined for
                // negative values of -1 or less.
                if (fy < 0.0f || fy >= canvas_height)
                    continue;

                for (int i = 0; i < w; ++i)
                {
                    // With x0 = 1 and a pen at 10.25, column 0 lands on pixel 11.
                    const float fx = std::floor(x0 + (i + pen_x));
                    if (fx < 0.0f || fx >= canvas_width)
                        continue;

                    const unsigned char a = coverage[static_cast<std::size_t>(j) * w + i];
                    if (a == 0)
                        continue;

                    // Coverage from 0 to 255 is scaled to 0 to 1 and multiplied by the colour's
                    // alpha: coverage 128 with alpha 0.5 gives about 0.25.
                    Drawing::blend_pixel(
                        image,
                        static_cast<std::size_t>(fx),
                        static_cast<std::size_t>(fy),
                        color,
                        (a * 0.003921569f) * color.a);
                }
            }
        }

        // Runs even for glyphs that were clipped or empty, so text that starts left of the canvas
        // enters it at the right position.
        advance_pen(font, scale, p, pen_x);
    }
}

}   // namespace foundation
