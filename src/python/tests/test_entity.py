import gc
import unittest

import lanterrow as lwr


def assembly(name):
    return lwr.Assembly(name)


def filled_vector(*names):
    vec = lwr.ObjectContainer()
    for name in names:
        vec.insert(lwr.MeshObject(name, {}))
    return vec


class TestEntity(unittest.TestCase):
    def test_uid_version_and_name(self):
        a = assembly("a")
        self.assertNotEqual(a.get_uid(), assembly("b").get_uid())
        version = a.get_version_id()
        a.bump_version_id()
        self.assertEqual(a.get_version_id(), version + 1)
        a.set_name("renamed")
        self.assertEqual(a.get_name(), "renamed")
        with self.assertRaises(TypeError):
            a.set_name(b"bytes")

    def test_parameters_are_replaced_whole_and_read_back_new(self):
        a = lwr.Assembly("a", {"x": 1, "nested": {"y": lwr.Vector3f(1, 2, 3)}})
        self.assertEqual(a.get_parameters(), {"x": 1, "nested": {"y": lwr.Vector3d(1, 2, 3)}})
        a.get_parameters()["x"] = 5
        self.assertEqual(a.get_parameters()["x"], 1)
        a.set_parameters({"z": "text"})
        self.assertEqual(a.get_parameters(), {"z": "text"})
        a.set_parameters({})
        self.assertEqual(a.get_parameters(), {})

    def test_base_classes_have_no_constructor(self):
        for cls in (lwr.Entity, lwr.ConnectableEntity, lwr.IObjectFactory, lwr.ObjectFactoryRegistrar):
            with self.subTest(cls=cls):
                with self.assertRaises(RuntimeError):
                    cls()

    def test_untyped_containers_stay_empty(self):
        for cls in (lwr.EntityVector, lwr.EntityMap):
            with self.subTest(cls=cls):
                c = cls()
                self.assertEqual(len(c), 0)
                self.assertFalse(hasattr(c, "insert"))


class TestEntityVector(unittest.TestCase):
    def test_indices(self):
        empty = lwr.ObjectContainer()
        self.assertEqual(len(empty), 0)
        self.assertEqual(list(empty), [])
        vec = filled_vector("a", "b", "c")
        cases = [(0, "a"), (2, "c"), (-1, "c"), (-3, "a")]
        for index, name in cases:
            with self.subTest(index=index):
                self.assertEqual(vec[index].get_name(), name)
        for container, index in ((empty, 0), (empty, -1), (vec, 3), (vec, -4)):
            with self.subTest(index=index, size=len(container)):
                with self.assertRaises(IndexError) as raised:
                    container[index]
                self.assertEqual(str(raised.exception), "Invalid index in lanterrow.EntityVector")

    def test_insert_returns_indices_and_removal_moves_the_last(self):
        vec = lwr.ObjectContainer()
        self.assertEqual([vec.insert(lwr.MeshObject(n, {})) for n in "abc"], [0, 1, 2])
        removed = vec.remove(vec[0])
        self.assertEqual(removed.get_name(), "a")
        self.assertEqual(vec[0].get_name(), "c")
        self.assertEqual(vec.insert(removed), 2)

    def test_insert_empties_the_object(self):
        vec = lwr.ObjectContainer()
        mesh = lwr.MeshObject("m", {})
        vec.insert(mesh)
        with self.assertRaises(TypeError):
            mesh.get_name()
        with self.assertRaises(TypeError):
            vec.insert(mesh)
        self.assertEqual(vec.get_by_name("m").get_name(), "m")

    def test_insert_refuses_references_and_other_kinds(self):
        vec = filled_vector("a")
        for value in (vec[0], lwr.Assembly("x"), None, "a"):
            with self.subTest(value=value):
                with self.assertRaises(TypeError):
                    vec.insert(value)
        self.assertEqual(len(vec), 1)

    def test_duplicate_name_destroys_the_newcomer(self):
        vec = filled_vector("a")
        first_uid = vec[0].get_uid()
        second = lwr.MeshObject("a", {})
        with self.assertRaises(RuntimeError) as raised:
            vec.insert(second)
        self.assertEqual(str(raised.exception), "Entity a already exists")
        with self.assertRaises(TypeError):
            second.get_name()
        self.assertEqual(len(vec), 1)
        self.assertEqual(vec[0].get_uid(), first_uid)

    def test_lookups_make_new_objects(self):
        vec = filled_vector("a")
        first, second = vec.get_by_name("a"), vec.get_by_name("a")
        self.assertNotEqual(first, second)
        self.assertEqual(first.get_uid(), second.get_uid())
        self.assertEqual(vec.get_by_uid(first.get_uid()).get_name(), "a")
        self.assertIsNone(vec.get_by_name("missing"))
        self.assertIsNone(vec.get_by_uid(0))
        self.assertNotIn(first, vec)

    def test_iteration_is_a_snapshot_of_the_held_entities(self):
        vec = filled_vector("a", "b")
        iterator = iter(vec)
        vec.insert(lwr.MeshObject("c", {}))
        self.assertEqual([e.get_name() for e in iterator], ["a", "b"])
        self.assertTrue(all(type(e) is lwr.MeshObject for e in vec))

    def test_removing_what_is_not_held_gives_none(self):
        vec = filled_vector("a")
        other = filled_vector("b")
        self.assertIsNone(vec.remove(other[0]))
        self.assertEqual(len(vec), 1)

    def test_set_name_reindexes(self):
        vec = filled_vector("a")
        vec[0].set_name("b")
        self.assertIsNone(vec.get_by_name("a"))
        self.assertEqual(vec.get_by_name("b").get_name(), "b")


