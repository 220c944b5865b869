import copy
import gc
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

import lanterrow as lwr


def small_frame(resolution="64 64", tile_size="32 32"):
    return lwr.Frame("beauty", {"camera": "camera", "resolution": resolution, "tile_size": tile_size})


class TestFrame(unittest.TestCase):
    def test_crop_window(self):
        frame = small_frame()
        self.assertFalse(frame.has_crop_window())
        self.assertEqual(frame.get_crop_window(), [0, 0, 63, 63])
        frame.set_crop_window([8, 4, 40, 20])
        self.assertTrue(frame.has_crop_window())
        self.assertEqual(frame.get_crop_window(), [8, 4, 40, 20])
        refusals = [([0, 0, 10], RuntimeError, "Invalid list length given to lanterrow.Frame.set_crop_window"),
                    ([0, 0, 10, 10, 10], RuntimeError, "Invalid list length given to lanterrow.Frame.set_crop_window"),
                    ([0, 0, 10.0, 10], TypeError, "Incompatible type."),
                    ([0, "0", 10, 10], TypeError, "Incompatible type."),
                    ([0, 0, -1, 10], OverflowError, None)]
        for window, error, message in refusals:
            with self.subTest(window=window):
                with self.assertRaises(error) as raised:
                    frame.set_crop_window(window)
                if message is not None:
                    self.assertEqual(str(raised.exception), message)
                self.assertEqual(frame.get_crop_window(), [8, 4, 40, 20])
        frame.reset_crop_window()
        self.assertFalse(frame.has_crop_window())
        self.assertEqual(frame.get_crop_window(), [0, 0, 63, 63])

    def test_input_metadata_and_parameters(self):
        names = [m["name"] for m in lwr.Frame.get_input_metadata()]
        self.assertIn("resolution", names)
        self.assertIn("camera", names)
        self.assertEqual(small_frame().get_parameters()["camera"], "camera")
        with self.assertRaises(TypeError):
            lwr.Frame("beauty", {"camera": None})

    def test_containers_are_the_frame_own(self):
        frame = small_frame()
        self.assertEqual(len(frame.post_processing_stages()), 0)
        frame.post_processing_stages().insert(lwr.PostProcessingStage("color_map_post_processing_stage", "stage", {}))
        self.assertEqual(len(frame.post_processing_stages()), 1)

    def test_frame_makes_aovs_of_its_own_from_a_container(self):
        container = lwr.AOVContainer()
        for model, params in (("albedo_aov", {"extra": "x"}), ("emission_aov", {})):
            container.insert(lwr.AOV(model, params))
        frame = lwr.Frame("beauty", {"camera": "camera", "resolution": "40 24", "tile_size": "16 16"}, container)
        aovs = frame.aovs()
        self.assertIs(type(aovs), lwr.AOVContainer)
        self.assertEqual([(a.get_model(), a.get_name(), a.get_parameters()) for a in aovs],
                         [(a.get_model(), a.get_name(), a.get_parameters()) for a in container])
        self.assertTrue(set(a.get_uid() for a in aovs).isdisjoint(a.get_uid() for a in container))
        self.assertEqual(len(container), 2)
        self.assertTrue(all(a.get_image() is None for a in container))

        for aov in aovs:
            with self.subTest(aov=aov.get_name()):
                image = aov.get_image()
                self.assertIs(type(image), lwr.Image)
                props = image.properties()
                self.assertEqual((props.m_canvas_width, props.m_canvas_height, props.m_tile_width, props.m_tile_height),
                                 (40, 24, 16, 16))
                self.assertEqual(props.m_channel_count, aov.get_channel_count())
                self.assertEqual(set(image.tile(2, 1).get_storage()), {0.0})

        # The frame's AOVs and their images go with the frame.
        image = aovs[0].get_image()
        del frame
        gc.collect()
        for stale in (lambda: len(aovs), image.properties):
            with self.assertRaises(RuntimeError):
                stale()
        self.assertEqual(len(container), 2)

    def test_a_frame_keeps_the_aovs_it_made(self):
        container = lwr.AOVContainer()
        container.insert(lwr.AOV("albedo_aov", {}))
        frame = lwr.Frame("beauty", {"camera": "camera", "resolution": "8 8", "tile_size": "8 8"}, container)
        message = ('The AOVs of frame "beauty" are made with it and stay as they are: '
                   'give the AOVs to lanterrow.Frame(name, params, aovs).')
        changes = [("insert", lambda aovs: aovs.insert(lwr.AOV("depth_aov", {}))),
                   ("remove", lambda aovs: aovs.remove(aovs[0])),
                   ("clear", lambda aovs: aovs.clear())]
        for name, change in changes:
            with self.subTest(change=name):
                with self.assertRaises(RuntimeError) as raised:
                    change(frame.aovs())
                self.assertEqual(str(raised.exception), message)
                self.assertEqual([a.get_model() for a in frame.aovs()], ["albedo_aov"])
        with tempfile.TemporaryDirectory() as directory:
            self.assertTrue(frame.write_aov_images(os.path.join(directory, "frame.exr")))
            frame.write_main_and_aov_images_to_multipart_exr(os.path.join(directory, "multipart.exr"))
            self.assertEqual(sorted(os.listdir(directory)), ["frame.albedo.exr", "multipart.exr"])

    def test_multipart_file_of_another_format_is_refused(self):
        container = lwr.AOVContainer()
        container.insert(lwr.AOV("albedo_aov", {}))
        frame = lwr.Frame("beauty", {"camera": "camera", "resolution": "8 8", "tile_size": "8 8"}, container)
        with tempfile.TemporaryDirectory() as directory:
            for name in ("multipart.tif", "multipart.png", "multipart"):
                with self.subTest(name=name):
                    path = os.path.join(directory, name)
                    with self.assertRaises(RuntimeError) as raised:
                        frame.write_main_and_aov_images_to_multipart_exr(path)
                    self.assertEqual(str(raised.exception),
                                     'cannot write %s: a multipart image file is an OpenEXR file, whose name ends with ".exr"' % path)
            self.assertEqual(os.listdir(directory), [])

    def test_frame_aovs_are_given_as_a_container(self):
        for aovs in ([lwr.AOV("albedo_aov", {})], None, lwr.PostProcessingStageContainer()):
            with self.subTest(aovs=aovs):
                with self.assertRaises(TypeError):
                    lwr.Frame("beauty", {}, aovs)
        frame = small_frame()
        self.assertEqual(len(frame.aovs()), 0)

    def test_writing_reports_failures(self):
        frame = small_frame()
        with tempfile.TemporaryDirectory() as directory:
            blocked = os.path.join(directory, "file")
            open(blocked, "w").close()
            self.assertTrue(frame.write_main_image(os.path.join(directory, "image.exr")))
            self.assertFalse(frame.write_main_image(os.path.join(blocked, "image.exr")))
            path = frame.archive(directory)
            self.assertEqual(os.path.dirname(path), directory)
            self.assertTrue(os.path.basename(path).startswith("autosave."))
            self.assertTrue(os.path.isfile(path))
            self.assertIsNone(frame.archive(blocked))
            with self.assertRaises(RuntimeError):
                frame.write_main_and_aov_images_to_multipart_exr(os.path.join(blocked, "m.exr"))


