"""Mistakes a user makes with lanterrow-render, its options and the project files it renders,
and in scripts: each one gets a message that says what went wrong, and the exit status says
whether the run failed (1 exactly when an error was logged)."""

import collections
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

import lanterrow as lwr
from test_lanterrowrender import run
from test_project import silently

# One mistake: `arguments` follow the project and the output image; `project`, when not None,
# edits the built-in Cornell box (a lanterrow.Project, with a frame of 8 x 8 pixels) before it
# is written into a temporary folder as a project file, rendered in place of
# builtin:cornell_box, and is called with that folder as second argument; `words` must all
# appear in one line of the log; `status` is the exit status.
Mistake = collections.namedtuple("Mistake", "name arguments project words status")

# Given unless a row gives the option itself.
DEFAULTS = {"--resolution": "8x8", "--threads": "2"}


def configure(path, value):
    """An edit that sets a parameter of the project's final configuration."""
    return lambda project, directory: project.configurations()["final"].insert_path(path, value)


def frame(**parameters):
    """An edit that gives the project a frame of 8 x 8 pixels with these parameters too."""
    def edit(project, directory):
        values = {"camera": "camera", "resolution": "8 8"}
        values.update({k: v.format(directory=directory) for k, v in parameters.items()})
        project.set_frame(lwr.Frame("beauty", values))
    return edit


MISTAKES = [
    Mistake("a misspelt configuration parameter",
            ["--set", "uniform_pixel_renderer.sampels=16"], None,
            ["warning | option '--set': unknown configuration parameter \"uniform_pixel_renderer.sampels\" "
             "(did you mean \"uniform_pixel_renderer.samples\"?); it is ignored."], 0),
    Mistake("a misspelt configuration block",
            ["--set", "uniform_pixel_rendrer.samples=16"], None,
            ["warning |", "\"uniform_pixel_rendrer.samples\" (did you mean \"uniform_pixel_renderer.samples\"?)"], 0),
    Mistake("an unknown configuration parameter",
            ["--set", "foo=1"], None,
            ["warning | option '--set': unknown configuration parameter \"foo\"; it is ignored."], 0),
    Mistake("a misspelt parameter in a project file's configuration",
            [], configure("uniform_pixel_renderer.sampels", 16),
            ["warning | configuration \"final\": unknown configuration parameter \"uniform_pixel_renderer.sampels\" "
             "(did you mean \"uniform_pixel_renderer.samples\"?); it is ignored."], 0),
    Mistake("a frame parameter given to --set",
            ["--set", "denoiser=on"], None,
            ["warning | option '--set': \"denoiser\" is a parameter of the frame, not of the configuration: "
             "set it in the frame of the project file; it is ignored."], 0),
    Mistake("the frame's resolution given to --set",
            ["--set", "resolution=64 64"], None,
            ["warning |", "\"resolution\" is a parameter of the frame", "use --resolution WxH"], 0),
    Mistake("no pass",
            ["--set", "passes=0"], None,
            ["error   | invalid value \"0\" for parameter \"passes\": a render makes at least one pass; "
             "nothing was rendered."], 1),
    Mistake("more rendering threads than cores",
            ["--threads", str(os.cpu_count() + 1)], None,
            ["warning | %d rendering threads are more than the %d logical cores of this machine"
             % (os.cpu_count() + 1, os.cpu_count())], 0),
    Mistake("no rendering thread",
            ["--threads", "0"], None,
            ["error: option '--threads': invalid value \"0\"; expected auto or a number of threads other than 0, "
             "a negative one leaving that many cores unused."], 1),
    Mistake("a thread count that is no number",
            ["--threads", "many"], None,
            ["error: option '--threads': invalid value \"many\"; expected auto"], 1),
    Mistake("all cores but two",
            ["--threads", "-2"], None, ["info", "rendered builtin:cornell_box"], 0),
    Mistake("a malformed resolution",
            ["--resolution", "64by64"], None,
            ["error: option '--resolution': invalid value \"64by64\"; expected WxH, the width and height in pixels, "
             "such as 640x480."], 1),
    Mistake("a resolution of no pixel",
            ["--resolution", "0x64"], None,
            ["error: option '--resolution': invalid value \"0x64\"; expected WxH"], 1),
    Mistake("a crop window beyond the resolution given with --resolution",
            ["--resolution", "16x16"], frame(resolution="32 32", crop_window="20 20 31 31"),
            ["error   | the crop window \"20 20 31 31\" of frame \"beauty\" lies outside the resolution 16x16 "
             "given with --resolution; nothing was rendered."], 1),
    Mistake("an unknown lighting engine",
            ["--set", "lighting_engine=ptt"], None,
            ["error   | invalid value for \"lighting_engine\" parameter: \"ptt\"; "
             "the valid values are \"pt\", \"bdpt\" and \"sppm\"."], 1),
    Mistake("a sample generator given as the lighting engine",
            ["--set", "lighting_engine=lighttracing"], None,
            ["error   | invalid value for \"lighting_engine\" parameter: \"lighttracing\"; \"lighttracing\" is a "
             "sample generator, chosen by the \"sample_generator\" parameter; the valid values are"], 1),
    Mistake("an invalid value read by every rendering thread",
            ["--threads", "4", "--set", "pt.max_bounces=abc"], None,
            ["error   | invalid value \"abc\" for parameter \"max_bounces\"; continuing using value \"8\"."], 1),
    Mistake("an error logged on a rendering thread",
            [], frame(checkpoint_create="true", checkpoint_create_path="{directory}/mistake.lanterrow/box.checkpoint.exr"),
            ["error   | failed to write checkpoint file"], 1),
]

