/*
 * Writes small GnuplotFile objects to disk, reads the text back and compares it with the exact
 * gnuplot commands expected. The write and the read share one fixed path, so each call to the
 * helper replaces the previous output. The last test covers the failure path, where the result of
 * the write is checked instead of the text.
 */
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/test.h"

#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_GnuplotFile)
{
    const char* const Filename = "unit tests/outputs/test_gnuplotfile.gnuplot";

    std::string write_and_load(const GnuplotFile& file)
    {
        // A failed write gives an empty string, so the comparison in the calling test fails
        // instead of passing on a file left by an earlier run.
        return file.write(Filename) ? file_test::read_file(Filename) : std::string();
    }

    TEST_CASE(Write_GivenNoSettingsAndNoPlots_WritesOnlyTheDefaults)
    {
        const std::string contents = write_and_load(GnuplotFile());

        EXPECT_EQ(
            "unset title\n"
            "unset xlabel\n"
            "unset ylabel\n"
            "set autoscale x\n"
            "set autoscale y\n"
            "unset logscale x\n"
            "unset logscale y\n",
            contents);
    }

    TEST_CASE(Write_GivenSettings_WritesThem)
    {
        GnuplotFile file;
        file.set_title("Title").set_xlabel("x").set_ylabel("y")
            .set_xrange(0.0, 100.0).set_yrange(-0.5, 1.5)
            .set_logscale_x().set_logscale_y();

        EXPECT_EQ(
            "set title \"Title\" noenhanced\n"
            "set xlabel \"x\" noenhanced\n"
            "set ylabel \"y\" noenhanced\n"
            "set xrange [0:100]\n"
            "set yrange [-0.5:1.5]\n"
            "set logscale x\n"
            "set logscale y\n",
            write_and_load(file));
    }

    TEST_CASE(Write_GivenTwoPlots_DeclaresBothThenWritesTheirData)
    {
        GnuplotFile file;

        std::vector<Vector2d> points;
        points.emplace_back(1.0, 0.5);
        // These two values pin the number format: six significant digits, so 1234567 becomes
        // 1.23457e+06 and 1/3 becomes 0.333333.
        points.emplace_back(1234567.0, 1.0 / 3.0);
        file.new_plot().set_points(points);

        std::vector<Vector2f> pointsf;
        pointsf.emplace_back(2.0f, 0.25f);
        file.new_plot().set_points(pointsf).set_title("second").set_color("red")
            .set_style("points").set_smoothing("csplines");

        // Gnuplot reads inline data for each "-" in the order of the plot command, up to a line
        // holding e. The data blocks must therefore follow the order in which the plots were
        // declared.
        EXPECT_EQ(
            "unset title\n"
            "unset xlabel\n"
            "unset ylabel\n"
            "set autoscale x\n"
            "set autoscale y\n"
            "unset logscale x\n"
            "unset logscale y\n"
            "plot \"-\" with lines notitle, "
            "\"-\" with points linecolor rgbcolor \"red\" smooth csplines title \"second\" noenhanced\n"
            "    1 0.5\n"
            "    1.23457e+06 0.333333\n"
            "    e\n"
            "    2 0.25\n"
            "    e\n",
            write_and_load(file));
    }

    TEST_CASE(Write_GivenMissingDirectory_ReturnsFalse)
    {
        // This holds only while no test or script creates that directory.
        EXPECT_FALSE(GnuplotFile().write("unit tests/outputs/no such directory/file.gnuplot"));
    }
}
