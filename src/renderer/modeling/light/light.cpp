#include "renderer/modeling/light/light.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/light/lighttarget.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

struct Light::Impl
{
    Transformd m_transform;
    Transformd m_effective_transform;
};

UniqueID Light::get_class_uid()
{
    return g_class_uid;
}

Light::Light(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
  , m_flags(0)
  , impl(new Impl())
{
    impl->m_transform = Transformd::m_identity;
    impl->m_effective_transform = Transformd::m_identity;
    set_name(name);
}

Light::~Light()
{
    delete impl;
}

void Light::set_transform(const Transformd& transform)
{
    impl->m_transform = transform;
    impl->m_effective_transform = transform;
    bump_version_id();
}

const Transformd& Light::get_transform() const
{
    return impl->m_transform;
}

const Transformd& Light::get_effective_transform() const
{
    return impl->m_effective_transform;
}

void Light::set_effective_transform(const Transformd& transform)
{
    impl->m_effective_transform = transform;
}

float Light::get_uncached_importance_multiplier() const
{
    return get_parameters().get_optional<float>("importance_multiplier", 1.0f);
}

bool Light::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!ConnectableEntity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    if (get_parameters().get_optional<bool>("cast_indirect_light", true))
        m_flags |= CastIndirectLight;
    else m_flags &= ~static_cast<std::uint32_t>(CastIndirectLight);

    if (get_uncached_importance_multiplier() <= 0.0f)
    {
        LOG_WARNING(
            global_logger(),
            "light \"%s\" has negative or zero importance; expect artifacts and/or slowdowns.",
            get_path().c_str());
    }

    return true;
}

void Light::sample(
    const ShadingContext&   shading_context,
    const Transformd&       light_transform,
    const Vector2d&         s,
    const LightTargetArray& light_targets,
    Vector3d&               position,
    Vector3d&               outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    sample(shading_context, light_transform, s, position, outgoing, value, probability);
}

Vector3d Light::get_light_position(const Transformd& light_transform)
{
    const Matrix4d& m = light_transform.get_local_to_parent();
    Vector3d position(m(0, 3), m(1, 3), m(2, 3));

    if (m(3, 3) != 1.0)
        position /= m(3, 3);

    return position;
}

Vector3d Light::get_light_axis(const Transformd& light_transform)
{
    const Matrix4d& m = light_transform.get_local_to_parent();
    return normalize(Vector3d(m(0, 2), m(1, 2), m(2, 2)));
}

}   // namespace renderer
