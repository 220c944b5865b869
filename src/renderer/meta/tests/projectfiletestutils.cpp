/*
 * Composes project files as text, writes them to disk and reads them back while capturing the log.
 * write_and_read chains these steps: it stores the text under the outputs directory and constructs
 * a Read, which holds the resulting project with the messages logged on the way. Tests then query
 * that log through contains and problems.
 */
#include "renderer/meta/tests/projectfiletestutils.h"

#include "renderer/meta/tests/globallogtestutils.h"

#include "foundation/meta/tests/filetestutils.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

namespace renderer {
namespace project_file_test {

std::string schema_filepath()
{
    // Resolved against the current directory, so the tests must run from their root.
    return boost::filesystem::absolute("../schemas/project.xsd").string();
}

std::string search_path_directory()
{
    return boost::filesystem::absolute("unit tests/inputs").string();
}

std::string make_project(
    const std::string&  scene_content,
    const std::string&  project_content,
    const std::string&  format_revision)
{
    // Both content arguments are pasted in unescaped, so they must be well-formed XML. Scene
    // content lands after the camera, inside the scene element; project content comes last, after
    // the configurations.
    return
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<project format_revision=\"" + format_revision + "\">\n"
        "    <search_paths>\n"
        "        <search_path>" + search_path_directory() + "</search_path>\n"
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

Read::Read(const std::string& filepath, const int options)
{
    const std::string schema = schema_filepath();
    // The read happens inside the callback, so that its messages end up in the returned text.
    m_log = global_log_test::logged([&]()
    {
        m_project = ProjectFileReader().read(filepath.c_str(), schema.c_str(), options);
    });
}

bool Read::contains(const std::string& text) const
{
    return m_log.find(text) != std::string::npos;
}

std::string Read::problems() const
{
    return global_log_test::problems(m_log);
}

Read write_and_read(
    const std::string&  directory,
    const std::string&  filename,
    const std::string&  contents,
    const int           options)
{
    const std::string path = "unit tests/outputs/" + directory;
    // Directories that already exist are accepted, so several tests can share one.
    boost::filesystem::create_directories(path);
    foundation::file_test::write_file(path + "/" + filename, contents);
    return Read(path + "/" + filename, options);
}

}   // namespace project_file_test
}   // namespace renderer
