#pragma once

#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

#include <limits>

namespace renderer
{

//
// The ray of one sample as it travels its path: an origin, a direction that need not
// have unit length, and the interval [tmin, tmax) of the valid ray parameters. Its
// leading part is a foundation::Ray3d, so that it goes wherever such a ray is expected.
// A plain value, copied freely.
//

class ShadingRay
  : public foundation::Ray3d
{
  public:
    using RayType = foundation::Ray3d;

    // Members are left uninitialized.
    ShadingRay() = default;

    ShadingRay(
        const foundation::Vector3d& org,
        const foundation::Vector3d& dir,
        const double                tmin = 0.0,
        const double                tmax = std::numeric_limits<double>::max())
      : RayType(org, dir, tmin, tmax)
    {
    }
};

}   // namespace renderer
