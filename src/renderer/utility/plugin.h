#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <memory>

namespace renderer
{

//
// A shared library loaded at run time to add entity models or tile callbacks. The
// library stays open for the plug-in's lifetime; plug-ins are made and owned by a
// renderer::PluginStore, which runs their initialisation and uninitialisation.
//

class Plugin
  : public foundation::NonCopyable
{
  public:
    // Opens the library with immediate binding and global symbols; throws
    // foundation::ExceptionCannotLoadSharedLib when it cannot.
    explicit Plugin(const char* filepath);

    ~Plugin();

    // The path given at construction, unchanged.
    const char* get_filepath() const;

    // Address of an exported symbol. A missing symbol gives null when no_throw is set,
    // and throws foundation::ExceptionSharedLibCannotGetSymbol otherwise.
    void* get_symbol(const char* name, const bool no_throw) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace renderer
