#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace foundation { class Dictionary; }
namespace foundation { class SearchPaths; }

namespace renderer
{

// Reads the name, type, parameters and metadata of a compiled OSL shader, found by name
// in its search paths as a render's layers find theirs (find_compiled_shader: never an
// absolute or climbing name, never the working directory, and with a root only inside
// it and the environment's paths, SearchPaths::confined_to_root_and_environment()) or
// given as compiled text. A failed open is logged, and the query then knows no shader.
// Each open forgets the previous shader and every dictionary handed out for it. Not
// thread-safe (the dictionaries are made on first request); made by ShaderQueryFactory,
// destroyed by release().
class ShaderQuery
  : public foundation::IUnknown
{
  public:
    void release() override;

    bool open(const char* shader_name);
    bool open_bytecode(const char* shader_code);

    const char* get_shader_name() const;
    const char* get_shader_type() const;

    std::size_t get_param_count() const;

    // "name", "type", "validdefault", "isoutput", "isclosure", "isstruct", "isarray",
    // "structname" for a structure, "arraylen" for an array, "default" for a value whose
    // text form is known, and the dictionary "metadata" of the parameter's metadata, one
    // dictionary ("name", "type", "value") per item. index < get_param_count().
    const foundation::Dictionary& get_param_info(const std::size_t index) const;

    // The shader's own metadata, one dictionary ("name", "type", "value") per item.
    const foundation::Dictionary& get_metadata() const;

  private:
    friend class ShaderQueryFactory;

    struct Impl;
    Impl* impl;

    explicit ShaderQuery(const foundation::SearchPaths& search_paths);
    ~ShaderQuery() override;
};

class ShaderQueryFactory
{
  public:
    static foundation::auto_release_ptr<ShaderQuery> create(const char* search_path = "");

    // A shader is found in the first path of an OSL search path (joined with the
    // platform's separator) that holds it, and in search paths as a project's shaders
    // are found: in the path added last first, the root last.
    static foundation::auto_release_ptr<ShaderQuery> create(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
