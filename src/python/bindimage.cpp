/*
 * Gives Python scripts access to images, their tiles and the stack of a frame's AOV images.
 * Objects reach Python in two ways: a constructor or a copy makes a handle that owns its object,
 * while tile() and properties() make one that refers into an existing image. tile() and the
 * accessors of the stack check their indices before they call the library, and raise IndexError
 * for bad ones. Pixel values leave through get_storage() as an independent array, so changing that
 * array does not change the tile.
 */
#include "python/bindings.h"
#include "python/entityhandle.h"
#include "python/pythoncommon.h"

#include "renderer/kernel/aov/imagestack.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"

#include <cstddef>
#include <memory>
#include <stdexcept>

namespace bindimage
{
    using foundation::CanvasProperties;
    using foundation::Image;
    using foundation::PixelFormat;
    using foundation::Tile;

    // Tiles and canvas properties refer into their image; inside an image that Python
    // owns they are kept valid by keeping the image's Python object alive.
    typedef bpy::with_custodian_and_ward_postcall<0, 1> KeepsImageAlive;

    // Backs the Python constructor of Tile. Only std::overflow_error is translated here; other
    // exceptions pass on to Boost.Python, which turns std::bad_alloc into MemoryError, for
    // instance.
    Handle<Tile> create_tile(
        const std::size_t   width,
        const std::size_t   height,
        const std::size_t   channel_count,
        const PixelFormat   pixel_format)
    {
        try
        {
            return Handle<Tile>::owning(std::make_unique<Tile>(width, height, channel_count, pixel_format));
        }
        catch (const std::overflow_error& e)
        {
            // Left alone, Boost.Python would report this as a plain RuntimeError. No return
            // follows, so the function relies on raise_python_error() leaving by an exception.
            raise_python_error(PyExc_OverflowError, e.what());
        }
    }

    // The handle owns the new tile, so the copy of a tile that lies inside an image does not
    // depend on that image; this is why __copy__ is registered without KeepsImageAlive.
    Handle<Tile> copy_tile(const Tile& tile)
    {
        return Handle<Tile>::owning(std::make_unique<Tile>(tile));
    }

    // The memo dict can be ignored: copy.deepcopy() itself records what __deepcopy__ returns, so a
    // tile referenced twice in one structure is still copied once.
    Handle<Tile> deepcopy_tile(const Tile& tile, const bpy::dict&)
    {
        return copy_tile(tile);
    }

    // Gives the array.array type code whose items match one channel value. The item size must
    // divide the byte size of the tile, or frombytes() raises ValueError.
    const char* array_type_code(const PixelFormat format)
    {
        switch (format)
        {
          case foundation::PixelFormatUInt8: return "B";
          case foundation::PixelFormatUInt16: return "H";
          case foundation::PixelFormatUInt32: return "I";
          // array.array has no half type. A 2 by 2 Half tile with 3 channels gives 2 * 2 * 3 * 2 =
          // 24 items, where a Float tile of that shape gives 12.
          case foundation::PixelFormatHalf: return "B";     // raw bytes, two per channel value
          case foundation::PixelFormatFloat: return "f";
          case foundation::PixelFormatDouble: return "d";
        }
        // Reached only by a value outside the cases above; items of one byte accept storage of
        // whatever length.
        return "B";
    }

    // A copy of the pixel storage, in the machine's byte order.
    bpy::object tile_get_storage(const Tile& tile)
    {
        bpy::object array = bpy::import("array").attr("array")(array_type_code(tile.get_pixel_format()));
        // The bpy::handle takes over the new reference and throws if Python could not allocate the
        // bytes, so a null never reaches frombytes().
        const bpy::object bytes(bpy::handle<>(
            PyBytes_FromStringAndSize(
                reinterpret_cast<const char*>(tile.get_storage()),
                static_cast<Py_ssize_t>(tile.get_size()))));
        // Copies the bytes into the array in one call, without making a Python object per value;
        // the temporary bytes object is released on return.
        array.attr("frombytes")(bytes);
        return array;
    }

    Handle<Image> copy_image(const Image& image)
    {
        return Handle<Image>::owning(std::make_unique<Image>(image));
    }

    // Ignores the memo for the same reason as deepcopy_tile().
    Handle<Image> deepcopy_image(const Image& image, const bpy::dict&)
    {
        return copy_image(image);
    }

