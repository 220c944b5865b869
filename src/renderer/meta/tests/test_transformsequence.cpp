/*
 * Tests a sequence of time-keyed transforms: editing and optimizing its keys, interpolating
 * between them, composing two sequences, detecting mirroring and bounding a moving box. The
 * helpers in transformsequence_test build keys from plain numbers, and make_sequence turns two of
 * them into a prepared sequence over [0, 1]. Interpolation depends on prepare(): a case sets its
 * keys, calls prepare() and then evaluates, while other cases skip or break that order to pin down
 * the fallback. Motion bounds are checked either against values worked out by hand or by sampling
 * the motion densely with encloses_motion. The first suite covers ordinary use, the second the
 * limits: end times, NaN, stale or failed preparation, moved-from sequences and invalid boxes.
 */
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/transforminterpolator.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"
#include "foundation/utility/vpythonfile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

using namespace foundation;
using namespace renderer;

namespace transformsequence_test
{
// Takes the matrix row by row with the translation in the fourth column, at indices 3, 7 and 11.
// The array reference makes the compiler reject an array of a size other than 16.
Transformd make_transform(const double (&rows)[16])
{
    return Transformd(Matrix4d::from_array(rows));
}

Transformd make_translation(const double x, const double y, const double z)
{
    return Transformd(Matrix4d::make_translation(Vector3d(x, y, z)));
}

// Upper-left block given by rows; no translation.
Transformd make_linear_transform(const double (&rows)[9])
{
    return Transformd(Matrix4d::make(Matrix3d::from_array(rows)));
}

// The index is a position among the keys, not a time. Callers assert the size first, so the index
// names an existing key.
float get_time(const TransformSequence& sequence, const std::size_t index)
{
    float time;
    Transformd transform;
    sequence.get_transform(index, time, transform);
    return time;
}

Transformd get_transform(const TransformSequence& sequence, const std::size_t index)
{
    float time;
    Transformd transform;
    sequence.get_transform(index, time, transform);
    return transform;
}

//
// Motion bounds.
//

const double Cos22_5 = 0.9238795325112867;
// Each cosine is used with the sine of the same angle. Negating the sine alone gives the rotation
// the other way, which is how the negative rotations are written.
const double Sin22_5 = 0.3826834323650898;
// 157.5 is 180 - 22.5 degrees, so the cosine changes sign while the sine stays the same up to
// rounding.
const double Cos157_5 = -0.9238795325112867;
const double Sin157_5 = 0.38268343236508984;

// Rotation about z with the given cosine and sine, times the uniform scale s, then
// translated by (tx, 0, 0).
Transformd make_rotation_z(const double c, const double s, const double scale = 1.0, const double tx = 0.0)
{
    // The scale touches only the 3x3 block, so tx is applied unscaled: with scale 0.2 and tx 20
    // the origin lands at (20, 0, 0), not at (4, 0, 0).
    const double rows[16] =
    {
        scale * c, -scale * s, 0.0,   tx,
        scale * s,  scale * c, 0.0,   0.0,
        0.0,        0.0,       scale, 0.0,
        0.0,        0.0,       0.0,   1.0
    };
    return make_transform(rows);
}

Transformd make_scaling(const double s)
{
    return Transformd(Matrix4d::make_scaling(Vector3d(s)));
}

// The keys sit at 0 and 1, the range that instant_time and encloses_motion sample. The sequence is
// prepared before it is returned, so callers can hold it as const and evaluate it at once.
TransformSequence make_sequence(const Transformd& first, const Transformd& second)
{
    TransformSequence sequence;
    sequence.set_transform(0.0f, first);
    sequence.set_transform(1.0f, second);
    sequence.prepare();
    return sequence;
}

// A box of zero size, with min equal to max. Its motion bounds are the bounds of the path of one
// point, which can be worked out by hand.
AABB3d make_point_box(const double x, const double y, const double z)
{
    return AABB3d(Vector3d(x, y, z), Vector3d(x, y, z));
}

// The instant i of the ten drawn instants.
float instant_time(const std::size_t i)
{
    // Dividing by 9 rather than 10 makes the ten instants include both keys: 0 gives 0, 3 gives
    // about 0.333 and 9 gives exactly 1.
    const float t = static_cast<float>(i) / 9.0f;
    // Blends from 0 to 1, the times of the two keys set by make_sequence; with these ends the
    // result is t itself.
    return (1.0f - t) * 0.0f + t;
}

// The box at ten instants of the motion, arrows to its carried centre, and its motion bounds.
void visualize(const char* filename, const TransformSequence& sequence, const AABB3d& bbox)
{
    // The bounds come from the sequence, not from the ten boxes drawn below, so a box that sticks
    // out of them is visible in the drawing.
    const AABB3d motion_bbox = sequence.to_parent(bbox);

    VPythonFile file(filename);
    file.draw_axes(0.01);

    for (std::size_t i = 0; i < 10; ++i)
    {
        const Transformd transform = sequence.evaluate(instant_time(i));
        // Yellow marks the first key, white the last, and blue the eight instants between them.
        const char* color = i == 0 ? "color.yellow" : i == 9 ? "color.white" : "color.blue";

        file.draw_aabb(transform.to_parent(bbox), color, 0.01);
        // The arrows start at the origin, the fixed point of the motions without translation, so
        // their tips trace the path of the centre around it.
        file.draw_arrow(Vector3d(0.0), transform.point_to_parent(bbox.center()), color, 0.01);
    }

    file.draw_aabb(motion_bbox, "color.magenta", 0.01);
    file.close();
}

// Whether motion_bbox holds the box carried by the sequence at every one of count
// instants spread over [0, 1], within tolerance times the largest extent of the box.
bool encloses_motion(
    const TransformSequence&    sequence,
    const AABB3d&               bbox,
    const AABB3d&               motion_bbox,
    const std::size_t           count)
{
    // The slack scales with the largest side of motion_bbox, not of the moving box, and has a
    // floor: a side of 30 allows 0.03, while sides of 1 or less allow 0.001. Without the floor, a
    // tiny or flat box would leave almost no room for rounding.
    const double tolerance = 1.0e-3 * std::max(1.0, max_value(motion_bbox.extent()));

    for (std::size_t i = 0; i < count; ++i)
    {
        // Dividing by count - 1 puts the last sample exactly on the second key. The count must be
        // at least 2, since 1 would give 0 / 0; with 1000 the step is 1/999.
        const float time = static_cast<float>(i) / static_cast<float>(count - 1);
        const AABB3d box = sequence.evaluate(time).to_parent(bbox);

        for (std::size_t k = 0; k < 3; ++k)
        {
            // Tests enclosure only, so bounds that are too large pass as well. Tightness is
            // checked by the cases that compare with explicit expected boxes.
            if (box.min[k] < motion_bbox.min[k] - tolerance || box.max[k] > motion_bbox.max[k] + tolerance)
                return false;
        }
    }

    return true;
}

// Draws the motion between the two keys and tells whether its bounds hold the box at
// every instant.
bool visualize_motion(const char* filename, const Transformd& first, const Transformd& second, const AABB3d& bbox)
{
    const TransformSequence sequence = make_sequence(first, second);
    visualize(filename, sequence, bbox);
    // The verdict comes from 1000 samples, not from the ten drawn boxes, so an extreme reached
    // between two drawn instants is still checked.
    return encloses_motion(sequence, bbox, sequence.to_parent(bbox), 1000);
}

bool has_negative_determinant(const Transformd& transform)
{
    // The sign of the determinant is the product of the signs of the axis scales: mirroring one
    // axis makes it negative, mirroring two makes it positive again. This gives an answer
    // independent of swaps_handedness(), to compare it with.
    return det(transform.get_local_to_parent().extract_matrix3()) < 0.0;
}

}   // namespace transformsequence_test

