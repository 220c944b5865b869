#pragma once

#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"

#include "foundation/utility/autoreleaseptr.h"

#include <string>

namespace renderer {
namespace project_file_test {

// The project schema, beside the tests root, as an absolute path that serves files in
// any directory.
std::string schema_filepath();

// The search path of the test projects: the tests' inputs, which hold no plug-in.
std::string search_path_directory();

// A project that validates: the inputs' search path, a scene with the camera
// "camera" and the given content, a frame, the two configurations, then the given
// elements; at the given format revision.
std::string make_project(
    const std::string&  scene_content,
    const std::string&  project_content = std::string(),
    const std::string&  format_revision = "31");

// Reads a project file, keeping what the read logs.
struct Read
{
    foundation::auto_release_ptr<Project>   m_project;
    std::string                             m_log;

    Read(const std::string& filepath, const int options);

    bool contains(const std::string& text) const;

    // The warning and error lines of the log, but for the notice of the camera plug-in
    // that every project of make_project finds through its search paths, loaded or refused.
    std::string problems() const;
};

// Writes the text into a file of the directory under the outputs, then reads it.
Read write_and_read(
    const std::string&  directory,
    const std::string&  filename,
    const std::string&  contents,
    const int           options = ProjectFileReader::Defaults);

}   // namespace project_file_test
}   // namespace renderer
