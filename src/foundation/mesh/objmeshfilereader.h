#pragma once

#include "foundation/core/exceptions/exception.h"
#include "foundation/mesh/imeshfilereader.h"

#include <cstddef>
#include <string>

namespace foundation
{

//
// Reader of Wavefront OBJ files: positions, normals, texture coordinates,
// polygonal faces, objects and groups (each name change starts a new mesh) and
// material names. Each mesh receives only the elements its faces use, numbered
// in order of first use. Faces are passed on as polygons.
//

class OBJMeshFileReader
  : public IMeshFileReader
{
  public:
    enum Options
    {
        Defaults                = 0,        // precise number parsing, invalid faces skipped
        FastNumberParsing       = 1 << 0,   // reals parsed with fast_strtod
        StrictFaceDefinitions   = 1 << 1    // an invalid face throws ExceptionInvalidFaceDef
    };

    // A malformed statement, or an index of 0 or outside the elements read so far.
    struct ExceptionParseError
      : public Exception
    {
        const std::size_t m_line;

        explicit ExceptionParseError(const std::size_t line)
          : m_line(line)
        {
        }
    };

    // A face with fewer than 3 corners, or with normals or texture coordinates
    // on only some corners.
    struct ExceptionInvalidFaceDef
      : public ExceptionParseError
    {
        explicit ExceptionInvalidFaceDef(const std::size_t line)
          : ExceptionParseError(line)
        {
        }
    };

    OBJMeshFileReader(const std::string& filename, const int options);

    void read(IMeshBuilder& builder) override;

  private:
    const std::string   m_filename;
    const int           m_options;
};

}   // namespace foundation