# Archives a large frame into the folder of its first argument over and over, until killed.
ARCHIVING = textwrap.dedent("""
    import sys
    import lanterrow as lwr
    frame = lwr.Frame("beauty", {"resolution": "1024 1024"})
    while True:
        frame.archive(sys.argv[1])
""")


def temporaries(directory):
    """The paths below the folder of the temporary files that image writers write."""
    return [os.path.join(root, name) for root, _, names in os.walk(directory) for name in names if ".tmp." in name]


class TestArchive(unittest.TestCase):
    def kill_while_archiving(self, directory, user=None):
        """Kills a process that archives into the folder while it writes an image: gives
        the temporary files it leaves."""
        keywords = {"preexec_fn": lambda: os.setuid(user)} if user is not None else {}
        before = set(temporaries(directory))
        for _ in range(20):
            child = subprocess.Popen([sys.executable, "-c", ARCHIVING, directory], stderr=subprocess.DEVNULL, **keywords)
            try:
                while not set(temporaries(directory)) - before:
                    self.assertIsNone(child.poll(), "the archiving process ended")
            finally:
                child.kill()
                child.wait()
            left = set(temporaries(directory)) - before
            if left:
                return left
        self.fail("no kill left a temporary file")

    def test_an_archive_removes_what_killed_archives_left_and_nothing_else(self):
        # A studio killed while it autosaves left its temporary image in the folder for
        # good. The next archive removes what archives killed there left, by the folders
        # they made as their own: the user's files and folders of such names, copies of
        # such a folder and another user's stay.
        others = os.getuid() == 0
        with tempfile.TemporaryDirectory() as directory:
            # Shared with another user, as an installation's folder may be.
            os.chmod(directory, 0o1777)
            killed = self.kill_while_archiving(directory)

            # Look-alikes of the user's, and a copy of the folder that the killed archive left.
            looks = [os.path.join(directory, "autosave.20261230.120000.000.0123abcd.tmp.exr"),
                     os.path.join(directory, ".autosave-0123abcd", "autosave.20261230.120000.000.exr")]
            for path in looks:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as file:
                    file.write(b"the user's")
            copied = os.path.join(directory, ".autosave-89abcdef")
            shutil.copytree(os.path.dirname(next(iter(killed))), copied)
            looks += [os.path.join(copied, name) for name in os.listdir(copied)]

            # Another user's archive leaves what this user's killed archive left, and this
            # user's leaves what another user's killed archive left.
            theirs = set()
            if others:
                subprocess.run([sys.executable, "-c", "import lanterrow as lwr, sys\n"
                                "assert lwr.Frame('beauty', {'resolution': '8 8'}).archive(sys.argv[1])", directory],
                               check=True, preexec_fn=lambda: os.setuid(65534), stderr=subprocess.DEVNULL)
                self.assertTrue(all(os.path.exists(path) for path in killed))
                theirs = self.kill_while_archiving(directory, 65534)

            path = small_frame().archive(directory)
            self.assertIsNotNone(path)
            self.assertEqual([path for path in killed if os.path.exists(path)], [])
            self.assertEqual([path for path in looks + list(theirs) if not os.path.exists(path)], [])
            self.assertEqual(sorted(set(temporaries(directory)) - set(looks)), sorted(theirs))
            finished = re.compile(r"^autosave\.\d{8}\.\d{6}\.\d{3}\.exr$")
            self.assertEqual(sorted(name for name in os.listdir(directory) if not finished.match(name)),
                             sorted(set(os.path.relpath(path, directory).split(os.sep)[0] for path in looks + list(theirs))),
                             os.listdir(directory))


