import math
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
        cases = [
            ({"a": 1}, 1, int),
            ({"a": True}, True, bool),
            ({"a": 1.0}, 1, int),
            ({"a": 0.1}, 0.1, float),
            ({"a": "yes"}, True, bool),
            ({"a": "On"}, True, bool),
            ({"a": "FALSE"}, False, bool),
            ({"a": "42 "}, "42 ", str),
            ({"a": "1,2,3"}, "1,2,3", str),
            ({"a": ""}, "", str),
            ({"a": "1e3"}, 1000.0, float),
            ({"a": "9" * 20}, float("9" * 20), float),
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


if __name__ == "__main__":
    unittest.main()
