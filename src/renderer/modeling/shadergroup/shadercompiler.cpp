/*
 * Turns OSL source text into compiled shader text, both in memory, through the OSL library.
 * Options gather in a list that each compilation reads and leaves as it is, so they carry over
 * from one source to the next until clear_options(). Changing the list while a compilation reads
 * it is a data race, as no lock guards it.
 */
#include "renderer/modeling/shadergroup/shadercompiler.h"

#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/shading/osllibrary.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

struct ShaderCompiler::Impl
{
    // Built from a C string, so the path given to create() must not be null.
    const std::string           m_stdosl_path;
    // Mutable because compile_buffer() is const.
    mutable OIIOErrorHandler    m_error_handler;
    std::vector<std::string>    m_options;

    explicit Impl(const char* stdosl_path)
      : m_stdosl_path(stdosl_path)
    {
    }
};

ShaderCompiler::ShaderCompiler(const char* stdosl_path)
  : impl(new Impl(stdosl_path))
{
}

ShaderCompiler::~ShaderCompiler()
{
    delete impl;
}

// The destructor is private, so outside code destroys the object through this call.
void ShaderCompiler::release()
{
    delete this;
}

void ShaderCompiler::clear_options()
{
    impl->m_options.clear();
}

void ShaderCompiler::add_option(const char* option)
{
    impl->m_options.push_back(option);
}

void ShaderCompiler::add_include_paths(const SearchPaths& search_paths)
{
    const char separator = SearchPaths::osl_path_separator();
    std::vector<std::string> paths;
    tokenize(search_paths.to_string_reversed(separator).c_str(), std::string(1, separator), paths);

    // The temporary string outlives the call, and add_option() stores its own copy: "shaders"
    // becomes "-Ishaders".
    for (const std::string& path : paths)
        add_option(("-I" + path).c_str());
}

bool ShaderCompiler::compile_buffer(const char* source, APIString& result) const
{
    // The preprocessor reads regular files inside the include paths and stdosl.h's
    // folder only, never the working directory.
    std::vector<std::string> options(1, "-confine-includes");
    // The confinement flag is added per call, outside m_options, so clear_options() cannot drop
    // it.
    options.insert(options.end(), impl->m_options.begin(), impl->m_options.end());

    std::string code;
    // A null source compiles as empty text.
    if (!osl_library().compile_buffer(
            impl->m_error_handler,
            source != nullptr ? source : "",
            code,
            options,
            impl->m_stdosl_path))
        return false;

    result = APIString(code.c_str());
    return true;
}

auto_release_ptr<ShaderCompiler> ShaderCompilerFactory::create(const char* stdosl_path)
{
    return auto_release_ptr<ShaderCompiler>(new ShaderCompiler(stdosl_path));
}

}   // namespace renderer
