/*
 * A plug-in for the shared library suite: it calls a function that no library defines, so
 * that it loads with lazy binding only.
 */

void unresolved_plugin_missing_function(void);

void unresolved_plugin_call(void)
{
    unresolved_plugin_missing_function();
}
