#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/transform.h"

#include <cstddef>
#include <memory>

namespace foundation { template <typename T> class TransformInterpolator; }

namespace renderer
{

//
// Transforms keyed by time, for everything that moves during the shutter interval.
//
// Keys are set in any order, optimize() drops redundant ones and prepare() sorts
// them and builds one interpolator per pair of consecutive keys; from then on the
// sequence is only read, from any number of threads at once (all scratch state lives
// in the caller's variables). Building a sequence is not thread-safe.
//
// Reads that need a prepared sequence never read unbuilt data: on a sequence that was
// changed since its last prepare(), and on the segments from the first one prepare()
// could not set up, evaluation holds the transform of the segment's first key.
//

class TransformSequence
{
  public:
    struct TransformKey
    {
        float                   m_time;
        foundation::Transformd  m_transform;

        bool operator<(const TransformKey& rhs) const
        {
            return m_time < rhs.m_time;
        }
    };

    TransformSequence();
    ~TransformSequence();

    TransformSequence(const TransformSequence& rhs);
    TransformSequence(TransformSequence&& rhs) noexcept;
    TransformSequence& operator=(const TransformSequence& rhs);
    TransformSequence& operator=(TransformSequence&& rhs) noexcept;

    // Releases the keys and the interpolators; both handedness flags become false.
    void clear();

    // Replaces the transform of the key at exactly this time, or appends a key.
    void set_transform(const float time, const foundation::Transformd& transform);

    // The key at index in the current key order; index must be below size().
    void get_transform(const std::size_t index, float& time, foundation::Transformd& transform) const;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // The transform of the earliest key (the first one of a tie), the identity without
    // keys; the keys need not be sorted.
    const foundation::Transformd& get_earliest_transform() const;

    // Removes the keys whose transform equals that of every neighbouring key.
    void optimize();

    // Sorts the keys, builds the interpolators and the handedness flags. Returns false
    // when a pair of keys cannot be interpolated (a rotation that is not a unit quaternion).
    bool prepare();

    // True when the last prepare() succeeded and the keys have not changed since.
    bool is_prepared() const { return m_prepared; }

    // The transform at time: a key's own transform, or the interpolated one written into
    // scratch. Before the first key the first transform, after the last the last.
    const foundation::Transformd& evaluate(const float time, foundation::Transformd& scratch) const;
    foundation::Transformd evaluate(const float time) const;

    // Interpolates for a time strictly between the first and the last key's times; any
    // other time yields what evaluate() gives.
    void interpolate(const float time, foundation::Transformd& result) const;

    // Whether some key's transform flips handedness, as of the last prepare().
    bool can_swap_handedness() const { return m_can_swap_handedness; }

    // Whether transform, evaluated from this sequence, flips handedness.
    bool swaps_handedness(const foundation::Transformd& transform) const;

    // Time-wise composition at the union of both key times, a point going through this
    // sequence's transform first. Both operands must be prepared; the result is not.
    TransformSequence operator*(const TransformSequence& rhs) const;

    // Box enclosing bbox carried by the sequence over its whole motion; bbox itself when
    // the sequence has no key or bbox is invalid. Defined for float and double.
    template <typename T>
    foundation::AABB<T, 3> to_parent(const foundation::AABB<T, 3>& bbox) const;

    // Box enclosing bbox carried from the transform from to the transform to, turning at
    // constant speed about a fixed axis while its scale and translation change linearly;
    // the box under from when the segment cannot be decomposed or does not rotate. The
    // scale is followed along the rotation's frame, which is exact for uniform scales.
    foundation::AABB3d compute_motion_segment_bbox(
        const foundation::AABB3d&       bbox,
        const foundation::Transformd&   from,
        const foundation::Transformd&   to) const;

  private:
    using TransformInterpolator = foundation::TransformInterpolator<double>;

    std::size_t                                 m_capacity;
    std::size_t                                 m_size;
    std::unique_ptr<TransformKey[]>             m_keys;

    // The first m_interpolator_count segments have a usable interpolator.
    std::size_t                                 m_interpolator_count;
    std::unique_ptr<TransformInterpolator[]>    m_interpolators;

    bool                                        m_can_swap_handedness;
    bool                                        m_all_swap_handedness;
    bool                                        m_prepared;

    void release_interpolators();

    // The transform of the key that answers for time (the identity without keys), or
    // null when time lies strictly between the first and the last key's times.
    const foundation::Transformd* find_key_transform(const float time) const;

    void interpolate_between_keys(const float time, foundation::Transformd& result) const;
};

extern template foundation::AABB<float, 3> TransformSequence::to_parent(const foundation::AABB<float, 3>&) const;
extern template foundation::AABB<double, 3> TransformSequence::to_parent(const foundation::AABB<double, 3>&) const;

}   // namespace renderer
