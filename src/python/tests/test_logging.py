import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import lanterrow as lwr


class RecordingTarget(lwr.ILogTarget):
    def __init__(self):
        lwr.ILogTarget.__init__(self)
        self.messages = []

    def write(self, category, file, line, header, message):
        self.messages.append((category, file, line, header, message))


class SilentTarget(lwr.ILogTarget):
    pass


@contextlib.contextmanager
def attached(target):
    logger = lwr.global_logger()
    logger.add_target(target)
    try:
        yield logger
    finally:
        logger.remove_target(target)


class TestLogger(unittest.TestCase):
    def test_categories_are_enumeration_members(self):
        self.assertEqual(int(lwr.LogMessageCategory.Debug), 0)
        self.assertEqual(int(lwr.LogMessageCategory.Fatal), 4)
        logger = lwr.global_logger()
        old = logger.get_verbosity_level()
        try:
            logger.set_verbosity_level(lwr.LogMessageCategory.Error)
            self.assertEqual(logger.get_verbosity_level(), lwr.LogMessageCategory.Error)
            with self.assertRaises(TypeError):
                logger.set_verbosity_level(3)
        finally:
            logger.set_verbosity_level(old)

    def test_formats(self):
        logger = lwr.global_logger()
        default = logger.get_format(lwr.LogMessageCategory.Warning)
        try:
            logger.set_format(lwr.LogMessageCategory.Warning, "{message}!")
            self.assertEqual(logger.get_format(lwr.LogMessageCategory.Warning), "{message}!")
            logger.reset_format(lwr.LogMessageCategory.Warning)
            self.assertEqual(logger.get_format(lwr.LogMessageCategory.Warning), default)
            logger.set_all_formats("{message}")
            self.assertEqual(logger.get_format(lwr.LogMessageCategory.Info), "{message}")
            with self.assertRaises(TypeError) as raised:
                logger.set_all_formats(b"{message}")
            self.assertIn("format", str(raised.exception))
        finally:
            logger.reset_all_formats()

    def test_targets_must_be_log_targets(self):
        logger = lwr.global_logger()
        for bad in (None, 3, object()):
            with self.subTest(target=bad):
                with self.assertRaises(TypeError):
                    logger.add_target(bad)
                with self.assertRaises(TypeError):
                    logger.remove_target(bad)
        logger.remove_target(RecordingTarget())   # not attached: nothing happens

    def test_abstract_write_raises(self):
        with self.assertRaises(RuntimeError):
            SilentTarget().write(lwr.LogMessageCategory.Info, None, 0, "", "")


class TestEventCounters(unittest.TestCase):
    def test_counts(self):
        c = lwr.EventCounters()
        self.assertFalse(c.has_errors())
        c.signal_errors(2)
        c.signal_warning()
        c.signal_warnings(3)
        self.assertEqual((c.get_error_count(), c.get_warning_count()), (2, 4))
        self.assertTrue(c.has_errors())
        c.signal_error()
        self.assertEqual(c.get_error_count(), 3)
        c.clear()
        self.assertEqual((c.get_error_count(), c.get_warning_count()), (0, 0))
        with self.assertRaises(OverflowError):
            c.signal_warnings(-1)


class TestMurmurHash(unittest.TestCase):
    def test_hashes(self):
        h = lwr.MurmurHash()
        self.assertEqual((h.h1, h.h2), (0, 0))
        a, b = lwr.MurmurHash(), lwr.MurmurHash()
        self.assertIs(a.append(1).append("a").append(0.5), a)
        b.append(1).append("a").append(0.5)
        self.assertTrue(a == b)
        self.assertFalse(a != b)
        self.assertIs(a < b, False)
        self.assertNotEqual((a.h1, a.h2), (0, 0))
        self.assertNotEqual(lwr.MurmurHash().append(1).h1, lwr.MurmurHash().append(1.0).h1)
        self.assertEqual(lwr.MurmurHash().append(True).h1, lwr.MurmurHash().append(1).h1)
        c = lwr.MurmurHash().append("x")
        d = lwr.MurmurHash().append("y")
        self.assertNotEqual(c < d, d < c)

    def test_refused_values(self):
        with self.assertRaises(OverflowError):
            lwr.MurmurHash().append(2 ** 40)
        for bad in (None, b"a", [1]):
            with self.subTest(value=bad):
                with self.assertRaises(TypeError):
                    lwr.MurmurHash().append(bad)


class TestMakeTexture(unittest.TestCase):
    def test_missing_input_raises_with_the_library_message(self):
        with tempfile.TemporaryDirectory() as directory:
            with self.assertRaises(RuntimeError) as raised:
                lwr.oiio_make_texture(os.path.join(directory, "missing.png"),
                                      os.path.join(directory, "out.tx"), "linear", "default")
            self.assertIn("missing.png", str(raised.exception))

    def test_bytes_paths_are_refused(self):
        with self.assertRaises(TypeError) as raised:
            lwr.oiio_make_texture(b"in.png", "out.tx", "linear", "default")
        self.assertIn("in_path", str(raised.exception))

    def test_colour_spaces_of_the_shipped_configuration_convert_from_the_build_tree_and_from_an_installed_copy(self):
        # A copy of the installation's libraries and colour configuration, its files hard
        # links or copies: nothing in it leads back to the build tree.
        build_root = os.path.realpath(os.path.join(os.path.dirname(lwr.__file__), "..", "..", ".."))
        convert = (
            "import sys\n"
            "import lanterrow as lwr\n"
            "print(lwr.__file__)\n"
            "lwr.oiio_make_texture(sys.argv[1], sys.argv[2], sys.argv[3], 'float')\n")
        with tempfile.TemporaryDirectory() as directory:
            installed = os.path.join(directory, "installed")
            for folder in ("lib", "ocio"):
                for parent, _, names in os.walk(os.path.join(build_root, folder)):
                    target = os.path.join(installed, os.path.relpath(parent, build_root))
                    os.makedirs(target, exist_ok=True)
                    for name in names:
                        source = os.path.join(parent, name)
                        try:
                            os.link(source, os.path.join(target, name))
                        except OSError:
                            shutil.copy2(source, os.path.join(target, name))
            image = os.path.join(directory, "in.ppm")
            with open(image, "wb") as f:
                f.write(b"P6\n2 1\n255\n" + bytes([128, 64, 191, 255, 0, 32]))
            outputs = {}
            for root in (build_root, installed):
                for colorspace in ("srgb", "linear"):
                    with self.subTest(root=root, colorspace=colorspace):
                        output = os.path.join(directory, "%s-%s.exr" % (os.path.basename(root), colorspace))
                        env = {k: v for k, v in os.environ.items() if k != "OCIO"}
                        env["PYTHONPATH"] = os.path.join(root, "lib", "python")
                        run = subprocess.run(
                            [sys.executable, "-c", convert, image, output, colorspace],
                            cwd=directory, env=env, capture_output=True, text=True, timeout=120)
                        self.assertEqual(run.returncode, 0, run.stderr)
                        self.assertTrue(run.stdout.startswith(os.path.join(root, "lib", "python")), run.stdout)
                        with open(output, "rb") as f:
                            outputs[(root, colorspace)] = f.read()
            # The same texels wherever the module lies, and sRGB ones made linear.
            self.assertEqual(outputs[(build_root, "srgb")], outputs[(installed, "srgb")])
            self.assertEqual(outputs[(build_root, "linear")], outputs[(installed, "linear")])
            self.assertNotEqual(outputs[(build_root, "srgb")], outputs[(build_root, "linear")])


if __name__ == "__main__":
    unittest.main()
