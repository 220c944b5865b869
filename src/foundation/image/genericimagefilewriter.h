#pragma once

#include "foundation/image/iimagefilewriter.h"
#include "foundation/image/pixel.h"

#include <cstddef>
#include <memory>

namespace foundation { class ICanvas; }
namespace foundation { class ImageAttributes; }

namespace foundation
{

//
// Writes one canvas, or several as the subimages of one file (parts of a multipart
// EXR), in the format the file name's extension names. Pixels go out one row of
// tiles at a time, as tiles or, where the format has none, as scanlines. The file
// appears under its name, in place of any file of that name, only once completely
// written. Failures throw ExceptionIOError naming the file and the reason, and leave
// an existing file as it was.
//

class GenericImageFileWriter
  : public IImageFileWriter
{
  public:
    // Throws ExceptionIOError when no writer exists for the file name.
    explicit GenericImageFileWriter(const char* filename);

    ~GenericImageFileWriter() override;

    std::size_t get_image_count() const;

    // The canvas must outlive write(). The setters act on the last appended canvas.
    void append_image(const ICanvas* image);
    void set_image_output_format(const PixelFormat output_pixel_format);
    void set_image_channels(const std::size_t channel_count, const char** channel_names);
    void set_image_attributes(const ImageAttributes& image_attributes);

    // Writes every appended canvas and closes the file; nothing happens without any.
    void write();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
