/*
 * Looks up, fills and exports albedo tables stored as one flat array, directional values first and
 * averages after them. Lookups turn each parameter into a pair of neighbouring entries and a
 * weight, then blend the entries one axis at a time. Reads go through m_table, which points either
 * at a caller's array or at the table's own storage, while writes go through m_storage. The
 * exporters walk the same layout, so an array written as C++ can be wrapped again by the
 * constructors that take a pointer.
 */
#include "renderer/modeling/bsdf/albedotable.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <locale>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Position of a parameter along an axis of n entries: the lower entry, the upper
    // one and the blend weight of the upper one.
    struct AxisPosition
    {
        std::size_t m_i0;
        std::size_t m_i1;
        float       m_t;
    };

    // For n = 32, x = 0.5 gives p = 15.5, hence entries 15 and 16 with weight 0.5. n must be at
    // least 1, as n - 1 is unsigned.
    AxisPosition locate(const float x, const std::size_t n)
    {
        // Clamped so that the indices stay inside the table; NaN becomes 0.
        const float clamped = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
        const float p = clamped * static_cast<float>(n - 1);
        const float f = std::floor(p);
        const std::size_t i0 = static_cast<std::size_t>(f);

        // At x = 1 the lower entry is already the last one; the minimum then makes both indices n
        // - 1, with weight 0, instead of reading one past the axis.
        return AxisPosition{ i0, std::min(n - 1, i0 + 1), p - f };
    }

    float blend(const AxisPosition& a, const float v0, const float v1)
    {
        return a.m_t * v1 + (1.0f - a.m_t) * v0;
    }

    // Maps [min_eta, max_eta] to [0, 1] without clamping; locate() does that. The two bounds must
    // differ. With a range of 1 to 2, an eta of 1.5 maps to 0.5.
    float map_eta(const float eta, const float min_eta, const float max_eta)
    {
        return (eta - min_eta) / (max_eta - min_eta);
    }

    void write_image(const Image& image, const char* path)
    {
        GenericImageFileWriter writer(path);
        writer.append_image(&image);
        writer.write();
    }

    // Splits image coordinates into a tile and a position within it: with tiles 16 pixels wide, x
    // = 37 is column 5 of tile 2.
    void set_gray(Image& image, const std::size_t x, const std::size_t y, const float value)
    {
        const CanvasProperties& props = image.properties();
        image
            .tile(x / props.m_tile_width, y / props.m_tile_height)
            .set_pixel(x % props.m_tile_width, y % props.m_tile_height, Color3f(value));
    }

    void write_cpp_array(
        const char*         path,
        const char*         array_name,
        const float*        directional,
        const std::size_t   directional_count,
        const float*        average,
        const std::size_t   average_count)
    {
        // The loops below print four values per row, so a count that is not a multiple of 4 would
        // make them read past the end of the array.
        assert(directional_count % 4 == 0);
        assert(average_count % 4 == 0);

        std::ofstream file(path);

        if (!file.is_open())
            throw ExceptionIOError(("could not open " + std::string(path) + " for writing").c_str());

        // The classic locale guarantees a point as decimal separator and no digit grouping, in the
        // array size too. Fixed notation keeps the decimals of whole values: 1 is printed as
        // 1.000000f, whereas 1f is not a valid C++ literal.
        file.imbue(std::locale::classic());
        file << std::fixed << std::setprecision(6);

        file << "extern const float " << array_name << "[" << directional_count + average_count << "] = " << std::endl;
        file << "{" << std::endl;

        file << "    // Directional albedo." << std::endl;

        for (std::size_t i = 0; i < directional_count; i += 4)
        {
            file << "    ";

            // Every directional value is followed by a comma, even the last, because the averages
            // continue the same initializer list.
            for (std::size_t j = 0; j < 4; ++j)
                file << directional[i + j] << "f, ";

            file << std::endl;
        }

        file << "    // Average albedo." << std::endl;

        for (std::size_t i = 0; i < average_count; i += 4)
        {
            file << "    " << average[i] << "f";

            for (std::size_t j = 1; j < 4; ++j)
                file << ", " << average[i + j] << "f";

            if (i + 4 < average_count)
                file << ", ";

            file << std::endl;
        }

        file << "};" << std::endl;

        // Stream errors are sticky and std::endl has just flushed, so this one test covers the
        // writes above.
        if (!file)
            throw ExceptionIOError(("could not write " + std::string(path)).c_str());
    }
}


