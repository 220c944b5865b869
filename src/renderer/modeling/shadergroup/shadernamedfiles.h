#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/searchpaths.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace renderer { class BaseGroup; }
namespace renderer { class Shader; }

namespace renderer
{

//
// The files that renders of shader groups read by the names that their layers give, which
// a copy of the project finds only at the same names: the compiled shader that a layer
// names, found as find_compiled_shader() finds it, and the images that the layer's constant
// strings name, found as texture lookups find them (find_texture_file()): the string
// literals of its source, the string constants and string parameter defaults of its
// compiled shader, and its string parameter values. A name that the render refuses names
// no file here, nor does a string that names no image or one that the code makes while
// running; a compiled shader that no search path holds is listed without a path.
//
// Each compiled shader is read and each string looked up once, however many layers give
// them, and each file is listed once, with the first layer that names it. Used on one
// thread; reads files and changes none.
//

class ShaderNamedFiles
  : public foundation::NonCopyable
{
  public:
    struct File
    {
        std::string m_name;             // as the search paths look it up
        std::string m_path;             // where they find it; empty for a compiled shader that they do not
        std::string m_search_path;      // the one that holds it, as stored; empty for the root or an absolute name
        std::string m_user;             // the layer that names it, for messages
        bool        m_image;            // its texture lookups read it, else it is the layer's compiled shader
    };

    // Texture lookups find their files through the search paths of the project rendered.
    explicit ShaderNamedFiles(const foundation::SearchPaths& project_search_paths);

    // Adds the files of the shader groups of the group and of the assemblies below it, but
    // procedural ones, which hold their contents only while rendering. Without an archive
    // file, the group is the project's, whose shader groups find their compiled shaders as
    // ShaderGroup::get_search_paths() says; with one, it is the assembly that the archive
    // file holds, whose shader groups find them through the project's search paths, as an
    // archive assembly's expansion gives them.
    void add(const BaseGroup& group, const char* archive_filepath = nullptr);

    const std::vector<File>& files() const;

  private:
    struct Texture
    {
        bool        m_found;
        std::string m_path;
        std::string m_search_path;
    };

    const foundation::SearchPaths                       m_project_search_paths;
    const foundation::SearchPaths                       m_archive_search_paths;
    std::map<std::string, std::vector<std::string>>     m_compiled_strings;     // compiled shader -> its strings
    std::map<std::string, Texture>                      m_textures;             // string -> what it names
    std::set<std::pair<std::string, std::string>>       m_listed;               // name, path
    std::vector<File>                                   m_files;

    void add_layer(const Shader& shader, const foundation::SearchPaths& search_paths, const std::string& user);

    void list(
        const std::string&  name,
        const std::string&  path,
        const std::string&  search_path,
        const std::string&  user,
        const bool          image);
};

}   // namespace renderer
