#pragma once

#include "renderer/modeling/object/iobjectfactory.h"

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class SearchPaths; }
namespace renderer { class Plugin; }

namespace renderer
{

//
// The object factories of a project, one per model name, owned by the registrar and
// released when it is destroyed. It starts with the built-in models; a factory
// registered under the model name of an earlier one replaces it and releases it, so
// that a plug-in can replace a built-in model. Used from one thread.
//

class ObjectFactoryRegistrar
  : public foundation::NonCopyable
{
  public:
    // The search paths are not used.
    explicit ObjectFactoryRegistrar(const foundation::SearchPaths& search_paths);

    // Releases every factory, in ascending model-name order.
    ~ObjectFactoryRegistrar();

    // Calls the entry point, a function without arguments that returns a new factory,
    // and registers that factory. A null factory is reported and ignored.
    void register_factory_plugin(Plugin* plugin, void* plugin_entry_point);

    // Every factory, in ascending byte-wise model-name order; the registrar keeps them.
    ObjectFactoryArray get_factories() const;

    // Null when no factory has that model name.
    const IObjectFactory* lookup(const char* name) const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
