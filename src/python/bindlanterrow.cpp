/*
 * Tells Python scripts which rendering library they run on: its name, version and build, the
 * processor features it was compiled for, and the versions of the libraries it uses. Most
 * functions are bound straight to the library's own; only the list of third-party versions needs a
 * wrapper, to become a dict.
 */
#include "python/bindings.h"
#include "python/pythoncommon.h"

#include "foundation/core/lanterrow.h"
#include "foundation/core/thirdparties.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"

namespace bindlanterrow
{
    bpy::dict get_third_parties_versions()
    {
        bpy::dict result;

        // Held in a local for the whole loop, since the c_str() pointers read below belong to its
        // strings; bpy::str copies the characters.
        const foundation::LibraryVersionArray versions = foundation::ThirdParties::get_versions();
        // Should a name occur twice, the later version replaces the earlier one in the dict.
        for (std::size_t i = 0; i < versions.size(); ++i)
            result[bpy::str(versions[i].first.c_str())] = bpy::str(versions[i].second.c_str());

        return result;
    }
}

void bind_lanterrow()
{
    using foundation::Lanterrow;

    // Bound as free functions of the current scope, so a script needs no Lanterrow object to call
    // them.
    bpy::def("get_lib_name", &Lanterrow::get_lib_name, "The file name of the rendering library.");
    bpy::def("get_lib_version", &Lanterrow::get_lib_version, "The version of the rendering library, as \"2.1.0-beta\".");
    bpy::def("get_lib_configuration", &Lanterrow::get_lib_configuration,
             "The build configuration of the rendering library (\"Release\" or \"Debug\").");
    bpy::def("get_lib_compilation_date", &Lanterrow::get_lib_compilation_date, "The date on which the rendering library was compiled.");
    bpy::def("get_lib_compilation_time", &Lanterrow::get_lib_compilation_time, "The time at which the rendering library was compiled.");
    bpy::def("get_lib_cpu_features", &Lanterrow::get_lib_cpu_features,
             "The processor instruction sets the rendering library was compiled for.");
    bpy::def("get_synthetic_version_string", &Lanterrow::get_synthetic_version_string,
             "The name, version and build configuration of the rendering library in one line.");
    bpy::def("get_third_parties_versions", &bindlanterrow::get_third_parties_versions,
             "A dict of the versions of the libraries the rendering library uses, by library name.");
}
