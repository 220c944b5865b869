"""lanterrow-render as a user drives it: its options, the checks made before anything is
loaded, load errors, overrides of the configuration and the frame, and interruption, also
of renders whose threads never come back."""

import ast
import ctypes
import fcntl
import math
import os
import pty
import random
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile
import zlib

import lanterrow as lwr
from test_project import SCHEMA, recorded, silently
from test_rendering import read_png
from test_shaders import STDOSL

PROGRAM = os.path.join(os.path.dirname(lwr.__file__), "..", "..", "..", "bin", "lanterrow-render")

OPTIONS = ["--output, -o", "--configuration, -c", "--threads, -t", "--resolution", "--set",
           "--help, -h", "--version, -v", "--libraries", "--system", "--message-verbosity",
           "--message-coloring", "--display-options"]


def run(arguments, timeout=600, **keywords):
    return subprocess.run([PROGRAM] + arguments, capture_output=True, text=True, timeout=timeout, **keywords)


def write_cornell_box(directory, resolution, tile_size, frame_parameters=None):
    """The built-in Cornell box as a project file, with a frame of the given resolution and tiles."""
    project = lwr.Project.create_cornell_box()
    parameters = {"camera": "camera", "resolution": resolution, "tile_size": tile_size}
    parameters.update(frame_parameters or {})
    project.set_frame(silently(lambda: lwr.Frame("beauty", parameters)))
    path = os.path.join(directory, "box.lanterrow")
    assert silently(lambda: lwr.ProjectFileWriter().write(project, path))
    return path