class TestImage(unittest.TestCase):
    def test_canvas_properties(self):
        props = small_frame("100 50", "32 32").image().properties()
        self.assertEqual((props.m_canvas_width, props.m_canvas_height), (100, 50))
        self.assertEqual((props.m_tile_count_x, props.m_tile_count_y, props.m_tile_count), (4, 2, 8))
        self.assertEqual((props.m_channel_count, props.m_pixel_format, props.m_pixel_size), (4, lwr.PixelFormat.Float, 16))
        self.assertEqual(props.m_pixel_count, 5000)
        self.assertAlmostEqual(props.m_rcp_canvas_width, 0.01)
        self.assertEqual([props.get_tile_width(x) for x in range(4)], [32, 32, 32, 4])
        self.assertEqual([props.get_tile_height(y) for y in range(2)], [32, 18])

    def test_tile_storage_follows_the_pixel_format(self):
        cases = [(lwr.PixelFormat.UInt8, "B", 8), (lwr.PixelFormat.UInt16, "H", 8), (lwr.PixelFormat.UInt32, "I", 8),
                 (lwr.PixelFormat.Half, "B", 16), (lwr.PixelFormat.Float, "f", 8), (lwr.PixelFormat.Double, "d", 8)]
        for pixel_format, code, count in cases:
            with self.subTest(pixel_format=pixel_format):
                tile = lwr.Tile(2, 1, 4, pixel_format)
                self.assertEqual((tile.get_width(), tile.get_height(), tile.get_channel_count()), (2, 1, 4))
                self.assertEqual(tile.get_pixel_count(), 2)
                self.assertEqual(tile.get_pixel_format(), pixel_format)
                storage = tile.get_storage()
                self.assertEqual((storage.typecode, len(storage)), (code, count))
                self.assertEqual(storage.itemsize * len(storage), tile.get_size())
        with self.assertRaises(TypeError):
            lwr.Tile(2, 1, 4, 4)

    def test_tiles_are_indexed_inside_the_grid(self):
        image = small_frame("100 50", "32 32").image()
        self.assertEqual(image.tile(3, 1).get_width(), 4)
        self.assertEqual(image.tile(3, 1).get_height(), 18)
        for x, y in ((4, 0), (0, 2)):
            with self.subTest(x=x, y=y):
                with self.assertRaises(IndexError):
                    image.tile(x, y)

    def test_copies_are_independent(self):
        project = lwr.Project("p")
        project.set_frame(small_frame("4 4", "4 4"))
        image = project.get_frame().image()
        copies = [copy.copy(image), copy.deepcopy(image)]
        tiles = [copy.copy(image.tile(0, 0)), copy.deepcopy(image.tile(0, 0))]
        self.assertEqual(list(tiles[0].get_storage()), [0.0] * 64)

        # A replaced frame leaves the copies alone and ends the references into it.
        tile = image.tile(0, 0)
        project.set_frame(small_frame("8 8", "8 8"))
        for stale in (image.properties, tile.get_size):
            with self.subTest(call=stale):
                with self.assertRaises(RuntimeError):
                    stale()
        for c in copies:
            self.assertEqual(c.properties().m_canvas_width, 4)
            self.assertEqual(list(c.tile(0, 0).get_storage()), [0.0] * 64)
        for t in tiles:
            self.assertEqual(t.get_size(), 256)

    def test_parts_of_a_copy_keep_it_alive(self):
        image_copy = copy.copy(small_frame("4 4", "4 4").image())
        tile = image_copy.tile(0, 0)
        props = image_copy.properties()
        del image_copy
        gc.collect()
        self.assertEqual(tile.get_size(), 256)
        self.assertEqual(props.m_canvas_width, 4)


