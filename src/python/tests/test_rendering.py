import contextlib
import copy
import gc
import io
import os
import queue
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import _thread
import threading
import time
import unittest
import zlib

import lanterrow as lwr
from test_project import SCHEMA, RecordingTarget, recorded

SIZE = 32
TILE = 8
LIGHT_RADIANCE = 20.0

# The classic box in millimetres, seen from (278, 273, -800) looking down +z: the
# camera stays at the origin looking down -z, and the box is placed in front of it.
CAMERA_TO_WORLD = [-1.0, 0.0, 0.0, 0.278,
                   0.0, 1.0, 0.0, 0.273,
                   0.0, 0.0, -1.0, -0.8,
                   0.0, 0.0, 0.0, 1.0]

BOX = [
    ("floor", "white", [[(552.8, 0, 0), (0, 0, 0), (0, 0, 559.2), (549.6, 0, 559.2)]]),
    ("ceiling", "white", [[(556, 548.8, 0), (556, 548.8, 559.2), (0, 548.8, 559.2), (0, 548.8, 0)]]),
    ("back_wall", "white", [[(549.6, 0, 559.2), (0, 0, 559.2), (0, 548.8, 559.2), (556, 548.8, 559.2)]]),
    ("right_wall", "green", [[(0, 0, 559.2), (0, 0, 0), (0, 548.8, 0), (0, 548.8, 559.2)]]),
    ("left_wall", "red", [[(552.8, 0, 0), (549.6, 0, 559.2), (556, 548.8, 559.2), (556, 548.8, 0)]]),
    ("short_block", "white", [
        [(130, 165, 65), (82, 165, 225), (240, 165, 272), (290, 165, 114)],
        [(290, 0, 114), (290, 165, 114), (240, 165, 272), (240, 0, 272)],
        [(130, 0, 65), (130, 165, 65), (290, 165, 114), (290, 0, 114)],
        [(82, 0, 225), (82, 165, 225), (130, 165, 65), (130, 0, 65)],
        [(240, 0, 272), (240, 165, 272), (82, 165, 225), (82, 0, 225)]]),
    ("tall_block", "white", [
        [(423, 330, 247), (265, 330, 296), (314, 330, 456), (472, 330, 406)],
        [(423, 0, 247), (423, 330, 247), (472, 330, 406), (472, 0, 406)],
        [(472, 0, 406), (472, 330, 406), (314, 330, 456), (314, 0, 456)],
        [(314, 0, 456), (314, 330, 456), (265, 330, 296), (265, 0, 296)],
        [(265, 0, 296), (265, 330, 296), (423, 330, 247), (423, 0, 247)]]),
    ("light", "light", [[(343, 548.7999, 227), (343, 548.7999, 332), (213, 548.7999, 332), (213, 548.7999, 227)]]),
]


# Linear RGB reflectances of the walls, blocks and light.
COLORS = {"white": [0.75, 0.75, 0.75], "red": [0.63, 0.065, 0.05], "green": [0.14, 0.45, 0.091], "light": [0.75, 0.75, 0.75]}


def quad_mesh(name, quads):
    mesh = lwr.MeshObject(name, {})
    mesh.push_material_slot("material")
    for quad in quads:
        base = mesh.get_vertex_count()
        for x, y, z in quad:
            mesh.push_vertex(lwr.Vector3f(x, y, z))
        mesh.push_triangle(lwr.Triangle(base, base + 1, base + 2, 0))
        mesh.push_triangle(lwr.Triangle(base, base + 2, base + 3, 0))
    return mesh


def python_cornell_box(size=SIZE):
    """The Cornell box built through the bindings: red left and green right walls, white
    others, and a diffuse area light."""
    assembly = lwr.Assembly("assembly")
    assembly.surface_shaders().insert(lwr.SurfaceShader("physical_surface_shader", "physical_shader"))
    for name, values in COLORS.items():
        assembly.colors().insert(lwr.ColorEntity(name + "_color", {"color_space": "linear_rgb"}, values))
        assembly.bsdfs().insert(lwr.BSDF("lambertian_brdf", name + "_brdf", {"reflectance": name + "_color"}))
        params = {"surface_shader": "physical_shader", "bsdf": name + "_brdf"}
        if name == "light":
            assembly.edfs().insert(lwr.EDF("diffuse_edf", "light_edf", {"radiance": LIGHT_RADIANCE}))
            params["edf"] = "light_edf"
        assembly.materials().insert(lwr.Material("generic_material", name + "_material", params))

    world_to_camera = lwr.Matrix4d(CAMERA_TO_WORLD).inverse()
    placement = lwr.Transformd(world_to_camera * lwr.Matrix4d.make_scaling(lwr.Vector3d(0.001, 0.001, 0.001)))
    for name, material, quads in BOX:
        assembly.objects().insert(quad_mesh(name, quads))
        assembly.object_instances().insert(
            lwr.ObjectInstance(name + "_inst", {}, name, placement, {"material": material + "_material"}))

    scene = lwr.Scene()
    scene.assemblies().insert(assembly)
    scene.assembly_instances().insert(lwr.AssemblyInstance("assembly_inst", {}, "assembly"))
    scene.cameras().insert(
        lwr.Camera("pinhole_camera", "camera", {"film_dimensions": "0.025 0.025", "focal_length": 0.035}))

    project = lwr.Project("python_cornell_box")
    project.add_default_configurations()
    project.set_scene(scene)
    project.set_frame(small_frame(size))
    return project


def small_frame(size=SIZE):
    return lwr.Frame("beauty", {"camera": "camera", "resolution": "%d %d" % (size, size), "tile_size": "%d %d" % (TILE, TILE)})


def render_params(project, samples=4):
    params = project.configurations()["final"].get_inherited_parameters()
    params["uniform_pixel_renderer"] = {"samples": samples}
    params["rendering_threads"] = 2
    return params


def pixels(image):
    """An RGBA image as rows of (r, g, b, a)."""
    props = image.properties()
    rows = [[None] * props.m_canvas_width for _ in range(props.m_canvas_height)]
    for ty in range(props.m_tile_count_y):
        for tx in range(props.m_tile_count_x):
            tile = image.tile(tx, ty)
            storage = tile.get_storage()
            for y in range(tile.get_height()):
                for x in range(tile.get_width()):
                    i = (y * tile.get_width() + x) * 4
                    rows[ty * props.m_tile_height + y][tx * props.m_tile_width + x] = tuple(storage[i:i + 4])
    return rows


def mean_red(rows):
    values = [p[0] for row in rows for p in row]
    return sum(values) / len(values)


