#pragma once

#include "foundation/platform/sharedlibrary.h"

namespace renderer {
namespace plugin_test {

// Built with the tests; see plugins/countingplugin.c.
const char* const CountingPluginPath = "unit tests/plugins/countingplugin.so";

struct CountingPluginState
{
    int     initialize_count;
    int     uninitialize_count;
    bool    initialize_result;
};

// Keeps the counting plug-in open, so that its state outlives the loads of a store,
// and resets that state.
struct CountingPlugin
{
    const foundation::SharedLibrary m_library;
    CountingPluginState&            m_state;

    CountingPlugin()
      : m_library(CountingPluginPath)
      , m_state(*reinterpret_cast<CountingPluginState* (*)()>(m_library.get_symbol("counting_plugin_state"))())
    {
        m_state.initialize_count = 0;
        m_state.uninitialize_count = 0;
        m_state.initialize_result = true;
    }
};

}   // namespace plugin_test
}   // namespace renderer
