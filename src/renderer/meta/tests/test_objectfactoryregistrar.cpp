/*
 * Checks which object factories the registrar holds and what happens when a plug-in brings its
 * own. A registrar built with empty search paths serves as the baseline with the built-in models.
 * The plug-in tests then pass it the address of a local entry point, which makes a factory or
 * returns null. Global counters record creations and releases, and so show when the registrar lets
 * go of a factory it has replaced.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/plugin.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Object_ObjectFactoryRegistrar)
{
    // What the plug-in factories below report, shared with the entry points, which take
    // no argument.
    struct PluginFactoryLog
    {
        int     m_created = 0;
        int     m_released = 0;
    };

    // Shared by all tests of this suite, so a test that reads the counters has to reset them
    // first.
    PluginFactoryLog g_plugin_factory_log;

    // A plug-in factory of the "mesh_object" model.
    class PluginMeshFactory
      : public MeshObjectFactory
    {
      public:
        PluginMeshFactory()
        {
            ++g_plugin_factory_log.m_created;
        }

        // The count goes up before the deletion and shows when the registrar gives up its hold.
        void release() override
        {
            ++g_plugin_factory_log.m_released;
            delete this;
        }

        // The name comes from the inherited get_model() and is therefore still "mesh_object",
        // which makes this factory collide with the built-in one. Only the label tells the two
        // apart.
        Dictionary get_model_metadata() const override
        {
            return Dictionary().insert("name", get_model()).insert("label", "Plug-in Mesh Object");
        }
    };

    IObjectFactory* create_plugin_mesh_factory()
    {
        return new PluginMeshFactory();
    }

    IObjectFactory* create_no_factory()
    {
        return nullptr;
    }

    // Dereferences its argument, so it may only be given a factory that lookup() has found; for an
    // unknown model lookup() returns null.
    std::string factory_label(const IObjectFactory* factory)
    {
        return factory->get_model_metadata().strings().get("label");
    }

    TEST_CASE(Constructor_RegistersBuiltInModelsInModelNameOrder)
    {
        struct Row
        {
            const char* model;
            const char* label;
        };

        const Row expected[] =
        {
            { "curve_object",       "Curve Object" },
            { "disk_object",        "Disk Object" },
            { "mesh_object",        "Mesh Object" },
            { "rectangle_object",   "Rectangle Object" },
            { "sphere_object",      "Sphere Object" },
        };

        // The extra parentheses are needed: without them the line would declare a function instead
        // of a registrar.
        const ObjectFactoryRegistrar registrar((SearchPaths()));
        const ObjectFactoryArray factories = registrar.get_factories();

        // The count has to match before the loop, which indexes the expected rows by factory
        // position.
        ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), factories.size());

        for (std::size_t i = 0; i < factories.size(); ++i)
        {
            const Dictionary metadata = factories[i]->get_model_metadata();

            EXPECT_EQ(std::string(expected[i].model), factories[i]->get_model());
            EXPECT_EQ(std::string(expected[i].model), metadata.strings().get("name"));
            EXPECT_EQ(std::string(expected[i].label), metadata.strings().get("label"));
            EXPECT_EQ(0, metadata.dictionaries().size());
            // Lookup by name has to give the very factory found in the array, not an equal one.
            EXPECT_EQ(factories[i], registrar.lookup(expected[i].model));
        }
    }

    TEST_CASE(Lookup_GivenUnknownModel_ReturnsNull)
    {
        const ObjectFactoryRegistrar registrar((SearchPaths()));

        // One letter more than a built-in name: the match is on the whole name, not on a prefix.
        EXPECT_EQ(nullptr, registrar.lookup("curve_objects"));
        EXPECT_EQ(nullptr, registrar.lookup(""));
    }

    TEST_CASE(RegisterFactoryPlugin_GivenBuiltInModel_ReplacesItAndReleasesTheEarlierFactory)
    {
        g_plugin_factory_log = PluginFactoryLog();
        // Only a plugin object is needed here. The factory comes from the function address passed
        // below, not from this library. It is declared outside the block and so outlives the
        // registrar that uses it.
        Plugin plugin("libc.so.6");

        {
            ObjectFactoryRegistrar registrar((SearchPaths()));
            const std::size_t built_in_count = registrar.get_factories().size();

            // Entry points are handed over as untyped addresses, so the function must have the
            // signature the registrar expects; the compiler cannot check it through the cast.
            registrar.register_factory_plugin(
                &plugin,
                reinterpret_cast<void*>(&create_plugin_mesh_factory));

            // Same model name, so the new factory takes the place of the built-in one and the
            // count does not grow.
            EXPECT_EQ(built_in_count, registrar.get_factories().size());
            EXPECT_EQ("Plug-in Mesh Object", factory_label(registrar.lookup("mesh_object")));

            // A second plug-in factory of the same model releases the first one.
            registrar.register_factory_plugin(
                &plugin,
                reinterpret_cast<void*>(&create_plugin_mesh_factory));

            // One creation for each registration, and one release for the factory that was
            // replaced. The second factory is still held at this point.
            EXPECT_EQ(2, g_plugin_factory_log.m_created);
            EXPECT_EQ(1, g_plugin_factory_log.m_released);
            EXPECT_EQ(built_in_count, registrar.get_factories().size());
        }

        // The registrar releases the factory it still holds.
        EXPECT_EQ(2, g_plugin_factory_log.m_released);
    }

    TEST_CASE(RegisterFactoryPlugin_GivenEntryPointReturningNoFactory_LogsAndKeepsTheFactories)
    {
        Plugin plugin("libc.so.6");
        ObjectFactoryRegistrar registrar((SearchPaths()));
        // A copy of the factory pointers taken beforehand, so that the comparison at the end shows
        // the same factories in the same order.
        const ObjectFactoryArray before = registrar.get_factories();

        const std::string log =
            global_log_test::logged([&]()
            {
                registrar.register_factory_plugin(
                    &plugin,
                    reinterpret_cast<void*>(&create_no_factory));
            });

        // The plug-in is named in the message, and the call returns normally after logging.
        EXPECT_EQ("error: plugin libc.so.6 returned no factory; no model registered.\n", log);
        EXPECT_TRUE(before == registrar.get_factories());
    }
}
