/*
 * Tests Bezier curves of degree 1 to 3, drawn as flat ribbons facing the ray, and their
 * intersection with rays. The first suite mostly renders: it builds curves in the plane z = 0,
 * shoots a ray through each pixel and writes a picture to look at, with a few numeric checks of
 * hit distance. The second suite checks the parts with known numbers: splitting, bounds,
 * transforms, basis changes, subdivision depth and the converge step. Both rest on ray space,
 * where the ray starts at the origin and runs along +z, so that a hit's depth is its z. The
 * distance t is passed in as the farthest hit accepted and comes back as the hit found.
 */
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/beziercurveintersector.h"
#include "foundation/math/matrix.h"
#include "foundation/math/ray.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_BezierCurveIntersector)
{
    // Starting value for t, so that a hit at any distance is accepted.
    const float MaxFloat = std::numeric_limits<float>::max();

    // A curve in the plane z = 0; empty lists mean width 0.06, opacity 1 and colour
    // (0.2, 0, 0.7) on every control point.
    template <typename CurveType>
    CurveType make_curve(
        std::initializer_list<Vector2f> points,
        std::initializer_list<float>    widths = {},
        std::initializer_list<float>    opacities = {},
        std::initializer_list<Color3f>  colors = {})
    {
        const std::size_t Count = CurveType::ControlPointCount;

        Vector3f p[Count];
        float w[Count], o[Count];
        Color3f c[Count];

        for (std::size_t i = 0; i < Count; ++i)
        {
            // The lists are read without a bounds check: points, and any other list that is not
            // empty, must have at least ControlPointCount entries, which is 4 for a cubic.
            const Vector2f& xy = points.begin()[i];
            p[i] = Vector3f(xy[0], xy[1], 0.0f);
            w[i] = widths.size() > 0 ? widths.begin()[i] : 0.06f;
            o[i] = opacities.size() > 0 ? opacities.begin()[i] : 1.0f;
            c[i] = colors.size() > 0 ? colors.begin()[i] : Color3f(0.2f, 0.0f, 0.7f);
        }

        return CurveType(p, w, o, c);
    }

    // Views the square from -1 to 1 in x and y without perspective: the rays are parallel, and
    // each pixel tries the curves in turn. One unit is 256 pixels, so the default width of 0.06 is
    // about 15 pixels.
    template <typename CurveType>
    void render_curves_to_image(
        const CurveType*    curves,
        const std::size_t   curve_count,
        const char*         filename,
        const bool          checkerboard)
    {
        Image image = image_test::make_rgb_image(512, 512);

        for (std::size_t i = 0; i < 512; ++i)
        {
            for (std::size_t j = 0; j < 512; ++j)
            {
                // Pixels that no curve covers stay black.
                Color3f color(0.0f);

                if (curve_count > 0)
                {
                    // Takes the pixel's centre: column 0 gives 1/512 - 1, about -0.998, and column
                    // 511 gives about 0.998. The y axis is flipped, since row 0 is the top of the
                    // image.
                    const float x = (2.0f * j + 1.0f) / 512.0f - 1.0f;
                    const float y = 1.0f - (2.0f * i + 1.0f) / 512.0f;
                    // Starts in front of the curves, three units before z = 0, with a unit
                    // direction, so t is a plain distance.
                    const Ray3f ray(Vector3f(x, y, -3.0f), Vector3f(0.0f, 0.0f, 1.0f), 0.0f, MaxFloat);

                    for (std::size_t c = 0; c < curve_count; ++c)
                    {
                        const CurveType& curve = curves[c];
                        const Matrix4f xfm = make_ray_space_matrix(ray);

                        // t starts afresh for each curve, so where curves overlap, the later one
                        // in the array colours the pixel. The arrays of several curves drawn here
                        // lie in z = 0, where none is nearer.
                        float u, v, t = MaxFloat;
                        if (BezierCurveIntersector<CurveType>::intersect(curve, ray, xfm, u, v, t, 0.05f, 5))
                        {
                            // With the checkerboard, the colour shows the hit's u and v. Otherwise
                            // opacity scales the colour, so a transparent part fades to the black
                            // background.
                            if (checkerboard)
                            {
                                // Splits the ribbon into 4 bands across its width (u) and 32 along
                                // its length (v). The low bit of a ^ b tells whether a and b
                                // differ in parity: a = 1, b = 2 gives 3, a light cell, and a = 1,
                                // b = 3 gives 2, a dark one.
                                const int a = static_cast<int>(static_cast<double>(u) * 4.0);
                                const int b = static_cast<int>(static_cast<double>(v) * 32.0);
                                color = ((a ^ b) & 1) != 0 ? Color3f(0.8f) : Color3f(0.2f);
                            }
                            else color = curve.evaluate_opacity(v) * curve.evaluate_color(v);
                        }

                        // Marks the control points with yellow discs, whether or not the ray hit
                        // the curve. Comparing squares saves a root: 0.0004 is a radius of 0.02,
                        // about 5 pixels.
                        if (!checkerboard)
                        {
                            for (std::size_t k = 0; k < CurveType::ControlPointCount; ++k)
                            {
                                const Vector3f& p = curve.m_ctrl_pts[k];
                                if ((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) < 0.0004f)
                                    color = Color3f(1.0f, 1.0f, 0.0f);
                            }
                        }
                    }
                }

                // The column j is x and comes first; the row i is y.
                image_test::set_pixel(image, j, i, color);
            }
        }

        image_test::write_image(image, filename);
    }

    template <typename CurveType>
    void render_curve(const CurveType& curve, const char* filename)
    {
        // Treats the single curve as an array of one.
        render_curves_to_image(&curve, 1, filename, false);
    }

    // An initializer_list only refers to its array. Declared at this scope, list and array live as
    // long as the program, so the tests can share them. This arch peaks at y = (0 + 2 * 0.5 + 0) /
    // 4 = 0.25.
    const std::initializer_list<Vector2f> Bezier2Points = { Vector2f(-0.5f, 0.0f), Vector2f(0.0f, 0.5f), Vector2f(0.5f, 0.0f) };
    // An S shape, symmetric about the origin, which it crosses at v = 0.5.
    const std::initializer_list<Vector2f> Bezier3Points = { Vector2f(-0.5f, 0.0f), Vector2f(-0.2f, 0.2f), Vector2f(0.2f, -0.2f), Vector2f(0.5f, 0.0f) };
    // Thin enough, at under 3 pixels, to show the path of the curve and not its ribbon.
    const std::initializer_list<float> ThinWidths3 = { 0.01f, 0.01f, 0.01f, 0.01f };
    const std::initializer_list<Color3f> Colors3 =
    {
        Color3f(0.0f, 1.0f, 0.0f), Color3f(1.0f, 0.0f, 0.0f), Color3f(0.0f, 0.0f, 1.0f), Color3f(1.0f, 1.0f, 1.0f)
    };

    // The tests named Render check no value: they pass once the picture is written, and a wrong
    // shape shows only to someone who looks at it.
    TEST_CASE(RenderSingleBezier1Curve)
    {
        render_curve(
            make_curve<BezierCurve1f>({ Vector2f(-0.5f, -0.5f), Vector2f(0.5f, 0.5f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier1curve.png");
    }

    // Both ends have y = 0, so the curve's height comes from its width alone. A bounds test that
    // forgot the width would miss it.
    TEST_CASE(RenderSingleBezier1Curve_Horizontal)
    {
        render_curve(
            make_curve<BezierCurve1f>({ Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier1curve_horizontal.png");
    }

    // Runs downward, so v grows from the top of the picture to the bottom.
    TEST_CASE(RenderSingleBezier1Curve_Vertical)
    {
        render_curve(
            make_curve<BezierCurve1f>({ Vector2f(0.0f, 0.5f), Vector2f(0.0f, -0.5f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier1curve_vertical.png");
    }

    TEST_CASE(RenderSingleBezier2Curve)
    {
        render_curve(
            make_curve<BezierCurve2f>(Bezier2Points),
            "unit tests/outputs/test_beziercurveintersector_singlebezier2curve.png");
    }

    // The points are evenly spaced, so their second difference is zero and the curve is as simple
    // as a line, though of degree 2.
    TEST_CASE(RenderSingleBezier2Curve_Horizontal)
    {
        render_curve(
            make_curve<BezierCurve2f>({ Vector2f(-0.5f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.0f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier2curve_horizontal.png");
    }

    TEST_CASE(RenderSingleBezier2Curve_Vertical)
    {
        render_curve(
            make_curve<BezierCurve2f>({ Vector2f(0.0f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, -0.5f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier2curve_vertical.png");
    }

    TEST_CASE(RenderSingleBezier3Curve)
    {
        render_curve(
            make_curve<BezierCurve3f>(Bezier3Points),
            "unit tests/outputs/test_beziercurveintersector_singlebezier3curve.png");
    }

    // Straight but unevenly spaced: the second differences in x are 0.25 and -0.25, so the curve
    // counts as bent along its own line, unlike the quadratic above.
    TEST_CASE(RenderSingleBezier3Curve_Horizontal)
    {
        render_curve(
            make_curve<BezierCurve3f>({ Vector2f(-0.5f, 0.0f), Vector2f(-0.25f, 0.0f), Vector2f(0.25f, 0.0f), Vector2f(0.5f, 0.0f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier3curve_horizontal.png");
    }

    TEST_CASE(RenderSingleBezier3Curve_Vertical)
    {
        render_curve(
            make_curve<BezierCurve3f>({ Vector2f(0.0f, 0.5f), Vector2f(0.0f, 0.25f), Vector2f(0.0f, -0.25f), Vector2f(0.0f, -0.5f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier3curve_vertical.png");
    }

    // The width follows the same polynomial as the position, so a linear curve tapers evenly and
    // is 0.035 wide at its middle.
    TEST_CASE(RenderSingleBezier1Curve_VariableWidth)
    {
        render_curve(
            make_curve<BezierCurve1f>({ Vector2f(-0.5f, 0.5f), Vector2f(0.5f, -0.5f) }, { 0.06f, 0.01f }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier1curve_variablewidth.png");
    }

    TEST_CASE(RenderSingleBezier2Curve_VariableWidth)
    {
        // The middle width is a control value that the curve does not reach: at v = 0.5 the ribbon
        // is (0.01 + 2 * 0.08 + 0.01) / 4 = 0.045 wide.
        render_curve(
            make_curve<BezierCurve2f>(Bezier2Points, { 0.01f, 0.08f, 0.01f }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier2curve_variablewidth.png");
    }

    TEST_CASE(RenderSingleBezier3Curve_VariableWidth)
    {
        // At v = 0.5 the width is (0.03 + 3 * 0.1 + 3 * 0.06 + 0.02) / 8, about 0.066.
        render_curve(
            make_curve<BezierCurve3f>(Bezier3Points, { 0.03f, 0.1f, 0.06f, 0.02f }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier3curve_variablewidth.png");
    }

    TEST_CASE(RenderSingleBezier1Curve_VariableColor)
    {
        // The empty lists keep the default width and opacity. The ends lie on the corners of the
        // picture, so the ribbon and the discs are cut off there.
        render_curve(
            make_curve<BezierCurve1f>(
                { Vector2f(-1.0f, -1.0f), Vector2f(1.0f, 1.0f) }, {}, {},
                { Color3f(0.0f, 1.0f, 0.0f), Color3f(1.0f, 0.0f, 0.0f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier1curve_variablecolor.png");
    }

    TEST_CASE(RenderSingleBezier2Curve_VariableColor)
    {
        // Colours blend like positions: at v = 0.5 this gives a quarter green, half red and a
        // quarter blue, (0.5, 0.25, 0.25).
        render_curve(
            make_curve<BezierCurve2f>(
                Bezier2Points, { 0.01f, 0.01f, 0.01f }, {},
                { Color3f(0.0f, 1.0f, 0.0f), Color3f(1.0f, 0.0f, 0.0f), Color3f(0.0f, 0.0f, 1.0f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier2curve_variablecolor.png");
    }

    TEST_CASE(RenderSingleBezier3Curve_VariableColor)
    {
        render_curve(
            make_curve<BezierCurve3f>(Bezier3Points, ThinWidths3, {}, Colors3),
            "unit tests/outputs/test_beziercurveintersector_singlebezier3curve_variablecolor.png");
    }

    TEST_CASE(RenderSingleBezier1Curve_VariableOpacity)
    {
        // Fades along the diagonal: halfway, opacity 0.5 turns the default colour into (0.1, 0,
        // 0.35).
        render_curve(
            make_curve<BezierCurve1f>({ Vector2f(-1.0f, -1.0f), Vector2f(1.0f, 1.0f) }, {}, { 1.0f, 0.0f }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier1curve_variableopacity.png");
    }

    TEST_CASE(RenderSingleBezier2Curve_VariableOpacity)
    {
        // The curve never turns fully transparent, although the middle value is 0: its lowest
        // opacity is (1 + 0 + 1) / 4 = 0.5, at the middle.
        render_curve(
            make_curve<BezierCurve2f>(Bezier2Points, { 0.01f, 0.01f, 0.01f }, { 1.0f, 0.0f, 1.0f }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier2curve_variableopacity.png");
    }

    TEST_CASE(RenderSingleBezier3Curve_VariableOpacity)
    {
        render_curve(
            make_curve<BezierCurve3f>(Bezier3Points, ThinWidths3, { 1.0f, 0.6f, 0.2f, 1.0f }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier3curve_variableopacity.png");
    }

    // The control points of case 7 taken in another basis, converted to Bezier ones.
    BezierCurve3f make_converted_curve(const float basis[16])
    {
        BezierCurve3f curve = make_curve<BezierCurve3f>(Bezier3Points, ThinWidths3, {}, Colors3);
        // The order of the product matters. A curve with points P in another basis equals one with
        // Bezier points Q when Bezier * Q = basis * P, so Q is the inverse Bezier matrix times the
        // basis, applied to P. After this the curve can be evaluated and intersected like any
        // other.
        curve.transform_basis(Matrix4f::from_array(BezierInverseBasisArray) * Matrix4f::from_array(basis));
        return curve;
    }

    TEST_CASE(RenderSingleBezier3Curve_BSpline)
    {
        render_curve(
            make_converted_curve(BSplineBasisArray),
            "unit tests/outputs/test_beziercurveintersector_singlebezier3curve_bspline.png");
    }

    TEST_CASE(RenderSingleBezier3Curve_CatmullRom)
    {
        render_curve(
            make_converted_curve(CatmullRomBasisArray),
            "unit tests/outputs/test_beziercurveintersector_singlebezier3curve_catmullrom.png");
    }

    // A straight, evenly spaced cubic only 0.3 long, about 77 pixels, and away from the centre of
    // the picture.
    TEST_CASE(RenderSingleBezier2Curve_Short)
    {
        render_curve(
            make_curve<BezierCurve3f>({ Vector2f(-0.5f, 0.0f), Vector2f(-0.4f, 0.0f), Vector2f(-0.3f, 0.0f), Vector2f(-0.2f, 0.0f) }),
            "unit tests/outputs/test_beziercurveintersector_singlebezier2curve_short.png");
    }

    TEST_CASE(RenderTwoConnectedBezier1Curves)
    {
        // The first curve ends at the point where the second starts, and the flat ends must meet
        // there without a gap.
        const BezierCurve1f curves[] =
        {
            make_curve<BezierCurve1f>({ Vector2f(-0.5f, -0.5f), Vector2f(0.0f, 0.0f) }),
            make_curve<BezierCurve1f>({ Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.5f) })
        };

        render_curves_to_image(curves, 2, "unit tests/outputs/test_beziercurveintersector_twoconnectedbezier1curves.png", false);
    }

    TEST_CASE(RenderTwoConnectedBezier1Curves_VariableWidth)
    {
        // The widths agree at the shared point, 0.01 on both sides, so the ribbon narrows to the
        // centre and widens again without a step.
        const BezierCurve1f curves[] =
        {
            make_curve<BezierCurve1f>({ Vector2f(-0.5f, -0.5f), Vector2f(0.0f, 0.0f) }, { 0.06f, 0.01f }),
            make_curve<BezierCurve1f>({ Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.5f) }, { 0.01f, 0.06f })
        };

        render_curves_to_image(curves, 2, "unit tests/outputs/test_beziercurveintersector_twoconnectedbezier1curves_variablewidth.png", false);
    }

    // Smooth at the joint: the first curve arrives in the direction (0, 0) - (-0.4, 0.5) = (0.4,
    // -0.5), and the second leaves toward (0.4, -0.5).
    const std::initializer_list<Vector2f> Connected2First = { Vector2f(-0.7f, 0.0f), Vector2f(-0.4f, 0.5f), Vector2f(0.0f, 0.0f) };
    const std::initializer_list<Vector2f> Connected2Second = { Vector2f(0.0f, 0.0f), Vector2f(0.4f, -0.5f), Vector2f(0.7f, 0.0f) };

    TEST_CASE(RenderTwoConnectedBezier2Curves)
    {
        const BezierCurve2f curves[] =
        {
            make_curve<BezierCurve2f>(Connected2First),
            make_curve<BezierCurve2f>(Connected2Second)
        };

        render_curves_to_image(curves, 2, "unit tests/outputs/test_beziercurveintersector_twoconnectedbezier2curves.png", false);
    }

    TEST_CASE(RenderTwoConnectedBezier2Curves_VariableWidth)
    {
        const BezierCurve2f curves[] =
        {
            make_curve<BezierCurve2f>(Connected2First, { 0.01f, 0.08f, 0.01f }),
            make_curve<BezierCurve2f>(Connected2Second, { 0.01f, 0.08f, 0.01f })
        };

        render_curves_to_image(curves, 2, "unit tests/outputs/test_beziercurveintersector_twoconnectedbezier2curves_variablewidth.png", false);
    }

    // Each curve is an S by itself, and the pair is smooth at the joint: arrival and departure
    // both have the direction (0.5, 0.5).
    const std::initializer_list<Vector2f> Connected3First = { Vector2f(-0.7f, 0.0f), Vector2f(-0.2f, 0.5f), Vector2f(-0.5f, -0.5f), Vector2f(0.0f, 0.0f) };
    const std::initializer_list<Vector2f> Connected3Second = { Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.5f), Vector2f(0.2f, -0.5f), Vector2f(0.7f, 0.0f) };

    TEST_CASE(RenderTwoConnectedBezier3Curves)
    {
        const BezierCurve3f curves[] =
        {
            make_curve<BezierCurve3f>(Connected3First),
            make_curve<BezierCurve3f>(Connected3Second)
        };

        render_curves_to_image(curves, 2, "unit tests/outputs/test_beziercurveintersector_twoconnectedbezier3curves.png", false);
    }

    TEST_CASE(RenderTwoConnectedBezier3Curves_VariableWidth)
    {
        // Both curves start and end at width 0.03, so the joint shows no step.
        const BezierCurve3f curves[] =
        {
            make_curve<BezierCurve3f>(Connected3First, { 0.03f, 0.1f, 0.06f, 0.03f }),
            make_curve<BezierCurve3f>(Connected3Second, { 0.03f, 0.1f, 0.06f, 0.03f })
        };

        render_curves_to_image(curves, 2, "unit tests/outputs/test_beziercurveintersector_twoconnectedbezier3curves_variablewidth.png", false);
    }

    TEST_CASE(RenderMultipleBezier3Curves)
    {
        const Vector3f Points[] =
        {
            Vector3f(-0.827751f, -0.269373f, 0.0f),
            Vector3f(-0.614035f, 0.557196f, 0.0f),
            Vector3f(-0.298246f, -0.505535f, 0.0f),
            Vector3f(-0.094099f, 0.586716f, 0.0f),
            Vector3f(0.199362f, -0.173432f, 0.0f),
            Vector3f(0.416268f, 0.704797f, 0.0f),
            Vector3f(0.642743f, -0.682657f, 0.0f),
            Vector3f(0.897927f, 0.468635f, 0.0f)
        };

        // Midpoints between the pairs of points from the third on join the curves.
        std::vector<Vector3f> control_points;
        for (std::size_t i = 0; i < 8; ++i)
        {
            control_points.push_back(Points[i]);
            // Since i is even and at most 6 here, Points[i + 1] exists. A midpoint lies on the
            // line between the handles on its two sides, so the curves meet there with one tangent
            // direction.
            if (i % 2 == 0 && i >= 2)
                control_points.push_back((Points[i] + Points[i + 1]) * 0.5f);
        }

        std::vector<BezierCurve3f> curves;
        // Eight points and three midpoints make eleven entries, and k = 0, 3 and 6 give three
        // curves. The step is 3, not 4, so that neighbours share an entry: entry 3 ends the first
        // curve and starts the second. The last point acts only through the midpoint before it.
        // Writing k + 3 on the left avoids subtracting from an unsigned size.
        for (std::size_t k = 0; k + 3 < control_points.size(); k += 3)
            curves.emplace_back(&control_points[k], 0.05f, 1.0f, Color3f(0.2f, 0.0f, 0.7f));

        render_curves_to_image(curves.data(), curves.size(), "unit tests/outputs/test_beziercurveintersector_multiplebezier3curves.png", false);
    }

    // A linear curve of width 0.06 between two points.
    BezierCurve1f make_segment(const Vector3f& a, const Vector3f& b)
    {
        const Vector3f points[] = { a, b };
        return BezierCurve1f(points, 0.06f, 1.0f, Color3f(0.2f, 0.0f, 0.7f));
    }

    // t is both input and output: the caller must set it to the farthest distance of interest. The
    // matrix is made from the same ray, since the curve has to be moved into that ray's own space.
    // The position of the hit on the ribbon is dropped.
    bool intersect_segment(const BezierCurve1f& curve, const Ray3f& ray, float& t)
    {
        float u, v;
        return BezierCurveIntersector<BezierCurve1f>::intersect(curve, ray, make_ray_space_matrix(ray), u, v, t, 0.05f, 5);
    }

    // The one-argument vectors fill all three components, so the segment is a cube's diagonal
    // through the origin. A ray along any axis that starts 3 away and aims at the origin must hit
    // at t = 3.
    const BezierCurve1f DiagonalSegment = make_segment(Vector3f(-0.5f), Vector3f(0.5f));

    TEST_CASE(Intersect_Bezier1CurveAndRayAlongX_ReturnsCorrectHitDistance)
    {
        const Ray3f ray(Vector3f(-3.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
        float t = MaxFloat;
        const bool hit = intersect_segment(DiagonalSegment, ray, t);

        ASSERT_TRUE(hit);
        EXPECT_FEQ(3.0f, t);

        // The picture is always taken along z, whatever ray was tested, so the three axis tests
        // draw the same view under different names.
        render_curve(DiagonalSegment, "unit tests/outputs/test_beziercurveintersector_bezier1curve_rayalongx.png");
    }

    TEST_CASE(Intersect_Bezier1CurveAndRayAlongY_ReturnsCorrectHitDistance)
    {
        const Ray3f ray(Vector3f(0.0f, 3.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
        float t = MaxFloat;
        const bool hit = intersect_segment(DiagonalSegment, ray, t);

        ASSERT_TRUE(hit);
        EXPECT_FEQ(3.0f, t);

        render_curve(DiagonalSegment, "unit tests/outputs/test_beziercurveintersector_bezier1curve_rayalongy.png");
    }

    TEST_CASE(Intersect_Bezier1CurveAndRayAlongZ_ReturnsCorrectHitDistance)
    {
        const Ray3f ray(Vector3f(0.0f, 0.0f, -3.0f), Vector3f(0.0f, 0.0f, 1.0f));
        float t = MaxFloat;
        const bool hit = intersect_segment(DiagonalSegment, ray, t);

        ASSERT_TRUE(hit);
        EXPECT_FEQ(3.0f, t);

        render_curve(DiagonalSegment, "unit tests/outputs/test_beziercurveintersector_bezier1curve_rayalongz.png");
    }

    // Passes through (0, 0, 6) at its middle.
    const BezierCurve1f DistantSegment = make_segment(Vector3f(-0.5f, -0.5f, 5.5f), Vector3f(0.5f, 0.5f, 6.5f));

    TEST_CASE(Intersect_GivenBezier1CurveAndNonUnitRayDirection_ReturnsCorrectHitDistance)
    {
        const Ray3f ray(Vector3f(0.0f), Vector3f(0.0f, 0.0f, 3.0f));
        float t = MaxFloat;
        const bool hit = intersect_segment(DistantSegment, ray, t);

        ASSERT_TRUE(hit);
        // t counts in lengths of the direction vector: depth 6 divided by length 3 is 2.
        EXPECT_FEQ(2.0f, t);
    }

    TEST_CASE(Intersect_GivenBezier1CurveAndNonUnitRayDirectionAndCloserIntersection_ReturnsNoHit)
    {
        const Ray3f ray(Vector3f(0.0f), Vector3f(0.0f, 0.0f, 3.0f));
        // Stands for an earlier hit at depth 2, since 2/3 * 3 = 2. The segment at t = 2 lies
        // behind it and must be ignored.
        float t = 2.0f / 3.0f;
        const bool hit = intersect_segment(DistantSegment, ray, t);

        ASSERT_FALSE(hit);
        // Compared exactly: a miss must not write to t at all.
        EXPECT_EQ(2.0f / 3.0f, t);
    }

    TEST_CASE(RenderSingleBezier3Curve_CheckboardTexture)
    {
        // The constant width of 0.1, about 26 pixels, leaves room for the four bands across. The
        // default colour and opacity play no part in the checkerboard.
        const BezierCurve3f curve =
            make_curve<BezierCurve3f>(
                { Vector2f(-0.7f, 0.0f), Vector2f(-0.2f, 0.8f), Vector2f(0.2f, -0.8f), Vector2f(0.7f, 0.0f) },
                { 0.1f, 0.1f, 0.1f, 0.1f });

        render_curves_to_image(&curve, 1, "unit tests/outputs/test_beziercurveintersector_bezier3curve_checkboard.png", true);
    }
}

TEST_SUITE(Foundation_Math_BezierCurve)
{
    const float MaxFloat = std::numeric_limits<float>::max();

    // Control values all equal to the given ones (positions on the x axis).
    template <typename CurveType>
    CurveType make_uniform_curve(std::initializer_list<float> values)
    {
        const std::size_t Count = CurveType::ControlPointCount;

        Vector3f p[Count];
        float w[Count], o[Count];
        Color3f c[Count];

        for (std::size_t i = 0; i < Count; ++i)
        {
            const float value = values.begin()[i];
            p[i] = Vector3f(value, 0.0f, 0.0f);
            // One number feeds the position, width, opacity and colour of a control point, so a
            // single list describes the whole curve, and an operation that forgets one attribute
            // shows up in has_values().
            w[i] = o[i] = value;
            c[i] = Color3f(value);
        }

        return CurveType(p, w, o, c);
    }

    template <typename CurveType>
    bool has_values(const CurveType& curve, std::initializer_list<float> values)
    {
        for (std::size_t i = 0; i < CurveType::ControlPointCount; ++i)
        {
            const float value = values.begin()[i];
            // Exact comparison, so the tests use values like 1.5 that floats and halving represent
            // without rounding.
            if (curve.m_ctrl_pts[i] != Vector3f(value, 0.0f, 0.0f) ||
                curve.m_width[i] != value || curve.m_opacity[i] != value || curve.m_color[i] != Color3f(value))
                return false;
        }

        return true;
    }

    TEST_CASE(Split_GivenCurves_HalvesEveryAttributeAtTheMiddle)
    {
        // Midpoints 1 and 3, and their midpoint 2, which is the point on the curve. It ends the
        // left half and starts the right one, so the halves join exactly.
        const BezierCurve2f quadratic = make_uniform_curve<BezierCurve2f>({ 0.0f, 2.0f, 4.0f });
        BezierCurve2f left2, right2;
        quadratic.split(left2, right2);
        EXPECT_TRUE(has_values(left2, { 0.0f, 1.0f, 2.0f }));
        EXPECT_TRUE(has_values(right2, { 2.0f, 3.0f, 4.0f }));

        // Midpoints a, b, g = 1, 3, 5; d, e = 2, 4; m = 3.
        const BezierCurve3f cubic = make_uniform_curve<BezierCurve3f>({ 0.0f, 2.0f, 4.0f, 6.0f });
        BezierCurve3f left3, right3;
        cubic.split(left3, right3);
        EXPECT_TRUE(has_values(left3, { 0.0f, 1.0f, 2.0f, 3.0f }));
        EXPECT_TRUE(has_values(right3, { 3.0f, 4.0f, 5.0f, 6.0f }));

        const BezierCurve1f linear = make_uniform_curve<BezierCurve1f>({ 1.0f, 2.0f });
        BezierCurve1f left1, right1;
        linear.split(left1, right1);
        EXPECT_TRUE(has_values(left1, { 1.0f, 1.5f }));
        EXPECT_TRUE(has_values(right1, { 1.5f, 2.0f }));
    }

    TEST_CASE(ComputeBBox_BoundsControlPoints)
    {
        const Vector3f coincident[] = { Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 2.0f, 3.0f) };
        // Minimum equals maximum although the width is 0.5: the box covers the centre line only,
        // and whoever needs the ribbon's extent must add the width.
        const AABB3f point_box = BezierCurve2f(coincident, 0.5f, 1.0f, Color3f(1.0f)).compute_bbox();
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), point_box.min);
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), point_box.max);

        // The middle control point lies off the curve, which stays below y = 0.5.
        const Vector3f arch[] = { Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, -2.0f), Vector3f(1.0f, 0.0f, 0.0f) };
        // A Bezier curve stays within the hull of its control points, so this box encloses the
        // centre line but need not fit it tightly.
        const AABB3f arch_box = BezierCurve2f(arch, 0.5f, 1.0f, Color3f(1.0f)).compute_bbox();
        EXPECT_EQ(Vector3f(-1.0f, 0.0f, -2.0f), arch_box.min);
        EXPECT_EQ(Vector3f(1.0f, 1.0f, 0.0f), arch_box.max);
    }

    TEST_CASE(Transform_GivenScaling_ScalesPositionsAndKeepsWidths)
    {
        const BezierCurve3f curve = make_uniform_curve<BezierCurve3f>({ 0.5f, 1.0f, 2.0f, -1.0f });

        const BezierCurve3f scaled(curve, Matrix4f::make_scaling(Vector3f(2.0f)));
        EXPECT_TRUE(has_values(BezierCurve3f(curve, Matrix4f::make_identity()), { 0.5f, 1.0f, 2.0f, -1.0f }));
        // The x of 2 doubles to 4 while the width stays 2, so scaling a curve changes how thick it
        // looks relative to its length.
        EXPECT_EQ(Vector3f(4.0f, 0.0f, 0.0f), scaled.m_ctrl_pts[2]);
        EXPECT_EQ(2.0f, scaled.m_width[2]);

        // The homogeneous coordinate divides the positions.
        Matrix4f projective = Matrix4f::make_identity();
        projective(3, 3) = 4.0f;
        // The transformed point is (2, 0, 0) with a fourth coordinate of 4, and 2 / 4 = 0.5.
        EXPECT_EQ(Vector3f(0.5f, 0.0f, 0.0f), BezierCurve3f(curve, projective).m_ctrl_pts[2]);
    }

    TEST_CASE(TransformBasis_GivenBasisMatrices_ConvertsControlValues)
    {
        const BezierCurve3f curve = make_uniform_curve<BezierCurve3f>({ 0.0f, 1.0f, 2.0f, 3.0f });
        const Matrix4f inverse_bezier = Matrix4f::from_array(BezierInverseBasisArray);

        BezierCurve3f identity = curve;
        identity.transform_basis(Matrix4f::make_identity());
        EXPECT_TRUE(has_values(identity, { 0.0f, 1.0f, 2.0f, 3.0f }));

        // With the values 0, 1, 2, 3, both bases trace the middle span from 1 to 2, for which the
        // Bezier values are 1, 4/3, 5/3 and 2. The tolerance below covers the small shortfalls in
        // the second row.
        const struct { const float* m_basis; float m_expected[4]; } Rows[] =
        {
            { CatmullRomBasisArray, { 1.0f, 1.33333f, 1.66666f, 2.0f } },
            { BSplineBasisArray, { 0.99998f, 1.33331f, 1.66664f, 1.99996f } }
        };

        for (const auto& row : Rows)
        {
            // transform_basis() changes the curve in place, so each row starts from a fresh copy.
            BezierCurve3f converted = curve;
            converted.transform_basis(inverse_bezier * Matrix4f::from_array(row.m_basis));

            for (std::size_t i = 0; i < 4; ++i)
            {
                // Position, width and colour must all be converted, or the ribbon would no longer
                // match its path.
                EXPECT_FEQ_EPS(row.m_expected[i], converted.m_ctrl_pts[i].x, 1.0e-4f);
                EXPECT_FEQ_EPS(row.m_expected[i], converted.m_width[i], 1.0e-4f);
                EXPECT_FEQ_EPS(row.m_expected[i], converted.m_color[i][2], 1.0e-4f);
            }
        }
    }

    // A linear curve from (x0, y, z) to (1, y, z) of constant width, in ray space.
    BezierCurve1f make_ray_space_segment(const float x0, const float y, const float z, const float width)
    {
        // With y and z constant, the expected values can be read off: t is z, v is where x crosses
        // 0, and u depends on y / width.
        const Vector3f points[] = { Vector3f(x0, y, z), Vector3f(1.0f, y, z) };
        return BezierCurve1f(points, width, 1.0f, Color3f(1.0f));
    }

    TEST_CASE(Converge_GivenLinearCurves_FindsHitsWithinTheRibbon)
    {
        // For the second row, u = 0.5 + 0.02 / 0.1 = 0.7. In the fourth, x runs from -3 to 1 and
        // reaches 0 after three quarters, so v = 0.75. The flat end row starts 0.1 from the ray
        // with a radius of 0.2: it would be hit if the ends were round.
        const struct { BezierCurve1f m_curve; bool m_hit; float m_t, m_u, m_v; } Rows[] =
        {
            { make_ray_space_segment(-1.0f, 0.0f, 3.0f, 0.1f), true, 3.0f, 0.5f, 0.5f },
            { make_ray_space_segment(-1.0f, 0.02f, 3.0f, 0.1f), true, 3.0f, 0.7f, 0.5f },
            { make_ray_space_segment(-1.0f, -0.02f, 3.0f, 0.1f), true, 3.0f, 0.3f, 0.5f },
            { make_ray_space_segment(-3.0f, 0.0f, 3.0f, 0.1f), true, 3.0f, 0.5f, 0.75f },
            { make_ray_space_segment(-1.0f, 0.06f, 3.0f, 0.1f), false, 0.0f, 0.0f, 0.0f },      // beyond the radius
            { make_ray_space_segment(-1.0f, 0.0f, 0.05f, 0.1f), false, 0.0f, 0.0f, 0.0f },      // nearer than its width
            { make_ray_space_segment(0.1f, 0.0f, 3.0f, 0.4f), false, 0.0f, 0.0f, 0.0f },        // flat end beside the ray
            { make_ray_space_segment(-1.0f, 0.0f, -3.0f, 0.1f), false, 0.0f, 0.0f, 0.0f }       // behind the origin
        };

        for (const auto& row : Rows)
        {
            const float radius = row.m_curve.get_max_width() * 0.5f;
            // Values that no hit produces, so an output left unwritten is noticed.
            float u = -1.0f, v = -1.0f, t = MaxFloat;

            // Depth 0 solves for the hit at once without splitting, which is exact for a line. 0
            // and 1 are the range of v that the curve covers, and the final true asks for u, v and
            // t to be written.
            EXPECT_EQ(row.m_hit, BezierCurveIntersector<BezierCurve1f>::converge(0, row.m_curve, radius, 0.0f, 1.0f, u, v, t, true));

            if (row.m_hit)
            {
                EXPECT_FEQ(row.m_t, t);
                EXPECT_FEQ(row.m_u, u);
                EXPECT_FEQ(row.m_v, v);
            }
            else EXPECT_EQ(MaxFloat, t);
        }
    }

    TEST_CASE(Converge_GivenFartherHitOrProbe_WritesNothing)
    {
        const BezierCurve1f curve = make_ray_space_segment(-1.0f, 0.0f, 3.0f, 0.1f);

        // Nearer than the curve at z = 3, so the hit is rejected.
        float u = -1.0f, v = -1.0f, t = 2.0f;
        EXPECT_FALSE(BezierCurveIntersector<BezierCurve1f>::converge(0, curve, 0.05f, 0.0f, 1.0f, u, v, t, true));
        EXPECT_EQ(2.0f, t);

        t = MaxFloat;
        // With the last argument false the call only answers whether there is a hit, so the
        // outputs keep their old values.
        EXPECT_TRUE(BezierCurveIntersector<BezierCurve1f>::converge(0, curve, 0.05f, 0.0f, 1.0f, u, v, t, false));
        EXPECT_EQ(MaxFloat, t);
        EXPECT_EQ(-1.0f, u);
        EXPECT_EQ(-1.0f, v);
    }

    TEST_CASE(Intersect_GivenNonUnitDirection_ReturnsDistanceInUnitsOfDirection)
    {
        const Vector3f points[] = { Vector3f(-1.0f, 0.0f, 3.0f), Vector3f(0.0f, 0.0f, 3.0f), Vector3f(1.0f, 0.0f, 3.0f) };
        const BezierCurve2f curve(points, 0.1f, 1.0f, Color3f(1.0f));
        const Ray3f ray(Vector3f(0.0f), Vector3f(0.0f, 0.0f, 2.0f));

        float u, v, t = MaxFloat;
        // The identity serves as the matrix because the ray already starts at the origin along +z.
        // The matrix need not undo the direction's length: depth 3 over length 2 gives 1.5.
        EXPECT_TRUE(BezierCurveIntersector<BezierCurve2f>::intersect(curve, ray, Matrix4f::make_identity(), u, v, t));
        EXPECT_FEQ(1.5f, t);

        // This limit is depth 2, in front of the curve at depth 3.
        t = 1.0f;
        EXPECT_FALSE(BezierCurveIntersector<BezierCurve2f>::intersect(curve, ray, Matrix4f::make_identity(), u, v, t));
        EXPECT_EQ(1.0f, t);
    }

    TEST_CASE(Intersect_GivenCurveCrossingTheRayTwice_ReturnsTheNearerCrossing)
    {
        // In ray space, a hairpin that crosses the z axis at z = 4 early along the curve
        // and at z = 2 late along it.
        const Vector3f points[] =
        {
            Vector3f(-1.0f, 0.0f, 4.0f), Vector3f(3.0f, 0.0f, 4.0f), Vector3f(3.0f, 0.0f, 2.0f), Vector3f(-1.0f, 0.0f, 2.0f)
        };
        // Here x = 12v(1 - v) - 1, which is zero near v = 0.092 and v = 0.908, where z is about
        // 3.95 and 2.05. Stopping at the first hit found along the curve would return the farther
        // one.
        const BezierCurve3f curve(points, 0.1f, 1.0f, Color3f(1.0f));
        const Ray3f ray(Vector3f(0.0f), Vector3f(0.0f, 0.0f, 1.0f), 0.0f, MaxFloat);

        float u, v, t = MaxFloat;
        ASSERT_TRUE(BezierCurveIntersector<BezierCurve3f>::intersect(curve, ray, Matrix4f::make_identity(), u, v, t));
        // The tolerance is wide because the curve has not quite come down to z = 2 where it
        // crosses the ray.
        EXPECT_FEQ_EPS(2.0f, t, 0.05f);
        // The bound comes first: v must be greater than 0.5, which only the late crossing
        // satisfies.
        EXPECT_GT(0.5f, v);

        // The any-hit form, within the ray's extent.
        EXPECT_TRUE(BezierCurveIntersector<BezierCurve3f>::intersect(curve, ray, Matrix4f::make_identity()));
        // The ray ends at 1.5, before the nearer crossing at about 2.05.
        EXPECT_FALSE(BezierCurveIntersector<BezierCurve3f>::intersect(
            curve, Ray3f(Vector3f(0.0f), Vector3f(0.0f, 0.0f, 1.0f), 0.0f, 1.5f), Matrix4f::make_identity()));
    }

    TEST_CASE(ComputeDepth_GrowsWithBendingRelativeToWidth)
    {
        // Second differences of largest component 1.
        const Vector3f bent3[] = { Vector3f(0.0f), Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) };
        const Vector3f bent2[] = { Vector3f(0.0f), Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f) };
        // Even spacing makes the second differences zero, so no subdivision is needed.
        const Vector3f straight3[] = { Vector3f(0.0f), Vector3f(1.0f), Vector3f(2.0f), Vector3f(3.0f) };

        const BezierCurve3f cubic(bent3, 0.1f, 1.0f, Color3f(1.0f));
        const BezierCurve2f quadratic(bent2, 0.1f, 1.0f, Color3f(1.0f));
        const BezierCurve3f straight(straight3, 0.1f, 1.0f, Color3f(1.0f));
        const BezierCurve3f flat(bent3, 0.0f, 1.0f, Color3f(1.0f));

        // The last argument caps the depth, as the calls with 2 show. A straight curve needs 0.
        // The curve of zero width gets the full limit, as no amount of bending is small beside its
        // width.
        EXPECT_EQ(3, BezierCurveIntersector<BezierCurve3f>::compute_depth(cubic, 0.05f, 5));
        EXPECT_EQ(3, BezierCurveIntersector<BezierCurve2f>::compute_depth(quadratic, 0.05f, 5));
        EXPECT_EQ(2, BezierCurveIntersector<BezierCurve3f>::compute_depth(cubic, 0.05f, 2));
        EXPECT_EQ(2, BezierCurveIntersector<BezierCurve2f>::compute_depth(quadratic, 0.05f, 2));
        EXPECT_EQ(0, BezierCurveIntersector<BezierCurve3f>::compute_depth(straight, 0.05f, 5));
        EXPECT_EQ(5, BezierCurveIntersector<BezierCurve3f>::compute_depth(flat, 0.05f, 5));
    }

    // The transform of a point as the curves apply it.
    Vector3f transform_point(const Matrix4f& m, const Vector3f& p)
    {
        // Runs the point through the curve's transforming constructor as both ends of a segment,
        // so the test sees the same arithmetic, division by the fourth coordinate included, as
        // real curves do. Width, opacity and colour do not matter.
        const Vector3f points[] = { p, p };
        return BezierCurve1f(BezierCurve1f(points, 0.0f, 0.0f, Color3f(0.0f)), m).m_ctrl_pts[0];
    }

    TEST_CASE(MakeRaySpaceMatrix_TakesRayToPositiveZAxis)
    {
        // The last two rays run exactly along +y and -y, where the direction has no x or z part
        // from which to derive a sideways axis.
        const Ray3f rays[] =
        {
            Ray3f(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.3f, -0.4f, 1.2f)),
            Ray3f(Vector3f(-1.0f, 0.5f, 2.0f), Vector3f(0.0f, 2.0f, 0.0f)),
            Ray3f(Vector3f(-1.0f, 0.5f, 2.0f), Vector3f(0.0f, -2.0f, 0.0f))
        };

        for (const Ray3f& ray : rays)
        {
            const Matrix4f m = make_ray_space_matrix(ray);
            const float length = norm(ray.m_dir);

            EXPECT_FEQ_EPS(Vector3f(0.0f, 0.0f, 0.0f), transform_point(m, ray.m_org), 1.0e-6f);
            // The matrix turns and moves but does not scale. The first direction has length 1.3,
            // so the point at t = 2 lands at z = 2.6. This is why depths in ray space must be
            // divided by the direction's length to give t.
            EXPECT_FEQ_EPS(Vector3f(0.0f, 0.0f, 2.0f * length), transform_point(m, ray.point_at(2.0f)), 1.0e-5f);
        }
    }
}
