#pragma once

#include "renderer/modeling/object/object.h"

#include "foundation/math/vector.h"

#include <cstdint>

namespace renderer { class ParamArray; }
namespace renderer { class ShadingRay; }

namespace renderer
{

//
// An analytic shape intersected directly instead of being tessellated. Both queries
// work in the object's own space, only read what on_frame_begin cached and may run on
// any number of rendering threads at once.
//

class ProceduralObject
  : public Object
{
  public:
    // Filled in object space; the fields beyond m_hit mean something only on a hit.
    struct IntersectionResult
    {
        bool                    m_hit;
        double                  m_distance;             // ray parameter of the hit
        foundation::Vector3d    m_geometric_normal;     // unit length
        foundation::Vector3d    m_shading_normal;       // unit length
        foundation::Vector2f    m_uv;                   // surface parameters, as each model defines them
        std::uint32_t           m_material_slot;
    };

    ProceduralObject(const char* name, const ParamArray& params);

    // The closest hit within the ray's interval [tmin, tmax).
    virtual void intersect(
        const ShadingRay&       ray,
        IntersectionResult&     result) const = 0;

    // Whether the ray hits the shape within its interval.
    virtual bool intersect(const ShadingRay& ray) const = 0;

  protected:
    ~ProceduralObject() override;
};

}   // namespace renderer
