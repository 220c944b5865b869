#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/image/pixel.h"

#include <cassert>
#include <cstddef>

namespace foundation { class Image; }
namespace foundation { class Tile; }

namespace renderer
{

//
// The tiles of one tile position of every image of an image stack, in stack order.
// Does not own the tiles.
//

class TileStack
{
  public:
    static constexpr std::size_t Capacity = 16;

    TileStack();

    bool empty() const;
    std::size_t size() const;

    void push_back(foundation::Tile* tile);

    foundation::Tile& operator[](const std::size_t index) const;

  private:
    foundation::Tile*   m_tiles[Capacity];
    std::size_t         m_size;
};


//
// The frame's named stack of tiled images of one canvas and tile size, which holds the
// images of the colour AOVs. The stack owns its images; an image's index is its
// position, which never changes while the stack lives. It holds at most
// TileStack::Capacity images. No lock: images are added while the frame is built.
//

class ImageStack
  : public foundation::NonCopyable
{
  public:
    ImageStack(
        const std::size_t               canvas_width,
        const std::size_t               canvas_height,
        const std::size_t               tile_width,
        const std::size_t               tile_height);

    ~ImageStack();

    bool empty() const;
    std::size_t size() const;

    // The index of the first image of that name, or ~0 when there is none.
    std::size_t get_index(const char* name) const;

    // The index must be below size().
    const char* get_name(const std::size_t index) const;
    foundation::Image& get_image(const std::size_t index);
    const foundation::Image& get_image(const std::size_t index) const;

    // Appends a new image of the stack's sizes under that name (names need not be
    // unique) and returns its index. Throws foundation::Exception when the stack is full.
    std::size_t append(
        const char*                     name,
        const std::size_t               channel_count,
        const foundation::PixelFormat   pixel_format);

    // The tile (tile_x, tile_y) of every image, created on first access.
    TileStack tiles(const std::size_t tile_x, const std::size_t tile_y) const;

    // Deletes every image.
    void clear();

  private:
    struct Impl;
    Impl* impl;
};


//
// TileStack class implementation.
//

inline TileStack::TileStack()
  : m_size(0)
{
}

inline bool TileStack::empty() const
{
    return m_size == 0;
}

inline std::size_t TileStack::size() const
{
    return m_size;
}

inline void TileStack::push_back(foundation::Tile* tile)
{
    assert(m_size < Capacity);
    m_tiles[m_size++] = tile;
}

inline foundation::Tile& TileStack::operator[](const std::size_t index) const
{
    assert(index < m_size);
    return *m_tiles[index];
}

}   // namespace renderer
