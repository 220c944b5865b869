import math
import os
import struct
import tempfile
import unittest

import lanterrow as lwr
from test_rendering import pixels, render_params, small_frame

FLOAT_REFUSAL = "Incompatible type. Only floats."
PATH_REFUSAL = "Incompatible type. Only strings."

LINE = [0, 0, 0, 1, 0, 0]
CUBIC = [0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0]


def lz4_block(data):
    """The bytes of one LZ4 block, decompressed."""
    out = bytearray()
    i = 0

    def length(n):
        nonlocal i
        if n == 15:
            while True:
                b = data[i]
                i += 1
                n += b
                if b != 255:
                    break
        return n

    while i < len(data):
        token = data[i]
        i += 1
        n = length(token >> 4)
        out += data[i:i + n]
        i += n
        if i >= len(data):
            break
        offset = data[i] | data[i + 1] << 8
        i += 2
        for _ in range(length(token & 15) + 4):
            out.append(out[-offset])
    return bytes(out)


def read_binary_curves(path):
    """(basis, [curve]) of a binary curve file; each curve is a list of
    (point, width, opacity, color) per vertex."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:11] == b"BINARYCURVE"
    raw = bytearray()
    i = 13
    while i < len(data):
        raw_size, packed_size = struct.unpack_from("<QQ", data, i)
        i += 16
        block = lz4_block(data[i:i + packed_size])
        assert len(block) == raw_size
        raw += block
        i += packed_size
    basis, count = struct.unpack_from("<BI", raw, 0)
    j = 5
    curves = []
    for _ in range(count):
        (n,) = struct.unpack_from("<I", raw, j)
        j += 4
        values = struct.unpack_from("<%df" % (8 * n), raw, j)
        j += 32 * n
        points = [values[3 * k:3 * k + 3] for k in range(n)]
        widths = values[3 * n:4 * n]
        opacities = values[4 * n:5 * n]
        colors = [values[5 * n + 3 * k:5 * n + 3 * k + 3] for k in range(n)]
        curves.append([tuple(v) for v in zip(points, widths, opacities, colors)])
    return basis, curves


def written_curves(curve_object):
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "c.binarycurve")
        assert lwr.CurveObjectWriter.write(curve_object, path)
        return read_binary_curves(path)


def linear_object(*segments):
    c = lwr.CurveObject("c", {})
    c.push_basis(lwr.CurveBasis.Linear)
    for s in segments:
        c.push_curve1(s)
    return c


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class TestCurveTypes(unittest.TestCase):
    def test_basis_values(self):
        cases = [(lwr.CurveBasis.Linear, 1), (lwr.CurveBasis.Bezier, 2), (lwr.CurveBasis.BSpline, 3),
                 (lwr.CurveBasis.CatmullRom, 4)]
        for value, number in cases:
            with self.subTest(value=value):
                self.assertEqual(int(value), number)
        self.assertFalse(hasattr(lwr, "CatmullRom"))

    def test_segments_take_shared_or_per_point_values(self):
        w1, w2 = f32(0.1), f32(0.2)
        cases = [
            ("default", lwr.Curve1Type(), [((0, 0, 0), 0, 0, (0, 0, 0))] * 2),
            ("shared", lwr.Curve1Type(LINE, [0.1], [1], [1, 0, 0]),
             [((0, 0, 0), w1, 1, (1, 0, 0)), ((1, 0, 0), w1, 1, (1, 0, 0))]),
            ("shared, extra opacities and colours", lwr.Curve1Type(LINE, [0.1], [1, 0], [1, 0, 0, 0, 1, 0]),
             [((0, 0, 0), w1, 1, (1, 0, 0)), ((1, 0, 0), w1, 1, (1, 0, 0))]),
            ("per point", lwr.Curve1Type(LINE, [0.1, 0.2], [1, 0.5], [1, 0, 0, 0, 1, 0]),
             [((0, 0, 0), w1, 1, (1, 0, 0)), ((1, 0, 0), w2, 0.5, (0, 1, 0))]),
        ]
        for name, segment, expected in cases:
            with self.subTest(name):
                basis, curves = written_curves(linear_object(segment))
                self.assertEqual((basis, curves), (1, [expected]))

    def test_cubic_segments(self):
        c = lwr.CurveObject("c", {})
        c.push_basis(lwr.CurveBasis.Bezier)
        c.push_curve3(lwr.Curve3Type(CUBIC, [1, 2, 3, 4], [1, 1, 1, 0], [0.5] * 12))
        basis, curves = written_curves(c)
        self.assertEqual(basis, 2)
        self.assertEqual([v[1] for v in curves[0]], [1, 2, 3, 4])
        self.assertEqual([v[0][0] for v in curves[0]], [0, 1, 2, 3])
        self.assertEqual(curves[0][3][2:], (0, (0.5, 0.5, 0.5)))

    def test_refusals(self):
        cases = [
            (lwr.Curve1Type, (["a", 0, 0, 1, 0, 0], [1], [1], [1, 0, 0]), TypeError, FLOAT_REFUSAL),
            (lwr.Curve1Type, (LINE, [None], [1], [1, 0, 0]), TypeError, FLOAT_REFUSAL),
            (lwr.Curve3Type, (CUBIC, [1], [1], [1, 0, "0"]), TypeError, FLOAT_REFUSAL),
            # Every item is converted before the lengths are checked.
            (lwr.Curve1Type, ([0], [1], [1], [None]), TypeError, FLOAT_REFUSAL),
            (lwr.Curve1Type, (LINE[:5], [1], [1], [1, 0, 0]), ValueError,
             "Invalid list lengths given to lanterrow.Curve1Type.__init__"),
            (lwr.Curve1Type, (LINE, [1], [], [1, 0, 0]), ValueError,
             "Invalid list lengths given to lanterrow.Curve1Type.__init__"),
            (lwr.Curve1Type, (LINE, [1], [1], [1, 0]), ValueError,
             "Invalid list lengths given to lanterrow.Curve1Type.__init__"),
            (lwr.Curve1Type, (LINE, [1, 2], [1], [1, 0, 0] * 2), ValueError,
             "Invalid list lengths given to lanterrow.Curve1Type.__init__"),
            (lwr.Curve3Type, (CUBIC, [1, 2, 3], [1] * 3, [0] * 9), ValueError,
             "Invalid list lengths given to lanterrow.Curve3Type.__init__"),
            (lwr.Curve3Type, (CUBIC, [1] * 4, [1] * 4, [0] * 13), ValueError,
             "Invalid list lengths given to lanterrow.Curve3Type.__init__"),
        ]
        for cls, args, error, message in cases:
            with self.subTest(cls=cls.__name__, args=args):
                with self.assertRaises(error) as raised:
                    cls(*args)
                self.assertEqual(str(raised.exception), message)
        with self.assertRaises(TypeError):
            lwr.Curve1Type((0, 0, 0, 1, 0, 0), [1], [1], [1, 0, 0])


class TestCurveObject(unittest.TestCase):
    def test_counts_follow_the_basis(self):
        c = lwr.CurveObject("c", {})
        self.assertEqual((int(c.get_basis()), c.get_curve_count()), (0, 0))
        self.assertEqual(c.get_model(), "curve_object")
        c.push_basis(lwr.CurveBasis.Bezier)
        c.reserve_curves3(2)
        self.assertEqual([c.push_curve3(lwr.Curve3Type()), c.push_curve3(lwr.Curve3Type())], [0, 1])
        self.assertEqual((c.get_curve_count(), c.get_curve3_count(), c.get_curve1_count()), (2, 2, 0))
        c.reserve_curves1(1)
        self.assertEqual(c.push_curve1(lwr.Curve1Type()), 0)
        c.push_basis(lwr.CurveBasis.Linear)
        self.assertIs(c.get_basis(), lwr.CurveBasis.Linear)
        self.assertEqual(c.get_curve_count(), 1)
        c.push_curve_count(7)
        self.assertEqual(c.get_curve_count(), 1)

    def test_other_bases_are_stored_in_bezier_form(self):
        c = lwr.CurveObject("c", {})
        c.push_basis(lwr.CurveBasis.BSpline)
        c.push_curve3(lwr.Curve3Type([0, 0, 0, 6, 0, 0, 12, 0, 0, 18, 0, 0], [1], [1], [1, 1, 1]))
        _, curves = written_curves(c)
        # The uniform B-spline of evenly spaced points is the line from 6 to 12.
        for vertex, x in zip(curves[0], [6, 8, 10, 12]):
            self.assertAlmostEqual(vertex[0][0], x, places=3)

    def test_segments_refer_to_the_stored_ones(self):
        c = linear_object(lwr.Curve1Type(LINE, [0.5], [1], [0, 0, 1]))
        first = c.get_curve1(0)
        for _ in range(100):     # the list grows: the reference follows it
            c.push_curve1(first)
        _, curves = written_curves(c)
        self.assertEqual(len(curves), 101)
        self.assertEqual(curves[100], curves[0])
        self.assertEqual(curves[0][0][1:], (0.5, 1, (0, 0, 1)))
        for call in (lambda: c.get_curve1(101), lambda: c.get_curve3(0), lambda: c.get_curve1(-1),
                     lambda: c.get_curve3(-1)):
            with self.assertRaises(IndexError) as raised:
                call()
            self.assertEqual(str(raised.exception), "Invalid index in lanterrow.CurveObject")

    def test_segment_after_its_object_is_gone(self):
        c = linear_object(lwr.Curve1Type())
        segment = c.get_curve1(0)
        del c
        with self.assertRaises(RuntimeError) as raised:
            linear_object(segment)
        self.assertIn("gone", str(raised.exception))

    def test_insertion_moves_the_object(self):
        a = lwr.Assembly("a")
        c = linear_object(lwr.Curve1Type())
        a.objects().insert(c)
        with self.assertRaises(TypeError):
            c.get_curve_count()
        with self.assertRaises(TypeError):
            lwr.CurveObjectWriter.write(c, "unused.binarycurve")
        back = a.objects().get_by_name("c")
        self.assertIs(type(back), lwr.CurveObject)
        self.assertEqual(back.get_curve1_count(), 1)
        segment = back.get_curve1(0)
        del a
        with self.assertRaises(RuntimeError):
            linear_object(segment)

    def test_write_and_read_back(self):
        c = linear_object(lwr.Curve1Type(LINE, [0.25], [1], [1, 0, 0]),
                          lwr.Curve1Type([5, 0, 0, 5, 1, 0], [0.25], [1], [1, 0, 0]))
        with tempfile.TemporaryDirectory() as directory:
            self.assertTrue(lwr.CurveObjectWriter.write(c, os.path.join(directory, "c.binarycurve")))
            back = lwr.CurveObjectReader.read([directory], "back", {"filepath": "c.binarycurve"})
        self.assertIs(type(back), lwr.CurveObject)
        self.assertEqual(back.get_name(), "back")
        self.assertIs(back.get_basis(), lwr.CurveBasis.Linear)
        self.assertEqual(back.get_curve1_count(), 2)
        # The box of the ribbons: half the width beyond the control points.
        self.assertEqual(str(back.compute_local_bbox()), "-0.125 -0.125 -0.125 5.125 1.125 0.125")

        built_in = lwr.CurveObjectReader.read([], "h", {"filepath": "builtin:hairball", "curves": 3})
        self.assertEqual(built_in.get_curve_count(), 3)

    def test_write_refusals(self):
        with tempfile.TemporaryDirectory() as directory:
            self.assertFalse(lwr.CurveObjectWriter.write(linear_object(), os.path.join(directory, "c.obj")))
            self.assertFalse(lwr.CurveObjectWriter.write(
                linear_object(), os.path.join(directory, "missing", "c.binarycurve")))
        for args in ((None, "c.binarycurve"), (lwr.MeshObject("m", {}), "c.binarycurve"),
                     (linear_object(), None)):
            with self.subTest(args=args):
                with self.assertRaises(TypeError):
                    lwr.CurveObjectWriter.write(*args)

    def test_read_refusals(self):
        cases = [
            (([1], "c", {"filepath": "c.binarycurve"}), TypeError, PATH_REFUSAL),
            ((["a", None], "c", {"filepath": "c.binarycurve"}), TypeError, PATH_REFUSAL),
            (([], "c", {"filepath": "/nonexistent/c.binarycurve"}), RuntimeError,
             "lanterrow.CurveObjectReader failed"),
            (([], "c", {"filepath": "c.binarycurve", "basis": 9}), RuntimeError,
             "lanterrow.CurveObjectReader failed"),
        ]
        for args, error, message in cases:
            with self.subTest(args=args):
                with self.assertRaises(error) as raised:
                    lwr.CurveObjectReader.read(*args)
                self.assertEqual(str(raised.exception), message)


FURRYBALL = {"filepath": "builtin:furryball", "curves": 3000, "length": 0.3, "root_width": 0.004, "tip_width": 0.0015}


def furryball_from_lists():
    """The furryball's hairs built again from lists of numbers: the segments of its
    written file, each walked curve of 3k + 1 vertices giving k cubic segments."""
    generated = lwr.CurveObjectReader.read([], "generated", FURRYBALL)
    basis, curves = written_curves(generated)
    assert basis == 2
    c = lwr.CurveObject("furryball", {})
    c.push_basis(lwr.CurveBasis.Bezier)
    c.reserve_curves3(generated.get_curve3_count())
    for vertices in curves:
        for first in range(0, len(vertices) - 1, 3):
            segment = vertices[first:first + 4]
            c.push_curve3(lwr.Curve3Type([x for v in segment for x in v[0]], [v[1] for v in segment],
                                         [v[2] for v in segment], [x for v in segment for x in v[3]]))
    assert c.get_curve3_count() == generated.get_curve3_count()
    return c


def render_box(furryball=None):
    """The built-in Cornell box, with the hair ball in its middle when given."""
    project = lwr.Project.create_cornell_box()
    project.set_frame(small_frame())
    if furryball is not None:
        assembly = project.get_scene().assemblies()["assembly"]
        assembly.objects().insert(furryball)
        placement = lwr.Matrix4d.make_translation(lwr.Vector3d(0.278, 0.3, 0.12)) * \
            lwr.Matrix4d.make_scaling(lwr.Vector3d(0.1, 0.1, 0.1))
        assembly.object_instances().insert(lwr.ObjectInstance(
            "furryball_inst", {}, "furryball", lwr.Transformd(placement),
            {"default": "white_material"}, {"default": "white_material"}))
    assert lwr.MasterRenderer(project, render_params(project), []).render(lwr.DefaultRendererController())
    return pixels(project.get_frame().image())


class TestCurveRendering(unittest.TestCase):
    def test_hair_built_through_the_bindings_renders_as_the_generated_one(self):
        generated = render_box(lwr.CurveObjectReader.read([], "furryball", FURRYBALL))
        built = render_box(furryball_from_lists())
        box = render_box()

        self.assertEqual(built, generated)
        self.assertTrue(all(math.isfinite(v) for row in built for p in row for v in p))

        # The hair hides the box in the middle of the frame.
        size = len(box)
        middle = [(x, y) for y in range(2 * size // 5, 3 * size // 5) for x in range(2 * size // 5, 3 * size // 5)]
        changed = [(x, y) for x, y in middle
                   if sum(abs(built[y][x][c] - box[y][x][c]) for c in range(3)) > 0.1 * sum(box[y][x][:3])]
        self.assertGreater(len(changed), len(middle) / 2)


if __name__ == "__main__":
    unittest.main()