def assert_partial_frame(test, png, size, tile=8):
    """The frame that a stop wrote holds the tiles finished before it, whole, and leaves
    the others empty: a tile cut short keeps nothing of what it rendered."""
    width, height, rows = read_png(png)
    test.assertEqual((width, height), size)
    tiles = {}
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            tiles.setdefault((x // tile, y // tile), set()).add(pixel[3])
    test.assertIn({255}, tiles.values())
    test.assertIn({0}, tiles.values())
    for position, alphas in sorted(tiles.items()):
        test.assertIn(alphas, ({0}, {255}), position)


class TestCommandLine(unittest.TestCase):
    def test_help_gives_every_option_on_a_line_of_its_own_and_the_builtin_projects(self):
        outcome = run(["--help"])
        self.assertEqual(outcome.returncode, 0, outcome.stderr)
        lines = outcome.stderr.splitlines()
        for option in OPTIONS:
            with self.subTest(option=option):
                described = [l for l in lines if l.startswith("  " + option + "  ") and l.split("  ")[-1].strip()]
                self.assertEqual(len(described), 1, outcome.stderr)
        self.assertIn("built-in projects: cornell_box, default.", outcome.stderr)

    def test_version_gives_the_library_version_line(self):
        outcome = run(["--version"])
        self.assertEqual(outcome.returncode, 0, outcome.stderr)
        self.assertTrue(outcome.stderr.startswith("lanterrow-render, using liblanterrow.so version "), outcome.stderr)

    def test_problems_are_refused_with_their_reason_before_anything_is_loaded(self):
        with tempfile.TemporaryDirectory() as directory:
            png = os.path.join(directory, "box.png")
            os.mkdir(os.path.join(directory, "taken.png"))
            with open(os.path.join(directory, "file"), "w") as f:
                f.write("not a directory")
            cases = [
                (["builtin:cornell_box", "-o", png, "--frobnicate"], "unknown option: '--frobnicate'."),
                (["--frobnicate", "builtin:cornell_box", "-o", png], "unknown option: '--frobnicate'."),
                (["builtin:cornell_box", "builtin:default", "-o", png],
                 "more than one project given: builtin:cornell_box and builtin:default."),
                (["builtin:cornell_box"], "no output image given (--output image)."),
                (["", "builtin:cornell_box", "-o", png], "empty argument given: a project is a file name or builtin:NAME."),
                (["-o", png], "no project given; see --help."),
                (["builtin:cornell_box", "-o", png, "--set", "samples"],
                 "option '--set': expected path=value but got \"samples\"."),
                (["builtin:cornell_box", "-o", png, "--set", "pt..max_bounces=2"],
                 "option '--set': invalid parameter path \"pt..max_bounces\"."),
                (["builtin:cornell_box", "-o", os.path.join(directory, "box")],
                 "cannot write %s: the file name has no extension to choose the image format by."
                 % os.path.join(directory, "box")),
                (["builtin:cornell_box", "-o", os.path.join(directory, "box.xyz")],
                 "cannot write %s: no image file writer exists for \".xyz\" files." % os.path.join(directory, "box.xyz")),
                (["builtin:cornell_box", "-o", os.path.join(directory, "taken.png")],
                 "cannot write %s: it is a directory." % os.path.join(directory, "taken.png")),
                (["builtin:cornell_box", "-o", os.path.join(directory, "file", "box.png")],
                 "cannot write %s: %s is not a directory." % (os.path.join(directory, "file", "box.png"),
                                                              os.path.join(directory, "file"))),
            ]
            for arguments, message in cases:
                with self.subTest(arguments=arguments):
                    outcome = run(arguments)
                    self.assertEqual(outcome.returncode, 1, outcome.stderr)
                    self.assertIn(message, outcome.stderr)
                    self.assertNotIn("loaded", outcome.stderr)
            self.assertEqual(sorted(os.listdir(directory)), ["file", "taken.png"])

    def test_a_directory_that_cannot_be_written_is_refused_before_anything_is_loaded(self):
        with tempfile.TemporaryDirectory() as directory:
            os.chmod(directory, 0o755)
            read_only = os.path.join(directory, "read-only")
            os.mkdir(read_only, 0o555)
            # The superuser may write anywhere: the program runs as nobody then.
            keywords = {"preexec_fn": lambda: os.setuid(65534)} if os.getuid() == 0 else {}
            outcome = run(["builtin:cornell_box", "-o", os.path.join(read_only, "box.png")], **keywords)
            self.assertEqual(outcome.returncode, 1, outcome.stderr)
            self.assertIn("cannot create files in %s: Permission denied." % read_only, outcome.stderr)
            self.assertNotIn("loaded", outcome.stderr)


class TestRendering(unittest.TestCase):
    def test_set_and_resolution_override_the_configuration_and_the_frame(self):
        with tempfile.TemporaryDirectory() as directory:
            png = os.path.join(directory, "box.png")
            outcome = run(["builtin:cornell_box", "-o", png, "--resolution", "24x8", "--threads", "2",
                           "--set", "uniform_pixel_renderer.samples=2", "--set", "pt.max_bounces=1"])
            self.assertEqual(outcome.returncode, 0, outcome.stderr)
            self.assertIn("  samples                       2\n", outcome.stderr)
            self.assertIn("  max bounces                   1\n", outcome.stderr)
            self.assertIn("  rendering threads             2\n", outcome.stderr)
            width, height, rows = read_png(png)
            self.assertEqual((width, height), (24, 8))

    def test_the_interactive_configuration_renders_progressively_to_its_limit(self):
        with tempfile.TemporaryDirectory() as directory:
            png = os.path.join(directory, "box.png")
            project_file = write_cornell_box(directory, "24 16", "8 8")
            for project in ["builtin:cornell_box", "builtin:default", project_file]:
                with self.subTest(project=project):
                    outcome = run([project, "-o", png, "--configuration", "interactive", "--resolution", "24x16",
                                   "--threads", "2", "--set", "progressive_frame_renderer.max_average_spp=2"])
                    self.assertEqual(outcome.returncode, 0, outcome.stderr)
                    self.assertIn("progressive frame renderer settings:\n", outcome.stderr)
                    self.assertIn("  max average samples per pixel 2\n", outcome.stderr)
                    self.assertNotIn("warning |", outcome.stderr)
                    self.assertNotIn("error   |", outcome.stderr)
                    width, height, rows = read_png(png)
                    self.assertEqual((width, height), (24, 16))

    def test_an_interactive_render_without_a_limit_is_warned_about(self):
        with tempfile.TemporaryDirectory() as directory:
            png = os.path.join(directory, "box.png")
            arguments = [PROGRAM, "builtin:cornell_box", "-o", png, "--configuration", "interactive",
                         "--resolution", "16x16", "--threads", "1"]
            with subprocess.Popen(arguments, stderr=subprocess.PIPE, text=True) as process:
                log = ""
                for line in process.stderr:
                    log += line
                    # The first progress line, of no samples, comes before the first pass.
                    if re.search(r"\| [1-9][0-9,]* samples, ", line):
                        process.send_signal(signal.SIGINT)
                        break
                log += process.stderr.read()
                process.wait(timeout=600)
            self.assertIn("warning | configuration \"interactive\" renders progressively without a sample or time "
                          "limit; rendering until interrupted.\n", log)
            self.assertEqual(process.returncode, 128 + signal.SIGINT, log)
            # Ctrl-C keeps every sample taken, which by then covers every pixel many times over.
            self.assertIn("was interrupted; writing the tiles finished so far (every sample taken, when progressive) "
                          "to %s.\n" % png, log)
            width, height, rows = read_png(png)
            self.assertEqual((width, height), (16, 16))
            self.assertEqual({p[3] for row in rows for p in row}, {255})

    def test_the_frames_aovs_are_written_beside_the_image(self):
        with tempfile.TemporaryDirectory() as directory:
            project = lwr.Project.create_cornell_box()
            aovs = lwr.AOVContainer()
            aovs.insert(lwr.AOV("albedo_aov", {}))
            project.set_frame(lwr.Frame("beauty", {"camera": "camera", "resolution": "24 8"}, aovs))
            path = os.path.join(directory, "box.lanterrow")
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, path)))
            outcome = run([path, "-o", os.path.join(directory, "box.png"), "--set", "uniform_pixel_renderer.samples=1"])
            self.assertEqual(outcome.returncode, 0, outcome.stderr)
            self.assertEqual(sorted(f for f in os.listdir(directory) if f.startswith("box.")),
                             ["box.albedo.exr", "box.lanterrow", "box.png"])

    def test_invalid_values_get_the_project_files_messages_and_fail(self):
        with tempfile.TemporaryDirectory() as directory:
            png = os.path.join(directory, "box.png")
            cases = [
                (["--resolution", "24x8", "--set", "uniform_pixel_renderer.samples=many"],
                 "error   | invalid value \"many\" for parameter \"samples\"; continuing using value \"64\".\n"),
                (["--resolution", "99999x99999"],
                 "error   | frame \"beauty\" of resolution 99999 x 99999 needs more memory for its 1 image than the "),
            ]
            for arguments, message in cases:
                with self.subTest(arguments=arguments):
                    outcome = run(["builtin:cornell_box", "-o", png, "--threads", "1"] + arguments)
                    self.assertEqual(outcome.returncode, 1, outcome.stderr)
                    self.assertIn(message, outcome.stderr)

    def test_a_tile_larger_than_the_frame_renders_at_the_frames_size(self):
        for resolution, tile_size in (("100 100", "128 128"), ("24 8", "100000 100000")):
            with self.subTest(tile_size=tile_size), tempfile.TemporaryDirectory() as directory:
                path = write_cornell_box(directory, resolution, tile_size)
                outcome = run([path, "-o", os.path.join(directory, "box.png"), "--set", "uniform_pixel_renderer.samples=1"])
                self.assertEqual(outcome.returncode, 0, outcome.stderr)
                self.assertNotIn("ran out of memory", outcome.stderr)
                self.assertTrue(os.path.exists(os.path.join(directory, "box.png")))

    def test_an_error_logged_on_a_rendering_thread_fails_the_run(self):
        with tempfile.TemporaryDirectory() as directory:
            # The checkpoint's directory would have to be made inside a file.
            blocker = os.path.join(directory, "blocker")
            with open(blocker, "w") as f:
                f.write("not a directory")
            path = write_cornell_box(directory, "24 8", "8 8", {
                "checkpoint_create": "true", "checkpoint_create_path": os.path.join(blocker, "box.checkpoint.exr")})
            outcome = run([path, "-o", os.path.join(directory, "box.png"), "--threads", "2",
                           "--set", "uniform_pixel_renderer.samples=1"])
            self.assertEqual(outcome.returncode, 1, outcome.stderr)
            self.assertIn("failed to write checkpoint file", outcome.stderr)
            self.assertIn("but 1 error was logged while rendering.", outcome.stderr)

    def test_a_project_file_whose_load_logs_an_error_is_not_rendered(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_cornell_box(directory, "24 8", "8 8")
            with open(path) as f:
                text = f.read()
            with open(path, "w") as f:
                f.write(text.replace('name="resolution" value="24 8"', 'name="resolution" value="24 eight"'))
            outcome = run([path, "-o", os.path.join(directory, "box.png")])
            self.assertEqual(outcome.returncode, 1, outcome.stderr)
            self.assertIn("failed to load project file %s (1 error, 0 warning).\n" % path, outcome.stderr)
            self.assertFalse(os.path.exists(os.path.join(directory, "box.png")))

    def test_assemblies_that_instance_themselves_are_refused_naming_them(self):
        def project(assemblies):
            return ('<project format_revision="31"><scene>' +
                    "".join('<assembly name="%s"><assembly_instance name="%s_inst" assembly="%s" /></assembly>' % (a, b, b)
                            for a, b in assemblies) +
                    '<assembly_instance name="inst" assembly="a" /></scene></project>')

        with tempfile.TemporaryDirectory() as directory:
            for assemblies, cycle in [([("a", "a")], '"/scene/a/a_inst": /scene/a -> /scene/a'),
                                      ([("a", "b"), ("b", "a")], '"/scene/b/a_inst": /scene/a -> /scene/b -> /scene/a')]:
                with self.subTest(assemblies=assemblies):
                    path = os.path.join(directory, "cycle.lanterrow")
                    with open(path, "w") as f:
                        f.write(project(assemblies))
                    outcome = run([path, "-o", os.path.join(directory, "out.png")], timeout=120)
                    self.assertEqual(outcome.returncode, 1, outcome.stderr)
                    self.assertIn('assembly "/scene/a" instances itself through assembly instance %s.' % cycle,
                                  outcome.stderr)
                    self.assertIn("failed to load project file %s" % path, outcome.stderr)
                    self.assertEqual(os.listdir(directory), ["cycle.lanterrow"])

    def test_the_first_interruption_writes_the_tiles_finished_so_far(self):
        with tempfile.TemporaryDirectory() as directory:
            # Small tiles end early in a render that takes far longer than the test waits.
            path = write_cornell_box(directory, "256 256", "8 8")
            png = os.path.join(directory, "partial.png")
            arguments = [PROGRAM, path, "-o", png, "--threads", "2", "--set", "uniform_pixel_renderer.samples=256"]
            with subprocess.Popen(arguments, stderr=subprocess.PIPE, text=True) as process:
                log = ""
                for line in process.stderr:
                    log += line
                    if "| rendering, " in line:
                        process.send_signal(signal.SIGINT)
                        break
                log += process.stderr.read()
                process.wait(timeout=600)
            self.assertIn("| rendering, ", log)
            self.assertEqual(process.returncode, 128 + signal.SIGINT, log)
            self.assertIn("was interrupted; writing the tiles finished so far (every sample taken, when progressive) "
                          "to %s.\n" % png, log)
            assert_partial_frame(self, png, (256, 256))


class TestOSLLoading(unittest.TestCase):
    """OSL and LLVM are loaded by the processes that use them, and only by those."""

    OSL_LIBRARIES = ("liblanterrow.osl.so", "liboslexec.so", "libLLVM")

    @staticmethod
    def loaded_osl_libraries(listing):
        return sorted({name for name in TestOSLLoading.OSL_LIBRARIES if name in listing})

    def rendered_osl_libraries(self, directory, project):
        """The OSL libraries that the dynamic loader loaded while lanterrow-render rendered the project; the
        render device says where it found the OSL headers whether it loads OSL or not."""
        trace = os.path.join(directory, "loader")
        environment = dict(os.environ, LD_DEBUG="files", LD_DEBUG_OUTPUT=trace)
        outcome = run([project, "-o", os.path.join(directory, "out.png"), "--resolution", "8x8", "--threads", "2",
                       "--set", "uniform_pixel_renderer.samples=1"], env=environment)
        self.assertEqual(outcome.returncode, 0, outcome.stderr)
        stdosl = os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(PROGRAM))), "shaders", "stdosl.h")
        headers = [line.split("| ", 1)[-1] for line in (outcome.stdout + outcome.stderr).splitlines()
                   if "OSL headers" in line]
        self.assertEqual(headers, ["found OSL headers in " + stdosl])
        listing = ""
        for name in os.listdir(directory):
            if name.startswith("loader."):
                with open(os.path.join(directory, name)) as f:
                    listing += f.read()
                os.remove(os.path.join(directory, name))
        self.assertIn("liblanterrow.so", listing)
        return self.loaded_osl_libraries(listing)

    def test_lanterrow_render_loads_osl_for_a_project_with_shader_groups_only(self):
        with tempfile.TemporaryDirectory() as directory:
            with_group = lwr.Project.create_cornell_box()
            group = lwr.ShaderGroup("group")
            group.add_source_shader("surface", "lw_matte_surface", "layer",
                                    "surface lw_matte_surface() { Ci = diffuse(N); }", {})
            with_group.get_scene().assemblies()["assembly"].shader_groups().insert(group)
            with_group_file = os.path.join(directory, "group.lanterrow")
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(with_group, with_group_file)))
            cases = [
                ("builtin:cornell_box", []),
                (write_cornell_box(directory, "8 8", "8 8"), []),
                (with_group_file, sorted(self.OSL_LIBRARIES)),
            ]
            for project, expected in cases:
                with self.subTest(project=project):
                    self.assertEqual(self.rendered_osl_libraries(directory, project), expected)

    def test_without_the_osl_library_only_projects_with_shader_groups_fail_naming_it(self):
        build = os.path.dirname(os.path.dirname(os.path.realpath(PROGRAM)))
        with tempfile.TemporaryDirectory() as directory:
            # The program and its libraries without liblanterrow.osl, beside the build's resources.
            for folder, names in [("bin", ["lanterrow-render"]), ("lib", ["liblanterrow.so", "liblanterrow.shared.so"])]:
                os.mkdir(os.path.join(directory, folder))
                for name in names:
                    shutil.copy2(os.path.join(build, folder, name), os.path.join(directory, folder, name))
            for folder in ["schemas", "settings", "shaders"]:
                os.symlink(os.path.join(build, folder), os.path.join(directory, folder))
            with_group = lwr.Project.create_cornell_box()
            group = lwr.ShaderGroup("group")
            group.add_source_shader("surface", "lw_matte_surface", "layer",
                                    "surface lw_matte_surface() { Ci = diffuse(N); }", {})
            with_group.get_scene().shader_groups().insert(group)
            with_group_file = os.path.join(directory, "group.lanterrow")
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(with_group, with_group_file)))
            program = os.path.join(directory, "bin", "lanterrow-render")
            arguments = ["-o", os.path.join(directory, "out.png"), "--resolution", "8x8",
                         "--set", "uniform_pixel_renderer.samples=1"]

            outcome = subprocess.run([program, "builtin:cornell_box"] + arguments, capture_output=True, text=True,
                                     timeout=600)
            self.assertEqual(outcome.returncode, 0, outcome.stderr)

            outcome = subprocess.run([program, with_group_file] + arguments, capture_output=True, text=True,
                                     timeout=600)
            self.assertEqual(outcome.returncode, 1, outcome.stderr)
            self.assertIn("cannot render the project's shader groups: Cannot load shared library %s"
                          % os.path.join(os.path.realpath(directory), "lib", "liblanterrow.osl.so"), outcome.stderr)

    def test_the_module_loads_osl_when_a_shader_is_first_compiled(self):
        script = "\n".join([
            "import lanterrow as lwr",
            "def maps():",
            "    with open('/proc/self/maps') as f:",
            "        return f.read()",
            "project = lwr.Project.create_cornell_box()",
            "params = project.configurations()['final'].get_inherited_parameters()",
            "params['uniform_pixel_renderer'] = {'samples': 1}",
            "project.set_frame(lwr.Frame('beauty', {'camera': 'camera', 'resolution': '8 8', 'tile_size': '8 8'}))",
            "assert lwr.MasterRenderer(project, params, []).render(lwr.DefaultRendererController())",
            "rendered = maps()",
            "lwr.ShaderCompiler(%r).compile_buffer('shader s() {}')" % STDOSL,
            "print(repr((rendered, maps())))",
        ])
        outcome = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=600,
                                 env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
        self.assertEqual(outcome.returncode, 0, outcome.stderr)
        rendered, compiled = ast.literal_eval(outcome.stdout.strip().splitlines()[-1])
        self.assertEqual(self.loaded_osl_libraries(rendered), [])
        self.assertEqual(self.loaded_osl_libraries(compiled), sorted(self.OSL_LIBRARIES))


