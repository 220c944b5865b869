/*
 * Implements the life of an AOV's image: made on demand, cleared, written to a file. Asking for an
 * image that doesn't exist yet goes up to the parent frame, which has its AOVs run create_image
 * and so sets m_image. Color AOVs borrow an image from the frame's stack, whereas unfiltered AOVs
 * allocate and delete their own. That difference in ownership decides which destructor may free
 * m_image, and has_color_data decides whether a file is written in half floats.
 */
#include "renderer/modeling/aov/aov.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/conversion.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/tile.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <cassert>
#include <cstring>
#include <exception>
#include <memory>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}


//
// AOV class implementation.
//

UniqueID AOV::get_class_uid()
{
    return g_class_uid;
}

// A null image means not created yet, and an index of ~0 means no place in the image stack.
AOV::AOV(const char* name, const ParamArray& params)
  : Entity(g_class_uid, params)
  , m_image(nullptr)
  , m_image_index(~std::size_t(0))
{
    set_name(name);
}

AOV::~AOV() = default;

void AOV::release()
{
    // The destructor is protected, so outside code ends an AOV through this call, and the AOV must
    // come from new.
    delete this;
}

void AOV::post_process_image(const Frame& frame)
{
}

bool AOV::write_images(
    const char*             file_path,
    const ImageAttributes&  image_attributes) const
{
    // Failures while preparing or writing end up in the handler below, so callers see a logged
    // error and false instead of an exception.
    try
    {
        Stopwatch<DefaultWallclockTimer> stopwatch;
        stopwatch.start();

        // The copy must live until the file is written.
        std::unique_ptr<Image> storage;
        std::size_t limited = 0;
        // Color goes out as half floats, whose largest finite value is 65504, so a value of 100000
        // is written as 65504. The AOV's own image keeps the full value, and limited receives the
        // number of values affected. Other data is passed on as it is.
        const Image& image = has_color_data() ? limit_to_half_float_range(get_image(), storage, limited) : get_image();

        GenericImageFileWriter writer(file_path);
        writer.append_image(&image);

        if (has_color_data())
            writer.set_image_output_format(PixelFormatHalf);

        writer.set_image_channels(get_channel_count(), get_channel_names());

        // The caller's attributes are const and may serve for other files, so the color space is
        // added to a copy.
        ImageAttributes attributes(image_attributes);
        attributes.insert("color_space", "linear");
        writer.set_image_attributes(attributes);

        writer.write();

        stopwatch.measure();

        LOG_INFO(
            global_logger(),
            "wrote image file %s for aov \"%s\" in %s.",
            file_path,
            get_path().c_str(),
            pretty_time(stopwatch.get_seconds()).c_str());

        // Reached only if the write didn't throw, so the warning always speaks of a file that was
        // written.
        if (limited > 0)
            report_half_float_limit(*this, "aov", limited, file_path);

        return true;
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(
            global_logger(),
            "failed to write image file %s for aov \"%s\": %s.",
            file_path,
            get_path().c_str(),
            e.what());

        return false;
    }
}

void AOV::create_image(
    const std::size_t   canvas_width,
    const std::size_t   canvas_height,
    const std::size_t   tile_width,
    const std::size_t   tile_height,
    ImageStack&         aov_images)
{
    // The name is the key: the first AOV of a name appends the image and later ones find it. The
    // canvas and tile sizes passed in aren't used here.
    m_image_index = aov_images.get_index(get_name());

    // Colour AOVs of the same name share one image.
    if (m_image_index == ~std::size_t(0))
        m_image_index = aov_images.append(get_name(), get_channel_count(), PixelFormatFloat);

    // Borrowed from the stack, so this class must not delete it, and the stack has to keep the
    // image in place for as long as the AOV uses it.
    m_image = &aov_images.get_image(m_image_index);
}

