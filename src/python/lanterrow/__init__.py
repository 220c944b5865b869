# The Lanterrow renderer for Python scripts: everything of the extension module.
# A program that embeds the interpreter carries the bindings as a built-in module.
import sys

if "_lanterrowpythonbuiltin" in sys.builtin_module_names:
    from _lanterrowpythonbuiltin import *
else:
    from ._lanterrowpython import *