    // Gets the handle that holds the image, not just the image, because part() is called on the
    // handle. The reference points into the Python object, so it must not be used after self is
    // gone.
    const Handle<Image>& image_handle(const bpy::object& self)
    {
        const Handle<Image>& handle = bpy::extract<const Handle<Image>&>(self);
        // Callers dereference get() without a check of their own, so a handle without an image has
        // to be refused here.
        if (handle.get() == nullptr)
            raise_python_error(PyExc_TypeError, "self must be a lanterrow.Image");
        return handle;
    }

    Handle<CanvasProperties> image_properties(const bpy::object& self)
    {
        const Handle<Image>& handle = image_handle(self);
        // The cast is needed because the handle's type is not const, while properties() gives a
        // const reference. The fields stay read-only for scripts, since the class registers them
        // with def_readonly.
        return handle.part(const_cast<CanvasProperties*>(&handle.get()->properties()));
    }

    // Returns a view, not a copy: the tile stays part of the image, so the binding needs
    // KeepsImageAlive.
    Handle<Tile> image_tile(const bpy::object& self, const std::size_t tile_x, const std::size_t tile_y)
    {
        const Handle<Image>& handle = image_handle(self);
        Image& image = *handle.get();
        const CanvasProperties& props = image.properties();
        // The indices are unsigned, so an upper bound is enough. In an image of 4 by 3 tiles, (3,
        // 2) is the last tile and (4, 0) raises IndexError.
        if (tile_x >= props.m_tile_count_x || tile_y >= props.m_tile_count_y)
            raise_python_error(PyExc_IndexError, "Invalid tile index in lanterrow.Image");
        return handle.part(&image.tile(tile_x, tile_y));
    }

    // Shared by both accessors below. A stack of 3 images accepts 0 to 2, and an empty stack
    // refuses every index.
    void check_stack_index(const renderer::ImageStack& stack, const std::size_t index)
    {
        if (index >= stack.size())
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.ImageStack");
    }

    // Boost.Python copies the returned characters into a Python str, so the name needs no lifetime
    // policy, unlike the image below.
    const char* stack_get_name(const renderer::ImageStack& stack, const std::size_t index)
    {
        check_stack_index(stack, index);
        return stack.get_name(index);
    }

    // Hands out a reference to the stack's own image, which is why its registration has to name a
    // return policy.
    Image& stack_get_image(renderer::ImageStack& stack, const std::size_t index)
    {
        check_stack_index(stack, index);
        return stack.get_image(index);
    }
}