bool AOV::has_image() const
{
    // The frame that made the AOV makes the images when they are first needed.
    if (m_image == nullptr)
    {
        // The cast gives null when there is no parent or it isn't a frame, and the AOV then stays
        // without an image. Otherwise the call comes back through create_image, which is why
        // m_image is tested again below although this method is const.
        if (const Frame* frame = dynamic_cast<const Frame*>(get_parent()))
            frame->aov_images();
    }

    return m_image != nullptr;
}

Image& AOV::get_image() const
{
    // Called outside the assert because it may create the image, which must also happen in builds
    // where asserts are compiled out.
    const bool exists = has_image();
    assert(exists);
    (void)exists;
    return *m_image;
}


//
// ColorAOV class implementation.
//

ColorAOV::ColorAOV(const char* name, const ParamArray& params)
  : AOV(name, params)
{
}

ColorAOV::~ColorAOV() = default;

std::size_t ColorAOV::get_channel_count() const
{
    return 4;
}

const char** ColorAOV::get_channel_names() const
{
    // Static, so the returned pointer stays valid after the call. The number of names must match
    // get_channel_count, since the writer gets both.
    static const char* ChannelNames[] = { "R", "G", "B", "A" };
    return ChannelNames;
}

bool ColorAOV::has_color_data() const
{
    return true;
}

void ColorAOV::clear_image()
{
    clear_image_to_zero(get_image());
}


//
// UnfilteredAOV class implementation.
//

UnfilteredAOV::UnfilteredAOV(const char* name, const ParamArray& params)
  : AOV(name, params)
{
}

UnfilteredAOV::~UnfilteredAOV()
{
    // Frees the image made by create_image; null if there was none. AOV's destructor leaves the
    // pointer alone because a color AOV only borrows its image.
    delete m_image;
}

std::size_t UnfilteredAOV::get_channel_count() const
{
    return 3;
}

const char** UnfilteredAOV::get_channel_names() const
{
    static const char* ChannelNames[] = { "R", "G", "B" };
    return ChannelNames;
}

bool UnfilteredAOV::has_color_data() const
{
    // Keeps write_images from limiting the values and storing them as half floats.
    return false;
}

void UnfilteredAOV::clear_image()
{
    clear_image_to_zero(get_image());
}

void UnfilteredAOV::create_image(
    const std::size_t   canvas_width,
    const std::size_t   canvas_height,
    const std::size_t   tile_width,
    const std::size_t   tile_height,
    ImageStack&         aov_images)
{
    // A repeated call replaces the earlier image, so references obtained from get_image before it
    // are no longer valid.
    delete m_image;
    m_image =
        new Image(
            canvas_width,
            canvas_height,
            tile_width,
            tile_height,
            get_channel_count(),
            PixelFormatFloat);

    // Has to follow the assignment: clearing goes through get_image, which would turn to the frame
    // again if m_image were still null.
    clear_image();
}


//
// Helpers.
//

void clear_image_to_zero(Image& image)
{
    const CanvasProperties& props = image.properties();

    for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
        {
            Tile& tile = image.tile(tx, ty);
            // Bytes of zero read as 0 in integer and IEEE floating-point formats alike, so the
            // pixel format doesn't matter.
            std::memset(tile.get_storage(), 0, tile.get_size());
        }
    }
}

void report_half_float_limit(const Entity& entity, const char* kind, const std::size_t limited, const char* file_path)
{
    // The wording follows the count: 1 gives "1 value lies" and "holds it", 3 gives "3 values lie"
    // and "holds them". Callers are expected to pass at least 1, as write_images does.
    LOG_WARNING(
        global_logger(),
        "%s \"%s\": %s %s beyond the range of half floats; %s holds %s at its ends, %s in magnitude.",
        kind,
        entity.get_path().c_str(),
        pretty_uint(limited).c_str(),
        limited == 1 ? "value lies" : "values lie",
        file_path,
        limited == 1 ? "it" : "them",
        pretty_uint(static_cast<std::uint64_t>(MaxHalfFloat)).c_str());
}

}   // namespace renderer
