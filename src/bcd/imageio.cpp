// Interface header.
#include "imageio.h"

// Lanterrow headers.
#include "foundation/utility/filereplacement.h"

// OpenEXR headers.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfThreading.h>

// Standard headers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>
#include <vector>

namespace bcd
{

namespace
{
    std::string multichannel_name(const int channel)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Bin_%04d", channel);
        return name;
    }

    bool fail(std::string* error, const std::string& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    }

    // The slice of one channel of an image whose pixel (0, 0) is pixel (minX, minY) of
    // the file. OpenEXR addresses a slice from pixel (0, 0) of the file, which may lie
    // outside the image: Slice::Make computes that address in integers, never as a
    // pointer outside the buffer.
    Imf::Slice float_slice(float* data, const int depth, const int width, const int height, const int channel, const int minX = 0, const int minY = 0)
    {
        const std::size_t xStride = sizeof(float) * depth;
        const std::size_t yStride = xStride * width;

        return Imf::Slice::Make(Imf::FLOAT, data + channel, Imath::V2i(minX, minY), width, height, xStride, yStride);
    }

    bool write(const DeepImage<float>& image, const char* path, const std::vector<std::string>& names, std::string* error)
    {
        try
        {
            // Under a name of its own, which no file planted beside the path holds in advance
            // (a link there would have the file written through it).
            foundation::FileReplacement replacement(path);

            Imf::Header header(image.width(), image.height());
            header.compression() = Imf::ZIP_COMPRESSION;
            Imf::FrameBuffer frameBuffer;
            for (int c = 0; c < static_cast<int>(names.size()); ++c)
            {
                header.channels().insert(names[c], Imf::Channel(Imf::FLOAT));
                frameBuffer.insert(names[c], float_slice(const_cast<float*>(image.data()), image.depth(), image.width(), image.height(), c));
            }

            {
                Imf::OutputFile file(replacement.get_temporary_path(), header, Imf::globalThreadCount());
                file.setFrameBuffer(frameBuffer);
                file.writePixels(image.height());
            }

            replacement.commit();
        }
        catch (const std::exception& e)
        {
            return fail(error, e.what());
        }

        return true;
    }

    // Reads the named channels into the image channels of their index; missing ones read as 0.
    bool read(DeepImage<float>& image, const int depth, Imf::InputFile& file, const std::vector<std::string>& names)
    {
        const Imath::Box2i dataWindow = file.header().dataWindow();
        const std::int64_t windowWidth = std::int64_t(dataWindow.max.x) - dataWindow.min.x + 1;
        const std::int64_t windowHeight = std::int64_t(dataWindow.max.y) - dataWindow.min.y + 1;

        if (windowWidth > std::numeric_limits<int>::max() || windowHeight > std::numeric_limits<int>::max())
            throw std::length_error("the data window is too large");

        const int width = std::max(static_cast<int>(windowWidth), 1);
        const int height = std::max(static_cast<int>(windowHeight), 1);

        image.resize(width, height, depth);
        image.fill(0.0f);

        if (depth == 0)
            return true;

        Imf::FrameBuffer frameBuffer;
        for (int c = 0; c < depth; ++c)
            frameBuffer.insert(names[c], float_slice(image.data(), depth, width, height, c, dataWindow.min.x, dataWindow.min.y));

        file.setFrameBuffer(frameBuffer);
        file.readPixels(dataWindow.min.y, dataWindow.max.y);
        return true;
    }
}

bool ImageIO::loadEXR(DeepImage<float>& image, const char* path, std::string* error)
{
    try
    {
        Imf::InputFile file(path, Imf::globalThreadCount());
        return read(image, 3, file, { "R", "G", "B" });
    }
    catch (const std::exception& e)
    {
        return fail(error, e.what());
    }
}

bool ImageIO::writeEXR(const DeepImage<float>& image, const char* path, std::string* error)
{
    if (image.depth() != 3)
        return fail(error, "a colour image has 3 channels, this one has " + std::to_string(image.depth()));

    return write(image, path, { "R", "G", "B" }, error);
}

bool ImageIO::loadMultiChannelsEXR(DeepImage<float>& image, const char* path, std::string* error)
{
    try
    {
        Imf::InputFile file(path, Imf::globalThreadCount());

        // Consecutive channels from Bin_0000; counting stops at the first missing number.
        std::vector<std::string> names;
        while (file.header().channels().findChannel(multichannel_name(static_cast<int>(names.size()))) != nullptr)
            names.push_back(multichannel_name(static_cast<int>(names.size())));

        return read(image, static_cast<int>(names.size()), file, names);
    }
    catch (const std::exception& e)
    {
        return fail(error, e.what());
    }
}

bool ImageIO::writeMultiChannelsEXR(const DeepImage<float>& image, const char* path, std::string* error)
{
    std::vector<std::string> names;
    for (int c = 0; c < image.depth(); ++c)
        names.push_back(multichannel_name(c));

    return write(image, path, names, error);
}

}   // namespace bcd
