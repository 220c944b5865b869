/*
 * Drives three kinds of tile callback through one fixed sequence of events and checks what comes
 * out: nothing to observe for the null callback and the empty collection, a call to every member
 * for a filled collection, and a delayed replay for the serial callback. Each case gets its
 * callback from a factory, hands it to raise_every_event() and releases callback and factory by
 * hand. Where delivery is checked, recording callbacks write to a TileEventLog whose strings are
 * compared in order, so a missing, extra or reordered event fails the case.
 */
#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/nulltilecallback.h"
#include "renderer/kernel/rendering/serialrenderercontroller.h"
#include "renderer/kernel/rendering/serialtilecallback.h"
#include "renderer/kernel/rendering/tilecallbackcollection.h"
#include "renderer/meta/tests/renderingtestutils.h"

#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <string>
#include <vector>

namespace test_tilecallbacks
{
    // Raises every tile callback event once, with tile (3, 5).
    inline void raise_every_event(renderer::ITileCallback& callback)
    {
        // The frame pointer is null throughout, so this suits only callbacks that ignore the
        // pointer or merely pass it on.
        callback.on_tiled_frame_begin(nullptr);
        callback.on_tile_begin(nullptr, 3, 5);
        callback.on_tile_end(nullptr, 3, 5);
        callback.on_tiled_frame_end(nullptr);
        callback.on_progressive_frame_update(nullptr);
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_NullTileCallback)
{
    using namespace renderer;

    TEST_CASE(Create_ReturnsADistinctCallbackEachTime)
    {
        NullTileCallbackFactory* factory = new NullTileCallbackFactory();

        ITileCallback* first = factory->create();
        ITileCallback* second = factory->create();
        // Both objects are alive at this point, so different addresses show that create() does not
        // hand out one shared instance.
        EXPECT_TRUE(first != second);

        test_tilecallbacks::raise_every_event(*first);

        first->release();
        second->release();
        factory->release();
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_TileCallbackCollection)
{
    using namespace renderer;
    using rendering_test::RecordingTileCallbackFactory;
    using rendering_test::TileEventLog;

    TEST_CASE(Create_GivenNoFactories_MakesCallbacksThatIgnoreEveryEvent)
    {
        TileCallbackCollectionFactory* factory = new TileCallbackCollectionFactory();

        ITileCallback* callback = factory->create();
        // There is no log to compare here: the case passes if a collection without members gets
        // through the whole sequence.
        test_tilecallbacks::raise_every_event(*callback);

        callback->release();
        factory->release();
    }

    TEST_CASE(Callback_ForwardsEveryEventToEachMemberInInsertionOrderAndReleasesThem)
    {
        TileEventLog log;
        RecordingTileCallbackFactory a(log, "a");
        RecordingTileCallbackFactory b(log, "b");

        TileCallbackCollectionFactory* factory = new TileCallbackCollectionFactory();
        factory->insert(&a);
        factory->insert(&b);

        ITileCallback* callback = factory->create();
        test_tilecallbacks::raise_every_event(*callback);
        // Released before the log is read, because the last two expected entries, "a released" and
        // "b released", are written when the members are let go.
        callback->release();
        factory->release();

        const std::vector<std::string> expected =
        {
            "a tiled_frame_begin", "b tiled_frame_begin",
            "a tile_begin 3 5", "b tile_begin 3 5",
            "a tile_end 3 5", "b tile_end 3 5",
            "a tiled_frame_end", "b tiled_frame_end",
            "a progressive_frame_update", "b progressive_frame_update",
            "a released", "b released"
        };

        EXPECT_EQ(expected, log.events());
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_SerialTileCallback)
{
    using namespace renderer;
    using rendering_test::RecordingTileCallback;
    using rendering_test::TileEventLog;

    TEST_CASE(Events_ReachTheFinalCallbackOnlyWhenTheControllerDelivers)
    {
        TileEventLog log;
        DefaultRendererController controller;
        RecordingTileCallback* final_callback = new RecordingTileCallback(log);
        SerialRendererController serial(&controller, final_callback);

        SerialTileCallbackFactory* factory = new SerialTileCallbackFactory(&serial);
        ITileCallback* callback = factory->create();

        test_tilecallbacks::raise_every_event(*callback);
        EXPECT_TRUE(log.events().empty());

        // Until this call the events are only held back, as the empty log above shows; one call
        // then delivers all five in the order they were raised.
        serial.on_progress();

        const std::vector<std::string> expected =
            { "tiled_frame_begin", "tile_begin 3 5", "tile_end 3 5", "tiled_frame_end", "progressive_frame_update" };
        EXPECT_EQ(expected, log.events());

        callback->release();
        factory->release();
        // Released after the comparison, so that its own release cannot add an entry to the log
        // being checked.
        final_callback->release();
    }
}
