import math
import os
import tempfile
import unittest

import lanterrow as lwr


def round_trip(d):
    """Python dict -> an entity's parameter set -> Python dict."""
    return lwr.Assembly("a", d).get_parameters()


stored = round_trip


class TestDictionaryConversion(unittest.TestCase):
    def test_stored_texts(self):
        # Each value is stored as text and read back as the most specific value it spells.
        cases = [
            ({"a": "text"}, {"a": "text"}),
            ({"a": True}, {"a": True}),
            ({"a": False}, {"a": False}),
            ({"a": 1}, {"a": 1}),
            ({"a": -(2 ** 40)}, {"a": -1099511627776}),
            ({"a": 3.14159265}, {"a": 3.14159}),
            ({"a": 0.00001}, {"a": 1e-05}),
            ({"a": 1234567.0}, {"a": 1.23457e+06}),
            ({"a": lwr.Vector3f(1, 2, 3)}, {"a": lwr.Vector3d(1, 2, 3)}),
            ({"a": lwr.Vector2i(4, 5)}, {"a": lwr.Vector2d(4, 5)}),
            ({"a": lwr.Vector2d(0.5, 2)}, {"a": lwr.Vector2d(0.5, 2)}),
            ({"a": lwr.LogMessageCategory.Error}, {"a": 3}),
            ({"a": "été"}, {"a": "été"}),
            ({"a": {"b": lwr.Vector3d(1, 2, 3)}}, {"a": {"b": lwr.Vector3d(1, 2, 3)}}),
        ]
        for d, expected in cases:
            with self.subTest(d=d):
                self.assertEqual(stored(d), expected)

    def test_values_come_back_typed(self):
        # A text that its value would not give back stays str: the parameters are set
        # again as they are stored.
        cases = [
            ({"a": 1}, 1, int),
            ({"a": True}, True, bool),
            ({"a": 1.0}, 1, int),
            ({"a": 0.1}, 0.1, float),
            ({"a": "false"}, False, bool),
            ({"a": "1e+06"}, 1e6, float),
            ({"a": "yes"}, "yes", str),
            ({"a": "On"}, "On", str),
            ({"a": "FALSE"}, "FALSE", str),
            ({"a": "007"}, "007", str),
            ({"a": "1.50"}, "1.50", str),
            ({"a": "-0"}, "-0", str),
            ({"a": "42 "}, "42 ", str),
            ({"a": "1,2,3"}, "1,2,3", str),
            ({"a": ""}, "", str),
            ({"a": "1e3"}, "1e3", str),
            ({"a": "9" * 20}, "9" * 20, str),
            ({"a": "0.5 2"}, lwr.Vector2d(0.5, 2), lwr.Vector2d),
            ({"a": "0.50 2"}, "0.50 2", str),
        ]
        for d, expected, kind in cases:
            with self.subTest(d=d):
                value = round_trip(d)["a"]
                self.assertIs(type(value), kind)
                self.assertEqual(value, expected)

    def test_vectors_come_back_as_double_vectors(self):
        v3 = round_trip({"a": lwr.Vector3f(1, 2, 3)})["a"]
        self.assertIsInstance(v3, lwr.Vector3d)
        self.assertEqual(v3, lwr.Vector3d(1, 2, 3))
        v2 = round_trip({"a": lwr.Vector2i(4, 5)})["a"]
        self.assertIsInstance(v2, lwr.Vector2d)
        self.assertEqual(v2, lwr.Vector2d(4, 5))

    def test_nested_dicts(self):
        result = round_trip({"a": {"b": lwr.Vector3d(1, 2, 3)}, "c": "x"})
        self.assertEqual(set(result), {"a", "c"})
        self.assertIsInstance(result["a"], dict)
        self.assertEqual(result["a"]["b"], lwr.Vector3d(1, 2, 3))

    def test_refused_values(self):
        for value in ([1, 2, 3], (1, 2), None, b"bytes", lwr.Vector3i(1, 2, 3), lwr.Vector4f(1), object()):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as raised:
                    stored({"a": value})
                self.assertEqual(
                    str(raised.exception),
                    "Incompatible value type - must be string, int, double or dictionary.")

    def test_refused_keys(self):
        for key in (1, None, b"a", (1, 2)):
            with self.subTest(key=key):
                with self.assertRaises(TypeError) as raised:
                    stored({key: "x"})
                self.assertEqual(str(raised.exception), "Incompatible key type. Only strings accepted.")

    def test_texts_holding_a_nul_character_are_refused(self):
        # The library would keep the text up to the NUL only.
        for d, message in [({"a": "nul\0cut"}, 'parameter "a" must not contain a NUL character'),
                           ({"a\0b": "x"}, "parameter name must not contain a NUL character"),
                           ({"a": {"b": "nul\0cut"}}, 'parameter "b" must not contain a NUL character')]:
            with self.subTest(d=d):
                with self.assertRaises(ValueError) as raised:
                    stored(d)
                self.assertEqual(str(raised.exception), message)

    def test_integer_beyond_64_bits_overflows(self):
        self.assertEqual(stored({"a": 2 ** 40}), {"a": 1099511627776})
        with self.assertRaises(OverflowError):
            stored({"a": 2 ** 64})

    def test_nested_error_stops_the_conversion(self):
        with self.assertRaises(TypeError):
            stored({"a": {"b": None}})


