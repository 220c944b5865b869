#pragma once

// The definitions of EntityFactoryRegistrar, included only by the source files of the
// registrars, each of which instantiates the template for its own kind.

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/utility/plugin.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/registrar.h"

#include <string>

namespace renderer
{

template <typename FactoryType, typename FactoryArrayType>
class EntityFactoryRegistrarImpl
  : public foundation::NonCopyable
{
  public:
    void register_factory(foundation::auto_release_ptr<FactoryType> factory)
    {
        // The factory is owned from here on, so it is released if get_model() throws.
        const std::string model = factory->get_model();
        m_registrar.insert(model, factory);
    }

    FactoryArrayType get_factories() const
    {
        FactoryArrayType factories;
        factories.reserve(m_registrar.items().size());

        for (const auto& item : m_registrar.items())
            factories.push_back(item.second);

        return factories;
    }

    const FactoryType* lookup(const char* model) const
    {
        return m_registrar.lookup(model);
    }

  private:
    foundation::Registrar<FactoryType> m_registrar;
};

template <typename FactoryType, typename FactoryArrayType>
EntityFactoryRegistrar<FactoryType, FactoryArrayType>::EntityFactoryRegistrar()
  : impl(new EntityFactoryRegistrarImpl<FactoryType, FactoryArrayType>())
{
}

template <typename FactoryType, typename FactoryArrayType>
EntityFactoryRegistrar<FactoryType, FactoryArrayType>::~EntityFactoryRegistrar()
{
    delete impl;
}

template <typename FactoryType, typename FactoryArrayType>
void EntityFactoryRegistrar<FactoryType, FactoryArrayType>::register_factory_plugin(
    Plugin*             plugin,
    void*               plugin_entry_point)
{
    typedef FactoryType* (*CreateFactoryFn)();

    foundation::auto_release_ptr<FactoryType> factory(
        reinterpret_cast<CreateFactoryFn>(plugin_entry_point)());

    if (factory.get() == nullptr)
    {
        LOG_ERROR(
            global_logger(),
            "plugin %s returned no factory; no model registered.",
            plugin != nullptr ? plugin->get_filepath() : "(unnamed)");
        return;
    }

    impl->register_factory(factory);
}

template <typename FactoryType, typename FactoryArrayType>
void EntityFactoryRegistrar<FactoryType, FactoryArrayType>::register_factory(
    foundation::auto_release_ptr<FactoryType> factory)
{
    impl->register_factory(factory);
}

template <typename FactoryType, typename FactoryArrayType>
FactoryArrayType EntityFactoryRegistrar<FactoryType, FactoryArrayType>::get_factories() const
{
    return impl->get_factories();
}

template <typename FactoryType, typename FactoryArrayType>
const FactoryType* EntityFactoryRegistrar<FactoryType, FactoryArrayType>::lookup(const char* model) const
{
    return impl->lookup(model);
}

}   // namespace renderer
