import os
import re
import tempfile
import unittest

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


if __name__ == "__main__":
    unittest.main()
