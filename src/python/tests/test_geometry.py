import math
import unittest

import lanterrow as lwr


def components(v, n=3):
    return [v[i] for i in range(n)]


class TestQuaternion(unittest.TestCase):
    def assert_close(self, actual, expected, places=5):
        for a, e in zip(actual, expected):
            self.assertAlmostEqual(a, e, places=places)

    def quat(self, q):
        return [q.s] + components(q.v)

    def test_defaults_and_identity(self):
        for cls in (lwr.Quaternionf, lwr.Quaterniond):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(self.quat(cls()), [0, 0, 0, 0])
                self.assertFalse(cls().is_normalized())
                self.assertTrue(cls.make_identity().is_normalized())
                self.assertEqual(str(cls.make_identity()), "1 0 0 0")
                self.assertTrue(cls().is_normalized(2))
                self.assertFalse(cls().is_normalized(0.5))

    def test_rotations(self):
        q = lwr.Quaternionf.make_rotation(lwr.Vector3f(0, 0, 1), math.pi)
        self.assert_close(self.quat(q), [0, 0, 0, 1])
        q2 = lwr.Quaternionf.make_rotation(lwr.Vector3f(0, 0, 2), math.pi)
        self.assertAlmostEqual(q2.v[2], 2, places=5)
        q3 = lwr.Quaterniond.make_rotation(lwr.Vector3d(1, 0, 0), lwr.Vector3d(0, 1, 0))
        self.assert_close(self.quat(q3), [math.sqrt(0.5), 0, 0, math.sqrt(0.5)])
        opposite = lwr.Quaterniond.make_rotation(lwr.Vector3d(1, 0, 0), lwr.Vector3d(-1, 0, 0))
        self.assertTrue(all(math.isnan(c) for c in self.quat(opposite)))

    def test_axis_angle(self):
        cases = [
            (lwr.Quaterniond.make_identity(), [1, 0, 0], 0),
            (lwr.Quaterniond(1.5, lwr.Vector3d(0, 0, 0)), [1, 0, 0], 0),
            (lwr.Quaterniond(0, lwr.Vector3d(0, 0, 2)), [0, 0, 1], math.pi),
        ]
        for q, axis, angle in cases:
            with self.subTest(q=str(q)):
                a, t = q.extract_axis_angle()
                self.assertIsInstance(a, lwr.Vector3d)
                self.assert_close(components(a), axis)
                self.assertAlmostEqual(t, angle)

    def test_vector_part_is_a_view_and_assignment_copies(self):
        q = lwr.Quaternionf.make_identity()
        v = q.v
        v[2] = 5
        self.assertEqual(q.v[2], 5)
        w = lwr.Vector3f(1, 2, 3)
        q.v = w
        w[0] = 9
        self.assertEqual(q.v[0], 1)
        del q
        self.assertEqual(v[2], 3)   # the view keeps its quaternion alive

    def test_products(self):
        i = lwr.Quaterniond(0, lwr.Vector3d(1, 0, 0))
        j = lwr.Quaterniond(0, lwr.Vector3d(0, 1, 0))
        self.assertEqual(self.quat(i * j), [0, 0, 0, 1])
        q = lwr.Quaterniond(0, lwr.Vector3d(0, 1, 0))
        alias = q
        q *= i
        self.assertIs(q, alias)
        self.assertEqual(self.quat(q), [0, 0, 0, -1])   # j i = -k
        p = lwr.Quaterniond(1, lwr.Vector3d(2, 3, 4))
        self.assertEqual(self.quat(2 * p), self.quat(p * 2))
        self.assertEqual(self.quat(p / 2), self.quat(p * 0.5))
        self.assertEqual(self.quat(p.conjugate()), [1, -2, -3, -4])
        self.assertEqual(p.square_norm(), 30)
        self.assert_close(self.quat(p * p.inverse()), [1, 0, 0, 0])
        self.assertFalse(lwr.Quaterniond(1, lwr.Vector3d()) == lwr.Quaterniond(1, lwr.Vector3d()))

    def test_slerp(self):
        p = lwr.Quaterniond.make_identity()
        q = lwr.Quaterniond.make_rotation(lwr.Vector3d(0, 0, 1), 1.0)
        self.assert_close(self.quat(p.slerp(q, 0)), self.quat(p))
        self.assert_close(self.quat(p.slerp(q, 1)), self.quat(q))
        half = lwr.Quaterniond.make_rotation(lwr.Vector3d(0, 0, 1), 0.5)
        self.assert_close(self.quat(p.slerp(q, 0.5)), self.quat(half))
        self.assert_close(self.quat(p.slerp(p, 0.3)), [1, 0, 0, 0])


