import ctypes
import os
import random
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

import lanterrow as lwr

SCHEMA = os.path.join(os.path.dirname(lwr.__file__), "..", "..", "..", "schemas", "project.xsd")


class RecordingTarget(lwr.ILogTarget):
    def __init__(self):
        lwr.ILogTarget.__init__(self)
        self.messages = []

    def write(self, category, file, line, header, message):
        self.messages.append((category, message))


def recorded(call):
    """Runs call with a recording target attached to the global logger; gives its result and the messages."""
    target = RecordingTarget()
    logger = lwr.global_logger()
    logger.add_target(target)
    try:
        result = call()
    finally:
        logger.remove_target(target)
    return result, target.messages


def silently(call):
    return recorded(call)[0]


class TestConfiguration(unittest.TestCase):
    def test_insert_path_texts(self):
        cases = [(True, True), (3, 3), (2.5, 2.5), (1e-7, 1e-07), (-(2 ** 31), -(2 ** 31)), ("text", "text"), (1e8, 1e8)]
        for value, expected in cases:
            with self.subTest(value=value):
                c = lwr.Configuration("c")
                c.insert_path("a.b", value)
                self.assertEqual(c.get_parameters(), {"a": {"b": expected}})
        c = lwr.Configuration("c", {"a": {"b": 1, "c": 2}})
        c.remove_path("a.b")
        c.remove_path("x.y")
        self.assertEqual(c.get_parameters(), {"a": {"c": 2}})

    def test_insert_path_refusals_leave_the_configuration_unchanged(self):
        for value, error in ((None, TypeError), (b"bytes", TypeError), ([1], TypeError), (2 ** 31, OverflowError)):
            with self.subTest(value=value):
                c = lwr.Configuration("c")
                with self.assertRaises(error):
                    c.insert_path("a", value)
                self.assertEqual(c.get_parameters(), {})

    def test_insert_path_refuses_paths_naming_no_value(self):
        for path in ("", ".", "..."):
            with self.subTest(path=path):
                c = lwr.Configuration("c", {"x": 1})
                with self.assertRaises(ValueError) as raised:
                    c.insert_path(path, 2)
                self.assertEqual(str(raised.exception), "invalid parameter path: " + path)
                c.remove_path(path)
                self.assertEqual(c.get_parameters(), {"x": 1})

    def test_base(self):
        c = lwr.Configuration("c", {"x": 1})
        self.assertIsNone(c.get_base())
        base = lwr.Configuration.create_base_final()
        c.set_base(base)
        self.assertEqual(c.get_base().get_name(), "base_final")
        inherited = c.get_inherited_parameters()
        self.assertEqual(inherited["x"], 1)
        self.assertGreater(len(inherited), 1)
        c.set_base(None)
        self.assertIsNone(c.get_base())
        self.assertEqual(lwr.Configuration.create_base_interactive().get_name(), "base_interactive")
        self.assertIsInstance(lwr.Configuration.get_metadata(), dict)

    def test_a_destroyed_base_raises_instead_of_being_followed(self):
        # A base the script made and dropped, and the project's own base taken out of its
        # container and dropped while "final" still names it.
        c = lwr.Configuration("c", {"x": 1})
        c.set_base(lwr.Configuration.create_base_final())
        project = lwr.Project.create_cornell_box()
        configurations = project.configurations()
        configurations.remove(configurations["base_final"])
        for name, config in (("c", c), ("final", configurations["final"])):
            for call in (config.get_base, config.get_inherited_parameters):
                with self.subTest(configuration=name, call=call.__name__):
                    with self.assertRaisesRegex(RuntimeError, 'base of configuration "%s" is gone' % name):
                        call()
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "box.lanterrow")
            with self.assertRaisesRegex(RuntimeError, 'base of configuration "final" is gone'):
                lwr.ProjectFileWriter().write(project, path)
            self.assertFalse(os.path.exists(path))
        configurations["final"].set_base(None)
        self.assertEqual(configurations["final"].get_inherited_parameters(), configurations["final"].get_parameters())


class TestProject(unittest.TestCase):
    def test_search_paths(self):
        p = lwr.Project("p")
        with self.assertRaises(TypeError) as raised:
            p.set_search_paths(["a", 3, "b"])
        self.assertEqual(str(raised.exception), "Incompatible type. Only strings accepted.")
        self.assertEqual(p.get_search_paths(), ["a"])
        p.set_search_paths([])
        self.assertEqual(p.get_search_paths(), [])
        self.assertEqual(p.qualify_path(filepath="/abs/file.png"), "/abs/file.png")

    def test_path_scene_and_configurations(self):
        p = lwr.Project("p")
        self.assertFalse(p.has_path())
        self.assertIsNone(p.get_path())
        p.set_path("/tmp/p.lanterrow")
        self.assertEqual(p.get_path(), "/tmp/p.lanterrow")
        self.assertIsNone(p.get_scene())
        scene = lwr.Scene()
        uid = scene.get_uid()
        p.set_scene(scene)
        with self.assertRaises(TypeError):
            scene.get_name()
        self.assertEqual(p.get_scene().get_uid(), uid)
        p.add_default_configurations()
        self.assertEqual(sorted(p.configurations().keys()), ["base_final", "base_interactive", "final", "interactive"])
        self.assertEqual(p.configurations()["final"].get_base().get_name(), "base_final")

    def test_references_end_with_the_project(self):
        p = lwr.Project("p")
        p.set_scene(lwr.Scene())
        scene = p.get_scene()
        configurations = p.configurations()
        del p
        for call in (scene.get_name, configurations.__len__):
            with self.subTest(call=call):
                with self.assertRaises(RuntimeError):
                    call()

    def test_each_way_to_make_a_project_holds_the_entities_its_docstring_names(self):
        # What a script adds beside them must not take their names: the docstring quotes
        # the name of every assembly, assembly instance, camera, frame and configuration
        # that the new project holds, and names its frame's size.
        def held_names(project):
            names = set(project.configurations().keys())
            if project.get_frame() is not None:
                names.add(project.get_frame().get_name())
            scene = project.get_scene()
            if scene is not None:
                names.update(scene.assemblies().keys())
                names.update(scene.assembly_instances().keys())
                names.update(camera.get_name() for camera in scene.cameras())
            return names

        cases = [(lwr.Project.create_default, lwr.Project.create_default),
                 (lwr.Project.create_cornell_box, lwr.Project.create_cornell_box),
                 (lambda: lwr.Project("p"), lwr.Project.__init__)]
        for make, documented in cases:
            with self.subTest(documented=documented.__name__):
                project = make()
                text = documented.__doc__
                quoted = set(re.findall(r'"(\w+)"', text)) - {project.get_name()}
                self.assertEqual(quoted, held_names(project), text)
                size = re.search(r"(\d+) x (\d+) frame", text)
                if project.get_frame() is None:
                    self.assertIsNone(size, text)
                else:
                    resolution = project.get_frame().get_parameters()["resolution"]
                    self.assertEqual((resolution[0], resolution[1]), tuple(float(n) for n in size.groups()))
        default = lwr.Project.create_default()
        assembly = default.get_scene().assemblies()["assembly"]
        for kind in ("assemblies", "assembly_instances", "bsdfs", "colors", "edfs", "lights", "materials",
                     "object_instances", "objects", "shader_groups", "surface_shaders", "textures"):
            self.assertEqual(len(getattr(assembly, kind)()), 0, kind)

    def test_registrars_find_what_the_constructors_know(self):
        p = lwr.Project("p")
        registrar = p.get_bsdf_factory_registrar()
        self.assertIsNone(registrar.lookup("no_such_model"))
        first, second = registrar.lookup("lambertian_brdf"), registrar.lookup("lambertian_brdf")
        self.assertIsNot(first, second)
        bsdf = first.create("b", {"reflectance": 0.5})
        self.assertIs(type(bsdf), lwr.BSDF)
        self.assertEqual(bsdf.get_model(), "lambertian_brdf")
        self.assertIs(type(p.get_object_factory_registrar().lookup("mesh_object").create("m", {})), lwr.MeshObject)


    def test_every_registrar_knows_the_models_of_its_kind(self):
        p = lwr.Project("p")
        kinds = [("aov", lwr.AOV, lwr.IAOVFactory), ("texture", lwr.Texture, lwr.ITextureFactory),
                 ("environment_shader", lwr.EnvironmentShader, lwr.IEnvironmentShaderFactory),
                 ("environment_edf", lwr.EnvironmentEDF, lwr.IEnvironmentEDFFactory),
                 ("bsdf", lwr.BSDF, lwr.IBSDFFactory), ("camera", lwr.Camera, lwr.ICameraFactory),
                 ("light", lwr.Light, lwr.ILightFactory), ("edf", lwr.EDF, lwr.IEDFFactory)]
        for kind, cls, factory_class in kinds:
            with self.subTest(kind=kind):
                registrar = getattr(p, "get_%s_factory_registrar" % kind)()
                models = cls.get_model_metadata()
                self.assertGreater(len(models), 0)
                for model in models:
                    self.assertIs(type(registrar.lookup(model)), factory_class, model)
                self.assertIsNone(registrar.lookup("no_such_model"))

