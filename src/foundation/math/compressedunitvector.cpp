/*
 * Packs a direction into two 16-bit octahedral coordinates and unpacks it again. The constructor
 * projects the vector, rounds down, then runs the neighbouring lattice points through decode(),
 * the function the conversion operator also uses, so candidates are judged by exactly what a
 * reader will get back.
 */
#include "foundation/math/compressedunitvector.h"

#include "foundation/math/scalar.h"

#include <cmath>

namespace foundation
{

namespace
{
    // -1 for negative values, +1 otherwise (also for -0).
    float sign_not_zero(const float x)
    {
        return x < 0.0f ? -1.0f : 1.0f;
    }

    std::int16_t quantize(const float x)
    {
        return static_cast<std::int16_t>(static_cast<std::int32_t>(std::floor(clamp(x, -1.0f, 1.0f) * 32767.0f)));
    }

    // Increments wrap in 16 bits.
    std::int16_t next(const std::int16_t x)
    {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(x) + 1u);
    }
}

CompressedUnitVector::CompressedUnitVector(const Vector3f& v)
{
    // Scales v onto the octahedron |x| + |y| + |z| = 1; a zero vector would divide by zero here.
    const float s = 1.0f / (std::abs(v.x) + std::abs(v.y) + std::abs(v.z));

    float p, q;

    if (!(v.z <= 0.0f))
    {
        p = v.x * s;
        q = v.y * s;
    }
    else
    {
        // Fold the lower hemisphere onto the outer triangles.
        p = sign_not_zero(v.x) * (1.0f - std::abs(v.y * s));
        q = sign_not_zero(v.y) * (1.0f - std::abs(v.x * s));
    }

    const std::int16_t a = quantize(p);
    const std::int16_t b = quantize(q);

    // quantize() rounds down, so the projection lies between a and a + 1 on both axes: 0.5 gives
    // 16383.5, hence 16383 and 16384.
    const std::int16_t candidates[4][2] =
    {
        { a, b },
        { a, next(b) },
        { next(a), b },
        { next(a), next(b) }
    };

    float best_score = 0.0f;
    m_x = 0;
    m_y = 0;

    for (const auto& candidate : candidates)
    {
        const Vector3f d = decode(candidate[0], candidate[1]);
        const float score = std::abs(d.x * v.x + d.y * v.y + d.z * v.z);

        // The strict test keeps the earliest candidate on a tie.
        if (score > best_score)
        {
            best_score = score;
            m_x = candidate[0];
            m_y = candidate[1];
        }
    }
}

CompressedUnitVector::operator Vector3f() const
{
    return decode(m_x, m_y);
}

Vector3f CompressedUnitVector::decode(const std::int16_t a, const std::int16_t b)
{
    // 1/32767 in single precision.
    const float Scale = 3.0518509e-05f;

    float x = clamp(static_cast<float>(a) * Scale, -1.0f, 1.0f);
    float y = clamp(static_cast<float>(b) * Scale, -1.0f, 1.0f);
    const float z = 1.0f - (std::abs(x) + std::abs(y));

    // Outside the diamond |x| + |y| <= 1 lies the lower hemisphere: (1, 1) gives z = -1 and folds
    // to (0, 0), the direction -z.
    if (z < 0.0f)
    {
        const float folded_x = (1.0f - std::abs(y)) * sign_not_zero(x);
        const float folded_y = (1.0f - std::abs(x)) * sign_not_zero(y);
        x = folded_x;
        y = folded_y;
    }

    const float n = 1.0f / std::sqrt(x * x + y * y + z * z);
    return Vector3f(x * n, y * n, z * n);
}

}   // namespace foundation
