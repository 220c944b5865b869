import os
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import lanterrow as lwr

FLOAT_REFUSAL = "Incompatible type, only float is allowed."
PATH_REFUSAL = "Incompatible type. Only strings accepted."


def scale(s):
    return lwr.Transformf(lwr.Matrix4f.make_scaling(lwr.Vector3f(s, s, s)))


def written_scene(p):
    """The scene element of the project file written for the project p."""
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "p.lanterrow")
        assert lwr.ProjectFileWriter().write(p, path, lwr.ProjectFileWriterOptions.OmitHeaderComment)
        return ElementTree.parse(path).getroot().find("scene")


class TestColors(unittest.TestCase):
    def test_color_space_values(self):
        cases = [(lwr.ColorSpace.LinearRGB, 0), (lwr.ColorSpace.SRGB, 1), (lwr.ColorSpace.CIEXYZ, 4), (lwr.ColorSpace.Spectral, 6)]
        for value, number in cases:
            with self.subTest(value=value):
                self.assertEqual(int(value), number)
        self.assertFalse(hasattr(lwr, "Spectral"))

    def test_values_and_alpha_lists(self):
        cases = [
            ([0.5, 1, True], None, [0.5, 1.0, 1.0], [1.0]),
            ([], None, [], [1.0]),
            ([0.25], [0.5, 0], [0.25], [0.5, 0.0]),
        ]
        for values, alpha, expected_values, expected_alpha in cases:
            with self.subTest(values=values, alpha=alpha):
                args = ("c", {"color_space": "linear_rgb"}, values) + (() if alpha is None else (alpha,))
                color = lwr.ColorEntity(*args)
                self.assertEqual(color.get_values(), expected_values)
                self.assertEqual(color.get_alpha(), expected_alpha)
                self.assertTrue(all(type(v) is float for v in color.get_values() + color.get_alpha()))

    def test_values_from_parameters(self):
        color = lwr.ColorEntity("c", {"color_space": "srgb", "color": "0.1 0.2 0.3", "alpha": "0.5"})
        self.assertEqual([round(v, 6) for v in color.get_values()], [0.1, 0.2, 0.3])
        self.assertEqual(color.get_alpha(), [0.5])
        # The values leave the parameter set once read.
        self.assertEqual(color.get_parameters(), {"color_space": "srgb"})

    def test_refused_elements(self):
        cases = [(["x"], None), ([None], None), ([0.5, b"1"], None), ([0.5], ["x"])]
        for values, alpha in cases:
            with self.subTest(values=values, alpha=alpha):
                args = ("c", {}, values) + (() if alpha is None else (alpha,))
                with self.assertRaises(TypeError) as raised:
                    lwr.ColorEntity(*args)
                self.assertEqual(str(raised.exception), FLOAT_REFUSAL)
        for not_a_list in ((0.5,), 0.5, "0.5"):
            with self.subTest(values=not_a_list):
                with self.assertRaises(TypeError):
                    lwr.ColorEntity("c", {}, not_a_list)

    def test_color_space_range_and_multiplier(self):
        cases = [
            ({"color_space": "spectral"}, lwr.ColorSpace.Spectral, "400 700", 1.0),
            ({"color_space": "spectral", "wavelength_range": "500 600"}, lwr.ColorSpace.Spectral, "500 600", 1.0),
            ({"color_space": "ciexyz", "multiplier": 2.5}, lwr.ColorSpace.CIEXYZ, "0 0", 2.5),
            ({}, lwr.ColorSpace.SRGB, "0 0", 1.0),
        ]
        for params, color_space, wavelength_range, multiplier in cases:
            with self.subTest(params=params):
                color = lwr.ColorEntity("c", params, [0.5])
                self.assertEqual(color.get_color_space(), color_space)
                self.assertIsInstance(color.get_color_space(), lwr.ColorSpace)
                self.assertEqual(str(color.get_wavelength_range()), wavelength_range)
                self.assertEqual(color.get_multiplier(), multiplier)

    def test_wavelength_range_is_a_copy(self):
        color = lwr.ColorEntity("c", {"color_space": "spectral"}, [0.5])
        wavelength_range = color.get_wavelength_range()
        wavelength_range[0] = 1.0
        self.assertEqual(str(color.get_wavelength_range()), "400 700")