class TestBasisBoxFresnel(unittest.TestCase):
    def test_basis(self):
        self.assertEqual(components(lwr.Basis3f().get_normal()), [0, 0, 0])
        b = lwr.Basis3f(lwr.Vector3f(0, 0, 1))
        self.assertEqual(components(b.get_tangent_u()), [0, 1, 0])
        self.assertEqual(components(b.get_tangent_v()), [1, 0, 0])
        b = lwr.Basis3f(lwr.Vector3f(0, 0, -1))
        self.assertEqual([abs(c) for c in components(b.get_tangent_u())], [0, 1, 0])
        self.assertEqual(b.get_tangent_u()[1], -1)
        b = lwr.Basis3d(lwr.Vector3d(0, 0, 1), lwr.Vector3d(2, 0, 0))
        self.assertEqual(components(b.get_tangent_v()), [0, -1, 0])
        self.assertEqual(components(b.get_tangent_u()), [1, 0, 0])
        n = lwr.normalize(lwr.Vector3d(1, 2, 3))
        b = lwr.Basis3d(n)
        local = b.transform_to_local(n)
        for actual, expected in zip(components(local), [0, 1, 0]):
            self.assertAlmostEqual(actual, expected)
        back = b.transform_to_parent(lwr.Vector3d(0, 1, 0))
        for actual, expected in zip(components(back), components(n)):
            self.assertAlmostEqual(actual, expected)

    def test_box(self):
        box = lwr.AABB3d()
        self.assertEqual(str(box), "0 0 0 0 0 0")
        corner = box.min
        corner[0] = -1
        self.assertEqual(box.min[0], -1)
        v = lwr.Vector3d(1, 2, 3)
        box.max = v
        v[0] = 7
        self.assertEqual(repr(box), "-1 0 0 1 2 3")

    def test_fresnel(self):
        n, k = lwr.artist_friendly_fresnel_conductor_reparameterization(0.5, 1)
        self.assertAlmostEqual(n, 1 / 3)
        self.assertAlmostEqual(k, 0.9428, places=4)
        self.assertEqual(lwr.artist_friendly_fresnel_conductor_reparameterization(-1, -1), (1, 0))
        self.assertEqual(
            lwr.artist_friendly_fresnel_conductor_reparameterization(1.5, 0.3),
            lwr.artist_friendly_fresnel_conductor_reparameterization(0.99, 0.3))
        r, g = lwr.artist_friendly_fresnel_conductor_inverse_reparameterization(
            *lwr.artist_friendly_fresnel_conductor_reparameterization(0.5, 0.5))
        self.assertAlmostEqual(r, 0.5)
        self.assertAlmostEqual(g, 0.5)


