/*
 * A plug-in for the plug-in store suite: it counts the calls of its initialisation and
 * uninitialisation functions, its initialisation answers what the suite asks, and it
 * exports two entry points. The suite keeps the library open while the store loads and
 * unloads it, so the counts outlive each load.
 */

#include <stdbool.h>

struct CountingPluginState
{
    int     initialize_count;
    int     uninitialize_count;
    bool    initialize_result;
};

static struct CountingPluginState state = { 0, 0, true };

struct CountingPluginState* counting_plugin_state(void)
{
    return &state;
}

bool initialize_plugin(void)
{
    ++state.initialize_count;
    return state.initialize_result;
}

void uninitialize_plugin(void)
{
    ++state.uninitialize_count;
}

void counting_plugin_entry_a(void)
{
}

void counting_plugin_entry_b(void)
{
}
