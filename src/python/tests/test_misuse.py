"""Scripts that misuse the module: each mistake raises a Python exception that says what
is wrong, and the interpreter goes on. Cases that used to crash run in a fresh interpreter,
so that a crash fails the case instead of the suite."""

import os
import subprocess
import sys
import textwrap
import unittest

import lanterrow as lwr


def run_script(code):
    """The outcome of the code run by a fresh interpreter with lanterrow imported as lwr."""
    env = dict(os.environ)
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    return subprocess.run(
        [sys.executable, "-X", "faulthandler", "-c", "import lanterrow as lwr\n" + textwrap.dedent(code)],
        capture_output=True, text=True, env=env, timeout=120)


class TestMisuse(unittest.TestCase):
    def check_script(self, code):
        outcome = run_script(code)
        self.assertEqual(outcome.returncode, 0, outcome.stderr)
        return outcome.stdout

    def test_enumerations_take_the_values_of_a_c_int_only(self):
        enums = [name for name in dir(lwr) if isinstance(getattr(lwr, name), type) and hasattr(getattr(lwr, name), "names")]
        self.assertIn("ColorSpace", enums)
        printed = self.check_script("""
            import gc
            made = []
            for name in %r:
                enum = getattr(lwr, name)
                for value in (2 ** 31, -2 ** 31 - 1, 2 ** 64, -2 ** 64, 2 ** 200):
                    try:
                        made.append(enum(value))
                    except OverflowError as e:
                        assert str(e) == "lanterrow.%%s takes a 32-bit signed integer, not %%d" %% (name, value), e
                    else:
                        print(name, value, "was accepted")
                made += [enum(), enum(2 ** 31 - 1), enum(-2 ** 31), enum("1"), enum.from_bytes(b"\\1", "little")]
            print(lwr.ColorSpace(1) == lwr.ColorSpace.SRGB, lwr.ColorSpace(-2 ** 31) == -2 ** 31)
            del made
            gc.collect()
        """ % enums)
        self.assertEqual(printed, "True True\n")


if __name__ == "__main__":
    unittest.main()
