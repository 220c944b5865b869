#pragma once

#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class SearchPaths; }
namespace renderer { class CurveObject; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Makes a curve object from its parameters: from the curve file "filepath" names,
// qualified through the search paths (in the basis "basis", 1 to 4, default 2, with
// the width "radius" for files that carry none, default 0.01), or from the generators
// "builtin:hairball" and "builtin:furryball". With "presplits" n, each cubic segment
// is stored as 2^n halves; an object whose curves would need more than the machine's
// physical memory is refused. Logs the outcome through the global logger.
//

class CurveObjectReader
{
  public:
    // Empty when the curves could not be read. A missing "filepath" throws
    // foundation::ExceptionDictionaryKeyNotFound.
    static foundation::auto_release_ptr<CurveObject> read(
        const foundation::SearchPaths&  search_paths,
        const char*                     name,
        const ParamArray&               params);

    // Logs the errors that read() would of the parameters, those of the generators and
    // the presplits among them; false when read() would make no object, the basis or the
    // radius of the curves of a file ("filepath" or one to come) being out of range, or
    // the curves of a generator, split "presplits" times, needing more than the machine's
    // physical memory (what a file's curves need is only known when it is read).
    // Reads no file and generates nothing.
    static bool check_parameters(const char* name, const ParamArray& params);
};

}   // namespace renderer
