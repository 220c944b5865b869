import os
import tempfile
import unittest

import lanterrow as lwr

INVALID_BOX = "3.40282e+38 3.40282e+38 3.40282e+38 -3.40282e+38 -3.40282e+38 -3.40282e+38"


def translation(x, y, z):
    return lwr.Transformd(lwr.Matrix4d.make_translation(lwr.Vector3d(x, y, z)))


def unit_mesh(name):
    mesh = lwr.MeshObject(name, {})
    for v in ((0, 0, 0), (1, 0, 0), (0, 1, 0)):
        mesh.push_vertex(lwr.Vector3f(*v))
    mesh.push_triangle(lwr.Triangle(0, 1, 2, 0))
    mesh.push_material_slot("default")
    return mesh


class TestSceneAndAssemblies(unittest.TestCase):
    def test_new_scene(self):
        scene = lwr.Scene()
        self.assertEqual(scene.get_name(), "scene")
        self.assertEqual(len(scene.assemblies()), 0)
        self.assertEqual(len(scene.assembly_instances()), 0)
        self.assertEqual(str(scene.compute_bbox()), "0 0 0 0 0 0")

    def test_assembly_constructors(self):
        made = [lwr.Assembly("a"), lwr.Assembly("a", {}), lwr.Assembly("generic_assembly", "a", {})]
        for a in made:
            with self.subTest(a=a):
                self.assertEqual(a.get_name(), "a")
                self.assertEqual(a.get_parameters(), {})
                self.assertEqual(len(a.objects()), 0)
        with self.assertRaises(RuntimeError) as raised:
            lwr.Assembly("no_such_model", "a", {"bad": [1]})
        self.assertTrue(str(raised.exception).startswith("Assembly model not found: "), raised.exception)

    def test_visibility_flags(self):
        cases = [({}, 1023), ({"visibility": {"shadow": False}}, 1019), ({"visibility": {"camera": "false", "npr": False}}, 510)]
        for params, flags in cases:
            with self.subTest(params=params):
                self.assertEqual(lwr.AssemblyInstance("i", params, "a").get_vis_flags(), flags)

    def test_instances_find_their_assembly_and_bound_it(self):
        scene = lwr.Scene()
        instance = lwr.AssemblyInstance("i", {}, "a")
        self.assertIsNone(instance.find_assembly())
        self.assertEqual(str(instance.compute_parent_bbox()), INVALID_BOX)
        instance.transform_sequence().set_transform(0.0, translation(10, 0, 0))
        scene.assembly_instances().insert(instance)
        placed = scene.assembly_instances()["i"]
        self.assertIsNone(placed.find_assembly())

        scene.assemblies().insert(lwr.Assembly("a"))
        assembly = scene.assemblies()["a"]
        assembly.objects().insert(unit_mesh("m"))
        assembly.object_instances().insert(lwr.ObjectInstance("mi", {}, "m", translation(0, 0, 5), {}))
        self.assertEqual(placed.find_assembly().get_uid(), assembly.get_uid())
        self.assertEqual(str(assembly.compute_local_bbox()), "0 0 5 1 1 5")
        self.assertEqual(str(assembly.compute_non_hierarchical_local_bbox()), "0 0 5 1 1 5")
        self.assertEqual(str(placed.compute_parent_bbox()), "10 0 5 11 1 5")
        self.assertEqual(str(scene.compute_bbox()), "10 0 5 11 1 5")

    def test_clear(self):
        scene = lwr.Scene()
        scene.assemblies().insert(lwr.Assembly("a"))
        a = scene.assemblies()["a"]
        a.objects().insert(unit_mesh("m"))
        a.clear()
        self.assertEqual(len(a.objects()), 0)
        scene.clear()
        self.assertEqual(len(scene.assemblies()), 0)


class TestObjects(unittest.TestCase):
    def test_object_by_model(self):
        for model in ("sphere_object", "disk_object", "rectangle_object"):
            with self.subTest(model=model):
                o = lwr.Object(model, "o", {})
                self.assertIs(type(o), lwr.Object)
                self.assertEqual(o.get_model(), model)
                self.assertEqual(o.material_slots(), ["default"])
                self.assertEqual(o.get_material_slot(0), "default")
                with self.assertRaises(IndexError):
                    o.get_material_slot(1)
        with self.assertRaises(RuntimeError) as raised:
            lwr.Object("no_such_model", "o", {})
        self.assertTrue(str(raised.exception).startswith("Object model not found: "), raised.exception)

    def test_object_instance(self):
        front = {"default": "red", "nested": {"x": "y"}}
        instance = lwr.ObjectInstance("i", {}, "o", translation(1, 2, 3), front)
        self.assertEqual(instance.get_object_name(), "o")
        self.assertEqual(instance.get_front_material_mappings(), {"default": "red"})
        self.assertEqual(instance.get_back_material_mappings(), {})
        both = lwr.ObjectInstance("i", {}, "o", translation(1, 2, 3), {}, {"default": "blue"})
        self.assertEqual(both.get_back_material_mappings(), {"default": "blue"})
        self.assertIsNone(instance.find_object())
        self.assertEqual(str(instance.bbox()), INVALID_BOX)
        t = instance.get_transform()
        self.assertEqual(str(t.get_local_to_parent()), str(translation(1, 2, 3).get_local_to_parent()))

    def test_instance_finds_its_object_in_the_assembly(self):
        a = lwr.Assembly("a")
        a.objects().insert(unit_mesh("m"))
        a.object_instances().insert(lwr.ObjectInstance("i", {}, "m", translation(0, 0, 0), {}))
        found = a.object_instances()[0].find_object()
        self.assertIs(type(found), lwr.MeshObject)
        self.assertEqual(found.get_vertex_count(), 3)


