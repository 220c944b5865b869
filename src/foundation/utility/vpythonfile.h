#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/filereplacement.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace foundation
{

//
// A Python script for the VPython 3D library, one statement per drawn object, to
// inspect geometric data. Colors are Python expressions such as "color.red".
//

class VPythonFile
  : public NonCopyable
{
  public:
    // Throws ExceptionIOError when the file cannot be created.
    explicit VPythonFile(const std::string& filename);

    // Closes the file, without reporting a failure.
    ~VPythonFile();

    // The file takes the place of an existing one only once written completely;
    // throws ExceptionIOError when it was not, leaving the existing one.
    void close();

    void draw_point(const Vector3d& point, const char* color, const std::size_t size);

    void draw_points(const std::size_t count, const Vector3d points[], const char* color, const std::size_t size);

    void draw_polyline(const std::size_t count, const Vector3d points[], const char* color, const double radius);

    // The unit square of the plane y = 0.
    void draw_unit_square(const char* color, const double radius);

    void draw_arrow(const Vector3d& from, const Vector3d& to, const char* color, const double shaft_width);

    // Unit arrows along x (red), y (green) and z (blue).
    void draw_axes(const double shaft_width);

    void draw_aabb(const AABB3d& box, const char* color, const double radius);

    void draw_triangle(const Vector3d& v0, const Vector3d& v1, const Vector3d& v2, const char* color);

  private:
    FileReplacement     m_replacement;
    std::FILE*          m_file;
};

}   // namespace foundation
