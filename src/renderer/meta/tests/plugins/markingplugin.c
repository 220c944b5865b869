/*
 * A plug-in whose mere loading leaves a mark: its constructor sets an environment
 * variable. The suites that must not load it check that the mark is absent.
 */

#include <stdlib.h>

__attribute__((constructor))
static void leave_mark(void)
{
    setenv("LANTERROW_MARKING_PLUGIN_LOADED", "1", 1);
}
