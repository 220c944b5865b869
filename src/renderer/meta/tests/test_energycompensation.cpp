/*
 * Regenerates the GGX and glass albedo tables into the unit test output directory and checks the
 * built-in GGX table in three ways: against the source file just written, against the image
 * written beside it, and against reference numbers typed into the tests. The lookup tests then
 * call get_directional_albedo and get_average_albedo, first exactly at table entries and then
 * halfway between them. Both inputs run from 0 to 1 over entries 0 to 31, so entry n lies at n /
 * 31. The glass tables are written but not compared with anything.
 */
#include "renderer/modeling/bsdf/albedotable.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_EnergyCompensation)
{
    // What the table tool reproduces of the built-in values: single-precision rounding
    // and the six printed decimals.
    const float RegenerationAccuracy = 1.0e-5f;

    // The numbers of the indented lines of an array definition, in order.
    std::vector<float> read_array_values(const std::string& path)
    {
        // A file that cannot be opened yields no lines and so an empty vector, which the caller's
        // size assertion catches before any element is indexed.
        std::ifstream file(path);
        std::vector<float> values;

        for (std::string line; std::getline(file, line); )
        {
            // A line with a comment anywhere in it is dropped whole, numbers included, so values
            // must not share a line with one.
            if (line.compare(0, 4, "    ") != 0 || line.find("//") != std::string::npos)
                continue;

            for (std::size_t begin = 0; begin < line.size(); )
            {
                // Without a further comma find() returns npos, and the minimum turns that into the
                // end of the line. In "    0.5, 1.0," the pieces end at 7 and 12, then begin
                // becomes 13, the line's size, and the loop stops.
                const std::size_t end = std::min(line.find(',', begin), line.size());
                // A piece of nothing but spaces, as after a trailing comma, is passed over because
                // std::stof throws when it finds no number.
                if (line.find_first_not_of(' ', begin) < end)
                    values.push_back(std::stof(line.substr(begin, end - begin)));
                begin = end + 1;
            }
        }

        return values;
    }

    TEST_CASE(WriteMicrofacetDirAlbedoTables)
    {
        write_microfacet_directional_albedo_tables("unit tests/outputs");

        // The source file holds the built-in table again.
        const std::vector<float> values = read_array_values("unit tests/outputs/glossy_ggx_albedo_table.cpp");
        ASSERT_EQ(AlbedoTable2D::ArraySize, values.size());

        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < AlbedoTable2D::ArraySize; ++i)
        {
            // Written as a negated "less than" so that a NaN, for which every comparison is false,
            // counts as a mismatch.
            if (!(std::abs(values[i] - g_glossy_ggx_albedo_table[i]) < RegenerationAccuracy))
                ++mismatches;
        }
        EXPECT_EQ(0, mismatches);

        // The image shows the lost energy, and the averages in its last row.
        const std::unique_ptr<Image> image(GenericImageFileReader().read("unit tests/outputs/glossy_ggx_albedo_table.exr"));
        ASSERT_EQ(32, image->properties().m_canvas_width);
        ASSERT_EQ(33, image->properties().m_canvas_height);

        Color3f lost, average;
        // Column 31 of row 31 holds one minus the albedo, 1 - 0.307979 = 0.692021, while row 32
        // holds the average itself, not its complement.
        image->get_pixel(31, 31, lost);
        image->get_pixel(31, 32, average);
        EXPECT_FEQ_EPS(1.0f - 0.307979f, lost.r, RegenerationAccuracy);
        EXPECT_FEQ_EPS(0.406558f, average.b, RegenerationAccuracy);
    }

    TEST_CASE(WriteGlassDirAlbedoTables)
    {
        renderer::write_glass_directional_albedo_tables("unit tests/outputs");
    }

    TEST_CASE(GlossyLookups_GiveTheTableValuesAtItsEntries)
    {
        // Roughness row, then the albedo at cos theta 1/31, 2/31, 8/31, 16/31, 24/31 and
        // 1, then the average.
        const float rows[][8] =
        {
            {  0.0f, 1.0f,      1.0f,      1.0f,      1.0f,      1.0f,      1.0f,      1.0f },
            {  4.0f, 0.911699f, 0.964490f, 0.998909f, 0.999805f, 0.999953f, 1.0f,      0.999273f },
            {  8.0f, 0.917921f, 0.890151f, 0.960139f, 0.988596f, 0.993902f, 0.995880f, 0.986866f },
            { 16.0f, 0.952436f, 0.919550f, 0.835051f, 0.848453f, 0.881997f, 0.904899f, 0.872829f },
            { 31.0f, 0.889822f, 0.820764f, 0.591828f, 0.444458f, 0.358546f, 0.307979f, 0.406558f }
        };

        const float columns[] = { 1.0f, 2.0f, 8.0f, 16.0f, 24.0f, 31.0f };

        for (const auto& row : rows)
        {
            // Roughness and cosine are turned into fractions of 31 so that each lookup lands on an
            // entry, where interpolation has nothing to blend: row 16 gives 16 / 31, about 0.516.
            const float roughness = row[0] / 31.0f;

            for (std::size_t i = 0; i < 6; ++i)
                EXPECT_FEQ_EPS(row[i + 1], get_directional_albedo(columns[i] / 31.0f, roughness), 1.0e-5f);

            EXPECT_FEQ_EPS(row[7], get_average_albedo(roughness), 1.0e-5f);

            // The albedo at grazing is 1 by the tool's rule.
            EXPECT_EQ(1.0f, get_directional_albedo(0.0f, roughness));
        }

        EXPECT_FEQ_EPS(0.307979f, get_directional_albedo(1.0f, 1.0f), 1.0e-6f);
        EXPECT_FEQ_EPS(0.406558f, get_average_albedo(1.0f), 1.0e-6f);
        EXPECT_EQ(1.0f, get_average_albedo(0.0f));
    }

    TEST_CASE(GlossyLookups_InterpolateBetweenTheEntriesAround)
    {
        // At the midpoint all four neighbours weigh 0.5 x 0.5 = 0.25. The four index pairs are
        // symmetric, so this check holds whichever argument of dir_table is the row.
        const AlbedoTable2D table(g_glossy_ggx_albedo_table);

        // 0.5 x 31 = 15.5: halfway between rows and columns 15 and 16.
        EXPECT_FEQ(
            0.25f * (table.dir_table(15, 15) + table.dir_table(16, 15) + table.dir_table(15, 16) + table.dir_table(16, 16)),
            get_directional_albedo(0.5f, 0.5f));
        EXPECT_FEQ(0.5f * (table.avg_table(15) + table.avg_table(16)), get_average_albedo(0.5f));
    }
}
