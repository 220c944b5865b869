/*
 * Checks how accumulators receive rendering events and which samples they keep. The container
 * tests let accumulators write each event into a shared journal, whose text shows the order of the
 * calls and the moment of each release. The unfiltered accumulator test sends samples from inside
 * and outside the current tile, then reads the image back to see that just the pixels of the crop
 * window were written. Events must come nested, with samples inside pixels and pixels inside
 * tiles.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_AOV_AOVAccumulatorContainer)
{
    using aov_test::Journal;
    using aov_test::JournalAccumulator;
    using aov_test::TestAOV;
    using aov_test::TestAOVFactory;

    // A frame whose AOVs, one per given model, journal the events of their accumulators.
    struct Fixture
    {
        // The factories are given a pointer to this journal, so it is declared before the
        // registrar and is destroyed after it.
        Journal                 m_journal;
        AOVFactoryRegistrar     m_registrar;

        Fixture()
          : m_registrar(SearchPaths())
        {
        }

        // An empty list of models gives a frame without AOVs. The order of the list becomes the
        // order of the frame's AOVs.
        auto_release_ptr<Frame> create_frame(const std::vector<const char*>& models)
        {
            AOVContainer aovs;

            for (const char* model : models)
            {
                // The factory and the AOV carry the same model string, and the factory must be
                // registered before the frame is created, as the frame receives the registrar at
                // that point.
                m_registrar.register_factory(auto_release_ptr<IAOVFactory>(new TestAOVFactory<ColorAOV>(model, &m_journal)));
                aovs.insert(auto_release_ptr<AOV>(new TestAOV<ColorAOV>(model, ParamArray())));
            }

            return FrameFactory::create("frame", ParamArray().insert("resolution", "8 8"), aovs, SearchPaths(), m_registrar);
        }
    };

    // Raises every event once, as the rendering chain does for a pixel of one sample.
    void raise_every_event(AOVAccumulatorContainer& container, const Frame& frame)
    {
        const PixelContext pixel_context(Vector2i(5, 6), Vector2d(0.5, 0.5));
        const ShadingComponents shading_components;
        const AOVComponents aov_components;
        ShadingResult shading_result;

        // The last argument, 9, is an arbitrary number that the journal repeats, showing that it
        // reaches the accumulators unchanged.
        container.on_tile_begin(frame, 0, 0, 9);
        container.on_pixel_begin(Vector2i(5, 6));
        container.on_sample_begin(pixel_context);
        container.write(pixel_context, aov_test::unread_shading_point(), shading_components, aov_components, shading_result);
        container.on_sample_end(pixel_context);
        container.on_pixel_end(Vector2i(5, 6));
        container.on_tile_end(frame, 0, 0);
    }

    TEST_CASE_F(Events_ReachEveryAccumulatorInTheOrderOfTheFrameAOVs, Fixture)
    {
        // "b" comes before "a" on purpose of the check: an order sorted by name would fail it.
        auto_release_ptr<Frame> frame = create_frame({ "b", "a" });

        {
            // The inner scope destroys the container before the comparison, so the two "released"
            // entries are in the journal by then.
            AOVAccumulatorContainer container(*frame);
            EXPECT_EQ(2, container.size());
            raise_every_event(container, *frame);
        }

        const Journal expected =
        {
            "b tile_begin 0 0 9", "a tile_begin 0 0 9",
            "b pixel_begin 5 6", "a pixel_begin 5 6",
            "b sample_begin 5", "a sample_begin 5",
            "b write 5", "a write 5",
            "b sample_end 5", "a sample_end 5",
            "b pixel_end 5 6", "a pixel_end 5 6",
            "b tile_end 0 0", "a tile_end 0 0",
            "b released", "a released"
        };

        EXPECT_EQ(expected, m_journal);
    }

    // Covers both constructors, from a frame without AOVs and without a frame at all.
    TEST_CASE_F(Constructors_GivenNoAOVs_MakeAContainerWhoseEventsDoNothing, Fixture)
    {
        auto_release_ptr<Frame> frame = create_frame({});

        AOVAccumulatorContainer from_frame(*frame);
        AOVAccumulatorContainer empty;

        EXPECT_EQ(0, from_frame.size());
        EXPECT_EQ(0, empty.size());

        raise_every_event(from_frame, *frame);
        raise_every_event(empty, *frame);
        EXPECT_TRUE(m_journal.empty());
    }

    TEST_CASE(Insert_GivenAFullContainer_RefusesAndReleasesTheAccumulator)
    {
        Journal journal;

        {
            AOVAccumulatorContainer container;

            for (std::size_t i = 0; i < AOVAccumulatorContainer::MaxSize; ++i)
                EXPECT_TRUE(container.insert(auto_release_ptr<AOVAccumulator>(new JournalAccumulator(std::to_string(i), journal))));

            // insert() takes ownership even when it refuses, so the surplus accumulator is
            // destroyed at once. The journal then holds its release alone, as the accepted ones
            // are still alive.
            EXPECT_FALSE(container.insert(auto_release_ptr<AOVAccumulator>(new JournalAccumulator("extra", journal))));
            EXPECT_EQ(Journal{ "extra released" }, journal);
            EXPECT_EQ(AOVAccumulatorContainer::MaxSize, container.size());
        }

        // The container releases what it holds.
        EXPECT_EQ(AOVAccumulatorContainer::MaxSize + 1, journal.size());
    }
}

TEST_SUITE(Renderer_Kernel_AOV_UnfilteredAOVAccumulator)
{
    // Writes (x, y, 1) at frame pixel (x, y) at the end of each sample that it records.
    class CoordinatesAccumulator
      : public UnfilteredAOVAccumulator
    {
      public:
        using UnfilteredAOVAccumulator::UnfilteredAOVAccumulator;

        void on_sample_end(const PixelContext& pixel_context) override
        {
            const Vector2i& pi = pixel_context.get_pixel_coords();

            // Must come before pixel_index(), whose result is used to address a pixel of the
            // current tile. It relies on on_tile_begin() having been called for that tile.
            if (is_outside_tile(pi))
                return;

            // The constant 1 marks a pixel as written; without it a recorded pixel (0, 0) would
            // look the same as an untouched one.
            const float value[3] = { static_cast<float>(pi[0]), static_cast<float>(pi[1]), 1.0f };
            m_tile->set_pixel(pixel_index(pi), value, 3);
        }
    };

    TEST_CASE(Samples_AreRecordedExactlyInTheCropWindowAtTheirOwnPixels)
    {
        struct Row
        {
            const char* m_crop_window;
            AABB2i      m_recorded;
        };

        // 100 x 50 pixels in tiles of 32 x 32: the last column of tiles is 4 pixels
        // wide, the last row 18 pixels high. The second window leaves whole tiles out.
        const Row rows[] =
        {
            { "0 0 99 49",      AABB2i(Vector2i(0, 0), Vector2i(99, 49)) },
            { "10 20 40 45",    AABB2i(Vector2i(10, 20), Vector2i(40, 45)) },
            { "97 31 99 33",    AABB2i(Vector2i(97, 31), Vector2i(99, 33)) }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            params.insert("resolution", "100 50");
            params.insert("tile_size", "32 32");
            params.insert("crop_window", row.m_crop_window);
            auto_release_ptr<Frame> frame = FrameFactory::create("frame", params);

            // Has the same size and tiles as the frame, so that tile positions mean the same in
            // both. Float pixels hold the coordinates exactly.
            Image image(100, 50, 32, 32, 3, PixelFormatFloat);
            CoordinatesAccumulator accumulator(image);

            // Every pixel of the frame, in every tile position: samples of pixels of
            // other tiles must be ignored too.
            for (std::size_t ty = 0; ty < 2; ++ty)
            {
                for (std::size_t tx = 0; tx < 4; ++tx)
                {
                    accumulator.on_tile_begin(*frame, tx, ty, 1);

                    for (int y = 0; y < 50; ++y)
                    {
                        for (int x = 0; x < 100; ++x)
                        {
                            const bool in_tile = x / 32 == static_cast<int>(tx) && y / 32 == static_cast<int>(ty);
                            // Sends all pixels of the current tile and, of the others, those whose
                            // coordinates add up to a multiple of 7. Pixel (40, 2), for instance,
                            // belongs to tile (1, 0) but is also sent during tile (0, 0), where
                            // recording it would put wrong coordinates into a pixel.
                            if (in_tile || (x + y) % 7 == 0)
                                accumulator.on_sample_end(PixelContext(Vector2i(x, y), Vector2d(0.0, 0.0)));
                        }
                    }

                    accumulator.on_tile_end(*frame, tx, ty);
                }
            }

            std::size_t mismatches = 0;

            for (int y = 0; y < 50; ++y)
            {
                for (int x = 0; x < 100; ++x)
                {
                    const bool recorded =
                        x >= row.m_recorded.min[0] && x <= row.m_recorded.max[0] &&
                        y >= row.m_recorded.min[1] && y <= row.m_recorded.max[1];

                    float value[3];
                    // The quotient picks the tile and the remainder the pixel in it: (99, 49) is
                    // pixel (3, 17) of tile (3, 1).
                    image.tile(x / 32, y / 32).get_pixel(x % 32, y % 32, value, 3);

                    // True when the pixel is as it should be: its own coordinates and the mark
                    // inside the window, and zeros outside it, so a sample recorded too many fails
                    // just as a missing one does.
                    const bool expected =
                        recorded
                            ? value[0] == x && value[1] == y && value[2] == 1.0f
                            : value[0] == 0.0f && value[1] == 0.0f && value[2] == 0.0f;

                    if (!expected)
                        ++mismatches;
                }
            }

            EXPECT_EQ(0, mismatches);
        }
    }
}
