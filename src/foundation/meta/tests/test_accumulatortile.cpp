/*
 * Checks a tile that sums up samples per pixel. Channel 0 counts the additions and the value
 * channels follow it, so a tile made for n channels reports n + 1.
 */
#include "foundation/image/accumulatortile.h"
#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <thread>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Image_AccumulatorTile)
{
    TEST_CASE(Add_AccumulatesCountAndValues)
    {
        AccumulatorTile tile(2, 2, 3);
        tile.clear();

        const float v1[3] = { 1.0f, 2.0f, 3.0f };
        const float v2[3] = { 3.0f, 2.0f, 1.0f };
        tile.add(Vector2u(1, 0), v1);
        tile.add(Vector2u(1, 0), v2);

        Color4f c;
        tile.get_pixel(1, 0, c);

        EXPECT_EQ(4, tile.get_channel_count());
        // Two additions, then the sums 1 + 3, 2 + 2 and 3 + 1.
        EXPECT_EQ(Color4f(2.0f, 4.0f, 4.0f, 4.0f), c);
    }

    TEST_CASE(Add_OutsideCropWindow_ChangesNothing)
    {
        // The crop window includes both corners, so it covers x and y from 1 to 2. The first three
        // additions miss it by one pixel on different sides; the last one hits its max corner and
        // must count.
        AccumulatorTile tile(4, 4, 1, AABB2u(Vector2u(1, 1), Vector2u(2, 2)));
        tile.clear();

        const float v[1] = { 5.0f };
        tile.add(Vector2u(0, 1), v);
        tile.add(Vector2u(3, 2), v);
        tile.add(Vector2u(2, 3), v);
        tile.add(Vector2u(2, 2), v);

        float sum = 0.0f;
        for (std::size_t i = 0; i < tile.get_pixel_count(); ++i)
            sum += tile.get_component<float>(i, 0);

        // Summing the count channel over the whole tile would also reveal an addition that landed
        // in a wrong pixel.
        EXPECT_EQ(1.0f, sum);
        EXPECT_EQ(5.0f, tile.get_component<float>(2, 2, 1));
    }

    TEST_CASE(AtomicAdd_FromManyThreads_LosesNoAddition)
    {
        // With a single pixel, the threads all compete for the same two floats.
        AccumulatorTile tile(1, 1, 1);
        tile.clear();

        const std::size_t ThreadCount = 4;
        const std::size_t AddCount = 1000;

        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < ThreadCount; ++t)
        {
            threads.emplace_back([&tile]()
            {
                const float v[1] = { 1.0f };
                for (std::size_t i = 0; i < AddCount; ++i)
                    tile.atomic_add(Vector2u(0, 0), v);
            });
        }

        for (auto& thread : threads)
            thread.join();

        // 4 * 1000 = 4000 is well within the integers a float holds exactly, so one lost update
        // shows up.
        EXPECT_EQ(static_cast<float>(ThreadCount * AddCount), tile.get_component<float>(0, 0, 0));
        EXPECT_EQ(static_cast<float>(ThreadCount * AddCount), tile.get_component<float>(0, 0, 1));
    }

    TEST_CASE(Clear_AfterAdds_ZeroesEveryChannel)
    {
        AccumulatorTile tile(2, 1, 2);
        const float v[2] = { 1.0f, 2.0f };
        tile.clear();
        tile.add(Vector2u(0, 0), v);
        tile.add(Vector2u(1, 0), v);
        tile.clear();

        Color<float, 3> c0, c1;
        tile.get_pixel(0, c0);
        tile.get_pixel(1, c1);

        // The extra parentheses keep the macro from splitting its argument at the comma in
        // Color<float, 3>.
        EXPECT_EQ((Color<float, 3>(0.0f)), c0);
        EXPECT_EQ((Color<float, 3>(0.0f)), c1);
    }
}
