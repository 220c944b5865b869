// Renders a project and writes its frame to an image file.
//
//   lanterrow-render PROJECT --output IMAGE [--configuration NAME] [--threads N]
//
// PROJECT is a project file, a packed project or "builtin:NAME" (for example
// "builtin:cornell_box"); the image format follows the output file's extension.

#include "shared/application/application.h"
#include "shared/application/progresstilecallback.h"
#include "shared/application/superlogger.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <cstring>
#include <string>

using namespace foundation;
using namespace renderer;

namespace
{
    const char* BuiltinPrefix = "builtin:";

    void print_usage(const char* program)
    {
        std::fprintf(
            stderr,
            "usage: %s PROJECT --output IMAGE [--configuration NAME] [--threads N]\n"
            "  PROJECT  a project file, a packed project, or builtin:NAME (builtin:cornell_box)\n",
            program);
    }

    auto_release_ptr<Project> load_project(const std::string& project_path, Logger& logger)
    {
        ProjectFileReader reader;

        if (project_path.compare(0, std::strlen(BuiltinPrefix), BuiltinPrefix) == 0)
            return reader.load_builtin(project_path.c_str() + std::strlen(BuiltinPrefix));

        // The schema lies below the installation root, which must exist.
        lanterrow::shared::Application::check_installation(logger);

        const std::string schema_path =
            (boost::filesystem::path(lanterrow::shared::Application::get_root_path()) / "schemas" / "project.xsd").string();

        return reader.read(project_path.c_str(), schema_path.c_str());
    }
}

int main(int argc, char* argv[])
{
    std::string project_path, output_path, configuration_name = "final", thread_count;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if ((arg == "--output" || arg == "-o") && i + 1 < argc)
            output_path = argv[++i];
        else if ((arg == "--configuration" || arg == "-c") && i + 1 < argc)
            configuration_name = argv[++i];
        else if ((arg == "--threads" || arg == "-t") && i + 1 < argc)
            thread_count = argv[++i];
        else if (arg == "--help" || arg == "-h")
        {
            print_usage(argv[0]);
            return 0;
        }
        else if (project_path.empty() && arg[0] != '-')
            project_path = arg;
        else
        {
            print_usage(argv[0]);
            return 1;
        }
    }

    if (project_path.empty() || output_path.empty())
    {
        print_usage(argv[0]);
        return 1;
    }

    lanterrow::shared::SuperLogger logger;
    global_logger().add_target(logger.get_log_target());

    int exit_code = 1;

    {
        auto_release_ptr<Project> project = load_project(project_path, logger);

        if (project.get() == nullptr)
            LOG_ERROR(logger, "could not load project %s.", project_path.c_str());
        else
        {
            const Configuration* configuration = project->configurations().get_by_name(configuration_name.c_str());

            if (configuration == nullptr)
                LOG_ERROR(logger, "project %s has no configuration \"%s\".", project_path.c_str(), configuration_name.c_str());
            else
            {
                ParamArray params = configuration->get_inherited_parameters();
                if (!thread_count.empty())
                    params.insert("rendering_threads", thread_count.c_str());
                lanterrow::shared::ProgressTileCallbackFactory tile_callback_factory(logger, 1);
                const SearchPaths resource_search_paths;
                MasterRenderer renderer(*project, params, resource_search_paths, &tile_callback_factory);

                DefaultRendererController controller;
                const MasterRenderer::RenderingResult result = renderer.render(controller);

                if (result.m_status != MasterRenderer::RenderingResult::Succeeded)
                    LOG_ERROR(logger, "rendering %s did not succeed.", project_path.c_str());
                else if (!project->get_frame()->write_main_image(output_path.c_str()))
                    LOG_ERROR(logger, "could not write %s.", output_path.c_str());
                else
                {
                    LOG_INFO(
                        logger,
                        "rendered %s in %.1f s and wrote %s.",
                        project_path.c_str(),
                        result.m_render_time,
                        output_path.c_str());
                    exit_code = 0;
                }
            }
        }
    }

    global_logger().remove_target(logger.get_log_target());

    return exit_code;
}
