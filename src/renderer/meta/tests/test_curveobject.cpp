/*
 * Checks the curve object's whole life: it is built in memory or read from a generated curve file
 * or a built-in source, then written to a curve file or a project and read back. A small walker
 * supplies a predictable source curve, a helper writes it to disk, and a second helper reads it
 * through the reader under test, so many cases compare what comes back with counts and shapes
 * worked out by hand. Reasons for failure are checked through the global log, so a capture has to
 * be alive before the call whose message is wanted. The tests share one output directory and reuse
 * fixed file names, so each file has to be read before the next write to the same name.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/curveobjectreader.h"
#include "renderer/modeling/object/curveobjectwriter.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/defaultproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/curve/genericcurvefilewriter.h"
#include "foundation/curve/icurvewalker.h"
#include "foundation/image/color.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_Object_CurveObject)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;

    // A relative path, so the output lands under the directory the tests are run from.
    const char* OutputDirectory = "unit tests/outputs/test_curveobject";

    std::string output_path(const char* filename)
    {
        // Done on each call so that a test can run alone or first. Creating a directory that
        // already exists is not an error.
        bf::create_directories(OutputDirectory);
        return (bf::path(OutputDirectory) / filename).string();
    }

    // One source curve of n vertices on a parabola along x, each with its own width, in a
    // basis.
    class SourceCurve
      : public ICurveWalker
    {
      public:
        // The basis is only what the walker reports. The vertices are the same for all bases, so
        // it is the reader's view of them that changes from one basis to another.
        SourceCurve(const CurveBasis basis, const std::size_t vertex_count)
          : m_basis(basis)
          , m_vertex_count(vertex_count)
        {
        }

        CurveBasis get_basis() const override { return m_basis; }
        std::size_t get_curve_count() const override { return 1; }
        std::size_t get_vertex_count(const std::size_t) const override { return m_vertex_count; }
        // Vertex 3, for example, lies at (3, 0.9, 0). No two vertices coincide, so a segment built
        // from the wrong vertices has a different shape.
        Vector3f get_vertex(const std::size_t i) const override
        {
            const float x = static_cast<float>(i);
            return Vector3f(x, 0.1f * x * x, 0.0f);
        }
        // Counting from i + 1 keeps the first width above zero: vertex 0 gets 0.1 and vertex 3
        // gets 0.4. As the widths differ, a mix-up between vertices shows in them too.
        float get_vertex_width(const std::size_t i) const override { return 0.1f * static_cast<float>(i + 1); }
        float get_vertex_opacity(const std::size_t) const override { return 1.0f; }
        Color3f get_vertex_color(const std::size_t) const override { return Color3f(0.5f); }

      private:
        const CurveBasis    m_basis;
        const std::size_t   m_vertex_count;
    };

    // The file name depends on the vertex count alone, so two bases with four vertices each both
    // use source4.binarycurve. Read a source before writing another one of the same length.
    std::string write_source(const CurveBasis basis, const std::size_t vertex_count)
    {
        const std::string filename = output_path(("source" + std::to_string(vertex_count) + ".binarycurve").c_str());
        GenericCurveFileWriter writer(filename.c_str());
        writer.write(SourceCurve(basis, vertex_count));
        // Closed before the name is handed out, because callers open the file for reading straight
        // away.
        writer.close();
        return filename;
    }

    // Works on a copy of the extra parameters, so a caller can go on using its own set for another
    // read. The result can hold a null pointer when reading fails, so tests that depend on the
    // object assert on it or on its counts.
    auto_release_ptr<CurveObject> read(const std::string& filepath, const ParamArray& extra = ParamArray())
    {
        ParamArray params(extra);
        params.insert("filepath", filepath);
        return CurveObjectReader::read(SearchPaths(), "curves", params);
    }

    // A chained control point keeps the attributes of the curve it ends, which may
    // differ from those of the curve it starts in the last bits.
    template <typename Curve>
    bool same_curves(const Curve& lhs, const Curve& rhs)
    {
        // The count comes from the curve type, so the same code compares the two control points of
        // a linear curve and the four of a cubic one.
        for (std::size_t k = 0; k < Curve::ControlPointCount; ++k)
        {
            if (!feq(lhs.m_ctrl_pts[k], rhs.m_ctrl_pts[k], 1.0e-5f) ||
                !feq(lhs.m_width[k], rhs.m_width[k], 1.0e-5f) ||
                !feq(lhs.m_opacity[k], rhs.m_opacity[k], 1.0e-5f))
                return false;
        }

        return true;
    }

    // A basis of 0 means none has been set, since the valid values run from 1 to 4. This object
    // never reads a source, so it has no curves either.
    TEST_CASE(NewObject_HasNoBasisNoCurvesAndNoMaterialSlot)
    {
        const auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves("curves", ParamArray());

        EXPECT_EQ(0, static_cast<int>(object->get_basis()));
        EXPECT_EQ(0, object->get_curve_count());
        EXPECT_EQ(0, object->get_material_slot_count());
        EXPECT_EQ(std::string("curve_object"), object->get_model());
    }

    // The basis is pushed before the curve, so that the object knows the four points are B-spline
    // control points when it receives them.
    TEST_CASE(PushCurve3_GivenBSplineBasis_StoresTheBezierFormOfTheCurve)
    {
        auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves("curves", ParamArray());
        object->push_basis(CurveBasis::BSpline);

        // With these points the curve starts at x = (0 + 4 * 6 + 12) / 6 = 6 and y = (0 + 4 * 0 +
        // 6) / 6 = 1. A curve stored unconverted would start at the origin instead. The fourth
        // point has no part in the start.
        const Vector3f points[4] = { Vector3f(0.0f), Vector3f(6.0f, 0.0f, 0.0f), Vector3f(12.0f, 6.0f, 0.0f), Vector3f(18.0f, 0.0f, 0.0f) };
        object->push_curve3(BezierCurve3f(points, 1.0f, 1.0f, Color3f(1.0f)));

        // A uniform cubic B-spline starts at (P0 + 4 P1 + P2) / 6.
        EXPECT_FEQ_EPS(Vector3f(6.0f, 1.0f, 0.0f), object->get_curve3(0).m_ctrl_pts[0], 1.0e-4f);
        EXPECT_EQ(1, object->get_curve_count());
    }

    // B-spline and Catmull-Rom curves slide a window of four vertices by one, giving n - 3
    // segments. Bezier segments share end points and use three more vertices each, giving (n - 1)
    // / 3 rounded down, and linear ones give n - 1. Too few vertices give zero segments.
    TEST_CASE(Read_GivenSourceCurve_StoresTheSegmentsItsBasisMakes)
    {
        struct Row
        {
            CurveBasis      basis;
            std::size_t     vertex_count;
            std::size_t     presplits;
            // Segments times 2^presplits: four Bezier vertices make one segment, and two presplits
            // turn it into four. Six Bezier vertices also make one segment, with two vertices left
            // over.
            std::size_t     stored_count;
        };

        const Row rows[] =
        {
            { CurveBasis::BSpline,      6, 0, 3 },
            { CurveBasis::CatmullRom,   4, 0, 1 },
            { CurveBasis::Bezier,       7, 0, 2 },
            { CurveBasis::Bezier,       6, 0, 1 },
            { CurveBasis::Bezier,       4, 2, 4 },
            { CurveBasis::Bezier,       3, 0, 0 },
            { CurveBasis::Linear,       3, 0, 2 },
            { CurveBasis::Linear,       1, 0, 0 }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            params.insert("basis", static_cast<int>(row.basis));
            params.insert("presplits", row.presplits);

            // Declared inside the loop, and ahead of the read, so that each row is checked against
            // its own messages.
            const CapturedGlobalLog log;
            const auto_release_ptr<CurveObject> object = read(write_source(row.basis, row.vertex_count), params);
            // Holds for the rows without a segment as well: a source that is too short gives an
            // object with zero curves, not a failed read.
            ASSERT_TRUE(object.get() != nullptr);

            // The object keeps reporting the basis of its source, even where the curves themselves
            // are stored in Bezier form.
            EXPECT_EQ(row.basis, object->get_basis());
            EXPECT_EQ(row.stored_count, object->get_curve_count());

            // Every vertex counts in the message, even those of no segment.
            const std::string vertices = std::to_string(row.vertex_count) + (row.vertex_count > 1 ? " vertices" : " vertex");
            // The closing text ties the match to the end of the counts in the message. The row
            // with one vertex needs the singular word.
            EXPECT_TRUE(log.contains(vertices + ") in "));
        }
    }

    TEST_CASE(Read_GivenPresplits_CutsTheCurvesOfEveryBasisInBezierForm)
    {
        const CurveBasis bases[] = { CurveBasis::Bezier, CurveBasis::BSpline, CurveBasis::CatmullRom };

        for (const CurveBasis basis : bases)
        {
            // Written once and read twice, so that both objects come from the same data and differ
            // by the presplits alone.
            const std::string source = write_source(basis, 4);

            ParamArray params;
            params.insert("basis", static_cast<int>(basis));
            const auto_release_ptr<CurveObject> whole = read(source, params);

            params.insert("presplits", 2);
            const auto_release_ptr<CurveObject> split = read(source, params);

            // The loops below index curve 0 of one object and curves 0 to 3 of the other, so wrong
            // counts have to stop the test here.
            ASSERT_EQ(1, whole->get_curve3_count());
            ASSERT_EQ(4, split->get_curve3_count());

            // Piece k covers [k / 4, (k + 1) / 4] of the whole curve.
            for (std::size_t k = 0; k < 4; ++k)
            {
                for (std::size_t i = 0; i <= 4; ++i)
                {
                    // Five samples per piece, both ends included. For piece 1 and i = 2, t is 0.5
                    // and the matching parameter on the whole curve is (1 + 0.5) / 4 = 0.375.
                    const float t = static_cast<float>(i) / 4.0f;
                    const float whole_t = (static_cast<float>(k) + t) / 4.0f;

                    EXPECT_FEQ_EPS(whole->get_curve3(0).evaluate_point(whole_t), split->get_curve3(k).evaluate_point(t), 1.0e-5f);
                    // Widths have to be cut along with the points. The source widths differ at
                    // each vertex, so pieces that merely copied the widths of the whole curve
                    // would fail.
                    EXPECT_FEQ_EPS(whole->get_curve3(0).evaluate_width(whole_t), split->get_curve3(k).evaluate_width(t), 1.0e-5f);
                }
            }
        }
    }

    // All rows name a file that does not exist, so the first two also show that a bad basis or
    // radius is reported even when the file could not be loaded.
    TEST_CASE(Read_GivenWhatCannotBeRead_LogsWhyAndYieldsNoObject)
    {
        struct Row
        {
            const char* basis;
            const char* radius;
            // The text to find in the log. The last row stops after the colon, which leaves the
            // wording of the underlying cause free.
            const char* message;
        };

        const Row rows[] =
        {
            { "5", "0.01", "error: curves basis must be between 1 and 4 but was 5." },
            { "2", "0",    "error: curves radius must be greater than zero." },
            { "2", "0.01", "error: failed to load curve file missing.binarycurve: " }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            params.insert("filepath", "missing.binarycurve");
            params.insert("basis", row.basis);
            params.insert("radius", row.radius);

            const CapturedGlobalLog log;
            ObjectArray objects;
            EXPECT_FALSE(CurveObjectFactory().create("curves", params, SearchPaths(), false, objects));

            // A failed creation must not leave a partly built object in the caller's array.
            EXPECT_EQ(0, objects.size());
            EXPECT_TRUE(log.contains(row.message));
        }
    }

    // The sizes are far beyond any real machine, so the refusal has to come from arithmetic on the
    // parameters and not from a failed allocation.
    TEST_CASE(Read_GivenCurvesBeyondThePhysicalMemory_RefusesTheObjectAtOnce)
    {
        struct Row
        {
            const char*     filepath;       // empty for a file of one Bezier curve
            const char*     curves;
            const char*     presplits;
            const char*     message;
            bool            checked;        // whether the writer's check can tell
        };

        // Taken from the type itself, so the expected message follows any change to the layout of
        // the curve.
        const std::string curve3_size = std::to_string(sizeof(BezierCurve3f));
        const std::string one_curve = "would store 1 x 2^60 curves of " + curve3_size + " bytes, which need more memory than the ";

        // The last two rows guard the size computation against overflow. 18446744073709551615 is
        // 2^64 - 1, an exponent no 64-bit shift can apply, and 4611686018427387904 is 2^62, a
        // count whose size in bytes no longer fits in 64 bits. The message therefore has to print
        // the exponent rather than the product.
        const Row rows[] =
        {
            { "",                   "1",                    "60",   one_curve.c_str(), false },
            { "builtin:hairball",   "1",                    "60",   one_curve.c_str(), true },
            { "builtin:furryball",  "1",                    "60",   one_curve.c_str(), true },
            { "builtin:hairball",   "1",                    "18446744073709551615", "x 2^18446744073709551615 curves", true },
            { "builtin:hairball",   "4611686018427387904",  "0",    "would store 4611686018427387904 x 2^0 curves", true }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            // Four Bezier vertices make the single curve that the message counts. The temporary
            // string lives until the end of this statement, so the pointer taken from it is valid
            // throughout the insert.
            params.insert("filepath", *row.filepath ? row.filepath : write_source(CurveBasis::Bezier, 4).c_str());
            params.insert("curves", row.curves);
            params.insert("presplits", row.presplits);

            {
                // The inner block ends this capture before the next one starts. Otherwise the
                // message logged by the read could be mistaken for one from the parameter check.
                const CapturedGlobalLog log;
                EXPECT_TRUE(CurveObjectReader::read(SearchPaths(), "curves", params).get() == nullptr);
                // The space after the number makes sure it is matched to its last digit.
                EXPECT_TRUE(log.contains("curve object \"curves\" with presplits " + std::string(row.presplits) + " "));
                EXPECT_TRUE(log.contains(row.message));
                // The amount of memory differs between machines, so only the words around it are
                // compared.
                EXPECT_TRUE(log.contains(" of physical memory of this machine."));
            }

            // What a file holds is only known when it is read.
            const CapturedGlobalLog log;
            // The check has to pass, without the message, for a file whose curve count it cannot
            // know, and fail with the same message as the read for a built-in source.
            EXPECT_EQ(!row.checked, CurveObjectReader::check_parameters("curves", params));
            EXPECT_EQ(row.checked, log.contains(row.message));
        }
    }

    // Two separate reads have to agree, so the generated curves may not depend on how many objects
    // were generated before. With no count among the parameters, 100 curves are made.
    TEST_CASE(Read_GivenHairball_GeneratesTheSameCurvesInTheUnitBallAtEveryRead)
    {
        const auto_release_ptr<CurveObject> first = read("builtin:hairball");
        const auto_release_ptr<CurveObject> second = read("builtin:hairball");

        ASSERT_EQ(100, first->get_curve3_count());
        ASSERT_EQ(100, second->get_curve3_count());

        for (std::size_t i = 0; i < 100; ++i)
        {
            const BezierCurve3f& curve = first->get_curve3(i);

            for (std::size_t k = 0; k < 4; ++k)
            {
                EXPECT_TRUE(norm(curve.m_ctrl_pts[k]) <= 1.0f);
                // Width, opacity and colour are constants for this source, not computed per curve,
                // so they are compared exactly.
                EXPECT_EQ(0.002f, curve.m_width[k]);
                EXPECT_EQ(1.0f, curve.m_opacity[k]);
                EXPECT_EQ(Color3f(0.2f, 0.0f, 0.7f), curve.m_color[k]);
            }

            EXPECT_TRUE(same_curves(curve, second->get_curve3(i)));
        }
    }

    TEST_CASE(Read_GivenFurryball_GrowsHairsFromTheUnitSphere)
    {
        const auto_release_ptr<CurveObject> object = read("builtin:furryball");

        ASSERT_EQ(100, object->get_curve3_count());
        // Fixes where the first hair starts, at the top of the sphere. The loop below only asks
        // that each root lies at distance 1 from the centre.
        EXPECT_FEQ(Vector3f(0.0f, 1.0f, 0.0f), object->get_curve3(0).m_ctrl_pts[0]);

        for (std::size_t i = 0; i < 100; ++i)
        {
            const BezierCurve3f& curve = object->get_curve3(i);

            // The root's length carries rounding error, hence the tolerance. The widths below are
            // exact: each hair thins from 0.001 at its root to 0.0001 at its tip.
            EXPECT_FEQ_EPS(1.0f, norm(curve.m_ctrl_pts[0]), 1.0e-5f);
            EXPECT_EQ(0.001f, curve.m_width[0]);
            EXPECT_EQ(0.0001f, curve.m_width[3]);
        }
    }

    TEST_CASE(Write_GivenCurves_WritesAFileThatReadsBackAsTheStoredCurves)
    {
        struct Row
        {
            CurveBasis      basis;
            std::size_t     vertex_count;
            std::size_t     presplits;
            // A chain of n cubic curves shares its end points and needs 3n + 1 vertices. Seven
            // Bezier vertices make 2 curves, two presplits make 8, and 8 * 3 + 1 = 25. Six
            // B-spline vertices make 3 curves, hence 10. Two linear segments need 3 vertices.
            const char*     written;        // walked curves and vertices of the message
        };

        // Halves of a split curve, and B-spline segments in Bezier form, continue each other.
        const Row rows[] =
        {
            { CurveBasis::Bezier,   7, 2, "(1 curve, bezier type, 25 vertices)" },
            { CurveBasis::BSpline,  6, 0, "(1 curve, bezier type, 10 vertices)" },
            { CurveBasis::Linear,   3, 0, "(1 curve, linear type, 3 vertices)" }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            params.insert("basis", static_cast<int>(row.basis));
            params.insert("presplits", row.presplits);
            const auto_release_ptr<CurveObject> source = read(write_source(row.basis, row.vertex_count), params);

            const std::string filename = output_path("written.binarycurve");
            const CapturedGlobalLog log;
            ASSERT_TRUE(CurveObjectWriter::write(*source, filename.c_str()));
            EXPECT_TRUE(log.contains("info: wrote curve file " + filename + " " + row.written + " in "));

            // Read without parameters, so the file alone has to tell the basis. The presplits are
            // already in the stored curves: applying them again would turn 8 curves into 32.
            const auto_release_ptr<CurveObject> written = read(filename);
            ASSERT_EQ(source->get_curve_count(), written->get_curve_count());

            // Each row holds curves of one kind, so one of these two loops has nothing to do.
            for (std::size_t i = 0; i < source->get_curve1_count(); ++i)
                EXPECT_TRUE(same_curves(source->get_curve1(i), written->get_curve1(i)));

            for (std::size_t i = 0; i < source->get_curve3_count(); ++i)
                EXPECT_TRUE(same_curves(source->get_curve3(i), written->get_curve3(i)));
        }
    }

    // Chaining two curves stores their common point once, with one set of attributes. That is only
    // right when both curves agree there, so here the writer has to keep them apart.
    TEST_CASE(Write_GivenCurvesMeetingAtAPointWithOtherAttributes_KeepsTheAttributesOfEach)
    {
        // The second curve starts where the first ends, but thicker, fainter and in
        // another colour.
        const Vector3f points[7] =
        {
            Vector3f(0.0f), Vector3f(1.0f, 1.0f, 0.0f), Vector3f(2.0f, 1.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f),
            Vector3f(4.0f, -1.0f, 0.0f), Vector3f(5.0f, -1.0f, 0.0f), Vector3f(6.0f, 0.0f, 0.0f)
        };
        const float first_widths[4] = { 0.1f, 0.1f, 0.1f, 0.1f };
        const float second_widths[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
        const float first_opacities[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        const float second_opacities[4] = { 0.25f, 0.25f, 0.25f, 0.25f };
        const Color3f first_colors[4] = { Color3f(0.2f), Color3f(0.2f), Color3f(0.2f), Color3f(0.2f) };
        const Color3f second_colors[4] = { Color3f(0.9f), Color3f(0.9f), Color3f(0.9f), Color3f(0.9f) };

        const CurveBasis bases[] = { CurveBasis::Linear, CurveBasis::Bezier };

        for (const CurveBasis basis : bases)
        {
            auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves("curves", ParamArray());
            object->push_basis(basis);

            if (basis == CurveBasis::Linear)
            {
                // A linear curve takes two points and the first two entries of each attribute
                // array, so these two curves meet at points[1]. The cubic pair in the other branch
                // meets at points[3].
                object->push_curve1(BezierCurve1f(&points[0], first_widths, first_opacities, first_colors));
                object->push_curve1(BezierCurve1f(&points[1], second_widths, second_opacities, second_colors));
            }
            else
            {
                object->push_curve3(BezierCurve3f(&points[0], first_widths, first_opacities, first_colors));
                object->push_curve3(BezierCurve3f(&points[3], second_widths, second_opacities, second_colors));
            }

            const std::string filename = output_path("meeting.binarycurve");
            ASSERT_TRUE(CurveObjectWriter::write(*object, filename.c_str()));

            const auto_release_ptr<CurveObject> written = read(filename);
            ASSERT_EQ(2, written->get_curve_count());

            if (basis == CurveBasis::Linear)
            {
                // Control point 0 of the second curve is the one at the meeting point. Had the
                // curves been chained, it would come back with the first curve's width of 0.1 and
                // opacity of 1.
                EXPECT_EQ(0.5f, written->get_curve1(1).m_width[0]);
                EXPECT_EQ(0.25f, written->get_curve1(1).m_opacity[0]);
                EXPECT_EQ(Color3f(0.9f), written->get_curve1(1).m_color[0]);
            }
            else
            {
                // The same check for cubic curves, whose shared point would likewise have taken
                // over the attributes of the curve it ends.
                EXPECT_EQ(0.5f, written->get_curve3(1).m_width[0]);
                EXPECT_EQ(0.25f, written->get_curve3(1).m_opacity[0]);
                EXPECT_EQ(Color3f(0.9f), written->get_curve3(1).m_color[0]);
            }
        }
    }

    // The writer has to choose the kind from the curves stored in the object. Trusting the basis
    // would lose the curve in the last two rows, where a linear basis goes with a cubic curve and
    // the other way round.
    TEST_CASE(Write_GivenCurvesOfAKindItsBasisDoesNotName_WritesTheCurvesTheObjectHolds)
    {
        struct Row
        {
            int             basis;          // as pushed; 0 is none
            bool            cubic;          // the kind of the one curve pushed
        };

        const Row rows[] =
        {
            { 0, false },
            { 0, true },
            { static_cast<int>(CurveBasis::Linear), true },
            { static_cast<int>(CurveBasis::Bezier), false }
        };

        const Vector3f points[4] = { Vector3f(0.0f), Vector3f(1.0f, 1.0f, 0.0f), Vector3f(2.0f, 1.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f) };

        for (const Row& row : rows)
        {
            auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves("curves", ParamArray());
            // Zero is not a basis that can be pushed, so for those rows the object stays as it was
            // created, with none.
            if (row.basis != 0)
                object->push_basis(static_cast<CurveBasis>(row.basis));

            if (row.cubic)
                object->push_curve3(BezierCurve3f(points, 0.1f, 1.0f, Color3f(0.5f)));
            else object->push_curve1(BezierCurve1f(points, 0.1f, 1.0f, Color3f(0.5f)));

            const std::string filename = output_path("kind.binarycurve");
            ASSERT_TRUE(CurveObjectWriter::write(*object, filename.c_str()));

            const auto_release_ptr<CurveObject> written = read(filename);
            // Both counts are checked, so a curve that came back as the other kind fails twice and
            // not just as a missing one.
            EXPECT_EQ(row.cubic ? 0 : 1, written->get_curve1_count());
            EXPECT_EQ(row.cubic ? 1 : 0, written->get_curve3_count());
        }
    }

    TEST_CASE(Write_GivenLinearAndCubicCurvesInOneObject_FailsWithTheReason)
    {
        const Vector3f points[4] = { Vector3f(0.0f), Vector3f(1.0f, 1.0f, 0.0f), Vector3f(2.0f, 1.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f) };

        auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves("curves", ParamArray());
        object->push_basis(CurveBasis::Bezier);
        object->push_curve3(BezierCurve3f(points, 0.1f, 1.0f, Color3f(0.5f)));
        // Pushing the second kind is accepted. The conflict only surfaces when the object is
        // written.
        object->push_curve1(BezierCurve1f(points, 0.1f, 1.0f, Color3f(0.5f)));

        const std::string filename = output_path("mixed.binarycurve");
        // Clears what an earlier run may have left, so that the existence check at the end speaks
        // of this write alone. Removing a file that is not there is not an error.
        bf::remove(filename);

        const CapturedGlobalLog log;
        EXPECT_FALSE(CurveObjectWriter::write(*object, filename.c_str()));

        EXPECT_TRUE(log.contains("error: failed to write curve file " + filename + ": the object holds both linear and cubic curves"));
        // The refusal has to come before the file is created, or leave nothing behind.
        EXPECT_FALSE(bf::exists(filename));
    }

    TEST_CASE(ProjectRoundTrip_GivenCurvesOfEveryBasis_ReadsBackTheirBezierForm)
    {
        const Vector3f points[7] =
        {
            Vector3f(0.0f), Vector3f(1.0f, 0.5f, 0.0f), Vector3f(2.0f, -0.5f, 0.25f), Vector3f(3.0f, 0.0f, 0.0f),
            Vector3f(4.0f, 1.0f, 0.0f), Vector3f(5.0f, 0.0f, -1.0f), Vector3f(6.0f, 0.5f, 0.5f)
        };
        const float widths[7] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f };
        const float opacities[7] = { 1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f };
        const Color3f colors[7] =
        {
            Color3f(0.1f), Color3f(0.2f), Color3f(0.3f), Color3f(0.4f), Color3f(0.5f), Color3f(0.6f), Color3f(0.7f)
        };

        const CurveBasis bases[] = { CurveBasis::Linear, CurveBasis::Bezier, CurveBasis::BSpline, CurveBasis::CatmullRom };

        // The built-in project's assembly "assembly" gets one curve object of each basis.
        auto_release_ptr<Project> project = DefaultProjectFactory::create();
        // Refers into the project's own scene, so the project has to stay alive as long as the
        // originals are compared.
        Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");

        for (const CurveBasis basis : bases)
        {
            // Made in memory, as a script would: the object names its basis among its
            // parameters, and no file.
            ParamArray params;
            params.insert("basis", static_cast<int>(basis));
            // Named after its basis, which is how the original and its counterpart are found again
            // after the round trip.
            auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves(get_curve_basis_name(basis), params);
            object->push_basis(basis);

            // Windows of the source, continuing each other as the source's basis chains them.
            for (std::size_t s = 0; s + 3 < 7; s += basis == CurveBasis::Bezier ? 3 : 1)
            {
                // With seven points, a step of 1 gives windows at 0, 1, 2 and 3, so four curves,
                // and the Bezier step of 3 gives windows at 0 and 3, so two. A linear curve uses
                // only the first two points of its window.
                if (basis == CurveBasis::Linear)
                    object->push_curve1(BezierCurve1f(&points[s], &widths[s], &opacities[s], &colors[s]));
                else object->push_curve3(BezierCurve3f(&points[s], &widths[s], &opacities[s], &colors[s]));
            }

            // The assembly takes over the object here, so later code reaches it by name through
            // the assembly.
            assembly.objects().insert(auto_release_ptr<Object>(object));
        }

        const std::string filepath = output_path("curves.lanterrow");
        const CapturedGlobalLog log;
        ASSERT_TRUE(ProjectFileWriter::write(*project, filepath.c_str(), ProjectFileWriter::OmitHeaderComment));

        // No schema path is passed, which goes with switching validation off: the test depends on
        // the reader alone and not on where a schema is installed.
        const auto_release_ptr<Project> read_back =
            ProjectFileReader().read(filepath.c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        ASSERT_TRUE(read_back.get() != nullptr);

        const Assembly* read_assembly = read_back->get_scene()->assemblies().get_by_name("assembly");

        for (const CurveBasis basis : bases)
        {
            const char* name = get_curve_basis_name(basis);
            // Both lookups are dereferenced at once, so the names must exist on each side. The
            // casts are unchecked and rely on these names belonging to curve objects.
            const CurveObject& original = static_cast<const CurveObject&>(*assembly.objects().get_by_name(name));
            const CurveObject& back = static_cast<const CurveObject&>(*read_assembly->objects().get_by_name(name));

            // Cubic curves were written, and are read, in Bezier form: never converted twice.
            EXPECT_EQ(basis == CurveBasis::Linear ? CurveBasis::Linear : CurveBasis::Bezier, back.get_basis());
            // The loops below use the original's counts to index the object read back, so a
            // mismatch has to end the test first.
            ASSERT_EQ(original.get_curve1_count(), back.get_curve1_count());
            ASSERT_EQ(original.get_curve3_count(), back.get_curve3_count());
            EXPECT_EQ(basis == CurveBasis::Linear ? 4 : basis == CurveBasis::Bezier ? 2 : 4, back.get_curve_count());

            for (std::size_t i = 0; i < original.get_curve1_count(); ++i)
                EXPECT_TRUE(same_curves(original.get_curve1(i), back.get_curve1(i)));

            for (std::size_t i = 0; i < original.get_curve3_count(); ++i)
                EXPECT_TRUE(same_curves(original.get_curve3(i), back.get_curve3(i)));
        }
    }

    TEST_CASE(Write_GivenUnsupportedExtension_FailsWithTheReason)
    {
        const std::string filename = output_path("curves.txt");
        // A valid object with curves in it, so that the extension is the only reason left for the
        // write to fail.
        const auto_release_ptr<CurveObject> object = read("builtin:hairball");

        const CapturedGlobalLog log;
        EXPECT_FALSE(CurveObjectWriter::write(*object, filename.c_str()));

        EXPECT_TRUE(log.contains("error: failed to write curve file " + filename + ": could not determine"));
        EXPECT_FALSE(bf::exists(filename));
    }

    TEST_CASE(CollectAssetPaths_GivenBuiltInSourceOrFile_CollectsOnlyTheFile)
    {
        struct Row
        {
            const char*     filepath;
            std::size_t     count;
        };

        // A built-in name selects generated curves and refers to nothing on disk, so there is no
        // asset to collect for it.
        const Row rows[] = { { "builtin:hairball", 0 }, { "hair.binarycurve", 1 } };

        for (const Row& row : rows)
        {
            ParamArray params;
            params.insert("filepath", row.filepath);
            // Created from the parameters without reading the source, so hair.binarycurve does not
            // have to exist.
            const auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves("curves", params);

            StringArray paths;
            object->collect_asset_paths(paths);
            EXPECT_EQ(row.count, paths.size());
        }
    }
}
