import unittest

import lanterrow as lwr


def translation(x, y, z):
    return lwr.Transformd(lwr.Matrix4d.make_translation(lwr.Vector3d(x, y, z)))


class TestEnvironmentEntities(unittest.TestCase):
    def test_environment_model_and_unbound_entities(self):
        scene = lwr.Scene()
        scene.environment_edfs().insert(lwr.EnvironmentEDF("constant_environment_edf", "edf", {}))
        scene.environment_shaders().insert(lwr.EnvironmentShader("edf_environment_shader", "shader", {"environment_edf": "edf"}))
        for params in ({}, {"environment_edf": "edf", "environment_shader": "shader"}):
            with self.subTest(params=params):
                environment = lwr.Environment("env", params)
                self.assertEqual(environment.get_model(), "generic_environment")
                self.assertEqual(environment.get_parameters(), params)
                # Names are bound only while a frame renders.
                self.assertIsNone(environment.get_environment_edf())
                self.assertIsNone(environment.get_environment_shader())
                scene.set_environment(environment)
                self.assertIsNone(scene.get_environment().get_environment_edf())

    def test_environment_shader_models(self):
        models = lwr.EnvironmentShader.get_model_metadata()
        self.assertEqual(set(models), {"edf_environment_shader", "background_environment_shader"})
        self.assertEqual(set(lwr.EnvironmentShader.get_input_metadata()["edf_environment_shader"]), {"environment_edf", "alpha_value"})
        for model in models:
            with self.subTest(model=model):
                self.assertEqual(lwr.EnvironmentShader(model, "s", {}).get_model(), model)

    def test_project_registrars_create_environment_entities(self):
        p = lwr.Project("p")
        cases = [
            (p.get_environment_shader_factory_registrar(), "background_environment_shader", lwr.EnvironmentShader),
            (p.get_environment_edf_factory_registrar(), "constant_environment_edf", lwr.EnvironmentEDF),
        ]
        for registrar, model, cls in cases:
            with self.subTest(model=model):
                self.assertIsNone(registrar.lookup("no_such_model"))
                entity = registrar.lookup(model).create("e", {})
                self.assertIs(type(entity), cls)
                self.assertEqual(entity.get_model(), model)

    def test_set_environment_takes_it_and_replaces_the_previous_one(self):
        scene = lwr.Scene()
        self.assertIsNone(scene.get_environment())
        first = lwr.Environment("first", {})
        scene.set_environment(first)
        with self.assertRaises(TypeError):
            first.get_name()
        old = scene.get_environment()
        self.assertEqual(old.get_name(), "first")
        scene.set_environment(lwr.Environment("second", {}))
        self.assertEqual(scene.get_environment().get_name(), "second")
        # The first environment is destroyed with its replacement.
        with self.assertRaises(RuntimeError):
            old.get_name()

    def test_set_environment_refuses_what_it_cannot_own(self):
        scene = lwr.Scene()
        scene.set_environment(lwr.Environment("kept", {}))
        emptied = lwr.Environment("emptied", {})
        lwr.Scene().set_environment(emptied)
        refused = [emptied, scene.get_environment(), lwr.EnvironmentEDF("constant_environment_edf", "e", {}), None]
        for argument in refused:
            with self.subTest(argument=argument):
                with self.assertRaises(TypeError):
                    scene.set_environment(argument)
                self.assertEqual(scene.get_environment().get_name(), "kept")

    def test_clear_keeps_the_environment_side(self):
        scene = lwr.Scene()
        scene.set_environment(lwr.Environment("env", {}))
        scene.environment_edfs().insert(lwr.EnvironmentEDF("constant_environment_edf", "e", {}))
        scene.environment_shaders().insert(lwr.EnvironmentShader("edf_environment_shader", "s", {}))
        scene.colors().insert(lwr.ColorEntity("c", {"color_space": "srgb"}, [0.5]))
        scene.clear()
        self.assertEqual(len(scene.colors()), 0)
        self.assertEqual((len(scene.environment_edfs()), len(scene.environment_shaders())), (1, 1))
        self.assertEqual(scene.get_environment().get_name(), "env")

    def test_references_end_with_the_scene(self):
        scene = lwr.Scene()
        scene.set_environment(lwr.Environment("env", {}))
        scene.environment_shaders().insert(lwr.EnvironmentShader("edf_environment_shader", "s", {}))
        scene.environment_edfs().insert(lwr.EnvironmentEDF("constant_environment_edf", "e", {}))
        scene.assembly_instances().insert(lwr.AssemblyInstance("i", {}, "a"))
        environment, shaders = scene.get_environment(), scene.environment_shaders()
        shader = shaders[0]
        # Sequences that entities own are references too.
        edf_sequence = scene.environment_edfs()[0].transform_sequence()
        instance_sequence = scene.assembly_instances()["i"].transform_sequence()
        edf_sequence.set_transform(0.0, translation(1, 0, 0))
        self.assertEqual(scene.environment_edfs()[0].transform_sequence().size(), 1)
        del scene
        calls = (environment.get_model, shaders.__len__, shader.get_model, edf_sequence.size, instance_sequence.size)
        for call in calls:
            with self.subTest(call=call):
                with self.assertRaises(RuntimeError):
                    call()

    def test_text_arguments_must_be_str(self):
        calls = [
            (lambda: lwr.Environment(b"env", {}), "name"),
            (lambda: lwr.EnvironmentShader("edf_environment_shader", b"s", {}), "name"),
            (lambda: lwr.EnvironmentShader(b"edf_environment_shader", "s", {}), "model"),
        ]
        for call, parameter in calls:
            with self.subTest(parameter=parameter):
                with self.assertRaises(TypeError) as raised:
                    call()
                self.assertIn(parameter, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