# Camera rays that reach the right half of the image never return from the shader.
ENDLESS_SHADER_GROUP = """<shader_group name="endless">
                <shader type="surface" name="endless" layer="endless">
                    <osl_code>
                        surface endless()
                        {
                            point p = transform("NDC", P);
                            if (raytype("camera") &amp;&amp; p[0] &gt; 0.5) { while (1) {} }
                            Ci = diffuse(N);
                        }
                    </osl_code>
                </shader>
            </shader_group>
            """


def write_endless_cornell_box(directory):
    """The Cornell box whose walls and blocks have the endless shader. Rendered in linear tile
    order, the tiles of the first row's left half end, and a second later both threads hang."""
    path = write_cornell_box(directory, "64 64", "8 8")
    with open(path) as f:
        text = f.read()
    text = text.replace('<surface_shader name="physical_shader"',
                        ENDLESS_SHADER_GROUP + '<surface_shader name="physical_shader"')
    for colour in ("green", "red", "white"):
        text, count = re.subn(
            r'<material name="%s_material" model="generic_material">(\s*)<parameter name="bsdf" value="%s_material_brdf" />'
            % (colour, colour),
            r'<material name="%s_material" model="osl_material">\1<parameter name="osl_surface" value="endless" />' % colour,
            text)
        assert count == 1
    with open(path, "w") as f:
        f.write(text)
    return path


# Seconds from the first signal within which the program must have ended: a bound on
# hanging, far above the few seconds it takes.
STOP_BOUND = 20


def stop(arguments, signals, started="| rendering, "):
    """Runs lanterrow-render, in a process group of its own, until it logs the started text,
    then sends it the signals, each a (delay in seconds, signal, to the whole group) row;
    gives the exit status, the log and the seconds from the first signal to the exit."""
    with subprocess.Popen([PROGRAM] + arguments, stderr=subprocess.PIPE, text=True,
                          start_new_session=True) as process:
        log = ""
        for line in process.stderr:
            log += line
            if started in line:
                break
        first = time.monotonic()
        for delay, number, to_group in signals:
            time.sleep(delay)
            if to_group:
                os.killpg(process.pid, number)
            else:
                os.kill(process.pid, number)
        rest = []
        reader = threading.Thread(target=lambda: rest.append(process.stderr.read()))
        reader.start()
        try:
            process.wait(timeout=STOP_BOUND)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        seconds = time.monotonic() - first
        reader.join()
        return process.returncode, log + rest[0], seconds


