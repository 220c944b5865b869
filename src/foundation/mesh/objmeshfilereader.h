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
// in order of first use. Faces are passed on as polygons. A position may be
// followed by a w (dropped) or by an RGB colour (ignored). Numbers are read the
// same way in every locale.
//

class OBJMeshFileReader
  : public IMeshFileReader
{
  public:
    // A longer line is refused: a face of millions of corners fits, while a file that holds
    // no line break (a sparse or binary file) is refused once this much is read.
    static constexpr std::size_t MaxLineLength = 64 * 1024 * 1024;

    enum Options
    {
        Defaults                = 0,        // precise number parsing, invalid faces skipped
        FastNumberParsing       = 1 << 0,   // reals parsed with fast_strtod instead of std::from_chars
        StrictFaceDefinitions   = 1 << 1    // an invalid face throws ExceptionInvalidFaceDef
    };

    // A malformed statement, number or index, an index of 0 or outside the elements
    // read so far, a line longer than MaxLineLength, or a file that is not ASCII or
    // UTF-8 text. The message reads
    // "parse error on line <line>: <what is wrong>"; the caller adds the file name.
    struct ExceptionParseError
      : public Exception
    {
        const std::size_t m_line;

        ExceptionParseError(const std::size_t line, const char* detail);

      protected:
        ExceptionParseError(const std::size_t line, const char* kind, const char* detail);
    };

    // A face with fewer than 3 corners, or with normals or texture coordinates
    // on only some corners. The message reads "invalid face definition on line
    // <line>: <what is wrong>".
    struct ExceptionInvalidFaceDef
      : public ExceptionParseError
    {
        ExceptionInvalidFaceDef(const std::size_t line, const char* detail);
    };

    OBJMeshFileReader(const std::string& filename, const int options);

    // Throws ExceptionIOError when the file cannot be opened or is a directory.
    void read(IMeshBuilder& builder) override;

  private:
    const std::string   m_filename;
    const int           m_options;
};

}   // namespace foundation
