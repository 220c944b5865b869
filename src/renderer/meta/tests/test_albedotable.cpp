/*
 * Checks the GGX albedo tables from several sides: built-in arrays against freshly run generators,
 * selected entries against known numbers, interpolated lookups against means of neighbouring
 * entries, and the C++ and image writers against what is read back from disk. Entries are
 * addressed by index, cosine first, then roughness, then eta for the 3D tables, while lookups take
 * floating-point arguments that are mapped onto those indices. The 2D table has 32 entries per
 * axis and the 3D table 16, sizes that the writer tests spell out as literals. Those tests need a
 * writable "unit tests/outputs" directory.
 */
#include "renderer/modeling/bsdf/albedotable.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <fstream>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_AlbedoTable)
{
    // The built-in arrays hold the generators' values printed with six decimals.
    const float PrintedPrecision = 5.0e-7f + 1.0e-7f;

    // Regenerates the glossy table and counts the entries, 32 x 32 directional and 32 average
    // ones, that stray from the built-in array by more than its printed rounding. A changed
    // generator therefore needs its array printed anew.
    std::size_t glossy_mismatches()
    {
        AlbedoTable2D generated;
        compute_glossy_ggx_albedo_table(generated);

        const AlbedoTable2D built_in(g_glossy_ggx_albedo_table);
        std::size_t mismatches = 0;

        for (std::size_t r = 0; r < AlbedoTable2D::Size; ++r)
        {
            for (std::size_t c = 0; c < AlbedoTable2D::Size; ++c)
            {
                // Written as a negated <= so that a NaN on either side counts as a mismatch; a
                // plain > would be false for NaN and let it pass.
                if (!(std::abs(generated.dir_table(c, r) - built_in.dir_table(c, r)) <= PrintedPrecision))
                    ++mismatches;
            }

            if (!(std::abs(generated.avg_table(r) - built_in.avg_table(r)) <= PrintedPrecision))
                ++mismatches;
        }

        return mismatches;
    }

    // The 3D counterpart of glossy_mismatches(). The generator receives its eta range only through
    // the table it fills, so min_eta and max_eta must be the ones the array was computed with; any
    // other range samples different etas and shows up as mismatches.
    std::size_t glass_mismatches(const float* array, const float min_eta, const float max_eta)
    {
        AlbedoTable3D generated(min_eta, max_eta);
        compute_glass_ggx_albedo_table(generated);

        const AlbedoTable3D built_in(array, min_eta, max_eta);
        std::size_t mismatches = 0;

        for (std::size_t e = 0; e < AlbedoTable3D::Size; ++e)
        {
            for (std::size_t r = 0; r < AlbedoTable3D::Size; ++r)
            {
                for (std::size_t c = 0; c < AlbedoTable3D::Size; ++c)
                {
                    // Indices go cosine, roughness, eta. With 16 entries per axis this compares
                    // 4096 directional values, and the average check below adds 256.
                    if (!(std::abs(generated.dir_table(c, r, e) - built_in.dir_table(c, r, e)) <= PrintedPrecision))
                        ++mismatches;
                }

                if (!(std::abs(generated.avg_table(r, e) - built_in.avg_table(r, e)) <= PrintedPrecision))
                    ++mismatches;
            }
        }

        return mismatches;
    }

    TEST_CASE(BuiltInTables_AreWhatTheGeneratorsCompute)
    {
        EXPECT_EQ(0, glossy_mismatches());
        // Each glass array is paired with its own eta constants; swapping the pairs would compare
        // tables computed over different ranges.
        EXPECT_EQ(0, glass_mismatches(g_glass_ggx_albedo_table, GlassAlbedoTableMinEta, GlassAlbedoTableMaxEta));
        EXPECT_EQ(0, glass_mismatches(g_glass_ggx_rcp_eta_albedo_table, GlassRcpEtaAlbedoTableMinEta, GlassRcpEtaAlbedoTableMaxEta));
    }

    // Pins the array to fixed numbers, which the comparison with the generator cannot do: if
    // generator and array changed together, that one would still pass.
    TEST_CASE(GlossyTable_HasItsKnownValues)
    {
        const AlbedoTable2D table(g_glossy_ggx_albedo_table);
        const std::size_t last = AlbedoTable2D::Size - 1;

        for (std::size_t i = 0; i < AlbedoTable2D::Size; ++i)
        {
            // Equality can be exact here, since 1 survives printing with six decimals unchanged.
            // One index serves both axes because the table is square.
            EXPECT_EQ(1.0f, table.dir_table(i, 0));     // roughness 0
            EXPECT_EQ(1.0f, table.dir_table(0, i));     // cos theta 0
        }

        // To the digits known, within one unit of the last.
        EXPECT_FEQ_EPS(0.88982f, table.dir_table(1, last), 1.0e-5f);
        // The corner at cosine 1 and full roughness, where the albedo is far below the 1 found at
        // either zero edge.
        EXPECT_FEQ_EPS(0.30798f, table.dir_table(last, last), 1.0e-5f);

        const float average_start[] = { 1.0f, 1.0f, 0.99997f, 0.99977f };
        const float average_end[] = { 0.49756f, 0.4662f, 0.43581f, 0.40656f };

        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_FEQ_EPS(average_start[i], table.avg_table(i), 1.0e-5f);
            // Covers the last four rows: i = 0 reads row 31 - 3 + 0 = 28 and i = 3 reads row 31,
            // which is full roughness.
            EXPECT_FEQ_EPS(average_end[i], table.avg_table(last - 3 + i), 1.0e-5f);
        }

        // The albedo falls with the cosine at full roughness.
        for (std::size_t c = 2; c < AlbedoTable2D::Size; ++c)
            EXPECT_LT(table.dir_table(c - 1, last), table.dir_table(c, last));
    }

    TEST_CASE(GlassTables_AreOneAtCosineZero)
    {
        for (const float* array : { g_glass_ggx_albedo_table, g_glass_ggx_rcp_eta_albedo_table })
        {
            // The eta range is arbitrary here, as the entries are read by index and no lookup by
            // eta takes place.
            const AlbedoTable3D table(array, 1.0f, 2.0f);

            for (std::size_t e = 0; e < AlbedoTable3D::Size; ++e)
            {
                for (std::size_t r = 0; r < AlbedoTable3D::Size; ++r)
                    EXPECT_EQ(1.0f, table.dir_table(0, r, e));
            }
        }
    }

    TEST_CASE(Lookups_InterpolateAndClampTheirArguments)
    {
        // The 2D lookups take the cosine first and the roughness second, in the same order as the
        // indices of dir_table().
        const AlbedoTable2D table(g_glossy_ggx_albedo_table);
        const std::size_t last = AlbedoTable2D::Size - 1;
        const float nan = std::numeric_limits<float>::quiet_NaN();

        // The last element exactly, though the upper index is clamped.
        EXPECT_EQ(table.dir_table(last, last), table.get_directional_albedo(1.0f, 1.0f));
        EXPECT_EQ(table.avg_table(last), table.get_average_albedo(1.0f));

        // At roughness 0 the entries are all 1, so the result must stay exactly 1 wherever x
        // falls: 0.3 maps to position 0.3 x 31 = 9.3, between columns 9 and 10.
        for (const float x : { 0.0f, 0.3f, 0.77f, 1.0f })
            EXPECT_EQ(1.0f, table.get_directional_albedo(x, 0.0f));

        // Halfway between entries.
        EXPECT_FEQ(
            0.5f * (table.dir_table(3, last) + table.dir_table(4, last)),
            table.get_directional_albedo(3.5f / last, 1.0f));
        // 3.5 / 31 lies midway between columns 3 and 4, and 7.5 / 31 midway between rows 7 and 8,
        // so each of the four surrounding entries weighs 0.5 x 0.5 = 0.25.
        EXPECT_FEQ(
            0.25f * (table.dir_table(3, 7) + table.dir_table(4, 7) + table.dir_table(3, 8) + table.dir_table(4, 8)),
            table.get_directional_albedo(3.5f / last, 7.5f / last));
        EXPECT_FEQ(0.5f * (table.avg_table(10) + table.avg_table(11)), table.get_average_albedo(10.5f / last));

        // Outside [0, 1], and NaN, as the nearest end.
        EXPECT_EQ(table.get_directional_albedo(1.0f, 1.0f), table.get_directional_albedo(1.5f, 7.0f));
        // NaN has to end up at 0 as negative values do. If it got through the clamp, it would
        // either give a NaN result, which compares unequal to everything, or be converted to an
        // undefined index.
        EXPECT_EQ(table.get_directional_albedo(0.0f, 0.0f), table.get_directional_albedo(-0.5f, nan));
        EXPECT_EQ(table.get_average_albedo(0.0f), table.get_average_albedo(nan));
        EXPECT_EQ(table.get_average_albedo(1.0f), table.get_average_albedo(3.0f));

        // The free functions take no table, and must answer from the same glossy data as the table
        // built here.
        EXPECT_EQ(table.get_directional_albedo(0.4f, 0.6f), get_directional_albedo(0.4f, 0.6f));
        EXPECT_EQ(table.get_average_albedo(0.6f), get_average_albedo(0.6f));
    }

    TEST_CASE(Lookups3D_InterpolateAndClampEta)
    {
        // Mind the argument order: the 3D lookups take eta, roughness, cosine, the reverse of the
        // indices of dir_table() and unlike the 2D lookups, which start with the cosine.
        const AlbedoTable3D table(g_glass_ggx_albedo_table, GlassAlbedoTableMinEta, GlassAlbedoTableMaxEta);
        // Sixteen entries span the range with fifteen steps, both ends included.
        const float eta_step = (GlassAlbedoTableMaxEta - GlassAlbedoTableMinEta) / (AlbedoTable3D::Size - 1);

        EXPECT_EQ(table.get_directional_albedo(1.01f, 0.5f, 0.5f), table.get_directional_albedo(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(table.get_directional_albedo(3.0f, 0.5f, 0.5f), table.get_directional_albedo(7.0f, 0.5f, 0.5f));
        EXPECT_EQ(table.get_average_albedo(1.01f, 0.3f), table.get_average_albedo(1.0f, 0.3f));
        EXPECT_EQ(table.get_average_albedo(3.0f, 0.3f), table.get_average_albedo(3.5f, 0.3f));

        const std::size_t last = AlbedoTable3D::Size - 1;
        EXPECT_EQ(table.dir_table(last, last, last), table.get_directional_albedo(3.0f, 1.0f, 1.0f));
        // Three different indices reveal swapped arguments: cosine 2 / 15 and roughness 5 / 15 at
        // the lowest eta must give entry (2, 5, 0), and not (5, 2, 0).
        EXPECT_EQ(table.dir_table(2, 5, 0), table.get_directional_albedo(1.01f, 5.0f / last, 2.0f / last));

        // Halfway between two eta entries.
        EXPECT_FEQ_EPS(
            0.5f * (table.dir_table(4, 6, 9) + table.dir_table(4, 6, 10)),
            table.get_directional_albedo(GlassAlbedoTableMinEta + 9.5f * eta_step, 6.0f / last, 4.0f / last),
            1.0e-4f);
        EXPECT_FEQ_EPS(
            0.5f * (table.avg_table(6, 9) + table.avg_table(6, 10)),
            table.get_average_albedo(GlassAlbedoTableMinEta + 9.5f * eta_step, 6.0f / last),
            1.0e-4f);
    }

    // The mean is 2 / n times the sum of cosine times albedo, with the cosines i / (n - 1). For 32
    // ones the cosines add up to 31 x 32 / 2 / 31 = 16, and 2 / 32 x 16 = 1.
    TEST_CASE(AverageAlbedo_IsTwiceTheCosineWeightedMeanAtMostOne)
    {
        const std::vector<float> ones(32, 1.0f);
        const std::vector<float> zeros(32, 0.0f);

        // Albedo c at cos theta c: 2 / 32 x sum of c^2, which tends to 2/3.
        std::vector<float> linear(32);
        for (std::size_t i = 0; i < 32; ++i)
            linear[i] = i / 31.0f;

        EXPECT_EQ(1.0f, average_albedo(ones.size(), ones.data()));
        EXPECT_EQ(0.0f, average_albedo(zeros.size(), zeros.data()));
        // The squares of 0 to 31 add up to 31 x 32 x 63 / 6 = 10416; divided by 31 x 31 and
        // multiplied by 2 / 32 this is about 0.6774, a little above the limit of 2/3.
        EXPECT_FEQ_EPS(2.0f / 32.0f * (31.0f * 32.0f * 63.0f / 6.0f) / (31.0f * 31.0f), average_albedo(linear.size(), linear.data()), 1.0e-5f);
    }

    // Returns the lines without their newlines. A file that cannot be opened gives an empty vector
    // and no error, so callers must check the size before indexing.
    std::vector<std::string> read_lines(const std::string& path)
    {
        std::ifstream file(path);
        std::vector<std::string> lines;

        for (std::string line; std::getline(file, line); )
            lines.push_back(line);

        return lines;
    }

    // The numbers of the lines between first and last, with their "f" suffixes.
    std::vector<float> parse_values(const std::vector<std::string>& lines, const std::size_t first, const std::size_t last)
    {
        std::vector<float> values;

        for (std::size_t i = first; i < last; ++i)
        {
            std::istringstream line(lines[i]);
            line.imbue(std::locale::classic());

            // std::stof stops at the first character that is not part of the number, so
            // "0.000488f," gives 0.000488. It throws on a token without a number, which is why the
            // range passed in must leave out comment and brace lines.
            for (std::string token; line >> token; )
                values.push_back(std::stof(token));
        }

        return values;
    }

    TEST_CASE(WriteTableToCppArray_WritesTheArrayDefinition)
    {
        AlbedoTable2D table;
        for (std::size_t r = 0; r < AlbedoTable2D::Size; ++r)
        {
            // The values are all different, so swapped axes would show: column 1 of row 0 is 1 /
            // 2048, printed as 0.000488, while column 0 of row 1 is 32 / 2048 = 0.015625.
            for (std::size_t c = 0; c < AlbedoTable2D::Size; ++c)
                table.dir_table(c, r) = (c + r * AlbedoTable2D::Size) / 2048.0f;
            table.avg_table(r) = 0.25f + r / 64.0f;
        }

        const std::string path = "unit tests/outputs/test_albedotable_array.cpp";
        table.write_table_to_cpp_array(path.c_str(), "g_table");

        const std::vector<std::string> lines = read_lines(path);
        // Signature, brace, comment, 1024 / 4 = 256 lines of directional values, comment, 32 / 4 =
        // 8 lines of averages, closing brace: 269 lines. This has to be an ASSERT, because the
        // fixed indices below would otherwise run past a shorter file.
        ASSERT_EQ(1 + 1 + 1 + 256 + 1 + 8 + 1, lines.size());

        EXPECT_EQ("extern const float g_table[1056] = ", lines[0]);
        EXPECT_EQ("{", lines[1]);
        EXPECT_EQ("    // Directional albedo.", lines[2]);
        EXPECT_EQ("    0.000000f, 0.000488f, 0.000977f, 0.001465f, ", lines[3]);
        EXPECT_EQ("    // Average albedo.", lines[259]);
        EXPECT_EQ("    0.250000f, 0.265625f, 0.281250f, 0.296875f, ", lines[260]);
        // Only the very last value goes without the ", " that ends the other value lines.
        EXPECT_EQ("    0.687500f, 0.703125f, 0.718750f, 0.734375f", lines[267]);
        EXPECT_EQ("};", lines[268]);

        const std::vector<float> directional = parse_values(lines, 3, 259);
        const std::vector<float> average = parse_values(lines, 260, 268);
        ASSERT_EQ(1024, directional.size());
        ASSERT_EQ(32, average.size());

        for (std::size_t i = 0; i < 1024; ++i)
            EXPECT_TRUE(std::abs(table.dir_table(i % 32, i / 32) - directional[i]) <= PrintedPrecision);
        for (std::size_t i = 0; i < 32; ++i)
            EXPECT_TRUE(std::abs(table.avg_table(i) - average[i]) <= PrintedPrecision);
    }

    // The writer must report the failure and not create the directory, so "missing" must not exist
    // under the outputs directory.
    TEST_CASE(WriteTableToCppArray_GivenMissingDirectory_Throws)
    {
        const AlbedoTable2D table(g_glossy_ggx_albedo_table);
        EXPECT_EXCEPTION(ExceptionIOError, table.write_table_to_cpp_array("unit tests/outputs/missing/table.cpp", "g_table"));
    }

    // Reads a single channel, the green one, so differences between the channels would go
    // unnoticed.
    float gray(const Image& image, const std::size_t x, const std::size_t y)
    {
        Color3f color;
        image.get_pixel(x, y, color);
        return color.g;
    }

    TEST_CASE(WriteTableToImage_WritesLostEnergyAndAverages)
    {
        const AlbedoTable2D table2d(g_glossy_ggx_albedo_table);
        table2d.write_table_to_image("unit tests/outputs/test_albedotable_2d.exr");

        const std::unique_ptr<Image> image2d(GenericImageFileReader().read("unit tests/outputs/test_albedotable_2d.exr"));
        // The picture is 32 x 32 pixels of 1 - albedo, with the averages in one more row below, at
        // y = 32.
        ASSERT_EQ(32, image2d->properties().m_canvas_width);
        ASSERT_EQ(33, image2d->properties().m_canvas_height);
        EXPECT_EQ(1.0f - table2d.dir_table(5, 20), gray(*image2d, 5, 20));
        EXPECT_EQ(1.0f - table2d.dir_table(31, 31), gray(*image2d, 31, 31));
        EXPECT_EQ(table2d.avg_table(12), gray(*image2d, 12, 32));

        const AlbedoTable3D table3d(g_glass_ggx_albedo_table, GlassAlbedoTableMinEta, GlassAlbedoTableMaxEta);
        table3d.write_table_to_image("unit tests/outputs/test_albedotable_3d.exr");

        const std::unique_ptr<Image> image3d(GenericImageFileReader().read("unit tests/outputs/test_albedotable_3d.exr"));
        // The 16 eta layers lie side by side, each 16 pixels wide, followed by one block of the
        // same width for the averages: 17 blocks, or 272 pixels. Each layer also has its own
        // averages below it, in row 16.
        ASSERT_EQ(16 * 17, image3d->properties().m_canvas_width);
        ASSERT_EQ(17, image3d->properties().m_canvas_height);
        EXPECT_EQ(1.0f - table3d.dir_table(3, 7, 0), gray(*image3d, 3, 7));
        EXPECT_EQ(1.0f - table3d.dir_table(3, 7, 9), gray(*image3d, 9 * 16 + 3, 7));
        EXPECT_EQ(table3d.avg_table(5, 9), gray(*image3d, 9 * 16 + 5, 16));
        // The last block starts at x = 256 and holds the averages by roughness across and eta
        // down, so roughness 11 at eta 4 is pixel (267, 4).
        EXPECT_EQ(table3d.avg_table(11, 4), gray(*image3d, 16 * 16 + 11, 4));
    }
}
