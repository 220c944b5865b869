import math
import unittest

import lanterrow as lwr

CLASSES = {
    "Vector2i": (2, int), "Vector2u": (2, int), "Vector2f": (2, float), "Vector2d": (2, float),
    "Vector3i": (3, int), "Vector3u": (3, int), "Vector3f": (3, float), "Vector3d": (3, float),
    "Vector4i": (4, int), "Vector4u": (4, int), "Vector4f": (4, float), "Vector4d": (4, float),
}


class TestVector(unittest.TestCase):
    def test_constructors_of_every_class(self):
        for name, (n, kind) in CLASSES.items():
            with self.subTest(cls=name):
                cls = getattr(lwr, name)
                self.assertEqual([cls()[i] for i in range(n)], [0] * n)
                self.assertEqual([cls(7)[i] for i in range(n)], [7] * n)
                values = list(range(1, n + 1))
                self.assertEqual([cls(*values)[i] for i in range(n)], values)
                self.assertEqual([cls(values)[i] for i in range(n)], values)
                self.assertIs(type(cls(1)[0]), kind)
                self.assertEqual(list(cls(*values)), values)
                with self.assertRaises(TypeError):
                    cls(tuple(values))
                with self.assertRaises(TypeError):
                    cls(cls(1))

    def test_list_constructor_errors(self):
        with self.assertRaises(RuntimeError) as raised:
            lwr.Vector4d([1, 2, 3])
        self.assertEqual(str(raised.exception), "Invalid list length given to lanterrow.Vector")
        with self.assertRaises(TypeError) as raised:
            lwr.Vector3f([1, "a", 3])
        self.assertEqual(str(raised.exception), "Incompatible type.")

    def test_indices(self):
        v = lwr.Vector3f(1, 2, 3)
        self.assertEqual(v[-1], 3)
        v[-1] = 5
        self.assertEqual(v[2], 5)
        for index in (3, -4):
            with self.subTest(index=index):
                with self.assertRaises(IndexError) as raised:
                    v[index]
                self.assertEqual(str(raised.exception), "Invalid index in lanterrow.Vector")
                with self.assertRaises(IndexError):
                    v[index] = 0
        self.assertEqual(v, lwr.Vector3f(1, 2, 5))

    def test_in_place_operators_keep_the_object(self):
        v = lwr.Vector2f(1, 2)
        alias = v
        v += lwr.Vector2f(1, 1)
        self.assertIs(v, alias)
        v -= lwr.Vector2f(0, 1)
        v *= 2
        v /= 4
        self.assertIs(v, alias)
        self.assertEqual(alias, lwr.Vector2f(1, 1))

    def test_arithmetic(self):
        self.assertEqual(lwr.Vector2i(-7, 7) / 2, lwr.Vector2i(-3, 3))
        self.assertEqual(lwr.Vector2f(-7, 7) / 2, lwr.Vector2f(-3.5, 3.5))
        self.assertEqual(lwr.Vector2d(6, 8) / lwr.Vector2d(2, 4), lwr.Vector2d(3, 2))
        self.assertEqual(2 * lwr.Vector3d(1, 2, 3), lwr.Vector3d(2, 4, 6))
        self.assertEqual(lwr.Vector3d(1, 2, 3) * 2, lwr.Vector3d(2, 4, 6))
        self.assertEqual(lwr.Vector3i(1, 2, 3) - lwr.Vector3i(3, 2, 1), lwr.Vector3i(-2, 0, 2))
        self.assertEqual(-lwr.Vector2i(1, -2), lwr.Vector2i(-1, 2))

    def test_integer_arithmetic_wraps(self):
        self.assertEqual((lwr.Vector2i(2147483647, 0) + lwr.Vector2i(1, 0))[0], -2147483648)
        self.assertEqual((lwr.Vector2u(0, 0) - lwr.Vector2u(1, 0))[0], 2 ** 64 - 1)
        self.assertEqual((lwr.Vector2i(-2147483648, 0) / -1)[0], -2147483648)

    def test_integer_division_by_zero(self):
        with self.assertRaises(ZeroDivisionError):
            lwr.Vector2i(1, 2) / 0
        with self.assertRaises(ZeroDivisionError):
            lwr.Vector2u(1, 2) / lwr.Vector2u(1, 0)
        f = lwr.Vector2f(1, -1) / 0
        self.assertEqual((f[0], f[1]), (math.inf, -math.inf))

    def test_refused_operations(self):
        with self.assertRaises(TypeError):
            -lwr.Vector2u(1, 2)
        with self.assertRaises(TypeError):
            lwr.Vector3f(1, 2, 3) * lwr.Vector3f(1, 2, 3)
        with self.assertRaises(TypeError):
            lwr.dot(lwr.Vector3f(1, 2, 3), lwr.Vector3d(1, 2, 3))
        with self.assertRaises(TypeError):
            lwr.Vector3f(1, 2, 3) + lwr.Vector3d(1, 2, 3)

    def test_module_functions(self):
        self.assertEqual(lwr.dot(lwr.Vector3i(1, 2, 3), lwr.Vector3i(4, 5, 6)), 32)
        self.assertEqual(lwr.norm(lwr.Vector2d(3, 4)), 5.0)
        self.assertEqual(lwr.normalize(lwr.Vector2d(0, 4)), lwr.Vector2d(0, 1))
        self.assertEqual(lwr.cross(lwr.Vector3f(1, 0, 0), lwr.Vector3f(0, 1, 0)), lwr.Vector3f(0, 0, 1))
        zero = lwr.normalize(lwr.Vector3f())
        self.assertTrue(all(math.isnan(zero[i]) for i in range(3)))
        self.assertEqual(lwr.norm(lwr.Vector3f()), 0)
        with self.assertRaises(TypeError):
            lwr.norm(lwr.Vector3i(1, 2, 3))

    def test_equality(self):
        nan = lwr.Vector3f(float("nan"), 0, 0)
        self.assertFalse(nan == nan)
        self.assertTrue(nan != nan)
        self.assertEqual(lwr.Vector2f(-0.0, 0), lwr.Vector2f(0, 0))
        self.assertEqual(str(-lwr.Vector2f(0, 1)), "-0 -1")

    def test_text(self):
        self.assertEqual(str(lwr.Vector3f()), "0 0 0")
        self.assertEqual(str(lwr.Vector3f(1, 2.5, 0.1)), "1 2.5 0.1")
        self.assertEqual(repr(lwr.Vector2d(1e-07, 1234567)), "1e-07 1.23457e+06")
        self.assertEqual(str(lwr.Vector2u(2 ** 64 - 1, 0)), "18446744073709551615 0")

    def test_component_conversion_errors(self):
        with self.assertRaises(OverflowError):
            lwr.Vector2u(-1, 0)
        with self.assertRaises(OverflowError):
            lwr.Vector2i(2 ** 31, 0)


if __name__ == "__main__":
    unittest.main()
