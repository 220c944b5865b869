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

        const foundation::LibraryVersionArray versions = foundation::ThirdParties::get_versions();
        for (std::size_t i = 0; i < versions.size(); ++i)
            result[bpy::str(versions[i].first.c_str())] = bpy::str(versions[i].second.c_str());

        return result;
    }
}

void bind_lanterrow()
{
    using foundation::Lanterrow;

    bpy::def("get_lib_name", &Lanterrow::get_lib_name);
    bpy::def("get_lib_version", &Lanterrow::get_lib_version);
    bpy::def("get_lib_configuration", &Lanterrow::get_lib_configuration);
    bpy::def("get_lib_compilation_date", &Lanterrow::get_lib_compilation_date);
    bpy::def("get_lib_compilation_time", &Lanterrow::get_lib_compilation_time);
    bpy::def("get_lib_cpu_features", &Lanterrow::get_lib_cpu_features);
    bpy::def("get_synthetic_version_string", &Lanterrow::get_synthetic_version_string);
    bpy::def("get_third_parties_versions", &bindlanterrow::get_third_parties_versions);
}
