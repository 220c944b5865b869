#pragma once

#include "foundation/math/transform.h"
#include "foundation/math/vector.h"

namespace renderer { class EmittingShape; }
namespace renderer { class Light; }

namespace renderer
{

//
// What a light sampler fills: a point on an emitting shape, or a non-physical light
// with its transform. Callers clear both pointers before asking for a sample and tell
// the two kinds apart by which one is set.
//

class LightSample
{
  public:
    const EmittingShape*        m_shape = nullptr;
    foundation::Vector2f        m_param_coords;
    foundation::Vector3d        m_point;
    foundation::Vector3d        m_shading_normal;
    foundation::Vector3d        m_geometric_normal;

    const Light*                m_light = nullptr;
    foundation::Transformd      m_light_transform;

    // For a shape: the probability of the shape times its reciprocal area, a density
    // per unit area. For a light: the probability of choosing it.
    float                       m_probability = 0.0f;
};

}   // namespace renderer
