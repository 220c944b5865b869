import unittest

import lanterrow as lwr


def translation(x, y, z):
    return lwr.Transformd(lwr.Matrix4d.make_translation(lwr.Vector3d(x, y, z)))


def pinhole(name="camera"):
    return lwr.Camera("pinhole_camera", name, {"film_dimensions": lwr.Vector2d(0.025, 0.025), "focal_length": 0.035})


class TestPlacement(unittest.TestCase):
    def test_transform_sequences_are_the_entity_own(self):
        makers = [
            lambda: lwr.AssemblyInstance("i", {}, "a"),
            lambda: lwr.EnvironmentEDF("constant_environment_edf", "edf", {}),
            pinhole,
        ]
        for make in makers:
            entity = make()
            with self.subTest(entity=type(entity).__name__):
                self.assertTrue(entity.transform_sequence().empty())
                entity.transform_sequence().set_transform(0.0, translation(1, 0, 0))
                entity.transform_sequence().set_transform(1.0, translation(2, 0, 0))
                self.assertEqual(entity.transform_sequence().size(), 2)

                replacement = lwr.TransformSequence()
                replacement.set_transform(0.5, translation(0, 3, 0))
                entity.set_transform_sequence(replacement)
                time, transform = entity.transform_sequence().get_transform(0)
                self.assertEqual((entity.transform_sequence().size(), time), (1, 0.5))
                self.assertEqual(str(transform), str(translation(0, 3, 0)))
                # The entity holds a copy.
                replacement.clear()
                self.assertEqual(entity.transform_sequence().size(), 1)

    def test_camera_shutter_times(self):
        cases = [
            ({}, (0.0, 0.0, 1.0, 1.0, 1.0, 0.5)),
            # The times are read when a render begins, not when the camera is made.
            ({"shutter_open_begin_time": 0.2, "shutter_close_end_time": 0.4}, (0.0, 0.0, 1.0, 1.0, 1.0, 0.5)),
        ]
        for params, expected in cases:
            with self.subTest(params=params):
                camera = lwr.Camera("pinhole_camera", "c", params)
                times = (
                    camera.get_shutter_open_begin_time(),
                    camera.get_shutter_open_end_time(),
                    camera.get_shutter_close_begin_time(),
                    camera.get_shutter_close_end_time(),
                    camera.get_shutter_time_interval(),
                    camera.get_shutter_middle_time())
                self.assertEqual(times, expected)
                self.assertTrue(all(type(t) is float for t in times))
        self.assertTrue(issubclass(lwr.Camera, lwr.Entity))

    def test_light_transform_is_copied_both_ways(self):
        light = lwr.Light("point_light", "l", {"intensity": 1.0})
        self.assertEqual(str(light.get_transform()), str(lwr.Transformd.identity()))
        version = light.get_version_id()
        given = translation(1, 2, 3)
        for bump in (1, 2):
            light.set_transform(given)
            self.assertEqual(light.get_version_id(), version + bump)
        read = light.get_transform()
        self.assertEqual(str(read), str(given))
        self.assertEqual(str(read.point_to_parent(lwr.Vector3d(0, 0, 0))), "1 2 3")
        self.assertIsNot(read, light.get_transform())
        with self.assertRaises(TypeError):
            light.set_transform(lwr.Transformf())

    def test_post_processing_stage_order_is_read_when_made(self):
        cases = [({"order": 3}, 3), ({"order": -2}, -2), ({}, 0)]
        for params, order in cases:
            with self.subTest(params=params):
                stage = lwr.PostProcessingStage("color_map_post_processing_stage", "s", params)
                self.assertEqual(stage.get_order(), order)
                stage.set_parameters({"order": 7})
                self.assertEqual(stage.get_order(), order)


class TestProjectPoints(unittest.TestCase):
    def make(self):
        camera = pinhole()
        # The camera at z = 5 looks down -z at the origin.
        camera.transform_sequence().set_transform(0.0, translation(0, 0, 5))
        return lwr.ProjectPoints(camera, lwr.Vector2u(64, 64)), camera

    def test_takes_the_camera(self):
        projector, camera = self.make()
        self.assertTrue(projector.is_initialized())
        with self.assertRaises(TypeError):
            camera.get_name()
        scene = lwr.Scene()
        scene.cameras().insert(pinhole("held"))
        with self.assertRaises(TypeError):
            lwr.ProjectPoints(scene.cameras()[0], lwr.Vector2u(64, 64))
        self.assertEqual(scene.cameras()[0].get_name(), "held")
        with self.assertRaises(TypeError):
            lwr.ProjectPoints(pinhole(), lwr.Vector2i(64, 64))

    def test_projections(self):
        projector, _ = self.make()
        cases = [
            (lambda: projector.project_point(0.0, lwr.Vector3d(0, 0, 0)), (0.5, 0.5)),
            (lambda: projector.project_camera_space_point(lwr.Vector3d(0, 0, -1)), (0.5, 0.5)),
            # Focal length 0.035 over a distance of 5 and a film 0.025 wide; image rows run down.
            (lambda: projector.project_point(0.0, lwr.Vector3d(1, 1, 0)), (0.5 + 0.28, 0.5 - 0.28)),
            # Behind the camera.
            (lambda: projector.project_camera_space_point(lwr.Vector3d(0, 0, 1)), None),
        ]
        for project, expected in cases:
            with self.subTest(expected=expected):
                ndc = project()
                if expected is None:
                    self.assertIsNone(ndc)
                    continue
                self.assertIs(type(ndc), lwr.Vector2d)
                self.assertAlmostEqual(ndc[0], expected[0], places=12)
                self.assertAlmostEqual(ndc[1], expected[1], places=12)


if __name__ == "__main__":
    unittest.main()