class TestMatrix(unittest.TestCase):
    def elements(self, m):
        return [m[i, j] for i in range(4) for j in range(4)]

    def test_constructors(self):
        self.assertEqual(self.elements(lwr.Matrix4f()), [0] * 16)
        self.assertEqual(self.elements(lwr.Matrix4f(2)), [2] * 16)
        m = lwr.Matrix4d(list(range(16)))
        self.assertEqual((m[0, 3], m[3, 0]), (3, 12))
        self.assertEqual(self.elements(lwr.Matrix4d(lwr.Matrix4f.identity())), self.elements(lwr.Matrix4d.identity()))
        with self.assertRaises(RuntimeError) as raised:
            lwr.Matrix4f(list(range(15)))
        self.assertEqual(str(raised.exception), "Invalid list length given to lanterrow.Matrix.__init__")
        with self.assertRaises(TypeError) as raised:
            lwr.Matrix4f(["a"] * 16)
        self.assertEqual(str(raised.exception), "Incompatible type.")
        with self.assertRaises(TypeError):
            lwr.Matrix4f(tuple(range(16)))

    def test_indexing(self):
        m = lwr.Matrix4d(list(range(16)))
        self.assertEqual(m[-1, -1], 15)
        self.assertEqual(m[-4, 0], 0)
        cases = [
            ((-5, 0), IndexError, "Out of bounds access in lanterrow.Matrix.__get_item__"),
            ((4, 0), IndexError, "Out of bounds access in lanterrow.Matrix.__get_item__"),
            ((1.0, 2), TypeError, "Incompatible index type. Only ints."),
            ((1, 2, 3), RuntimeError, "Invalid tuple length given to lanterrow.Matrix.__get_item__"),
        ]
        for key, error, message in cases:
            with self.subTest(key=key):
                with self.assertRaises(error) as raised:
                    m[key]
                self.assertEqual(str(raised.exception), message)
                with self.assertRaises(error) as raised:
                    m[key] = 1
                self.assertEqual(str(raised.exception), message.replace("__get_item__", "__set_item__"))
        self.assertEqual(self.elements(m), list(range(16)))
        m[1, 2] = 42
        self.assertEqual(m[1, 2], 42)

    def test_inverse_and_products(self):
        with self.assertRaises(RuntimeError) as raised:
            lwr.Matrix4d().inverse()
        self.assertEqual(str(raised.exception), "Singular matrix in lanterrow.Matrix.inverse")
        inverse = lwr.Matrix4d.make_scaling(lwr.Vector3d(2, 4, 8)).inverse()
        self.assertEqual(self.elements(inverse), self.elements(lwr.Matrix4d.make_scaling(lwr.Vector3d(0.5, 0.25, 0.125))))
        m = lwr.Matrix4d.make_translation(lwr.Vector3d(1, 0, 0)) * lwr.Matrix4d.make_rotation_z(math.pi / 2)
        p = m * lwr.Vector4d(1, 0, 0, 1)
        for actual, expected in zip(components(p, 4), [1, 1, 0, 1]):
            self.assertAlmostEqual(actual, expected)
        self.assertEqual(components(m.extract_translation()), [1, 0, 0])
        self.assertEqual(self.elements(m.transpose())[12:15], [1, 0, 0])
        for bad in (lwr.Vector4d(1, 0, 0, 1), lwr.Matrix4d()):
            with self.assertRaises(TypeError):
                lwr.Matrix4f() * bad

    def test_rotations(self):
        def close(a, b):
            for x, y in zip(self.elements(a), self.elements(b)):
                self.assertAlmostEqual(x, y)
        close(lwr.Matrix4d.make_rotation(0.3, 0, 0), lwr.Matrix4d.make_rotation_y(0.3))
        close(lwr.Matrix4d.make_rotation(0, 0.3, 0), lwr.Matrix4d.make_rotation_x(0.3))
        close(lwr.Matrix4d.make_rotation(0, 0, 0.3), lwr.Matrix4d.make_rotation_z(0.3))
        close(lwr.Matrix4d.make_rotation(lwr.Vector3d(0, 0, 1), 0.3), lwr.Matrix4d.make_rotation_z(0.3))
        q = lwr.Quaterniond.make_rotation(lwr.Vector3d(1, 0, 0), 0.3)
        close(lwr.Matrix4d.make_rotation(q), lwr.Matrix4d.make_rotation_x(0.3))
        look = lwr.Matrix4d.make_lookat(lwr.Vector3d(0, 0, 5), lwr.Vector3d(0, 0, 0), lwr.Vector3d(0, 1, 0))
        close(look, lwr.Matrix4d.make_translation(lwr.Vector3d(0, 0, 5)))

    def test_text(self):
        for cls in (lwr.Matrix4f, lwr.Matrix4d):
            self.assertEqual(str(cls.identity()), "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1")
            self.assertEqual(repr(cls.identity()), str(cls.identity()))
        m = lwr.Matrix4d()
        m[0, 0] = 1e-7
        self.assertTrue(str(m).startswith("1e-07 0"))


