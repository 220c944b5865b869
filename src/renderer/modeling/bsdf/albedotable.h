#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <memory>

namespace renderer
{

//
// Tables of the directional albedo of a microfacet lobe (the fraction of the light
// arriving from one direction that a single scattering on the microsurface keeps)
// and of its average over directions. Entries are taken at cos theta = c / (N - 1),
// roughness = r / (N - 1) and, for the 3D table, eta = min eta + (max eta - min eta)
// e / (N - 1). The whole table is one array: the directional values, cosine index
// fastest, then the average values.
//
// A table either wraps a constant array, which must outlive it, or owns storage that
// a generator fills through the writable accessors. Lookups are const and lock-free;
// arguments outside their range are clamped (a NaN counts as 0).
//

class AlbedoTable2D
  : public foundation::NonCopyable
{
  public:
    static constexpr std::size_t Size = 32;
    static constexpr std::size_t Height = Size + 1;
    static constexpr std::size_t ArraySize = Height * Size;

    // Owned storage, not initialized.
    AlbedoTable2D();

    // Wraps an array of ArraySize values.
    explicit AlbedoTable2D(const float* table);

    ~AlbedoTable2D();

    std::size_t array_size() const;

    // Bilinear over cosine and roughness.
    float get_directional_albedo(const float cos_theta, const float roughness) const;

    // Linear over roughness.
    float get_average_albedo(const float roughness) const;

    float dir_table(const std::size_t c, const std::size_t r) const;
    float avg_table(const std::size_t r) const;

    // Only on a table that owns its storage.
    float& dir_table(const std::size_t c, const std::size_t r);
    float& avg_table(const std::size_t r);

    // A 3-channel float image of Size x Height pixels: 1 - directional albedo at
    // (c, r), the average albedo of roughness index c in the last row. The format
    // follows the extension; throws what the image writer throws.
    void write_table_to_image(const char* path) const;

    // The table as a C++ array definition; throws foundation::ExceptionIOError when
    // the file cannot be written.
    void write_table_to_cpp_array(const char* path, const char* array_name) const;

  private:
    std::unique_ptr<float[]>    m_storage;
    const float*                m_table;
};

class AlbedoTable3D
  : public foundation::NonCopyable
{
  public:
    static constexpr std::size_t Size = 16;
    static constexpr std::size_t ArraySize = Size * Size * (Size + 1);

    // Owned storage, not initialized.
    AlbedoTable3D(const float min_eta, const float max_eta);

    // Wraps an array of ArraySize values.
    AlbedoTable3D(const float* table, const float min_eta, const float max_eta);

    ~AlbedoTable3D();

    std::size_t array_size() const;

    float get_min_eta() const;
    float get_max_eta() const;

    // Trilinear over cosine, roughness and eta.
    float get_directional_albedo(const float eta, const float roughness, const float cos_theta) const;

    // Bilinear over roughness and eta.
    float get_average_albedo(const float eta, const float roughness) const;

    float dir_table(const std::size_t c, const std::size_t r, const std::size_t e) const;
    float avg_table(const std::size_t r, const std::size_t e) const;

    // Only on a table that owns its storage.
    float& dir_table(const std::size_t c, const std::size_t r, const std::size_t e);
    float& avg_table(const std::size_t r, const std::size_t e);

    // A 3-channel float image of Size (Size + 1) x (Size + 1) pixels in tiles of
    // Size x (Size + 1): tile e shows eta index e as the 2D image does, the last tile
    // the whole average table at (r, e).
    void write_table_to_image(const char* path) const;

    void write_table_to_cpp_array(const char* path, const char* array_name) const;

  private:
    std::unique_ptr<float[]>    m_storage;
    const float*                m_table;
    const float                 m_min_eta;
    const float                 m_max_eta;
};

// The average albedo of count directional albedos taken at cos theta = i / (count - 1):
// twice their cosine-weighted mean, at most 1.
float average_albedo(const std::size_t count, const float* values);

}   // namespace renderer