def mean_color(rows, columns):
    """Mean (r, g, b) over the middle half of the rows, in the given columns."""
    patch = [p for row in rows[SIZE // 4:3 * SIZE // 4] for p in row[columns[0]:columns[1]]]
    return [sum(p[c] for p in patch) / len(patch) for c in range(3)]


def brightest(rows):
    return max((p[0], (x, y)) for y, row in enumerate(rows) for x, p in enumerate(row))[1]


def read_png(path):
    """Width, height and rows of channel tuples of an 8-bit RGB(A) PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, color_type = header[:4]
    assert depth == 8 and color_type in (2, 6), header
    channels = 4 if color_type == 6 else 3
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], [0] * (width * channels)
    for y in range(height):
        line_filter, line = raw[y * (stride + 1)], list(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = previous[i], previous[i - channels] if i >= channels else 0
            predictor = [0, a, b, (a + b) // 2, min((a, b, c), key=lambda v: (abs(a + b - c - v), (a, b, c).index(v)))][line_filter]
            line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:(x + 1) * channels]) for x in range(width)])
        previous = line
    return width, height, rows


def read_exr_header(path):
    """The attributes of an OpenEXR file's header, as raw bytes by name."""
    with open(path, "rb") as f:
        data = f.read()
    assert struct.unpack("<I", data[:4])[0] == 20000630, "not an OpenEXR file"
    pos, attributes = 8, {}
    while data[pos] != 0:
        name_end = data.index(b"\0", pos)
        type_end = data.index(b"\0", name_end + 1)
        size = struct.unpack("<i", data[type_end + 1:type_end + 5])[0]
        attributes[data[pos:name_end].decode()] = data[type_end + 5:type_end + 5 + size]
        pos = type_end + 5 + size
    return attributes


def log_while_rendering(renders=6):
    """Renders on a Python thread while this thread reads and writes projects, every message
    of both going to a Python log target; prints the number of messages the target received."""
    class CountingTarget(lwr.ILogTarget):
        def __init__(self):
            lwr.ILogTarget.__init__(self)
            self.count = 0

        def write(self, category, file, line, header, message):
            self.count += 1

    def render():
        project = lwr.Project.create_cornell_box()
        project.set_frame(small_frame())
        renderer = lwr.MasterRenderer(project, render_params(project, samples=1), [])
        for _ in range(renders):
            assert renderer.render(lwr.DefaultRendererController())

    target = CountingTarget()
    lwr.global_logger().add_target(target)
    worker = threading.Thread(target=render)
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "box.lanterrow")
        worker.start()
        while worker.is_alive():
            assert lwr.ProjectFileWriter().write(lwr.ProjectFileReader().load_builtin("cornell_box"), path)
            assert lwr.ProjectFileReader().read(path, SCHEMA) is not None
            lwr.Frame("beauty", {"resolution": "0 0"}).set_crop_window([4, 4, 2, 2])
        worker.join()
    lwr.global_logger().remove_target(target)
    print(target.count)


def render_until_interrupted():
    """Starts a render that would take hours with the library's own controller; prints
    "rendering" once its frame began and the tile callback returned into the library,
    then what render did when interrupted, then the result of a short render on the
    same renderer."""
    # A process started with SIGINT ignored would keep ignoring it.
    signal.signal(signal.SIGINT, signal.default_int_handler)

    began = threading.Event()

    class Started(lwr.ITileCallback):
        def on_tiled_frame_begin(self, frame):
            began.set()

    # A Ctrl-C that came while the callback's Python code ran would be the callback's
    # error. Once it returned, the main thread runs no Python code until render returns:
    # its innermost frame is this function's again.
    def announce():
        began.wait()
        main = threading.main_thread().ident
        deadline = time.monotonic() + 60
        while sys._current_frames()[main].f_code is not render_until_interrupted.__code__:
            if time.monotonic() > deadline:
                print("the tile callback did not return", flush=True)
                return
            time.sleep(0.001)
        print("rendering", flush=True)

    threading.Thread(target=announce, daemon=True).start()
    project = lwr.Project.create_cornell_box()
    project.set_frame(small_frame(256))
    params = render_params(project, samples=65536)
    params["rendering_threads"] = 1
    callback = Started()
    renderer = lwr.MasterRenderer(project, params, [], callback)
    try:
        print("render returned", renderer.render(lwr.DefaultRendererController()), flush=True)
    except KeyboardInterrupt:
        print("render raised KeyboardInterrupt", flush=True)
    params["uniform_pixel_renderer"] = {"samples": 1}
    renderer.set_parameters(params)
    print("second render returned", renderer.render(lwr.DefaultRendererController()), flush=True)


def read_endless_project(path):
    """The project of write_endless_cornell_box's file, the parameters that render it on
    two threads in linear tile order, and the search paths with which its shader compiles."""
    project = lwr.ProjectFileReader().read(path, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)
    params = project.configurations()["final"].get_inherited_parameters()
    params["rendering_threads"] = 2
    params["generic_frame_renderer"] = {"tile_ordering": "linear"}
    # The folder of OSL's standard headers.
    return project, params, [os.path.join(os.path.dirname(lwr.__file__), "..", "..", "..", "shaders")]


def render_until_stuck(path, handle_sigterm):
    """Renders the project file, whose shader never returns for some camera rays, with a
    Python controller that aborts a second after the frame began; prints "returned" if
    render ever returns. Given handle_sigterm, SIGTERM first has a Python handler."""
    signal.signal(signal.SIGINT, signal.default_int_handler)
    if handle_sigterm:
        signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))

    def abort_a_second_after_the_frame_began(controller):
        if "frame_begin" in controller.events and not controller.began:
            controller.began.append(time.monotonic())
        return (lwr.IRenderControllerStatus.AbortRendering
                if controller.began and time.monotonic() - controller.began[0] > 1.0
                else lwr.IRenderControllerStatus.ContinueRendering)

    project, params, search_paths = read_endless_project(path)
    controller = Controller(answer=abort_a_second_after_the_frame_began)
    controller.began = []
    lwr.MasterRenderer(project, params, search_paths).render(controller)
    print("returned", flush=True)


class SlowToFree:
    """Takes a while to be freed, as a script's data may as the interpreter is finalized:
    the threads still running then have time to reach into it. Then reads a project of its
    own through a reference, which waits while other threads destroy projects."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.project = lwr.Project("freed last")

    def __del__(self, sleep=time.sleep):
        sleep(self.seconds)
        len(self.project.configurations())


# How each script ends, and the exit status it asks for.
ENDINGS = {"last line": 0, "sys.exit(0)": 0, "sys.exit(3)": 3, "raise": 1}


def render_at_exit(variant, ending, endless_project=None):
    """Starts a render that would take minutes on a daemon thread, prints "ending" once it
    renders, and ends the script as ending (a key of ENDINGS) says. The variants:
    "default controller": the library's controller, no Python code in the render;
    "python controller": a Python controller, which prints "aborted" when the render is
    told to abort, and a Python log target;
    "python tile callback": the library's controller and a Python tile callback;
    "controller that blocks": a Python controller that blocks forever once the script ends;
    "controller that returns late": one that blocks for 4 s once the script ends, until
    the interpreter is being finalized, which the script's SlowToFree(2.0) makes last;
    "shader that does not return": the endless_project file (write_endless_cornell_box),
    whose rendering threads hang as they reach the first row's right half."""
    ended, blocked, rendering = threading.Event(), threading.Event(), threading.Event()

    class Printing(Controller):
        def on_rendering_abort(self):
            print("aborted", flush=True)

    def block(controller):
        rendering.set()
        if ended.is_set():
            blocked.set()
            threading.Event().wait(None if variant == "controller that blocks" else 4.0)
        return lwr.IRenderControllerStatus.ContinueRendering

    class Tiles(lwr.ITileCallback):
        def on_tile_end(self, frame, tile_x, tile_y):
            rendering.set()

    class Ignoring(lwr.ILogTarget):
        def write(self, category, file, line, header, message):
            pass

    callback, controller = None, lwr.DefaultRendererController()
    if variant == "shader that does not return":
        project, params, search_paths = read_endless_project(endless_project)
    else:
        project, search_paths = lwr.Project.create_cornell_box(), []
        project.set_frame(small_frame(1024))
        params = render_params(project, samples=256)
    if variant in ("python tile callback", "shader that does not return"):
        callback = Tiles()
    elif variant == "python controller":
        controller = Printing(answer=lambda c: rendering.set() or c.status)
        target = Ignoring()
        lwr.global_logger().add_target(target)
    elif variant.startswith("controller that"):
        controller = Controller(answer=block)
    renderer = lwr.MasterRenderer(project, params, search_paths, callback)
    threading.Thread(target=renderer.render, args=(controller,), daemon=True).start()
    # No Python code runs in a render with the library's controller: it is given time to begin.
    if variant == "default controller":
        time.sleep(0.5)
    elif not rendering.wait(60):
        print("the render did not begin", flush=True)
    ended.set()
    if variant.startswith("controller that"):
        blocked.wait(60)
    # The rendering threads hang a few tiles after the first.
    if variant == "shader that does not return":
        time.sleep(1.0)
    end_as(ending)


def end_as(ending):
    """Prints "ending" and ends the script as ending (a key of ENDINGS) says."""
    print("ending", flush=True)
    if ending == "sys.exit(0)":
        sys.exit(0)
    if ending == "sys.exit(3)":
        sys.exit(3)
    if ending == "raise":
        raise RuntimeError("the script's own error")