# Texts that a conversion to a value and back would change, beside some that it keeps.
KEPT_TEXTS = {"flag": "on", "code": "007", "scale": "1.50", "large": "1e3", "word": "True", "pair": "0.50 2",
              "spaced": " 5", "zero": "-0", "number": "7", "vector": "1 2 3", "nested": {"answer": "yes", "ratio": "2.50"}}


def with_texts(params):
    result = dict(KEPT_TEXTS)
    result.update(params)
    return result


def project_of_every_kind():
    """The cornell box, whose camera is named "007" and whose red material's BSDF reflects the
    colour "007", with entities of every other kind; each holds KEPT_TEXTS among its parameters."""
    project = lwr.Project.create_cornell_box()
    scene = project.get_scene()
    assembly = scene.assemblies().get_by_name("assembly")
    scene.cameras().get_by_name("camera").set_name("007")
    colors = assembly.colors()
    red = colors.get_by_name("red")
    colors.insert(lwr.ColorEntity("007", red.get_parameters(), red.get_values()))
    assembly.bsdfs().get_by_name("red_material_brdf").set_parameters({"reflectance": "007"})
    project.set_frame(lwr.Frame("beauty", with_texts({"camera": "007", "resolution": "8 6", "denoiser": "on"}),
                                lwr.AOVContainer()))
    project.get_frame().post_processing_stages().insert(
        lwr.PostProcessingStage("render_stamp_post_processing_stage", "stamp", with_texts({"order": "1"})))
    project.set_display(lwr.Display("display", with_texts({"plugin_name": "none"})))
    assembly.textures().insert(lwr.Texture("disk_texture_2d", "tex", with_texts({"filename": "tex.exr"}), []))
    assembly.texture_instances().insert(lwr.TextureInstance("tex_inst", with_texts({}), "tex", lwr.Transformf.identity()))
    assembly.lights().insert(lwr.Light("point_light", "point", with_texts({"intensity": "light_radiance"})))
    assembly.bssrdfs().insert(lwr.BSSRDF("gaussian_bssrdf", "skin", with_texts({})))
    assembly.volumes().insert(lwr.Volume("generic_volume", "fog", with_texts({})))
    scene.environment_edfs().insert(lwr.EnvironmentEDF("constant_environment_edf", "sky", with_texts({"radiance": "white"})))
    scene.environment_shaders().insert(lwr.EnvironmentShader("edf_environment_shader", "sky_shader", with_texts({"environment_edf": "sky"})))
    scene.set_environment(lwr.Environment("environment", with_texts({"environment_edf": "sky", "environment_shader": "sky_shader"})))
    project.configurations().get_by_name("final").set_parameters(with_texts({}))
    entities = [scene, assembly, project.get_frame(), project.get_display(), project.configurations().get_by_name("final")]
    for container in (scene.cameras(), scene.environment_edfs(), scene.environment_shaders(), scene.assembly_instances(),
                      assembly.colors(), assembly.textures(), assembly.texture_instances(), assembly.bsdfs(),
                      assembly.bssrdfs(), assembly.edfs(), assembly.surface_shaders(), assembly.materials(),
                      assembly.lights(), assembly.objects(), assembly.object_instances(), assembly.volumes(),
                      project.get_frame().post_processing_stages()):
        # Vectors give their entities, maps their names.
        entities.extend(item if isinstance(item, lwr.Entity) else container.get_by_name(item) for item in container)
    entities.append(scene.get_environment())
    return project, entities


class QuietTarget(lwr.ILogTarget):
    def write(self, category, file, line, header, message):
        pass


class TestParametersThroughPython(unittest.TestCase):
    def test_get_then_set_parameters_leaves_every_entity_as_it_was(self):
        # Each entity of every kind gets its parameters back as they are: the file written
        # after is the file written before, which reads back with its camera and colour.
        schema = os.path.join(os.path.dirname(lwr.__file__), "..", "..", "..", "schemas", "project.xsd")
        project, entities = project_of_every_kind()
        kinds = set()
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "box.lanterrow")
            written = lambda: lwr.ProjectFileWriter().write(project, path, lwr.ProjectFileWriterOptions.OmitHeaderComment)
            self.assertTrue(written())
            with open(path) as f:
                before = f.read()
            for entity in entities:
                kinds.add(type(entity).__name__)
                with self.subTest(entity=entity.get_name(), kind=type(entity).__name__):
                    params = entity.get_parameters()
                    entity.set_parameters(params)
                    self.assertEqual(entity.get_parameters(), params)
                    if "flag" in params:
                        self.assertEqual(params["flag"], "on")
                        self.assertEqual(params["nested"], {"answer": "yes", "ratio": "2.50"})
            self.assertTrue(written())
            with open(path) as f:
                self.assertEqual(f.read(), before)
            # The configuration's texts are no render parameters: a warning says so.
            quiet = QuietTarget()
            lwr.global_logger().add_target(quiet)
            try:
                read = lwr.ProjectFileReader().read(path, schema)
            finally:
                lwr.global_logger().remove_target(quiet)
            self.assertIsNotNone(read)
            self.assertIsNotNone(read.get_active_camera())
            self.assertEqual(read.get_frame().get_parameters()["denoiser"], "on")
            red_brdf = read.get_scene().assemblies().get_by_name("assembly").bsdfs().get_by_name("red_material_brdf")
            self.assertEqual(red_brdf.get_parameters(), {"reflectance": "007"})
        self.assertEqual(len(kinds), 23, kinds)


if __name__ == "__main__":
    unittest.main()
