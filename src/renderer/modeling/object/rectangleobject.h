#pragma once

#include "renderer/modeling/object/proceduralobjecthelpers.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class ParamArray; }
namespace renderer { class ShadingRay; }

namespace renderer
{

//
// A rectangle "width" wide along X and "height" high along Z, centred at the origin in
// the XZ plane, facing +Y. At a hit, u runs from 0 at x = -width / 2 to 1 at width / 2
// and v from 0 at z = height / 2 to 1 at -height / 2. The sizes are read when a frame
// begins; before that the rectangle has zero axes, and a rectangle with a side that is
// not positive is never hit.
//

class RectangleObject
  : public procedural_object::Shape
{
  public:
    // Flat: (-w / 2, 0, -h / 2) to (w / 2, 0, h / 2), from the parameters.
    foundation::AABB3f compute_local_bbox() const override;

    void intersect(
        const ShadingRay&           ray,
        IntersectionResult&         result) const override;

    bool intersect(const ShadingRay& ray) const override;

    // These read the parameters at each call.
    double get_uncached_width() const;
    double get_uncached_height() const;
    void get_origin_and_axes(
        foundation::Vector3d&       origin,
        foundation::Vector3d&       x,
        foundation::Vector3d&       y,
        foundation::Vector3d&       n) const;

  private:
    friend class RectangleObjectFactory;

    foundation::Vector3d    m_origin;
    foundation::Vector3d    m_normal;
    foundation::Vector3d    m_x;
    foundation::Vector3d    m_y;
    bool                    m_degenerate;

    RectangleObject(const char* name, const ParamArray& params);

    ~RectangleObject() override;

    void cache_sizes() override;

    // The ray parameter and the surface parameters when the ray meets the rectangle in
    // its interval.
    bool hit(const ShadingRay& ray, double& t, double& u, double& v) const;
};


//
// The factory of the "rectangle_object" model.
//

class RectangleObjectFactory
  : public procedural_object::ShapeFactory
{
  public:
    RectangleObjectFactory();

    using ShapeFactory::create;

    foundation::auto_release_ptr<Object> create(
        const char*                     name,
        const ParamArray&               params) const override;
};

}   // namespace renderer
