/*
 * Importing the module binds the classes, then adds the log target.
 */
#include "python/bindings.h"
#include "python/pythoncommon.h"

BOOST_PYTHON_MODULE(_lanterrowpython)
{
    bind_lanterrow_python_classes();
    add_default_log_target();
}
