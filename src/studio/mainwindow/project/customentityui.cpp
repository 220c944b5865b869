// The meta-object of CustomEntityUI, a header-only interface, is generated with this file.
#include "customentityui.h"

#include "studio/mainwindow/project/disneymaterialcustomui.h"

#include <string>

namespace lanterrow {
namespace studio {

std::unique_ptr<CustomEntityUI> create_custom_entity_ui(
    const renderer::Project&        project,
    renderer::ParamArray&           settings,
    const foundation::Dictionary&   values)
{
    if (values.strings().exist("__model") && std::string(values.strings().get("__model")) == "disney_material")
        return std::unique_ptr<CustomEntityUI>(new DisneyMaterialCustomUI(project, settings));

    return std::unique_ptr<CustomEntityUI>();
}

}   // namespace studio
}   // namespace lanterrow
