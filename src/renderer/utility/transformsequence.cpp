/*
 * Keeps transforms keyed by time and evaluates, multiplies and bounds the motion they describe.
 * Keys are collected in call order by set_transform(); prepare() then sorts them, builds one
 * interpolator per pair of neighbours and records whether the keys swap handedness. Evaluation
 * answers from a key at or outside the ends of the time range and from an interpolator between
 * keys, so it needs a prepared sequence. A change of keys drops the interpolators, and prepare()
 * must run again. Bounding boxes are built per segment from the keys themselves, by finding where
 * the rotating corners of the box reach their extremes.
 */
#include "renderer/utility/transformsequence.h"

#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/rootfinding.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transforminterpolator.h"
#include "foundation/math/vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace foundation;

namespace renderer
{

TransformSequence::TransformSequence()
  : m_capacity(0)
  , m_size(0)
  , m_interpolator_count(0)
  , m_can_swap_handedness(false)
  , m_all_swap_handedness(false)
  , m_prepared(false)
{
}

TransformSequence::~TransformSequence() = default;

// Copies the interpolators along with the keys, so a copy of a prepared sequence is prepared too.
// Spare capacity is not copied: 5 keys in an array of 8 give a copy with room for exactly 5.
TransformSequence::TransformSequence(const TransformSequence& rhs)
  : m_capacity(rhs.m_size)
  , m_size(rhs.m_size)
  , m_interpolator_count(rhs.m_interpolator_count)
  , m_can_swap_handedness(rhs.m_can_swap_handedness)
  , m_all_swap_handedness(rhs.m_all_swap_handedness)
  , m_prepared(rhs.m_prepared)
{
    if (m_size > 0)
    {
        m_keys.reset(new TransformKey[m_size]);
        std::copy(rhs.m_keys.get(), rhs.m_keys.get() + m_size, m_keys.get());
    }

    if (m_interpolator_count > 0)
    {
        m_interpolators.reset(new TransformInterpolator[m_interpolator_count]);
        std::copy(
            rhs.m_interpolators.get(),
            rhs.m_interpolators.get() + m_interpolator_count,
            m_interpolators.get());
    }
}

TransformSequence::TransformSequence(TransformSequence&& rhs) noexcept
  : m_capacity(rhs.m_capacity)
  , m_size(rhs.m_size)
  , m_keys(std::move(rhs.m_keys))
  , m_interpolator_count(rhs.m_interpolator_count)
  , m_interpolators(std::move(rhs.m_interpolators))
  , m_can_swap_handedness(rhs.m_can_swap_handedness)
  , m_all_swap_handedness(rhs.m_all_swap_handedness)
  , m_prepared(rhs.m_prepared)
{
    // Moving the arrays empties only the pointers; the counts and flags of rhs must be reset as
    // well, or it would claim keys it no longer has.
    rhs.clear();
}

TransformSequence& TransformSequence::operator=(const TransformSequence& rhs)
{
    // The copy is built in a temporary first, so if an allocation throws, this sequence keeps its
    // contents.
    if (this != &rhs)
        *this = TransformSequence(rhs);

    return *this;
}

TransformSequence& TransformSequence::operator=(TransformSequence&& rhs) noexcept
{
    if (this != &rhs)
    {
        m_capacity = rhs.m_capacity;
        m_size = rhs.m_size;
        m_keys = std::move(rhs.m_keys);
        m_interpolator_count = rhs.m_interpolator_count;
        m_interpolators = std::move(rhs.m_interpolators);
        m_can_swap_handedness = rhs.m_can_swap_handedness;
        m_all_swap_handedness = rhs.m_all_swap_handedness;
        m_prepared = rhs.m_prepared;
        rhs.clear();
    }

    return *this;
}

void TransformSequence::clear()
{
    m_capacity = 0;
    m_size = 0;
    m_keys.reset();
    release_interpolators();
    m_can_swap_handedness = false;
    m_all_swap_handedness = false;
}

// The count must drop to 0 together with the array, as interpolate_between_keys() relies on the
// count alone to decide whether an interpolator exists.
void TransformSequence::release_interpolators()
{
    m_interpolator_count = 0;
    m_interpolators.reset();
    m_prepared = false;
}

// Replaces the transform of a key with exactly this time, or else appends a key. Times thus stay
// distinct, which keeps the divisor in interpolate_between_keys() from being zero. Appending
// ignores time order; prepare() restores it.
void TransformSequence::set_transform(const float time, const Transformd& transform)
{
    // Any change leaves the sequence unprepared: the interpolators no longer match the keys.
    release_interpolators();

    for (std::size_t i = 0; i < m_size; ++i)
    {
        if (m_keys[i].m_time == time)
        {
            m_keys[i].m_transform = transform;
            return;
        }
    }

    if (m_size == m_capacity)
    {
        // Doubles the capacity, starting from 1: 0, 1, 2, 4, 8. Appending many keys therefore
        // moves each of them only a few times on average.
        const std::size_t new_capacity = m_capacity + std::max<std::size_t>(m_capacity, 1);
        std::unique_ptr<TransformKey[]> new_keys(new TransformKey[new_capacity]);
        std::move(m_keys.get(), m_keys.get() + m_size, new_keys.get());
        m_keys = std::move(new_keys);
        m_capacity = new_capacity;
    }

    m_keys[m_size].m_time = time;
    m_keys[m_size].m_transform = transform;
    ++m_size;
}

// The index is not checked and must be below the number of keys. It follows storage order, which
// prepare() may change.
void TransformSequence::get_transform(const std::size_t index, float& time, Transformd& transform) const
{
    time = m_keys[index].m_time;
    transform = m_keys[index].m_transform;
}

const Transformd& TransformSequence::get_earliest_transform() const
{
    if (m_size == 0)
        return Transformd::m_identity;

    std::size_t earliest = 0;

    // Scans all keys instead of taking the first, so the result does not depend on prepare()
    // having sorted them.
    for (std::size_t i = 1; i < m_size; ++i)
    {
        if (m_keys[i].m_time < m_keys[earliest].m_time)
            earliest = i;
    }

    return m_keys[earliest].m_transform;
}

// Drops keys whose transform equals that of their stored neighbours, since holding or
// interpolating between equal transforms gives the same result. Both ends of a constant stretch
// are kept when the motion changes on either side: B A A A B becomes B A A B. At the start or end
// of the sequence one key is enough, so A A A B becomes A B. The interpolators are gone
// afterwards, so prepare() must follow.
void TransformSequence::optimize()
{
    if (m_size < 2)
        return;

    release_interpolators();

    const auto same = [this](const std::size_t i, const std::size_t j)
    {
        return feq(m_keys[i].m_transform.get_local_to_parent(), m_keys[j].m_transform.get_local_to_parent(), 1.0e-14);
    };

    std::size_t i = 0;

    while (i < m_size && m_size > 1)
    {
        const bool redundant =
            (i == 0 || same(i, i - 1)) &&
            (i + 1 == m_size || same(i, i + 1));

        if (redundant)
        {
            // i is not advanced after a removal, because the next key has moved into this slot and
            // must be tested against its new neighbours.
            std::move(m_keys.get() + i + 1, m_keys.get() + m_size, m_keys.get() + i);
            --m_size;
        }
        else ++i;
    }
}

// Returns false when a pair of keys cannot be interpolated. The keys stay sorted and the
// interpolators built before that pair remain usable; from that pair on, evaluation holds the
// first key of each segment. A sequence of 0 or 1 key needs no interpolator and succeeds.
bool TransformSequence::prepare()
{
    release_interpolators();

    bool success = true;

    if (m_size > 1)
    {
        // Keys of distinct times, except NaN times, which never match in set_transform():
        // they go last so that the order stays a strict weak ordering.
        std::sort(
            m_keys.get(),
            m_keys.get() + m_size,
            [](const TransformKey& lhs, const TransformKey& rhs)
            {
                return lhs < rhs || (!std::isnan(lhs.m_time) && std::isnan(rhs.m_time));
            });

        m_interpolators.reset(new TransformInterpolator[m_size - 1]);

        for (std::size_t i = 0; i < m_size - 1; ++i)
        {
            if (!m_interpolators[i].set_transforms(m_keys[i].m_transform, m_keys[i + 1].m_transform))
            {
                success = false;
                break;
            }

            // Counted only after success, so the count is also the index of the first segment
            // without an interpolator.
            ++m_interpolator_count;
        }
    }

    m_can_swap_handedness = false;
    // Starts true and is cleared by the first key that does not swap. An empty sequence leaves it
    // true, which does no harm because swaps_handedness() tests m_can_swap_handedness first.
    m_all_swap_handedness = true;

    for (std::size_t i = 0; i < m_size; ++i)
    {
        if (foundation::swaps_handedness(m_keys[i].m_transform.get_local_to_parent()))
            m_can_swap_handedness = true;
        else m_all_swap_handedness = false;

        // Once both kinds of key have been seen, no further key can change either flag.
        if (m_can_swap_handedness && !m_all_swap_handedness)
            break;
    }

    m_prepared = success;
    return success;
}

// Returns the transform that applies without interpolation: the identity for an empty sequence,
// the first key up to its time, the last key from its time on. Null means that time lies between
// the first and last keys, which is what interpolate_between_keys() requires.
const Transformd* TransformSequence::find_key_transform(const float time) const
{
    if (m_size == 0)
        return &Transformd::m_identity;

    // Written so that a NaN time takes the first key.
    if (m_size == 1 || !(time > m_keys[0].m_time))
        return &m_keys[0].m_transform;

    if (!(time < m_keys[m_size - 1].m_time))
        return &m_keys[m_size - 1].m_transform;

    return nullptr;
}

// Finds the segment by bisection. With keys at 0, 1, 2 and 4 and time 1.5, the range [0, 4)
// becomes [0, 2) because 1.5 < 2, then lo moves to 1, leaving keys 1 and 2 and t = 0.5. A time
// equal to an inner key makes that key lo, with t = 0.
void TransformSequence::interpolate_between_keys(const float time, Transformd& result) const
{
    std::size_t lo = 0;
    std::size_t hi = m_size;

    // Ends with keys lo and hi = lo + 1 enclosing time, lo below m_size - 1 whatever
    // the key order since time is below the last key's time.
    while (hi - lo > 1)
    {
        const std::size_t mid = (lo + hi) / 2;

        if (time < m_keys[mid].m_time)
            hi = mid;
        else lo = mid;
    }

    // A segment without interpolator holds its first key.
    if (lo >= m_interpolator_count)
    {
        result = m_keys[lo].m_transform;
        return;
    }

    const float t = (time - m_keys[lo].m_time) / (m_keys[hi].m_time - m_keys[lo].m_time);
    m_interpolators[lo].evaluate(t, result);
}

// Avoids copying a transform when a key answers. The returned reference is either to a key, valid
// until the sequence changes, or to scratch, valid until scratch is reused or destroyed; callers
// must not assume that scratch was written.
const Transformd& TransformSequence::evaluate(const float time, Transformd& scratch) const
{
    if (const Transformd* key_transform = find_key_transform(time))
        return *key_transform;

    interpolate_between_keys(time, scratch);
    return scratch;
}

Transformd TransformSequence::evaluate(const float time) const
{
    Transformd scratch;
    return evaluate(time, scratch);
}

// Unlike evaluate() with a scratch transform, this writes result in every case.
void TransformSequence::interpolate(const float time, Transformd& result) const
{
    if (const Transformd* key_transform = find_key_transform(time))
        result = *key_transform;
    else interpolate_between_keys(time, result);
}

// Relies on the flags computed by prepare(). When the keys all agree, the answer comes from the
// flags and the transform is not looked at; only a mix of both kinds requires testing its matrix.
bool TransformSequence::swaps_handedness(const Transformd& transform) const
{
    if (!m_can_swap_handedness)
        return false;

    if (m_all_swap_handedness)
        return true;

    return foundation::swaps_handedness(transform.get_local_to_parent());
}

// Merges the two key lists by time, so both must be sorted, and evaluates whichever side has no
// key at a given time. Keys at 0 and 2 times a key at 1 give keys at 0, 1 and 2. An empty side
// evaluates to the identity, leaving the other side's transforms. The result is not prepared; the
// caller does that before interpolating.
TransformSequence TransformSequence::operator*(const TransformSequence& rhs) const
{
    TransformSequence result;
    // One scratch serves all evaluations, because each product is computed before the next
    // evaluation overwrites it.
    Transformd scratch;

    std::size_t i = 0;
    std::size_t j = 0;

    while (i < m_size && j < rhs.m_size)
    {
        const TransformKey& lhs_key = m_keys[i];
        const TransformKey& rhs_key = rhs.m_keys[j];

        if (lhs_key.m_time == rhs_key.m_time)
        {
            result.set_transform(lhs_key.m_time, lhs_key.m_transform * rhs_key.m_transform);
            ++i;
            ++j;
        }
        else if (lhs_key.m_time < rhs_key.m_time)
        {
            result.set_transform(lhs_key.m_time, lhs_key.m_transform * rhs.evaluate(lhs_key.m_time, scratch));
            ++i;
        }
        else
        {
            result.set_transform(rhs_key.m_time, evaluate(rhs_key.m_time, scratch) * rhs_key.m_transform);
            ++j;
        }
    }

    for (; i < m_size; ++i)
        result.set_transform(m_keys[i].m_time, m_keys[i].m_transform * rhs.evaluate(m_keys[i].m_time, scratch));

    for (; j < rhs.m_size; ++j)
        result.set_transform(rhs.m_keys[j].m_time, evaluate(rhs.m_keys[j].m_time, scratch) * rhs.m_keys[j].m_transform);

    return result;
}

// Joins the boxes of all segments with the box at the last key. compute_motion_segment_bbox() may
// return just the box at the start of its segment, so the end of each segment is supplied by the
// next one, or by this last box. With a single key the loop does not run and the last box is the
// result. An empty sequence acts as the identity.
template <typename T>
AABB<T, 3> TransformSequence::to_parent(const AABB<T, 3>& bbox) const
{
    if (m_size == 0 || !bbox.is_valid())
        return bbox;

    const AABB3d bbox_d(bbox);
    AABB<T, 3> result = AABB<T, 3>::invalid();

    for (std::size_t i = 0; i + 1 < m_size; ++i)
    {
        result.insert(
            AABB<T, 3>(
                compute_motion_segment_bbox(bbox_d, m_keys[i].m_transform, m_keys[i + 1].m_transform)));
    }

    result.insert(AABB<T, 3>(m_keys[m_size - 1].m_transform.to_parent(bbox_d)));

    return result;
}

// The template is defined in this source file, so the types that other source files can use are
// instantiated here.
template AABB<float, 3> TransformSequence::to_parent(const AABB<float, 3>&) const;
template AABB<double, 3> TransformSequence::to_parent(const AABB<double, 3>&) const;

namespace
{
    // A point of the box at angle theta of the sweep about the z axis of the rotation's
    // frame, its scale running linearly from 1 at theta = 0 to r at the sweep's end.
    struct Trajectory
    {
        Vector3d    m_p;        // starting point, in the rotation's frame
        Vector3d    m_r;        // scale at the sweep's end relative to its start
        // Negative for a backward sweep, so that m_c * theta still runs from 0 to 1.
        double      m_c;        // 1 / sweep angle