//
// AlbedoTable2D class implementation.
//

AlbedoTable2D::AlbedoTable2D()
  : m_storage(new float[ArraySize])
  , m_table(m_storage.get())
{
}

// Leaves m_storage null, which is what the asserts of the writable accessors detect.
AlbedoTable2D::AlbedoTable2D(const float* table)
  : m_table(table)
{
}

AlbedoTable2D::~AlbedoTable2D() = default;

std::size_t AlbedoTable2D::array_size() const
{
    return ArraySize;
}

float AlbedoTable2D::get_directional_albedo(const float cos_theta, const float roughness) const
{
    const AxisPosition c = locate(cos_theta, Size);
    const AxisPosition r = locate(roughness, Size);

    // Blends along the cosine in the two neighbouring roughness rows, then between the rows.
    return
        blend(
            r,
            blend(c, dir_table(c.m_i0, r.m_i0), dir_table(c.m_i1, r.m_i0)),
            blend(c, dir_table(c.m_i0, r.m_i1), dir_table(c.m_i1, r.m_i1)));
}

float AlbedoTable2D::get_average_albedo(const float roughness) const
{
    const AxisPosition r = locate(roughness, Size);
    return blend(r, avg_table(r.m_i0), avg_table(r.m_i1));
}

float AlbedoTable2D::dir_table(const std::size_t c, const std::size_t r) const
{
    assert(c < Size && r < Size);
    // The cosine index varies fastest: c = 5, r = 2 is element 69.
    return m_table[c + r * Size];
}

float AlbedoTable2D::avg_table(const std::size_t r) const
{
    assert(r < Size);
    // The averages start at element 1024, after the 32 x 32 directional values, and end at 1055.
    return m_table[Size * Size + r];
}

// On a non-const table, overload resolution picks this version even for a plain read. A table that
// wraps a constant array must therefore be read through a const reference or the lookup methods.
float& AlbedoTable2D::dir_table(const std::size_t c, const std::size_t r)
{
    assert(m_storage && c < Size && r < Size);
    return m_storage[c + r * Size];
}

float& AlbedoTable2D::avg_table(const std::size_t r)
{
    assert(m_storage && r < Size);
    return m_storage[Size * Size + r];
}

void AlbedoTable2D::write_table_to_image(const char* path) const
{
    // The tile is as large as the image, so set_gray() works within a single tile.
    Image image(Size, Height, Size, Height, 3, PixelFormatFloat);

    for (std::size_t r = 0; r < Size; ++r)
    {
        for (std::size_t c = 0; c < Size; ++c)
            set_gray(image, c, r, 1.0f - dir_table(c, r));
    }

    for (std::size_t c = 0; c < Size; ++c)
        set_gray(image, c, Size, avg_table(c));

    write_image(image, path);
}

void AlbedoTable2D::write_table_to_cpp_array(const char* path, const char* array_name) const
{
    write_cpp_array(path, array_name, m_table, Size * Size, m_table + Size * Size, Size);
}


//
// AlbedoTable3D class implementation.
//

AlbedoTable3D::AlbedoTable3D(const float min_eta, const float max_eta)
  : m_storage(new float[ArraySize])
  , m_table(m_storage.get())
  , m_min_eta(min_eta)
  , m_max_eta(max_eta)
{
}

AlbedoTable3D::AlbedoTable3D(const float* table, const float min_eta, const float max_eta)
  : m_table(table)
  , m_min_eta(min_eta)
  , m_max_eta(max_eta)
{
}

AlbedoTable3D::~AlbedoTable3D() = default;

std::size_t AlbedoTable3D::array_size() const
{
    return ArraySize;
}

float AlbedoTable3D::get_min_eta() const
{
    return m_min_eta;
}

float AlbedoTable3D::get_max_eta() const
{
    return m_max_eta;
}

