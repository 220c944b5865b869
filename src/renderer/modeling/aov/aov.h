#pragma once

#include "renderer/modeling/entity/entity.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstddef>

namespace foundation { class Image; }
namespace foundation { class ImageAttributes; }
namespace renderer { class AOVAccumulator; }
namespace renderer { class Frame; }
namespace renderer { class ImageStack; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the extra per-pixel outputs of a frame. An AOV fills one image of frame
// size: a colour AOV's image lives in the frame's image stack, an unfiltered AOV owns
// its image. The frame creates its AOVs through their factories, owns them, and has
// each create its image when the frame's images are first needed, which get_image()
// and has_image() of an AOV that the frame made ask for. Every rendering thread
// records the AOV through an accumulator of its own. AOVs are created, cleared and
// written on the thread that owns the project.
//

class AOV
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    AOV(const char* name, const ParamArray& params);

    void release() override;

    virtual const char* get_model() const = 0;

    virtual std::size_t get_channel_count() const = 0;

    // get_channel_count() names.
    virtual const char** get_channel_names() const = 0;

    virtual bool has_color_data() const = 0;

    // Sets the image to the AOV's clear value.
    virtual void clear_image() = 0;

    // Runs once the frame is rendered; the base does nothing.
    virtual void post_process_image(const Frame& frame);

    // Writes the image in the format of the file's extension, with the attributes and
    // "color_space" = "linear". Returns false, and logs why, when it cannot.
    virtual bool write_images(
        const char*                         file_path,
        const foundation::ImageAttributes&  image_attributes) const;

    // Adds an image of get_channel_count() float channels to the image stack, or uses
    // the one already there under the AOV's name; the sizes are the stack's.
    virtual void create_image(
        const std::size_t                   canvas_width,
        const std::size_t                   canvas_height,
        const std::size_t                   tile_width,
        const std::size_t                   tile_height,
        ImageStack&                         aov_images);

    // A new accumulator of this AOV for the calling rendering thread.
    virtual foundation::auto_release_ptr<AOVAccumulator> create_accumulator() const = 0;

    // False unless a frame made the AOV: the frame then makes the image unless it
    // exists.
    bool has_image() const;

    foundation::Image& get_image() const;

  protected:
    foundation::Image*  m_image;
    std::size_t         m_image_index;     // index in the image stack; ~0 for an own image

    ~AOV() override;
};

// Logs that the file holds the values of the image of the entity, a "frame" or an
// "aov", that lay beyond the range of half floats at the ends of that range.
void report_half_float_limit(const Entity& entity, const char* kind, const std::size_t limited, const char* file_path);


//
// Base of the AOVs of colour data (RGBA), filtered like the main image.
//

class ColorAOV
  : public AOV
{
  public:
    ColorAOV(const char* name, const ParamArray& params);

    std::size_t get_channel_count() const override;
    const char** get_channel_names() const override;
    bool has_color_data() const override;

    // Zeros.
    void clear_image() override;

  protected:
    ~ColorAOV() override;
};


//
// Base of the AOVs of other per-pixel data (three channels), in an image of their own
// where the last value written wins.
//

class UnfilteredAOV
  : public AOV
{
  public:
    UnfilteredAOV(const char* name, const ParamArray& params);

    std::size_t get_channel_count() const override;
    const char** get_channel_names() const override;
    bool has_color_data() const override;

    // Zeros.
    void clear_image() override;

    // Makes an image of its own of these sizes, then clears it; the stack is not used.
    void create_image(
        const std::size_t                   canvas_width,
        const std::size_t                   canvas_height,
        const std::size_t                   tile_width,
        const std::size_t                   tile_height,
        ImageStack&                         aov_images) override;

  protected:
    ~UnfilteredAOV() override;
};

// Sets every channel of every pixel of the image to 0.
void clear_image_to_zero(foundation::Image& image);

}   // namespace renderer
