/*
 * Times writing one in-memory RGBA image to tiled OpenEXR files, in 32-bit float and in half
 * precision. The fixture builds the picture twice, as a tiled Image and as one contiguous buffer
 * holding the same bytes for each pixel. Two cases pass the Image to GenericImageFileWriter, and
 * two pass the buffer directly to OpenImageIO. The files go to a temporary directory shared by the
 * process, under one name per case, so a repeated run reuses its own file name.
 */
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/benchmark.h"

#include <OpenImageIO/imageio.h>

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
namespace bf = boost::filesystem;

// Writing a 1000 x 560 RGBA render in 64 x 64 tiles, partial ones at the right and
// bottom edges, to OpenEXR with the default compression; the OpenImageIO cases
// write the same pixels from one contiguous buffer in one call, as a reference.
BENCHMARK_SUITE(Foundation_Image_GenericImageFileWriter)
{
    const std::size_t Width = 1000;
    const std::size_t Height = 560;
    // 1000 / 64 and 560 / 64 round up to 16 columns and 9 rows of tiles; the last column is 40
    // pixels wide and the last row 48 high.
    const std::size_t TileSize = 64;

    // The output directory, made once per process and removed at exit.
    struct OutputDirectory
    {
        bf::path m_path;

        OutputDirectory()
          : m_path(bf::temp_directory_path() / bf::unique_path("lanterrow-imagebench-%%%%%%%%"))
        {
            bf::create_directories(m_path);
        }

        ~OutputDirectory()
        {
            // The error_code overload reports a failure through ec instead of throwing, which
            // matters in a destructor that runs at process exit.
            boost::system::error_code ec;
            bf::remove_all(m_path, ec);
        }

        static std::string file(const char* name)
        {
            static const OutputDirectory directory;
            return (directory.m_path / name).string();
        }
    };

    // A smooth gradient with a fine pattern on top, so that compression has work to do.
    template <PixelFormat Format>
    struct Fixture
    {
        Image                       m_image;
        std::vector<std::uint8_t>   m_pixels;   // the same image, row after row

        Fixture()
          : m_image(Width, Height, TileSize, TileSize, 4, Format)
        {
            const CanvasProperties& props = m_image.properties();
            m_pixels.resize(Width * Height * props.m_pixel_size);

            for (std::size_t y = 0; y < Height; ++y)
            {
                for (std::size_t x = 0; x < Width; ++x)
                {
                    const float u = static_cast<float>(x) / Width;
                    const float v = static_cast<float>(y) / Height;
                    const float pattern = 0.05f * std::sin(0.37f * x) * std::cos(0.23f * y);
                    const Color4f color(u + pattern, v, 0.5f * (u + v) - pattern, 1.0f);

                    Tile& tile = m_image.tile(x / TileSize, y / TileSize);
                    tile.set_pixel(x % TileSize, y % TileSize, color);
                    // Copied from the tile rather than from color, because set_pixel has already
                    // converted the values to Format. Pixel (70, 1) is at (6, 1) in tile (1, 0)
                    // and goes to pixel index 1070 of the buffer.
                    std::memcpy(
                        &m_pixels[(y * Width + x) * props.m_pixel_size],
                        tile.pixel(x % TileSize, y % TileSize),
                        props.m_pixel_size);
                }
            }
        }

        void write_with_generic_writer(const char* name)
        {
            GenericImageFileWriter writer(OutputDirectory::file(name).c_str());
            writer.append_image(&m_image);
            writer.write();
        }

        // The format argument must describe the same channel type as Format, since it also tells
        // write_image how to read m_pixels; FLOAT over a half buffer would read twice its size.
        void write_in_one_call(const char* name, const OIIO::TypeDesc format)
        {
            OIIO::ImageSpec spec(static_cast<int>(Width), static_cast<int>(Height), 4, format);
            // A nonzero tile size asks for a tiled file; left at zero, the spec would describe
            // scanlines.
            spec.tile_width = static_cast<int>(TileSize);
            spec.tile_height = static_cast<int>(TileSize);

            const std::string filename = OutputDirectory::file(name);
            std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(filename);
            output->open(filename, spec);
            output->write_image(format, m_pixels.data());
            output->close();
        }
    };

    BENCHMARK_CASE_F(WriteTiledEXR_Float, Fixture<PixelFormatFloat>)
    {
        write_with_generic_writer("float.exr");
    }

    BENCHMARK_CASE_F(WriteTiledEXR_Float_OpenImageIOInOneCall, Fixture<PixelFormatFloat>)
    {
        write_in_one_call("float-oiio.exr", OIIO::TypeDesc::FLOAT);
    }

    BENCHMARK_CASE_F(WriteTiledEXR_Half, Fixture<PixelFormatHalf>)
    {
        write_with_generic_writer("half.exr");
    }

    BENCHMARK_CASE_F(WriteTiledEXR_Half_OpenImageIOInOneCall, Fixture<PixelFormatHalf>)
    {
        write_in_one_call("half-oiio.exr", OIIO::TypeDesc::HALF);
    }
}
