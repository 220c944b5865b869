#pragma once

#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"

#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/autoreleaseptr.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

namespace renderer {
namespace project_file_test {

// The project schema, beside the tests root, as an absolute path that serves files in
// any directory.
inline std::string schema_filepath()
{
    return boost::filesystem::absolute("../schemas/project.xsd").string();
}

// The search path of the plug-in that gives the test projects their camera model,
// "pinhole_camera".
inline std::string camera_plugin_directory()
{
    return boost::filesystem::absolute("unit tests/plugins/cameras").string();
}

// A project that validates: the camera plug-in's search path, a scene with the camera
// "camera" and the given content, a frame, the two configurations, then the given
// elements; at the given format revision.
inline std::string make_project(
    const std::string&  scene_content,
    const std::string&  project_content = std::string(),
    const std::string&  format_revision = "31")
{
    return
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<project format_revision=\"" + format_revision + "\">\n"
        "    <search_paths>\n"
        "        <search_path>" + camera_plugin_directory() + "</search_path>\n"
        "    </search_paths>\n"
        "    <scene>\n"
        "        <camera name=\"camera\" model=\"pinhole_camera\" />\n" +
        scene_content +
        "    </scene>\n"
        "    <output>\n"
        "        <frame name=\"beauty\">\n"
        "            <parameter name=\"camera\" value=\"camera\" />\n"
        "            <parameter name=\"resolution\" value=\"4 4\" />\n"
        "        </frame>\n"
        "    </output>\n"
        "    <configurations>\n"
        "        <configuration name=\"final\" base=\"base_final\" />\n"
        "        <configuration name=\"interactive\" base=\"base_interactive\" />\n"
        "    </configurations>\n" +
        project_content +
        "</project>\n";
}

// Reads a project file, keeping what the read logs.
struct Read
{
    foundation::auto_release_ptr<Project>   m_project;
    std::string                             m_log;

    Read(const std::string& filepath, const int options)
    {
        const std::string schema = schema_filepath();
        m_log = global_log_test::logged([&]()
        {
            m_project = ProjectFileReader().read(filepath.c_str(), schema.c_str(), options);
        });
    }

    bool contains(const std::string& text) const
    {
        return m_log.find(text) != std::string::npos;
    }

    // The warning and error lines of the log.
    std::string problems() const
    {
        return global_log_test::problems(m_log);
    }
};

// Writes the text into a file of the directory under the outputs, then reads it.
inline Read write_and_read(
    const std::string&  directory,
    const std::string&  filename,
    const std::string&  contents,
    const int           options = ProjectFileReader::Defaults)
{
    const std::string path = "unit tests/outputs/" + directory;
    boost::filesystem::create_directories(path);
    foundation::file_test::write_file(path + "/" + filename, contents);
    return Read(path + "/" + filename, options);
}

}   // namespace project_file_test
}   // namespace renderer