def write_exit_fixture(directory):
    """Writes into directory what call_at_exit reads: "many.lanterrow", a project of 2,000
    single-triangle meshes, and "grid.obj", a mesh of 160,000 vertices."""
    project = lwr.Project("many")
    project.add_default_configurations()
    project.set_scene(lwr.Scene())
    project.get_scene().cameras().insert(lwr.Camera("pinhole_camera", "camera", {}))
    project.set_frame(lwr.Frame("beauty", {"camera": "camera", "resolution": "4 4"}))
    assembly = lwr.Assembly("assembly")
    for i in range(2000):
        mesh = lwr.MeshObject("m%d" % i, {})
        for vertex in ((0, 0, 0), (1, 0, 0), (0, 1, 0)):
            mesh.push_vertex(lwr.Vector3f(*vertex))
        mesh.push_material_slot("default")
        mesh.push_triangle(lwr.Triangle(0, 1, 2, 0))
        assembly.objects().insert(mesh)
    project.get_scene().assemblies().insert(assembly)
    if not lwr.ProjectFileWriter().write(project, os.path.join(directory, "many.lanterrow")):
        raise RuntimeError("the fixture's project was not written")
    n = 400
    with open(os.path.join(directory, "grid.obj"), "w") as f:
        f.writelines("v %d %d 0\n" % (x, y) for y in range(n) for x in range(n))
        f.writelines("f %d %d %d\n" % (y * n + x + 1, y * n + x + 2, (y + 1) * n + x + 1)
                     for y in range(n - 1) for x in range(n - 1))


def call_at_exit(variant, ending, folders):
    """Calls into the library in a loop on daemon threads, prints "ending" once each thread
    returned from a call, and ends the script as ending says, while calls run. folders
    are the folder of write_exit_fixture's files and the one to write into. The variants:
    "project reader": ProjectFileReader().read of the project of 2,000 meshes;
    "mesh reader": MeshObjectReader.read of the grid on two threads, keeping every mesh,
    for a second;
    "project writer", "packed writer": ProjectFileWriter().write of that project, as
    "out.lanterrow" or "out.lanterrowz";
    "two writers": the same, both, on two threads, each write done or refused as the other runs;
    "project destroyer": 100 Project()s on one thread, then destroyed one after the other,
    and ProjectFileReader().read on another, which the exit waits for meanwhile;
    "log target blocking a render", "log target blocking a read": a Python log target that
    blocks on every thread but the main one, as one writing into a queue or a pipe that
    nobody drains, and a daemon thread that renders, or reads a file that is missing, and
    logs: the script ends once the target blocks it."""
    fixture, output = folders
    returned, meshes, blocking = [], [], threading.Event()
    undrained = queue.Queue(maxsize=1)
    undrained.put(None)

    class Blocking(lwr.ILogTarget):
        def write(self, category, file, line, header, message):
            if threading.current_thread() is not threading.main_thread():
                blocking.set()
                undrained.put(message)

    def read_project(name):
        return lwr.ProjectFileReader().read(
            os.path.join(fixture, name), None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation)

    def loop(call):
        def run():
            while True:
                call()
                returned.append(threading.current_thread())
        return run

    def render():
        project = lwr.Project.create_cornell_box()
        project.set_frame(small_frame(1024))
        lwr.MasterRenderer(project, render_params(project, samples=256), []).render(lwr.DefaultRendererController())

    def write(name):
        def call():
            try:
                lwr.ProjectFileWriter().write(project, os.path.join(output, name))
            except RuntimeError as e:
                if not str(e).startswith('Project "%s" is being written:' % project.get_name()):
                    raise
        return call

    project = read_project("many.lanterrow") if "writer" in variant else None
    calls = {
        "project reader": [lambda: read_project("many.lanterrow")],
        "mesh reader": [lambda: meshes.extend(lwr.MeshObjectReader.read([], "grid", {"filename": os.path.join(fixture, "grid.obj")}))] * 2,
        "project writer": [lambda: lwr.ProjectFileWriter().write(project, os.path.join(output, "out.lanterrow"))],
        "packed writer": [lambda: lwr.ProjectFileWriter().write(project, os.path.join(output, "out.lanterrowz"))],
        "two writers": [write("out.lanterrow"), write("out.lanterrowz")],
        "project destroyer": [lambda: [lwr.Project("destroyed") for _ in range(100)], lambda: read_project("many.lanterrow")],
        "log target blocking a render": [render],
        "log target blocking a read": [lambda: read_project("missing.lanterrow")],
    }
    if variant.startswith("log target"):
        target = Blocking()
        lwr.global_logger().add_target(target)
    threads = [threading.Thread(target=loop(call), daemon=True) for call in calls[variant]]
    for thread in threads:
        thread.start()
    if variant.startswith("log target"):
        blocking.wait(60)
    else:
        if variant == "mesh reader":
            time.sleep(1.0)
        deadline = time.monotonic() + 60
        while not all(thread in returned for thread in threads) and time.monotonic() < deadline:
            time.sleep(0.01)
    end_as(ending)


@contextlib.contextmanager
def whole_python_calls():
    """Lets other threads take the interpreter lock only where a thread gives it up, so
    that none runs in the middle of an event's Python code when that thread was slow."""
    previous = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        yield
    finally:
        sys.setswitchinterval(previous)


@contextlib.contextmanager
def interruptible():
    """Lets _thread.interrupt_main() raise KeyboardInterrupt, as Ctrl-C does."""
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        yield
    finally:
        signal.signal(signal.SIGINT, previous)


@contextlib.contextmanager
def captured_stderr():
    stream = io.StringIO()
    with contextlib.redirect_stderr(stream):
        yield stream


class Controller(lwr.IRendererController):
    """Records the events; get_status answers with status, or with answer(self) when given."""

    def __init__(self, status=lwr.IRenderControllerStatus.ContinueRendering, answer=None):
        lwr.IRendererController.__init__(self)
        self.status, self.answer, self.events = status, answer, []

    def on_rendering_begin(self): self.events.append("begin")
    def on_rendering_success(self): self.events.append("success")
    def on_rendering_abort(self): self.events.append("abort")
    def on_frame_begin(self): self.events.append("frame_begin")
    def on_frame_end(self): self.events.append("frame_end")
    def on_progress(self): self.events.append("progress")

    def get_status(self):
        return self.answer(self) if self.answer else self.status


class TileRecorder(lwr.ITileCallback):
    def __init__(self):
        lwr.ITileCallback.__init__(self)
        self.tiles, self.frames = [], []

    def on_tile_end(self, frame, tile_x, tile_y):
        self.tiles.append((tile_x, tile_y))
        self.frames.append(frame)


