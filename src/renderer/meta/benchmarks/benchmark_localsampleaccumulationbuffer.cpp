#include "renderer/kernel/rendering/localsampleaccumulationbuffer.h"

#include "foundation/image/accumulatortile.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Kernel_Rendering_LocalSampleAccumulationBuffer)
{
    struct Fixture
    {
        Tile            m_tile;
        AccumulatorTile m_level;
        const AABB2u    m_crop_window;

        Fixture()
          : m_tile(64, 64, 4, PixelFormatHalf)
          , m_level(256, 256, 4)
          , m_crop_window(Vector2u(0, 0), Vector2u(63, 63))
        {
            m_level.clear();
        }
    };

    // 1024 is 4 times the level's width: columns map by a shift.
    BENCHMARK_CASE_F(DevelopToTile_FastPath, Fixture)
    {
        LocalSampleAccumulationBuffer::develop_to_tile(m_tile, 1024, 1024, m_level, 0, 0, m_crop_window);
    }

    // 1025 is no multiple of the level's width: every column is mapped by a division.
    BENCHMARK_CASE_F(DevelopToTile_SlowPath, Fixture)
    {
        LocalSampleAccumulationBuffer::develop_to_tile(m_tile, 1025, 1025, m_level, 0, 0, m_crop_window);
    }
}