        Vector3d scale(const double theta) const
        {
            // With m_r.x = 1.5, the x scale halfway through the sweep is 0.5 + 1.5 * 0.5 = 1.25.
            return Vector3d(1.0 - m_c * theta) + m_r * (m_c * theta);
        }

        Vector3d scale_derivative() const
        {
            return (m_r - Vector3d(1.0)) * m_c;
        }

        Vector3d position(const double theta) const
        {
            const Vector3d s = scale(theta);
            const double cos_theta = std::cos(theta), sin_theta = std::sin(theta);
            return Vector3d(
                s.x * m_p.x * cos_theta - s.y * m_p.y * sin_theta,
                s.x * m_p.x * sin_theta + s.y * m_p.y * cos_theta,
                s.z * m_p.z);
        }

        // Derivative of position() by the product rule, with the cosine and sine terms gathered
        // into a and b. The scale derivative is constant, as the scale is linear in theta.
        Vector3d velocity(const double theta) const
        {
            const Vector3d s = scale(theta);
            const Vector3d d = scale_derivative();
            const double cos_theta = std::cos(theta), sin_theta = std::sin(theta);
            const double a = d.x * m_p.x - s.y * m_p.y;
            const double b = s.x * m_p.x + d.y * m_p.y;
            return Vector3d(
                a * cos_theta - b * sin_theta,
                a * sin_theta + b * cos_theta,
                d.z * m_p.z);
        }