class TestPythonCornellBox(unittest.TestCase):
    def check_wall_colors(self, rows):
        # Near the image's edges the side walls fill the middle rows: red on the left,
        # green on the right, each channel ratio well inside that of the reflectances.
        r, g, b = mean_color(rows, (1, SIZE // 5))
        self.assertGreater(r, 4 * max(g, b), (r, g, b))
        r, g, b = mean_color(rows, (SIZE - SIZE // 5, SIZE - 1))
        self.assertGreater(g, 2 * max(r, b), (r, g, b))

    def test_render_write_and_read_back(self):
        project = python_cornell_box()
        before = copy.copy(project.get_frame().image())
        self.assertTrue(lwr.MasterRenderer(project, render_params(project), []).render(Controller()))
        rows = pixels(project.get_frame().image())

        # The light is seen directly near the top centre: its pixels hold its radiance
        # (up to what the walls reflect onto it), far above the lit box around it.
        x, y = brightest(rows)
        self.assertTrue(0.35 * SIZE < x < 0.65 * SIZE and y < 0.25 * SIZE, (x, y))
        self.assertGreater(rows[y][x][0], 0.5 * LIGHT_RADIANCE)
        self.assertLess(rows[y][x][0], 1.5 * LIGHT_RADIANCE)
        # Away from the box's open front, every sample hits the box.
        box_pixels = [p for row in rows[SIZE // 4:3 * SIZE // 4] for p in row[SIZE // 4:3 * SIZE // 4]]
        self.assertTrue(all(p[0] >= 0.0 and p[3] > 0.99 for p in box_pixels))
        self.assertGreater(sum(p[0] for p in box_pixels) / len(box_pixels), 0.01)
        self.assertEqual(mean_red(pixels(before)), 0.0)
        self.check_wall_colors(rows)

        # Loosely like the built-in box: the same geometry, so the light is in the same place.
        builtin = lwr.Project.create_cornell_box()
        builtin.set_frame(small_frame())
        self.assertTrue(lwr.MasterRenderer(builtin, render_params(builtin), []).render(Controller()))
        bx, by = brightest(pixels(builtin.get_frame().image()))
        self.assertLessEqual(abs(bx - x) + abs(by - y), 4)

        with tempfile.TemporaryDirectory() as directory:
            png, exr = os.path.join(directory, "box.png"), os.path.join(directory, "box.exr")
            self.assertTrue(project.get_frame().write_main_image(png))
            self.assertTrue(project.get_frame().write_main_image(exr))
            width, height, png_rows = read_png(png)
            self.assertEqual((width, height), (SIZE, SIZE))
            self.assertEqual(png_rows[y][x][0], 255)
            self.assertGreater(sum(p[0] for row in png_rows for p in row) / (SIZE * SIZE), 10)
            header = read_exr_header(exr)
            self.assertEqual(struct.unpack("<4i", header["dataWindow"]), (0, 0, SIZE - 1, SIZE - 1))
            for channel in (b"R\0", b"G\0", b"B\0", b"A\0"):
                self.assertIn(channel, header["channels"])

    def test_aov_images_hold_the_render(self):
        container = lwr.AOVContainer()
        for model in ("albedo_aov", "emission_aov"):
            container.insert(lwr.AOV(model, {}))
        project = python_cornell_box()
        project.set_frame(lwr.Frame("beauty", {"camera": "camera", "resolution": "%d %d" % (SIZE, SIZE),
                                               "tile_size": "%d %d" % (TILE, TILE)}, container))
        self.assertTrue(lwr.MasterRenderer(project, render_params(project), []).render(Controller()))
        frame = project.get_frame()
        beauty = pixels(frame.image())
        albedo = pixels(frame.aovs().get_by_name("albedo").get_image())
        emission = pixels(frame.aovs().get_by_name("emission").get_image())

        # Every sample of a wall patch sees the wall: the albedo is its reflectance.
        for columns, color in (((1, SIZE // 5), "red"), ((SIZE - SIZE // 5, SIZE - 1), "green")):
            for measured, expected in zip(mean_color(albedo, columns), COLORS[color]):
                self.assertAlmostEqual(measured, expected, delta=1e-4)
            self.assertEqual(mean_color(emission, columns), [0.0, 0.0, 0.0])
        # Only the light emits, seen where the beauty image is brightest; the beauty holds
        # the emission and what is reflected.
        x, y = brightest(beauty)
        self.assertGreater(emission[y][x][0], 0.2 * LIGHT_RADIANCE)
        self.assertTrue(all(e[0] <= b[0] + 1e-4 for er, br in zip(emission, beauty) for e, b in zip(er, br)))
        self.assertTrue(all(a.get_image() is None for a in container))

    def test_project_file_round_trip_renders_the_same_box(self):
        project = python_cornell_box()
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "box.lanterrow")
            self.assertTrue(lwr.ProjectFileWriter().write(project, path))
            loaded = lwr.ProjectFileReader().read(path, SCHEMA)
            self.assertIsNotNone(loaded)
            instances = loaded.get_scene().assemblies()["assembly"].object_instances()
            self.assertEqual(sorted(i.get_name() for i in instances), sorted(name + "_inst" for name, _, _ in BOX))
            results = []
            for p in (project, loaded):
                self.assertTrue(lwr.MasterRenderer(p, render_params(p), []).render(Controller()))
                results.append(pixels(p.get_frame().image()))
                self.check_wall_colors(results[-1])
        self.assertEqual(brightest(results[0]), brightest(results[1]))
        self.assertAlmostEqual(mean_red(results[1]) / mean_red(results[0]), 1.0, delta=0.05)


class TestMasterRenderer(unittest.TestCase):
    def setUp(self):
        self.project = lwr.Project.create_cornell_box()
        self.project.set_frame(small_frame())
        self.params = render_params(self.project)

    def render(self, controller, tile_callback=None, project=None):
        project = project or self.project
        renderer = lwr.MasterRenderer(project, self.params, [], tile_callback)
        return recorded(lambda: renderer.render(controller))

    def test_status_decides_the_result(self):
        cases = [(lwr.IRenderControllerStatus.ContinueRendering, True, "success"),
                 (lwr.IRenderControllerStatus.TerminateRendering, True, "success"),
                 (lwr.IRenderControllerStatus.AbortRendering, False, "abort")]
        for status, expected, last_event in cases:
            with self.subTest(status=status):
                controller = Controller(status)
                result, _ = self.render(controller)
                self.assertIs(result, expected)
                self.assertEqual(controller.events[0], "begin")
                self.assertEqual(controller.events[-1], last_event)

    def test_abort_from_python_during_the_frame(self):
        def abort_after_progress(controller):
            return (lwr.IRenderControllerStatus.AbortRendering if "progress" in controller.events
                    else lwr.IRenderControllerStatus.ContinueRendering)
        self.project.set_frame(small_frame(256))
        self.params["uniform_pixel_renderer"] = {"samples": 256}
        controller = Controller(answer=abort_after_progress)
        result, _ = self.render(controller)
        self.assertFalse(result)
        self.assertIn("frame_begin", controller.events)
        self.assertEqual(controller.events[-1], "abort")
        self.assertNotIn("success", controller.events)

    def test_abort_from_python_ends_pixels_of_a_billion_samples(self):
        started = []
        def abort_a_little_after_the_frame_begins(controller):
            if "frame_begin" in controller.events and not started:
                started.append(time.monotonic())
            return (lwr.IRenderControllerStatus.AbortRendering if started and time.monotonic() - started[0] > 0.5
                    else lwr.IRenderControllerStatus.ContinueRendering)
        self.project.set_frame(small_frame(16))
        self.params["uniform_pixel_renderer"] = {"samples": 1000000000}
        controller = Controller(answer=abort_a_little_after_the_frame_begins)
        outcome = []
        # No tile ends before the abort; a render that did not end inside its pixels would
        # never return, and is left behind on its thread.
        thread = threading.Thread(target=lambda: outcome.append(self.render(controller)), daemon=True)
        thread.start()
        thread.join(timeout=60)
        self.assertFalse(thread.is_alive())
        self.assertFalse(outcome[0][0])
        self.assertEqual(controller.events[-1], "abort")

    def test_tiles_reach_the_python_callback_once_each(self):
        callback = TileRecorder()
        result, _ = self.render(Controller(), callback)
        self.assertTrue(result)
        self.assertEqual(sorted(callback.tiles), [(x, y) for x in range(SIZE // TILE) for y in range(SIZE // TILE)])
        first, second = callback.frames[:2]
        self.assertIsNot(first, second)
        self.assertEqual(first.get_uid(), self.project.get_frame().get_uid())
        self.assertEqual(second.get_name(), "beauty")

    def test_python_errors_are_printed_and_only_a_failing_status_stops_the_render(self):
        calls = []

        def fail(*args):
            calls.append(tuple(a for a in args if isinstance(a, int)))     # tile column and row
            raise ValueError("raised by the script")

        class FailingTiles(lwr.ITileCallback):
            on_tile_end = fail

        class FailingEvent(Controller):
            on_frame_begin = fail

        class FailingStatus(Controller):
            get_status = fail

        class IntegerStatus(Controller):
            def get_status(self):
                return 0

        all_tiles = sorted((x, y) for x in range(SIZE // TILE) for y in range(SIZE // TILE))
        raised = ["Traceback", "in fail", "ValueError: raised by the script"]
        refused = ["TypeError: lanterrow.IRendererController.get_status must return a lanterrow.IRenderControllerStatus"]
        # name, controller, tile callback, printed, result, distinct calls of fail
        cases = [("tile callback", Controller(), FailingTiles(), raised, True, all_tiles),
                 ("controller event", FailingEvent(), None, raised, True, [()]),
                 ("status", FailingStatus(), None, raised, False, [()]),
                 ("status of another type", IntegerStatus(), None, refused, False, [])]
        for name, controller, callback, printed, expected, expected_calls in cases:
            with self.subTest(case=name):
                del calls[:]
                with captured_stderr() as stderr:
                    result, messages = self.render(controller, callback)
                self.assertIs(result, expected)
                for text in printed:
                    self.assertIn(text, stderr.getvalue())
                self.assertEqual(sorted(set(calls)), expected_calls)
                self.assertEqual(controller.events[-1], "success" if expected else "abort")
                self.assertEqual([m for c, m in messages if c == lwr.LogMessageCategory.Error], [])

    def test_missing_event_methods_are_reported_and_rendering_goes_on(self):
        class StatusOnly(lwr.IRendererController):
            def get_status(self):
                return lwr.IRenderControllerStatus.ContinueRendering

        with captured_stderr() as stderr:
            result, _ = self.render(StatusOnly())
        self.assertTrue(result)
        for event in ("on_rendering_begin", "on_frame_begin", "on_frame_end", "on_rendering_success"):
            self.assertIn("Pure virtual function called: lanterrow.IRendererController." + event, stderr.getvalue())
        with self.assertRaises(RuntimeError):
            StatusOnly().on_progress()
        with self.assertRaises(AttributeError):
            StatusOnly().on_rendering_pause()

    def test_other_python_threads_run_while_the_library_renders(self):
        # No Python code runs in this render: the thread can only run during it when
        # the render released the interpreter lock, and then it is refused.
        started, seen = threading.Event(), []

        def change_parameters():
            started.wait()
            try:
                renderer.set_parameters({})
                seen.append("changed")
            except RuntimeError as e:
                seen.append(str(e))

        self.project.set_frame(small_frame(64))
        self.params["uniform_pixel_renderer"] = {"samples": 16}
        renderer = lwr.MasterRenderer(self.project, self.params, [])
        worker = threading.Thread(target=change_parameters)
        worker.start()
        started.set()
        self.assertTrue(renderer.render(lwr.DefaultRendererController()))
        worker.join()
        self.assertEqual(seen, ["lanterrow.MasterRenderer is already rendering"])
        self.assertEqual(renderer.get_parameters()["uniform_pixel_renderer"], {"samples": 16})

    def test_log_target_attached_during_the_render_receives_its_messages(self):
        renderer = lwr.MasterRenderer(self.project, self.params, [])
        target = RecordingTarget()

        class Attaching(Controller):
            def on_rendering_begin(self):
                lwr.global_logger().add_target(target)

        try:
            self.assertTrue(renderer.render(Attaching()))
        finally:
            lwr.global_logger().remove_target(target)
        self.assertIn("using built-in ray tracing kernel.", [m for _, m in target.messages])

    def test_project_without_frame_fails_before_any_event(self):
        project = lwr.Project("p")
        project.set_scene(lwr.Scene())
        controller = Controller()
        result, messages = self.render(controller, project=project)
        self.assertFalse(result)
        self.assertEqual(controller.events, [])
        self.assertIn((lwr.LogMessageCategory.Error, "project does not contain a frame."), messages)

    def test_the_readme_script_compiles_a_projects_shader_source_without_search_paths(self):
        # The README's script, reading a project file rather than making the Cornell box,
        # run from the project's folder as a user runs it: the module finds OSL's standard
        # headers itself, and a folder the script gives with a stdosl.h of its own takes
        # precedence.
        from test_hostileshaders import PROJECT, QUAD, source_layer
        from test_module import readme_examples

        example, = [e for e in readme_examples() if "lanterrow.MasterRenderer(project, params, [])" in e]
        read = ('lanterrow.ProjectFileReader().read("box.lanterrow", None, '
                'lanterrow.ProjectFileReaderOptions.OmitProjectSchemaValidation)')
        self.assertEqual(example.count("lanterrow.Project.create_cornell_box()"), 1)
        own_stdosl = "closure color emission() [[ int builtin = 1 ]];\n#define LW_TINT color(0.75, 0.5, 0.25)\n"
        # The 8-bit sRGB values of 0.25, 0.5 and 0.75.
        cases = [
            ("[]", "surface probe() { Ci = color(0.25, 0.5, 0.75) * emission(); }", (137, 188, 225)),
            ("['own']", "surface probe() { Ci = LW_TINT * emission(); }", (225, 188, 137)),
        ]
        package = os.path.dirname(os.path.dirname(os.path.abspath(lwr.__file__)))
        for search_paths, shader, expected in cases:
            with self.subTest(search_paths=search_paths), tempfile.TemporaryDirectory() as directory:
                os.mkdir(os.path.join(directory, "own"))
                for name, text in (("box.lanterrow", PROJECT % source_layer(shader)), ("quad.obj", QUAD),
                                   (os.path.join("own", "stdosl.h"), own_stdosl)):
                    with open(os.path.join(directory, name), "w") as f:
                        f.write(text)
                script = example.replace("lanterrow.Project.create_cornell_box()", read).replace(
                    "MasterRenderer(project, params, [])", "MasterRenderer(project, params, %s)" % search_paths)
                child = subprocess.run([sys.executable, "-c", script], cwd=directory, capture_output=True, text=True,
                                       timeout=600, env=dict(os.environ, PYTHONPATH=os.path.relpath(package, directory)))
                self.assertEqual(child.returncode, 0, child.stderr)
                self.assertNotIn("error   |", child.stderr)
                width, height, rows = read_png(os.path.join(directory, "box.png"))
                self.assertEqual((width, height), (8, 8))
                for pixel in (p for row in rows for p in row):
                    self.assertEqual(pixel[3], 255)
                    for measured, value in zip(pixel, expected):
                        self.assertAlmostEqual(measured, value, delta=2)

    def test_constructor_refusals(self):
        with self.assertRaises(TypeError) as raised:
            lwr.MasterRenderer(self.project, self.params, ["a", None])
        self.assertEqual(str(raised.exception), "Incompatible type. Only strings accepted.")
        for project, callback in ((None, None), (lwr.Scene(), None), (self.project, Controller())):
            with self.subTest(project=project, callback=callback):
                with self.assertRaises(TypeError):
                    lwr.MasterRenderer(project, self.params, [], callback)
        with self.assertRaises(TypeError):
            lwr.MasterRenderer(self.project, {"bad": None}, [])

    def test_render_accepts_controllers_only(self):
        class NoBase(lwr.IRendererController):
            def __init__(self):
                pass

        renderer = lwr.MasterRenderer(self.project, self.params, [])
        for controller in (None, object(), NoBase()):
            with self.subTest(controller=controller):
                with self.assertRaises(TypeError):
                    renderer.render(controller)
        self.assertTrue(renderer.render(lwr.DefaultRendererController()))

    def test_parameters(self):
        renderer = lwr.MasterRenderer(self.project, self.params, [])
        self.assertEqual(renderer.get_parameters()["uniform_pixel_renderer"], {"samples": 4})
        renderer.set_parameters({})
        self.assertEqual(renderer.get_parameters(), {})

    def test_renderer_keeps_its_project_and_callback_alive(self):
        project = lwr.ProjectFileReader().load_builtin("cornell_box")
        project.set_frame(small_frame())
        callback = TileRecorder()
        renderer = lwr.MasterRenderer(project, self.params, [], callback)
        frame = project.get_frame()
        del project, callback
        gc.collect()
        self.assertTrue(renderer.render(Controller()))
        self.assertEqual(frame.get_name(), "beauty")
        del renderer
        gc.collect()
        with self.assertRaises(RuntimeError):
            frame.get_name()

    def test_render_refuses_to_start_inside_its_own_render(self):
        refusals = []

        class Reentrant(Controller):
            def on_frame_begin(self):
                for call in (lambda: renderer.render(Controller()), lambda: renderer.set_parameters({})):
                    try:
                        call()
                    except RuntimeError as e:
                        refusals.append(str(e))

        renderer = lwr.MasterRenderer(self.project, self.params, [])
        self.assertTrue(renderer.render(Reentrant()))
        self.assertEqual(refusals, ["lanterrow.MasterRenderer is already rendering"] * 2)
        self.assertTrue(renderer.render(Controller()))


    def refusals_during_a_render(self, changes, on_frame_begin=lambda: None):
        """The RuntimeError messages of each change that raised, by name, as (where, message)
        pairs, the changes tried from the render's own events and from another thread while
        the frame renders; on_frame_begin runs in the frame's event after them. The render
        succeeds."""
        refusals = {}

        def try_changes(where):
            for name, change in changes:
                try:
                    change()
                except RuntimeError as e:
                    refusals.setdefault(name, set()).add((where, str(e)))

        rendering, tried = threading.Event(), threading.Event()

        class Changing(Controller):
            def on_rendering_begin(self):
                try_changes("on_rendering_begin")

            def on_frame_begin(self):
                try_changes("on_frame_begin")
                on_frame_begin()

            def get_status(self):
                rendering.set()
                tried.wait(30)
                return lwr.IRenderControllerStatus.ContinueRendering

        results = []
        renderer = lwr.MasterRenderer(self.project, self.params, [])
        thread = threading.Thread(target=lambda: results.append(recorded(lambda: renderer.render(Changing()))[0]))
        thread.start()
        rendering.wait(30)
        try_changes("thread")
        tried.set()
        thread.join()
        self.assertEqual(results, [True])
        return refusals

    def test_the_frame_being_rendered_refuses_changes_that_free_what_it_reads(self):
        scene = self.project.get_scene()
        assembly = scene.assemblies().values()[0]
        new_scene = lwr.Scene()
        object_count = len(assembly.objects())
        mesh = assembly.objects()[0]
        mesh_name, vertex_count, triangle = mesh.get_name(), mesh.get_vertex_count(), mesh.get_triangle(0)
        changes = [
            ("set_scene", lambda: self.project.set_scene(new_scene)),
            ("set_frame", lambda: self.project.set_frame(small_frame(4))),
            ("set_environment", lambda: scene.set_environment(lwr.Environment("environment", {}))),
            ("clear the scene", lambda: scene.clear()),
            ("clear the assemblies", lambda: scene.assemblies().clear()),
            ("clear an assembly", lambda: assembly.clear()),
            ("remove an object", lambda: assembly.objects().remove(assembly.objects()[0])),
            ("remove by uid", lambda: scene.assemblies().remove_by_uid(assembly.get_uid())),
            ("insert a camera", lambda: scene.cameras().insert(lwr.Camera("pinhole_camera", "other", {}))),
            ("insert an AOV", lambda: self.project.get_frame().aovs().insert(lwr.AOV("depth_aov", {}))),
            # Indices past the mesh, arrays that move under the rendering threads.
            ("point a triangle past its mesh", lambda: setattr(mesh.get_triangle(0), "m_v0", 10 ** 8)),
            ("point a normal past its mesh", lambda: setattr(triangle, "m_n1", 10 ** 8)),
            ("set a triangle", lambda: mesh.set_triangle(0, lwr.Triangle(0, 1, 10 ** 8))),
            ("reserve vertices", lambda: mesh.reserve_vertices(10 ** 6)),
            ("push a vertex", lambda: mesh.push_vertex(lwr.Vector3f(0, 0, 0))),
            ("push a triangle", lambda: mesh.push_triangle(lwr.Triangle(0, 1, 2))),
            ("set the motion segments", lambda: mesh.set_motion_segment_count(3)),
            ("smooth the normals", lambda: lwr.compute_smooth_vertex_normals(mesh)),
            # The preparation of each cycle looks entities up by name.
            ("rename a mesh", lambda: mesh.set_name("renamed")),
            ("rename the scene", lambda: scene.set_name("renamed")),
        ]

        refusals = self.refusals_during_a_render(changes)

        message = 'Project "cornell_box" is being rendered: its scene, frame and display change only between renders.'
        where = {"on_rendering_begin", "on_frame_begin", "thread"}
        self.assertEqual(refusals, {name: {(w, message) for w in where} for name, _ in changes})
        self.assertEqual(len(assembly.objects()), object_count)
        self.assertEqual((mesh.get_vertex_count(), triangle.m_v0, triangle.m_n1), (vertex_count, 0, 0))
        self.assertEqual((mesh.get_name(), assembly.objects().get_by_name(mesh_name).get_uid()), (mesh_name, mesh.get_uid()))
        self.assertIsNotNone(self.project.get_active_camera())

        # Between renders, the mesh changes.
        triangle.m_v0 = 1
        self.assertEqual(mesh.get_triangle(0).m_v0, 1)
        triangle.m_v0 = 0
        mesh.set_name("renamed")
        self.assertEqual(assembly.objects().get_by_name("renamed").get_uid(), mesh.get_uid())
        mesh.set_name(mesh_name)

        # Between renders, the project changes; the scene refused stays the script's.
        renderer = lwr.MasterRenderer(self.project, self.params, [])
        self.project.set_frame(small_frame(16))
        self.assertTrue(recorded(lambda: renderer.render(Controller()))[0])
        self.assertEqual(self.project.get_frame().image().properties().m_canvas_width, 16)
        self.project.set_scene(new_scene)
        self.assertIsNone(self.project.get_active_camera())

    def test_every_class_refuses_the_edits_of_what_a_render_reads_and_keeps_the_others(self):
        # What the render's preparation and its rendering threads read, class by class: the
        # entities' parameters, the OSL groups of shader groups, curves, transforms read per
        # ray, the crop window, vertices written through their views, and the project's search
        # paths, path and files.
        scene = self.project.get_scene()
        assembly = scene.assemblies()["assembly"]
        group = lwr.ShaderGroup("group")
        group.add_source_shader("surface", "matte", "layer", "surface matte() { Ci = diffuse(N); }", {})
        assembly.shader_groups().insert(group)
        group = assembly.shader_groups().get_by_name("group")
        curves = lwr.CurveObject("curves", {})
        curves.push_curve1(lwr.Curve1Type([0, 0, 0, 1, 0, 0], [0.1], [1], [1, 1, 1]))
        assembly.objects().insert(curves)
        curves = assembly.objects().get_by_name("curves")
        assembly.lights().insert(lwr.Light("point_light", "lamp", {"intensity": 0.0}))
        lamp = assembly.lights().get_by_name("lamp")
        mesh = assembly.objects()[0]
        vertex = mesh.get_vertex(0)
        rest = list(vertex)
        camera = scene.cameras().get_by_name("camera")
        sequence = camera.transform_sequence()
        keys = sequence.size()
        frame = self.project.get_frame()
        material = assembly.materials()[0]
        material_params = material.get_parameters()
        instance = scene.assembly_instances().values()[0]
        search_paths = self.project.get_search_paths()
        identity = lwr.Transformd(lwr.Matrix4d.identity())
        curve = lwr.Curve3Type([0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0], [0.1], [1], [1, 1, 1])
        output = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, output)
        entity_changes = [
            ("clear a shader group", group.clear),
            ("add a shader", lambda: group.add_shader("surface", "matte", "layer2", {})),
            ("add a source shader", lambda: group.add_source_shader("surface", "matte", "layer3", "surface matte() {}", {})),
            ("add a connection", lambda: group.add_connection("layer", "Ci", "layer2", "Ci")),
            ("set a material's parameters", lambda: material.set_parameters({})),
            ("rename a material", lambda: material.set_name("renamed")),
            ("rename the frame", lambda: frame.set_name("renamed")),
            ("set the frame's parameters", lambda: frame.set_parameters({})),
            ("set the scene's parameters", lambda: scene.set_parameters({})),
            ("set the crop window", lambda: frame.set_crop_window([0, 0, 1, 1])),
            ("reset the crop window", frame.reset_crop_window),
            ("place the camera", lambda: camera.set_transform_sequence(lwr.TransformSequence())),
            ("clear the camera's keys", sequence.clear),
            ("key the camera", lambda: sequence.set_transform(0.5, identity)),
            ("optimize the camera's keys", sequence.optimize),
            ("place the assembly", lambda: instance.set_transform_sequence(lwr.TransformSequence())),
            ("place a light", lambda: lamp.set_transform(identity)),
            ("move a vertex", lambda: vertex.__setitem__(0, 10.0 ** 30)),
            ("add to a vertex", lambda: vertex.__iadd__(lwr.Vector3f(1, 1, 1))),
            ("scale a vertex", lambda: vertex.__imul__(10.0 ** 30)),
            ("set the curve basis", lambda: curves.push_basis(lwr.CurveBasis.Bezier)),
            ("announce curves", lambda: curves.push_curve_count(10 ** 6)),
            ("reserve linear curves", lambda: curves.reserve_curves1(10 ** 6)),
            ("reserve cubic curves", lambda: curves.reserve_curves3(10 ** 6)),
            ("push a linear curve", lambda: curves.push_curve1(lwr.Curve1Type())),
            ("push a cubic curve", lambda: curves.push_curve3(curve)),
        ]
        project_changes = [
            ("set the search paths", lambda: self.project.set_search_paths(["elsewhere"])),
            ("set the path", lambda: self.project.set_path(os.path.join(output, "moved.lanterrow"))),
            ("write the project", lambda: lwr.ProjectFileWriter().write(self.project, os.path.join(output, "box.lanterrow"))),
        ]

        # What a render does not read still changes, the project's name too; so do objects of the
        # script's own.
        own_mesh, own_sequence, own_vector = lwr.MeshObject("own", {}), lwr.TransformSequence(), lwr.Vector3f(0, 0, 0)
        final = self.project.configurations()["final"]
        version = material.get_version_id()
        kept = []

        def keep():
            kept.append(self.project.get_name())
            self.project.set_name("renamed")
            self.project.set_name(kept[0])
            material.bump_version_id()
            final.insert_path("uniform_pixel_renderer.samples", 2)
            self.project.configurations().insert(lwr.Configuration("extra", {}))
            own_mesh.push_vertex(lwr.Vector3f(1, 2, 3))
            own_sequence.set_transform(0, identity)
            own_vector[0] = 1
            own_vector.__iadd__(lwr.Vector3f(1, 1, 1))

        refusals = self.refusals_during_a_render(entity_changes + project_changes, keep)

        where = {"on_rendering_begin", "on_frame_begin", "thread"}
        messages = {name: 'Project "cornell_box" is being rendered: its scene, frame and display change only between renders.'
                    for name, _ in entity_changes}
        messages.update({name: 'Project "cornell_box" is being rendered: its search paths, its path and its files change only '
                               'between renders.' for name, _ in project_changes})
        self.assertEqual(refusals, {name: {(w, message) for w in where} for name, message in messages.items()})
        self.assertEqual((list(vertex), sequence.size(), curves.get_curve1_count(), curves.get_curve3_count()), (rest, keys, 1, 0))
        self.assertEqual((material.get_parameters(), frame.has_crop_window()), (material_params, False))
        self.assertEqual((self.project.get_search_paths(), self.project.has_path(), os.listdir(output)), (search_paths, False, []))
        self.assertEqual(kept, [self.project.get_name()])
        self.assertGreater(material.get_version_id(), version)
        self.assertEqual(final.get_inherited_parameters()["uniform_pixel_renderer"]["samples"], 2)
        self.assertIsNotNone(self.project.configurations().get_by_name("extra"))
        self.assertEqual((own_mesh.get_vertex_count(), own_sequence.size(), list(own_vector)), (1, 1, [2, 1, 1]))

        # Between renders, they change.
        group.clear()
        sequence.set_transform(0.5, identity)
        vertex[0] = rest[0] + 1
        self.project.set_search_paths(search_paths + ["elsewhere"])
        self.assertEqual((sequence.size(), mesh.get_vertex(0)[0], self.project.get_search_paths()[-1]),
                         (keys + 1, rest[0] + 1, "elsewhere"))

    def test_ctrl_c_aborts_the_render_and_render_raises_it(self):
        class Tiles(TileRecorder):
            def __init__(self):
                TileRecorder.__init__(self)
                self.begun = threading.Event()

            def on_tiled_frame_begin(self, frame):
                self.begun.set()

        def interrupt_when_begun(callback):
            if callback.begun.wait(60):
                _thread.interrupt_main()

        # Far more tiles than the interrupting thread needs to wake, however late.
        size = 256
        self.project.set_frame(small_frame(size))
        # name, controller, the event it must end with (None for the library's own)
        cases = [("library controller", lwr.DefaultRendererController, None),
                 ("python controller", Controller, "abort")]
        for name, make_controller, last_event in cases:
            with self.subTest(case=name):
                # Short tiles: their Python events run in most polls, where a pending
                # interrupt must not be raised (and printed) instead.
                self.params["uniform_pixel_renderer"] = {"samples": 64}
                callback = Tiles()
                renderer = lwr.MasterRenderer(self.project, self.params, [], callback)
                controller = make_controller()
                interrupter = threading.Thread(target=interrupt_when_begun, args=(callback,))
                with interruptible(), captured_stderr() as stderr, whole_python_calls():
                    interrupter.start()
                    with self.assertRaises(KeyboardInterrupt):
                        renderer.render(controller)
                interrupter.join()
                self.assertEqual(stderr.getvalue(), "")
                # Raised as the render ended early, not after the whole frame.
                self.assertLess(len(callback.tiles), (size // TILE) ** 2)
                if last_event is not None:
                    self.assertEqual(controller.events[-1], last_event)

                # The renderer is free again and renders to the end.
                self.params["uniform_pixel_renderer"] = {"samples": 1}
                renderer.set_parameters(self.params)
                self.assertTrue(renderer.render(Controller()))

    def test_keyboard_interrupt_raised_by_a_python_controller_is_its_own_error(self):
        class Interrupting(Controller):
            def get_status(self):
                raise KeyboardInterrupt

        with captured_stderr() as stderr:
            result, _ = self.render(Interrupting())
        self.assertFalse(result)
        self.assertIn("KeyboardInterrupt", stderr.getvalue())


class TestThreadsAndLogging(unittest.TestCase):
    def test_python_log_target_with_a_render_and_a_logging_thread_does_not_deadlock(self):
        # A deadlock would hold the interpreter lock, so it is run in a process of its own.
        tests = os.path.dirname(os.path.abspath(__file__))
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([tests] + sys.path))
        try:
            child = subprocess.run(
                [sys.executable, "-c", "import test_rendering; test_rendering.log_while_rendering()"],
                env=env, capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("deadlock: rendering and logging from two Python threads did not finish")
        self.assertEqual(child.returncode, 0, child.stderr)
        self.assertGreater(int(child.stdout), 50)


    def test_sigint_interrupts_a_render_with_the_library_controller(self):
        tests = os.path.dirname(os.path.abspath(__file__))
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([tests] + sys.path))
        child = subprocess.Popen(
            [sys.executable, "-c", "import test_rendering; test_rendering.render_until_interrupted()"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            self.assertEqual(child.stdout.readline(), "rendering\n")
            child.send_signal(signal.SIGINT)
            # Uninterrupted, the render takes hours.
            out, err = child.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            child.kill()
            child.communicate()
            self.fail("SIGINT did not interrupt the render")
        self.assertEqual(child.returncode, 0, err)
        self.assertEqual(out.splitlines(), ["render raised KeyboardInterrupt", "second render returned True"])


    def test_a_render_whose_threads_do_not_come_back_says_so_and_one_more_signal_ends_the_process(self):
        from test_lanterrowrender import write_endless_cornell_box

        tests = os.path.dirname(os.path.abspath(__file__))
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([tests] + sys.path))
        for number, handle_sigterm in ((signal.SIGINT, False), (signal.SIGTERM, True)):
            with self.subTest(signal=number.name), tempfile.TemporaryDirectory() as directory:
                path = write_endless_cornell_box(directory)
                child = subprocess.Popen(
                    [sys.executable, "-c",
                     "import test_rendering; test_rendering.render_until_stuck(%r, %r)" % (path, handle_sigterm)],
                    env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                log = []

                def read_until_stuck():
                    for line in child.stderr:
                        log.append(line)
                        if "rendering threads did not come back" in line:
                            return

                reader = threading.Thread(target=read_until_stuck, daemon=True)
                reader.start()
                reader.join(timeout=60)
                if reader.is_alive():
                    child.kill()
                    child.communicate()
                    self.fail("the render said nothing of its threads in 60 s: " + "".join(log))
                child.send_signal(number)
                try:
                    out, err = child.communicate(timeout=20)
                except subprocess.TimeoutExpired:
                    child.kill()
                    out, err = child.communicate()
                    self.fail("%s did not end the process: %s" % (number.name, "".join(log)))
                self.assertIn("rendering threads did not come back within 3 s of the abort (a shader or a file read "
                              "that does not return?); render() waits for them, since they still use the project: "
                              "another Ctrl-C or SIGTERM ends the process at once.", log[-1])
                self.assertEqual(child.returncode, -number, err)
                self.assertEqual(out, "")

    def run_render_at_exit(self, variant, ending, endless_project=None, function="render_at_exit"):
        """Runs function (render_at_exit, or call_at_exit with its directory for the last
        argument) as the last statement of a script of its own, whose data is slow to free;
        gives its return code, its output, its standard error and the seconds from its
        "ending" to its end."""
        tests = os.path.dirname(os.path.abspath(__file__))
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([tests] + sys.path))
        # The calls of call_at_exit are the likelier to run on as the process is torn down the
        # sooner its finalization ends.
        free_seconds = 2.0 if variant == "controller that returns late" else 0.5 if function == "render_at_exit" else 0.0
        script = "import test_rendering as t; data = t.SlowToFree(%r); t.%s(%r, %r, %r)" % (
            free_seconds, function, variant, ending, endless_project)
        # Unbuffered, so that what follows "ending" is left to communicate().
        child = subprocess.Popen(
            [sys.executable, "-c", script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        lines = []
        for line in child.stdout:
            lines.append(line)
            if line == b"ending\n":
                break
        ending_time = time.monotonic()
        try:
            out, err = child.communicate(timeout=60)
            code, seconds = child.returncode, time.monotonic() - ending_time
        except subprocess.TimeoutExpired:
            child.kill()
            out, err = child.communicate()
            code, seconds = None, None
        return code, b"".join(lines + [out]).decode(), err.decode(), seconds

    def run_renders_at_exit(self, runs):
        """run_render_at_exit for each row of arguments of runs, a few processes at a time."""
        from concurrent.futures import ThreadPoolExecutor
        with ThreadPoolExecutor(max_workers=6) as pool:
            return list(pool.map(lambda run: self.run_render_at_exit(*run), runs))

    def test_renders_on_daemon_threads_stop_at_exit_and_the_scripts_status_stands(self):
        # Each script ends while a daemon thread renders, and frees its data slowly, so
        # that a thread that reaches into the interpreter being finalized does so.
        variants = ["default controller", "python controller", "python tile callback"]
        runs = [(variant, ending) for variant in variants for ending in ENDINGS] * 2
        for (variant, ending), (code, out, err, seconds) in zip(runs, self.run_renders_at_exit(runs)):
            with self.subTest(variant=variant, ending=ending):
                self.assertEqual(code, ENDINGS[ending], err)
                self.assertIn("ending\n", out)
                # Stopped, not abandoned after the wait for renders that do not stop.
                self.assertLess(seconds, 2.5, err)
                self.assertNotIn("did not stop", err)
                if ending == "raise":
                    self.assertIn("RuntimeError: the script's own error", err)
                else:
                    self.assertNotIn("Traceback", err)
                if variant == "python controller":
                    self.assertIn("aborted\n", out)

    def test_a_render_that_does_not_stop_at_exit_is_left_behind_after_the_wait(self):
        from test_lanterrowrender import write_endless_cornell_box

        with tempfile.TemporaryDirectory() as directory:
            path = write_endless_cornell_box(directory)
            runs = [(variant, ending, path)
                    for variant in ("controller that blocks", "controller that returns late", "shader that does not return")
                    for ending in ("last line", "sys.exit(3)")]
            outcomes = self.run_renders_at_exit(runs)
        for (variant, ending, _), (code, out, err, seconds) in zip(runs, outcomes):
            with self.subTest(variant=variant, ending=ending):
                self.assertEqual(code, ENDINGS[ending], err)
                self.assertGreater(seconds, 3.0)
                self.assertLess(seconds, 10.0)
                self.assertIn("1 render did not stop within 3 s of the interpreter's exit", err)
                self.assertNotIn("Traceback", err)

    def test_calls_on_daemon_threads_are_waited_for_at_exit_and_the_scripts_status_stands(self):
        # Calls that return are waited for, a write to its end; those that a log target
        # blocks are left behind after the wait. A call that ran on as the process was torn
        # down crashed it in some of the runs.
        returning = ["project reader", "mesh reader", "project writer", "packed writer", "two writers", "project destroyer"]
        blocked = ["log target blocking a render", "log target blocking a read"]
        endings = ("last line", "sys.exit(3)")
        with tempfile.TemporaryDirectory() as directory:
            write_exit_fixture(directory)
            rows = [(variant, ending) for variant in returning for ending in endings] * 3
            rows += [(variant, ending) for variant in blocked for ending in endings]
            outputs = [os.path.join(directory, "run%d" % i) for i in range(len(rows))]
            for output in outputs:
                os.mkdir(output)
            runs = [(variant, ending, (directory, output), "call_at_exit") for (variant, ending), output in zip(rows, outputs)]
            outcomes = self.run_renders_at_exit(runs)
            written = [sorted(os.listdir(output)) for output in outputs]
        for (variant, ending), (code, out, err, seconds), names in zip(rows, outcomes, written):
            with self.subTest(variant=variant, ending=ending):
                self.assertEqual(code, ENDINGS[ending], err)
                self.assertIn("ending\n", out)
                self.assertNotIn("Traceback", err)
                if variant in blocked:
                    self.assertGreater(seconds, 3.0)
                    self.assertLess(seconds, 10.0)
                else:
                    self.assertLess(seconds, 10.0)
                    self.assertNotIn("did not", err)
                if variant.endswith("writer"):
                    self.assertEqual([name for name in names if not name.endswith(".binarymesh")],
                                     ["out.lanterrowz" if variant == "packed writer" else "out.lanterrow"])
                if variant == "two writers":
                    # One of the two at least was done before the script ended.
                    self.assertIn([name for name in names if not name.endswith(".binarymesh")],
                                  [["out.lanterrow"], ["out.lanterrowz"], ["out.lanterrow", "out.lanterrowz"]])

    def test_references_wait_for_an_owner_destroyed_on_another_thread(self):
        # A project logs as it is destroyed, with the interpreter lock released; a log
        # target that sleeps then lets another thread reach into the project.
        destroying, outcome = threading.Event(), []

        class Pausing(lwr.ILogTarget):
            def write(self, category, file, line, header, message):
                if message == "unloading all plugins...":
                    destroying.set()
                    time.sleep(0.2)

        def reach():
            if destroying.wait(10):
                try:
                    outcome.append(len(configurations))
                except RuntimeError as e:
                    outcome.append(str(e))

        project = lwr.Project("p")
        project.add_default_configurations()
        configurations = project.configurations()
        self.assertGreater(len(configurations), 0)
        target = Pausing()
        lwr.global_logger().add_target(target)
        worker = threading.Thread(target=reach, daemon=True)
        worker.start()
        try:
            del project
        finally:
            lwr.global_logger().remove_target(target)
        worker.join(10)
        self.assertEqual(outcome, ["The library object is gone: its container or owner was destroyed."])


if __name__ == "__main__":
    unittest.main()