class TestTextures(unittest.TestCase):
    def test_models_and_metadata(self):
        models = lwr.Texture.get_model_metadata()
        self.assertEqual(set(models), set(lwr.Texture.get_input_metadata()))
        self.assertIn("disk_texture_2d", models)
        self.assertIn("filename", lwr.Texture.get_input_metadata()["disk_texture_2d"])

    def test_color_space_from_parameters(self):
        cases = [("srgb", lwr.ColorSpace.SRGB), ("linear_rgb", lwr.ColorSpace.LinearRGB)]
        for name, color_space in cases:
            with self.subTest(color_space=name):
                texture = lwr.Texture("disk_texture_2d", "t", {"filename": "t.png", "color_space": name}, [])
                self.assertIs(type(texture), lwr.Texture)
                self.assertEqual(texture.get_model(), "disk_texture_2d")
                self.assertEqual(texture.get_color_space(), color_space)

    def test_model_is_looked_up_before_the_search_paths(self):
        with self.assertRaises(RuntimeError) as raised:
            lwr.Texture("no_such_model", "t", {"bad": [1]}, [None])
        self.assertTrue(str(raised.exception).startswith("Texture model not found: "), raised.exception)

    def test_search_path_elements_must_be_str(self):
        factory = lwr.Project("p").get_texture_factory_registrar().lookup("disk_texture_2d")
        makers = [
            lambda paths: lwr.Texture("disk_texture_2d", "t", {"filename": "t.png"}, paths),
            lambda paths: factory.create("t", {"filename": "t.png"}, paths),
        ]
        for make in makers:
            for paths in (["/tmp", None], [1], [b"/tmp"]):
                with self.subTest(make=make, paths=paths):
                    with self.assertRaises(TypeError) as raised:
                        make(paths)
                    self.assertEqual(str(raised.exception), PATH_REFUSAL)
            with self.subTest(make=make, paths=("/tmp",)):
                with self.assertRaises(TypeError):
                    make(("/tmp",))
            self.assertEqual(make(["/tmp", "relative"]).get_name(), "t")

    def test_factory_creates_textures(self):
        registrar = lwr.Project("p").get_texture_factory_registrar()
        self.assertIsNone(registrar.lookup("no_such_model"))
        texture = registrar.lookup("disk_texture_2d").create("t", {"filename": "t.png", "color_space": "srgb"}, [])
        self.assertIs(type(texture), lwr.Texture)
        self.assertEqual(texture.get_color_space(), lwr.ColorSpace.SRGB)


class TestTextureInstances(unittest.TestCase):
    def test_modes(self):
        cases = [
            ({}, lwr.TextureAddressingMode.Wrap, lwr.TextureFilteringMode.Bilinear, lwr.TextureAlphaMode.AlphaChannel),
            ({"addressing_mode": "clamp"}, lwr.TextureAddressingMode.Clamp, lwr.TextureFilteringMode.Bilinear, lwr.TextureAlphaMode.AlphaChannel),
            ({"filtering_mode": "nearest", "alpha_mode": "luminance"}, lwr.TextureAddressingMode.Wrap, lwr.TextureFilteringMode.Nearest, lwr.TextureAlphaMode.Luminance),
            ({"addressing_mode": "wrap", "alpha_mode": "detect"}, lwr.TextureAddressingMode.Wrap, lwr.TextureFilteringMode.Bilinear, lwr.TextureAlphaMode.Detect),
        ]
        for params, addressing, filtering, alpha in cases:
            with self.subTest(params=params):
                instance = lwr.TextureInstance("ti", params, "t", scale(1))
                self.assertEqual(instance.get_addressing_mode(), addressing)
                self.assertEqual(instance.get_filtering_mode(), filtering)
                self.assertEqual(instance.get_alpha_mode(), alpha)
        numbers = [(lwr.TextureFilteringMode.Bicubic, 2), (lwr.TextureFilteringMode.Feline, 3), (lwr.TextureFilteringMode.EWA, 4)]
        for value, number in numbers:
            with self.subTest(value=value):
                self.assertEqual(int(value), number)

    def test_transform_and_texture_name_are_copies(self):
        instance = lwr.TextureInstance("ti", {}, "the texture", scale(2))
        first, second = instance.get_transform(), instance.get_transform()
        self.assertIsNot(first, second)
        self.assertIs(type(first), lwr.Transformf)
        self.assertEqual(str(first), str(scale(2)))
        self.assertEqual(instance.get_texture_name(), "the texture")
        with self.assertRaises(TypeError):
            lwr.TextureInstance("ti", {}, "t", lwr.Transformd.identity())

    def test_find_texture_looks_in_enclosing_groups(self):
        instance = lwr.TextureInstance("ti", {}, "t", scale(1))
        self.assertIsNone(instance.find_texture())
        scene = lwr.Scene()
        scene.assemblies().insert(lwr.Assembly("a"))
        assembly = scene.assemblies()["a"]
        assembly.texture_instances().insert(instance)
        placed = assembly.texture_instances()[0]
        self.assertIsNone(placed.find_texture())
        scene.textures().insert(lwr.Texture("disk_texture_2d", "t", {"filename": "outer.png"}, []))
        self.assertEqual(placed.find_texture().get_uid(), scene.textures()[0].get_uid())
        assembly.textures().insert(lwr.Texture("disk_texture_2d", "t", {"filename": "inner.png"}, []))
        found = placed.find_texture()
        self.assertIs(type(found), lwr.Texture)
        self.assertEqual(found.get_uid(), assembly.textures()[0].get_uid())


