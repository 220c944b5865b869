import unittest

import lanterrow as lwr

# Kind class, a built-in model, its container, the message of an unknown model.
KINDS = [
    (lwr.BSDF, "lambertian_brdf", lwr.BSDFContainer, "BSDF model not found"),
    (lwr.EDF, "diffuse_edf", lwr.EDFContainer, "EDF model not found"),
    (lwr.Material, "generic_material", lwr.MaterialContainer, "Material model not found"),
    (lwr.SurfaceShader, "physical_surface_shader", lwr.SurfaceShaderContainer, "SurfaceShader model not found"),
    (lwr.Light, "point_light", lwr.LightContainer, "Light model not found"),
    (lwr.Camera, "pinhole_camera", lwr.CameraContainer, "Camera model not found"),
    (lwr.EnvironmentEDF, "constant_environment_edf", lwr.EnvironmentEDFContainer, "EnvironmentEDF model not found"),
    (lwr.EnvironmentShader, "edf_environment_shader", lwr.EnvironmentShaderContainer, "EnvironmentShader type not found"),
    (lwr.BSSRDF, "normalized_diffusion_bssrdf", lwr.BSSRDFContainer, "BSSRDF model not found"),
    (lwr.Volume, "generic_volume", lwr.VolumeContainer, "Volume model not found"),
    (lwr.PostProcessingStage, None, lwr.PostProcessingStageContainer, "Post Processing Stage model not found"),
]


class TestModelKinds(unittest.TestCase):
    def test_unknown_model_is_looked_up_first(self):
        for cls, _, _, message in KINDS:
            with self.subTest(cls=cls):
                with self.assertRaises(RuntimeError) as raised:
                    cls("no_such_model", "x", {"bad": [1, 2]})
                self.assertEqual(str(raised.exception).split(": ")[0], message)

    def test_an_unknown_model_is_named_with_the_model_meant_and_the_valid_ones(self):
        # Every factory by model that the module exposes, given a slip of one of its models.
        slips = [(lambda model, cls=cls: cls(model, "x", {}), cls, message) for cls, _, _, message in KINDS]
        slips += [
            (lambda model: lwr.AOV(model, {}), lwr.AOV, "AOV model not found"),
            (lambda model: lwr.Assembly(model, "a", {}), None, "Assembly model not found"),
            (lambda model: lwr.Object(model, "o", {}), None, "Object model not found"),
            (lambda model: lwr.Texture(model, "t", {}, []), lwr.Texture, "Texture model not found"),
        ]
        meant = ["lambertian_brdf", "diffuse_edf", "generic_material", "physical_surface_shader", "point_light",
                 "pinhole_camera", "constant_environment_edf", "edf_environment_shader", "normalized_diffusion_bssrdf",
                 "generic_volume", "color_map_post_processing_stage", "albedo_aov", "generic_assembly", "mesh_object",
                 "disk_texture_2d"]
        for (make, cls, not_found), model in zip(slips, meant):
            slip = model[:3] + model[4] + model[3] + model[5:]
            with self.subTest(model=model):
                with self.assertRaises(RuntimeError) as raised:
                    make(slip)
                message = str(raised.exception)
                prefix = '%s: invalid model "%s" (did you mean "%s"?); the valid models are "' % (not_found, slip, model)
                self.assertTrue(message.startswith(prefix) and message.endswith('".'), message)
                valid = message[len(prefix):-2].split('", "')
                self.assertEqual(valid, sorted(valid))
                self.assertIn(model, valid)
                if cls is not None:
                    self.assertEqual(set(valid), set(cls.get_model_metadata()))

    def test_metadata(self):
        for cls, _, _, _ in KINDS:
            with self.subTest(cls=cls):
                models = cls.get_model_metadata()
                inputs = cls.get_input_metadata()
                self.assertEqual(set(models), set(inputs))
                for model, metadata in models.items():
                    self.assertEqual(metadata["name"], model)
                    for name, input_metadata in inputs[model].items():
                        self.assertEqual(input_metadata["name"], name)
                models.clear()
                self.assertEqual(set(cls.get_model_metadata()), set(inputs))
        self.assertIs(lwr.EDF.get_model_metadata()["diffuse_edf"]["default_model"], True)

    def test_made_by_model_and_inserted(self):
        for cls, model, container_cls, _ in KINDS:
            if model is None:
                continue
            with self.subTest(cls=cls):
                entity = cls(model, "e", {})
                self.assertIs(type(entity), cls)
                self.assertEqual(entity.get_model(), model)
                container = container_cls()
                container.insert(entity)
                with self.assertRaises(TypeError):
                    entity.get_model()
                self.assertEqual(container.get_by_name("e").get_model(), model)

    def test_two_argument_surface_shader_has_no_parameters(self):
        self.assertEqual(lwr.SurfaceShader("physical_surface_shader", "s").get_parameters(), {})

    def test_assembly_containers_hold_their_kinds(self):
        a = lwr.Assembly("a")
        a.bsdfs().insert(lwr.BSDF("lambertian_brdf", "b", {}))
        a.materials().insert(lwr.Material("generic_material", "m", {"bsdf": "b"}))
        self.assertEqual(a.bsdfs()[0].get_name(), "b")
        self.assertEqual(a.materials()[0].get_parameters(), {"bsdf": "b"})
        with self.assertRaises(TypeError):
            a.bsdfs().insert(lwr.EDF("diffuse_edf", "e", {}))

    def test_scene_containers_hold_their_kinds(self):
        scene = lwr.Scene()
        scene.cameras().insert(lwr.Camera("pinhole_camera", "c", {}))
        scene.environment_edfs().insert(lwr.EnvironmentEDF("constant_environment_edf", "e", {}))
        self.assertEqual(scene.cameras()[0].get_model(), "pinhole_camera")
        self.assertEqual(scene.environment_edfs()[0].get_name(), "e")


if __name__ == "__main__":
    unittest.main()
