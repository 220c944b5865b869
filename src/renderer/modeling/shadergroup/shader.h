#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/shadergroup/shaderparam.h"

#include "foundation/utility/uid.h"

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace foundation { class SearchPaths; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class ParamArray; }
namespace renderer { class ShaderCompiler; }

namespace renderer
{

// How the renderer opens the file of a shader's own file operation: none, for reading
// (dict_find) or for appending (fprintf).
enum class ShaderFileAccess { None, Read, Append };

//
// One layer of a shader group: a named instance of an OSL shader, either compiled
// (NAME.oso, found through the project's search paths) or given as OSL source text, with its
// parameter values. The entity name is the layer name; the entity parameters are the
// value texts, each parsed into a ShaderParam at construction (a value that does not
// parse is logged and skipped, so OSL uses the shader's default). Made only by a
// shader group, which owns it.
//

class Shader
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    void release() override;

    // The shader type text of the project, such as "shader" or "surface".
    const char* get_type() const;

    // The OSL shader name.
    const char* get_shader() const;

    // The entity name.
    const char* get_layer() const;

    // Null for a compiled layer.
    const char* get_source_code() const;

    const ShaderParamContainer& shader_params() const;

    // Compiles the source code of a source layer once per layer; true at once for a
    // compiled layer or one compiled before. False without a compiler, with the reason
    // logged, and when the compiler refuses the code.
    bool compile_shader(const ShaderCompiler* compiler);

    // Reads the code of a compiled layer, NAME.oso, from the search paths, again at
    // each call, so that OSL never looks for a file itself; true at once for a source
    // layer, and true without code when no search path holds the file (add() fails).
    // False, with the reason in problem, for an absolute name or one with a ".."
    // component, one that the search paths refuse, and a file that is not a regular
    // file or cannot be read.
    bool read_compiled_shader(const foundation::SearchPaths& search_paths, std::string& problem);

    // A call, in the layer's code, of an OSL operation that opens files itself:
    // fprintf and dict_find, which the renderer opens for (open_shader_file()), the rest
    // of the dict_* family and pointcloud_*.
    struct FileCall
    {
        std::string         m_operation;
        const char*         m_action;   // "appends to", "reads" or "writes"; null for
                                        // dict_next and dict_value, which name no file,
                                        // and dict_find of XML text
        std::string         m_file;     // empty when the name is made while rendering
        ShaderFileAccess    m_access;   // none but for fprintf and dict_find of a file
    };

    // Those calls, once per operation and file, in the order of the code; none before
    // the code is compiled or read.
    std::vector<FileCall> find_file_calls() const;

    // The bytes that the layer's parameters and outputs take as its code declares them
    // (an array counts its declared length, however few values its default gives);
    // 0 before the code is compiled or read.
    std::uint64_t get_parameter_storage() const;

    // Declares the layer's parameters, its code and then the layer to OSL, between the
    // group's begin and end; false, with the reason logged, when OSL refuses one or a
    // compiled layer has no code.
    bool add(OSLShadingSystem& shading_system);

  private:
    friend class ShaderGroup;

    struct Impl;
    Impl* impl;

    Shader(
        const char*         type,
        const char*         shader,
        const char*         layer,
        const ParamArray&   params);

    Shader(
        const char*         type,
        const char*         shader,
        const char*         layer,
        const char*         source,
        const ParamArray&   params);

    ~Shader() override;

    void add_params();
};


//
// Finds the file of a compiled shader, NAME.oso, through the search paths, never in the
// working directory. False, with the reason in problem, for a name that is absolute, has
// a ".." component or leads outside confined search paths (also when only a search path
// they pass over holds it), and for what is not a regular file; true with an empty path
// when no search path holds the file. The search path that holds it, as stored, goes to
// search_path when given (empty for the root).
//

bool find_compiled_shader(
    const foundation::SearchPaths&  search_paths,
    const char*                     name,
    std::string&                    path,
    std::string&                    problem,
    std::string*                    search_path = nullptr);

// The file name that the search paths look up for a layer that names the shader NAME or
// NAME.oso: NAME.oso.
std::string get_compiled_shader_filename(const char* name);

// The code of the compiled shader at that path, as found above, opened only when it is a
// regular file, without blocking. False, with the reason in problem, for a file larger
// than a compiled shader may be, one that cannot be read, and one whose first line OSL's
// reader of compiled shaders refuses (oslc writes "OpenShadingLanguage 1.00"), which a
// render does not give OSL: a render, and a save that copies a compiled shader from
// elsewhere, take only what this reads.
bool read_compiled_shader_file(
    const std::string&              path,
    std::string&                    code,
    std::string&                    problem);


//
// Finds the image that a shader's texture lookup names (texture(), environment(),
// gettextureinfo()...), as the project's image files are found: the absolute path that
// the search paths give the name. Throws, naming the file, for a name that the search
// paths refuse, a URL, what is no regular file, and a file that fails the checks that
// disk textures make (imagefilecheck.h). The search path that found it, as stored, goes
// to search_path when given (left empty for the root and an absolute name).
//

std::string find_texture_file(
    const foundation::SearchPaths&  search_paths,
    const char*                     name,
    std::string*                    search_path = nullptr);


//
// The strings that OSL code holds as constants, each once, in the order of the code: the
// string literals of source text (comments left out), or the string constants and the
// defaults of the string parameters of compiled code. A string that the code makes while
// running is none of them.
//

std::vector<std::string> find_source_strings(const std::string& source);
std::vector<std::string> find_compiled_strings(const std::string& code);


//
// The files that shaders name to fprintf() and dict_find(), which the renderer opens for
// OSL, found before the render for a name the code holds and when the shader runs for
// one it makes. With confined search paths (a project read from a file) a name is taken
// at its real path: a file is read inside the root, or through the search paths as
// compiled shaders are found, and appended to inside the root only, by a relative name.
// Without confinement (a project made in memory) the name is taken as OSL takes it,
// relative to the working directory. A FIFO, a device or a folder is never opened.
//

// The real path of the file, which need not exist yet. False, with the reason in
// problem, for a name that leads elsewhere, what exists but is no regular file, and a
// symbolic link to nothing to append to.
bool find_shader_file(
    const foundation::SearchPaths&  search_paths,
    const char*                     name,
    const ShaderFileAccess          access,
    std::string&                    path,
    std::string&                    problem);

// Opens that file, never blocking on it, and only when it is a regular file, created
// to append to when it does not exist. Null, with the reason in problem, when it cannot.
std::FILE* open_shader_file(
    const std::string&              path,
    const ShaderFileAccess          access,
    std::string&                    problem);


//
// Wires an output parameter of one layer of a shader group to an input parameter of a
// later layer. Its entity name joins the four texts as
// "<src layer>:<src param>-><dst layer>:<dst param>". Made only by a shader group,
// which owns it.
//

class ShaderConnection
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    void release() override;

    const char* get_src_layer() const;
    const char* get_src_param() const;
    const char* get_dst_layer() const;
    const char* get_dst_param() const;

    // Declares the connection to OSL; false, with the reason logged, when OSL refuses it.
    bool add(OSLShadingSystem& shading_system);

  private:
    friend class ShaderGroup;

    struct Impl;
    Impl* impl;

    ShaderConnection(
        const char*         src_layer,
        const char*         src_param,
        const char*         dst_layer,
        const char*         dst_param);

    ~ShaderConnection() override;
};

}   // namespace renderer