class TestEntityMap(unittest.TestCase):
    def test_lookups_and_membership(self):
        m = lwr.AssemblyContainer()
        self.assertIsNone(m.insert(assembly("a")))
        self.assertIsNone(m["missing"])
        self.assertEqual(m["a"].get_name(), "a")
        self.assertIn("a", m)
        self.assertEqual(m.get_by_uid(m["a"].get_uid()).get_name(), "a")

    def test_keys_and_values_follow_creation_order(self):
        created = [assembly(n) for n in ("x", "y", "z")]
        m = lwr.AssemblyContainer()
        for a in reversed(created):
            m.insert(a)
        self.assertEqual(m.keys(), ["x", "y", "z"])
        self.assertEqual([v.get_name() for v in m.values()], ["x", "y", "z"])
        self.assertEqual(sorted(m), ["x", "y", "z"])

    def test_remove_gives_an_owning_object(self):
        m = lwr.AssemblyContainer()
        m.insert(assembly("a"))
        m.insert(assembly("b"))
        removed = m.remove(m["a"])
        self.assertEqual(removed.get_name(), "a")
        other = lwr.AssemblyContainer()
        other.insert(removed)
        self.assertEqual(other.keys(), ["a"])
        b_uid = m["b"].get_uid()
        self.assertEqual(m.remove_by_uid(b_uid).get_name(), "b")
        self.assertIsNone(m.remove_by_uid(b_uid))
        self.assertEqual(len(m), 0)

    def test_duplicate_name(self):
        m = lwr.AssemblyContainer()
        m.insert(assembly("a"))
        with self.assertRaises(RuntimeError) as raised:
            m.insert(assembly("a"))
        self.assertEqual(str(raised.exception), "Entity a already exists")
        self.assertEqual(len(m), 1)


class TestReferences(unittest.TestCase):
    """References raise, rather than crash, once what holds their entity is gone."""

    def assert_gone(self, call):
        with self.assertRaises(RuntimeError) as raised:
            call()
        self.assertIn("gone", str(raised.exception))

    def test_reference_after_clear(self):
        vec = filled_vector("a")
        ref = vec[0]
        vec.clear()
        self.assert_gone(ref.get_name)

    def test_reference_after_its_container_is_collected(self):
        vec = filled_vector("a")
        ref = vec[0]
        del vec
        self.assert_gone(ref.get_name)

    def test_references_after_their_owner_is_collected(self):
        scene = lwr.Scene()
        scene.assemblies().insert(assembly("a"))
        container = scene.assemblies()
        ref = container["a"]
        objects = ref.objects()
        del scene
        for call in (ref.get_name, container.__len__, objects.__len__, lambda: container["a"]):
            with self.subTest(call=call):
                self.assert_gone(call)

    def test_removed_reference_stays_usable_while_the_entity_lives(self):
        vec = filled_vector("a")
        ref = vec[0]
        owner = vec.remove(ref)
        self.assertEqual(ref.get_name(), "a")
        del owner
        self.assert_gone(ref.get_name)



class TestOwnership(unittest.TestCase):
    def test_an_entity_cannot_go_into_a_container_it_holds(self):
        a = assembly("a")
        a.assemblies().insert(assembly("b"))
        b = a.assemblies()["b"]
        for container in (a.assemblies(), b.assemblies()):
            with self.subTest(container=container):
                with self.assertRaisesRegex(ValueError, '^entity "a" cannot be inserted into a container that it holds$'):
                    container.insert(a)
        self.assertEqual((len(a.assemblies()), len(b.assemblies())), (1, 0))
        scene = lwr.Scene()
        scene.assemblies().insert(a)
        self.assertEqual(scene.assemblies()["a"].assemblies()["b"].get_name(), "b")

    def test_a_removed_entity_no_longer_looks_into_the_container_it_left(self):
        # Its former owner may be destroyed while the script keeps it.
        project = lwr.Project.create_cornell_box()
        box = project.get_scene().assemblies().values()[0]
        instance = box.object_instances().remove(box.object_instances()[0])
        self.assertIsNone(instance.find_object())
        del project, box
        gc.collect()
        self.assertIsNone(instance.find_object())
        other = assembly("other")
        other.objects().insert(lwr.MeshObject(instance.get_object_name(), {}))
        other.object_instances().insert(instance)
        self.assertEqual(other.object_instances()[0].find_object().get_name(), other.objects()[0].get_name())


if __name__ == "__main__":
    unittest.main()
