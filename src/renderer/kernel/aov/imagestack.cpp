/*
 * Stores named images that share one canvas and tile size, so that a tile position means the same
 * pixels in all of them. append() creates an image and returns its position, which get_name() and
 * get_image() take without a range check. tiles() gathers one tile from each image in that same
 * order.
 */
#include "renderer/kernel/aov/imagestack.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/image/image.h"

#include <memory>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

struct ImageStack::Impl
{
    struct NamedImage
    {
        std::string             m_name;
        // Held by pointer so that an image stays at its address when the vector grows, and
        // references from get_image() survive an append().
        std::unique_ptr<Image>  m_image;
    };

    std::size_t                 m_canvas_width;
    std::size_t                 m_canvas_height;
    std::size_t                 m_tile_width;
    std::size_t                 m_tile_height;
    std::vector<NamedImage>     m_images;
};

ImageStack::ImageStack(
    const std::size_t   canvas_width,
    const std::size_t   canvas_height,
    const std::size_t   tile_width,
    const std::size_t   tile_height)
  : impl(new Impl())
{
    impl->m_canvas_width = canvas_width;
    impl->m_canvas_height = canvas_height;
    impl->m_tile_width = tile_width;
    impl->m_tile_height = tile_height;
}

ImageStack::~ImageStack()
{
    delete impl;
}

bool ImageStack::empty() const
{
    return impl->m_images.empty();
}

std::size_t ImageStack::size() const
{
    return impl->m_images.size();
}

std::size_t ImageStack::get_index(const char* name) const
{
    for (std::size_t i = 0, e = impl->m_images.size(); i < e; ++i)
    {
        // Compares the text, not the pointers; the name must not be null.
        if (impl->m_images[i].m_name == name)
            return i;
    }

    return ~std::size_t(0);
}

const char* ImageStack::get_name(const std::size_t index) const
{
    // The pointer must not be kept across append() or clear(), since a growing vector moves its
    // strings.
    return impl->m_images[index].m_name.c_str();
}

Image& ImageStack::get_image(const std::size_t index)
{
    return *impl->m_images[index].m_image;
}

const Image& ImageStack::get_image(const std::size_t index) const
{
    return *impl->m_images[index].m_image;
}

std::size_t ImageStack::append(
    const char*         name,
    const std::size_t   channel_count,
    const PixelFormat   pixel_format)
{
    // Every tile of the stack must fit in one tile stack.
    if (impl->m_images.size() == TileStack::Capacity)
        throw Exception("image stack is full");

    // The entry is completed before it joins the vector, so an exception while creating the image
    // leaves the stack as it was.
    Impl::NamedImage named_image;
    named_image.m_name = name;
    named_image.m_image.reset(
        new Image(
            impl->m_canvas_width,
            impl->m_canvas_height,
            impl->m_tile_width,
            impl->m_tile_height,
            channel_count,
            pixel_format));

    impl->m_images.push_back(std::move(named_image));

    return impl->m_images.size() - 1;
}

TileStack ImageStack::tiles(const std::size_t tile_x, const std::size_t tile_y) const
{
    TileStack tile_stack;

    // Entry i of the result belongs to image i; the tiles stay owned by their images, so the
    // result must not be used after clear().
    for (const Impl::NamedImage& named_image : impl->m_images)
        tile_stack.push_back(&named_image.m_image->tile(tile_x, tile_y));

    return tile_stack;
}

void ImageStack::clear()
{
    impl->m_images.clear();
}

}   // namespace renderer
