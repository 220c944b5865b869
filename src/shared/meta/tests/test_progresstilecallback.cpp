/*
 * Checks the progress messages written as tiles of a frame are completed, and the sharing of one
 * callback between threads. A fixture collects the bare messages of a logger, render_passes()
 * plays the renderer's part by calling the callback in frame and tile order, and done_text() cuts
 * the percentage out of a message. Remaining times depend on the clock, so the tests compare
 * percentages, and the full message only at 100%, where the time left is zero.
 */
#include "shared/application/progresstilecallback.h"

#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/log.h"
#include "foundation/utility/log/stringlogtarget.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

TEST_SUITE(Shared_Application_ProgressTileCallback)
{
    using lanterrow::shared::ProgressTileCallbackFactory;

    // A logger keeping bare messages.
    struct Fixture
    {
        // Declared before the logger, which keeps a pointer to it: members are destroyed in
        // reverse order, so the target outlives the logger.
        foundation::StringLogTarget m_target;
        foundation::Logger          m_logger;

        Fixture()
        {
            m_logger.set_all_formats("{message}");
            m_logger.add_target(&m_target);
        }

        std::vector<std::string> messages() const
        {
            std::vector<std::string> lines;
            // Two messages give "a\nb\n", which splits into "a", "b" and an empty piece. Dropping
            // that piece makes the number of lines equal the number of messages.
            foundation::split(m_target.get_string(), "\n", lines);
            lines.pop_back();   // after the last line feed
            return lines;
        }
    };

    // The share done that a progress message gives.
    std::string done_text(const std::string& message)
    {
        const std::string prefix = "rendering, ";
        const std::size_t end = message.find(" done; about ");
        // A message of another form is returned with a note in front, which can match no
        // percentage, so the failed comparison shows the message itself.
        if (message.compare(0, prefix.size(), prefix) != 0 || end == std::string::npos)
            return "not a progress message: " + message;
        // For "rendering, 25.0% done; about ..." the prefix has 11 characters and the end is found
        // at 16, so 5 characters are taken: "25.0%".
        return message.substr(prefix.size(), end - prefix.size());
    }

    // Renders every tile of the frame once per pass.
    void render_passes(renderer::ITileCallback& callback, const renderer::Frame& frame, const std::size_t passes)
    {
        const foundation::CanvasProperties& props = frame.image().properties();
        for (std::size_t pass = 0; pass < passes; ++pass)
        {
            callback.on_tiled_frame_begin(&frame);
            // Row by row, left to right. The test with uneven tiles relies on this order for its
            // percentages.
            for (std::size_t y = 0; y < props.m_tile_count_y; ++y)
            {
                for (std::size_t x = 0; x < props.m_tile_count_x; ++x)
                {
                    callback.on_tile_begin(&frame, x, y);
                    callback.on_tile_end(&frame, x, y);
                }
            }
            callback.on_tiled_frame_end(&frame);
        }
    }

    struct PassCase
    {
        // The number of passes announced to the factory, which sets what counts as 100%. The
        // number actually rendered may differ.
        std::size_t                 m_factory_passes;
        std::size_t                 m_rendered_passes;
        std::vector<std::string>    m_done_texts;
    };

    TEST_CASE(OnTileEnd_GivenFourEqualTiles_ReportsShareOfPixelsOfAllPasses)
    {
        // The frame has 16 pixels in 4 tiles of 4. With one pass a tile adds 4/16, or 25%; with
        // two passes the total is 32 pixels and a tile adds 12.5%.
        const PassCase Cases[] =
        {
            { 1, 1, { "25.0%", "50.0%", "75.0%", "100.0%" } },
            { 2, 2, { "12.5%", "25.0%", "37.5%", "50.0%", "62.5%", "75.0%", "87.5%", "100.0%" } },
            // Tiles beyond the render's extent are not reported.
            { 1, 2, { "25.0%", "50.0%", "75.0%", "100.0%" } }
        };

        for (const PassCase& c : Cases)
        {
            Fixture fixture;
            foundation::auto_release_ptr<renderer::Frame> frame = renderer::rendering_test::create_frame("4 4", "2 2");
            foundation::auto_release_ptr<ProgressTileCallbackFactory> factory(
                new ProgressTileCallbackFactory(fixture.m_logger, c.m_factory_passes));

            render_passes(*factory->create(), *frame, c.m_rendered_passes);

            const std::vector<std::string> messages = fixture.messages();
            // An assertion, because the loop indexes both lists by the same position and the last
            // check needs at least one message.
            ASSERT_EQ(c.m_done_texts.size(), messages.size());
            for (std::size_t i = 0; i < messages.size(); ++i)
                EXPECT_EQ(c.m_done_texts[i], done_text(messages[i]));

            // Nothing remains after the last tile.
            EXPECT_EQ(std::string("rendering, 100.0% done; about 0 ms remaining..."), messages.back());
        }
    }

    TEST_CASE_F(OnTileEnd_GivenUnevenTiles_CountsPixelsNotTiles, Fixture)
    {
        // Tiles of 2 x 2, 1 x 2, 2 x 1 and 1 x 1 pixels.
        foundation::auto_release_ptr<renderer::Frame> frame = renderer::rendering_test::create_frame("3 3", "2 2");
        ProgressTileCallbackFactory factory(m_logger, 1);

        render_passes(*factory.create(), *frame, 1);

        // The local variable hides the fixture's method of the same name, hence the explicit
        // "this".
        const std::vector<std::string> messages = this->messages();
        ASSERT_EQ(4, messages.size());
        // Of 9 pixels, the tiles complete 4, 6, 8 and 9 in turn: 44.4%, 66.7%, 88.9% and 100%.
        // Counting tiles would give 25% for the first.
        EXPECT_EQ(std::string("44.4%"), done_text(messages[0]));
        EXPECT_EQ(std::string("66.7%"), done_text(messages[1]));
        EXPECT_EQ(std::string("88.9%"), done_text(messages[2]));
        EXPECT_EQ(std::string("100.0%"), done_text(messages[3]));
    }

    TEST_CASE_F(Create_CalledOnSeveralThreads_ReturnsSharedCallbackThatReleaseKeeps, Fixture)
    {
        foundation::auto_release_ptr<renderer::Frame> frame = renderer::rendering_test::create_frame("4 4", "2 2");
        ProgressTileCallbackFactory factory(m_logger, 1);

        std::vector<renderer::ITileCallback*> callbacks(4, nullptr);
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element of a vector that is not resized, so no lock is needed.
        for (std::size_t i = 0; i < callbacks.size(); ++i)
            threads.emplace_back([&factory, &callbacks, i]() { callbacks[i] = factory.create(); });
        // The pointers may be read only once all threads have ended.
        for (std::thread& thread : threads)
            thread.join();

        for (renderer::ITileCallback* callback : callbacks)
            EXPECT_EQ(factory.create(), callback);

        // Still usable after every holder released it.
        for (renderer::ITileCallback* callback : callbacks)
            callback->release();
        // A full pass through the callback after the releases: its 4 tiles must still give 4
        // messages.
        render_passes(*factory.create(), *frame, 1);

        EXPECT_EQ(4, messages().size());
    }

    TEST_CASE_F(OnTileEnd_CalledConcurrently_ReportsStrictlyIncreasingShares, Fixture)
    {
        // 256 tiles of one pixel, ended by four threads.
        foundation::auto_release_ptr<renderer::Frame> frame = renderer::rendering_test::create_frame("16 16", "1 1");
        ProgressTileCallbackFactory factory(m_logger, 1);
        renderer::ITileCallback* callback = factory.create();
        // Called once, before any thread starts, as the four threads work on the same frame.
        callback->on_tiled_frame_begin(frame.get());

        const std::size_t ThreadCount = 4;
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < ThreadCount; ++t)
        {
            threads.emplace_back([&frame, callback, t]()
            {
                // Each thread takes every fourth tile, so that each tile is ended exactly once.
                // Tile 37 falls to thread 1 and lies in column 5 of row 2.
                for (std::size_t i = t; i < 256; i += ThreadCount)
                    callback->on_tile_end(frame.get(), i % 16, i / 16);
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        const std::vector<std::string> messages = this->messages();
        ASSERT_EQ(256, messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            // Threads finish in any order, but the tiles are equal, so message i must report i + 1
            // tiles: 0.4% for the first, 100.0% for the last. This holds only if counting a tile
            // and writing its message happen as one step; otherwise two messages could change
            // places.
            const double expected = 100.0 * (i + 1) / 256.0;
            EXPECT_EQ(foundation::pretty_scalar(expected, 1) + "%", done_text(messages[i]));
        }
    }
}
