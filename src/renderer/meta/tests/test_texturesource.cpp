/*
 * Checks how texture lookups turn texture coordinates into a colour, a scalar, an alpha or a
 * spectrum. The test textures compute their texels from a function, so the value that comes back
 * tells which texels were read and with what weights. A fixture puts a texture and its bound
 * instance into a scene and layers a source, a store and a cache over them; a lookup runs from the
 * source through the cache to the store, which gets its tiles from the texture. Table-driven cases
 * build a new fixture per row, so no cached tile carries over.
 */
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/input/colorsource.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/input/texturesource.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/pixel.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Input_TextureSource)
{
    const std::uint64_t SceneScope = ~std::uint64_t(0);

    // Texel (x, y) of the test textures: red x, green y, blue 10 x + y, alpha 0.5.
    Color4f coordinates(const std::size_t x, const std::size_t y)
    {
        // Blue is linear in both coordinates, so blue = 10 red + green holds for filtered results
        // as well. Texel (3, 2) is (3, 2, 32, 0.5).
        return Color4f(float(x), float(y), float(10 * x + y), 0.5f);
    }

    // A scene holding one memory texture and one bound instance of it, with the texture
    // source, the store and the cache that lookups go through.
    struct TexturedScene
    {
        // Declared first and therefore destroyed last, after the source, store and cache that work
        // on its entities.
        auto_release_ptr<Scene>             m_scene;
        texture_test::MemoryTexture*        m_texture;
        TextureInstance*                    m_instance;
        std::unique_ptr<Source>             m_source;
        std::unique_ptr<TextureStore>       m_store;
        std::unique_ptr<TextureCache>       m_cache;

        TexturedScene(
            const CanvasProperties&         canvas,
            const ParamArray&               instance_params,
            const texture_test::TexelFunction& texel = coordinates,
            const Transformf&               transform = Transformf::make_identity())
          : m_scene(SceneFactory::create())
          , m_texture(new texture_test::MemoryTexture("texture", canvas, texel))
        {
            m_scene->textures().insert(auto_release_ptr<Texture>(m_texture));
            // The instance refers to its texture by the string "texture", which must match the
            // name given to MemoryTexture above for the binding to find it.
            m_scene->texture_instances().insert(
                TextureInstanceFactory::create("texture_inst", instance_params, "texture", transform));
            m_instance = m_scene->texture_instances().get_by_index(0);
            // Resolves that name to the texture object, before the instance is handed to
            // create_source.
            m_instance->bind_texture(m_scene->textures());

            m_source.reset(m_texture->create_source(SceneScope, *m_instance));
            m_store.reset(new TextureStore(*m_scene));
            m_cache.reset(new TextureCache(*m_store));
        }

        ~TexturedScene()
        {
            // The cache lets go of its tiles before the store hands them back.
            m_cache.reset();
            m_store.reset();
        }

        const TextureSource& source() const
        {
            // Unchecked downcast: it relies on the memory texture's create_source returning a
            // TextureSource.
            return static_cast<const TextureSource&>(*m_source);
        }

        Color4f sample(const float u, const float v) const
        {
            // Takes the raw (u, v): sample_texture itself applies the instance transform, flips v,
            // and then addresses and filters.
            return source().sample_texture(*m_cache, Vector2f(u, v));
        }
    };

    ParamArray modes(const char* addressing, const char* filtering)
    {
        return ParamArray().insert("addressing_mode", addressing).insert("filtering_mode", filtering);
    }

    // The rows pin down two different scalings. Nearest multiplies by the canvas size and takes
    // the integer part: u = 1.25 wraps to 0.25, and 0.25 * 4 is column 1. Bilinear multiplies by
    // the size less one: u = 0.5 gives 0.5 * 3 = 1.5, midway between columns 1 and 2. Rows come
    // from t = 1 - v, so v = 0.25 gives 0.75 * 2 = 1.5.
    TEST_CASE(SampleTexture_AppliesTheAddressingAndFilteringModes)
    {
        struct Row
        {
            const char* addressing;
            const char* filtering;
            float       u, v;
            float       expected_x, expected_y;     // red and green of the result
        };

        // 4 x 3 texels; row 0 lies at v = 1.
        const Row rows[] =
        {
            { "clamp", "nearest", 0.0f, 0.0f, 0.0f, 2.0f },
            { "clamp", "nearest", 1.0f, 1.0f, 3.0f, 0.0f },
            { "clamp", "nearest", 2.0f, 1.0f, 3.0f, 0.0f },
            { "clamp", "nearest", -3.0f, 1.0f, 0.0f, 0.0f },
            { "wrap", "nearest", 1.25f, 1.0f, 1.0f, 0.0f },
            { "wrap", "nearest", -0.25f, 1.0f, 3.0f, 0.0f },
            { "wrap", "nearest", 1.0f, 1.0f, 0.0f, 0.0f },
            { "wrap", "nearest", 0.0f, 0.5f, 0.0f, 1.0f },
            { "clamp", "bilinear", 1.0f, 1.0f, 3.0f, 0.0f },
            { "clamp", "bilinear", 0.0f, 0.0f, 0.0f, 2.0f },
            { "wrap", "bilinear", 1.0f, 1.0f, 0.0f, 0.0f },
            { "wrap", "bilinear", 0.0f, 1.0f, 0.0f, 0.0f },
            { "wrap", "bilinear", 0.99f, 1.0f, 2.97f, 0.0f },     // columns W - 2 and W - 1
            { "clamp", "bilinear", 0.5f, 0.25f, 1.5f, 1.5f },     // across both tile edges
            { "wrap", "bilinear", 0.25f, 0.5f, 0.75f, 1.0f }
        };

        for (const Row& row : rows)
        {
            // The same lookups on 2 x 2 tiles and on a single tile.
            for (const std::size_t tile_size : { 2, 4 })
            {
                // With 4 x 4 tiles the whole canvas lies in one tile, so a result that differs
                // between the two sizes points at the tile arithmetic.
                const TexturedScene textured(
                    texture_test::make_canvas(4, 3, tile_size, tile_size),
                    modes(row.addressing, row.filtering));

                const Color4f texel = textured.sample(row.u, row.v);

                EXPECT_FEQ(row.expected_x, texel[0]);
                EXPECT_FEQ(row.expected_y, texel[1]);
                EXPECT_FEQ(10.0f * row.expected_x + row.expected_y, texel[2]);
                // Alpha is constant, so it stays 0.5 only if the filter weights add up to one.
                EXPECT_FEQ(0.5f, texel[3]);
            }
        }
    }

    // With one column the bilinear scale W - 1 is 0, so each u lands on column 0, and the block's
    // second column must not run past the canvas. v = 1 selects row 0, where red and green are
    // both 0.
    TEST_CASE(SampleTexture_GivenTextureOneTexelWide_ReturnsThatColumnForEveryU)
    {
        for (const char* addressing : { "clamp", "wrap" })
        {
            const TexturedScene textured(texture_test::make_canvas(1, 2, 1, 1), modes(addressing, "bilinear"));

            for (const float u : { 0.0f, 0.3f, 0.999f, 1.0f })
            {
                const Color4f texel = textured.sample(u, 1.0f);
                EXPECT_EQ(0.0f, texel[0]);
                EXPECT_EQ(0.0f, texel[1]);
            }
        }
    }

    // Each row gives the corner (x, y) of a block reaching to (x + 1, y + 1), partly outside the
    // canvas in four cases, and the texels it must resolve to. From x = -1, wrapping gives columns
    // 3 and 0, clamping gives 0 and 0.
    TEST_CASE(GetTexels2x2_AddressesTheNeighbours)
    {
        struct Row
        {
            const char*     addressing;
            std::int32_t    x, y;
            float           expected_x0, expected_x1, expected_y0, expected_y1;
        };

        const Row rows[] =
        {
            { "wrap", -1, 0, 3.0f, 0.0f, 0.0f, 1.0f },
            { "wrap", 3, 2, 3.0f, 0.0f, 2.0f, 0.0f },
            { "clamp", -1, 0, 0.0f, 0.0f, 0.0f, 1.0f },
            { "clamp", 3, 2, 3.0f, 3.0f, 2.0f, 2.0f },
            { "clamp", 1, 1, 1.0f, 2.0f, 1.0f, 2.0f }
        };

        for (const Row& row : rows)
        {
            const TexturedScene textured(texture_test::make_canvas(4, 3, 2, 2), modes(row.addressing, "bilinear"));

            Color4f t00, t10, t01, t11;
            // t10 is the neighbour in x and t01 the one in y. With 2 x 2 tiles, the block at (1,
            // 1) takes its four texels from four tiles.
            textured.source().get_texels_2x2(*textured.m_cache, row.x, row.y, t00, t10, t01, t11);

            EXPECT_EQ(coordinates(std::size_t(row.expected_x0), std::size_t(row.expected_y0)), t00);
            EXPECT_EQ(coordinates(std::size_t(row.expected_x1), std::size_t(row.expected_y0)), t10);
            EXPECT_EQ(coordinates(std::size_t(row.expected_x0), std::size_t(row.expected_y1)), t01);
            EXPECT_EQ(coordinates(std::size_t(row.expected_x1), std::size_t(row.expected_y1)), t11);
        }
    }

    // The order shows in the row that is read: for v = 0.75, transforming and then flipping gives
    // t = 0.5 and row 2, whereas flipping first would give (0.25 + 0.25) / 2 = 0.25 and row 1.
    TEST_CASE(ApplyTransform_DividesByThePerspectiveTermBeforeTheFlip)
    {
        // Parent to local: x = (u + 0.5) / 2, y = (v + 0.25) / 2.
        Matrix4f parent_to_local = Matrix4f::make_translation(Vector3f(0.5f, 0.25f, 0.0f));
        // Makes w equal to 2 for every point, so the transformed coordinates have to be divided by
        // 2.
        parent_to_local(3, 3) = 2.0f;
        const Transformf transform(inverse(parent_to_local), parent_to_local);

        const TexturedScene textured(
            texture_test::make_canvas(4, 4, 4, 4),
            modes("clamp", "nearest"),
            coordinates,
            transform);

        EXPECT_FEQ(Vector2f(0.5f, 0.5f), textured.source().apply_transform(Vector2f(0.5f, 0.75f)));
        EXPECT_FEQ(Vector2f(0.25f, 0.125f), textured.source().apply_transform(Vector2f(0.0f, 0.0f)));

        // x = 0.5 and t = 1 - 0.5 read the texel (2, 2).
        EXPECT_EQ(coordinates(2, 2), textured.sample(0.5f, 0.75f));
    }

    // u = 0 picks column 0, whose stored alpha is 0.1, while the luminance mode must yield 0.6,
    // which equals (0.3 + 0.6 + 0.9) / 3. Column 1 is white, so reading the wrong texel shows up.
    TEST_CASE(Evaluate_ConvertsTheTexelForEachOutput)
    {
        const TexturedScene textured(
            texture_test::make_canvas(2, 1, 2, 1),
            modes("clamp", "nearest").insert("alpha_mode", "luminance"),
            [](std::size_t x, std::size_t) { return x == 0 ? Color4f(0.3f, 0.6f, 0.9f, 0.1f) : Color4f(1.0f); });
        const Source& source = *textured.m_source;
        const SourceInputs inputs(Vector2f(0.0f, 0.0f));

        EXPECT_FALSE(source.is_uniform());
        EXPECT_EQ(2, source.get_hints().m_width);
        EXPECT_EQ(1, source.get_hints().m_height);
        EXPECT_EQ(textured.m_instance->compute_signature(), source.compute_signature());

        float scalar;
        source.evaluate(*textured.m_cache, inputs, scalar);
        EXPECT_EQ(0.3f, scalar);

        Color3f rgb;
        Color<float, 1> alpha;
        source.evaluate(*textured.m_cache, inputs, rgb, alpha);
        EXPECT_EQ(Color3f(0.3f, 0.6f, 0.9f), rgb);
        EXPECT_FEQ(0.6f, alpha[0]);

        {
            const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
            DynamicSpectrum31f spectrum;
            // Marker in the first slot past RGB: in this mode only the first three values may be
            // written.
            spectrum[3] = 42.0f;
            source.evaluate(*textured.m_cache, inputs, spectrum);
            EXPECT_EQ(0.3f, spectrum[0]);
            EXPECT_EQ(0.6f, spectrum[1]);
            EXPECT_EQ(0.9f, spectrum[2]);
            EXPECT_EQ(42.0f, spectrum[3]);      // left as it was
        }

        {
            const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
            DynamicSpectrum31f spectrum;
            source.evaluate(*textured.m_cache, inputs, spectrum, alpha);
            const DynamicSpectrum31f expected(Color3f(0.3f, 0.6f, 0.9f));
            for (std::size_t i = 0; i < 31; ++i)
                EXPECT_EQ(expected[i], spectrum[i]);
            EXPECT_FEQ(0.6f, alpha[0]);
        }

        // Never evaluated as uniform: the base's zeros.
        source.evaluate_uniform(scalar);
        // scalar held 0.3 until the call, so 0 proves that it was written.
        EXPECT_EQ(0.0f, scalar);
    }

    // Asked for the alpha channel, a three-channel texture has none and yields the opaque 1.0. In
    // detect mode the four-channel texture uses its alpha channel, as 0.1 is below 1, and the
    // three-channel one falls back to luminance.
    TEST_CASE(Evaluate_TakesAlphaFromTheEffectiveAlphaMode)
    {
        struct Row
        {
            std::size_t channel_count;
            const char* alpha_mode;
            float       expected_alpha;
        };

        const Row rows[] =
        {
            { 4, "alpha_channel", 0.1f },
            { 3, "alpha_channel", 1.0f },
            { 4, "luminance", 0.6f },
            { 4, "detect", 0.1f },          // some texel is translucent
            { 3, "detect", 0.6f }           // no alpha channel: luminance
        };

        for (const Row& row : rows)
        {
            const TexturedScene textured(
                texture_test::make_canvas(1, 1, 1, 1, row.channel_count),
                ParamArray().insert("alpha_mode", row.alpha_mode),
                [](std::size_t, std::size_t) { return Color4f(0.3f, 0.6f, 0.9f, 0.1f); });

            Color<float, 1> alpha;
            textured.m_source->evaluate(*textured.m_cache, SourceInputs(Vector2f(0.5f)), alpha);

            EXPECT_FEQ(row.expected_alpha, alpha[0]);
        }
    }

    // The texel stays within [0, 1], the range that the integer formats can hold. 0.2 and 0.4 are
    // 51 / 255 and 102 / 255; half precision rounds them, by less than the 1.0e-3 allowed.
    TEST_CASE(Evaluate_ReadsEveryPixelFormat)
    {
        for (const PixelFormat format :
                { PixelFormatUInt8, PixelFormatUInt16, PixelFormatUInt32, PixelFormatHalf, PixelFormatFloat, PixelFormatDouble })
        {
            const TexturedScene textured(
                texture_test::make_canvas(1, 1, 1, 1, 4, format),
                ParamArray(),
                [](std::size_t, std::size_t) { return Color4f(0.2f, 0.4f, 1.0f, 0.0f); });

            const Color4f texel = textured.sample(0.5f, 0.5f);

            EXPECT_FEQ_EPS(Color4f(0.2f, 0.4f, 1.0f, 0.0f), texel, 1.0e-3f);
        }
    }

    // A 5 x 3 canvas does not divide into 2 x 2 tiles, so the last column and row of tiles are
    // cut: texel (4, 2) is pixel (0, 0) of tile (2, 1). Coordinates must lie on the canvas.
    TEST_CASE(GetTexel_ReadsTheTexelWithoutAddressing)
    {
        const TexturedScene textured(texture_test::make_canvas(5, 3, 2, 2), ParamArray());

        for (std::uint32_t y = 0; y < 3; ++y)
        {
            for (std::uint32_t x = 0; x < 5; ++x)
                EXPECT_EQ(coordinates(x, y), textured.source().get_texel(*textured.m_cache, x, y));
        }
    }

    TEST_CASE(Sources_OfColoursAreUniformAndOfTexturesAreNot)
    {
        const float value = 0.5f;
        const auto_release_ptr<ColorEntity> color =
            ColorEntityFactory::create("color", ParamArray().insert("color_space", "linear_rgb"), FloatArray(1, &value));
        const ColorSource color_source(*color);

        const TexturedScene textured(texture_test::make_canvas(2, 2, 2, 2), modes("clamp", "nearest"));

        // The uniform source gives the same value everywhere without the cache; the
        // texture source follows the texture coordinates.
        Color3f at_origin, elsewhere;
        color_source.evaluate(source_test::unused_texture_cache(), SourceInputs(Vector2f(0.0f)), at_origin);
        color_source.evaluate(source_test::unused_texture_cache(), SourceInputs(Vector2f(0.9f)), elsewhere);
        EXPECT_TRUE(color_source.is_uniform());
        EXPECT_EQ(at_origin, elsewhere);

        textured.m_source->evaluate(*textured.m_cache, SourceInputs(Vector2f(0.0f)), at_origin);
        textured.m_source->evaluate(*textured.m_cache, SourceInputs(Vector2f(0.9f)), elsewhere);
        EXPECT_FALSE(textured.m_source->is_uniform());
        // For (0, 0), t = 1 scales to 2 and is clamped to row 1, hence green 1 and blue 1. For
        // (0.9, 0.9), u scales to 1.8, column 1, and t = 0.1 falls in row 0, hence blue 10.
        EXPECT_EQ(Color3f(0.0f, 1.0f, 1.0f), at_origin);
        EXPECT_EQ(Color3f(1.0f, 0.0f, 10.0f), elsewhere);
    }
}