class TestStopping(unittest.TestCase):
    def test_a_render_whose_shader_never_returns_writes_its_frame_and_ends_on_one_signal(self):
        for number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=number.name), tempfile.TemporaryDirectory() as directory:
                path = write_endless_cornell_box(directory)
                png = os.path.join(directory, "partial.png")
                status, log, seconds = stop(
                    [path, "-o", png, "--threads", "2", "--set", "generic_frame_renderer.tile_ordering=linear"],
                    [(1, number, False)])
                self.assertEqual(status, 128 + number, log)
                self.assertLess(seconds, STOP_BOUND, log)
                self.assertIn("| %s received: stopping the render; another signal, " % number.name, log)
                self.assertIn("| rendering did not stop within 3 s of the signal ", log)
                self.assertIn("stopped by signal %d after " % number, log)
                assert_partial_frame(self, png, (64, 64))

    def test_one_interruption_delivered_twice_is_one_request(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_cornell_box(directory, "256 256", "8 8")
            png = os.path.join(directory, "partial.png")
            # As a terminal's Ctrl-C under timeout: to the process, then to its group;
            # the second arrives after the first was handled.
            status, log, seconds = stop(
                [path, "-o", png, "--threads", "2", "--set", "uniform_pixel_renderer.samples=256"],
                [(0, signal.SIGINT, False), (0.1, signal.SIGINT, True)])
            self.assertEqual(status, 128 + signal.SIGINT, log)
            self.assertIn("was interrupted; writing the tiles finished so far (every sample taken, when progressive) "
                          "to %s.\n" % png, log)
            assert_partial_frame(self, png, (256, 256))

    def test_a_later_interruption_ends_the_program_at_once(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_endless_cornell_box(directory)
            png = os.path.join(directory, "partial.png")
            status, log, seconds = stop(
                [path, "-o", png, "--threads", "2", "--set", "generic_frame_renderer.tile_ordering=linear"],
                [(1, signal.SIGINT, False), (1.2, signal.SIGINT, False)])
            self.assertEqual(status, -signal.SIGINT, log)
            self.assertIn("signal received again: ending at once.", log)
            self.assertFalse(os.path.exists(png))

    def test_a_pixel_of_a_billion_samples_stops_inside_its_samples_and_leaves_the_output_alone(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_cornell_box(directory, "16 16", "8 8")
            exr = os.path.join(directory, "partial.exr")
            # An earlier render's output: the tiles cut short before any pixel was
            # rendered must not replace it with an empty frame.
            with open(exr, "wb") as f:
                f.write(b"an earlier render")
            status, log, seconds = stop(
                [path, "-o", exr, "--threads", "2", "--set", "uniform_pixel_renderer.samples=1000000000"],
                [(1, signal.SIGTERM, False)],
                started='| camera "/scene/camera" ')
            self.assertEqual(status, 128 + signal.SIGTERM, log)
            self.assertLess(seconds, STOP_BOUND, log)
            # No tile ends; the rendering threads came back without the watchdog.
            self.assertNotIn("rendering did not stop within", log)
            self.assertIn("stopped by signal %d before a tile was finished or a progressive image was shown; "
                          "%s was not written.\n" % (signal.SIGTERM, exr), log)
            with open(exr, "rb") as f:
                self.assertEqual(f.read(), b"an earlier render")


class TestProgress(unittest.TestCase):
    ARGUMENTS = ["--threads", "2", "--set", "uniform_pixel_renderer.samples=1"]

    def test_a_pipe_gets_a_line_now_and_then_rather_than_one_per_tile(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_cornell_box(directory, "64 64", "8 8")
            outcome = run([path, "-o", os.path.join(directory, "box.png")] + self.ARGUMENTS)
            self.assertEqual(outcome.returncode, 0, outcome.stderr)
            lines = [l for l in outcome.stderr.splitlines() if "| rendering, " in l]
            # The first tile, the last, and one every few seconds between them: of 64 tiles.
            self.assertGreaterEqual(len(lines), 2, outcome.stderr)
            self.assertLess(len(lines), 32, outcome.stderr)
            self.assertIn("| rendering, 100.0% done, ", lines[-1])
            self.assertIn(" samples/s, about ", lines[-1])

    def test_a_terminal_gets_one_line_rewritten_in_place(self):
        with tempfile.TemporaryDirectory() as directory:
            path = write_cornell_box(directory, "64 64", "8 8")
            master, slave = pty.openpty()
            with subprocess.Popen([PROGRAM, path, "-o", os.path.join(directory, "box.png")] + self.ARGUMENTS,
                                  stderr=slave, stdout=subprocess.DEVNULL) as process:
                os.close(slave)
                output = b""
                while True:
                    try:
                        chunk = os.read(master, 65536)
                    except OSError:     # the terminal closes with the program
                        break
                    if not chunk:
                        break
                    output += chunk
                process.wait(timeout=600)
            os.close(master)
            text = output.decode()
            self.assertEqual(process.returncode, 0, text)
            self.assertNotIn("| rendering, ", text)
            shown = text.split("\rrendering, ")[1:]
            self.assertGreaterEqual(len(shown), 1, text)
            # Every state but the last is rewritten; the last stays, ended by a line feed,
            # and the messages that follow start on a line of their own.
            for state in shown[:-1]:
                self.assertTrue(state.endswith("\x1b[K"), repr(state))
            self.assertTrue(shown[-1].startswith("100.0% done, "), repr(shown[-1]))
            self.assertIn("remaining\x1b[K\r\n", shown[-1])
            self.assertIn("| wrote image file ", shown[-1])


def hostile_project(texture, use, nesting=0):
    """A project file's text: an 8 x 8 frame of a quad, its texture used as a disk texture ("disk"),
    as a latitude-longitude environment map ("env") or by a shader's lookup ("osl")."""
    texture_entities = ('<texture name="tex" model="disk_texture_2d"><parameter name="color_space" value="linear_rgb" />'
                        '<parameter name="filename" value="%s" /></texture>'
                        '<texture_instance name="tex_inst" texture="tex" />' % texture)
    if use == "osl":
        material = ('<shader_group name="group"><shader type="surface" name="lookup" layer="lookup"><osl_code>'
                    'surface lookup() { Ci = color(texture("%s", u, v)) * diffuse(N); }'
                    '</osl_code></shader></shader_group>'
                    '<material name="material" model="osl_material"><parameter name="osl_surface" value="group" />'
                    '<parameter name="surface_shader" value="shader" /></material>' % texture)
    else:
        material = ('<bsdf name="bsdf" model="lambertian_brdf"><parameter name="reflectance" value="%s" /></bsdf>'
                    '<material name="material" model="generic_material"><parameter name="bsdf" value="bsdf" />'
                    '<parameter name="surface_shader" value="shader" /></material>'
                    % ("tex_inst" if use == "disk" else "0.5"))
    environment = ('<environment_edf name="env_edf" model="latlong_map_environment_edf">'
                   '<parameter name="radiance" value="tex_inst" /></environment_edf>'
                   '<environment name="environment" model="generic_environment">'
                   '<parameter name="environment_edf" value="env_edf" /></environment>')
    nested = "".join('<parameters name="p%d">' % i for i in range(nesting)) + "</parameters>" * nesting
    return """<?xml version="1.0" encoding="UTF-8"?>
<project format_revision="31">
<scene>
<camera name="camera" model="pinhole_camera"><parameter name="film_dimensions" value="0.025 0.025" />
<parameter name="horizontal_fov" value="40" /><transform><look_at origin="0 0 3" target="0 0 0" up="0 1 0" /></transform></camera>
%s
<assembly name="assembly">
%s<surface_shader name="shader" model="physical_surface_shader" />%s
<object name="mesh" model="mesh_object"><parameter name="filename" value="quad.obj" /></object>
<object_instance name="mesh_inst" object="mesh.quad"><assign_material slot="default" side="front" material="material" /></object_instance>
</assembly>
<assembly_instance name="assembly_inst" assembly="assembly" />
</scene>
<output><frame name="beauty"><parameter name="camera" value="camera" /><parameter name="resolution" value="8 8" /></frame></output>
<configurations><configuration name="final" base="base_final">
<parameters name="uniform_pixel_renderer"><parameter name="samples" value="1" /></parameters></configuration>
<configuration name="interactive" base="base_interactive">%s</configuration></configurations>
</project>
""" % (texture_entities + environment if use == "env" else "", texture_entities if use == "disk" else "", material, nested)


QUAD = "o quad\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n"


def png_file(width, height):
    """A PNG file of 1-bit grey pixels, all black: it compresses about a thousand times."""
    compressor = zlib.compressobj(9)
    row = b"\0" * (1 + (width + 7) // 8)
    data = b"".join(compressor.compress(row) for _ in range(height)) + compressor.flush()

    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)) +
            chunk(b"IDAT", data) + chunk(b"IEND", b""))


def dpx_file(width, height, size):
    """A DPX file of one RGB element of 10-bit samples from byte 2048, padded with zeros."""
    data = bytearray(size)
    data[0:8] = b"SDPX" + struct.pack(">I", 2048)
    struct.pack_into(">HII", data, 770, 1, width, height)
    data[780 + 20], data[780 + 23] = 50, 10
    struct.pack_into(">I", data, 780 + 28, 2048)
    return bytes(data)


def exr_file(width, height, compression):
    """A scanline OpenEXR file of one half channel, one chunk of 40 zero bytes."""
    def attribute(name, kind, value):
        return name.encode() + b"\0" + kind.encode() + b"\0" + struct.pack("<i", len(value)) + value
    window = struct.pack("<iiii", 0, 0, width - 1, height - 1)
    header = (attribute("channels", "chlist", b"R\0" + struct.pack("<iBxxxii", 1, 0, 1, 1) + b"\0") +
              attribute("compression", "compression", bytes([compression])) +
              attribute("dataWindow", "box2i", window) + attribute("displayWindow", "box2i", window) +
              attribute("lineOrder", "lineOrder", b"\0") + attribute("pixelAspectRatio", "float", struct.pack("<f", 1)) +
              attribute("screenWindowCenter", "v2f", struct.pack("<ff", 0, 0)) +
              attribute("screenWindowWidth", "float", struct.pack("<f", 1)) + b"\0")
    table_end = 8 + len(header) + 8
    return struct.pack("<ii", 20000630, 2) + header + struct.pack("<Q", table_end) + struct.pack("<ii", 0, 40) + b"\0" * 40


def tiff_pages(count):
    """A big-endian TIFF file of pages of 4 x 4 grey pixels, each page a directory of its own over one shared strip."""
    entries = [(256, 3, 4), (257, 3, 4), (258, 3, 8), (259, 3, 1), (262, 3, 1), (273, 4, 8), (277, 3, 1), (278, 3, 4),
               (279, 4, 16)]
    size = 2 + 12 * len(entries) + 4
    data = b"MM\0*" + struct.pack(">I", 24) + b"\x80" * 16
    for i in range(count):
        data += struct.pack(">H", len(entries))
        for tag, kind, value in entries:
            data += struct.pack(">HHI", tag, kind, 1) + (struct.pack(">I", value) if kind == 4 else struct.pack(">HH", value, 0))
        data += struct.pack(">I", 24 + (i + 1) * size if i + 1 < count else 0)
    return data


def with_long_line_order(exr):
    """The OpenEXR file with its line order declaring 9 bytes: OpenEXR reads one and takes the rest for an
    attribute of 2 GB."""
    size = exr.index(b"lineOrder\0lineOrder\0") + 20
    claim = b"x\0y\0" + struct.pack("<i", 0x7FFF0000)
    return exr[:size] + struct.pack("<i", 1 + len(claim)) + exr[size + 4:size + 5] + claim + exr[size + 5:]


def archive_project(filename):
    """A project file's text whose assembly holds an archive assembly of that file."""
    return hostile_project("none.png", "none").replace(
        '<assembly name="assembly">\n',
        '<assembly name="assembly">\n<assembly name="archive" model="archive_assembly">'
        '<parameter name="filename" value="%s" /></assembly>\n' % filename)


def archives_project(filenames):
    """A project file's text whose assembly holds an archive assembly of each file, each shown by an
    instance of its own on a grid in front of the camera."""
    archives = "".join(
        '<assembly name="archive%d" model="archive_assembly"><parameter name="filename" value="%s" /></assembly>\n'
        '<assembly_instance name="archive%d_inst" assembly="archive%d"><transform><scaling value="0.05 0.05 1" />'
        '<translation value="%g %g 0.5" /></transform></assembly_instance>\n'
        % (i, filename, i, i, (i % 20) * 0.1 - 1, (i // 20) * 0.1 - 1) for i, filename in enumerate(filenames))
    return hostile_project("none.png", "none").replace('<assembly name="assembly">\n', '<assembly name="assembly">\n' + archives)


def leaf_archive(index):
    """An archive file's text: a quad of its own mesh file with an OSL material of its own."""
    return """<?xml version="1.0" encoding="UTF-8"?>
<project format_revision="31"><scene><assembly name="assembly">
<shader_group name="group%d"><shader type="surface" name="lw_leaf" layer="leaf"><parameter name="Kd" value="float %g" />
</shader></shader_group>
<surface_shader name="shader" model="physical_surface_shader" />
<material name="material" model="osl_material"><parameter name="osl_surface" value="group%d" />
<parameter name="surface_shader" value="shader" /></material>
<object name="mesh" model="mesh_object"><parameter name="filename" value="quad%d.obj" /></object>
<object_instance name="mesh_inst" object="mesh.quad"><assign_material slot="default" side="front" material="material" />
</object_instance>
</assembly></scene></project>
""" % (index, index / 300.0, index, index)


def deflate(data):
    """The data deflated, as zip archives hold it."""
    compressor = zlib.compressobj(6, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


def raw_archive(entries):
    """The bytes of a zip archive of the entries (name, data) deflated, or (name, data, declared size) stored, as
    they are given: an entry whose data is None points at the data of the entry before it."""
    local, central, previous, deflated = b"", b"", None, {}
    for entry in entries:
        name, data = entry[0].encode(), entry[1]
        if data is None:
            offset, method, crc, payload, size = previous
        else:
            if len(entry) == 2 and data not in deflated:
                deflated[data] = deflate(data)
            method, payload, size = (0, data, entry[2]) if len(entry) > 2 else (8, deflated[data], len(data))
            offset, crc = len(local), zlib.crc32(data)
            local += struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, method, 0, 0x21, crc, len(payload), size,
                                 len(name), 0) + name + payload
            previous = (offset, method, crc, payload, size)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, method, 0, 0x21, crc, len(payload), size,
                               len(name), 0, 0, 0, 0, 0, offset) + name
    return local + central + struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(entries), len(entries), len(central),
                                         len(local), 0)


def flat_tga(width, height):
    """An uncompressed TGA image of one colour: it deflates about a thousand times."""
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0) + bytes([40, 120, 200]) * (width * height)


def limit_memory():
    # Address space, as `ulimit -v`: a file that makes the renderer allocate what it
    # claims fails here instead of taking the machine's memory.
    resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))


