#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class Plugin; }
namespace renderer { template <typename FactoryType, typename FactoryArrayType> class EntityFactoryRegistrarImpl; }

namespace renderer
{

//
// The factories of one entity kind, one per model name, owned by the registrar and
// released when it is destroyed. Registering a factory under a model name already
// registered releases the earlier factory, so a plug-in model replaces a built-in
// one of the same name. Each kind derives its registrar from this class and
// registers its built-in models in its constructor.
//
// Registration runs on one thread while a project is set up; lookups and listings
// only read and may then run on any thread. No lock.
//
// The member definitions are in entityfactoryregistrarimpl.h: the source file of each
// kind's registrar instantiates this template for its factory and array types.
//

template <typename FactoryType, typename FactoryArrayType>
class EntityFactoryRegistrar
  : public foundation::NonCopyable
{
  public:
    // Calls the plug-in's entry point, a function without arguments that returns a new
    // factory, and registers that factory; a null factory is logged and ignored.
    void register_factory_plugin(Plugin* plugin, void* plugin_entry_point);

    // Files the factory under its model name.
    void register_factory(foundation::auto_release_ptr<FactoryType> factory);

    // Every registered factory, in ascending byte order of model name.
    FactoryArrayType get_factories() const;

    // The factory registered under exactly that model name, or null.
    const FactoryType* lookup(const char* model) const;

  protected:
    EntityFactoryRegistrar();
    ~EntityFactoryRegistrar();

  private:
    EntityFactoryRegistrarImpl<FactoryType, FactoryArrayType>* impl;
};

}   // namespace renderer
