import unittest

import lanterrow as lwr


class TestAOVs(unittest.TestCase):
    def test_every_model_describes_its_channels(self):
        models = lwr.AOV.get_model_metadata()
        self.assertEqual(set(models), set(lwr.AOV.get_input_metadata()))
        self.assertIn("albedo_aov", models)
        for model in models:
            with self.subTest(model=model):
                aov = lwr.AOV(model, {})
                self.assertIs(type(aov), lwr.AOV)
                self.assertEqual(aov.get_model(), model)
                names = aov.get_channel_names()
                self.assertEqual(len(names), aov.get_channel_count())
                self.assertTrue(all(type(name) is str for name in names))
                self.assertIsInstance(aov.has_color_data(), bool)

    def test_albedo(self):
        aov = lwr.AOV("albedo_aov", {"extra": 1})
        self.assertEqual(aov.get_name(), "albedo")
        self.assertEqual(aov.get_parameters(), {"extra": 1})
        self.assertEqual((aov.get_channel_count(), aov.get_channel_names()), (4, ["R", "G", "B", "A"]))
        self.assertTrue(aov.has_color_data())

    def test_aovs_made_from_python_have_no_image(self):
        aov = lwr.AOV("diffuse_aov", {})
        self.assertIsNone(aov.get_image())
        self.assertIsNone(aov.get_cryptomatte_image())
        container = lwr.AOVContainer()
        container.insert(aov)
        self.assertIsNone(container[0].get_image())

    def test_constructor_errors(self):
        with self.assertRaises(RuntimeError) as raised:
            lwr.AOV("no_such_model", {"bad": [1]})
        self.assertTrue(str(raised.exception).startswith("AOV model not found: "), raised.exception)
        for args in (("albedo_aov", "name", {}), (b"albedo_aov", {}), ("albedo_aov", [])):
            with self.subTest(args=args):
                with self.assertRaises(TypeError):
                    lwr.AOV(*args)

    def test_names_come_from_the_model(self):
        container = lwr.AOVContainer()
        self.assertEqual(container.insert(lwr.AOV("albedo_aov", {})), 0)
        self.assertEqual(container.insert(lwr.AOV("emission_aov", {})), 1)
        with self.assertRaises(RuntimeError) as raised:
            container.insert(lwr.AOV("albedo_aov", {}))
        self.assertEqual(str(raised.exception), "Entity albedo already exists")
        self.assertEqual([aov.get_model() for aov in container], ["albedo_aov", "emission_aov"])

    def test_project_registrar_creates_aovs(self):
        registrar = lwr.Project("p").get_aov_factory_registrar()
        self.assertIsNone(registrar.lookup("no_such_model"))
        aov = registrar.lookup("glossy_aov").create({"extra": "x"})
        self.assertIs(type(aov), lwr.AOV)
        self.assertEqual((aov.get_model(), aov.get_parameters()), ("glossy_aov", {"extra": "x"}))
        with self.assertRaises(TypeError):
            registrar.lookup("glossy_aov").create("name", {})


if __name__ == "__main__":
    unittest.main()
