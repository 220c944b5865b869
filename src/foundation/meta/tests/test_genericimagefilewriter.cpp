#include "foundation/image/color.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Image_GenericImageFileWriter)
{
    using namespace std;

    void draw_radial_gradient_prone_to_banding(Image& image)
    {
        const CanvasProperties& props = image.properties();
        const size_t s = props.m_canvas_width;
        const float h = s * 0.5f;
        const float m = 1.4142135f * h;

        for (size_t y = 0; y < s; ++y)
        {
            for (size_t x = 0; x < s; ++x)
            {
                const float dx = h - static_cast<float>(x);
                const float dy = h - static_cast<float>(y);
                float d = std::sqrt(dx * dx + dy * dy) / m;
                if (d > 1.0f)
                    d = 1.0f;

                const float v = 0.5f * d + 0.6f * (1.0f - d);
                image.tile(x / props.m_tile_width, y / props.m_tile_height).set_pixel(
                    x % props.m_tile_width, y % props.m_tile_height, Color3f(v, v, v));
            }
        }
    }

    TEST_CASE(Write_CorrectlyWritesImagePixels)
    {
        Image image(2, 2, 2, 2, 4, PixelFormatFloat);
        image.clear(Color4b(50, 100, 150, 42));

        {
            GenericImageFileWriter writer("unit tests/outputs/test_genericimagefilewriter_pixels.exr");
            writer.append_image(&image);
            writer.write();
        }

        GenericImageFileReader reader;
        unique_ptr<Image> result(reader.read("unit tests/outputs/test_genericimagefilewriter_pixels.exr"));

        for (size_t y = 0; y < 2; ++y)
        {
            for (size_t x = 0; x < 2; ++x)
            {
                Color4b c;
                result->get_pixel(x, y, c);
                EXPECT_EQ(Color4b(50, 100, 150, 42), c);
            }
        }
    }

    TEST_CASE(Write_CorrectlyWritesImageAttributes)
    {
        Image image(2, 2, 2, 2, 4, PixelFormatFloat);
        image.clear(Color4b(0, 0, 0, 0));

        ImageAttributes attributes;
        attributes.insert("lanterrow:test:StringAttr", "something");
        attributes.insert("lanterrow:test:StringButIntAttr", "47");
        attributes.insert("lanterrow:test:StringButFloatAttr", "47.5");
        attributes.insert("lanterrow:test:FloatAttr", 32.0f);
        attributes.insert("lanterrow:test:DoubleAttr", 32.0);
        attributes.insert("lanterrow:test:IntAttr", 32);
        attributes.insert("lanterrow:test:UnsignedIntAttr", size_t(32));

        {
            GenericImageFileWriter writer("unit tests/outputs/test_genericimagefilewriter_attributes.exr");
            writer.append_image(&image);
            writer.set_image_attributes(attributes);
            writer.write();
        }

        GenericImageFileReader reader;
        ImageAttributes attrs;
        unique_ptr<Image> result(reader.read("unit tests/outputs/test_genericimagefilewriter_attributes.exr", &attrs));

        EXPECT_EQ(string("something"), attrs.get<string>("lanterrow:test:StringAttr"));
        EXPECT_EQ(47, attrs.get<int>("lanterrow:test:StringButIntAttr"));
        EXPECT_EQ(47.5f, attrs.get<float>("lanterrow:test:StringButFloatAttr"));
        EXPECT_EQ(32.0f, attrs.get<float>("lanterrow:test:FloatAttr"));
        EXPECT_EQ(32.0, attrs.get<double>("lanterrow:test:DoubleAttr"));
        EXPECT_EQ(32, attrs.get<int>("lanterrow:test:IntAttr"));
        EXPECT_EQ(32, attrs.get<size_t>("lanterrow:test:UnsignedIntAttr"));
    }

    TEST_CASE(Write_DitherAttributeIsNotSet_PNGFileExhibitsBanding)
    {
        Image image(512, 512, 512, 512, 3, PixelFormatFloat);
        draw_radial_gradient_prone_to_banding(image);

        GenericImageFileWriter writer("unit tests/outputs/test_genericimagefilewriter_dithering_off.png");
        writer.append_image(&image);
        writer.write();
    }

    TEST_CASE(Write_DitherAttributeIsSet_PNGFileDoesNotExhibitBanding)
    {
        Image image(512, 512, 512, 512, 3, PixelFormatFloat);
        draw_radial_gradient_prone_to_banding(image);

        ImageAttributes attributes;
        attributes.insert("dither", 42);

        GenericImageFileWriter writer("unit tests/outputs/test_genericimagefilewriter_dithering_on.png");
        writer.append_image(&image);
        writer.set_image_attributes(attributes);
        writer.write();
    }
}
