"""The Lanterrow renderer for Python scripts.

Scripts build, load, edit, save and render projects: Project, its Scene and Frame,
Configuration, ProjectFileReader and ProjectFileWriter, MasterRenderer, and the
entities and math types they use. help() of each class says what it does. Until a
script adds a log target of its own to global_logger(), the library's warnings and
errors go to standard error.
"""
# A program that embeds the interpreter carries the bindings as a built-in module.
import sys

if "_lanterrowpythonbuiltin" in sys.builtin_module_names:
    import _lanterrowpythonbuiltin as _bindings
else:
    from . import _lanterrowpython as _bindings

# What help() and "from lanterrow import *" list: every public name of the bindings.
__all__ = [name for name in dir(_bindings) if not name.startswith("_")]
globals().update({name: getattr(_bindings, name) for name in __all__})
del _bindings