# Messages that say the run goes on, and those that say it stopped.
GOES_ON = re.compile(r"continuing|using default value")
STOPPED = re.compile(r"nothing was rendered|failed to load|did not succeed")


def render(mistake, directory):
    """The log and the exit status of lanterrow-render given the mistake."""
    project = "builtin:cornell_box"
    if mistake.project is not None:
        edited = lwr.Project.create_cornell_box()
        edited.set_frame(lwr.Frame("beauty", {"camera": "camera", "resolution": "8 8"}))
        mistake.project(edited, directory)
        project = os.path.join(directory, "mistake.lanterrow")
        assert silently(lambda: lwr.ProjectFileWriter().write(edited, project))
    arguments = [project, "-o", os.path.join(directory, "mistake.png"), "--set", "uniform_pixel_renderer.samples=1"]
    for option, value in DEFAULTS.items():
        if option not in mistake.arguments:
            arguments += [option, value]
    outcome = run(arguments + mistake.arguments)
    return outcome.stderr, outcome.returncode


def problems(log):
    """The messages of the warning and error lines, without their headers."""
    return [re.sub(r"^.*?\| ", "", line) for line in log.splitlines() if re.search(r"(warning|error)(\s+\||:)", line)]


class TestMistakes(unittest.TestCase):
    def check(self, mistake, log, status):
        """The mistake's message, exit status and the run's consistency."""
        lines = [line for line in log.splitlines() if mistake.words[0] in line]
        self.assertTrue(any(all(word in line for word in mistake.words) for line in lines), log)
        self.assertEqual(status, mistake.status, log)
        # A message is said once, and a run that stopped never said that it goes on.
        logged = problems(log)
        self.assertEqual(sorted(set(logged)), sorted(logged), log)
        if STOPPED.search(log):
            self.assertIsNone(GOES_ON.search(log), log)

    def test_each_mistake_gets_its_message_and_exit_status(self):
        for mistake in MISTAKES:
            with self.subTest(mistake=mistake.name), tempfile.TemporaryDirectory() as directory:
                log, status = render(mistake, directory)
                self.check(mistake, log, status)

    def test_the_builtin_projects_render_without_a_warning_in_each_base_configuration(self):
        with tempfile.TemporaryDirectory() as directory:
            for project in ["builtin:cornell_box", "builtin:default"]:
                for configuration in ["final", "interactive"]:
                    with self.subTest(project=project, configuration=configuration):
                        outcome = run([project, "-o", os.path.join(directory, "box.png"), "-c", configuration,
                                       "--resolution", "8x8", "--threads", "2",
                                       "--set", "uniform_pixel_renderer.samples=1",
                                       "--set", "progressive_frame_renderer.max_average_spp=1"])
                        self.assertEqual(outcome.returncode, 0, outcome.stderr)
                        self.assertEqual(problems(outcome.stderr), [], outcome.stderr)



# Mistakes a script makes, run in a fresh interpreter with no log target of its own: the
# script's code, words that standard error must carry (none: it stays empty), and what
# the code leaves in result. The rows run in order in one interpreter; the
# last adds a target of its own, which replaces the default one.
SCRIPT_MISTAKES = [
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


class TestScriptMistakes(unittest.TestCase):
    def test_messages_reach_standard_error_until_the_script_adds_a_target(self):
        env = dict(os.environ)
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        with tempfile.TemporaryDirectory() as directory:
            run = subprocess.run(
                [sys.executable, "-c", RUNNER, directory],
                input=repr([code for _, code, _, _ in SCRIPT_MISTAKES]),
                capture_output=True, text=True, env=env, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)

        results = run.stdout.splitlines()
        messages = run.stderr.split("=== row ")[1:]
        self.assertEqual(len(results), len(SCRIPT_MISTAKES), run.stderr)
        for (mistake, _, words, result), got, logged in zip(SCRIPT_MISTAKES, results, messages):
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
