/*
 * Checks the scripts that VPythonFile leaves on disk and the exceptions it raises when it can't
 * write them. The formatting cases draw inside an inner block, so that the file is complete when
 * the block ends, then load it and compare the whole text, header included. They share one
 * Filename, so they rely on a new VPythonFile replacing earlier contents and can't run at the same
 * time. The failure cases expect ExceptionIOError, from the constructor or from close().
 */
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"
#include "foundation/utility/vpythonfile.h"

#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <iterator>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_VPythonFile)
{
    const char* const Filename = "unit tests/outputs/test_vpythonfile.py";

    const char* const Header =
        "from __future__ import division\n"
        "from vpython import *\n";

    TEST_CASE(Constructor_GivenMissingDirectory_ThrowsIOError)
    {
        try
        {
            VPythonFile file("unit tests/outputs/no such directory/file.py");
            EXPECT_TRUE(false);
        }
        catch (const ExceptionIOError& e)
        {
            EXPECT_EQ(std::string("i/o error"), std::string(e.what()));
        }
    }

    // Files cannot grow past a kilobyte, as on a full disk, while a larger script is
    // written over an existing file.
    TEST_CASE(Close_GivenFullDisk_ThrowsIOErrorAndKeepsTheExistingFile)
    {
        namespace bf = boost::filesystem;

        const char* Directory = "unit tests/outputs/test_vpythonfile_full_disk";
        const std::string filename = std::string(Directory) + "/file.py";
        // Leftovers of an earlier run must go, as the test ends by counting the directory's
        // entries.
        bf::remove_all(Directory);
        bf::create_directories(Directory);
        file_test::write_file(filename, "previous contents");

        bool thrown = false;
        {
            // Declared before the file so that it is destroyed after it: the limit still holds
            // while the file's destructor runs.
            const file_test::FileSizeLimit limit(1024);

            VPythonFile file(filename);
            // Each line takes about 70 bytes, so 100 points make some 7,000 bytes, well over the
            // 1,024 allowed. The calls stand outside the try block: the failure has to surface in
            // close(), not here.
            for (int i = 0; i < 100; ++i)
                file.draw_point(Vector3d(i, i, i), "color.red", 1);

            try
            {
                file.close();
            }
            catch (const ExceptionIOError&)
            {
                thrown = true;
            }
        }

        EXPECT_TRUE(thrown);
        EXPECT_EQ("previous contents", file_test::read_file(filename));
        // One entry, file.py itself, means that no partial or temporary file stays beside it once
        // the file object is gone.
        EXPECT_EQ(1, std::distance(bf::directory_iterator(Directory), bf::directory_iterator()));
    }

    TEST_CASE(DrawPointsAndPolyline_WritePointListsInDefaultFormatting)
    {
        // Values that tell the formats apart: six significant digits turn 1234567 into 1.23457e+06
        // and 1/3 into 0.333333, while fixed notation pads 0.5 to 0.500000.
        const Vector3d Points[] = { Vector3d(0.5, 1.0, -2.0), Vector3d(1234567.0, 0.0, 1.0 / 3.0) };

        {
            VPythonFile file(Filename);
            // A count of 0 still writes a line, with an empty list.
            file.draw_points(0, Points, "color.red", 3);
            file.draw_points(2, Points, "color.white", 1);
            file.draw_polyline(2, Points, "color.blue", 0.25);
            file.draw_point(Points[0], "color.green", 2);
        }

        std::string contents;
        ASSERT_TRUE(load_text_file(Filename, contents));

        EXPECT_EQ(
            std::string(Header) +
            "points(pos=[], radius=3, color=color.red)\n"
            "points(pos=[(0.5,1,-2),(1.23457e+06,0,0.333333)], radius=1, color=color.white)\n"
            "curve(pos=[(0.5,1,-2),(1.23457e+06,0,0.333333)], radius=0.250000, color=color.blue)\n"
            "points(pos=[(0.500000,1.000000,-2.000000)], radius=2, color=color.green)\n",
            contents);
    }

    TEST_CASE(DrawAxesAndAABB_WriteArrowsAndEdges)
    {
        {
            VPythonFile file(Filename);
            file.draw_axes(0.001);
            // The 12 edges of the box come out as six curves: the closed loops at z = 0 and z = 3,
            // each repeating its first corner as a fifth point, then the four segments that join
            // them.
            file.draw_aabb(AABB3d(Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 2.0, 3.0)), "color.yellow", 0.5);
            file.close();
        }

        std::string contents;
        ASSERT_TRUE(load_text_file(Filename, contents));

        EXPECT_EQ(
            std::string(Header) +
            "arrow(pos=vec(0.000000,0.000000,0.000000), axis=vec(1.000000,0.000000,0.000000), shaftwidth=0.001000, fixedwidth=True, color=color.red)\n"
            "arrow(pos=vec(0.000000,0.000000,0.000000), axis=vec(0.000000,1.000000,0.000000), shaftwidth=0.001000, fixedwidth=True, color=color.green)\n"
            "arrow(pos=vec(0.000000,0.000000,0.000000), axis=vec(0.000000,0.000000,1.000000), shaftwidth=0.001000, fixedwidth=True, color=color.blue)\n"
            "curve(pos=[(0.000000,0.000000,0.000000),(1.000000,0.000000,0.000000),(1.000000,2.000000,0.000000),(0.000000,2.000000,0.000000),(0.000000,0.000000,0.000000)], radius=0.500000, color=color.yellow)\n"
            "curve(pos=[(0.000000,0.000000,3.000000),(1.000000,0.000000,3.000000),(1.000000,2.000000,3.000000),(0.000000,2.000000,3.000000),(0.000000,0.000000,3.000000)], radius=0.500000, color=color.yellow)\n"
            "curve(pos=[(0.000000,0.000000,0.000000),(0.000000,0.000000,3.000000)], radius=0.500000, color=color.yellow)\n"
            "curve(pos=[(1.000000,0.000000,0.000000),(1.000000,0.000000,3.000000)], radius=0.500000, color=color.yellow)\n"
            "curve(pos=[(1.000000,2.000000,0.000000),(1.000000,2.000000,3.000000)], radius=0.500000, color=color.yellow)\n"
            "curve(pos=[(0.000000,2.000000,0.000000),(0.000000,2.000000,3.000000)], radius=0.500000, color=color.yellow)\n",
            contents);
    }
}
