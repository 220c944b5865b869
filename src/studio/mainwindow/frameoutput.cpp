/*
 * Writes the project's frame to disk and builds the actions that change the shading override of a
 * master renderer. A quick save first settles the target folder and a free number, and only then
 * writes, calling write_main_and_aov_images() once for the fixed name and once for the numbered
 * one. Failures come back as false or an empty text, not as an exception, where the code foresees
 * them.
 */
#include "frameoutput.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/platform/path.h"
#include "foundation/utility/log/logger.h"

#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>

#include <string>

namespace bf = boost::filesystem;
using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    class ClearShadingOverrideAction
      : public RenderingManager::IStickyAction
    {
      public:
        void operator()(MasterRenderer& master_renderer, Project& project) override
        {
            master_renderer.get_parameters().push("shading_engine").dictionaries().remove("override_shading");
        }
    };

    // Keeps its own copy of the mode, so it can run after the caller's string is gone. It writes
    // the same "override_shading" entry that ClearShadingOverrideAction removes.
    class SetShadingOverrideAction
      : public RenderingManager::IStickyAction
    {
      public:
        explicit SetShadingOverrideAction(const std::string& mode)
          : m_mode(mode)
        {
        }

        void operator()(MasterRenderer& master_renderer, Project& project) override
        {
            master_renderer.get_parameters()
                .push("shading_engine")
                .push("override_shading")
                .insert("mode", m_mode);
        }

      private:
        const std::string m_mode;
    };

    const char* const QuicksavesName = "quicksaves";
    const char* const QuicksaveName = "quicksave.exr";
    const char* const QuicksavePattern = "quicksave####.exr";
    // Serves only as a measure of length for a name with a four-digit number.
    const char* const LastNumberedQuicksave = "quicksave9999.exr";
}

std::unique_ptr<RenderingManager::IStickyAction> create_clear_shading_override_action()
{
    return std::unique_ptr<RenderingManager::IStickyAction>(new ClearShadingOverrideAction());
}

std::unique_ptr<RenderingManager::IStickyAction> create_set_shading_override_action(const std::string& mode)
{
    return std::unique_ptr<RenderingManager::IStickyAction>(new SetShadingOverrideAction(mode));
}

bool write_main_and_aov_images(const Project& project, const std::string& path)
{
    const bf::path directory = bf::path(path).parent_path();

    // A bare file name such as "a.exr" has no parent path, and there is then no directory to
    // create.
    if (!directory.empty())
    {
        boost::system::error_code ec;
        bf::create_directories(directory, ec);
        // The error code is tested rather than the return value, because create_directories() also
        // returns false when the directory already exists.
        if (ec)
        {
            LOG_ERROR(
                global_logger(),
                "could not create directory %s: %s.",
                directory.string().c_str(),
                ec.message().c_str());
            return false;
        }
    }

    // The project must have a frame, since the pointer is dereferenced at once.
    const Frame& frame = *project.get_frame();
    const bool main_written = frame.write_main_image(path.c_str());
    // Both results are stored before they are combined, so a failed main image does not keep the
    // AOV images from being written.
    const bool aovs_written = frame.write_aov_images(path.c_str());
    return main_written && aovs_written;
}

std::string quicksave_frame_and_aovs(const Project& project, std::string& error_message)
{
    const char* project_path = project.get_path();
    // A project with no path, or with a bare file name, gives an empty folder, which absolute()
    // turns into the current directory. For "/work/a/scene.x" the images go to /work/a/quicksaves.
    const bf::path project_directory =
        bf::absolute(
            project_path != nullptr && project_path[0] != '\0'
                ? bf::path(project_path).parent_path()
                : bf::path());
    const bf::path directory = project_directory / QuicksavesName;

    // The images stay in the project's folder: a link there would lead them anywhere.
    try
    {
        // Runs before the first write, as write_main_and_aov_images() would otherwise create or
        // follow whatever stands at that place.
        check_folders_on_the_way(project_directory, bf::path(QuicksavesName) / QuicksaveName);
    }
    catch (const bf::filesystem_error& e)
    {
        error_message = std::string(e.what()) + ".";
        LOG_ERROR(global_logger(), "could not quick save the frame: %s", error_message.c_str());
        return std::string();
    }

    // Numbers past 9999 would take a fifth digit: the run of numbers is exhausted.
    const bf::path numbered = find_next_available_path(directory / QuicksavePattern);
    // "quicksave0042.exr" has 17 characters, like the name compared with, and passes;
    // "quicksave10000.exr" has 18 and is refused before anything is written.
    if (numbered.filename().string().size() != std::string(LastNumberedQuicksave).size())
    {
        error_message =
            "every quick save number from 0001 to 9999 is taken in " + directory.string() +
            "; move or delete earlier quick saves.";
        LOG_ERROR(global_logger(), "could not quick save the frame: %s", error_message.c_str());
        return std::string();
    }

    // The fixed name is written first and replaces the previous quicksave.exr. If that fails, the
    // numbered save is not attempted; if the numbered one fails, the new quicksave.exr remains.
    if (!write_main_and_aov_images(project, (directory / QuicksaveName).string()) ||
        !write_main_and_aov_images(project, numbered.string()))
    {
        error_message = "could not write the quick save in " + directory.string() + "; see the log for details.";
        return std::string();
    }

    return numbered.string();
}

}   // namespace studio
}   // namespace lanterrow