// Keys that are read back or held are compared exactly, while interpolated transforms and motion
// bounds get a tolerance.
TEST_SUITE(Renderer_Utility_TransformSequence)
{
    using namespace transformsequence_test;

    TEST_CASE(Clear_GivenSequenceWithOneTransform_RemovesTransform)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, Transformd::m_identity);

        sequence.clear();

        EXPECT_TRUE(sequence.empty());
    }

    TEST_CASE(SetTransform_GivenTimeAtWhichNoTransformExists_AddsTransform)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, make_translation(1.0, 2.0, 3.0));

        float time;
        Transformd transform;
        sequence.get_transform(0, time, transform);

        EXPECT_EQ(1.0f, time);
        EXPECT_EQ(make_translation(1.0, 2.0, 3.0), transform);
    }

    // A key is identified by its time, so setting the same time again overwrites it. This case
    // looks at the stored value; Size_AfterSettingTwoTransformsAtSameTime_ReturnsOne checks that
    // no second key appears.
    TEST_CASE(SetTransform_GivenTimeOfExistingTransform_ReplacesTransform)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, make_translation(1.0, 2.0, 3.0));
        sequence.set_transform(1.0f, make_translation(4.0, 5.0, 6.0));

        float time;
        Transformd transform;
        sequence.get_transform(0, time, transform);

        EXPECT_EQ(1.0f, time);
        EXPECT_EQ(make_translation(4.0, 5.0, 6.0), transform);
    }

    // Identity is the neutral answer for a sequence without keys, the same one that evaluate()
    // gives.
    TEST_CASE(GetEarliestTransform_EmptySequence_ReturnsIdentity)
    {
        TransformSequence sequence;

        EXPECT_EQ(Transformd::m_identity, sequence.get_earliest_transform());
    }

    TEST_CASE(GetEarliestTransform_EarliestTransformIsFirst)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, make_translation(1.0, 2.0, 3.0));
        sequence.set_transform(2.0f, make_translation(4.0, 5.0, 6.0));

        EXPECT_EQ(make_translation(1.0, 2.0, 3.0), sequence.get_earliest_transform());
    }

    // The later key is set first, so the answer must follow the times and not the order of
    // insertion. It must also hold without a call to prepare().
    TEST_CASE(GetEarliestTransform_EarliestTransformIsLast)
    {
        TransformSequence sequence;
        sequence.set_transform(2.0f, make_translation(4.0, 5.0, 6.0));
        sequence.set_transform(1.0f, make_translation(1.0, 2.0, 3.0));

        EXPECT_EQ(make_translation(1.0, 2.0, 3.0), sequence.get_earliest_transform());
    }

    TEST_CASE(Empty_GivenDefaultConstructedSequence_ReturnsTrue)
    {
        TransformSequence sequence;

        EXPECT_TRUE(sequence.empty());
    }

    TEST_CASE(Empty_AfterSettingOneTransform_ReturnsFalse)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, Transformd::m_identity);

        EXPECT_FALSE(sequence.empty());
    }

    TEST_CASE(Size_GivenDefaultConstructedSequence_ReturnsZero)
    {
        TransformSequence sequence;

        EXPECT_EQ(0, sequence.size());
    }

    TEST_CASE(Size_AfterSettingOneTransform_ReturnsOne)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, Transformd::m_identity);

        EXPECT_EQ(1, sequence.size());
    }

    // Equal transforms at different times remain two keys; merging them is left to optimize().
    TEST_CASE(Size_AfterSettingTwoTransformsAtDistinctTimes_ReturnsTwo)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, Transformd::m_identity);
        sequence.set_transform(3.0f, Transformd::m_identity);

        EXPECT_EQ(2, sequence.size());
    }

    TEST_CASE(Size_AfterSettingTwoTransformsAtSameTime_ReturnsOne)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, Transformd::m_identity);
        sequence.set_transform(1.0f, Transformd::m_identity);

        EXPECT_EQ(1, sequence.size());
    }

    // Built after the first twelve cases have registered.
    const Transformd A(Transformd::m_identity);
    // A and B differ by far more than the tolerance of optimize(), so the letters in the case
    // names below read as runs of equal or different keys, in order of time.
    const Transformd B(make_translation(1.0, 2.0, 3.0));

    TEST_CASE(Optimize_GivenEmptySequence_DoesNothing)
    {
        TransformSequence sequence;

        sequence.optimize();

        EXPECT_TRUE(sequence.empty());
    }

    TEST_CASE(Optimize_GivenA_DoesNothing)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, A);

        sequence.optimize();

        // The size is asserted before any key is read, because an index is meaningful only below
        // that size.
        ASSERT_EQ(1, sequence.size());
        EXPECT_EQ(A, get_transform(sequence, 0));
    }

    TEST_CASE(Optimize_GivenAB_DoesNothing)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, A);
        sequence.set_transform(2.0f, B);

        sequence.optimize();

        ASSERT_EQ(2, sequence.size());
        EXPECT_EQ(A, get_transform(sequence, 0));
        EXPECT_EQ(B, get_transform(sequence, 1));
    }

    // Of two equal keys the later one stays, hence time 2 and not 1. The motion is unchanged,
    // since a single key holds for all times.
    TEST_CASE(Optimize_GivenAA_CollapsesToA)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, A);
        sequence.set_transform(2.0f, A);

        sequence.optimize();

        ASSERT_EQ(1, sequence.size());
        EXPECT_EQ(A, get_transform(sequence, 0));
        EXPECT_EQ(2.0f, get_time(sequence, 0));
    }

    // A run of equal keys at the start shrinks to its last key. Times before the first key yield
    // that key anyway, so A still holds up to 2 and the move to B still spans 2 to 3. Keeping the
    // key at 1 instead would start the move too early.
    TEST_CASE(Optimize_GivenAAB_CollapsesToAB)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, A);
        sequence.set_transform(2.0f, A);
        sequence.set_transform(3.0f, B);

        sequence.optimize();

        ASSERT_EQ(2, sequence.size());
        EXPECT_EQ(A, get_transform(sequence, 0));
        EXPECT_EQ(2.0f, get_time(sequence, 0));
        EXPECT_EQ(B, get_transform(sequence, 1));
        EXPECT_EQ(3.0f, get_time(sequence, 1));
    }

    // The mirror case: a run at the end shrinks to its first key. The move from B to A must still
    // finish at 2, and A is held after the last key, so the key at 3 adds nothing.
    TEST_CASE(Optimize_GivenBAA_CollapsesToBA)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, B);
        sequence.set_transform(2.0f, A);
        sequence.set_transform(3.0f, A);

        sequence.optimize();

        ASSERT_EQ(2, sequence.size());
        EXPECT_EQ(B, get_transform(sequence, 0));
        EXPECT_EQ(1.0f, get_time(sequence, 0));
        EXPECT_EQ(A, get_transform(sequence, 1));
        EXPECT_EQ(2.0f, get_time(sequence, 1));
    }

    // An equal pair in the middle is a pause and must stay. Without the key at 3, the motion would
    // leave B at 2 and be halfway to A at time 3, where it should still be at B.
    TEST_CASE(Optimize_GivenABBA_DoesNothing)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, A);
        sequence.set_transform(2.0f, B);
        sequence.set_transform(3.0f, B);
        sequence.set_transform(4.0f, A);

        sequence.optimize();

        ASSERT_EQ(4, sequence.size());
        EXPECT_EQ(A, get_transform(sequence, 0));
        EXPECT_EQ(B, get_transform(sequence, 1));
        EXPECT_EQ(B, get_transform(sequence, 2));
        EXPECT_EQ(A, get_transform(sequence, 3));
    }

    // With no keys there is no segment to interpolate, so there is nothing that can fail.
    TEST_CASE(Prepare_GivenEmptySequence_ReturnsTrue)
    {
        TransformSequence sequence;

        const bool success = sequence.prepare();

        EXPECT_TRUE(success);
    }

    TEST_CASE(Evaluate_GivenNoTransform_ReturnsIdentityTransformRegardlessOfTime)
    {
        const Transformd expected(Transformd::m_identity);

        TransformSequence sequence;
        sequence.prepare();

        EXPECT_EQ(expected, sequence.evaluate(0.0));
        EXPECT_EQ(expected, sequence.evaluate(1.0));
        EXPECT_EQ(expected, sequence.evaluate(2.0));
    }

    // The one key sits at 1, so the three queries fall before, on and after it.
    TEST_CASE(Evaluate_GivenSingleTransform_ReturnsTransformRegardlessOfTime)
    {
        const Transformd expected(make_translation(1.0, 2.0, 3.0));

        TransformSequence sequence;
        sequence.set_transform(1.0f, expected);
        sequence.prepare();

        EXPECT_EQ(expected, sequence.evaluate(0.0));
        EXPECT_EQ(expected, sequence.evaluate(1.0));
        EXPECT_EQ(expected, sequence.evaluate(2.0));
    }

    // Keys at 1 and 3 put time 2 exactly halfway, at (2 - 1) / (3 - 1) = 0.5, and leave 0 and 4
    // outside the range. Neither key is the identity, so a fallback to identity cannot pass for a
    // key.
    struct TwoTransformsFixture
    {
        const Transformd    m_transform1;
        const Transformd    m_transform2;
        TransformSequence   m_sequence;

        TwoTransformsFixture()
          : m_transform1(make_translation(1.0, 2.0, 3.0))
          , m_transform2(make_translation(4.0, 5.0, 6.0))
        {
            m_sequence.set_transform(1.0f, m_transform1);
            m_sequence.set_transform(3.0f, m_transform2);
            m_sequence.prepare();
        }
    };

    TEST_CASE_F(CopyConstructor_CopiesTransformInterpolators, TwoTransformsFixture)
    {
        const TransformSequence copy(m_sequence);

        // Time 0 lies before the first key, so this needs only the copied keys. The check at time
        // 2 is the one that needs the interpolators.
        EXPECT_EQ(m_transform1, copy.evaluate(0.0));

        // Between the keys the copy uses its own interpolators.
        EXPECT_FEQ_EPS(m_sequence.evaluate(2.0), copy.evaluate(2.0), 1.0e-14);
    }

    TEST_CASE_F(Evaluate_GivenTwoTransforms_WhenTimeBeforeFirstTransform_ReturnsFirstTransform, TwoTransformsFixture)
    {
        EXPECT_EQ(m_transform1, m_sequence.evaluate(0.0));
    }

    TEST_CASE_F(Evaluate_GivenTwoTransforms_WhenTimeAfterLastTransform_ReturnsLastTransform, TwoTransformsFixture)
    {
        EXPECT_EQ(m_transform2, m_sequence.evaluate(4.0));
    }

    // The expected value comes from the interpolator used directly at 0.5, so the case checks how
    // the sequence picks the segment and maps time 2 to that parameter.
    TEST_CASE_F(Evaluate_GivenTwoTransforms_WhenTimeBetweenTwoTransforms_ReturnsInterpolatedTransform, TwoTransformsFixture)
    {
        TransformInterpolatord interpolator;
        interpolator.set_transforms(m_transform1, m_transform2);

        Transformd expected;
        interpolator.evaluate(0.5, expected);

        EXPECT_FEQ_EPS(expected, m_sequence.evaluate(2.0), 1.0e-14);
    }

    // The key at 3 is set before the key at 1. The segment must still run from the earlier key to
    // the later one, which requires ordering the keys by time.
    TEST_CASE(Evaluate_GivenTwoTransformsSetInReverseOrder_ReturnsCorrectlyInterpolatedTransform)
    {
        const Transformd transform1(make_translation(1.0, 2.0, 3.0));
        const Transformd transform2(make_translation(4.0, 5.0, 6.0));

        TransformSequence sequence;
        sequence.set_transform(3.0f, transform2);
        sequence.set_transform(1.0f, transform1);
        sequence.prepare();

        TransformInterpolatord interpolator;
        interpolator.set_transforms(transform1, transform2);

        Transformd expected;
        interpolator.evaluate(0.5, expected);

        EXPECT_FEQ_EPS(expected, sequence.evaluate(2.0), 1.0e-14);
    }

    // Rotation by 90 degrees about x; the cosine of pi / 2 in double precision is not 0.
    const double RotationX90Rows[16] =
    {
        1.0, 0.0,                    0.0,                    0.0,
        0.0, 6.123233995736766e-17, -1.0,                    0.0,
        0.0, 1.0,                    6.123233995736766e-17,  0.0,
        0.0, 0.0,                    0.0,                    1.0
    };

    // In this and the next three cases an operand has at most one key, so none of them needs
    // prepare() before the composition.
    TEST_CASE(CompositionOperator_GivenTwoEmptyTransformSequences_ReturnsEmptyTransformSequence)
    {
        const TransformSequence lhs;
        const TransformSequence rhs;

        const TransformSequence result = lhs * rhs;

        EXPECT_TRUE(result.empty());
    }

    // An operand without keys acts as the identity, so the result takes over the time and the
    // transform of the other operand's key.
    TEST_CASE(CompositionOperator_GivenEmptyAndNonEmptyTransformSequences_ReturnsNonEmptyTransformSequence)
    {
        const Transformd transform1(make_translation(1.0, 2.0, 3.0));

        TransformSequence lhs;
        lhs.set_transform(1.0f, transform1);
        const TransformSequence rhs;

        const TransformSequence result = lhs * rhs;

        ASSERT_EQ(1, result.size());

        float time;
        Transformd transform;
        result.get_transform(0, time, transform);

        EXPECT_EQ(1.0f, time);
        EXPECT_EQ(transform1, transform);
    }

    // Both keys lie at time 1, so the result has one key there, not two.
    TEST_CASE(CompositionOperator_GivenTwoNonEmptyTransformSequencesWithCoincidentTimes_ReturnsTransformSequenceWithSameNumberOfTransforms)
    {
        const Transformd r(make_transform(RotationX90Rows));
        const Transformd t(make_translation(1.0, 2.0, 3.0));

        TransformSequence lhs;
        lhs.set_transform(1.0f, r);
        TransformSequence rhs;
        rhs.set_transform(1.0f, t);

        const TransformSequence result = lhs * rhs;

        ASSERT_EQ(1, result.size());

        float time;
        Transformd transform;
        result.get_transform(0, time, transform);

        EXPECT_EQ(1.0f, time);
        // r and t do not commute: one order leaves the translation at (1, 2, 3), the other rotates
        // it to (1, -3, 2). The comparison therefore also fixes which operand stands on the left.
        EXPECT_EQ(r * t, transform);
    }

    // The result has a key at each time found in either operand. With one key each, both operands
    // are constant, so the product is r * t at time 1 as well as at time 2.
    TEST_CASE(CompositionOperator_GivenTwoNonEmptyTransformSequencesWithDistinctTimes_ReturnsTransformSequenceWithCumulatedNumberOfTransforms)
    {
        const Transformd r(make_transform(RotationX90Rows));
        const Transformd t(make_translation(1.0, 2.0, 3.0));

        TransformSequence lhs;
        lhs.set_transform(1.0f, r);
        TransformSequence rhs;
        rhs.set_transform(2.0f, t);

        const TransformSequence result = lhs * rhs;

        ASSERT_EQ(2, result.size());

        float time;
        Transformd transform;

        result.get_transform(0, time, transform);
        EXPECT_EQ(1.0f, time);
        EXPECT_EQ(r * t, transform);

        result.get_transform(1, time, transform);
        EXPECT_EQ(2.0f, time);
        EXPECT_EQ(r * t, transform);
    }

    // The point (1, 1) lies at 45 degrees on a circle of radius 1.414 and moves to 67.5. It
    // crosses no axis on the way, so both extremes are at the ends: x falls from 1 to 1.414 *
    // cos(67.5) = 0.541 and y rises from 1 to 1.307.
    TEST_CASE(ToParent_SmallPositiveRotation)
    {
        const TransformSequence sequence = make_sequence(Transformd::m_identity, make_rotation_z(Cos22_5, Sin22_5));

        const AABB3d motion_bbox = sequence.to_parent(make_point_box(1.0, 1.0, 0.0));

        const AABB3d expected(Vector3d(0.5411961001461969, 1.0, 0.0), Vector3d(1.0, 1.3065629648763766, 0.0));
        EXPECT_FEQ_EPS(expected, motion_bbox, 1.0e-3);
    }

    // Here the point goes from 45 down to 22.5 degrees, so x and y swap roles compared with the
    // positive rotation.
    TEST_CASE(ToParent_SmallNegativeRotation)
    {
        const TransformSequence sequence = make_sequence(Transformd::m_identity, make_rotation_z(Cos22_5, -Sin22_5));

        const AABB3d motion_bbox = sequence.to_parent(make_point_box(1.0, 1.0, 0.0));

        const AABB3d expected(Vector3d(1.0, 0.5411961001461969, 0.0), Vector3d(1.3065629648763766, 1.0, 0.0));
        EXPECT_FEQ_EPS(expected, motion_bbox, 1.0e-3);
    }

    // The point goes from 45 to 202.5 degrees and passes 90, where y peaks at 1.414, and 180,
    // where x bottoms out at -1.414. Neither extreme belongs to a key, so a union of the two end
    // boxes would miss both.
    TEST_CASE(ToParent_LargePositiveRotation)
    {
        const TransformSequence sequence = make_sequence(Transformd::m_identity, make_rotation_z(Cos157_5, Sin157_5));

        const AABB3d motion_bbox = sequence.to_parent(make_point_box(1.0, 1.0, 0.0));

        const AABB3d expected(Vector3d(-1.414213562373095, -0.5411961001461969, 0.0), Vector3d(1.0, 1.414213562373095, 0.0));
        EXPECT_FEQ_EPS(expected, motion_bbox, 1.0e-3);
    }

    // The point goes from 45 to -112.5 degrees, passing 0, where x peaks at 1.414, and -90, where
    // y bottoms out at -1.414. The other two limits come from the keys: y = 1 at the start and x =
    // -0.541 at the end.
    TEST_CASE(ToParent_LargeNegativeRotation)
    {
        const TransformSequence sequence = make_sequence(Transformd::m_identity, make_rotation_z(Cos157_5, -Sin157_5));

        const AABB3d motion_bbox = sequence.to_parent(make_point_box(1.0, 1.0, 0.0));

        const AABB3d expected(Vector3d(-0.5411961001461969, -1.4142135623730951, 0.0), Vector3d(1.414213562373095, 1.0, 0.0));
        EXPECT_FEQ_EPS(expected, motion_bbox, 1.0e-3);
    }

    const AABB3d PointBox(Vector3d(1.0, 1.0, 0.0), Vector3d(1.0, 1.0, 0.0));
    // Starts at 225 degrees instead of 45, so the large rotations sweep the other quadrants.
    const AABB3d OppositePointBox(Vector3d(-1.0, -1.0, 0.0), Vector3d(-1.0, -1.0, 0.0));
    const AABB3d SmallBox(Vector3d(-2.0, -2.0, -0.5), Vector3d(-1.0, -1.0, 0.5));
    // Ten times SmallBox on each axis: scale 0.1 brings it to the size of SmallBox, and scale 0.2
    // to twice that size.
    const AABB3d LargeBox(Vector3d(-20.0, -20.0, -5.0), Vector3d(-10.0, -10.0, 5.0));

    // The script written here is for viewing; what the case asserts is the sampled enclosure that
    // visualize_motion returns.
    TEST_CASE(ToParent_GivenPoint_VisualizeSmallPositiveRotation)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenpoint_smallpositiverotation.py",
            Transformd::m_identity, make_rotation_z(Cos22_5, Sin22_5), PointBox));
    }

    TEST_CASE(ToParent_GivenPoint_VisualizeSmallNegativeRotation)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenpoint_smallnegativerotation.py",
            Transformd::m_identity, make_rotation_z(Cos22_5, -Sin22_5), PointBox));
    }

    // The point goes from 225 to 382.5 degrees, so it passes 270, where y is lowest, and 360,
    // where x is highest.
    TEST_CASE(ToParent_GivenPoint_VisualizeLargePositiveRotation)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenpoint_largepositiverotation.py",
            Transformd::m_identity, make_rotation_z(Cos157_5, Sin157_5), OppositePointBox));
    }

    // Going from 225 down to 67.5 degrees, the point passes 180, where x is lowest, and 90, where
    // y is highest.
    TEST_CASE(ToParent_GivenPoint_VisualizeLargeNegativeRotation)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenpoint_largenegativerotation.py",
            Transformd::m_identity, make_rotation_z(Cos157_5, -Sin157_5), OppositePointBox));
    }

    // The corners of a box lie at different distances from the axis. The outer ones at (-2, -2)
    // are 2.83 away and reach furthest when they cross the axes, at 270 and 360 degrees.
    TEST_CASE(ToParent_GivenAABB_VisualizeLargePositiveRotationWithUnitScaling)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenaabb_largepositiverotationwithunitscaling.py",
            Transformd::m_identity, make_rotation_z(Cos157_5, Sin157_5), SmallBox));
    }

    // Both keys scale by 0.2, so the size stays constant and the corners still move on circles,
    // the outer ones at 28.28 * 0.2 = 5.66 from the axis.
    TEST_CASE(ToParent_GivenAABB_VisualizeLargePositiveRotationWithConstantScaling)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenaabb_largepositiverotationwithconstantscaling.py",
            make_scaling(0.2), make_rotation_z(Cos157_5, Sin157_5, 0.2), LargeBox));
    }

    // The scale doubles during the turn, so the corners follow spirals: the outer ones go from
    // 2.83 to 5.66 from the axis. The extremes then need not fall where a corner crosses an axis,
    // as they do on a circle.
    TEST_CASE(ToParent_GivenAABB_VisualizeLargePositiveRotationWithVaryingScaling)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenaabb_largepositiverotationwithvaryingscaling.py",
            make_scaling(0.1), make_rotation_z(Cos157_5, Sin157_5, 0.2), LargeBox));
    }

    // Adds a shift of 20 along x at the second key alone, so rotation, growth and translation all
    // act at once and the bounds must cover their combined path.
    TEST_CASE(ToParent_GivenAABB_VisualizeLargePositiveRotationWithVaryingScalingAndTranslation)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenaabb_largepositiverotationwithvaryingscalingandtranslation.py",
            make_scaling(0.1), make_rotation_z(Cos157_5, Sin157_5, 0.2, 20.0), LargeBox));
    }

    TEST_CASE(ToParent_GivenAABB_VisualizeLargeNegativeRotationWithUnitScaling)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenaabb_largenegativerotationwithunitscaling.py",
            Transformd::m_identity, make_rotation_z(Cos157_5, -Sin157_5), SmallBox));
    }

    TEST_CASE(ToParent_GivenAABB_VisualizeLargeNegativeRotationWithConstantScaling)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenaabb_largenegativerotationwithconstantscaling.py",
            make_scaling(0.2), make_rotation_z(Cos157_5, -Sin157_5, 0.2), LargeBox));
    }

    TEST_CASE(ToParent_GivenAABB_VisualizeLargeNegativeRotationWithVaryingScaling)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenaabb_largenegativerotationwithvaryingscaling.py",
            make_scaling(0.1), make_rotation_z(Cos157_5, -Sin157_5, 0.2), LargeBox));
    }

    // Without rotation the box grows away from the origin: in x and y it spans -2 to -1 at the
    // first key and -4 to -2 at the second, and the bounds must cover both.
    TEST_CASE(ToParent_GivenAABB_VisualizeVaryingScalingOnly)
    {
        EXPECT_TRUE(visualize_motion(
            "unit tests/outputs/test_transformsequence_toparent_givenaabb_scalingonly.py",
            make_scaling(0.1), make_scaling(0.2), LargeBox));
    }

    // The first key has determinant 0.5 and the second -3, so the handedness differs between the
    // keys and depends on the time asked for.
    TEST_CASE(TestSwapsHandednessNegativeScale1Axis)
    {
        const double first[9] =
        {
            1.0, 0.0,                 0.0,
            0.0, 0.7071067811865476, -0.35355339059327373,
            0.0, 0.7071067811865475,  0.3535533905932738
        };
        const double second[9] =
        {
            2.0,  0.0,                    0.0,
            0.0, -1.8369701987210297e-16, -0.5,
            0.0, -3.0,                     3.061616997868383e-17
        };
        const TransformSequence sequence = make_sequence(make_linear_transform(first), make_linear_transform(second));

        EXPECT_TRUE(sequence.can_swap_handedness());

        const Transformd xform = sequence.evaluate(0.5);
        // No fixed answer is expected for the halfway transform; swaps_handedness() just has to
        // agree with the sign of its determinant.
        EXPECT_EQ(has_negative_determinant(xform), sequence.swaps_handedness(xform));
    }

    // Two mirrored axes cancel out: the determinants are 1 and 1.5, both positive, so handedness
    // cannot change between these keys.
    TEST_CASE(TestSwapsHandednessNegativeScale2Axes)
    {
        const double first[9] =
        {
            -6.123233995736766e-17,  0.0, 0.5,
             0.0,                   -2.0, 0.0,
             1.0,                    0.0, 3.061616997868383e-17
        };
        const double second[9] =
        {
            -0.5000000000000001,  0.8660254037844386, 0.0,
            -0.8660254037844386, -0.5000000000000001, 0.0,
             0.0,                 0.0,                1.5
        };
        const TransformSequence sequence = make_sequence(make_linear_transform(first), make_linear_transform(second));

        EXPECT_FALSE(sequence.can_swap_handedness());

        const Transformd xform = sequence.evaluate(0.5);
        EXPECT_EQ(has_negative_determinant(xform), sequence.swaps_handedness(xform));
    }

    // The determinants are 1 and -1.5. The signs differ, so this pair can swap handedness although
    // it resembles the previous one.
    TEST_CASE(TestSwapsHandednessPositiveAndNegativeScales)
    {
        const double first[9] =
        {
             6.123233995736766e-17, 0.0, 0.5,
             0.0,                   2.0, 0.0,
            -1.0,                   0.0, 3.061616997868383e-17
        };
        const double second[9] =
        {
            -0.5000000000000001, -0.8660254037844386, 0.0,
            -0.8660254037844386,  0.5000000000000001, 0.0,
             0.0,                 0.0,                1.5
        };
        const TransformSequence sequence = make_sequence(make_linear_transform(first), make_linear_transform(second));

        EXPECT_TRUE(sequence.can_swap_handedness());

        const Transformd xform = sequence.evaluate(0.5);
        EXPECT_EQ(has_negative_determinant(xform), sequence.swaps_handedness(xform));
    }

    TEST_CASE(IsPrepared_HoldsFromASuccessfulPrepareToTheNextChange)
    {
        // Adds y to x. The first two columns are not perpendicular, so no rotation combined with a
        // scale along the axes can produce this matrix, and prepare() fails on a segment that
        // touches it.
        const double shear_rows[16] =
        {
            1.0, 1.0, 0.0, 0.0,
            0.0, 1.0, 0.0, 0.0,
            0.0, 0.0, 1.0, 0.0,
            0.0, 0.0, 0.0, 1.0
        };

        TransformSequence sequence;
        // A new sequence counts as unprepared even though it has no keys to prepare.
        EXPECT_FALSE(sequence.is_prepared());

        sequence.set_transform(1.0f, make_translation(1.0, 0.0, 0.0));
        sequence.set_transform(0.0f, make_translation(0.0, 0.0, 0.0));
        EXPECT_TRUE(sequence.prepare());
        EXPECT_TRUE(sequence.is_prepared());
        EXPECT_TRUE(TransformSequence(sequence).is_prepared());

        // Replaces the key at 1 without changing the number of keys; the prepared state must be
        // dropped all the same, because the interpolators still describe the old key.
        sequence.set_transform(1.0f, make_translation(2.0, 0.0, 0.0));
        EXPECT_FALSE(sequence.is_prepared());

        sequence.prepare();
        // The two keys differ, so optimize() has nothing to merge here, yet the sequence must be
        // prepared again afterwards.
        sequence.optimize();
        EXPECT_FALSE(sequence.is_prepared());

        sequence.set_transform(2.0f, make_transform(shear_rows));
        // The segment from 1 to 2 ends in the shear, so preparation fails as a whole and the
        // sequence stays unprepared.
        EXPECT_FALSE(sequence.prepare());
        EXPECT_FALSE(sequence.is_prepared());

        sequence.clear();
        EXPECT_FALSE(sequence.is_prepared());
    }
}

