#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace foundation { class Dictionary; }
namespace foundation { class SearchPaths; }

namespace renderer
{

// Reads the name, type and parameters of a compiled OSL shader, found by name in its
// search paths or given as compiled text. A failed open is logged, and the query then
// knows no shader. Not thread-safe; made by ShaderQueryFactory, destroyed by release().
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
    // "structname" for a structure and "arraylen" for an array. index < get_param_count().
    foundation::Dictionary get_param_info(const std::size_t index) const;

  private:
    friend class ShaderQueryFactory;

    struct Impl;
    Impl* impl;

    explicit ShaderQuery(const char* search_path);
    ~ShaderQuery() override;
};

class ShaderQueryFactory
{
  public:
    static foundation::auto_release_ptr<ShaderQuery> create(const char* search_path = "");

    // The paths joined in order with the platform's separator.
    static foundation::auto_release_ptr<ShaderQuery> create(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