class TestProjectFrameAndDisplay(unittest.TestCase):
    def test_builtin_projects(self):
        cases = [(lwr.Project.create_cornell_box, "cornell_box"), (lwr.Project.create_default, "default")]
        for create, name in cases:
            with self.subTest(name=name):
                project = create()
                self.assertEqual(project.get_name(), name)
                self.assertEqual(project.get_frame().get_name(), "beauty")
                self.assertEqual(project.get_active_camera().get_name(), "camera")
                self.assertIsNone(project.get_display())

    def test_setters_take_ownership(self):
        project = lwr.Project("p")
        self.assertIsNone(project.get_frame())
        self.assertIsNone(project.get_active_camera())
        frame, display = small_frame(), lwr.Display("display", {"plugin_name": "none"})
        uids = frame.get_uid(), display.get_uid()
        project.set_frame(frame)
        project.set_display(display)
        for taken in (frame, display):
            with self.assertRaises(TypeError):
                taken.get_name()
        self.assertEqual((project.get_frame().get_uid(), project.get_display().get_uid()), uids)
        self.assertEqual(project.get_display().get_parameters(), {"plugin_name": "none"})
        scene = lwr.Scene()
        scene.cameras().insert(lwr.Camera("pinhole_camera", "camera", {}))
        project.set_scene(scene)
        self.assertEqual(project.get_active_camera().get_name(), "camera")

    def test_wrap_cpp_project_pointer_follows_live_projects_only(self):
        self.assertIsNone(lwr.Project._wrap_cpp_project_pointer(0))
        for address in (8, 2 ** 48):
            with self.subTest(address=address):
                with self.assertRaises(RuntimeError):
                    lwr.Project._wrap_cpp_project_pointer(address)
        with self.assertRaises(OverflowError):
            lwr.Project._wrap_cpp_project_pointer(-1)


if __name__ == "__main__":
    unittest.main()