        Vector3d acceleration(const double theta) const
        {
            const Vector3d s = scale(theta);
            const Vector3d d = scale_derivative();
            const double cos_theta = std::cos(theta), sin_theta = std::sin(theta);
            const double a = 2.0 * d.y * m_p.y + s.x * m_p.x;
            const double b = 2.0 * d.x * m_p.x - s.y * m_p.y;
            return Vector3d(
                -a * cos_theta - b * sin_theta,
                -a * sin_theta + b * cos_theta,
                0.0);
        }
    };

    // Derivative of one parent-space coordinate of a trajectory, as a function of theta:
    // its roots are where that coordinate reaches an extreme.
    struct TrajectoryCoordinateDerivative
    {
        const Trajectory&   m_trajectory;
        Vector3d            m_axis;     // the parent axis in the rotation's frame

        double operator()(const double theta) const
        {
            return dot(m_axis, m_trajectory.velocity(theta));
        }
    };

    // Derivative of TrajectoryCoordinateDerivative, which Newton's method needs to step towards a
    // root.
    struct TrajectoryCoordinateSecondDerivative
    {
        const Trajectory&   m_trajectory;
        Vector3d            m_axis;

        double operator()(const double theta) const
        {
            return dot(m_axis, m_trajectory.acceleration(theta));
        }
    };