class TestMeshObject(unittest.TestCase):
    def test_triangles(self):
        none = 4294967295
        t3 = lwr.Triangle(0, 1, 2)
        self.assertEqual((t3.m_n0, t3.m_pa), (none, none))
        self.assertFalse(t3.has_vertex_attributes())
        self.assertTrue(lwr.Triangle(*range(10)).has_vertex_attributes())
        zero = lwr.Triangle()
        self.assertEqual([zero.m_v0, zero.m_a2, zero.m_pa], [0, 0, 0])
        self.assertTrue(zero.has_vertex_attributes())
        self.assertEqual(lwr.Triangle(4294967301, 1, 2).m_v0, 5)
        with self.assertRaises(OverflowError):
            zero.m_v0 = -1

    def test_elements_refer_into_the_mesh(self):
        mesh = lwr.MeshObject("m", {})
        self.assertEqual([mesh.push_vertex(lwr.Vector3f(0, 0, 0)), mesh.push_vertex(lwr.Vector3f(1, 1, 1))], [0, 1])
        self.assertEqual(mesh.get_vertex_count(), 2)
        mesh.get_vertex(0)[0] = 5
        self.assertEqual(mesh.get_vertex(0)[0], 5)
        mesh.push_vertex_tangent(lwr.Vector3f(1, 0, 0))
        mesh.get_vertex_tangent(0)[0] = 9
        self.assertEqual(mesh.get_vertex_tangent(0)[0], 1)
        mesh.push_triangle(lwr.Triangle(0, 1, 0))
        t = lwr.Triangle(*range(10))
        mesh.set_triangle(0, t)
        stored = mesh.get_triangle(0)
        self.assertEqual([stored.m_v0, stored.m_a1, stored.m_pa], [0, 7, 9])
        for call in (lambda: mesh.get_vertex(2), lambda: mesh.get_triangle(1), lambda: mesh.get_tex_coords(0),
                     lambda: mesh.get_vertex_pose(0, 0)):
            with self.assertRaises(IndexError):
                call()

    def test_elements_follow_growth_and_refuse_once_the_mesh_is_gone(self):
        accessors = [
            ("vertex", lambda m: m.get_vertex(0), lambda e: e[0],
             lambda m: m.push_vertex(lwr.Vector3f(0, 0, 0))),
            ("normal", lambda m: m.get_vertex_normal(0), lambda e: e[0],
             lambda m: m.push_vertex_normal(lwr.Vector3f(0, 0, 1))),
            ("triangle", lambda m: m.get_triangle(0), lambda e: e.m_v0,
             lambda m: m.push_triangle(lwr.Triangle(0, 0, 0))),
        ]

        def filled():
            mesh = unit_mesh("m")
            mesh.push_vertex_normal(lwr.Vector3f(0, 0, 1))
            mesh.get_vertex(0)[0] = 2
            mesh.get_vertex_normal(0)[0] = 2
            mesh.get_triangle(0).m_v0 = 2
            return mesh

        def drop_owner(mesh):
            del mesh

        def drop_container(mesh):
            vec = lwr.ObjectContainer()
            vec.insert(mesh)
            del vec

        for name, get, read, push in accessors:
            with self.subTest(name, case="growth"):
                mesh = filled()
                element = get(mesh)
                for _ in range(200):     # reallocates the array
                    push(mesh)
                self.assertEqual(read(element), 2)
            for case, lose in (("owner collected", drop_owner), ("container collected", drop_container)):
                with self.subTest(name, case=case):
                    mesh = filled()
                    element = get(mesh)
                    lose(mesh)
                    del mesh
                    with self.assertRaises(RuntimeError) as raised:
                        read(element)
                    self.assertIn("gone", str(raised.exception))

    def test_insertion_moves_the_mesh(self):
        a = lwr.Assembly("a")
        mesh = unit_mesh("m")
        a.objects().insert(mesh)
        with self.assertRaises(TypeError):
            mesh.get_vertex_count()
        back = a.objects().get_by_name("m")
        self.assertIs(type(back), lwr.MeshObject)
        self.assertEqual((back.get_vertex_count(), back.get_triangle_count()), (3, 1))

    def test_read_write_and_primitives(self):
        with self.assertRaises(TypeError) as raised:
            lwr.MeshObjectReader.read(["a", None], "m", {"filename": "missing.obj"})
        self.assertEqual(str(raised.exception), "Incompatible type. Only strings.")
        with self.assertRaises(RuntimeError) as raised:
            lwr.MeshObjectReader.read([], "m", {"filename": "/nonexistent/missing.obj"})
        self.assertEqual(str(raised.exception), "lanterrow.MeshObjectReader failed")
        self.assertIsNone(lwr.create_primitive_mesh("p", {"primitive": "no_such_primitive"}))

        cube = lwr.create_primitive_mesh("cube", {"primitive": "cube"})
        self.assertGreater(cube.get_triangle_count(), 0)
        lwr.compute_smooth_vertex_normals(cube)
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "cube.obj")
            self.assertTrue(lwr.MeshObjectWriter.write(cube, "cube", path))
            meshes = lwr.MeshObjectReader.read([directory], "cube", {"filename": "cube.obj"})
        self.assertEqual(len(meshes), 1)
        self.assertEqual(meshes[0].get_triangle_count(), cube.get_triangle_count())
        h = lwr.MurmurHash()
        lwr.compute_signature(h, cube)
        self.assertNotEqual(str(h), str(lwr.MurmurHash()))


if __name__ == "__main__":
    unittest.main()
