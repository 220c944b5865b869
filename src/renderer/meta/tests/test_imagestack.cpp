/*
 * Exercises a stack of named images that share one canvas and tile size. Appending hands out
 * consecutive indices, get_index() turns a name back into an index, and tiles() gathers the tile
 * at one position from the images in index order. The cases build their own stacks, so indices
 * start at 0 in each.
 */
#include "renderer/kernel/aov/imagestack.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_AOV_ImageStack)
{
    // All bits set: what get_index() returns for a name the stack does not hold.
    const std::size_t NoIndex = ~std::size_t(0);

    TEST_CASE(GetIndex_FindsTheFirstImageOfExactlyThatName)
    {
        ImageStack stack(10, 6, 4, 4);
        EXPECT_EQ(NoIndex, stack.get_index("diffuse"));

        EXPECT_EQ(0, stack.append("diffuse", 4, PixelFormatFloat));
        EXPECT_EQ(1, stack.append("glossy", 4, PixelFormatFloat));
        // A repeated name is accepted and takes a new index, but the first "diffuse" hides it from
        // get_index(); index 2 still reaches it.
        EXPECT_EQ(2, stack.append("diffuse", 3, PixelFormatHalf));

        EXPECT_EQ(3, stack.size());
        EXPECT_EQ(1, stack.get_index("glossy"));
        EXPECT_EQ(NoIndex, stack.get_index("Glossy"));
        EXPECT_EQ(0, stack.get_index("diffuse"));
        EXPECT_EQ(std::string("diffuse"), stack.get_name(2));

        // Every image has the stack's canvas and tile sizes, and its own channels and format.
        const CanvasProperties& props = stack.get_image(2).properties();
        EXPECT_EQ(10, props.m_canvas_width);
        EXPECT_EQ(6, props.m_canvas_height);
        EXPECT_EQ(4, props.m_tile_width);
        EXPECT_EQ(3, props.m_channel_count);
        EXPECT_EQ(PixelFormatHalf, props.m_pixel_format);
    }

    TEST_CASE(Tiles_GivesTheTileOfEveryImageInStackOrder)
    {
        ImageStack stack(10, 6, 4, 4);
        EXPECT_EQ(0, stack.tiles(0, 0).size());

        for (const char* name : { "a", "b", "c" })
            stack.append(name, 4, PixelFormatFloat);

        // The last tile of the canvas is cut to 2 x 2 pixels.
        const TileStack tiles = stack.tiles(2, 1);
        ASSERT_EQ(3, tiles.size());

        for (std::size_t i = 0; i < 3; ++i)
        {
            // Addresses are compared, so the tile stack must refer to the images' own tiles, not
            // to copies.
            EXPECT_TRUE(&tiles[i] == &stack.get_image(i).tile(2, 1));
            // At tile (2, 1), 10 - 2 * 4 = 2 columns and 6 - 1 * 4 = 2 rows remain.
            EXPECT_EQ(2, tiles[i].get_width());
            EXPECT_EQ(2, tiles[i].get_height());
        }
    }

    TEST_CASE(Append_GivenAFullStack_ThrowsRatherThanOverrunningTileStacks)
    {
        ImageStack stack(4, 4, 4, 4);

        for (std::size_t i = 0; i < TileStack::Capacity; ++i)
            stack.append("aov", 4, PixelFormatFloat);

        EXPECT_EXCEPTION(Exception, { stack.append("aov", 4, PixelFormatFloat); });
        // The refused append must leave the stack as it was, full and still usable.
        EXPECT_EQ(TileStack::Capacity, stack.size());
        EXPECT_EQ(TileStack::Capacity, stack.tiles(0, 0).size());
    }

    TEST_CASE(Clear_EmptiesTheStackAndRestartsTheIndices)
    {
        ImageStack stack(4, 4, 4, 4);
        stack.append("a", 4, PixelFormatFloat);
        stack.append("b", 4, PixelFormatFloat);

        stack.clear();

        EXPECT_TRUE(stack.empty());
        EXPECT_EQ(0, stack.size());
        EXPECT_EQ(NoIndex, stack.get_index("a"));
        // "b" had index 1 before clear().
        EXPECT_EQ(0, stack.append("b", 4, PixelFormatFloat));
    }
}