    // Receives the angle of each root found and adds the point reached there to the box, rotated
    // back into parent axes.
    struct InsertTrajectoryPoint
    {
        const Trajectory&   m_trajectory;
        const Matrix3d&     m_local_to_parent;
        AABB3d&             m_bbox;

        void operator()(const double theta) const
        {
            m_bbox.insert(m_local_to_parent * m_trajectory.position(theta));
        }
    };
}

// Builds the box of one segment from the box at its start, the rotational sweep of that box's
// corners and the range of the translation. Where no sweep can be computed it returns the start
// box alone, which matches evaluation holding the first key when interpolation is not possible.
AABB3d TransformSequence::compute_motion_segment_bbox(
    const AABB3d&       bbox,
    const Transformd&   from,
    const Transformd&   to) const
{
    AABB3d motion_bbox = from.to_parent(bbox);

    if (!motion_bbox.is_valid())
        return motion_bbox;

    TransformInterpolator interpolator;
    if (!interpolator.set_transforms(from, to))
        return motion_bbox;

    const Quaterniond& q0 = interpolator.get_q0();
    const Quaterniond& q1 = interpolator.get_q1();

    // Relative rotation q1 * conj(q0).
    const double w = q0.s * q1.s + dot(q0.v, q1.v);
    const Vector3d v = q0.s * q1.v - q1.s * q0.v + cross(q0.v, q1.v);

    // acos() is defined only on [-1, 1]; written as a negated test, this also catches a NaN.
    if (!(w >= -1.0 && w <= 1.0))
        return motion_bbox;

    // The interpolation turns from 0 to angle, in [0, 2 pi], about axis; the frame built
    // below can only tilt z towards z >= 0, so an axis below the xy plane is flipped and
    // the sweep runs backwards instead.
    double angle = 2.0 * std::acos(w);
    const double v_norm = norm(v);
    // Without a vector part there is no direction to normalise, so an arbitrary unit axis avoids a
    // division by zero.
    Vector3d axis = v_norm > 0.0 ? v / v_norm : Vector3d(1.0, 0.0, 0.0);

    if (axis.z < 0.0)
    {
        // A quarter turn about (0, 0, -1) becomes a turn of -pi/2 about (0, 0, 1), which is the
        // same rotation.
        axis = -axis;
        angle = -angle;
    }

    // Without rotation the points move in straight lines, so the boxes at the two keys are enough,
    // and to_parent() adds the one at the end. This also keeps 1 / angle below finite.
    if (angle == 0.0)
        return motion_bbox;

    // Frame whose z axis is the rotation axis.
    Matrix3d local_to_parent = Matrix3d::make_identity();
    // Cross product of z and the axis: its direction is the line to tilt about and its length the
    // sine of the tilt. For the axis (1, 0, 0) it is (0, 1, 0), a quarter turn about y that takes
    // z to x.
    const Vector3d p(-axis.y, axis.x, 0.0);
    const double p_norm = norm(p);
    if (p_norm > 0.0)
    {
        const Vector3d n = p / p_norm;
        // Rounding can push the length slightly above 1, which would make the square root below
        // take a negative number.
        const double sin_tilt = std::min(1.0, p_norm);
        const double cos_tilt = std::sqrt(1.0 - sin_tilt * sin_tilt);
        local_to_parent = Matrix3d::make_rotation(n, cos_tilt, sin_tilt);
    }
    // The transpose of a rotation is its inverse.
    const Matrix3d parent_to_local = transpose(local_to_parent);

    const Vector3d& s0 = interpolator.get_s0();
    const Vector3d& s1 = interpolator.get_s1();
    const Vector3d r(s1.x / s0.x, s1.y / s0.y, s1.z / s0.z);

    // A zero starting scale makes a ratio infinite or NaN, and no relative scale can then describe
    // the motion.
    if (!(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)))
        return motion_bbox;

