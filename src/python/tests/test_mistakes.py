import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

# Mistakes a script makes, run in a fresh interpreter with no log target of its own: the
# script's code, words that standard error must carry (none: it stays empty), and what
# the code leaves in result. The rows run in order in one interpreter; the
# last adds a target of its own, which replaces the default one.
ROWS = [
    ("read a project file that does not exist",
     "result = lwr.ProjectFileReader().read(os.path.join(directory, 'missing.lanterrow'), '')",
     ["error", "unable to open", "failed to load project file", "missing.lanterrow"],
     "None"),
    ("read a project file that is not one",
     "open(os.path.join(directory, 'bad.lanterrow'), 'w').write('<project><bogus/></project>')\n"
     "result = lwr.ProjectFileReader().read(os.path.join(directory, 'bad.lanterrow'), '')",
     ["error", "bad.lanterrow", "no declaration found for element 'project'"],
     "None"),
    ("render with a lighting engine that does not exist",
     "project = lwr.Project.create_cornell_box()\n"
     "params = project.configurations()['final'].get_inherited_parameters()\n"
     "params['lighting_engine'] = 'ptt'\n"
     "result = lwr.MasterRenderer(project, params, []).render(lwr.DefaultRendererController())",
     ["error", "lighting_engine", "ptt"],
     "False"),
    ("read a good project with an empty schema path",
     "lwr.ProjectFileWriter().write(lwr.Project.create_cornell_box(), os.path.join(directory, 'good.lanterrow'))\n"
     "result = lwr.ProjectFileReader().read(os.path.join(directory, 'good.lanterrow'), '')",
     ["warning", "good.lanterrow", "unable to open primary document entity ''", "failed to load project file"],
     "None"),
    ("read a good project without validation: information is not a mistake",
     "options = lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation\n"
     "result = lwr.ProjectFileReader().read(os.path.join(directory, 'good.lanterrow'), None, options) is not None",
     [],
     "True"),
    ("add a target of its own, then read a missing file",
     "class Target(lwr.ILogTarget):\n"
     "    def __init__(self):\n"
     "        lwr.ILogTarget.__init__(self)\n"
     "        self.messages = []\n"
     "    def write(self, category, file, line, header, message):\n"
     "        self.messages.append(message)\n"
     "target = Target()\n"
     "lwr.global_logger().add_target(target)\n"
     "lwr.ProjectFileReader().read(os.path.join(directory, 'missing.lanterrow'), '')\n"
     "result = any('failed to load project file' in m for m in target.messages)",
     [],
     "True"),
]

# Runs each row's code after a marker on standard error and prints its result.
RUNNER = textwrap.dedent("""
    import os, sys
    import lanterrow as lwr
    directory, rows = sys.argv[1], eval(sys.stdin.read())
    for index, code in enumerate(rows):
        os.write(2, ("=== row %d ===\\n" % index).encode())
        exec(code)
        print(repr(result), flush=True)
""")


class TestMistakes(unittest.TestCase):
    def test_messages_reach_standard_error_until_the_script_adds_a_target(self):
        env = dict(os.environ)
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        with tempfile.TemporaryDirectory() as directory:
            run = subprocess.run(
                [sys.executable, "-c", RUNNER, directory],
                input=repr([code for _, code, _, _ in ROWS]),
                capture_output=True, text=True, env=env, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)

        results = run.stdout.splitlines()
        messages = run.stderr.split("=== row ")[1:]
        self.assertEqual(len(results), len(ROWS), run.stderr)
        for (mistake, _, words, result), got, logged in zip(ROWS, results, messages):
            logged = logged.split("\n", 1)[1]
            with self.subTest(mistake=mistake):
                self.assertEqual(got, result)
                if words:
                    for word in words:
                        self.assertIn(word, logged)
                else:
                    self.assertEqual(logged, "")
                self.assertNotIn("loading project file", logged)


if __name__ == "__main__":
    unittest.main()
