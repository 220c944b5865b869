/*
 * Exercises the disk and in-memory texture models from creation to tile access, along with the
 * registrar that finds their factories by name. The helpers put one known pattern, texel(), into
 * an image, pass that image to a texture directly or by way of a file, and compare the tiles that
 * come back with the same formula. Most log expectations are exact strings, so the wording, order
 * and number of messages are part of what is checked. Files are written under a path relative to
 * the working directory before a texture reads them.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/texture/disktexture2d.h"
#include "renderer/modeling/texture/memorytexture2d.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace texture_entity_test
{
    // Texel (x, y) of the test images: distinct 8-bit values in every channel.
    inline Color4f texel(const std::size_t x, const std::size_t y)
    {
        // Whole multiples of 1/255 survive a round trip through 8-bit storage. Texel (4, 2)
        // becomes 4, 2 and 42 over 255; a canvas where 10 * x + y exceeds 255 would leave that
        // range.
        return Color4f(float(x) / 255.0f, float(y) / 255.0f, float(10 * x + y) / 255.0f, 1.0f);
    }

    // Writes the pattern tile by tile, so the same texels result whatever tile size the canvas
    // has. The caller takes ownership of the image.
    inline auto_release_ptr<Image> make_image(const CanvasProperties& props)
    {
        auto_release_ptr<Image> image(new Image(props));

        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                const Color4f c = texel(x, y);
                // The quotient picks the tile and the remainder the pixel inside it: with 2 x 2
                // tiles, texel (4, 2) goes to pixel (0, 0) of tile (2, 1).
                image->tile(x / props.m_tile_width, y / props.m_tile_height)
                    .set_pixel(x % props.m_tile_width, y % props.m_tile_height, c);
            }
        }

        return image;
    }

    // An image file of the canvas under the outputs directory; tiled where the
    // format has tiles.
    inline std::string write_image_file(const char* filename, const CanvasProperties& props)
    {
        const std::string path = std::string("unit tests/outputs/") + filename;
        const auto_release_ptr<Image> image = make_image(props);

        // The writer is handed a bare pointer, so the image stays owned by this function until
        // write() has run.
        GenericImageFileWriter writer(path.c_str());
        writer.append_image(image.get());
        writer.write();

        return path;
    }

    // The search paths are empty, so the filename has to resolve on its own. Creation succeeds
    // even when the file is missing or unreadable; the error appears at the first request.
    inline auto_release_ptr<Texture> make_disk_texture(const char* name, const std::string& filename)
    {
        return
            DiskTexture2dFactory().create(
                name,
                ParamArray().insert("filename", filename).insert("color_space", "linear_rgb"),
                SearchPaths());
    }

    // Whether every texel of the tile (tile_x, tile_y) of the canvas is that of the
    // test images.
    inline bool holds_test_texels(
        const Tile&                 tile,
        const CanvasProperties&     props,
        const std::size_t           tile_x,
        const std::size_t           tile_y)
    {
        // The bounds come from the tile and not from the nominal tile size, because tiles at the
        // right and bottom edges can be smaller: a canvas 5 texels wide in tiles of 2 ends with a
        // column 1 texel wide.
        for (std::size_t y = 0; y < tile.get_height(); ++y)
        {
            for (std::size_t x = 0; x < tile.get_width(); ++x)
            {
                Color4f c;
                tile.get_pixel(x, y, c);

                // A tile starts at its index times the nominal tile size, which holds for the
                // smaller edge tiles too. The tolerance absorbs float rounding yet is far below
                // one 8-bit step, about 0.0039.
                if (!feq(c, texel(tile_x * props.m_tile_width + x, tile_y * props.m_tile_height + y), 1.0e-6f))
                    return false;
            }
        }

        return true;
    }
}

TEST_SUITE(Renderer_Modeling_Texture_TextureFactories)
{
    using namespace texture_entity_test;

    TEST_CASE(Registrar_ListsAndLooksUpTheBuiltInModelsByExactName)
    {
        // The braces matter: with parentheses this line would declare a function instead of
        // constructing the registrar.
        const TextureFactoryRegistrar registrar{SearchPaths()};

        const ITextureFactory* disk = registrar.lookup("disk_texture_2d");
        const ITextureFactory* memory = registrar.lookup("memory_texture_2d");
        // Both pointers are dereferenced next, so a failed lookup has to end the test here.
        ASSERT_TRUE(disk != nullptr && memory != nullptr);
        EXPECT_EQ(std::string("disk_texture_2d"), disk->get_model());
        EXPECT_EQ(std::string("memory_texture_2d"), memory->get_model());

        // Near misses in case at either end, a mere prefix and the empty string must all give
        // null, not the closest model.
        for (const char* model : { "Disk_texture_2d", "disk_texture_2D", "disk_texture", "" })
            EXPECT_TRUE(registrar.lookup(model) == nullptr);
    }

    TEST_CASE(Factories_DescribeTheirModelsAndInputs)
    {
        struct Row
        {
            // Factories are disposed of through release(), so the pointer carries its own deleter
            // instead of using delete.
            std::unique_ptr<ITextureFactory, void (*)(ITextureFactory*)>    m_factory;
            const char*                                                     m_label;
            // Compared with the presence of the "default_model" key; the value stored under it is
            // not examined.
            bool                                                            m_default_model;
            // Input names in the order in which the metadata must list them.
            std::vector<std::string>                                        m_inputs;
        };

        // It captures nothing, which lets it convert to the plain function pointer that m_factory
        // expects.
        const auto release = [](ITextureFactory* factory) { factory->release(); };

        const Row rows[] =
        {
            { { new DiskTexture2dFactory(), release }, "2D Texture File", true, { "filename", "color_space" } },
            { { new MemoryTexture2dFactory(), release }, "2D In-Memory Texture", false, { "color_space" } }
        };

        for (const Row& row : rows)
        {
            const Dictionary model = row.m_factory->get_model_metadata();
            EXPECT_EQ(std::string(row.m_factory->get_model()), model.strings().get("name"));
            EXPECT_EQ(std::string(row.m_label), model.strings().get("label"));
            EXPECT_EQ(row.m_default_model, model.strings().exist("default_model"));

            const DictionaryArray inputs = row.m_factory->get_input_metadata();
            // Equal sizes are needed before the loop indexes both lists with the same i. They also
            // guarantee that the last element read below exists.
            ASSERT_EQ(row.m_inputs.size(), inputs.size());

            for (std::size_t i = 0; i < inputs.size(); ++i)
                EXPECT_EQ(row.m_inputs[i], inputs[i].strings().get("name"));

            // The color space is the last input of both models: index 1 for the disk texture,
            // index 0 for the in-memory one.
            const Dictionary& color_space = inputs[inputs.size() - 1];
            EXPECT_EQ(std::string("enumeration"), color_space.strings().get("type"));
            EXPECT_EQ(std::string("srgb"), color_space.strings().get("default"));
            EXPECT_EQ(std::string("required"), color_space.strings().get("use"));
            // The items map a label to the parameter value, so the key is "Linear RGB" and the
            // value is the string that create() accepts.
            EXPECT_EQ(std::string("linear_rgb"), color_space.dictionaries().get("items").strings().get("Linear RGB"));
            EXPECT_EQ(std::string("srgb"), color_space.dictionaries().get("items").strings().get("sRGB"));
            EXPECT_EQ(std::string("ciexyz"), color_space.dictionaries().get("items").strings().get("CIE XYZ"));
        }

        // Taken as a copy, so it stays valid once the temporary factory and the array are gone.
        const Dictionary filename = DiskTexture2dFactory().get_input_metadata()[0];
        EXPECT_EQ(std::string("file"), filename.strings().get("type"));
        EXPECT_EQ(std::string("open"), filename.strings().get("file_picker_mode"));
        EXPECT_EQ(std::string("image"), filename.strings().get("file_picker_type"));
        EXPECT_EQ(std::string("required"), filename.strings().get("use"));
    }

    TEST_CASE(Create_ReadsTheColorSpaceWithItsMessages)
    {
        struct Row
        {
            const char*     m_color_space;      // null: absent
            ColorSpace      m_expected;
            std::string     m_log;
        };

        // A missing or unknown color space is not fatal: the texture is still created, one error
        // is logged and linear RGB is used. That fallback differs from the "srgb" which the input
        // metadata gives as its default.
        const Row rows[] =
        {
            { "linear_rgb", ColorSpaceLinearRGB, "" },
            { "srgb", ColorSpaceSRGB, "" },
            { "ciexyz", ColorSpaceCIEXYZ, "" },
            {
                nullptr, ColorSpaceLinearRGB,
                "error: while defining texture \"/t\": required parameter \"color_space\" not found; "
                "continuing using value \"linear_rgb\".\n"
            },
            {
                "spectral", ColorSpaceLinearRGB,
                "error: while defining texture \"/t\": invalid value \"spectral\" for parameter \"color_space\"; "
                "continuing using value \"linear_rgb\".\n"
            }
        };

        // The two lambdas have different types; std::function gives them a common one, so both
        // models run through the same rows.
        const std::function<auto_release_ptr<Texture> (const ParamArray&)> create[] =
        {
            [](const ParamArray& params) { return DiskTexture2dFactory().create("t", params, SearchPaths()); },
            [](const ParamArray& params) { return MemoryTexture2dFactory().create("t", params, SearchPaths()); }
        };

        for (const auto& create_texture : create)
        {
            for (const Row& row : rows)
            {
                ParamArray params;
                // The disk texture would otherwise log a second error about its filename and break
                // the exact comparison. The in-memory texture must accept the extra parameter
                // without a message.
                params.insert("filename", "image.png");
                if (row.m_color_space != nullptr)
                    params.insert("color_space", row.m_color_space);

                // Declared outside the lambda because the texture is still needed after the log
                // has been captured.
                auto_release_ptr<Texture> texture;
                EXPECT_EQ(row.m_log, global_log_test::logged([&]() { texture = create_texture(params); }));
                EXPECT_EQ(row.m_expected, texture->get_color_space());
            }
        }
    }
}

TEST_SUITE(Renderer_Modeling_Texture_DiskTexture2d)
{
    using namespace texture_entity_test;

    TEST_CASE(Create_GivenNoFilename_LogsTheMissingParameterAndHasNoAssets)
    {
        auto_release_ptr<Texture> texture;

        // Unlike the color space errors, this message does not name the texture. Creation still
        // goes through, with an empty filename.
        EXPECT_EQ(
            "error: required parameter \"filename\" not found; continuing using value \"\".\n",
            global_log_test::logged(
                [&]()
                {
                    texture = DiskTexture2dFactory().create("t", ParamArray().insert("color_space", "srgb"), SearchPaths());
                }));

        // With no filename parameter at all, updating and collecting must both do nothing instead
        // of failing on the absent key.
        texture->update_asset_paths(StringDictionary());
        StringArray paths;
        texture->collect_asset_paths(paths);
        EXPECT_EQ(0, paths.size());

        // A filename that is present but empty counts as no asset as well. The array is reused, so
        // a size of 0 shows that neither collection added to it.
        texture->get_parameters().insert("filename", "");
        texture->update_asset_paths(StringDictionary());
        texture->collect_asset_paths(paths);
        EXPECT_EQ(0, paths.size());
    }

    TEST_CASE(Filename_IsFoundThroughTheSearchPathsButCollectedAsWrittenAndFollowsTheMappings)
    {
        write_image_file("test_texture_qualified.png", CanvasProperties(1, 1, 1, 1, 4, PixelFormatUInt8));

        // The file is reachable only through this explicit path, because the texture is given the
        // bare filename.
        SearchPaths search_paths;
        search_paths.push_back_explicit_path("unit tests/outputs");

        auto_release_ptr<Texture> texture =
            DiskTexture2dFactory().create(
                "t",
                ParamArray().insert("filename", "test_texture_qualified.png").insert("color_space", "srgb"),
                search_paths);

        // The file is located and opened on this first request, so the resolved path shows up in
        // its log. Only a fragment is matched, which leaves the text before the path open.
        const std::string log = global_log_test::logged([&]() { texture->properties(); });
        EXPECT_TRUE(log.find("unit tests/outputs/test_texture_qualified.png and reading metadata") != std::string::npos);

        StringArray paths;
        texture->collect_asset_paths(paths);
        ASSERT_EQ(1, paths.size());
        EXPECT_EQ(std::string("test_texture_qualified.png"), paths[0]);

        // The mapping is keyed by the filename as written, not by the resolved path. Only the
        // parameter is checked afterwards, so the new file need not exist.
        texture->update_asset_paths(StringDictionary().insert("test_texture_qualified.png", "assets/wood.png"));
        EXPECT_EQ(std::string("assets/wood.png"), texture->get_parameters().strings().get("filename"));
    }

    TEST_CASE(Tiles_AreTheFilesOwnTilesOrTheWholeImage)
    {
        struct Row
        {
            const char*         m_filename;
            // The canvas given to the writer; its tile size is a request that the file format may
            // not keep.
            CanvasProperties    m_written;
            std::size_t         m_tile_width;       // as read back
            std::size_t         m_tile_height;
        };

        // Both images are written from 2 x 2 tiles. The PNG comes back as one tile of 5 x 3, while
        // the EXR keeps its tiles and gives 3 columns by 2 rows.
        const Row rows[] =
        {
            { "test_texture_untiled.png", CanvasProperties(5, 3, 2, 2, 4, PixelFormatUInt8), 5, 3 },
            { "test_texture_tiled.exr", CanvasProperties(5, 3, 2, 2, 4, PixelFormatFloat), 2, 2 }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<Texture> texture = make_disk_texture("t", write_image_file(row.m_filename, row.m_written));

            const CanvasProperties& props = texture->properties();
            EXPECT_EQ(5, props.m_canvas_width);
            EXPECT_EQ(3, props.m_canvas_height);
            EXPECT_EQ(row.m_tile_width, props.m_tile_width);
            EXPECT_EQ(row.m_tile_height, props.m_tile_height);
            EXPECT_EQ(4, props.m_channel_count);
            EXPECT_EQ(row.m_written.m_pixel_format, props.m_pixel_format);

            for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
            {
                for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
                {
                    const Tile* tile = texture->load_tile(tx, ty);
                    // Edge tiles are cut to the canvas: in the EXR, tile (2, 1) measures 1 x 1
                    // because 5 = 2 + 2 + 1 and 3 = 2 + 1.
                    EXPECT_EQ(props.get_tile_width(tx), tile->get_width());
                    EXPECT_EQ(props.get_tile_height(ty), tile->get_height());
                    EXPECT_EQ(props.m_pixel_format, tile->get_pixel_format());
                    EXPECT_TRUE(holds_test_texels(*tile, props, tx, ty));
                    // Each loaded tile is given back with the same indices and pointer, and is not
                    // used after that.
                    texture->unload_tile(tx, ty, tile);
                }
            }
        }
    }

    // A 4 x 2 RGBA 8-bit PNG is one tile of 32 bytes.
    TEST_CASE(Properties_GivenFileWhoseTileTakesMoreThanMaxTileSize_RefuseItNamingTheParameter)
    {
        const std::string filename = write_image_file("test_texture_limit.png", CanvasProperties(4, 2, 4, 2, 4, PixelFormatUInt8));

        // The limit is inclusive: a tile of 32 bytes passes at 32 and is refused at 31.
        for (const char* max_tile_size : { "32", "31" })
        {
            auto_release_ptr<Texture> texture =
                DiskTexture2dFactory().create(
                    "t",
                    ParamArray()
                        .insert("filename", filename)
                        .insert("color_space", "linear_rgb")
                        .insert("max_tile_size", max_tile_size),
                    SearchPaths());

            // Stays empty unless the request throws, so an empty string stands for success below.
            std::string failure;
            try
            {
                // The captured text is discarded here; the exception travels out through logged()
                // to the handler below.
                global_log_test::logged([&]() { texture->properties(); });
            }
            catch (const ExceptionIOError& e)
            {
                failure = e.what();
            }

            if (std::string(max_tile_size) == "32")
                EXPECT_EQ("", failure);
            else
            {
                // A position of 0 requires the message to begin with the texture's path, whereas
                // the other fragments may stand anywhere in it.
                EXPECT_TRUE(failure.find("texture \"/t\": ") == 0);
                EXPECT_TRUE(failure.find("takes 32 bytes, more than the 31 bytes allowed") != std::string::npos);
                EXPECT_TRUE(failure.find(filename) != std::string::npos);
                EXPECT_TRUE(failure.find("the parameter \"max_tile_size\" raises the limit") != std::string::npos);
            }
        }
    }

    TEST_CASE(OnRenderEnd_ClosesTheFileWhichTheNextRequestOpensAgain)
    {
        const std::string filename = write_image_file("test_texture_reopened.png", CanvasProperties(2, 2, 2, 2, 4, PixelFormatUInt8));
        auto_release_ptr<Texture> texture = make_disk_texture("t", filename);
        // The on_render_end() calls need a project argument; the texture is not inserted into it.
        const auto_release_ptr<Project> project = scene_test::make_project();

        const std::string opening = "info: opening texture file " + filename + " and reading metadata...\n";
        const std::string closing = "info: closing texture file " + filename + "...\n";

        // Creation does not touch the file, and nor does ending a render before its use.
        EXPECT_EQ("", global_log_test::logged([&]() { texture->on_render_end(*project, nullptr); }));

        // Two requests give a single opening message, so the file stays open between them.
        EXPECT_EQ(opening, global_log_test::logged([&]() { texture->properties(); texture->properties(); }));
        // The argument is evaluated first, so the tile is loaded and then unloaded. The silence
        // shows that the file opened for the metadata also serves the tiles.
        EXPECT_EQ("", global_log_test::logged([&]() { texture->unload_tile(0, 0, texture->load_tile(0, 0)); }));
        EXPECT_EQ(closing, global_log_test::logged([&]() { texture->on_render_end(*project, nullptr); }));
        // A tile request reopens the closed file by itself, with no call to properties()
        // beforehand.
        EXPECT_EQ(opening, global_log_test::logged([&]() { texture->unload_tile(0, 0, texture->load_tile(0, 0)); }));
        EXPECT_EQ(2, texture->properties().m_canvas_width);
    }

    TEST_CASE(Requests_GivenFileThatCannotBeOpened_ThrowNamingTextureAndFileAndTryOncePerRender)
    {
        const std::string not_an_image = "unit tests/outputs/test_texture_not_an_image.png";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a texture tries to read it.
        std::ofstream(not_an_image.c_str()) << "not an image";

        const auto_release_ptr<Project> project = scene_test::make_project();

        // One file does not exist and the other exists but cannot be decoded; both must fail in
        // the same way.
        for (const std::string& filename : { std::string("unit tests/outputs/test_texture_missing.png"), not_an_image })
        {
            auto_release_ptr<Texture> texture = make_disk_texture("broken", filename);

            // Whether the request throws an I/O error that names the texture and the file.
            const auto fails_naming_both = [&](const std::function<void()>& request)
            {
                // A request that returns normally gives false, and an exception of another type
                // escapes, so neither can pass as the expected error.
                try
                {
                    request();
                    return false;
                }
                catch (const ExceptionIOError& e)
                {
                    const std::string what = e.what();
                    return
                        what.find("texture \"/broken\"") != std::string::npos &&
                        what.find(filename) != std::string::npos;
                }
            };

            // All three requests share one capture. Each must throw, yet only one opening message
            // is allowed, so the failure is remembered and shared by properties() and load_tile().
            const std::string log =
                global_log_test::logged(
                    [&]()
                    {
                        EXPECT_TRUE(fails_naming_both([&]() { texture->properties(); }));
                        EXPECT_TRUE(fails_naming_both([&]() { texture->load_tile(0, 0); }));
                        EXPECT_TRUE(fails_naming_both([&]() { texture->properties(); }));
                    });

            const std::string opening = "info: opening texture file " + filename + " and reading metadata...\n";
            EXPECT_EQ(opening, log);

            // The next render tries again.
            EXPECT_EQ("", global_log_test::logged([&]() { texture->on_render_end(*project, nullptr); }));
            // The silent on_render_end() call had no open file to close but did clear the
            // remembered failure, so this request opens the file again and fails anew.
            EXPECT_EQ(
                opening,
                global_log_test::logged([&]() { EXPECT_TRUE(fails_naming_both([&]() { texture->properties(); })); }));
        }
    }
}

TEST_SUITE(Renderer_Modeling_Texture_MemoryTexture2d)
{
    using namespace texture_entity_test;

    TEST_CASE(Texture_WithoutImage_IsOneTransparentBlackTexelAndWarnsAtEveryFrameBegin)
    {
        auto_release_ptr<Texture> texture =
            MemoryTexture2dFactory().create("t", ParamArray().insert("color_space", "srgb"), SearchPaths());

        const CanvasProperties& props = texture->properties();
        EXPECT_EQ(1, props.m_canvas_width);
        EXPECT_EQ(1, props.m_canvas_height);
        EXPECT_EQ(1, props.m_tile_width);
        EXPECT_EQ(1, props.m_tile_height);
        EXPECT_EQ(4, props.m_channel_count);
        EXPECT_EQ(PixelFormatFloat, props.m_pixel_format);

        // Indices outside the canvas are accepted and give the same texel: i = 3 asks for tile (3,
        // 6) of a canvas that has a single tile.
        for (const std::size_t i : { 0, 3 })
        {
            const Tile* tile = texture->load_tile(i, 2 * i);
            Color4f c;
            tile->get_pixel(0, 0, c);
            // The single value fills all four channels, so alpha is 0 too.
            EXPECT_EQ(Color4f(0.0f), c);
            texture->unload_tile(i, 2 * i, tile);
        }

        const auto_release_ptr<Project> project = scene_test::make_project();
        const std::string warning = "warning: in-memory 2d texture \"/t\" has no texture data.\n";

        // The second pass shows that the warning is repeated for each frame and not given just
        // once per texture.
        for (std::size_t frame = 0; frame < 2; ++frame)
        {
            OnFrameBeginRecorder recorder;
            bool begun = false;
            EXPECT_EQ(warning, global_log_test::logged([&]() { begun = texture->on_frame_begin(*project, nullptr, recorder); }));
            // The lack of an image is only a warning: the frame still begins successfully.
            EXPECT_TRUE(begun);
            recorder.on_frame_end(*project);
        }
    }

    TEST_CASE(Texture_WithImage_LendsItsImagesTilesOrCopiesOfThemToBeConverted)
    {
        struct Row
        {
            const char*     m_color_space;
            // True if load_tile() returns the image's own tile object, false if it returns a
            // separate copy.
            bool            m_lends_own_tiles;
        };

        const Row rows[] =
        {
            { "linear_rgb", true },
            { "srgb", false },
            { "ciexyz", false }
        };

        const CanvasProperties canvas(5, 3, 2, 2, 4, PixelFormatUInt8);
        const auto_release_ptr<Project> project = scene_test::make_project();

        for (const Row& row : rows)
        {
            auto_release_ptr<Image> image = make_image(canvas);
            // Passing the image to create() hands over its ownership. This plain pointer keeps it
            // reachable and is valid as long as the texture lives.
            const Image* own_image = image.get();

            auto_release_ptr<Texture> texture =
                MemoryTexture2dFactory().create("t", ParamArray().insert("color_space", row.m_color_space), image);

            // The addresses are compared, so the texture must expose the image's own properties
            // and not an equal copy.
            EXPECT_EQ(&own_image->properties(), &texture->properties());

            for (std::size_t ty = 0; ty < canvas.m_tile_count_y; ++ty)
            {
                for (std::size_t tx = 0; tx < canvas.m_tile_count_x; ++tx)
                {
                    const Tile* tile = texture->load_tile(tx, ty);
                    EXPECT_EQ(row.m_lends_own_tiles, tile == &own_image->tile(tx, ty));
                    // The srgb and ciexyz copies still hold the original values: load_tile() makes
                    // a tile that may be converted but does not convert it.
                    EXPECT_TRUE(holds_test_texels(*tile, canvas, tx, ty));
                    texture->unload_tile(tx, ty, tile);
                    // Unloading may dispose of a copy but must leave the image's tile intact,
                    // including when that very tile was lent out.
                    EXPECT_TRUE(holds_test_texels(own_image->tile(tx, ty), canvas, tx, ty));
                }
            }

            OnFrameBeginRecorder recorder;
            EXPECT_EQ("", global_log_test::logged([&]() { texture->on_frame_begin(*project, nullptr, recorder); }));
            recorder.on_frame_end(*project);
        }
    }
}