class TestShaderGroups(unittest.TestCase):
    def test_layers_and_connections_are_kept_in_order_until_cleared(self):
        p = lwr.Project("p")
        p.set_scene(lwr.Scene())
        scene = p.get_scene()
        scene.shader_groups().insert(lwr.ShaderGroup("empty"))
        scene.shader_groups().insert(lwr.ShaderGroup("g"))
        group = scene.shader_groups().get_by_name("g")
        group.add_shader("shader", "noise", "first", {"scale": "float 2"})
        group.add_source_shader("surface", "plastic", "second", "shader plastic() {}", {})
        group.add_connection("first", "out", "second", "in")

        groups = {g.get("name"): g for g in written_scene(p).findall("shader_group")}
        self.assertEqual(len(groups["empty"]), 0)
        layers = [(s.get("type"), s.get("name"), s.get("layer")) for s in groups["g"].findall("shader")]
        self.assertEqual(layers, [("shader", "noise", "first"), ("surface", "plastic", "second")])
        self.assertEqual(groups["g"].find("shader/parameter").attrib, {"name": "scale", "value": "float 2"})
        self.assertIn("shader plastic() {}", groups["g"].find("shader[@layer='second']/osl_code").text)
        connection = groups["g"].find("connect_shaders").attrib
        self.assertEqual(connection, {"src_layer": "first", "src_param": "out", "dst_layer": "second", "dst_param": "in"})

        group.clear()
        self.assertEqual(len(written_scene(p).find("shader_group[@name='g']")), 0)

    def test_text_arguments_must_be_str(self):
        group = lwr.ShaderGroup("g")
        calls = [
            (lambda: group.add_connection("a", None, "c", "d"), "src_param"),
            (lambda: group.add_connection("a", "b", b"c", "d"), "dst_layer"),
            (lambda: group.add_shader("shader", "n", None, {}), "layer"),
            (lambda: group.add_source_shader("shader", "n", "l", b"code", {}), "source"),
            (lambda: lwr.ShaderGroup(b"g"), "name"),
        ]
        for call, parameter in calls:
            with self.subTest(parameter=parameter):
                with self.assertRaises(TypeError) as raised:
                    call()
                self.assertIn(parameter, str(raised.exception))


class TestBaseGroupContainers(unittest.TestCase):
    def test_containers_hold_their_kinds_and_end_with_their_owner(self):
        cases = [
            ("colors", lambda: lwr.ColorEntity("x", {"color_space": "srgb"}, [0.5]), lwr.ColorContainer),
            ("textures", lambda: lwr.Texture("disk_texture_2d", "x", {"filename": "x.png"}, []), lwr.TextureContainer),
            ("texture_instances", lambda: lwr.TextureInstance("x", {}, "t", scale(1)), lwr.TextureInstanceContainer),
            ("shader_groups", lambda: lwr.ShaderGroup("x"), lwr.ShaderGroupContainer),
        ]
        for accessor, make, container_cls in cases:
            for owner_cls in (lwr.Scene, lambda: lwr.Assembly("a")):
                with self.subTest(accessor=accessor, owner=owner_cls):
                    owner = owner_cls()
                    container = getattr(owner, accessor)()
                    self.assertIs(type(container), container_cls)
                    self.assertEqual(container.insert(make()), 0)
                    with self.assertRaises(RuntimeError) as raised:
                        container.insert(make())
                    self.assertEqual(str(raised.exception), "Entity x already exists")
                    entity = container[0]
                    self.assertEqual(entity.get_name(), "x")
                    other_kind = lwr.Scene()
                    with self.assertRaises(TypeError):
                        other_kind.cameras().insert(make())
                    del owner
                    for call in (container.__len__, entity.get_name):
                        with self.assertRaises(RuntimeError):
                            call()

    def test_a_container_made_from_python_owns_its_entities(self):
        container = lwr.ColorContainer()
        container.insert(lwr.ColorEntity("c", {"color_space": "srgb"}, [0.5]))
        color = container.remove(container[0])
        self.assertEqual(len(container), 0)
        self.assertEqual(color.get_values(), [0.5])


if __name__ == "__main__":
    unittest.main()
