/*
 * Loads a fluid cache into a voxel grid with interleaved components, and dumps a grid as text. The
 * reader goes from the header to a size check, the allocation and the voxel blocks; a step that
 * fails logs through refuse() and returns an empty pointer, while the File object closes the
 * stream. The header's flags decide both which blocks follow and where their components land in a
 * voxel, so ComponentCounts, the flags and FluidChannels have to list the quantities in the same
 * order.
 */
#include "renderer/modeling/volume/fluidfile.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/regularfile.h"

#include <fcntl.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace foundation;

namespace renderer
{

// Marks each quantity absent, so the reader fills in just those whose flag is set. 0 could not
// serve as the marker, being a valid component index.
FluidChannels::FluidChannels()
{
    for (std::size_t& c : m_first_component)
        c = Absent;
}

namespace
{
    const std::size_t HeaderSize = 56;
    const std::uint64_t Signature = 0x464C4433;     // "3DLF" then four zero bytes
    // Floats per voxel of each quantity, indexed from 0: with all eight present a voxel takes 3 +
    // 1 + 1 + 1 + 1 + 1 + 3 + 3 = 14 components.
    const std::size_t ComponentCounts[FluidChannels::QuantityCount] = { 3, 1, 1, 1, 1, 1, 3, 3 };

    // Assembles the value byte by byte, so that neither the host's byte order nor the alignment of
    // the pointer matters: the bytes 10 01 00 00 (hexadecimal) give 0x110, or 272. Each cast
    // precedes its shift because a byte promoted to int could overflow when shifted by 24.
    std::uint32_t read_u32(const unsigned char* bytes)
    {
        return
            static_cast<std::uint32_t>(bytes[0]) |
            static_cast<std::uint32_t>(bytes[1]) << 8 |
            static_cast<std::uint32_t>(bytes[2]) << 16 |
            static_cast<std::uint32_t>(bytes[3]) << 24;
    }

    std::uint64_t read_u64(const unsigned char* bytes)
    {
        return static_cast<std::uint64_t>(read_u32(bytes)) | static_cast<std::uint64_t>(read_u32(bytes + 4)) << 32;
    }

    // Returns false when the product does not fit in 64 bits. The factors are passed by value, so
    // product may be the same variable as one of them.
    bool checked_multiply(const std::uint64_t a, const std::uint64_t b, std::uint64_t& product)
    {
        return !__builtin_mul_overflow(a, b, &product);
    }

    class File
    {
      public:
        // For writing.
        File(const char* path, const char* mode)
          : m_file(std::fopen(path, mode))
        {
        }

        // For reading, a regular file only.
        File(const char* path, std::string& problem)
          : m_file(open_regular_file(path, O_RDONLY, "rb", problem))
        {
        }

        ~File()
        {
            // A null pointer means that opening failed or that close() has already run; either way
            // there is no stream left to close.
            if (m_file != nullptr)
                std::fclose(m_file);
        }

        std::FILE* get() const { return m_file; }

        // Closes the file; false when what was written could not be flushed.
        bool close()
        {
            // Buffered output may reach the disk only at this point, so a full disk can show up as
            // a failure of fclose() alone. The stream has to be open.
            const bool ok = std::fclose(m_file) == 0;
            m_file = nullptr;
            return ok;
        }

      private:
        std::FILE* m_file;
    };

    void refuse(const char* path, const char* reason)
    {
        LOG_ERROR(global_logger(), "fluid file \"%s\": %s; the file is not read.", path, reason);
    }