TEST_SUITE(Renderer_Utility_TransformSequence_Robustness)
{
    using namespace transformsequence_test;

    // Keys at 0, 0.5 and 1 (the shutter's ends), set out of order.
    struct ThreeKeysFixture
    {
        const Transformd    m_first;
        const Transformd    m_middle;
        const Transformd    m_last;
        TransformSequence   m_sequence;

        // The keys lie on the line x = 1 + 2 * time, so the expected position at any time within
        // [0, 1] can be read off directly: 0.25 gives 1.5.
        ThreeKeysFixture()
          : m_first(make_translation(1.0, 0.0, 0.0))
          , m_middle(make_translation(2.0, 0.0, 0.0))
          , m_last(make_translation(3.0, 0.0, 0.0))
        {
            m_sequence.set_transform(1.0f, m_last);
            m_sequence.set_transform(0.0f, m_first);
            m_sequence.set_transform(0.5f, m_middle);
            m_sequence.prepare();
        }
    };

    TEST_CASE_F(EvaluateAndInterpolate_GivenTimesAtOrBeyondTheKeys_ReturnEndKeys, ThreeKeysFixture)
    {
        Transformd result;

        // Time 1 belongs to the last key, where no segment starts, so looking for a segment here
        // would go one past the end.
        EXPECT_EQ(m_last, m_sequence.evaluate(1.0f));
        EXPECT_EQ(m_last, m_sequence.evaluate(2.0f));
        EXPECT_EQ(m_first, m_sequence.evaluate(0.0f));
        // Comparisons such as < and > with NaN are false, so NaN can slip past a range check. The
        // expected answer is the first key, not a NaN transform.
        EXPECT_EQ(m_first, m_sequence.evaluate(std::nanf("")));

        // Called directly, interpolation neither reads past the keys nor extrapolates.
        m_sequence.interpolate(1.0f, result);
        EXPECT_EQ(m_last, result);
        m_sequence.interpolate(-1.0f, result);
        EXPECT_EQ(m_first, result);
        m_sequence.interpolate(std::nanf(""), result);
        EXPECT_EQ(m_first, result);
    }

    TEST_CASE_F(Evaluate_GivenTimesInsideEachSegment_InterpolatesThatSegment, ThreeKeysFixture)
    {
        // 0.25 is halfway through the first segment and 0.75 halfway through the second. Measured
        // over the whole range the parameters would be 0.25 and 0.75, so the time must be rescaled
        // within its own segment.
        EXPECT_FEQ_EPS(make_translation(1.5, 0.0, 0.0), m_sequence.evaluate(0.25f), 1.0e-14);
        EXPECT_FEQ_EPS(make_translation(2.5, 0.0, 0.0), m_sequence.evaluate(0.75f), 1.0e-14);
        // The largest float below 1 still belongs to the last segment. It is about 6e-8 short of
        // 1, which leaves x about 1.2e-7 short of 3, hence the wider tolerance.
        EXPECT_FEQ_EPS(make_translation(3.0, 0.0, 0.0), m_sequence.evaluate(std::nextafter(1.0f, 0.0f)), 1.0e-6);
    }

    TEST_CASE_F(Evaluate_AfterKeysChangedWithoutPrepare_HoldsSegmentStartKey, ThreeKeysFixture)
    {
        // The appended key has no interpolator until the next prepare().
        m_sequence.set_transform(2.0f, make_translation(4.0, 0.0, 0.0));

        EXPECT_EQ(m_last, m_sequence.evaluate(1.5f));
        // The two keys around 0.25 were not touched, but the change invalidates the interpolators
        // of the whole sequence, so this segment holds its start key too.
        EXPECT_EQ(m_first, m_sequence.evaluate(0.25f));

        EXPECT_TRUE(m_sequence.prepare());
        // After the new prepare() the added segment interpolates: halfway between x = 3 and x = 4
        // is 3.5.
        EXPECT_FEQ_EPS(make_translation(3.5, 0.0, 0.0), m_sequence.evaluate(1.5f), 1.0e-14);
    }

    // The shear at time 2 breaks the segments on both sides of it. The segment before them keeps
    // working, and from the first failure on each segment holds its start key.
    TEST_CASE(Evaluate_AfterFailedPrepare_HoldsStartKeyFromFailedSegmentOn)
    {
        const double shear_rows[16] =
        {
            1.0, 1.0, 0.0, 0.0,
            0.0, 1.0, 0.0, 0.0,
            0.0, 0.0, 1.0, 0.0,
            0.0, 0.0, 0.0, 1.0
        };
        const Transformd first(make_translation(1.0, 0.0, 0.0));
        const Transformd second(make_translation(3.0, 0.0, 0.0));
        const Transformd shear(make_transform(shear_rows));

        TransformSequence sequence;
        sequence.set_transform(0.0f, first);
        sequence.set_transform(1.0f, second);
        sequence.set_transform(2.0f, shear);
        sequence.set_transform(3.0f, first);

        EXPECT_FALSE(sequence.prepare());

        EXPECT_FEQ_EPS(make_translation(2.0, 0.0, 0.0), sequence.evaluate(0.5f), 1.0e-14);
        // 1.5 lies in the failed segment from 1 to 2, so the key at 1 is held. At 2.5 the held key
        // is the shear itself: it can be returned as a key, just not interpolated.
        EXPECT_EQ(second, sequence.evaluate(1.5f));
        EXPECT_EQ(shear, sequence.evaluate(2.5f));

        // A copy keeps exactly the usable interpolators.
        const TransformSequence copy(sequence);
        EXPECT_FEQ_EPS(make_translation(2.0, 0.0, 0.0), copy.evaluate(0.5f), 1.0e-14);
        EXPECT_EQ(shear, copy.evaluate(2.5f));
    }

    TEST_CASE_F(MoveAndCopyAssignment_TransferTheKeysAndInterpolators, ThreeKeysFixture)
    {
        TransformSequence copy;
        // Gives the target a key of its own, so that the assignment has to replace it. If it were
        // merged instead, the size below would be 4.
        copy.set_transform(7.0f, Transformd::m_identity);
        // The copy has to come before the move, which empties m_sequence.
        copy = m_sequence;

        TransformSequence moved;
        moved = std::move(m_sequence);

        // The standard promises only a valid but unspecified state after a move; this sequence
        // promises more, being empty and evaluating to identity.
        EXPECT_TRUE(m_sequence.empty());
        EXPECT_EQ(Transformd::m_identity, m_sequence.evaluate(0.5f));

        ASSERT_EQ(3, copy.size());
        ASSERT_EQ(3, moved.size());
        // Interpolated values are compared because copied keys alone would give the held start
        // key, x = 1, at this time.
        EXPECT_FEQ_EPS(make_translation(1.5, 0.0, 0.0), copy.evaluate(0.25f), 1.0e-14);
        EXPECT_FEQ_EPS(make_translation(1.5, 0.0, 0.0), moved.evaluate(0.25f), 1.0e-14);
    }

    // A sequence of equal keys is a run at the start and at the end at once. The rule for the
    // start wins, so the key at 3 stays, not the one at 1.
    TEST_CASE(Optimize_GivenAAA_KeepsLastKey)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, Transformd::m_identity);
        sequence.set_transform(2.0f, Transformd::m_identity);
        sequence.set_transform(3.0f, Transformd::m_identity);

        sequence.optimize();

        ASSERT_EQ(1, sequence.size());
        EXPECT_EQ(3.0f, get_time(sequence, 0));
    }

    // An offset of 1e-15 is a few rounding steps at 1 and counts as equal, though the bits differ;
    // 1e-12 is thousands of steps and counts as a real change. The first two keys therefore merge
    // into the one at 2, and the key at 3 survives.
    TEST_CASE(Optimize_GivenTransformsWithinRelativeTolerance_TreatsThemAsEqual)
    {
        TransformSequence sequence;
        sequence.set_transform(1.0f, make_translation(1.0, 2.0, 3.0));
        sequence.set_transform(2.0f, make_translation(1.0 + 1.0e-15, 2.0, 3.0));
        sequence.set_transform(3.0f, make_translation(1.0 + 1.0e-12, 2.0, 3.0));

        sequence.optimize();

        ASSERT_EQ(2, sequence.size());
        EXPECT_EQ(2.0f, get_time(sequence, 0));
        EXPECT_EQ(3.0f, get_time(sequence, 1));
    }

    // The keys interleave as 0, 0.5, 1 and 1.5, taken in turn from lhs and rhs. At each of these
    // times one operand supplies a key and the other has to be evaluated.
    TEST_CASE(CompositionOperator_GivenInterleavedKeys_EvaluatesOperandsBetweenTheirKeys)
    {
        const Transformd r(make_rotation_z(Cos22_5, Sin22_5));

        TransformSequence lhs;
        lhs.set_transform(0.0f, make_translation(0.0, 0.0, 0.0));
        lhs.set_transform(1.0f, make_translation(2.0, 0.0, 0.0));
        // Both operands need preparing here: without it, lhs would hold its key at 0 when
        // evaluated at 0.5, and the product would be wrong.
        lhs.prepare();

        TransformSequence rhs;
        rhs.set_transform(0.5f, r);
        rhs.set_transform(1.5f, r * make_translation(0.0, 4.0, 0.0));
        rhs.prepare();

        TransformSequence result = lhs * rhs;
        ASSERT_EQ(4, result.size());
        // The product has keys of its own and needs its own prepare(), whatever the state of the
        // operands.
        EXPECT_TRUE(result.prepare());

        EXPECT_FEQ_EPS(lhs.evaluate(0.5f) * r, get_transform(result, 1), 1.0e-14);
        // At time 1, lhs supplies its key and rhs is halfway between its own two. At index 1 it is
        // the other way round, with lhs interpolated.
        EXPECT_FEQ_EPS(make_translation(2.0, 0.0, 0.0) * rhs.evaluate(1.0f), get_transform(result, 2), 1.0e-14);
        EXPECT_EQ(0.0f, get_time(result, 0));
        EXPECT_EQ(1.5f, get_time(result, 3));
    }

    // Each key mirrors one axis, giving determinants -1 and -2. Even the identity, which mirrors
    // nothing, is reported as flipped: when the keys agree, the answer comes from them and not
    // from the transform passed in.
    TEST_CASE(SwapsHandedness_GivenAllKeysMirrored_AlwaysReportsFlip)
    {
        const TransformSequence sequence =
            make_sequence(
                Transformd(Matrix4d::make_scaling(Vector3d(-1.0, 1.0, 1.0))),
                Transformd(Matrix4d::make_scaling(Vector3d(1.0, 1.0, -2.0))));

        EXPECT_TRUE(sequence.swaps_handedness(Transformd::m_identity));
        EXPECT_TRUE(sequence.swaps_handedness(sequence.evaluate(0.5f)));
    }

    // Without keys the sequence acts as the identity. An invalid box contains nothing to move and
    // must come back as invalid, for both precisions, rather than be rotated or widened into
    // something that looks like a real box.
    TEST_CASE(ToParent_GivenNoKeyOrInvalidBox_ReturnsBoxUnchanged)
    {
        const AABB3d box(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0));
        const TransformSequence empty;
        const TransformSequence moving = make_sequence(Transformd::m_identity, make_rotation_z(Cos157_5, Sin157_5));

        EXPECT_EQ(box, empty.to_parent(box));
        EXPECT_EQ(AABB3d::invalid(), moving.to_parent(AABB3d::invalid()));
        EXPECT_EQ(AABB3f::invalid(), moving.to_parent(AABB3f::invalid()));
    }

    TEST_CASE(ToParent_GivenSingleKey_ReturnsBoxUnderThatKey)
    {
        const AABB3d box(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0));
        TransformSequence sequence;
        sequence.set_transform(0.5f, make_translation(1.0, 2.0, 3.0));
        sequence.prepare();

        // A single key holds for all times, so the bounds are the box shifted by (1, 2, 3), with
        // nothing added.
        EXPECT_EQ(AABB3d(Vector3d(2.0, 4.0, 6.0), Vector3d(5.0, 7.0, 9.0)), sequence.to_parent(box));
    }

    // Under pure translation the corners move in straight lines, so the end boxes, 0 to 1 and 10
    // to 11 in x, already bound the motion. The exact comparison with 0 to 11 would fail if a
    // safety margin were added.
    TEST_CASE(ToParent_GivenTranslationOnly_ReturnsUnionOfEndBoxesWithoutMargin)
    {
        const AABB3d box(Vector3d(0.0), Vector3d(1.0));
        const TransformSequence sequence = make_sequence(Transformd::m_identity, make_translation(10.0, 0.0, 0.0));

        EXPECT_EQ(AABB3d(Vector3d(0.0), Vector3d(11.0, 1.0, 1.0)), sequence.to_parent(box));
    }

    TEST_CASE(ToParent_GivenFloatBox_MatchesDoubleBox)
    {
        const TransformSequence sequence = make_sequence(make_scaling(0.1), make_rotation_z(Cos157_5, Sin157_5, 0.2, 20.0));
        const AABB3d box(Vector3d(-20.0, -20.0, -5.0), Vector3d(-10.0, -10.0, 5.0));

        EXPECT_FEQ_EPS(AABB3f(sequence.to_parent(box)), sequence.to_parent(AABB3f(box)), 1.0e-6f);
    }

    // One row of the table below. The rotation applies to the second key only; the fields ending
    // in 0 belong to the first key and those ending in 1 to the second.
    struct EnclosedMotion
    {
        const char*     m_name;
        Vector3d        m_axis;         // normalized below
        double          m_angle;        // degrees
        double          m_scale0;
        double          m_scale1;
        Vector3d        m_translation0;
        Vector3d        m_translation1;
    };

    // The product acts from right to left: scale, then rotate, then translate, so the translation
    // is neither scaled nor turned. The axis may have any length except zero, since it is
    // normalized before use: (1, 1, 1) becomes 0.577 on each axis.
    Transformd make_motion_key(const Vector3d& axis, const double angle, const double scale, const Vector3d& translation)
    {
        return Transformd(
            Matrix4d::make_translation(translation) *
            Matrix4d::make_rotation(normalize(axis), deg_to_rad(angle)) *
            Matrix4d::make_scaling(Vector3d(scale)));
    }

    // The angles stay below 180 degrees, where the two keys alone settle which way the rotation
    // goes. The rows vary the axis, scale and translation, first one at a time and then together.
    const EnclosedMotion EnclosedMotions[] =
    {
        { "about z",                            Vector3d(0.0, 0.0, 1.0),    120.0, 1.0, 1.0, Vector3d(0.0),                Vector3d(0.0) },
        { "about an oblique axis",              Vector3d(1.0, 1.0, 1.0),    120.0, 1.0, 1.0, Vector3d(0.0),                Vector3d(0.0) },
        { "about an axis below the xy plane",   Vector3d(1.0, -2.0, -0.5),  150.0, 1.0, 1.0, Vector3d(0.0),                Vector3d(0.0) },
        { "about the x axis",                   Vector3d(1.0, 0.0, 0.0),    90.0,  1.0, 1.0, Vector3d(0.0),                Vector3d(0.0) },
        { "about its own centre, far away",     Vector3d(0.0, 0.0, 1.0),    90.0,  1.0, 1.0, Vector3d(100.0, 0.0, 0.0),    Vector3d(100.0, 0.0, 0.0) },
        { "while translating",                  Vector3d(0.0, 1.0, 1.0),    170.0, 1.0, 1.0, Vector3d(-5.0, 2.0, 0.0),     Vector3d(30.0, -7.0, 4.0) },
        { "while growing",                      Vector3d(2.0, 1.0, 0.5),    100.0, 0.5, 2.0, Vector3d(0.0),                Vector3d(0.0) },
        { "while growing and translating",      Vector3d(0.0, 0.0, -1.0),   60.0,  1.0, 3.0, Vector3d(1.0, 1.0, 1.0),      Vector3d(-3.0, 8.0, 2.0) },
    };

    TEST_CASE(ToParent_GivenRotatingKeys_EnclosesBoxAtEveryInstant)
    {
        // The box is off centre on all three axes, so its corners lie at different distances from
        // a rotation axis and no symmetry can hide a missed extreme.
        const AABB3d box(Vector3d(1.0, -2.0, 0.5), Vector3d(3.0, 1.0, 2.0));

        for (const EnclosedMotion& m : EnclosedMotions)
        {
            // The first key uses angle 0 with the same axis, so the whole of m_angle is turned
            // between the two keys.
            const TransformSequence sequence =
                make_sequence(
                    make_motion_key(m.m_axis, 0.0, m.m_scale0, m.m_translation0),
                    make_motion_key(m.m_axis, m.m_angle, m.m_scale1, m.m_translation1));

            const AABB3d motion_bbox = sequence.to_parent(box);
            const bool encloses = encloses_motion(sequence, box, motion_bbox, 1000);
            // The name is part of both strings, so a mismatch tells which motion failed, for
            // example "about z: encloses" against "about z: misses". A bare boolean inside the
            // loop would not show that.
            EXPECT_EQ(std::string(m.m_name) + ": encloses", std::string(m.m_name) + (encloses ? ": encloses" : ": misses"));
        }
    }
}
