#include "renderer/modeling/object/objectfactoryregistrar.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/object/diskobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/rectangleobject.h"
#include "renderer/modeling/object/sphereobject.h"
#include "renderer/utility/plugin.h"

#include "foundation/utility/api/apiarrayimpl.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/registrar.h"

template class foundation::APIArray<renderer::IObjectFactory*>;

using namespace foundation;

namespace renderer
{

struct ObjectFactoryRegistrar::Impl
{
    Registrar<IObjectFactory> m_registrar;

    void register_factory(auto_release_ptr<IObjectFactory> factory)
    {
        const char* model = factory->get_model();
        m_registrar.insert(model, factory);
    }
};

ObjectFactoryRegistrar::ObjectFactoryRegistrar(const SearchPaths& search_paths)
  : impl(new Impl())
{
    impl->register_factory(auto_release_ptr<IObjectFactory>(new DiskObjectFactory()));
    impl->register_factory(auto_release_ptr<IObjectFactory>(new MeshObjectFactory()));
    impl->register_factory(auto_release_ptr<IObjectFactory>(new RectangleObjectFactory()));
    impl->register_factory(auto_release_ptr<IObjectFactory>(new SphereObjectFactory()));
}

ObjectFactoryRegistrar::~ObjectFactoryRegistrar()
{
    delete impl;
}

void ObjectFactoryRegistrar::register_factory_plugin(Plugin* plugin, void* plugin_entry_point)
{
    typedef IObjectFactory* (*CreateObjectFactory)();

    IObjectFactory* factory = reinterpret_cast<CreateObjectFactory>(plugin_entry_point)();

    if (factory == nullptr)
    {
        LOG_ERROR(
            global_logger(),
            "plug-in %s returned no object factory; ignoring it.",
            plugin->get_filepath());
        return;
    }

    impl->register_factory(auto_release_ptr<IObjectFactory>(factory));
}

ObjectFactoryArray ObjectFactoryRegistrar::get_factories() const
{
    ObjectFactoryArray factories;

    for (const auto& item : impl->m_registrar.items())
        factories.push_back(item.second);

    return factories;
}

const IObjectFactory* ObjectFactoryRegistrar::lookup(const char* name) const
{
    return impl->m_registrar.lookup(name);
}

}   // namespace renderer