    // Reads count voxels of width floats each into the components starting at first
    // (interleaved), or width planes of one float per voxel when planar. Returns the
    // number of floats read.
    std::uint64_t read_block(
        std::FILE*          file,
        VoxelGrid3fd&       grid,
        const std::size_t   first,
        const std::size_t   width,
        const bool          planar)
    {
        const std::size_t xres = grid.get_xres(), yres = grid.get_yres(), zres = grid.get_zres();
        std::uint64_t read = 0;

        // Interleaved data takes one pass reading width floats per voxel, planar data takes width
        // passes reading one float, with p selecting the component. With a width of 3 on a 2 x 2 x
        // 2 grid, both read 24 floats.
        const std::size_t planes = planar ? width : 1;
        const std::size_t per_voxel = planar ? 1 : width;

        for (std::size_t p = 0; p < planes; ++p)
        {
            for (std::size_t z = 0; z < zres; ++z)
            {
                for (std::size_t y = 0; y < yres; ++y)
                {
                    for (std::size_t x = 0; x < xres; ++x)
                    {
                        // The loop nesting has to follow the file's order, x fastest and z
                        // slowest. Addressing each voxel separately leaves room between the values
                        // read for the components of other quantities.
                        float* values = grid.voxel(x, y, z) + first + p;
                        read += std::fread(values, sizeof(float), per_voxel, file);
                    }
                }
            }
        }

        return read;
    }
}

std::unique_ptr<VoxelGrid3fd> read_fluid_file(
    const char*             path,
    FluidChannels&          channels)
{
    std::string problem;
    File file(path, problem);
    if (file.get() == nullptr)
    {
        refuse(path, ("cannot be opened: " + problem).c_str());
        return nullptr;
    }

    unsigned char header[HeaderSize];
    if (std::fread(header, HeaderSize, 1, file.get()) != 1)
    {
        refuse(path, "the header is truncated");
        return nullptr;
    }

    if (read_u64(header) != Signature)
    {
        refuse(path, "the signature is not that of a fluid file");
        return nullptr;
    }

    const std::uint64_t xres = read_u32(header + 8);
    const std::uint64_t yres = read_u32(header + 12);
    const std::uint64_t zres = read_u32(header + 16);

    // A grid with a side of 0 has no voxel, however long its other sides, and nothing
    // that walks it would be bounded by the file.
    if (xres == 0 || yres == 0 || zres == 0)
    {
        const std::string reason =
            "the header announces a grid of " + std::to_string(xres) + " x " + std::to_string(yres) + " x " +
            std::to_string(zres) + " voxels, which has none";
        refuse(path, reason.c_str());
        return nullptr;
    }

    FluidChannels read_channels;
    std::size_t component_count = 0;
    // Packs the present quantities without gaps. With only the flags at indices 0 and 3 set, index
    // 0 starts at component 0, index 3 starts at component 3, and a voxel has 4 components.
    for (std::size_t q = 0; q < FluidChannels::QuantityCount; ++q)
    {
        if (read_u32(header + 20 + 4 * q) != 0)
        {
            read_channels.m_first_component[q] = component_count;
            component_count += ComponentCounts[q];
        }
    }

    // Every factor comes from the file: the size it announces must not wrap and must
    // be there before the grid is allocated.
    std::uint64_t voxel_count, float_count, body_size;
    // A 10 x 10 x 10 grid of 4 components gives 1000 voxels, 4000 floats and 16000 bytes.
    // Evaluation stops at the first overflow, so no product is built on a wrapped one. The last
    // test counts where std::size_t is narrower than 64 bits.
    if (!checked_multiply(xres, yres, voxel_count) ||
        !checked_multiply(voxel_count, zres, voxel_count) ||
        !checked_multiply(voxel_count, component_count, float_count) ||
        !checked_multiply(float_count, sizeof(float), body_size) ||
        body_size > std::numeric_limits<std::size_t>::max())
    {
        refuse(path, "the resolutions and channels announce a size that cannot be represented");
        return nullptr;
    }

    if (std::fseek(file.get(), 0, SEEK_END) != 0)
    {
        refuse(path, "its size cannot be determined");
        return nullptr;
    }

    const long file_size = std::ftell(file.get());
    // The full header was read above, so the subtraction starts from at least 56 and does not
    // wrap. Bytes beyond the announced voxels are accepted. The last condition also moves the
    // stream back to the first voxel block, which the reading below relies on.
    if (file_size < 0 ||
        static_cast<std::uint64_t>(file_size) - HeaderSize < body_size ||
        std::fseek(file.get(), static_cast<long>(HeaderSize), SEEK_SET) != 0)
    {
        const std::string reason =
            "the header announces " + std::to_string(body_size) + " bytes of voxels but the file holds " +
            std::to_string(file_size < 0 ? 0 : static_cast<std::uint64_t>(file_size) - HeaderSize);
        refuse(path, reason.c_str());
        return nullptr;
    }

    std::unique_ptr<VoxelGrid3fd> grid(
        new VoxelGrid3fd(
            static_cast<std::size_t>(xres),
            static_cast<std::size_t>(yres),
            static_cast<std::size_t>(zres),
            component_count));

    std::uint64_t read = 0;
    // The blocks follow one another with no offsets stored, so they have to be read in header
    // order; an absent quantity takes no bytes. Index 7 is the one laid out as planes.
    for (std::size_t q = 0; q < FluidChannels::QuantityCount; ++q)
    {
        const std::size_t first = read_channels.m_first_component[q];
        if (first != FluidChannels::Absent)
            read += read_block(file.get(), *grid, first, ComponentCounts[q], q == 7);
    }

    // The size check cannot foresee a read error or a file that shrinks in the meantime, so the
    // floats actually obtained are counted too.
    if (read != float_count)
    {
        refuse(path, "the voxel data is truncated");
        return nullptr;
    }

    channels = read_channels;
    return grid;
}

bool write_voxel_grid(
    const char*             path,
    const VoxelGrid3fd&     grid)
{
    File file(path, "w");
    if (file.get() == nullptr)
    {
        LOG_ERROR(global_logger(), "could not open \"%s\" for writing the voxel grid.", path);
        return false;
    }

    const std::size_t channel_count = grid.get_channel_count();
    std::string line;

    for (std::size_t z = 0; z < grid.get_zres(); ++z)
    {
        line = "z " + std::to_string(z) + "\n\n";
        std::fputs(line.c_str(), file.get());

        for (std::size_t y = 0; y < grid.get_yres(); ++y)
        {
            line.clear();

            for (std::size_t x = 0; x < grid.get_xres(); ++x)
            {
                if (x > 0)
                    line += "  ";

                const float* values = grid.voxel(x, y, z);
                for (std::size_t c = 0; c < channel_count; ++c)
                {
                    if (c > 0)
                        line += ",";

                    // Locale-free "%f".
                    char buffer[400];
                    // A decimal comma from the locale would be mistaken for the channel separator.
                    // The longest finite float takes a sign, 39 digits, a point and 6 decimals, 47
                    // characters, so the buffer suffices and the error code needs no test. No
                    // terminating zero is written, hence the append up to r.ptr.
                    const std::to_chars_result r =
                        std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(values[c]), std::chars_format::fixed, 6);
                    line.append(buffer, r.ptr);
                }
            }

            line += "\n";
            std::fputs(line.c_str(), file.get());
        }

        std::fputs("\n", file.get());
    }

    // The stream remembers a write error, so one test covers the fputs() calls above. It has to
    // come before close(), which gives up the stream; when it already reports an error, the
    // destructor does the closing.
    if (std::ferror(file.get()) != 0 || !file.close())
    {
        LOG_ERROR(global_logger(), "could not write the voxel grid to \"%s\".", path);
        return false;
    }

    return true;
}

}   // namespace renderer
