/*
 * Reduces the user's transform keys to the one rotation, possibly with flips, through which an
 * environment is seen during a frame. Each key is decomposed, stripped and written to a copy of
 * the sequence, which is then evaluated at time 0. Frame begin stores the result for the direction
 * conversions; before that, the stored transform is the identity.
 */
#include "renderer/modeling/environmentedf/environmentedf.h"

#include "renderer/global/globallogger.h"

#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/utility/log/logger.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    // Shared by the models derived from this class, so it identifies an environment EDF but not
    // its model; get_model() does that.
    const UniqueID g_class_uid = new_guid();

    // The margin of 1e-14 is about 45 rounding steps of a double above 1, enough for small
    // decomposition errors, while a scale of 1.0001 is rejected. NaN fails both comparisons.
    bool is_unit(const double value)
    {
        return value >= 0.99999999999999 && value <= 1.00000000000001;
    }

    // Whether the key holds only a rotation and flips, given its decomposition.
    bool is_pure_rotation_and_flip(const Matrix4d& m, const Vector3d& scaling, const Quaterniond& rotation)
    {
        for (std::size_t i = 0; i < 3; ++i)
        {
            if (!is_unit(std::abs(scaling[i])))
                return false;

            // Written as a negated "less than" so that a NaN translation is rejected too; a test
            // for ">= 1.0e-14" would let it through.
            if (!(std::abs(m(i, 3)) < 1.0e-14))
                return false;
        }

        return is_unit(square_norm(rotation));
    }

    // The key's rotation with the flips of its axes, without scaling or translation. A
    // key too degenerate to have a rotation keeps only the flips.
    Transformd make_rotation_and_flip(const Vector3d& scaling, const Quaterniond& rotation)
    {
        // A zero, infinite or NaN norm cannot be normalized and would spread NaN through the
        // matrix, hence the identity in those cases.
        const double rotation_norm = square_norm(rotation);

        Matrix4d m =
            std::isfinite(rotation_norm) && rotation_norm > 0.0
                ? Matrix4d::make_rotation(normalize(rotation))
                : Matrix4d::make_identity();

        for (std::size_t j = 0; j < 3; ++j)
        {
            // A negative scale flips a local axis before the rotation, which negates the matching
            // column. A scaling of (1, -2, 1) negates the second column and loses its magnitude of
            // 2.
            if (scaling[j] < 0.0)
            {
                for (std::size_t i = 0; i < 3; ++i)
                    m(i, j) = -m(i, j);
            }
        }

        return Transformd(m);
    }
}

UniqueID EnvironmentEDF::get_class_uid()
{
    return g_class_uid;
}

EnvironmentEDF::EnvironmentEDF(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
  , m_transform(Transformd::make_identity())
{
    set_name(name);
}

EnvironmentEDF::~EnvironmentEDF() = default;

Transformd EnvironmentEDF::compute_derived_transform() const
{
    // The flag is dropped here, as only frame begin warns.
    bool pure;
    return derive_transform(pure);
}

bool EnvironmentEDF::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!ConnectableEntity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    bool pure;
    m_transform = derive_transform(pure);

    if (!pure)
    {
        LOG_WARNING(
            global_logger(),
            "transforms of environment edf \"%s\" must be pure rotations and flips but have scaling "
            "and/or translation components; these will be ignored.",
            get_path().c_str());
    }

    return true;
}

Transformd EnvironmentEDF::derive_transform(bool& pure) const
{
    // The keys are rebuilt in a copy, so that the user's keys, and a project saved
    // after the render, keep their transforms.
    TransformSequence rotations = m_transform_sequence;
    // Only ever goes from true to false, so one impure key marks the whole sequence, and an empty
    // sequence counts as pure.
    pure = true;

    for (std::size_t i = 0, e = m_transform_sequence.size(); i < e; ++i)
    {
        float time;
        Transformd transform;
        m_transform_sequence.get_transform(i, time, transform);

        const Matrix4d& m = transform.get_local_to_parent();

        Vector3d scaling;
        Quaterniond rotation;
        m.extract_matrix3().decompose(scaling, rotation);

        if (!is_pure_rotation_and_flip(m, scaling, rotation))
            pure = false;

        // Keys are read from the member and written to the copy under their own time, so the
        // loop's indices stay valid.
        rotations.set_transform(time, make_rotation_and_flip(scaling, rotation));
    }

    // The copy's keys have just changed, so it must be prepared again before it is evaluated.
    rotations.prepare();
    return rotations.evaluate(0.0f);
}

}   // namespace renderer
