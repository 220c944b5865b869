# The desktop application for its Python console and plug-ins: the functions of its
# built-in module (projects, the main window and new dock widgets).
from _lanterrowstudio import *
