# The Lanterrow renderer for Python scripts: everything of the extension module.
from ._lanterrowpython import *
