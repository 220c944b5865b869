/*
 * Checks how a frame is cut into tile jobs and what one job does when it runs. The factory cases
 * look at the order and completeness of tile indices, either directly through
 * generate_tile_ordering() or by running the created jobs and reading the render log. The job
 * cases share a fixture with two scripted renderers and two recording callbacks, and the thread
 * index given to execute() decides which pair is used. Renderers write to the script's log and
 * callbacks to a separate event log, so rendering and tile notifications can be checked
 * independently, including after an abort or an exception.
 */
#include "renderer/kernel/rendering/generic/tilejob.h"
#include "renderer/kernel/rendering/generic/tilejobfactory.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_tilejobs
{
    // The tiles of the jobs, as "x y".
    inline std::vector<std::string> tiles_of(const std::vector<renderer::TileJob*>& jobs, renderer::rendering_test::TileRendererScript& script)
    {
        // Running a job is what reveals its tile, through the entry its renderer logs. The jobs
        // are deleted as they finish, so the pointers left in the vector must not be used
        // afterwards.
        for (renderer::TileJob* job : jobs)
        {
            job->execute(0);
            delete job;
        }

        std::vector<std::string> tiles;
        // Strips the "render " prefix, so "render 2 1" becomes "2 1". This relies on the script's
        // log holding nothing but render entries.
        for (const std::string& event : script.m_log.events())
            tiles.push_back(event.substr(std::string("render ").size()));
        return tiles;
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_Generic_TileJobFactory)
{
    using namespace foundation;
    using namespace renderer;
    using rendering_test::ScriptedTileRenderer;
    using rendering_test::TileRendererScript;

    TEST_CASE(Create_GivenLinearOrdering_MakesOneJobPerTileRowByRow)
    {
        // A 12x8 frame with 4x4 tiles gives 3 columns and 2 rows, hence the six tiles expected
        // below, with x running fastest.
        const auto_release_ptr<Frame> frame = rendering_test::create_frame("12 8", "4 4");
        TileRendererScript script;
        ScriptedTileRenderer* renderer = new ScriptedTileRenderer(script);
        const TileJob::TileRendererVector renderers = { renderer };
        const TileJob::TileCallbackVector callbacks;
        AbortSwitch abort_switch;

        TileJobFactory factory;
        TileJobFactory::TileJobVector jobs;
        factory.create(*frame, TileJobFactory::TileOrderingLinear, renderers, callbacks, 0, DynamicSpectrumMode::RGB, jobs, abort_switch);

        const std::vector<std::string> expected = { "0 0", "1 0", "2 0", "0 1", "1 1", "2 1" };
        EXPECT_EQ(expected, test_tilejobs::tiles_of(jobs, script));

        // The renderer is released only now because the jobs run inside tiles_of() still call it.
        renderer->release();
    }

    TEST_CASE(GenerateTileOrdering_GivenRandomOrdering_ShufflesEveryTileOnceAndRepeatsPerFactory)
    {
        // 64x48 pixels in 8x8 tiles make 8 x 6 = 48 tiles, enough for a shuffle to be told apart
        // from the identity order.
        const CanvasProperties props(64, 48, 8, 8, 4, PixelFormatFloat);

        TileJobFactory first_factory;
        std::vector<std::size_t> pass1, pass2;
        first_factory.generate_tile_ordering(props, TileJobFactory::TileOrderingRandom, pass1);
        first_factory.generate_tile_ordering(props, TileJobFactory::TileOrderingRandom, pass2);

        std::vector<std::size_t> sorted = pass1;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < props.m_tile_count; ++i)
            all.push_back(i);

        // Sorting must give back 0 to 47, which proves that no tile is lost or repeated. The next
        // two checks show that the order really is shuffled and that a second call on the same
        // factory gives another order.
        EXPECT_EQ(all, sorted);
        EXPECT_NEQ(all, pass1);
        EXPECT_NEQ(pass1, pass2);

        // A new factory starts from the same random state, so its first ordering equals the first
        // one of the other factory.
        TileJobFactory second_factory;
        std::vector<std::size_t> again;
        second_factory.generate_tile_ordering(props, TileJobFactory::TileOrderingRandom, again);
        EXPECT_EQ(pass1, again);
    }

    TEST_CASE(GenerateTileOrdering_GivenOneOrNoTile_ShufflesNothing)
    {
        // These are the boundary sizes for a shuffle: a single tile must stay as index 0, and a
        // 0x0 canvas must give an empty list.
        TileJobFactory factory;

        std::vector<std::size_t> one;
        factory.generate_tile_ordering(CanvasProperties(8, 8, 8, 8, 4, PixelFormatFloat), TileJobFactory::TileOrderingRandom, one);
        EXPECT_EQ(std::vector<std::size_t>{ 0 }, one);

        std::vector<std::size_t> none;
        factory.generate_tile_ordering(CanvasProperties(0, 0, 8, 8, 4, PixelFormatFloat), TileJobFactory::TileOrderingRandom, none);
        EXPECT_TRUE(none.empty());
    }

    TEST_CASE(GenerateTileOrdering_CoversEveryTileInEveryOrdering)
    {
        // Neither side is a multiple of 8, so partial tiles count too: 50 pixels need 7 columns
        // and 30 need 4 rows, 28 tiles in all.
        const CanvasProperties props(50, 30, 8, 8, 4, PixelFormatFloat);

        for (const TileJobFactory::TileOrdering ordering :
                { TileJobFactory::TileOrderingLinear, TileJobFactory::TileOrderingSpiral,
                  TileJobFactory::TileOrderingHilbert, TileJobFactory::TileOrderingRandom })
        {
            TileJobFactory factory;
            std::vector<std::size_t> tiles;
            factory.generate_tile_ordering(props, ordering, tiles);

            std::sort(tiles.begin(), tiles.end());
            EXPECT_EQ(props.m_tile_count, tiles.size());
            // std::unique only finds neighbouring duplicates, which is why the list is sorted
            // first. With 28 distinct indices and a largest value of 27, the list can only be 0 to
            // 27.
            EXPECT_TRUE(std::unique(tiles.begin(), tiles.end()) == tiles.end());
            EXPECT_EQ(props.m_tile_count - 1, tiles.back());
        }
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_Generic_TileJob)
{
    using namespace foundation;
    using namespace renderer;
    using rendering_test::RecordingTileCallback;
    using rendering_test::ScriptedTileRenderer;
    using rendering_test::TileEventLog;
    using rendering_test::TileRendererScript;

    // Holds a 2x2 tile frame and two workers' worth of renderers and callbacks. Both renderers
    // share one script, while the callbacks are told apart by the names cb0 and cb1.
    struct Fixture
    {
        auto_release_ptr<Frame>         m_frame;
        TileRendererScript              m_script;
        TileEventLog                    m_tile_events;
        TileJob::TileRendererVector     m_renderers;
        TileJob::TileCallbackVector     m_callbacks;
        AbortSwitch                     m_abort_switch;

        Fixture()
          : m_frame(rendering_test::create_frame("8 8", "4 4"))
        {
            for (int i = 0; i < 2; ++i)
            {
                m_renderers.push_back(new ScriptedTileRenderer(m_script));
                m_callbacks.push_back(new RecordingTileCallback(m_tile_events, "cb" + std::to_string(i)));
            }
        }

        ~Fixture()
        {
            // The releases happen in the destructor body, while the script and the event log still
            // exist; a recording callback writes to its log when released.
            for (ITileRenderer* renderer : m_renderers)
                renderer->release();
            for (ITileCallback* callback : m_callbacks)
                callback->release();
        }

        void execute(const std::size_t tile_x, const std::size_t tile_y, const std::size_t thread_index)
        {
            // The job is a local, so it is also destroyed when the renderer throws and the
            // exception leaves this function.
            TileJob job(m_renderers, m_callbacks, *m_frame, tile_x, tile_y, 0, DynamicSpectrumMode::RGB, m_abort_switch);
            job.execute(thread_index);
        }
    };

    TEST_CASE_F(Execute_FramesTheTileRendererWithTheWorkersCallback, Fixture)
    {
        // Thread 1 is used so that the expected cb1 prefix shows the callback being picked by
        // thread index rather than the first one being taken.
        execute(1, 0, 1);

        const std::vector<std::string> expected = { "cb1 tile_begin 1 0", "cb1 tile_end 1 0" };
        EXPECT_EQ(expected, m_tile_events.events());
        EXPECT_EQ(std::vector<std::string>{ "render 1 0" }, m_script.m_log.events());
    }

    TEST_CASE_F(Execute_GivenFewerCallbacksThanRenderers_RaisesNoTileEvents, Fixture)
    {
        // Leaves one callback for two renderers. Thread 0 would still find cb0, yet no tile event
        // is expected; the only entry comes from this release.
        m_callbacks.back()->release();
        m_callbacks.pop_back();

        execute(0, 1, 0);

        EXPECT_EQ(std::vector<std::string>{ "cb1 released" }, m_tile_events.events());
        EXPECT_EQ(std::vector<std::string>{ "render 0 1" }, m_script.m_log.events());
    }

    TEST_CASE_F(Execute_GivenAbortedRender_StillRaisesTheTileEvents, Fixture)
    {
        // The switch is set before the job starts, and the begin and end events must still come as
        // a pair.
        m_abort_switch.abort();

        execute(1, 1, 0);

        const std::vector<std::string> expected = { "cb0 tile_begin 1 1", "cb0 tile_end 1 1" };
        EXPECT_EQ(expected, m_tile_events.events());
    }

    TEST_CASE_F(Execute_GivenStandardException_EndsTheTileThenRethrows, Fixture)
    {
        // Makes the renderer throw on tile (1, 0), the one rendered below. The end event must be
        // logged even so, and the exception must still reach the caller.
        m_script.m_throw_x = 1;
        m_script.m_throw_y = 0;

        bool thrown = false;
        try
        {
            execute(1, 0, 0);
        }
        catch (const std::runtime_error&)
        {
            thrown = true;
        }

        EXPECT_TRUE(thrown);
        const std::vector<std::string> expected = { "cb0 tile_begin 1 0", "cb0 tile_end 1 0" };
        EXPECT_EQ(expected, m_tile_events.events());
    }

    TEST_CASE_F(Execute_GivenOtherException_PropagatesWithoutEndingTheTile, Fixture)
    {
        m_script.m_throw_x = 1;
        m_script.m_throw_y = 0;
        // The script now throws something that is not a standard exception, caught below as an
        // int. In that case only the begin event is logged.
        m_script.m_throw_standard = false;

        bool thrown = false;
        try
        {
            execute(1, 0, 0);
        }
        catch (int)
        {
            thrown = true;
        }

        EXPECT_TRUE(thrown);
        EXPECT_EQ(std::vector<std::string>{ "cb0 tile_begin 1 0" }, m_tile_events.events());
    }

    TEST_CASE_F(Execute_SetsTheSpectrumModeOfTheWorker, Fixture)
    {
        // Starting from RGB makes the job's switch to Spectral visible as 31 bands. The mode is
        // static state that outlives this case, so the earlier value is kept and put back at the
        // end.
        const DynamicSpectrumMode::Mode previous = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        TileJob job(m_renderers, m_callbacks, *m_frame, 0, 0, 0, DynamicSpectrumMode::Spectral, m_abort_switch);
        job.execute(0);

        EXPECT_EQ(31, DynamicSpectrum31f::size());

        DynamicSpectrum31f::set_mode(previous);
    }
}
