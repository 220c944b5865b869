/*
 * Writes a Python script that shows geometry in VPython. The constructor opens a temporary file
 * and writes the imports, each draw method appends statements, and close() checks the stream
 * before it commits the temporary file to the final name. Write errors are not tested at each draw
 * call; they surface in close(). Drawing is possible only until then, as close() gives up the
 * stream.
 */
#include "foundation/utility/vpythonfile.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/utility/tostring.h"

#include <boost/filesystem/operations.hpp>

namespace bf = boost::filesystem;

namespace foundation
{

namespace
{
    // "(x,y,z),(x,y,z)...", the numbers as a text stream writes them by default.
    std::string point_list(const std::size_t count, const Vector3d points[])
    {
        // Two points (0,0,0) and (1,2.5,0) give "(0,0,0),(1,2.5,0)"; a count of 0 gives an empty
        // text, and so an empty list in the script.
        std::string list;

        for (std::size_t i = 0; i < count; ++i)
        {
            if (i > 0)
                list += ',';

            list += '(';
            list += to_string(points[i].x);
            list += ',';
            list += to_string(points[i].y);
            list += ',';
            list += to_string(points[i].z);
            list += ')';
        }

        return list;
    }
}

// m_replacement has to be declared before m_file in the class, because opening the file asks it
// for the temporary path.
VPythonFile::VPythonFile(const std::string& filename)
  : m_replacement(filename)
  , m_file(std::fopen(m_replacement.get_temporary_path(), "wt"))
{
    if (m_file == nullptr)
        throw ExceptionIOError();

    // Python accepts a __future__ import only ahead of the other statements, so this line stays
    // first.
    std::fprintf(m_file, "from __future__ import division\n");
    std::fprintf(m_file, "from vpython import *\n");
}

VPythonFile::~VPythonFile()
{
    try
    {
        close();
    }
    catch (const ExceptionIOError&)
    {
        // A destructor cannot report; callers that must know close first.
    }
}

void VPythonFile::close()
{
    // Makes a second call harmless, such as the destructor's after an explicit close.
    if (m_file == nullptr)
        return;

    // The error flag stays set after any failed fprintf, so one test covers all earlier draws. It
    // must be read before fclose, which ends the stream's life.
    const bool write_failed = std::ferror(m_file) != 0;
    // fclose writes out what is still buffered, so a full disk may show up only here.
    const bool close_failed = std::fclose(m_file) != 0;
    // Cleared before any throw, so that the destructor does not close the stream again.
    m_file = nullptr;

    // Throwing ahead of commit() is what leaves an existing file as it was.
    if (write_failed || close_failed)
        throw ExceptionIOError();

    try
    {
        m_replacement.commit();
    }
    catch (const bf::filesystem_error&)
    {
        // Translated so that callers, and the destructor's handler, deal with a single exception
        // type.
        throw ExceptionIOError();
    }
}

void VPythonFile::draw_point(const Vector3d& point, const char* color, const std::size_t size)
{
    std::fprintf(
        m_file,
        "points(pos=[(%f,%f,%f)], radius=%zu, color=%s)\n",
        point.x, point.y, point.z,
        size,
        color);
}

void VPythonFile::draw_points(const std::size_t count, const Vector3d points[], const char* color, const std::size_t size)
{
    std::fprintf(
        m_file,
        "points(pos=[%s], radius=%zu, color=%s)\n",
        point_list(count, points).c_str(),
        size,
        color);
}

void VPythonFile::draw_polyline(const std::size_t count, const Vector3d points[], const char* color, const double radius)
{
    std::fprintf(
        m_file,
        "curve(pos=[%s], radius=%f, color=%s)\n",
        point_list(count, points).c_str(),
        radius,
        color);
}

void VPythonFile::draw_unit_square(const char* color, const double radius)
{
    // Five points for four sides: a curve is not closed by itself, so the first corner is
    // repeated.
    std::fprintf(
        m_file,
        "curve(pos=[(0,0,0),(0,0,1),(1,0,1),(1,0,0),(0,0,0)], radius=%f, color=%s)\n",
        radius,
        color);
}

void VPythonFile::draw_arrow(const Vector3d& from, const Vector3d& to, const char* color, const double shaft_width)
{
    // VPython wants the arrow's direction and length, not its tip: from (1,0,0) to (1,2,0) the
    // axis is (0,2,0).
    const Vector3d axis = to - from;

    std::fprintf(
        m_file,
        "arrow(pos=vec(%f,%f,%f), axis=vec(%f,%f,%f), shaftwidth=%f, fixedwidth=True, color=%s)\n",
        from.x, from.y, from.z,
        axis.x, axis.y, axis.z,
        shaft_width,
        color);
}

void VPythonFile::draw_axes(const double shaft_width)
{
    const Vector3d origin(0.0);
    draw_arrow(origin, Vector3d(1.0, 0.0, 0.0), "color.red", shaft_width);
    draw_arrow(origin, Vector3d(0.0, 1.0, 0.0), "color.green", shaft_width);
    draw_arrow(origin, Vector3d(0.0, 0.0, 1.0), "color.blue", shaft_width);
}

// Draws the 12 edges as six curves: two closed rectangles of four edges each, then four single
// edges that join them.
void VPythonFile::draw_aabb(const AABB3d& box, const char* color, const double radius)
{
    const Vector3d& lo = box.min;
    const Vector3d& hi = box.max;

    // The rectangles at the minimum and maximum z.
    for (const double z : { lo.z, hi.z })
    {
        std::fprintf(
            m_file,
            "curve(pos=[(%f,%f,%f),(%f,%f,%f),(%f,%f,%f),(%f,%f,%f),(%f,%f,%f)], radius=%f, color=%s)\n",
            lo.x, lo.y, z,
            hi.x, lo.y, z,
            hi.x, hi.y, z,
            lo.x, hi.y, z,
            lo.x, lo.y, z,
            radius,
            color);
    }

    // The four vertical edges.
    const double Corners[4][2] =
    {
        { lo.x, lo.y },
        { hi.x, lo.y },
        { hi.x, hi.y },
        { lo.x, hi.y }
    };

    for (const auto& corner : Corners)
    {
        std::fprintf(
            m_file,
            "curve(pos=[(%f,%f,%f),(%f,%f,%f)], radius=%f, color=%s)\n",
            corner[0], corner[1], lo.z,
            corner[0], corner[1], hi.z,
            radius,
            color);
    }
}

void VPythonFile::draw_triangle(const Vector3d& v0, const Vector3d& v1, const Vector3d& v2, const char* color)
{
    std::fprintf(
        m_file,
        "triangle(vs=[vertex(pos=vec(%f,%f,%f)),vertex(pos=vec(%f,%f,%f)),vertex(pos=vec(%f,%f,%f))], color=%s)\n",
        v0.x, v0.y, v0.z,
        v1.x, v1.y, v1.z,
        v2.x, v2.y, v2.z,
        color);
}

}   // namespace foundation
