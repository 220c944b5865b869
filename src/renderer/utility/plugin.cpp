/*
 * Ties an open shared library to the path it was opened from, and forwards symbol lookups to it.
 */
#include "renderer/utility/plugin.h"

#include "foundation/platform/sharedlibrary.h"

#include <string>

namespace renderer
{

struct Plugin::Impl
{
    const std::string               m_filepath;
    const foundation::SharedLibrary m_library;

    explicit Impl(const char* filepath)
      : m_filepath(filepath)
      , m_library(filepath)
    {
    }
};

Plugin::Plugin(const char* filepath)
  : impl(new Impl(filepath))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Plugin::~Plugin() = default;

const char* Plugin::get_filepath() const
{
    return impl->m_filepath.c_str();
}

void* Plugin::get_symbol(const char* name, const bool no_throw) const
{
    return impl->m_library.get_symbol(name, no_throw);
}

}   // namespace renderer
