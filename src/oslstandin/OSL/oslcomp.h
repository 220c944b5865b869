#pragma once

// Part of the OSL stand-in (see ../README.md).

#include <OpenImageIO/errorhandler.h>
#include <OpenImageIO/string_view.h>

#include <string>
#include <vector>

namespace OSL
{

typedef OIIO::ErrorHandler ErrorHandler;

//
// Compiles OSL source text into shader code. Failures are reported through the error
// handler given at construction (OpenImageIO's default handler without one).
//
// The stand-in refuses every source; see ../README.md.
//

class OSLCompiler
{
  public:
    explicit OSLCompiler(ErrorHandler* errhandler = nullptr);

    // The code goes into osobuffer; false when the source does not compile.
    bool compile_buffer(
        OIIO::string_view               sourcecode,
        std::string&                    osobuffer,
        const std::vector<std::string>& options,
        OIIO::string_view               stdoslpath = OIIO::string_view(),
        OIIO::string_view               filename = OIIO::string_view());

  private:
    ErrorHandler* m_errhandler;
};

}   // namespace OSL
