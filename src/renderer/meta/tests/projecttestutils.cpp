#include "renderer/meta/tests/projecttestutils.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/project.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer {
namespace project_test {

const Project& empty_project()
{
    // The project logs when it is destroyed: the logger, built first, outlives it.
    global_logger();

    static const foundation::auto_release_ptr<Project> project = ProjectFactory::create("project");
    return *project;
}

}   // namespace project_test
}   // namespace renderer
