#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class APIString; }
namespace foundation { class SearchPaths; }

namespace renderer
{

//
// Compiles OSL source text held in memory into OSL shader code held in memory, with the
// standard OSL header found at the path it is made with. Its #include directives read
// regular files inside the folder of that header and the include paths of "-I" options
// only: an absolute name, or one that leads out through ".." or a symbolic link, is not
// found, and the working directory is never searched. The compiler's messages go to
// the global logger. Made by ShaderCompilerFactory; used by the thread that prepares
// renders.
//

class ShaderCompiler
  : public foundation::IUnknown
{
  public:
    void release() override;

    void clear_options();

    // Appended in this order to every compilation's options.
    void add_option(const char* option);

    // Appends the option "-I<path>" for each path of the search paths, in the order of
    // their OSL search path (inside the root only when they are confined to it).
    void add_include_paths(const foundation::SearchPaths& search_paths);

    // On success the code goes into result; on failure result is left as it was.
    bool compile_buffer(const char* source, foundation::APIString& result) const;

  private:
    friend class ShaderCompilerFactory;

    struct Impl;
    Impl* impl;

    explicit ShaderCompiler(const char* stdosl_path);

    ~ShaderCompiler() override;
};

class ShaderCompilerFactory
{
  public:
    static foundation::auto_release_ptr<ShaderCompiler> create(const char* stdosl_path);
};

}   // namespace renderer