// The arguments come as eta, roughness, cosine, the reverse of the index order c, r, e of
// dir_table().
float AlbedoTable3D::get_directional_albedo(const float eta, const float roughness, const float cos_theta) const
{
    const AxisPosition c = locate(cos_theta, Size);
    const AxisPosition r = locate(roughness, Size);
    const AxisPosition e = locate(map_eta(eta, m_min_eta, m_max_eta), Size);

    // Blends over cosine and roughness within one eta slice; calling it for the two neighbouring
    // slices reads eight entries in all.
    const auto bilinear = [&](const std::size_t ei)
    {
        return
            blend(
                r,
                blend(c, dir_table(c.m_i0, r.m_i0, ei), dir_table(c.m_i1, r.m_i0, ei)),
                blend(c, dir_table(c.m_i0, r.m_i1, ei), dir_table(c.m_i1, r.m_i1, ei)));
    };

    return blend(e, bilinear(e.m_i0), bilinear(e.m_i1));
}

float AlbedoTable3D::get_average_albedo(const float eta, const float roughness) const
{
    const AxisPosition r = locate(roughness, Size);
    const AxisPosition e = locate(map_eta(eta, m_min_eta, m_max_eta), Size);

    return
        blend(
            e,
            blend(r, avg_table(r.m_i0, e.m_i0), avg_table(r.m_i1, e.m_i0)),
            blend(r, avg_table(r.m_i0, e.m_i1), avg_table(r.m_i1, e.m_i1)));
}

float AlbedoTable3D::dir_table(const std::size_t c, const std::size_t r, const std::size_t e) const
{
    assert(c < Size && r < Size && e < Size);
    // Cosine fastest, then roughness, then eta: c = 1, r = 2, e = 3 is element 1 + 16 (2 + 48) =
    // 801.
    return m_table[c + Size * (r + Size * e)];
}

float AlbedoTable3D::avg_table(const std::size_t r, const std::size_t e) const
{
    assert(r < Size && e < Size);
    // Averages follow the 4096 directional values, roughness fastest: r = 2, e = 3 is element
    // 4146.
    return m_table[Size * Size * Size + r + Size * e];
}

// As in the 2D table, a non-const object selects this overload even when only reading.
float& AlbedoTable3D::dir_table(const std::size_t c, const std::size_t r, const std::size_t e)
{
    assert(m_storage && c < Size && r < Size && e < Size);
    return m_storage[c + Size * (r + Size * e)];
}

float& AlbedoTable3D::avg_table(const std::size_t r, const std::size_t e)
{
    assert(m_storage && r < Size && e < Size);
    return m_storage[Size * Size * Size + r + Size * e];
}

void AlbedoTable3D::write_table_to_image(const char* path) const
{
    Image image(Size * (Size + 1), Size + 1, Size, Size + 1, 3, PixelFormatFloat);
    // The last tile is one row taller than the average table it shows, so its bottom row is never
    // written below and keeps this black.
    image.clear(Color3f(0.0f));

    for (std::size_t e = 0; e < Size; ++e)
    {
        const std::size_t x0 = e * Size;

        for (std::size_t r = 0; r < Size; ++r)
        {
            for (std::size_t c = 0; c < Size; ++c)
                set_gray(image, x0 + c, r, 1.0f - dir_table(c, r, e));
        }

        for (std::size_t c = 0; c < Size; ++c)
            set_gray(image, x0 + c, Size, avg_table(c, e));
    }

    // The average table starts at x = 256, right after the 16 eta tiles, with roughness across and
    // eta down.
    for (std::size_t e = 0; e < Size; ++e)
    {
        for (std::size_t r = 0; r < Size; ++r)
            set_gray(image, Size * Size + r, e, avg_table(r, e));
    }

    write_image(image, path);
}

void AlbedoTable3D::write_table_to_cpp_array(const char* path, const char* array_name) const
{
    write_cpp_array(path, array_name, m_table, Size * Size * Size, m_table + Size * Size * Size, Size * Size);
}


//
// Functions.
//

float average_albedo(const std::size_t count, const float* values)
{
    // count must be at least 2, otherwise this divides by zero.
    const float rcp_last = 1.0f / static_cast<float>(count - 1);

    float sum = 0.0f;

    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<float>(i) * rcp_last * values[i];

    // With all values at 1 the weights sum to count / 2, so the result is 1: for count = 3, 2 (0 +
    // 0.5 + 1) / 3. The minimum removes any excess, including rounding.
    return std::min(1.0f, 2.0f * sum / static_cast<float>(count));
}

}   // namespace renderer
