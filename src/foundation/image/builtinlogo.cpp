#include "foundation/image/builtinlogo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace foundation
{

namespace
{
    struct RGBA
    {
        float r, g, b, a;
    };

    // Signed distance from (x, y) to a box of half sizes (hx, hy) centred at (cx, cy)
    // with corners rounded by radius; negative inside.
    float rounded_box(const float x, const float y, const float cx, const float cy, const float hx, const float hy, const float radius)
    {
        const float qx = std::abs(x - cx) - (hx - radius);
        const float qy = std::abs(y - cy) - (hy - radius);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    }

    const RGBA Iron = { 0.13f, 0.11f, 0.10f, 1.0f };

    // The straight (not premultiplied) colour of the lantern's layer that covers
    // (x, y), front first, or nothing.
    bool shade(const float x, const float y, RGBA& color)
    {
        // Flame: a drop, round below and pointed above.
        const float fy = y < 150.0f ? (y - 150.0f) / 34.0f : (y - 150.0f) / 18.0f;
        const float fx = (x - 128.0f) / (13.0f * (y < 150.0f ? std::max(0.0f, 1.0f + fy) : 1.0f) + 1.0e-3f);
        if (fx * fx + fy * fy <= 1.0f)
        {
            const float heat = std::min(1.0f, std::max(0.0f, (y - 116.0f) / 52.0f));
            color = { 1.0f, 0.98f - 0.18f * (1.0f - heat), 0.85f - 0.55f * (1.0f - heat), 1.0f };
            return true;
        }

        // Side bars of the frame.
        if (y >= 80.0f && y <= 202.0f && ((x >= 82.0f && x <= 92.0f) || (x >= 164.0f && x <= 174.0f)))
        {
            color = Iron;
            return true;
        }

        // Glass: a warm glow, brightest around the flame.
        if (rounded_box(x, y, 128.0f, 141.0f, 44.0f, 62.0f, 10.0f) <= 0.0f)
        {
            const float d = std::min(1.0f, std::hypot(x - 128.0f, y - 148.0f) / 70.0f);
            color = { 1.0f - 0.12f * d, 0.82f - 0.40f * d, 0.42f - 0.30f * d, 0.92f };
            return true;
        }

        // Cap: a trapezoid above the glass.
        if (y >= 58.0f && y <= 80.0f)
        {
            const float half_width = 34.0f + (y - 58.0f) * (56.0f - 34.0f) / 22.0f;
            if (std::abs(x - 128.0f) <= half_width)
            {
                color = Iron;
                return true;
            }
        }

        // Handle: the upper half of a ring.
        const float ring = std::hypot(x - 128.0f, y - 58.0f);
        if (y <= 58.0f && ring >= 24.0f && ring <= 32.0f)
        {
            color = Iron;
            return true;
        }

        // Base.
        if (rounded_box(x, y, 128.0f, 214.0f, 58.0f, 12.0f, 6.0f) <= 0.0f)
        {
            color = Iron;
            return true;
        }

        return false;
    }

    // Each pixel averages 4 x 4 samples of the layers, premultiplied.
    std::vector<float> make_logo()
    {
        const int Samples = 4;

        std::vector<float> pixels(BuiltinLogoWidth * BuiltinLogoHeight * 4, 0.0f);

        for (std::size_t py = 0; py < BuiltinLogoHeight; ++py)
        {
            for (std::size_t px = 0; px < BuiltinLogoWidth; ++px)
            {
                float* pixel = &pixels[(py * BuiltinLogoWidth + px) * 4];

                for (int sy = 0; sy < Samples; ++sy)
                {
                    for (int sx = 0; sx < Samples; ++sx)
                    {
                        RGBA color;
                        if (!shade(px + (sx + 0.5f) / Samples, py + (sy + 0.5f) / Samples, color))
                            continue;

                        const float weight = color.a / (Samples * Samples);
                        pixel[0] += color.r * weight;
                        pixel[1] += color.g * weight;
                        pixel[2] += color.b * weight;
                        pixel[3] += weight;
                    }
                }
            }
        }

        return pixels;
    }
}

const float* builtin_logo_256()
{
    static const std::vector<float> logo = make_logo();
    return logo.data();
}

}   // namespace foundation