class TestTransform(unittest.TestCase):
    def test_mappings(self):
        t = lwr.Transformd(lwr.Matrix4d.make_translation(lwr.Vector3d(1, 2, 3)))
        self.assertEqual(components(t.point_to_parent(lwr.Vector3d(0, 0, 0))), [1, 2, 3])
        self.assertEqual(components(t.point_to_local(lwr.Vector3d(1, 2, 3))), [0, 0, 0])
        self.assertEqual(components(t.vector_to_parent(lwr.Vector3d(1, 0, 0))), [1, 0, 0])
        s = lwr.Transformd(lwr.Matrix4d.make_scaling(lwr.Vector3d(2, 1, 1)))
        self.assertEqual(components(s.normal_to_parent(lwr.Vector3d(1, 0, 0))), [0.5, 0, 0])
        self.assertEqual(components(s.normal_to_local(lwr.Vector3d(1, 0, 0))), [2, 0, 0])
        self.assertEqual(components(s.vector_to_parent(lwr.Vector3d(1, 0, 0))), [2, 0, 0])
        self.assertEqual(components(s.vector_to_local(lwr.Vector3d(2, 0, 0))), [1, 0, 0])

    def test_composition_applies_left_first(self):
        a = lwr.Transformd(lwr.Matrix4d.make_translation(lwr.Vector3d(1, 0, 0)))
        b = lwr.Transformd(lwr.Matrix4d.make_rotation_z(math.pi / 2))
        p = lwr.Vector3d(0, 0, 0)
        expected = b.point_to_parent(a.point_to_parent(p))
        for x, y in zip(components((a * b).point_to_parent(p)), components(expected)):
            self.assertAlmostEqual(x, y)
        with self.assertRaises(TypeError):
            a * lwr.Transformf()

    def test_constructor_errors(self):
        with self.assertRaises(RuntimeError) as raised:
            lwr.Transformf(lwr.Matrix4f())
        self.assertEqual(str(raised.exception), "Singular matrix in lanterrow.Matrix.inverse")
        m = lwr.Matrix4d.make_translation(lwr.Vector3d(1, 2, 3))
        with self.assertRaises(RuntimeError) as raised:
            lwr.Transformd(m, m)
        self.assertEqual(str(raised.exception), "Matrices passed to lanterrow.Transform are not inverses of each other")
        lwr.Transformd(lwr.Matrix4d.make_scaling(lwr.Vector3d(3, 3, 3)),
                       lwr.Matrix4d.make_scaling(lwr.Vector3d(1 / 3, 1 / 3, 1 / 3)))
        nan = lwr.Matrix4d.identity()
        nan[0, 0] = float("nan")
        with self.assertRaises(RuntimeError):
            lwr.Transformd(nan, lwr.Matrix4d.identity())

    def test_zero_homogeneous_coordinate(self):
        m = lwr.Matrix4d.identity()   # swaps z and w: the origin maps to w = 0
        m[2, 2], m[2, 3], m[3, 2], m[3, 3] = 0, 1, 1, 0
        t = lwr.Transformd(m, m)
        with self.assertRaises(RuntimeError) as raised:
            t.point_to_parent(lwr.Vector3d(0, 0, 0))
        self.assertEqual(str(raised.exception), "Zero homogeneous coordinate in lanterrow.Matrix44.transform_point")

    def test_text_and_conversion(self):
        self.assertEqual(str(lwr.Transformf()), "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1")
        m = lwr.Matrix4f.make_scaling(lwr.Vector3f(2, 4, 8))
        t = lwr.Transformd(lwr.Transformf(m))
        self.assertEqual(str(t.get_local_to_parent()), str(lwr.Matrix4d(m)))
        self.assertEqual(t.get_parent_to_local()[2, 2], 0.125)

    def test_sequences(self):
        s = lwr.TransformSequence()
        self.assertTrue(s.empty())
        self.assertEqual(s.size(), 0)
        self.assertEqual(s.transforms(), [])
        self.assertEqual(str(s.get_earliest_transform()), str(lwr.Transformd()))
        t1 = lwr.Transformd(lwr.Matrix4d.make_translation(lwr.Vector3d(1, 0, 0)))
        t2 = lwr.Transformd(lwr.Matrix4d.make_translation(lwr.Vector3d(2, 0, 0)))
        s.set_transform(0.5, t1)
        s.set_transform(0.5, t2)
        self.assertEqual(s.size(), 1)
        self.assertEqual(str(s.get_transform(0)[1]), str(t2))
        s.clear()
        s.set_transform(1.0, t1)
        s.set_transform(0.0, t2)
        time, transform = s.get_transform(0)
        self.assertIs(type(time), float)
        self.assertEqual(time, 1.0)
        self.assertIsInstance(transform, lwr.Transformd)
        self.assertEqual(s.get_transform(1)[0], 0.0)
        self.assertEqual(str(s.get_earliest_transform()), str(t2))
        self.assertEqual([t for t, _ in s.transforms()], [1.0, 0.0])
        with self.assertRaises(IndexError):
            s.get_transform(2)
        product = s * s
        self.assertIsInstance(product, lwr.TransformSequence)
        self.assertEqual(s.size(), 2)
        with self.assertRaises(TypeError):
            s * t1


if __name__ == "__main__":
    unittest.main()