class TestProjectFiles(unittest.TestCase):
    def test_failed_load_returns_none_and_logs_through_python_targets(self):
        reader = lwr.ProjectFileReader()
        cases = [
            lambda: reader.read("/nonexistent/missing.lanterrow", None),
            lambda: reader.read("/nonexistent/missing.lanterrow", None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation),
            lambda: reader.load_builtin("no_such_project"),
        ]
        for call in cases:
            with self.subTest(call=call):
                result, messages = recorded(call)
                self.assertIsNone(result)
                self.assertTrue(any(category == lwr.LogMessageCategory.Error for category, _ in messages), messages)

    def test_a_script_reads_a_project_file_with_its_schema_or_with_validation_omitted(self):
        reader = lwr.ProjectFileReader()
        omit = lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "box.lanterrow")
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(reader.load_builtin("cornell_box"), path)))
            self.assertIsNotNone(silently(lambda: reader.read(path, SCHEMA)))
            self.assertIsNotNone(silently(lambda: reader.read(path, None, omit)))
            result, messages = recorded(lambda: reader.read(path, None))
            self.assertIsNone(result)
            self.assertTrue(any("no schema filepath provided" in message for _, message in messages), messages)
        # The way that works is the one the documentation shows.
        self.assertNotIn("None: no schema", lwr.ProjectFileReader.read.__doc__)
        self.assertIn("read(project_path, None, ProjectFileReaderOptions.OmitProjectSchemaValidation)",
                      lwr.ProjectFileReader.read.__doc__)

    def test_a_scene_reaching_far_from_the_origin_is_written_and_read_back_logging_its_bounding_box(self):
        # The log line of the bounding box prints every digit of the box, and never fails the read.
        for offset in (1.9e19, -1e25, 3e38):
            for filename in ("far.lanterrow", "far.lanterrowz"):
                with self.subTest(offset=offset, filename=filename), tempfile.TemporaryDirectory() as directory:
                    project = lwr.Project.create_cornell_box()
                    instance = project.get_scene().assembly_instances()["assembly_inst"]
                    instance.transform_sequence().set_transform(0.0, lwr.Transformd(lwr.Matrix4d.make_translation(lwr.Vector3d(offset, 0, 0))))
                    path = os.path.join(directory, filename)
                    self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, path)))
                    read, messages = recorded(lambda: lwr.ProjectFileReader().read(path, SCHEMA))
                    self.assertIsNotNone(read, messages)
                    self.assertEqual([m for c, m in messages if c == lwr.LogMessageCategory.Error], [])
                    boxes = [m for _, m in messages if m.startswith("scene bounding box: (")]
                    self.assertEqual(len(boxes), 1, messages)
                    low_x = float(boxes[0][len("scene bounding box: ("):].split(",")[0])
                    self.assertAlmostEqual(low_x / offset, 1.0, delta=1e-6)
                    self.assertAlmostEqual(read.get_scene().compute_bbox().min[0] / offset, 1.0, delta=1e-6)

    def test_read_options_must_be_the_enumeration(self):
        with self.assertRaises(TypeError):
            lwr.ProjectFileReader().read("/nonexistent/missing.lanterrow", None, 8)

    def test_write_reports_its_result(self):
        p = lwr.Project("p")
        p.set_scene(lwr.Scene())
        p.add_default_configurations()
        p.get_scene().assemblies().insert(lwr.Assembly("a"))
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "p.lanterrow")
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(p, path, lwr.ProjectFileWriterOptions.OmitHeaderComment)))
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(p, path, 0, "a comment")))
            with open(path, encoding="utf-8") as f:
                self.assertIn("a comment", f.read())
            self.assertFalse(silently(lambda: lwr.ProjectFileWriter().write(p, os.path.join(directory, "missing", "p.lanterrow"))))

    def test_a_frame_made_in_a_script_with_files_outside_the_folder_saves_and_opens_again_with_them_unchanged(self):
        # Plain or packed alike.
        parameters = {"camera": "camera", "resolution": "4 4", "output_filename": "/renders/shot/beauty.exr",
                      "checkpoint_create": "true", "checkpoint_create_path": "../shot/beauty.checkpoint.exr",
                      "checkpoint_resume": "true", "checkpoint_resume_path": "/renders/shot/beauty.checkpoint.exr"}
        aovs = lwr.AOVContainer()
        aovs.insert(lwr.AOV("depth_aov", {"output_filename": "../shot/depth.exr"}))
        project = lwr.Project("project")
        project.set_scene(lwr.Scene())
        project.add_default_configurations()
        project.get_scene().cameras().insert(lwr.Camera("pinhole_camera", "camera", {}))
        project.set_frame(silently(lambda: lwr.Frame("beauty", parameters, aovs)))

        def frame_names(frame):
            return frame.get_parameters(), [aov.get_parameters() for aov in frame.aovs()]

        for extension in [".lanterrow", ".lanterrowz"]:
            with tempfile.TemporaryDirectory() as directory:
                written = project
                for name in ["first", "second"]:
                    with self.subTest(save=name + extension):
                        path = os.path.join(directory, name + extension)
                        self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(written, path)))
                        read, messages = recorded(lambda: lwr.ProjectFileReader().read(path, SCHEMA))
                        self.assertIsNotNone(read, messages)
                        self.assertEqual([m for m in messages if m[0] in ("Warning", "Error")], [])
                        self.assertEqual(frame_names(read.get_frame()), frame_names(project.get_frame()))
                        if extension == ".lanterrowz":
                            with zipfile.ZipFile(path) as archive:
                                text = archive.read(name + ".lanterrow").decode("utf-8")
                        else:
                            with open(path, encoding="utf-8") as f:
                                text = f.read()
                        for value in ["/renders/shot/beauty.exr", "../shot/beauty.checkpoint.exr",
                                      "/renders/shot/beauty.checkpoint.exr", "../shot/depth.exr"]:
                            self.assertIn('value="%s"' % value, text)
                        written = read


    def test_write_refuses_configurations_the_reader_would_refuse_and_keeps_the_file(self):
        # Each change gives what it keeps alive; None for the message: written and read back
        # with "final" based on the base named.
        def rename(name, new_name):
            return lambda c: c[name].set_name(new_name)

        def remove_final_rename_interactive(c):
            final = c.remove(c["final"])
            c["interactive"].set_name("final")
            return final

        def base_final_on(make_base):
            def change(c):
                base = make_base(c)
                c["final"].set_base(base)
                return base
            return change

        def custom_removed(c):
            c.insert(lwr.Configuration("custom"))
            c["final"].set_base(c["custom"])
            return c.remove(c["custom"])

        def custom_over_base_interactive(c):
            c.insert(lwr.Configuration("custom"))
            c["custom"].set_base(c["base_interactive"])
            c["final"].set_base(c["custom"])

        missing_final = 'the project must define a "final" configuration'
        not_held = 'configuration "final" is based on a configuration "%s" that the project does not hold, which the reader refuses'
        cases = [
            ("final renamed", rename("final", "final2"), missing_final),
            ("final removed", lambda c: c.remove(c["final"]), missing_final),
            ("interactive renamed final", remove_final_rename_interactive, 'the project must define an "interactive" configuration'),
            ("final based on a configuration of the script", base_final_on(lambda c: lwr.Configuration("mine")), not_held % "mine"),
            ("final based on a configuration taken out", custom_removed, not_held % "custom"),
            ("unchanged", lambda c: None, "base_final"),
            ("final based on custom", custom_over_base_interactive, "custom"),
            ("base_final taken out", lambda c: c.remove(c["base_final"]), "base_final"),
            ("final based on a base_interactive of the script", base_final_on(lambda c: lwr.Configuration.create_base_interactive()),
             "base_interactive"),
        ]
        reader = lwr.ProjectFileReader()
        for label, change, expected in cases:
            for filename in ("box.lanterrow", "box.lanterrowz"):
                with self.subTest(case=label, filename=filename), tempfile.TemporaryDirectory() as directory:
                    path = os.path.join(directory, filename)
                    project = lwr.Project.create_cornell_box()
                    self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, path)))
                    previous = tree(directory)
                    kept = change(project.configurations())
                    written, messages = recorded(lambda: lwr.ProjectFileWriter().write(project, path))
                    if expected.startswith(("the ", "configuration ")):
                        self.assertFalse(written)
                        self.assertIn((lwr.LogMessageCategory.Error, "failed to write project file %s: %s." % (path, expected)), messages)
                        self.assertEqual(tree(directory), previous)
                    else:
                        self.assertTrue(written, messages)
                        if filename.endswith(".lanterrow"):
                            read = silently(lambda: reader.read(path, SCHEMA))
                            self.assertEqual(read.configurations()["final"].get_base().get_name(), expected)
                    del kept

    def assert_write_refused_or_read_back(self, project, path, entity, expected, previous):
        """Writes the project: refused, for an expected refusal of the entity, the folder
        as it was before; else written, and read back (returned)."""
        written, messages = recorded(lambda: lwr.ProjectFileWriter().write(project, path))
        if expected is not None:
            self.assertFalse(written)
            refusal = "failed to write project file %s: %s holds what the reader refuses: %s" % (path, entity, expected)
            self.assertTrue(any(c == lwr.LogMessageCategory.Error and m.startswith(refusal) for c, m in messages), messages)
            self.assertEqual(tree(os.path.dirname(path)), previous)
            return None
        self.assertTrue(written, messages)
        read, messages = recorded(lambda: lwr.ProjectFileReader().read(path, SCHEMA))
        self.assertIsNotNone(read, messages)
        return read

    def test_write_refuses_a_frame_or_color_the_reader_would_refuse_and_keeps_the_file(self):
        # The parameters changed, of the frame or of the colour "red", and the start of the
        # reader's refusal; None: written and read back.
        def change_frame(project, changes):
            params = project.get_frame().get_parameters()
            params.update(changes)
            project.set_frame(silently(lambda: lwr.Frame("beauty", params)))

        def change_red(project, changes):
            colors = project.get_scene().assemblies().get_by_name("assembly").colors()
            red = colors.get_by_name("red")
            params = red.get_parameters()
            params.update(changes)
            values = red.get_values()
            colors.remove(red)
            colors.insert(silently(lambda: lwr.ColorEntity("red", params, values)))

        not_exr = 'checkpoint file must be an ".exr" file, disabling checkpoint %s'
        cases = [
            ('frame "/beauty"', change_frame, {"checkpoint_create": "true"}, 'required parameter "output_path" not found'),
            ('frame "/beauty"', change_frame, {"checkpoint_resume": "true"}, 'required parameter "output_path" not found'),
            ('frame "/beauty"', change_frame, {"checkpoint_create": "true", "checkpoint_create_path": "box.png"}, not_exr % "creation"),
            ('frame "/beauty"', change_frame, {"checkpoint_resume": "true", "checkpoint_resume_path": "box.png"}, not_exr % "resuming"),
            ('frame "/beauty"', change_frame, {"resolution": "0 0"}, 'invalid value "0 0" for parameter "resolution"'),
            ('frame "/beauty"', change_frame, {"resolution": "-4 4"}, 'invalid value "-4 4" for parameter "resolution"'),
            ('frame "/beauty"', change_frame, {"resolution": "four four"}, 'invalid value "four four" for parameter "resolution"'),
            ('frame "/beauty"', change_frame, {"tile_size": "0 0"}, 'invalid value "0 0" for parameter "tile_size"'),
            ('frame "/beauty"', change_frame, {"filter": "mitchell"}, 'invalid value "mitchell" for parameter "filter"'),
            ('frame "/beauty"', change_frame, {"denoiser": "maybe"}, 'invalid value "maybe" for parameter "denoiser"'),
            ('frame "/beauty"', change_frame, {"crop_window": "600 600 700 700"}, 'invalid value "600 600 700 700" for parameter "crop_window"'),
            ('frame "/beauty"', change_frame, {"crop_window": "a b c d"}, 'invalid value "a b c d" for parameter "crop_window"'),
            ('frame "/beauty"', change_frame, {"noise_seed": "seed"}, 'invalid value "seed" for parameter "noise_seed"'),
            ('color "/scene/assembly/red"', change_red, {"color_space": "cmyk"},
             'while defining color "red": invalid value "cmyk" for parameter "color_space"'),
            ('color "/scene/assembly/red"', change_red, {"wavelength_range": "700 400"},
             'while defining color "red": invalid value "700.000000 400.000000" for parameter "wavelength_range"'),
            ('color "/scene/assembly/red"', change_red, {"multiplier": "bright"}, 'invalid value "bright" for parameter "multiplier"'),
            ('frame "/beauty"', change_frame, {"resolution": "8 6", "tile_size": "4 4", "crop_window": "1 1 6 4",
                                               "filter": "box", "denoiser": "write_outputs", "noise_seed": "7",
                                               "checkpoint_create": "true", "checkpoint_create_path": "box.exr"}, None),
            ('color "/scene/assembly/red"', change_red, {"color_space": "linear_rgb"},
             'while defining color "red": 1 or 3 values required for "linear_rgb" color space, got 76'),
            ('color "/scene/assembly/red"', change_red, {"multiplier": "0.1"}, None),
        ]
        for entity, change, changes, expected in cases:
            for filename in ("box.lanterrow", "box.lanterrowz"):
                with self.subTest(entity=entity, changes=changes, filename=filename), tempfile.TemporaryDirectory() as directory:
                    path = os.path.join(directory, filename)
                    project = lwr.Project.create_cornell_box()
                    self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, path)))
                    previous = tree(directory)
                    change(project, changes)
                    self.assert_write_refused_or_read_back(project, path, entity, expected, previous)

    def test_write_refuses_what_the_reader_refuses_of_any_entity_and_keeps_the_file(self):
        # The cornell box with a texture "tex" of "tex.ppm" and its instance "tex_inst";
        # a change of an entity, the refused entity and the start of the reader's refusal;
        # None: written and read back.
        nan, inf = float("nan"), float("inf")

        def assembly(project):
            return project.get_scene().assemblies().get_by_name("assembly")

        def red_values(value):
            def change(project):
                colors = assembly(project).colors()
                red = colors.get_by_name("red")
                params, values = red.get_parameters(), red.get_values()
                values[3] = value
                colors.remove(red)
                colors.insert(silently(lambda: lwr.ColorEntity("red", params, values)))
            return change

        def set_params(get_entity, changes):
            def change(project):
                entity = get_entity(project)
                params = entity.get_parameters()
                params.update(changes)
                entity.set_parameters(params)
            return change

        def texture(project):
            return assembly(project).textures().get_by_name("tex")

        def texture_instance(project):
            return assembly(project).texture_instances().get_by_name("tex_inst")

        def floor_instance(project):
            return assembly(project).object_instances().get_by_name("floor_inst")

        def frame(project):
            return project.get_frame()

        def floor(project):
            return assembly(project).objects().get_by_name("floor")

        def generated_curves(params):
            return lambda project: assembly(project).objects().insert(lwr.Object("curve_object", "hair", params))

        def matrix_holding(value):
            m = [1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0]
            m[5] = value
            return lwr.Matrix4d(m)

        def instance_of_floor(value):
            def change(project):
                transform = lwr.Transformd(matrix_holding(value))
                assembly(project).object_instances().insert(lwr.ObjectInstance("odd_inst", {}, "floor", transform, {}))
            return change

        def placed_assembly(value):
            def change(project):
                instance = project.get_scene().assembly_instances().get_by_name("assembly_inst")
                instance.transform_sequence().set_transform(0.0, lwr.Transformd(matrix_holding(value)))
            return change

        def aovs_with_denoiser(count):
            def change(project):
                aovs = lwr.AOVContainer()
                for model in AOV_MODELS[:count]:
                    aovs.insert(lwr.AOV(model, {}))
                params = project.get_frame().get_parameters()
                params["denoiser"] = "on"
                project.set_frame(silently(lambda: lwr.Frame("beauty", params, aovs)))
            return change

        def good_values(project):
            red_values(0.25)(project)
            set_params(texture, {"color_space": "srgb", "max_tile_size": "65536"})(project)
            set_params(texture_instance, {"addressing_mode": "clamp", "filtering_mode": "nearest", "alpha_mode": "luminance"})(project)
            set_params(floor_instance, {"ray_bias_method": "normal", "visibility": {"camera": "false"}})(project)
            instance_of_floor(3.0)(project)
            aovs_with_denoiser(15)(project)
            set_params(frame, {"reference_image": "ref512.ppm"})(project)
            set_params(floor, {"ignore_vertex_normals": "true"})(project)
            generated_curves({"filepath": "builtin:furryball", "curves": "4", "root_width": "0.01", "presplits": "1"})(project)

        red = 'color "/scene/assembly/red"'
        not_finite = 'while defining color "red": value 3 of "color" is %s, which is not a finite number'
        texture_name, instance_name = 'texture "/scene/assembly/tex"', 'texture instance "/scene/assembly/tex_inst"'
        floor_name, frame_name = 'object instance "/scene/assembly/floor_inst"', 'frame "/beauty"'
        refused = 'while defining %s "%s": invalid value "%s" for parameter "%s"'
        cases = [
            (red, red_values(nan), not_finite % "nan"),
            (red, red_values(inf), not_finite % "inf"),
            (red, red_values(1e39), not_finite % "inf"),
            ('object instance "/scene/assembly/odd_inst"', instance_of_floor(nan),
             "its transform: the transformation matrix holds nan, which is not a finite number"),
            ('assembly instance "/scene/assembly_inst"', placed_assembly(inf),
             "its transform: the transformation matrix holds inf, which is not a finite number"),
            (texture_name, set_params(texture, {"color_space": "cmyk"}), refused % ("texture", "/tex", "cmyk", "color_space")),
            (texture_name, set_params(texture, {"max_tile_size": "-1"}), 'invalid value "-1" for parameter "max_tile_size"'),
            (instance_name, set_params(texture_instance, {"addressing_mode": "mirror"}),
             refused % ("texture instance", "/tex_inst", "mirror", "addressing_mode")),
            (instance_name, set_params(texture_instance, {"filtering_mode": "cubic"}),
             refused % ("texture instance", "/tex_inst", "cubic", "filtering_mode")),
            (instance_name, set_params(texture_instance, {"alpha_mode": "green"}),
             refused % ("texture instance", "/tex_inst", "green", "alpha_mode")),
            (floor_name, set_params(floor_instance, {"ray_bias_method": "far"}),
             refused % ("object instance", "/floor_inst", "far", "ray_bias_method")),
            (floor_name, set_params(floor_instance, {"visibility": {"camera": "maybe"}}),
             refused % ("object instance", "/floor_inst", "maybe", "camera")),
            (frame_name, set_params(frame, {"reference_image": "missing.ppm"}),
             'failed to load reference image missing.ppm of parameter "reference_image"'),
            (frame_name, set_params(frame, {"reference_image": "ref2.ppm"}),
             'the reference image ref2.ppm of parameter "reference_image" is 2 x 2 pixels, the frame 512 x 512'),
            (frame_name, aovs_with_denoiser(16),
             'frame "/beauty" has 16 aovs, the most a frame can have with denoising; denoising is off'),
            ('object "/scene/assembly/floor"', set_params(floor, {"ignore_vertex_normals": "maybe"}),
             'invalid value "maybe" for parameter "ignore_vertex_normals"'),
            ('object "/scene/assembly/hair"', generated_curves({"filepath": "builtin:hairball", "width": "nan"}),
             'invalid value "nan" for parameter "width"'),
            ('object "/scene/assembly/hair"', generated_curves({"filepath": "builtin:furryball", "presplits": "-1"}),
             'invalid value "-1" for parameter "presplits"'),
            (None, good_values, None),
        ]
        for entity, change, expected in cases:
            for filename in ("box.lanterrow", "box.lanterrowz"):
                with self.subTest(entity=entity, expected=expected, filename=filename), tempfile.TemporaryDirectory() as directory:
                    # Noise, which packs at no high ratio.
                    for name, size in (("tex.ppm", 2), ("ref2.ppm", 2), ("ref512.ppm", 512)):
                        with open(os.path.join(directory, name), "wb") as f:
                            f.write(b"P6\n%d %d\n255\n" % (size, size) + random.Random(size).randbytes(3 * size * size))
                    path = os.path.join(directory, filename)
                    project = lwr.Project.create_cornell_box()
                    assembly(project).textures().insert(
                        lwr.Texture("disk_texture_2d", "tex", {"filename": "tex.ppm"}, [directory]))
                    assembly(project).texture_instances().insert(
                        lwr.TextureInstance("tex_inst", {}, "tex", lwr.Transformf.identity()))
                    # A plain write makes the folder the root of the project's search paths.
                    for written_path in {os.path.join(directory, "box.lanterrow"), path}:
                        self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, written_path)))
                    previous = tree(directory)
                    silently(lambda: change(project))
                    read = self.assert_write_refused_or_read_back(project, path, entity, expected, previous)
                    if read is not None:
                        self.assertEqual(read.get_frame().get_parameters()["reference_image"], "ref512.ppm")
                        read_assembly = assembly(read)
                        self.assertEqual(read_assembly.texture_instances().get_by_name("tex_inst").get_parameters()["alpha_mode"], "luminance")
                        self.assertEqual(read_assembly.colors().get_by_name("red").get_values()[3], 0.25)
                        self.assertEqual(len(read.get_frame().aovs()), 15)

    def test_a_frame_whose_images_exceed_the_memory_is_written_and_read_with_a_warning_and_only_a_render_refuses_it(self):
        # One row more than this machine's memory holds at 16 bytes per pixel: the file is
        # valid on a larger one.
        with open("/proc/meminfo") as f:
            memory = 1024 * int(next(line.split()[1] for line in f if line.startswith("MemTotal:")))
        resolution = "65536 %d" % (memory // (16 * 65536) + 1)
        excess = 'frame "beauty" of resolution %s needs more memory for its 1 image than the ' % resolution.replace(" ", " x ")
        for filename in ("box.lanterrow", "box.lanterrowz"):
            with self.subTest(filename=filename), tempfile.TemporaryDirectory() as directory:
                path = os.path.join(directory, filename)
                project = lwr.Project.create_cornell_box()
                params = project.get_frame().get_parameters()
                params["resolution"] = resolution
                project.get_frame().set_parameters(params)
                written, messages = recorded(lambda: lwr.ProjectFileWriter().write(project, path))
                self.assertTrue(written, messages)

                read, messages = recorded(lambda: lwr.ProjectFileReader().read(path, SCHEMA))
                self.assertIsNotNone(read, messages)
                self.assertEqual(str(read.get_frame().get_parameters()["resolution"]), resolution)
                self.assertTrue(any(c == lwr.LogMessageCategory.Warning and m.startswith(excess) and
                                    m.endswith("of physical memory of this machine; rendering it will be refused.")
                                    for c, m in messages), messages)

                renderer = lwr.MasterRenderer(read, read.configurations()["final"].get_inherited_parameters(), [])
                rendered, messages = recorded(lambda: renderer.render(lwr.DefaultRendererController()))
                self.assertFalse(rendered)
                self.assertTrue(any(c == lwr.LogMessageCategory.Error and m.startswith(excess) and m.endswith("; nothing was rendered.")
                                    for c, m in messages), messages)


# The built-in AOV models that a frame may hold sixteen of.
AOV_MODELS = ["albedo_aov", "depth_aov", "diffuse_aov", "direct_diffuse_aov", "direct_glossy_aov", "emission_aov",
              "glossy_aov", "indirect_diffuse_aov", "indirect_glossy_aov", "invalid_samples_aov", "normal_aov",
              "pixel_sample_count_aov", "pixel_time_aov", "pixel_variation_aov", "position_aov", "uv_aov"]


# A project of version 0 or 1 (its frame's resolution tells which): count generated meshes
# whose first vertex lies at x = version, and a mesh file outside its folder, named by an
# absolute path, whose first vertex does too. Run by the tests and by the saves they kill.
PROJECT_SOURCE = r"""
import os
import lanterrow as lwr

def make_project(version, count, outside):
    project = lwr.Project("project")
    project.set_scene(lwr.Scene())
    project.add_default_configurations()
    project.get_scene().cameras().insert(lwr.Camera("pinhole_camera", "camera", {}))
    project.set_frame(lwr.Frame("beauty", {"camera": "camera", "resolution": "5 5" if version else "4 4"}))
    assembly = lwr.Assembly("assembly")
    for i in range(count):
        mesh = lwr.MeshObject("m%d" % i, {})
        for vertex in ((version, 0, 0), (1, 0, 0), (0, 1, 0)):
            mesh.push_vertex(lwr.Vector3f(*vertex))
        mesh.push_material_slot("default")
        mesh.push_triangle(lwr.Triangle(0, 1, 2, 0))
        assembly.objects().insert(mesh)
    mesh_file = os.path.join(outside, "outside%d.obj" % version)
    with open(mesh_file, "w") as f:
        f.write("o tri\nv %d 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n" % version)
    assembly.objects().insert(lwr.MeshObject("outside", {"filename": mesh_file}))
    project.get_scene().assemblies().insert(assembly)
    return project
"""
exec(PROJECT_SOURCE)

# Builds the project of version 1, says so, and saves it when told to.
SAVE_SOURCE = PROJECT_SOURCE + r"""
import sys
path, count, outside, options = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
project = make_project(1, count, outside)
sys.stdout.write("ready\n")
sys.stdout.flush()
sys.stdin.readline()
sys.exit(0 if lwr.ProjectFileWriter().write(project, path, options) else 1)
"""


# Saves version 1 with 20 meshes; once the first file of geometry is staged, gives its path
# and waits for a line before the save goes on; then tells whether the save succeeded.
SAVE_PAUSED_SOURCE = PROJECT_SOURCE + r"""
import sys
path, outside = sys.argv[1], sys.argv[2]

class Pause(lwr.ILogTarget):
    def __init__(self):
        lwr.ILogTarget.__init__(self)
        self.paused = False

    def write(self, category, file, line, header, message):
        staged = message.find(".unfinished-save/files/")
        if not self.paused and message.startswith("wrote ") and staged >= 0:
            self.paused = True
            sys.stdout.write(message[message.index(" file ") + 6:message.index(" ", staged)] + "\n")
            sys.stdout.flush()
            sys.stdin.readline()

project = make_project(1, 20, outside)
pause = Pause()
lwr.global_logger().add_target(pause)
written = lwr.ProjectFileWriter().write(project, path)
lwr.global_logger().remove_target(pause)
sys.stdout.write("written %s\n" % written)
"""


class FileAccessAs:
    """While it lives, the thread reaches files as the user and the group (setfsuid and
    setfsgid change the calling thread alone), without the privileges of root."""
    libc = ctypes.CDLL(None, use_errno=True)

    def __init__(self, user, group):
        self.user, self.group = user, group

    def __enter__(self):
        self.saved_group = self.libc.setfsgid(self.group)
        self.saved_user = self.libc.setfsuid(self.user)

    def __exit__(self, *exception):
        self.libc.setfsuid(self.saved_user)
        self.libc.setfsgid(self.saved_group)


def tree(directory, skip=()):
    """Every file, link and folder below the directory, links not followed, by relative
    path, leaving out the entries of the directory that skip names."""
    entries = {}
    for root, folders, files in os.walk(directory):
        for name in folders + files:
            full = os.path.join(root, name)
            relative = os.path.relpath(full, directory)
            if relative.split(os.sep)[0] in skip:
                continue
            mode = os.lstat(full).st_mode
            if stat.S_ISLNK(mode):
                entries[relative] = "-> " + os.readlink(full)
            elif stat.S_ISREG(mode):
                with open(full, "rb") as f:
                    entries[relative] = f.read()
            else:
                entries[relative] = stat.S_IFMT(mode)
    return entries


def staging_folders(directory):
    return [name for name in os.listdir(directory) if name.endswith(".unfinished-save")]


def opened_version(path):
    """The version of the project file and the set of the versions of its meshes, or None
    when it does not open."""
    project = silently(lambda: lwr.ProjectFileReader().read(path, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation))
    if project is None:
        return None
    version = 1 if str(project.get_frame().get_parameters()["resolution"]) == "5 5" else 0
    objects = project.get_scene().assemblies().get_by_name("assembly").objects()
    return version, set(round(o.get_vertex(0)[0]) for o in objects)


class TestSaves(unittest.TestCase):
    COUNT = 1000

    @staticmethod
    def kill_moments(directory, path):
        """The moments at which the save is killed, each a test of the directory: when the
        save's folder appears, when half its files are written, when the project file is
        replaced; and never."""
        def staged_file_count():
            return sum(len(files) for folder in staging_folders(directory)
                       for _, _, files in os.walk(os.path.join(directory, folder)))

        inode = os.stat(path).st_ino

        def replaced():
            try:
                return os.stat(path).st_ino != inode
            except FileNotFoundError:
                return False

        return [("the folder of the save appears", lambda: bool(staging_folders(directory))),
                ("half the files are staged", lambda: staged_file_count() >= TestSaves.COUNT // 2),
                ("the project file is replaced", replaced),
                ("never", None)]

    @staticmethod
    def save_killed(path, outside, options, moment):
        """Saves version 1 in a child process killed at the moment; True when the kill came
        before the save ended."""
        with subprocess.Popen(
                [sys.executable, "-c", SAVE_SOURCE, path, str(TestSaves.COUNT), outside, str(int(options))],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as child:
            assert child.stdout.readline() == "ready\n"
            child.stdin.write("go\n")
            child.stdin.flush()
            if moment is None:
                assert child.wait(timeout=600) == 0
                return False
            while child.poll() is None and not moment():
                time.sleep(0.0002)
            killed = child.poll() is None
            child.send_signal(signal.SIGKILL)
            child.wait()
            return killed

    def test_a_save_killed_at_any_moment_leaves_a_whole_version_that_opens_as_it_is_until_the_next_save(self):
        options = lwr.ProjectFileWriterOptions
        cases = [("project.lanterrow", options.Defaults), ("project.lanterrow", options.OmitHeaderComment),
                 ("project.lanterrow", options.CopyAllAssets), ("project.lanterrow", options.OmitHandlingAssetFiles),
                 ("project.lanterrow", options.OmitWritingGeometryFiles), ("project.lanterrowz", options.Defaults)]
        with tempfile.TemporaryDirectory() as base:
            outside = os.path.join(base, "outside")
            template = os.path.join(base, "template")
            directory = os.path.join(base, "project")
            os.makedirs(outside)
            for filename, option in cases:
                path = os.path.join(directory, filename)
                unpacked = (os.path.splitext(filename)[0] + ".unpacked",)
                # A save that omits the geometry files names those of the old version.
                omits_geometry = int(option) & int(options.OmitWritingGeometryFiles) != 0
                new_version = (1, {0, 1}) if omits_geometry else (1, {1})
                shutil.rmtree(template, ignore_errors=True)
                os.makedirs(template)
                self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(
                    make_project(0, self.COUNT, outside), os.path.join(template, filename),
                    options.Defaults if omits_geometry else option)))
                old_tree = tree(template)
                kills = 0
                for label, _ in self.kill_moments(template, os.path.join(template, filename)):
                    with self.subTest(filename=filename, option=option, killed_when=label):
                        shutil.rmtree(directory, ignore_errors=True)
                        shutil.copytree(template, directory, symlinks=True)
                        kills += self.save_killed(path, outside, option, dict(self.kill_moments(directory, path))[label])

                        # Nothing beside the old project file changed; what opens is whole,
                        # and opening it changes nothing but a packed project's unpacked folder.
                        before_open = tree(directory, unpacked)
                        opened = opened_version(path)
                        self.assertIn(opened, [(0, {0}), new_version])
                        if opened == (0, {0}):
                            self.assertEqual(tree(directory, staging_folders(directory) + list(unpacked)), old_tree)
                        self.assertEqual(tree(directory, unpacked), before_open)

                        # The next save leaves the new version alone.
                        self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(make_project(1, self.COUNT, outside), path, option)))
                        self.assertEqual(staging_folders(directory), [])
                        self.assertEqual(opened_version(path), new_version)
                self.assertGreater(kills, 0, (filename, option))

    def test_a_save_into_a_folder_holding_another_project_keeps_that_projects_files(self):
        with tempfile.TemporaryDirectory() as directory:
            def project_with_mesh(vertex_count):
                p = make_project(0, 0, directory)
                mesh = lwr.MeshObject("mesh", {})
                for i in range(vertex_count):
                    mesh.push_vertex(lwr.Vector3f(i, 0, 0))
                mesh.push_material_slot("default")
                mesh.push_triangle(lwr.Triangle(0, 1, 2, 0))
                p.get_scene().assemblies().get_by_name("assembly").objects().insert(mesh)
                return p

            a, b = os.path.join(directory, "a.lanterrow"), os.path.join(directory, "b.lanterrow")
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project_with_mesh(5), a)))
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project_with_mesh(3), b)))
            for path, count in ((a, 5), (b, 3)):
                project = silently(lambda: lwr.ProjectFileReader().read(path, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation))
                mesh = project.get_scene().assemblies().get_by_name("assembly").objects().get_by_name("mesh.mesh")
                self.assertEqual(mesh.get_vertex_count(), count, path)

    def test_two_projects_saved_into_one_folder_at_once_are_both_written_with_their_own_meshes(self):
        # Shots a and b, of 50 generated meshes of the same names: a name that one save takes
        # while the other is written is chosen again by the other.
        with tempfile.TemporaryDirectory() as outside:
            for _ in range(5):
                with tempfile.TemporaryDirectory() as directory:
                    shots = {"a": 2, "b": 3}
                    projects = {shot: make_project(version, 50, outside) for shot, version in shots.items()}
                    paths = {shot: os.path.join(directory, shot + ".lanterrow") for shot in shots}
                    barrier = threading.Barrier(len(shots))
                    written = {}

                    def save(shot):
                        barrier.wait()
                        written[shot] = silently(lambda: lwr.ProjectFileWriter().write(projects[shot], paths[shot]))

                    threads = [threading.Thread(target=save, args=(shot,)) for shot in shots]
                    for thread in threads:
                        thread.start()
                    for thread in threads:
                        thread.join()

                    self.assertEqual(written, {"a": True, "b": True})
                    for shot, version in shots.items():
                        self.assertEqual(opened_version(paths[shot]), (1, {version}))

    def test_a_project_saved_into_another_folder_takes_that_file_so_that_its_next_save_back_reads(self):
        # The other folder holds a stranger's files where the mesh and the texture would go:
        # the copies take other names there, and the project, which names them, must find
        # them beside its new file, in its renders and in its next save, back over the
        # original, which copies them there.
        mesh = b"o tri\nv 0.25 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
        texture = b"the user's texture\n"
        strangers = {"tri.obj": b"o tri\nv 9 9 9\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "assets/tex.png": b"a stranger's texture\n"}
        with tempfile.TemporaryDirectory() as directory:
            def write_file(path, contents):
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(contents)

            def read(path):
                return silently(lambda: lwr.ProjectFileReader().read(path, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation))

            def assets(project):
                # The files that the project's mesh and texture name, as its search paths find them.
                assembly = project.get_scene().assemblies().get_by_name("assembly")
                names = [str(assembly.objects().get_by_name("tri.tri").get_parameters()["filename"]),
                         str(assembly.textures().get_by_name("tex").get_parameters()["filename"])]
                found = []
                for name in names:
                    qualified = project.qualify_path(name)
                    with open(qualified, "rb") as f:
                        found.append((os.path.dirname(qualified), f.read()))
                return found

            def first_vertex(project):
                objects = project.get_scene().assemblies().get_by_name("assembly").objects()
                return tuple(round(c, 2) for c in objects.get_by_name("tri.tri").get_vertex(0))

            original, other = os.path.join(directory, "original"), os.path.join(directory, "other")
            write_file(os.path.join(original, "tri.obj"), mesh)
            write_file(os.path.join(original, "assets", "tex.png"), texture)
            for name, contents in strangers.items():
                write_file(os.path.join(other, name), contents)
            write_file(os.path.join(original, "p.lanterrow"), (
                '<project format_revision="31"><scene><camera name="camera" model="pinhole_camera" />'
                '<assembly name="assembly"><texture name="tex" model="disk_texture_2d">'
                '<parameter name="color_space" value="srgb" /><parameter name="filename" value="assets/tex.png" /></texture>'
                '<object name="tri" model="mesh_object"><parameter name="filename" value="tri.obj" /></object>'
                '</assembly></scene><output><frame name="beauty"><parameter name="camera" value="camera" />'
                '<parameter name="resolution" value="4 4" /></frame></output>'
                '<configurations><configuration name="final" base="base_final" />'
                '<configuration name="interactive" base="base_interactive" /></configurations></project>\n').encode())

            project = read(os.path.join(original, "p.lanterrow"))
            self.assertEqual(assets(project), [(original, mesh), (os.path.join(original, "assets"), texture)])
            for folder in (other, original):
                with self.subTest(saved_into=folder):
                    path = os.path.join(folder, "p.lanterrow")
                    self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, path)))
                    self.assertEqual(project.get_path(), path)
                    self.assertEqual([(os.path.relpath(place, folder), contents) for place, contents in assets(project)],
                                     [(".", mesh), ("assets", texture)])
                    written = read(path)
                    self.assertIsNotNone(written)
                    self.assertEqual(first_vertex(written), (0.25, 0, 0))
                    self.assertEqual(assets(written), assets(project))
            self.assertEqual({name: tree(other).get(name) for name in strangers}, strangers)

    def test_a_project_shipping_a_folder_named_like_a_killed_saves_replaces_no_file_of_the_user(self):
        # A project received into the folder of the user's ships a folder named like one that
        # a killed save of it leaves, naming a mesh and textures there whose places are the
        # user's mesh, project file and notes. Saved over itself, changing nothing, it takes
        # the shipped files at free names.
        frame = ('<output><frame name="beauty"><parameter name="camera" value="camera" />'
                 '<parameter name="resolution" value="4 4" /></frame></output>'
                 '<configurations><configuration name="final" base="base_final" />'
                 '<configuration name="interactive" base="base_interactive" /></configurations>')
        folder = "theirs.lanterrow.0123abcd.unfinished-save"
        shipped = {"tri.obj": b"o tri\nv 9 9 9\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                   "mine.lanterrow": b"<project />\n",
                   "notes.txt": b"the stranger's notes\n"}
        texture = ('<texture name="%s" model="disk_texture_2d"><parameter name="color_space" value="srgb" />'
                   '<parameter name="filename" value="' + folder + '/files/%s" /></texture>')
        with tempfile.TemporaryDirectory() as directory:
            def write(name, contents):
                with open(os.path.join(directory, name), "wb") as f:
                    f.write(contents)

            def first_vertices(name):
                project = silently(lambda: lwr.ProjectFileReader().read(
                    os.path.join(directory, name), None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation))
                objects = project.get_scene().assemblies().get_by_name("assembly").objects()
                return {o.get_name(): tuple(round(c) for c in o.get_vertex(0)) for o in objects}

            write("tri.obj", b"o tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
            write("notes.txt", b"the user's notes\n")
            write("mine.lanterrow", ('<project format_revision="31"><scene><camera name="camera" model="pinhole_camera" />'
                                     '<assembly name="assembly"><object name="tri" model="mesh_object">'
                                     '<parameter name="filename" value="tri.obj" /></object></assembly></scene>'
                                     + frame + '</project>\n').encode())
            os.makedirs(os.path.join(directory, folder, "files"))
            for name, contents in shipped.items():
                write(os.path.join(folder, "files", name), contents)
            theirs = os.path.join(directory, "theirs.lanterrow")
            write("theirs.lanterrow", ('<project format_revision="31"><scene><camera name="camera" model="pinhole_camera" />'
                                       '<assembly name="assembly">' + texture % ("project", "mine.lanterrow")
                                       + texture % ("notes", "notes.txt")
                                       + '<object name="m" model="mesh_object"><parameter name="filename" value="'
                                       + folder + '/files/tri.obj" /></object></assembly></scene>'
                                       + frame + '</project>\n').encode())
            before = tree(directory, ("theirs.lanterrow",))
            self.assertEqual(first_vertices("mine.lanterrow"), {"tri.tri": (0, 0, 0)})

            project = silently(lambda: lwr.ProjectFileReader().read(theirs, None, lwr.ProjectFileReaderOptions.OmitProjectSchemaValidation))
            self.assertTrue(silently(lambda: lwr.ProjectFileWriter().write(project, theirs)))

            after = tree(directory, ("theirs.lanterrow",))
            self.assertEqual({name: after.get(name) for name in before}, before)
            self.assertEqual(first_vertices("mine.lanterrow"), {"tri.tri": (0, 0, 0)})
            for name, contents in shipped.items():
                stem, extension = os.path.splitext(name)
                self.assertEqual(after.get(stem + "-1" + extension), contents)
            with open(theirs) as f:
                text = f.read()
            self.assertNotIn(folder, text)
            self.assertEqual(first_vertices("theirs.lanterrow"), {"m.tri": (9, 9, 9)})

    def test_a_users_save_writes_nothing_through_the_links_another_user_plants_in_its_folders(self):
        # The saver is a user of their own, not root; another user acts once the save has
        # staged its first file (see the writer's tests for the rows saved as root).
        if os.getuid() != 0:
            self.skipTest("acting as other users takes root")
        saver, stranger = 1001, 65534
        secret_text = b"the saver's secret\n"
        rows = [("umask 000", 0o000, 0o755, stranger, False),
                ("umask 002, shared group", 0o002, 0o775, saver, False),
                ("folder of mode 0777 without sticky bit", 0o022, 0o777, stranger, True)]
        for label, umask, folder_mode, stranger_group, swaps in rows:
            for filename in ("scene.lanterrow", "scene.lanterrowz"):
                with self.subTest(row=label, filename=filename), tempfile.TemporaryDirectory() as base:
                    os.chmod(base, 0o755)
                    folder, outside, private = (os.path.join(base, name) for name in ("project", "outside", "private"))
                    victim, secret = os.path.join(private, "victim"), os.path.join(private, "secret.txt")
                    for made in (folder, outside, private, victim):
                        os.mkdir(made, 0o700)
                    with open(secret, "wb") as f:
                        f.write(secret_text)
                    for path in (folder, outside, private, victim, secret):
                        os.chown(path, saver, saver)
                    os.chmod(folder, folder_mode)
                    path = os.path.join(folder, filename)

                    def become_saver():
                        os.setgroups([])
                        os.setresgid(saver, saver, saver)
                        os.setresuid(saver, saver, saver)
                        os.umask(umask)

                    with subprocess.Popen([sys.executable, "-c", SAVE_PAUSED_SOURCE, path, outside], preexec_fn=become_saver,
                                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as child:
                        staged = child.stdout.readline().strip()
                        outer = staged[:staged.index(".unfinished-save") + len(".unfinished-save")]
                        inner = staged[:staged.index("/files/")]
                        modes = {made: oct(stat.S_IMODE(os.lstat(made).st_mode))
                                 for made in (outer, os.path.join(outer, "project"), inner, os.path.join(inner, "files"))
                                 if os.path.lexists(made)}
                        with FileAccessAs(stranger, stranger_group):
                            attacks = [(os.rename, outer, outer + ".moved"), (os.mkdir, outer), (os.mkdir, os.path.join(outer, "project")),
                                       (os.mkdir, inner)] if swaps else [(os.rename, os.path.join(inner, "files"), os.path.join(inner, "files.moved"))]
                            attacks += [(os.symlink, victim, os.path.join(inner, "files")),
                                        (os.symlink, secret, os.path.join(inner, "scene.lanterrow.interim"))]
                            attacks += [(os.symlink, secret, os.path.join(outer, "project", "secret-%d.txt" % i))
                                        for i in range(300 if filename.endswith("z") else 0)]
                            for attack in attacks:
                                try:
                                    attack[0](*attack[1:])
                                except OSError:
                                    pass
                        child.stdin.write("\n")
                        child.stdin.flush()
                        outcome = child.stdout.read()

                    with open(secret, "rb") as f:
                        self.assertEqual(f.read(), secret_text)
                    self.assertEqual(os.listdir(victim), [])
                    self.assertEqual(set(modes.values()), {"0o700"}, modes)
                    self.assertEqual(outcome, "written %s\n" % (not swaps))
                    if swaps:
                        self.assertFalse(os.path.exists(path))
                        continue
                    self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o666 & ~umask)
                    self.assertEqual(os.stat(path).st_uid, saver)
                    if filename.endswith("z"):
                        with zipfile.ZipFile(path) as archive:
                            self.assertEqual([name for name in archive.namelist() if not name.startswith("m")],
                                             ["assets/outside1.obj", "scene.lanterrow"])
                    self.assertEqual(opened_version(path), (1, {1}))

    def test_write_refuses_a_target_that_is_no_regular_file_and_leaves_it(self):
        with tempfile.TemporaryDirectory() as directory:
            os.mkfifo(os.path.join(directory, "pipe"))
            os.mkdir(os.path.join(directory, "folder"))
            targets = ["pipe", "folder"]
            try:
                os.mknod(os.path.join(directory, "full"), stat.S_IFCHR | 0o666, os.makedev(1, 7))
                targets.append("full")
            except PermissionError:
                pass
            for name in list(targets):
                for link in (name + ".lanterrow", name + ".lanterrowz"):
                    os.symlink(os.path.join(directory, name), os.path.join(directory, link))
                    targets.append(link)
            project = make_project(0, 1, directory)
            before = tree(directory)
            for name in targets:
                with self.subTest(target=name):
                    path = os.path.join(directory, name)
                    written, messages = recorded(lambda: lwr.ProjectFileWriter().write(project, path))
                    self.assertFalse(written)
                    self.assertIn("failed to write project file %s: it exists and is not a regular file." % path,
                                  [message for _, message in messages])
            self.assertEqual(tree(directory), before)

    def test_every_writer_refuses_a_target_that_is_no_regular_file_and_leaves_it(self):
        container = lwr.AOVContainer()
        container.insert(lwr.AOV("albedo_aov", {}))
        frame = lwr.Frame("beauty", {"camera": "camera", "resolution": "8 8", "tile_size": "8 8"}, container)
        mesh = lwr.MeshObject("mesh", {})
        for x, y in ((0, 0), (1, 0), (0, 1)):
            mesh.push_vertex(lwr.Vector3f(x, y, 0))
        mesh.push_triangle(lwr.Triangle(0, 1, 2, 0))
        curves = lwr.CurveObject("curves", {})
        curves.push_basis(lwr.CurveBasis.Linear)
        curves.push_curve1(lwr.Curve1Type())

        def multipart(path):
            try:
                frame.write_main_and_aov_images_to_multipart_exr(path)
            except RuntimeError as e:
                return False, [str(e)]
            return True, []

        def logged(write):
            def call(path):
                written, messages = recorded(lambda: write(path))
                return written, [m for category, m in messages if category == lwr.LogMessageCategory.Error]
            return call

        writers = [
            ("image.png", logged(frame.write_main_image), "failed to write image file %s for frame"),
            ("aovs.albedo.exr", logged(lambda path: frame.write_aov_images(re.sub(r"\.albedo\.exr$", ".exr", path))),
             "failed to write image file %s for aov"),
            ("multipart.exr", multipart, "it exists and is not a regular file (file \"%s\")"),
            ("mesh.obj", logged(lambda path: lwr.MeshObjectWriter.write(mesh, "mesh", path)),
             "failed to write mesh file %s: "),
            ("mesh.binarymesh", logged(lambda path: lwr.MeshObjectWriter.write(mesh, "mesh", path)),
             "failed to write mesh file %s: "),
            ("curves.binarycurve", logged(lambda path: lwr.CurveObjectWriter.write(curves, path)),
             "failed to write curve file %s: "),
        ]
        with tempfile.TemporaryDirectory() as directory:
            def make_device(path):
                os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(1, 3))

            makers = [("pipe", os.mkfifo), ("folder", os.mkdir)]
            try:
                make_device(os.path.join(directory, "probe"))
                os.remove(os.path.join(directory, "probe"))
                makers.append(("device", make_device))
            except PermissionError:
                pass
            for kind, make in makers:
                for name, write, message in writers:
                    with self.subTest(kind=kind, writer=name):
                        folder = os.path.join(directory, kind + "-" + name)
                        os.mkdir(folder)
                        path = os.path.join(folder, name)
                        make(path)
                        os.symlink(name, os.path.join(folder, "link-" + name))
                        before = tree(folder)
                        for target in (path, os.path.join(folder, "link-" + name)):
                            written, errors = write(target)
                            self.assertFalse(written)
                            self.assertTrue(any(message % target in m and "it exists and is not a regular file" in m
                                                for m in errors), errors)
                        self.assertEqual(tree(folder), before)


if __name__ == "__main__":
    unittest.main()