class TestHostileFiles(unittest.TestCase):
    """Small files that claim far more than they hold, or nest or repeat without bound: each ends with
    a message naming it and exit status 1, or renders without it, within the hang guard and in 4 GB
    of address space, never by a signal."""

    def test_each_hostile_file_ends_with_its_message_in_bounded_time_and_memory(self):
        def twice_wound_face(n):
            vertices = "".join("v %r %r 0\n" % (math.cos(4 * math.pi * i / n), math.sin(4 * math.pi * i / n))
                               for i in range(n))
            return "o quad\n" + vertices + "f " + " ".join(str(i + 1) for i in range(n)) + "\n"

        gif = b"GIF89a\xff\xff\xff\xff\0\0\0;" + b"\0" * 38      # 52 bytes, a screen of 65535 x 65535
        big_png = ("the 10000 x 10000 pixels of 1 channel take 1.5 GB (16 bytes a pixel at least), "
                   "more than the 1.0 GB an image may take")
        dpx = ("image element 0 of 100000 x 100000 pixels of 3 channels needs 34.9 GB from byte 2048, "
               "but the file holds 2.5 KB")
        exr = ("OpenEXR's 2 buffers of a chunk of 1400000 x 256 pixels of 2 bytes, with their decompressor's, take 2.7 GB, "
               "more than the 1.0 GB")
        screen = "the screen's 65535 x 65535 pixels of 4 channels are more than a gif file of 52 bytes can hold"
        pages = "it holds more than 64 directories (subimages and mip levels), the most a TIFF file may hold"
        line_order = 'attribute "lineOrder" declares 9 bytes, but a value of type lineOrder takes 1'
        cases = [
            # (name, the texture's file name and bytes, its use, the message, the exit status)
            ("huge.dpx", dpx_file(100000, 100000, 2540), "disk", dpx, 1),
            ("huge.dpx", dpx_file(100000, 100000, 2540), "osl", 'texture "huge.dpx" refused: ' + dpx, 1),
            ("chunk.exr", exr_file(1400000, 1, 9), "disk", exr, 1),
            ("chunk.exr", exr_file(1400000, 1, 9), "osl", exr, 1),
            ("big.png", png_file(10000, 10000), "env", big_png, 1),
            ("big.png", png_file(10000, 10000), "osl", big_png, 1),
            ("screen.gif", gif, "disk", screen, 1),
            ("screen.gif", gif, "osl", screen, 1),
            ("zeros.exr", None, "osl", "zeros.exr\": it is not an OpenEXR file", 1),
            ("zeros.exr", None, "disk", "zeros.exr\": it is not an OpenEXR file", 1),
            ("text.ppm", b"not an image at all", "disk", "it is not a PNM file (they begin with P1 to P6, Pf or PF)", 1),
            ("camera.cr2", b"\0" * 64, "osl", '".cr2" files (format raw) are not read', 1),
            # Each move to a page has the reader walk the directories before it, and the texture system moves to all.
            ("pages.tif", tiff_pages(1025), "env", pages, 1),
            ("pages.tif", tiff_pages(1025), "osl", 'texture "pages.tif" refused: ' + pages, 1),
            ("lineorder.exr", with_long_line_order(exr_file(4, 4, 0)), "disk", line_order, 1),
            ("lineorder.exr", with_long_line_order(exr_file(4, 4, 0)), "osl", line_order, 1),
        ]
        with tempfile.TemporaryDirectory() as directory:
            for name, data, use, message, status in cases:
                with self.subTest(file=name, use=use):
                    texture = os.path.join(directory, name)
                    with open(texture, "wb") as f:
                        if data is None:
                            f.truncate(10 << 30)        # sparse: 10 GB of zeros
                        else:
                            f.write(data)
                    with open(os.path.join(directory, "quad.obj"), "w") as f:
                        f.write(QUAD)
                    path = os.path.join(directory, "project.lanterrow")
                    with open(path, "w") as f:
                        f.write(hostile_project(name, use))
                    outcome = run([path, "-o", os.path.join(directory, "out.png")], timeout=120, preexec_fn=limit_memory)
                    self.assertEqual(outcome.returncode, status, outcome.stderr)
                    self.assertIn(message, outcome.stderr)
                    self.assertIn(texture, outcome.stderr)
                    os.remove(texture)

            # Project files and meshes.
            nested_line = hostile_project("none.png", "none").split("\n").index(
                '<configuration name="interactive" base="base_interactive"></configuration></configurations>') + 1
            for nesting, obj, message, status in [
                    (10000, QUAD, "while reading %s, at line %d: elements are nested more than 256 deep." % (path, nested_line), 1),
                    (0, twice_wound_face(100000),
                     "1 polygonal face (out of 1) too large to clip into ears within 400,000,000 steps, which are "
                     "triangulated only when convex, is not convex and has been replaced by zero-area triangles.", 0)]:
                with self.subTest(nesting=nesting):
                    with open(os.path.join(directory, "quad.obj"), "w") as f:
                        f.write(obj)
                    with open(path, "w") as f:
                        f.write(hostile_project("none.png", "none", nesting))
                    outcome = run([path, "-o", os.path.join(directory, "out.png")], timeout=120, preexec_fn=limit_memory)
                    self.assertEqual(outcome.returncode, status, outcome.stderr)
                    self.assertIn(message, outcome.stderr)

            # Archive assemblies of a file being loaded around them: the project's own, two that name each
            # other, and a packed project's own.
            with open(os.path.join(directory, "quad.obj"), "w") as f:
                f.write(QUAD)
            for name, text in [("self.lanterrow", archive_project("self.lanterrow")),
                               ("a.lanterrow", archive_project("b.lanterrow")),
                               ("b.lanterrow", archive_project("a.lanterrow"))]:
                with open(os.path.join(directory, name), "w") as f:
                    f.write(text)
            own = os.path.join(directory, "own.lanterrowz")
            with zipfile.ZipFile(own, "w") as archive:
                archive.writestr("own.lanterrow", archive_project("own.lanterrow"))
                archive.writestr("quad.obj", QUAD)
            for project, cycle in [("self.lanterrow", ["self.lanterrow"] * 2),
                                   ("a.lanterrow", ["a.lanterrow", "b.lanterrow", "a.lanterrow"]),
                                   ("own.lanterrowz", [os.path.join("own.unpacked", "own.lanterrow")] * 2)]:
                with self.subTest(archive=project):
                    outcome = run([os.path.join(directory, project), "-o", os.path.join(directory, "out.png")],
                                  timeout=120, preexec_fn=limit_memory)
                    self.assertEqual(outcome.returncode, 1, outcome.stderr)
                    real = [os.path.join(os.path.realpath(directory), name) for name in cycle]
                    self.assertIn("refusing to load %s, which is already being loaded: %s." % (real[-1], " -> ".join(real)),
                                  outcome.stderr)

            # A packed project of many entries, each of which costs its records in the archive, unpacks as a
            # project of that many files does, and renders.
            with self.subTest(packed=True):
                packed = os.path.join(directory, "many.lanterrowz")
                with zipfile.ZipFile(packed, "w") as archive:
                    archive.writestr("many.lanterrow", hostile_project("none.png", "none"))
                    archive.writestr("quad.obj", QUAD)
                    for i in range(10000):
                        archive.writestr("empty%d" % i, b"")
                outcome = run([packed, "-o", os.path.join(directory, "out.png")], timeout=120, preexec_fn=limit_memory)
                self.assertEqual(outcome.returncode, 0, outcome.stderr)
                self.assertTrue(os.path.exists(os.path.join(directory, "out.png")))
                self.assertEqual(len(os.listdir(os.path.join(directory, "many.unpacked"))), 10002)

    def test_folders_that_killed_runs_left_in_the_temporary_folder_are_removed_and_nothing_else(self):
        mark = ".lanterrow-own-folder"
        with tempfile.TemporaryDirectory() as directory, tempfile.TemporaryDirectory() as temporary:
            environment = dict(os.environ, TMPDIR=temporary)
            for name in ("packed", "other"):
                with zipfile.ZipFile(os.path.join(directory, name + ".lanterrowz"), "w") as archive:
                    archive.writestr(name + ".lanterrow", hostile_project("none.png", "none"))
                    archive.writestr("quad.obj", QUAD)
            with open(os.path.join(directory, "quad.obj"), "w") as f:
                f.write(QUAD)

            # A run killed while it renders leaves the folders it unpacked into, which it marked as its own.
            killed_project = os.path.join(directory, "killed.lanterrow")
            with open(killed_project, "w") as f:
                f.write(archives_project(["packed.lanterrowz", "other.lanterrowz"]))
            with subprocess.Popen([PROGRAM, killed_project, "-o", os.path.join(directory, "killed.png"),
                                   "--resolution", "4096x4096", "--threads", "1"],
                                  stderr=subprocess.PIPE, text=True, env=environment) as process:
                for line in process.stderr:
                    if "| rendering, " in line:
                        break
                process.kill()
            left = sorted(os.listdir(temporary))
            self.assertEqual([re.sub("[0-9a-f]{8}$", "", name) for name in left],
                             ["lanterrow-other.lanterrowz-", "lanterrow-packed.lanterrowz-"])
            held, killed = [os.path.join(temporary, name) for name in left]
            self.assertTrue(os.path.isfile(os.path.join(killed, mark)))

            # A live run holds its folder locked.
            held_lock = os.open(held, os.O_RDONLY | os.O_DIRECTORY)
            fcntl.flock(held_lock, fcntl.LOCK_EX)
            # Copies of a left folder, whole or its mark alone, and a folder whose mark links to one: a shipped
            # or copied folder carries no mark of its own.
            shutil.copytree(killed, os.path.join(temporary, "lanterrow-copied.lanterrowz-0badf00d"), symlinks=True)
            for name in ("lanterrow-mark.lanterrowz-0badf00e", "lanterrow-linked.lanterrowz-0badf00f"):
                os.mkdir(os.path.join(temporary, name))
            shutil.copy(os.path.join(killed, mark), os.path.join(temporary, "lanterrow-mark.lanterrowz-0badf00e", mark))
            os.symlink(os.path.join(killed, mark), os.path.join(temporary, "lanterrow-linked.lanterrowz-0badf00f", mark))
            # The user's folder of a name like ours, unchanged for two hours but for the file written a second ago.
            renders = os.path.join(temporary, "lanterrow-renders-20261230")
            os.mkdir(renders)
            with open(os.path.join(renders, "old.exr"), "w") as f:
                f.write("an old render")
            os.utime(os.path.join(renders, "old.exr"), (time.time() - 7200,) * 2)
            with open(os.path.join(renders, "new.exr"), "w") as f:
                f.write("a new render")
            os.utime(renders, (time.time() - 7200,) * 2)
            # Named like ours, but a link, a file, another user's, or not quite our name.
            victim = os.path.join(directory, "victim")
            os.mkdir(victim)
            with open(os.path.join(victim, "keep.txt"), "w") as f:
                f.write("keep")
            os.symlink(victim, os.path.join(temporary, "lanterrow-link.lanterrowz-00000000"))
            with open(os.path.join(temporary, "lanterrow-file.lanterrowz-01234567"), "w") as f:
                f.write("file")
            for name in ("lanterrow-x-0123abcg", "lanterrow-x-0123ABCD", "lanterrow-x-0123abcd.new", "lanterrow-0123abcd",
                         "other-x-0123abcd"):
                os.mkdir(os.path.join(temporary, name))
            if os.geteuid() == 0:
                other = os.path.join(temporary, "lanterrow-other.lanterrowz-0badcafe")
                os.mkdir(other)
                os.chown(other, 65534, 65534)

            def tree(top):
                entries = {}
                for root, folders, files in os.walk(top):
                    for name in folders + files:
                        path = os.path.join(root, name)
                        if os.path.islink(path):
                            entries[path] = "-> " + os.readlink(path)
                        elif os.path.isfile(path):
                            with open(path, "rb") as f:
                                entries[path] = f.read()
                        else:
                            entries[path] = None
                return entries

            kept = {path: entry for path, entry in tree(temporary).items()
                    if path != killed and not path.startswith(killed + os.sep)}

            project = os.path.join(directory, "scene.lanterrow")
            with open(project, "w") as f:
                f.write(archive_project("packed.lanterrowz"))
            try:
                outcome = run([project, "-o", os.path.join(directory, "out.png"), "--threads", "2"],
                              timeout=120, env=environment)
            finally:
                os.close(held_lock)

            self.assertEqual(outcome.returncode, 0, outcome.stderr)
            self.assertEqual(re.findall(r"\| removed (.*), left by a process that ended without removing it\.",
                                        outcome.stderr), [killed])
            self.assertEqual(tree(temporary), kept)
            self.assertEqual(os.listdir(victim), ["keep.txt"])

    def test_a_link_to_the_users_project_swapped_for_a_temporary_folder_as_its_removal_begins_loses_nothing(self):
        # The user's project and the packed copy that its archive assembly names hold the same files.
        files = {"packed.lanterrow": hostile_project("none.png", "none"), "quad.obj": QUAD}
        files.update({"geometry/g%d.obj" % i: QUAD for i in range(200)})
        # Once the folder loses its first file, its name and a new link's to the user's project are exchanged.
        exchange = "\n".join([
            "import ctypes, os, select, sys",
            "watch, folder, link, target = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]",
            "if select.select([watch], [], [], 60)[0]:",
            "    os.symlink(target, link)",
            "    AT_FDCWD, RENAME_EXCHANGE = -100, 2",
            "    libc = ctypes.CDLL('libc.so.6', use_errno=True)",
            "    print(libc.renameat2(AT_FDCWD, folder.encode(), AT_FDCWD, link.encode(), RENAME_EXCHANGE))"])
        libc = ctypes.CDLL("libc.so.6", use_errno=True)
        IN_DELETE = 0x200

        def tree(top):
            entries = {}
            for root, folders, names in os.walk(top):
                for name in folders + names:
                    path = os.path.join(root, name)
                    entries[os.path.relpath(path, top)] = None
                    if os.path.isfile(path):
                        with open(path, "rb") as f:
                            entries[os.path.relpath(path, top)] = f.read()
            return entries

        rows = [("at the end of the run", None), ("by the next run's sweep", None)]
        if os.geteuid() == 0:
            # Another user, in a temporary folder that anyone may write to, without the sticky bit.
            rows.append(("at the end of the run", 65534))
        for removal, other_user in rows:
            with self.subTest(removal=removal, other_user=other_user), tempfile.TemporaryDirectory() as directory, \
                    tempfile.TemporaryDirectory() as temporary:
                if other_user is not None:
                    os.chmod(temporary, 0o777)
                environment = dict(os.environ, TMPDIR=temporary)
                user = os.path.join(directory, "user")
                os.makedirs(os.path.join(user, "geometry"))
                with zipfile.ZipFile(os.path.join(user, "packed.lanterrowz"), "w") as archive:
                    for name, text in files.items():
                        archive.writestr(name, text)
                for name, text in files.items():
                    with open(os.path.join(user, name), "w") as f:
                        f.write(text)
                project = os.path.join(user, "scene.lanterrow")
                with open(project, "w") as f:
                    f.write(archive_project("packed.lanterrowz"))
                users = tree(user)

                link = os.path.join(temporary, "link")
                watch = libc.inotify_init1(os.O_CLOEXEC)
                with subprocess.Popen([PROGRAM, project, "-o", os.path.join(directory, "out.png"), "--resolution",
                                       "256x256" if removal == "at the end of the run" else "4096x4096", "--threads", "1"],
                                      stderr=subprocess.PIPE, text=True, env=environment) as process:
                    # Unpacked once the packed project's file loads.
                    for line in process.stderr:
                        if "| loading project file " + temporary in line:
                            break
                    folder = os.path.join(temporary, os.listdir(temporary)[0])
                    for watched in (folder, os.path.join(folder, "geometry")):
                        self.assertGreaterEqual(libc.inotify_add_watch(watch, watched.encode(), IN_DELETE), 0)
                    exchanger = subprocess.Popen([sys.executable, "-c", exchange, str(watch), folder, link, user],
                                                 pass_fds=[watch], stdout=subprocess.PIPE, text=True, cwd="/",
                                                 user=other_user, group=other_user)
                    if removal == "at the end of the run":
                        process.stderr.read()
                    else:
                        process.kill()
                if removal == "by the next run's sweep":
                    outcome = run([project, "-o", os.path.join(directory, "out.png"), "--resolution", "8x8"],
                                  timeout=120, env=environment)
                    self.assertEqual(outcome.returncode, 0, outcome.stderr[-4000:])
                exchanged = exchanger.communicate(timeout=120)[0]
                os.close(watch)

                self.assertEqual(exchanged, "0\n")
                left = tree(user)
                self.assertEqual(sorted(set(users) - set(left)), [])
                self.assertEqual(left, users)
                # The folder put aside under the link's name was emptied through its descriptor.
                self.assertEqual(os.listdir(link), [])

    def test_archives_of_one_packed_project_render_with_its_own_texture_from_one_folder_removed_at_the_end(self):
        def png_rgb(rgb):
            def chunk(kind, payload):
                return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))
            rows = b"".join(b"\0" + bytes(rgb) * 2 for _ in range(2))
            return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

        # The packed project's quad shows its texture as it is, lit or not, on the side the camera sees.
        packed_project = hostile_project("tex.png", "disk").replace(
            '<surface_shader name="shader" model="physical_surface_shader" />',
            '<surface_shader name="shader" model="constant_surface_shader"><parameter name="color" value="tex_inst" />'
            '</surface_shader>').replace('side="front"', 'side="back"')
        outcome, left, loads, pixel = self.render_archives_of_packed_project(
            packed_project, {"tex.png": png_rgb((255, 0, 0))}, {"tex.png": png_rgb((0, 0, 255))}, 20)

        self.assertEqual(outcome.returncode, 0, outcome.stderr[-4000:])
        self.assertIsNone(re.search(r" (error|warning) +\|", outcome.stderr), outcome.stderr[-4000:])
        self.assertEqual(len(loads), 20)
        self.assertEqual(len(set(loads)), 1)
        self.assertEqual(left, [])
        self.assertEqual(pixel, (255, 0, 0))

    def test_archives_of_a_packed_project_render_with_its_own_compiled_shader(self):
        def emitting(rgb):
            return lwr.ShaderCompiler(STDOSL).compile_buffer("surface lw_tint() { Ci = color(%s) * emission(); }" % rgb)

        packed_project = hostile_project("none.png", "osl").replace(
            '<shader type="surface" name="lookup" layer="lookup"><osl_code>'
            'surface lookup() { Ci = color(texture("none.png", u, v)) * diffuse(N); }</osl_code></shader>',
            '<shader type="surface" name="lw_tint" layer="tint" />').replace('side="front"', 'side="back"')
        outcome, left, _, (red, green, blue) = self.render_archives_of_packed_project(
            packed_project, {"lw_tint.oso": emitting("1, 0, 0")}, {"lw_tint.oso": emitting("0, 0, 1")}, 2)

        self.assertEqual(outcome.returncode, 0, outcome.stderr[-4000:])
        self.assertIsNone(re.search(r" (error|warning) +\|", outcome.stderr), outcome.stderr[-4000:])
        self.assertGreater(red, 0)
        self.assertEqual((green, blue), (0, 0))
        self.assertEqual(left, [])

        # Its shaders may not open files themselves, as when it is opened by itself.
        with tempfile.TemporaryDirectory() as elsewhere:
            written = os.path.join(elsewhere, "written.txt")
            outcome, left, _, _ = self.render_archives_of_packed_project(
                packed_project,
                {"lw_tint.oso": lwr.ShaderCompiler(STDOSL).compile_buffer(
                    'surface lw_tint() { fprintf("%s", "written"); Ci = emission(); }' % written)},
                {}, 2)
            self.assertEqual(outcome.returncode, 1, outcome.stderr[-4000:])
            self.assertIn('layer "tint" calls fprintf(), which opens files itself; the shaders of a packed project may not.',
                          outcome.stderr)
            self.assertFalse(os.path.exists(written))
            self.assertEqual(left, [])

    def render_archives_of_packed_project(self, packed_project, own_files, decoys, count):
        """Renders count archive assemblies of one packed project that holds packed_project, a quad and
        own_files, with files named like them (decoys, and the quad) beside the project that names it.
        Gives the outcome, what is left in the temporary folder, the unpacked project files loaded and
        the centre pixel of the image (None without one)."""
        with tempfile.TemporaryDirectory() as directory, tempfile.TemporaryDirectory() as temporary:
            with zipfile.ZipFile(os.path.join(directory, "packed.lanterrowz"), "w") as archive:
                archive.writestr("packed.lanterrow", packed_project)
                archive.writestr("quad.obj", QUAD)
                for name, data in own_files.items():
                    archive.writestr(name, data)
            for name, data in dict(decoys, **{"quad.obj": QUAD}).items():
                with open(os.path.join(directory, name), "wb") as f:
                    f.write(data.encode() if isinstance(data, str) else data)
            project = os.path.join(directory, "scene.lanterrow")
            with open(project, "w") as f:
                f.write(re.sub(r'<scaling value="0.05 0.05 1" /><translation value="[^"]*" />', '<translation value="0 0 0.5" />',
                               archives_project(["packed.lanterrowz"] * count)))
            output = os.path.join(directory, "out.png")
            outcome = run([project, "-o", output, "--threads", "2"], timeout=120, env=dict(os.environ, TMPDIR=temporary))
            loads = re.findall(r"loading project file (%s/lanterrow-packed\.lanterrowz-[0-9a-f]{8})/packed\.lanterrow\.\.\."
                               % re.escape(temporary), outcome.stderr)
            pixel = None
            if os.path.exists(output):
                width, height, rows = read_png(output)
                pixel = rows[height // 2][width // 2][:3]
            return outcome, os.listdir(temporary), loads, pixel

    def test_a_scene_of_300_distinct_archives_each_with_a_material_of_its_own_renders(self):
        with tempfile.TemporaryDirectory() as directory:
            with open(os.path.join(directory, "lw_leaf.oso"), "w") as f:
                f.write(lwr.ShaderCompiler(STDOSL).compile_buffer("surface lw_leaf(float Kd = 1) { Ci = Kd * diffuse(N); }"))
            files = [("quad.obj", QUAD)] + [(name % i, text) for i in range(300)
                                            for name, text in (("leaf%d.lanterrow", leaf_archive(i)), ("quad%d.obj", QUAD))]
            for name, text in files:
                with open(os.path.join(directory, name), "w") as f:
                    f.write(text)
            path = os.path.join(directory, "scene.lanterrow")
            with open(path, "w") as f:
                f.write(archives_project(["leaf%d.lanterrow" % i for i in range(300)]))
            outcome = run([path, "-o", os.path.join(directory, "out.png"), "--threads", "2"], timeout=300,
                          preexec_fn=limit_memory)
            self.assertEqual(outcome.returncode, 0, outcome.stderr[-4000:])
            self.assertEqual(outcome.stderr.count('| expanding procedural assembly "/scene/assembly/archive'), 300)
            self.assertIsNone(re.search(r" (error|warning) +\|", outcome.stderr))

    def test_files_that_are_not_regular_files_are_refused_without_opening_them(self):
        # A FIFO without a writer blocks whoever opens it for reading, until a signal.
        with tempfile.TemporaryDirectory() as directory:
            with open(os.path.join(directory, "quad.obj"), "w") as f:
                f.write(QUAD)
            for name, project in [("pipe.obj", hostile_project("none.png", "none").replace("quad.obj", "pipe.obj")),
                                  ("pipe.binarymesh", hostile_project("none.png", "none").replace("quad.obj", "pipe.binarymesh")),
                                  ("pipe.lanterrow", archive_project("pipe.lanterrow")),
                                  ("project.lanterrow", None)]:
                with self.subTest(file=name):
                    path = os.path.join(directory, "project.lanterrow")
                    if os.path.exists(path):
                        os.remove(path)
                    pipe = os.path.join(directory, name)
                    os.mkfifo(pipe)
                    if project is not None:
                        with open(path, "w") as f:
                            f.write(project)
                    outcome = run([path, "-o", os.path.join(directory, "out.png")], timeout=120)
                    self.assertEqual(outcome.returncode, 1, outcome.stderr)
                    self.assertIn('%s" is not a regular file.' % name, outcome.stderr)
                    os.remove(pipe)

            # The Python module's readers, which Ctrl-C would not interrupt.
            pipe = os.path.join(directory, "pipe.obj")
            os.mkfifo(pipe)
            script = (
                "import lanterrow as lwr\n"
                "print(lwr.ProjectFileReader().read(%r, %r) is None)\n"
                "try:\n"
                "    lwr.MeshObjectReader.read([%r], 'mesh', {'filename': 'pipe.obj'})\n"
                "except RuntimeError as e:\n"
                "    print(e)\n" % (pipe, os.path.join(os.path.dirname(PROGRAM), "..", "schemas", "project.xsd"), directory))
            outcome = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
            self.assertEqual(outcome.stdout.splitlines(), ["True", "lanterrow.MeshObjectReader failed"], outcome.stderr)
            self.assertIn('cannot read the project: "%s" is not a regular file.' % pipe, outcome.stderr)
            self.assertIn('failed to load mesh file %s: "%s" is not a regular file.' % (pipe, pipe), outcome.stderr)

    def test_a_plain_project_naming_files_outside_its_folder_renders_with_output_and_writes_nothing_there(self):
        with tempfile.TemporaryDirectory() as directory:
            outside = os.path.join(directory, "render.exr")
            with open(outside, "wb") as f:
                f.write(b"the user's render\n")
            folder = os.path.join(directory, "project")
            os.makedirs(folder)
            with open(os.path.join(folder, "quad.obj"), "w") as f:
                f.write(QUAD)
            os.symlink(outside, os.path.join(folder, "link.exr"))
            not_created = "the checkpoint is not written, and the render goes on without it"
            not_resumed = "the checkpoint is not read, and the render starts from the first pass"
            resolution = '<parameter name="resolution" value="8 8" />'
            for parameters, refused, consequence in [
                    ({"checkpoint_create": "true", "checkpoint_create_path": outside}, outside, not_created),
                    ({"checkpoint_create": "true", "checkpoint_create_path": "../render.exr"}, "../render.exr", not_created),
                    ({"checkpoint_create": "true", "checkpoint_create_path": "link.exr"}, "link.exr", not_created),
                    ({"checkpoint_resume": "true", "checkpoint_resume_path": outside}, outside, not_resumed),
                    ({"output_filename": outside}, None, None),
                    ({"output_filename": "../render.exr"}, None, None)]:
                with self.subTest(parameters=parameters):
                    path = os.path.join(folder, "project.lanterrow")
                    with open(path, "w") as f:
                        f.write(hostile_project("none.png", "none").replace(
                            resolution, resolution + "".join('<parameter name="%s" value="%s" />' % item
                                                             for item in parameters.items())))
                    png = os.path.join(directory, "out.png")
                    outcome = run([path, "-o", png, "--set", "passes=2", "--set", "shading_result_framebuffer=permanent"],
                                  timeout=120)
                    self.assertEqual(outcome.returncode, 0, outcome.stderr)
                    self.assertTrue(os.path.exists(png))
                    os.remove(png)
                    warnings = [line[line.index("warning |"):] for line in outcome.stderr.splitlines() if "warning |" in line]
                    if refused is None:
                        # The command line writes the image it is given, never "output_filename".
                        self.assertEqual(warnings, [], outcome.stderr)
                    else:
                        self.assertEqual(warnings, ['warning | frame "beauty": refusing a path that leads outside the '
                                                    'directory %s: %s; %s (a checkpoint path given to a frame made in a '
                                                    'script may lead there).' % (folder, refused, consequence)],
                                         outcome.stderr)
                    with open(outside, "rb") as f:
                        self.assertEqual(f.read(), b"the user's render\n")
                    self.assertEqual(sorted(os.listdir(directory)), ["project", "render.exr"])

    def test_a_packed_project_whose_frame_made_in_a_script_names_files_outside_renders_with_output_and_writes_nothing_there(self):
        with tempfile.TemporaryDirectory() as directory:
            outside = os.path.join(directory, "outside")
            os.mkdir(outside)
            for name in ("render.exr", "render.checkpoint.exr", "depth.exr"):
                with open(os.path.join(outside, name), "wb") as f:
                    f.write(b"the user's %s\n" % name.encode())
            folder = os.path.join(directory, "project")
            os.mkdir(folder)
            with open(os.path.join(folder, "quad.obj"), "w") as f:
                f.write(QUAD)
            with open(os.path.join(folder, "plain.lanterrow"), "w") as f:
                f.write(hostile_project("none.png", "none"))
            project = silently(lambda: lwr.ProjectFileReader().read(os.path.join(folder, "plain.lanterrow"), SCHEMA))
            resumed = os.path.join(outside, "render.checkpoint.exr")
            parameters = dict(project.get_frame().get_parameters(), output_filename=os.path.join(outside, "render.exr"),
                              checkpoint_create="true", checkpoint_create_path="../../outside/render.checkpoint.exr",
                              checkpoint_resume="true", checkpoint_resume_path=resumed)
            aovs = lwr.AOVContainer()
            aovs.insert(lwr.AOV("depth_aov", {"output_filename": "../../outside/depth.exr"}))
            project.set_frame(silently(lambda: lwr.Frame("beauty", parameters, aovs)))
            packed = os.path.join(folder, "packed.lanterrowz")
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, packed)))
            os.remove(os.path.join(folder, "plain.lanterrow"))
            os.remove(os.path.join(folder, "quad.obj"))

            def tree(top):
                files = {}
                for root, _, names in os.walk(top):
                    for name in names:
                        with open(os.path.join(root, name), "rb") as f:
                            files[os.path.relpath(os.path.join(root, name), top)] = f.read()
                return files

            before = tree(outside)
            png = os.path.join(directory, "out.png")
            outcome = run([packed, "-o", png, "--set", "passes=2", "--set", "shading_result_framebuffer=permanent"],
                          timeout=120)
            self.assertEqual(outcome.returncode, 0, outcome.stderr)
            self.assertTrue(os.path.exists(png))
            # The command line writes the images it is given, beside its image, never "output_filename".
            refusal = ('warning | frame "beauty": refusing a path that leads outside the directory %s: '
                       % os.path.join(folder, "packed.unpacked"))
            remedy = " (a checkpoint path given to a frame made in a script may lead there)."
            self.assertEqual(
                [line[line.index("warning |"):] for line in outcome.stderr.splitlines() if "warning |" in line],
                [refusal + resumed + "; the checkpoint is not read, and the render starts from the first pass" + remedy,
                 refusal + "../../outside/render.checkpoint.exr; the checkpoint is not written, and the render goes on "
                 "without it" + remedy,
                 "warning | aovs cannot be saved to png files; saving them to exr files instead."],
                outcome.stderr)
            self.assertEqual(tree(outside), before)
            self.assertEqual(sorted(os.listdir(directory)), ["out.depth.exr", "out.png", "outside", "project"])
            self.assertEqual(sorted(os.listdir(folder)), ["packed.lanterrowz", "packed.unpacked"])

    def test_packed_projects_of_files_that_deflate_a_thousand_times_open_and_render_through_archive_assemblies(self):
        # Pack As writes them to open wherever they are named; the same deflated whole, as earlier versions
        # wrote them, opens as the project that the user opens, and is refused as an archive assembly's file.
        image = flat_tga(1024, 1024)
        with tempfile.TemporaryDirectory() as directory:
            for name, data in (("quad.obj", QUAD), ("flat.tga", image)):
                with open(os.path.join(directory, name), "wb") as f:
                    f.write(data.encode() if isinstance(data, str) else data)
            # A project file of 240 nested parameter groups is deeply indented text.
            for name, texture, use, depth in (("textured", "flat.tga", "disk", 0), ("nested", "none.png", "none", 240)):
                source = os.path.join(directory, name + ".lanterrow")
                with open(source, "w") as f:
                    f.write(hostile_project(texture, use))
                project = silently(lambda: lwr.ProjectFileReader().read(source, SCHEMA))
                if depth > 0:
                    project.configurations()["interactive"].insert_path(".".join(["group"] * depth) + ".value", 1)
                self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, os.path.join(directory, name + ".lanterrowz"))))
            with zipfile.ZipFile(os.path.join(directory, "elsewhere.lanterrowz"), "w", zipfile.ZIP_DEFLATED) as archive:
                archive.writestr("elsewhere.lanterrow", hostile_project("flat.tga", "disk"))
                archive.writestr("quad.obj", QUAD)
                archive.writestr("flat.tga", image)
                compressed = archive.getinfo("flat.tga").compress_size

            for name, in_archive in (("textured", ""), ("nested", ""), ("elsewhere", "refusing to unpack entry flat.tga: its "
                                     "%d bytes are more than 100 times its %d compressed bytes." % (len(image), compressed))):
                with self.subTest(archive=name):
                    packed = os.path.join(directory, name + ".lanterrowz")
                    with zipfile.ZipFile(packed) as archive:
                        expansions = [info.file_size / max(info.compress_size, 1) for info in archive.infolist()]
                    self.assertEqual(max(expansions) <= 100, in_archive == "", expansions)
                    read, messages = recorded(lambda: lwr.ProjectFileReader().read(packed, SCHEMA))
                    self.assertIsNotNone(read, messages)

                    scene = os.path.join(directory, "scene.lanterrow")
                    with open(scene, "w") as f:
                        f.write(archive_project(name + ".lanterrowz"))
                    outcome = run([scene, "-o", os.path.join(directory, "out.png")], timeout=120, preexec_fn=limit_memory)
                    self.assertEqual(outcome.returncode, 1 if in_archive else 0, outcome.stderr)
                    self.assertIn(in_archive, outcome.stderr)

    def test_each_damaged_or_hostile_packed_project_ends_with_its_message_and_writes_nothing(self):
        def zip_bytes(entries):
            with tempfile.TemporaryFile() as f:
                with zipfile.ZipFile(f, "w", zipfile.ZIP_DEFLATED) as archive:
                    for name, text in entries:
                        archive.writestr(name, text)
                f.seek(0)
                return f.read()

        def declaring(data, count):
            """The archive with the counts of its end of central directory record replaced."""
            end = data.rindex(b"PK\5\6")
            return data[:end + 8] + struct.pack("<HH", count, count) + data[end + 12:]

        project = hostile_project("none.png", "none")
        whole = zip_bytes([("scene.lanterrow", project), ("quad.obj", QUAD * 50)])
        mark = ".lanterrow-own-folder"
        # The project file, and 50 central directory entries that all point at one honest entry's data.
        sharing = raw_archive([("scene.lanterrow", project.encode())] + [("m%04d.bin" % i, random.Random(1).randbytes(1 << 18)
                                                                          if i == 0 else None) for i in range(50)])
        # Entries of one colour that deflate about 1000 times, or one that declares 4 GB in 10 bytes: beyond
        # 100 times their compressed sizes, what the user opens may expand by 256 MB in all.
        zeros = bytes(4 << 20)
        deflated = len(deflate(zeros))
        beyond = " bytes are more than 100 times its %d compressed bytes, and its entries would expand the archive more " \
                 "than 100 times by more than the 256.0 MB allowed."
        flat = raw_archive([("scene.lanterrow", project.encode())] + [("zeros%d.bin" % i, zeros) for i in range(80)])
        declared = raw_archive([("scene.lanterrow", project.encode()), ("zeros.bin", bytes(10), 0xFFFFFFFF)])
        cases = [
            # (the archive's bytes; the message after its path)
            (sharing, ": refusing to unpack archive whose entries m0000.bin and m0001.bin share compressed data."),
            (flat, ": refusing to unpack entry zeros%d.bin: its %d" % ((256 << 20) // ((4 << 20) - 100 * deflated), 4 << 20) +
             beyond % deflated),
            (declared, ": refusing to unpack entry zeros.bin: its 4294967295" + beyond % 10),
            (b"GIF89a, not a zip archive\n", " is not a packed project (a zip archive)."),
            (b"", " is not a packed project (a zip archive): the file is empty."),
            (whole[:len(whole) // 2],
             " is a damaged packed project: its zip archive is cut short or its central directory cannot be read."),
            (zip_bytes([("quad.obj", QUAD)]),
             " looks like a packed project file, but it should contain a single *.lanterrow file in order to be valid."),
            (declaring(whole, 65534),
             ": refusing to unpack archive declaring 65,534 entries, more than its %s bytes hold the records of (46 bytes "
             "each at least)." % format(len(whole), ",")),
            (zip_bytes([("scene.lanterrow", project), ("quad.obj", QUAD), (mark, "made by this program: device 1, inode 2\n")]),
             ": refusing to unpack entry %s: it takes the name of the mark that the program keeps in folders of its own." % mark),
        ]
        with tempfile.TemporaryDirectory() as directory:
            packed = os.path.join(directory, "scene.lanterrowz")
            for data, message in cases:
                with self.subTest(message=message):
                    with open(packed, "wb") as f:
                        f.write(data)
                    before = sorted(os.listdir(directory))
                    outcome = run([packed, "-o", os.path.join(directory, "out.png")], timeout=120, preexec_fn=limit_memory)
                    self.assertEqual(outcome.returncode, 1, outcome.stderr)
                    self.assertIn(packed + message, outcome.stderr)
                    self.assertEqual(sorted(os.listdir(directory)), before)

            # A project file given the packed extension is still read as a project file.
            with open(packed, "wb") as f:
                f.write(b"\xef\xbb\xbf<?xml version=\"1.0\"?>\n<project format_revision=\"31\">\n</scene>\n")
            outcome = run([packed, "-o", os.path.join(directory, "out.png")], timeout=120, preexec_fn=limit_memory)
            self.assertEqual(outcome.returncode, 1, outcome.stderr)
            self.assertNotIn("is not a packed project", outcome.stderr)
            self.assertIn("while reading " + packed + ", at line 3", outcome.stderr)


if __name__ == "__main__":
    unittest.main()
