/*
 * Tests the renderer controllers by recording what reaches them and comparing it with an expected
 * list. JournalController writes events into a vector shared with the test, and
 * raise_every_event() and events_of() give the matching input and expectation. The collection is
 * checked for order and for which status it picks, and the serial controller for holding tile
 * events back until they are delivered on the calling thread. The timed and default controllers
 * need no journal and are checked through their status alone.
 */
#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/renderercontrollercollection.h"
#include "renderer/kernel/rendering/serialrenderercontroller.h"
#include "renderer/kernel/rendering/timedrenderercontroller.h"
#include "renderer/meta/tests/renderingtestutils.h"

#include "foundation/platform/thread.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace test_renderercontrollers
{
    // Journals every event as "<name> <event>" and answers a fixed status, counting
    // the reads.
    class JournalController
      : public renderer::IRendererController
    {
      public:
        // The journal is kept by reference, so it must outlive the controller. Several controllers
        // can share one journal, which is how the order between them becomes visible.
        JournalController(
            const std::string&          name,
            std::vector<std::string>&   journal,
            const Status                status = ContinueRendering)
          : m_name(name)
          , m_journal(journal)
          , m_status(status)
          , m_status_reads(0)
        {
        }

        void on_rendering_begin() override { record("rendering_begin"); }
        void on_rendering_success() override { record("rendering_success"); }
        void on_rendering_abort() override { record("rendering_abort"); }
        void on_rendering_pause() override { record("rendering_pause"); }
        void on_rendering_resume() override { record("rendering_resume"); }
        void on_frame_begin() override { record("frame_begin"); }
        void on_frame_end() override { record("frame_end"); }
        void on_progress() override { record("progress"); }

        Status get_status() const override
        {
            // Counting the reads lets a test prove that a controller was not asked at all, which
            // the returned status alone cannot show.
            ++m_status_reads;
            return m_status;
        }

        std::size_t get_status_reads() const
        {
            return m_status_reads;
        }

      private:
        const std::string           m_name;
        std::vector<std::string>&   m_journal;
        const Status                m_status;
        // Mutable because get_status() is const but still has to count.
        mutable std::size_t         m_status_reads;

        // Appends without a lock, so controllers that share a journal must get their events from
        // one thread at a time.
        void record(const char* event)
        {
            m_journal.push_back(m_name + " " + event);
        }
    };

    // Raises every event once, in slot order.
    inline void raise_every_event(renderer::IRendererController& controller)
    {
        // The order must stay the same as in events_of(), since tests compare the two element by
        // element.
        controller.on_rendering_begin();
        controller.on_rendering_success();
        controller.on_rendering_abort();
        controller.on_rendering_pause();
        controller.on_rendering_resume();
        controller.on_frame_begin();
        controller.on_frame_end();
        controller.on_progress();
    }

    // Builds the journal that one controller must hold after each event was raised once; for "a"
    // it starts with "a rendering_begin" and ends with "a progress".
    inline std::vector<std::string> events_of(const std::string& name)
    {
        std::vector<std::string> events;
        for (const char* event : { "rendering_begin", "rendering_success", "rendering_abort", "rendering_pause",
                                   "rendering_resume", "frame_begin", "frame_end", "progress" })
            events.push_back(name + " " + event);
        return events;
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_RendererControllerCollection)
{
    using namespace renderer;
    using test_renderercontrollers::JournalController;

    TEST_CASE(GetStatus_GivenNoControllers_ReturnsContinueRendering)
    {
        const RendererControllerCollection collection;

        EXPECT_EQ(IRendererController::ContinueRendering, collection.get_status());
    }

    // Three members answer continue, abort and terminate in that order. The result is abort
    // because it comes first, not because it ranks above terminate.
    TEST_CASE(GetStatus_ReturnsTheFirstStatusOtherThanContinueAndReadsNoFurther)
    {
        std::vector<std::string> journal;
        JournalController cont("a", journal, IRendererController::ContinueRendering);
        JournalController abort("b", journal, IRendererController::AbortRendering);
        JournalController terminate("c", journal, IRendererController::TerminateRendering);

        RendererControllerCollection collection;
        collection.insert(&cont);
        collection.insert(&abort);
        collection.insert(&terminate);

        EXPECT_EQ(IRendererController::AbortRendering, collection.get_status());
        // The counts 1, 1, 0 show that the search stops at "b" and never asks "c".
        EXPECT_EQ(1, cont.get_status_reads());
        EXPECT_EQ(1, abort.get_status_reads());
        EXPECT_EQ(0, terminate.get_status_reads());
    }

    TEST_CASE(Events_ReachEveryMemberInInsertionOrder)
    {
        // Both controllers write to one journal; separate ones would lose the order between them.
        std::vector<std::string> journal;
        JournalController a("a", journal);
        JournalController b("b", journal);

        RendererControllerCollection collection;
        collection.insert(&a);
        collection.insert(&b);

        collection.on_rendering_pause();
        collection.on_progress();

        // The first event reaches both members before the second event reaches either of them.
        const std::vector<std::string> expected = { "a rendering_pause", "b rendering_pause", "a progress", "b progress" };
        EXPECT_EQ(expected, journal);
    }

    TEST_CASE(Events_ForwardEachKindOfEvent)
    {
        std::vector<std::string> journal;
        JournalController a("a", journal);

        RendererControllerCollection collection;
        collection.insert(&a);
        test_renderercontrollers::raise_every_event(collection);

        // Catches an event that is forwarded as another kind, dropped or sent twice, since the
        // lists must match in length and order.
        EXPECT_EQ(test_renderercontrollers::events_of("a"), journal);
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_SerialRendererController)
{
    using namespace renderer;
    using rendering_test::RecordingTileCallback;
    using rendering_test::TileEventLog;
    using test_renderercontrollers::JournalController;

    // Members are initialised in declaration order, so the journal and the tile event log come
    // before the objects that refer to them, and m_serial comes last because it is given both the
    // controller and the callback.
    struct Fixture
    {
        std::vector<std::string>    m_journal;
        TileEventLog                m_tile_events;
        JournalController           m_controller;
        // Kept as a raw pointer so that a case can also hand the same callback to a second serial
        // controller.
        RecordingTileCallback*      m_tile_callback;
        SerialRendererController    m_serial;

        Fixture()
          : m_controller("controller", m_journal)
          , m_tile_callback(new RecordingTileCallback(m_tile_events))
          , m_serial(&m_controller, m_tile_callback)
        {
        }

        ~Fixture()
        {
            // The fixture created the callback with new and gives it up through release() instead
            // of delete.
            m_tile_callback->release();
        }
    };

    TEST_CASE_F(OnProgress_DeliversEventsQueuedFromTwoThreadsInQueueingOrderBeforeForwarding, Fixture)
    {
        // The second thread queues only once the first is done, so the order is known.
        std::thread first([this]()
        {
            // A null frame is enough here: the recorded text consists of the event name and the
            // tile coordinates.
            m_serial.add_on_tile_begin_callback(nullptr, 0, 0);
            m_serial.add_on_tile_end_callback(nullptr, 0, 0);
        });
        // Joining before the second thread starts fixes the queueing order; with both running at
        // once, their events could interleave and the expected list would not be stable.
        first.join();

        std::thread second([this]()
        {
            m_serial.add_on_tile_begin_callback(nullptr, 1, 0);
            m_serial.add_on_tile_end_callback(nullptr, 1, 0);
        });
        second.join();

        // Queueing alone must not call the callback, whichever thread does it.
        EXPECT_TRUE(m_tile_events.events().empty());

        m_serial.on_progress();

        const std::vector<std::string> expected = { "tile_begin 0 0", "tile_end 0 0", "tile_begin 1 0", "tile_end 1 0" };
        EXPECT_EQ(expected, m_tile_events.events());
        // The wrapped controller sees the progress event only; the tile events go to the callback
        // and leave no trace in its journal.
        EXPECT_EQ(std::vector<std::string>{ "controller progress" }, m_journal);

        // Delivered events are gone.
        m_serial.on_progress();
        // Still the four events from before. A queue that was not emptied would have delivered
        // them again and made eight.
        EXPECT_EQ(4, m_tile_events.events().size());
    }

    TEST_CASE_F(EveryKindOfEvent_ReachesTheCallbackAsQueued, Fixture)
    {
        m_serial.add_on_tiled_frame_begin_callback(nullptr);
        m_serial.add_on_tile_begin_callback(nullptr, 3, 5);
        m_serial.add_on_tile_end_callback(nullptr, 3, 5);
        m_serial.add_on_tiled_frame_end_callback(nullptr);
        m_serial.add_on_progressive_frame_update_callback(nullptr);

        // Delivers directly, without raising a controller event, so m_journal plays no part in
        // this case.
        m_serial.exec_callbacks();

        const std::vector<std::string> expected =
            { "tiled_frame_begin", "tile_begin 3 5", "tile_end 3 5", "tiled_frame_end", "progressive_frame_update" };
        EXPECT_EQ(expected, m_tile_events.events());
    }

    TEST_CASE_F(Events_DeliverQueuedEventsOnlyAtProgressSuccessAndAbort, Fixture)
    {
        struct Row
        {
            // A pointer to a member of the interface still calls the override in the serial
            // controller, so one loop can raise each kind of event.
            void (IRendererController::*m_event)();
            bool m_delivers;
        };

        // The rows follow the order of events_of(), which the final journal comparison depends on.
        const Row rows[] =
        {
            { &IRendererController::on_rendering_begin,     false },
            { &IRendererController::on_rendering_success,   true },
            { &IRendererController::on_rendering_abort,     true },
            { &IRendererController::on_rendering_pause,     false },
            { &IRendererController::on_rendering_resume,    false },
            { &IRendererController::on_frame_begin,         false },
            { &IRendererController::on_frame_end,           false },
            { &IRendererController::on_progress,            true }
        };

        for (const Row& row : rows)
        {
            // Comparing the count before and after shows whether this event delivered anything. In
            // the first row it stays at 0; in the second it goes from 1 to 2.
            const std::size_t delivered_before = m_tile_events.events().size();
            m_serial.add_on_tile_end_callback(nullptr, 0, 0);

            (m_serial.*row.m_event)();

            EXPECT_EQ(row.m_delivers, m_tile_events.events().size() > delivered_before);
            // Delivers the tile event if the row's event left it queued. Otherwise it would still
            // be there in the next row and blur what that row delivers.
            m_serial.exec_callbacks();
        }

        // All eight events are passed on, including those that deliver nothing, and the extra
        // exec_callbacks() calls add no entry.
        EXPECT_EQ(test_renderercontrollers::events_of("controller"), m_journal);
    }

    TEST_CASE_F(GetStatus_IsTheWrappedControllersStatus, Fixture)
    {
        JournalController aborting("aborting", m_journal, IRendererController::AbortRendering);
        // A separate serial controller is needed because the one in the fixture wraps a controller
        // that answers continue.
        const SerialRendererController serial(&aborting, m_tile_callback);

        EXPECT_EQ(IRendererController::AbortRendering, serial.get_status());
        // One outer read causes exactly one inner read.
        EXPECT_EQ(1, aborting.get_status_reads());
    }

    TEST_CASE(ExecCallbacks_GivenThrowingCallback_KeepsTheEventAndTheLaterOnesQueued)
    {
        class ThrowingOnce
          : public RecordingTileCallback
        {
          public:
            explicit ThrowingOnce(TileEventLog& log)
              : RecordingTileCallback(log)
              , m_throw(true)
            {
            }

            void on_tile_end(const Frame* frame, const std::size_t x, const std::size_t y) override
            {
                if (m_throw)
                {
                    // Cleared before throwing, so the second delivery of the same event goes
                    // through. The throw comes before the base class call, so the failed attempt
                    // records nothing.
                    m_throw = false;
                    throw std::runtime_error("display gone");
                }

                RecordingTileCallback::on_tile_end(frame, x, y);
            }

          private:
            bool m_throw;
        };

        std::vector<std::string> journal;
        TileEventLog tile_events;
        JournalController controller("controller", journal);
        ThrowingOnce* callback = new ThrowingOnce(tile_events);
        SerialRendererController serial(&controller, callback);

        // Three events are queued, and the failure hits the middle one. That leaves one event
        // already delivered, one that failed and one not yet tried.
        serial.add_on_tile_begin_callback(nullptr, 0, 0);
        serial.add_on_tile_end_callback(nullptr, 0, 0);
        serial.add_on_tile_end_callback(nullptr, 1, 0);

        bool thrown = false;
        try
        {
            serial.exec_callbacks();
        }
        catch (const std::runtime_error&)
        {
            thrown = true;
        }

        EXPECT_TRUE(thrown);
        // Only the event ahead of the failure was recorded; the exception also kept the third
        // event from being delivered.
        EXPECT_EQ(std::vector<std::string>{ "tile_begin 0 0" }, tile_events.events());

        // The lock was released: queueing and delivering go on.
        serial.add_on_tiled_frame_end_callback(nullptr);
        serial.exec_callbacks();

        // The second run starts with the event that failed and continues in queueing order.
        // "tile_begin 0 0" appears once, so an event that was delivered before the exception is
        // not repeated.
        const std::vector<std::string> expected = { "tile_begin 0 0", "tile_end 0 0", "tile_end 1 0", "tiled_frame_end" };
        EXPECT_EQ(expected, tile_events.events());

        callback->release();
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_TimedRendererController)
{
    using namespace renderer;

    TEST_CASE(GetStatus_GivenZeroLimit_ReturnsTerminateRenderingAtTheFirstRead)
    {
        // Time counts from construction, with no on_frame_begin() needed, and a limit of zero is
        // already reached at the first read.
        const TimedRendererController controller(0.0);

        EXPECT_EQ(IRendererController::TerminateRendering, controller.get_status());
    }

    TEST_CASE(GetStatus_CountsFrameTimeWithoutPauses)
    {
        // The limit is in seconds while sleep() takes milliseconds: 1100 exceeds the limit of 1.0
        // by a tenth of a second.
        TimedRendererController controller(1.0);

        // Paused longer than the limit: the pause does not count.
        controller.on_rendering_pause();
        foundation::sleep(1100);
        controller.on_rendering_resume();
        EXPECT_EQ(IRendererController::ContinueRendering, controller.get_status());

        // This time the clock runs during the sleep, so about 1.1 seconds count against the limit
        // of 1.0.
        foundation::sleep(1100);
        EXPECT_EQ(IRendererController::TerminateRendering, controller.get_status());

        // A new frame gets the full time again.
        controller.on_frame_begin();
        EXPECT_EQ(IRendererController::ContinueRendering, controller.get_status());
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_DefaultRendererController)
{
    using namespace renderer;

    TEST_CASE(GetStatus_AfterEveryEvent_ReturnsContinueRendering)
    {
        DefaultRendererController controller;
        // The events include success and abort, and even those must not change the status this
        // controller reports.
        test_renderercontrollers::raise_every_event(controller);

        EXPECT_EQ(IRendererController::ContinueRendering, controller.get_status());
    }
}
