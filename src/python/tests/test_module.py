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


if __name__ == "__main__":
    unittest.main()
