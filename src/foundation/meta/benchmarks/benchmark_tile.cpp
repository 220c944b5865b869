/*
 * Times clearing a tile and copying one tile to another, both of 64 x 64 pixels with 4 float
 * channels. The fixtures allocate the tiles, so allocation is not timed.
 */
#include "foundation/image/color.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/benchmark.h"

using namespace foundation;

BENCHMARK_SUITE(Foundation_Image_Tile)
{
    struct ClearFixture
    {
        Tile m_tile;

        ClearFixture()
          : m_tile(64, 64, 4, PixelFormatFloat)
        {
        }
    };

    struct CopyFromFixture
    {
        Tile m_source;
        Tile m_destination;

        CopyFromFixture()
          : m_source(64, 64, 4, PixelFormatFloat)
          , m_destination(64, 64, 4, PixelFormatFloat)
        {
            // Gives the source defined contents and touches both tiles before the first timed
            // copy.
            m_source.clear(Color4f(0.0f));
            m_destination.clear(Color4f(0.0f));
        }
    };

    BENCHMARK_CASE_F(Clear, ClearFixture)
    {
        m_tile.clear(Color4f(0.0f));
    }

    BENCHMARK_CASE_F(CopyFrom, CopyFromFixture)
    {
        m_destination.copy_from(m_source);
    }
}
