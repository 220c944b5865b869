# Loads the application's Python plug-ins: every package (a directory with an __init__.py)
# in the plug-in directory is imported, and its register() function, if it has one, is
# called. A plug-in that fails is reported with its traceback; the others still load.
import importlib.util
import os
import sys
import traceback


def load_plugins(plugins_path):
    if not os.path.isdir(plugins_path):
        print("Python plug-ins directory does not exist: {0}".format(plugins_path))
        return

    for name in sorted(os.listdir(plugins_path)):
        init_path = os.path.join(plugins_path, name, "__init__.py")
        if os.path.isfile(init_path):
            load_plugin(name, init_path)


def load_plugin(name, init_path):
    try:
        spec = importlib.util.spec_from_file_location(name, init_path)
        module = importlib.util.module_from_spec(spec)
        sys.modules[name] = module
        spec.loader.exec_module(module)
        if hasattr(module, "register"):
            module.register()
        print("Loaded Python plug-in {0}.".format(init_path))
    except Exception:
        sys.modules.pop(name, None)
        print("Failed to load Python plug-in {0}:".format(init_path))
        traceback.print_exc()
