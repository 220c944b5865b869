#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"

namespace renderer
{

//
// A region of the scene that lights aim their emission at (the bounding sphere of an
// object instance marked as a photon target). The centre and the radius are the box's
// bounding sphere; whoever fills a target computes them from the box.
//

struct LightTarget
{
    foundation::AABB3d      m_bbox;
    foundation::Vector3d    m_center;
    double                  m_radius;

    // The fields are left unset.
    LightTarget() = default;

    // The target of a world-space box, with its bounding sphere.
    explicit LightTarget(const foundation::AABB3d& bbox)
      : m_bbox(bbox)
      , m_center(bbox.center())
      , m_radius(bbox.diameter() * 0.5)
    {
    }
};

// Targets are equal when their boxes are; the spheres follow from the boxes.
inline bool operator==(const LightTarget& lhs, const LightTarget& rhs)
{
    return lhs.m_bbox == rhs.m_bbox;
}

inline bool operator!=(const LightTarget& lhs, const LightTarget& rhs)
{
    return !(lhs == rhs);
}

// Filled on one thread before the targets are used, then only read.
class LightTargetArray
  : public foundation::APIArray<LightTarget>
{
  public:
    using foundation::APIArray<LightTarget>::APIArray;
};

}   // namespace renderer