    // A flipped axis gives a negative angle, while the root search takes its interval in
    // increasing order.
    const double sweep_min = std::min(0.0, angle);
    const double sweep_max = std::max(0.0, angle);
    // At constant scale, neighbouring extremes of a coordinate lie pi apart, so a piece of at most
    // pi/2 holds no more than one.
    const double max_piece = HalfPi<double>();

    // The rotation turns the box about its own origin, not the parent's: the corners are
    // swept without the translation, which moves linearly and is added afterwards.
    const Vector3d t0 = from.get_local_to_parent().extract_translation();
    const Vector3d t1 = to.get_local_to_parent().extract_translation();
    const AABB3d start_bbox(motion_bbox.min - t0, motion_bbox.max - t0);
    AABB3d swept_bbox = start_bbox;

    for (std::size_t corner = 0; corner < 8; ++corner)
    {
        // The three low bits of corner choose min or max per axis: corner 5, binary 101, is max x,
        // min y, max z.
        const Vector3d point(
            (corner & 1) ? start_bbox.max.x : start_bbox.min.x,
            (corner & 2) ? start_bbox.max.y : start_bbox.min.y,
            (corner & 4) ? start_bbox.max.z : start_bbox.min.z);

        const Trajectory trajectory = { parent_to_local * point, r, 1.0 / angle };
        const InsertTrajectoryPoint insert_point = { trajectory, local_to_parent, swept_bbox };

        // Extremes of every parent coordinate; for a rotation about z these are the
        // extremes of x and y in the rotation's frame.
        for (std::size_t k = 0; k < 3; ++k)
        {
            // Column k of the matrix is parent axis k seen in the rotation's frame, so a dot
            // product with it yields parent coordinate k without rotating the whole vector.
            const Vector3d parent_axis(parent_to_local(0, k), parent_to_local(1, k), parent_to_local(2, k));
            const TrajectoryCoordinateDerivative f = { trajectory, parent_axis };
            const TrajectoryCoordinateSecondDerivative df = { trajectory, parent_axis };
            find_multiple_roots_newton(f, df, sweep_min, sweep_max, max_piece, insert_point);
        }
    }

    for (std::size_t k = 0; k < 3; ++k)
    {
        // An extreme may occur at any moment of the motion, so the lower bound takes the smaller
        // translation and the upper bound the larger. An upper bound of 2 with translations 1 and
        // 4 becomes 6.
        motion_bbox.min[k] = std::min(motion_bbox.min[k], swept_bbox.min[k] + std::min(t0[k], t1[k]));
        motion_bbox.max[k] = std::max(motion_bbox.max[k], swept_bbox.max[k] + std::max(t0[k], t1[k]));
    }

    for (std::size_t k = 0; k < 3; ++k)
    {
        const double extent = motion_bbox.max[k] - motion_bbox.min[k];
        const double center = std::abs((motion_bbox.min[k] + motion_bbox.max[k]) / 2.0);
        // The roots are approximate, so the box gets a margin relative to its size or its distance
        // from the origin, and never below 1.0e-4. From 0 to 10 the margin is 0.001; from 1000 to
        // 1002 it is 0.1001, taken from the center.
        const double delta = 1.0e-4 * std::max(1.0, std::max(extent, center));
        motion_bbox.min[k] -= delta;
        motion_bbox.max[k] += delta;
    }

    return motion_bbox;
}

}   // namespace renderer