void bind_image()
{
    using namespace bindimage;

    // The values are not exported to the enclosing scope: scripts write PixelFormat.Float, not
    // Float.
    bpy::enum_<PixelFormat>("PixelFormat", "The type of the channel values of a tile or an image.")
        .value("UInt8", foundation::PixelFormatUInt8)
        .value("UInt16", foundation::PixelFormatUInt16)
        .value("UInt32", foundation::PixelFormatUInt32)
        .value("Half", foundation::PixelFormatHalf)
        .value("Float", foundation::PixelFormatFloat)
        .value("Double", foundation::PixelFormatDouble);

    // Scripts can neither create nor copy this class; they get it from Image.properties(). Tiles
    // at the edges may be partial: a width of 100 in tiles of 32 gives columns of 32, 32, 32 and
    // 4.
    bpy::class_<CanvasProperties, Handle<CanvasProperties>, boost::noncopyable>(
        "CanvasProperties", "The size, tiling and pixel layout of an image.", bpy::no_init)
        .def_readonly("m_canvas_width", &CanvasProperties::m_canvas_width, "The width of the image, in pixels.")
        .def_readonly("m_canvas_height", &CanvasProperties::m_canvas_height, "The height of the image, in pixels.")
        .def_readonly("m_tile_width", &CanvasProperties::m_tile_width, "The width of a whole tile, in pixels.")
        .def_readonly("m_tile_height", &CanvasProperties::m_tile_height, "The height of a whole tile, in pixels.")
        .def_readonly("m_channel_count", &CanvasProperties::m_channel_count, "The number of channels of a pixel.")
        .def_readonly("m_pixel_format", &CanvasProperties::m_pixel_format, "The PixelFormat of the channel values.")
        .def_readonly("m_rcp_canvas_width", &CanvasProperties::m_rcp_canvas_width, "1 divided by the width of the image.")
        .def_readonly("m_rcp_canvas_height", &CanvasProperties::m_rcp_canvas_height, "1 divided by the height of the image.")
        .def_readonly("m_rcp_tile_width", &CanvasProperties::m_rcp_tile_width, "1 divided by the width of a whole tile.")
        .def_readonly("m_rcp_tile_height", &CanvasProperties::m_rcp_tile_height, "1 divided by the height of a whole tile.")
        .def_readonly("m_tile_count_x", &CanvasProperties::m_tile_count_x, "The number of tiles in a row.")
        .def_readonly("m_tile_count_y", &CanvasProperties::m_tile_count_y, "The number of tiles in a column.")
        .def_readonly("m_tile_count", &CanvasProperties::m_tile_count, "The number of tiles.")
        .def_readonly("m_pixel_count", &CanvasProperties::m_pixel_count, "The number of pixels.")
        .def_readonly("m_pixel_size", &CanvasProperties::m_pixel_size, "The size of a pixel, in bytes.")
        .def("get_tile_width", &CanvasProperties::get_tile_width, bpy::args("self", "tile_x"),
             "The width of the tiles of a column, smaller at the right edge of the image.")
        .def("get_tile_height", &CanvasProperties::get_tile_height, bpy::args("self", "tile_y"),
             "The height of the tiles of a row, smaller at the bottom edge of the image.");

    // no_init drops the default constructor of Boost.Python, so the __init__ below, which goes
    // through create_tile(), is the only way for a script to construct a tile.
    bpy::class_<Tile, Handle<Tile>, boost::noncopyable>(
        "Tile", "A rectangle of pixels: a tile of an image, or one of its own.", bpy::no_init)
        .def("__init__", named_constructor(&create_tile, bpy::args("self", "width", "height", "channel_count", "pixel_format")),
             "Makes a tile of a size, a number of channels and a PixelFormat.")
        .def("__copy__", &copy_tile, bpy::args("self"), "A copy of the tile, which owns its pixels.")
        .def("__deepcopy__", &deepcopy_tile, bpy::args("self", "memo"), "A copy of the tile, which owns its pixels.")
        .def("get_pixel_format", &Tile::get_pixel_format, bpy::args("self"), "The PixelFormat of the channel values.")
        .def("get_width", &Tile::get_width, bpy::args("self"), "The width of the tile, in pixels.")
        .def("get_height", &Tile::get_height, bpy::args("self"), "The height of the tile, in pixels.")
        .def("get_channel_count", &Tile::get_channel_count, bpy::args("self"), "The number of channels of a pixel.")
        .def("get_pixel_count", &Tile::get_pixel_count, bpy::args("self"), "The number of pixels.")
        .def("get_size", &Tile::get_size, bpy::args("self"), "The size of the pixels, in bytes.")
        .def("get_storage", &tile_get_storage, bpy::args("self"),
             "A copy of the pixels as an array.array of the PixelFormat's type (bytes for Half), row after row.");

    // In KeepsImageAlive, 0 is the returned object and 1 is self: the image's Python object lives
    // at least as long as the tile or the properties taken from it, even if the script drops its
    // own reference.
    bpy::class_<Image, Handle<Image>, boost::noncopyable>("Image", "A tiled image, such as the frame's.", bpy::no_init)
        .def("__copy__", &copy_image, bpy::args("self"), "A copy of the image, which owns its tiles.")
        .def("__deepcopy__", &deepcopy_image, bpy::args("self", "memo"), "A copy of the image, which owns its tiles.")
        .def("properties", &image_properties, bpy::args("self"), "The CanvasProperties of the image.", KeepsImageAlive())
        .def("tile", &image_tile, bpy::args("self", "tile_x", "tile_y"), "The Tile at a column and a row, a view into the image.",
             KeepsImageAlive());

    // Has no constructor for scripts and no copy. return_internal_reference keeps the stack's
    // Python object alive while an image taken from it is in use.
    bpy::class_<renderer::ImageStack, boost::noncopyable>("ImageStack", "The named images of a frame's AOVs.", bpy::no_init)
        .def("empty", &renderer::ImageStack::empty, bpy::args("self"), "Whether the stack holds no image.")
        .def("size", &renderer::ImageStack::size, bpy::args("self"), "The number of images.")
        .def("get_name", &stack_get_name, bpy::args("self", "index"), "The name of the image of an index.")
        .def("get_image", &stack_get_image, bpy::args("self", "index"), "The Image of an index, a view into the stack.",
             bpy::return_internal_reference<>());
}
