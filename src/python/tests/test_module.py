import ast
import importlib.util
import os
import pydoc
import re
import sys
import threading
import unittest

import lanterrow as lwr
from lanterrow import _lanterrowpython


class TestModule(unittest.TestCase):
    def test_version_attributes(self):
        self.assertEqual(lwr.LANTERROW_VERSION, 20100)
        self.assertEqual(
            (lwr.LANTERROW_VERSION_MAJOR, lwr.LANTERROW_VERSION_MINOR, lwr.LANTERROW_VERSION_PATCH),
            (2, 1, 0))
        self.assertEqual(lwr.LANTERROW_VERSION_MATURITY, "beta")
        self.assertEqual(lwr.LANTERROW_VERSION_STRING, "2.1.0-beta")
        self.assertEqual(lwr.get_lib_version(), lwr.LANTERROW_VERSION_STRING)

    def test_library_information_is_text(self):
        for f in (lwr.get_lib_name, lwr.get_lib_version, lwr.get_lib_configuration,
                  lwr.get_lib_compilation_date, lwr.get_lib_compilation_time,
                  lwr.get_lib_cpu_features, lwr.get_synthetic_version_string):
            with self.subTest(f=f.__name__):
                self.assertIsInstance(f(), str)
                self.assertNotEqual(f(), "")
        self.assertEqual(lwr.get_lib_configuration(), "Release")
        self.assertIn(lwr.get_lib_version(), lwr.get_synthetic_version_string())

    def test_third_parties_versions(self):
        versions = lwr.get_third_parties_versions()
        self.assertIsInstance(versions, dict)
        self.assertTrue(versions)
        for name, version in versions.items():
            self.assertIsInstance(name, str)
            self.assertIsInstance(version, str)

    def test_entry_point_is_python3(self):
        self.assertTrue(hasattr(_lanterrowpython, "Vector3f"))
        self.assertIs(lwr.Vector3f, _lanterrowpython.Vector3f)


# Boost.Python gives every callable a docstring of its signatures, one per overload,
# each followed by the overload's own docstring when it has one.
SIGNATURE = re.compile(r"^\w+\(.*\)( -> .*?)?( :)?$")
POSITIONAL_NAME = re.compile(r"\barg\d+\b")


def documented_callables(module):
    """(qualified name, object) of every public function, method and property."""
    for name in sorted(vars(module)):
        value = getattr(module, name)
        if name.startswith("_"):
            continue
        if callable(value) and not isinstance(value, type):
            yield name, value
        elif isinstance(value, type):
            for member, attribute in sorted(vars(value).items()):
                # The refusal to pickle is Boost.Python's, not the module's.
                if member == "__reduce__":
                    continue
                if isinstance(attribute, staticmethod):
                    attribute = attribute.__func__
                if type(attribute).__name__ == "function" or isinstance(attribute, property):
                    yield name + "." + member, attribute


def undocumented_overloads(doc):
    """The signatures of a Boost.Python docstring that no text of their own follows."""
    lines = (doc or "").split("\n")
    missing = []
    for i, line in enumerate(lines):
        if SIGNATURE.match(line):
            following = lines[i + 1] if i + 1 < len(lines) else ""
            if not following.startswith("    ") or not following.strip():
                missing.append(line)
    return missing


class TestDocstrings(unittest.TestCase):
    def test_every_class_function_and_method_says_what_it_does_and_names_its_arguments(self):
        for name in sorted(vars(_lanterrowpython)):
            value = getattr(_lanterrowpython, name)
            if isinstance(value, type) and not name.startswith("_"):
                with self.subTest(name=name):
                    self.assertTrue((value.__doc__ or "").strip())

        for name, value in documented_callables(_lanterrowpython):
            with self.subTest(name=name):
                doc = value.__doc__ or ""
                if isinstance(value, property):
                    self.assertTrue(doc.strip())
                else:
                    self.assertTrue(any(SIGNATURE.match(line) for line in doc.split("\n")), doc)
                    self.assertEqual(undocumented_overloads(doc), [])
                self.assertIsNone(POSITIONAL_NAME.search(doc), doc)

    def test_help_lists_every_class_of_the_package(self):
        self.assertTrue((lwr.__doc__ or "").strip())
        text = pydoc.render_doc(lwr, renderer=pydoc.plaintext)
        for name in ("Project", "MasterRenderer", "ILogTarget", "Vector3f"):
            with self.subTest(name=name):
                self.assertIn("class " + name + "(", text)
                self.assertIn(getattr(lwr, name).__doc__.strip().split("\n")[0], text)


ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))

# Modules of this tree: the package, its extension and the studio's built-in modules,
# and the test modules that import one another.
OWN_MODULES = {"lanterrow", "_lanterrowpython", "_lanterrowpythonbuiltin", "_lanterrowstudio"}


def imported_modules(source):
    """The top-level names of the modules that Python source imports."""
    names = set()
    for node in ast.walk(ast.parse(source)):
        if isinstance(node, ast.Import):
            names.update(alias.name.split(".")[0] for alias in node.names)
        elif isinstance(node, ast.ImportFrom) and node.level == 0:
            names.add(node.module.split(".")[0])
    return names


def readme_examples():
    """The indented blocks of the README that are Python and import something."""
    with open(os.path.join(ROOT, "README.md")) as f:
        blocks, block = [], []
        for line in f.read().splitlines() + [""]:
            if line.startswith("    ") or (block and not line.strip()):
                block.append(line[4:])
            elif block:
                blocks.append("\n".join(block))
                block = []
    examples = []
    for text in blocks:
        try:
            if imported_modules(text):
                examples.append(text)
        except SyntaxError:
            pass
    return examples


class TestSetup(unittest.TestCase):
    # The set-up script installs what the module's Python code, its tests and the README's
    # examples import: every module they import is found by this interpreter.
    def test_every_module_the_python_code_and_the_readme_import_is_installed(self):
        sources = []
        for directory in ("src/python", "src/studio/python"):
            for path, _, files in os.walk(os.path.join(ROOT, directory)):
                for name in files:
                    if name.endswith(".py"):
                        with open(os.path.join(path, name)) as f:
                            sources.append((os.path.join(path, name), f.read()))
        examples = readme_examples()
        self.assertTrue(any("import lanterrow" in example for example in examples))
        sources += [("README.md", example) for example in examples]

        tests = {name[:-3] for name in os.listdir(os.path.dirname(__file__)) if name.endswith(".py")}
        for origin, source in sources:
            for module in sorted(imported_modules(source) - OWN_MODULES - tests):
                with self.subTest(origin=os.path.relpath(origin, ROOT), module=module):
                    self.assertIsNotNone(importlib.util.find_spec(module), sys.executable)


if __name__ == "__main__":
    unittest.main()
