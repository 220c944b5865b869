/*
 * Intersects rays with a flat rectangle described by a corner, two edge vectors and a normal.
 * cache_sizes() derives these from the parameters at frame begin, and both intersect() overloads
 * share hit(), so they agree on what counts as a hit. The bounds and the uncached getters read the
 * parameters instead and need no frame.
 */
#include "renderer/modeling/object/rectangleobject.h"

#include "renderer/kernel/shading/shadingray.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/intersection/rayparallelogram.h"

using namespace foundation;

namespace renderer
{

RectangleObject::RectangleObject(const char* name, const ParamArray& params)
  : Shape(name, params, "rectangle_object")
  , m_origin(0.0)
  , m_normal(0.0)
  , m_x(0.0)
  , m_y(0.0)
  , m_degenerate(false)
{
}

RectangleObject::~RectangleObject() = default;

void RectangleObject::cache_sizes()
{
    const double w = procedural_object::read_size_for_frame(*this, "rectangle object", "width");
    const double h = procedural_object::read_size_for_frame(*this, "rectangle object", "height");

    m_x = Vector3d(w, 0.0, 0.0);
    m_y = Vector3d(0.0, 0.0, -h);
    // The corner where u and v are both 0. With width 4 and height 2 it is (-2, 0, 1), the edges
    // are (4, 0, 0) and (0, 0, -2), and u = 0.25, v = 0.5 lands on (-1, 0, 0).
    m_origin = Vector3d(-w / 2.0, 0.0, h / 2.0);
    m_normal = Vector3d(0.0, 1.0, 0.0);
    // Tests the halves because the smallest positive double halves to 0, which would move the
    // corner onto the centre line. Comparing with 0 is enough, as the sizes read are never
    // negative or NaN.
    m_degenerate = w / 2.0 == 0.0 || h / 2.0 == 0.0;
}

AABB3f RectangleObject::compute_local_bbox() const
{
    const float half_w = static_cast<float>(get_uncached_width() / 2.0);
    const float half_h = static_cast<float>(get_uncached_height() / 2.0);
    return AABB3f(Vector3f(-half_w, 0.0f, -half_h), Vector3f(half_w, 0.0f, half_h));
}

bool RectangleObject::hit(const ShadingRay& ray, double& t, double& u, double& v) const
{
    // For a degenerate rectangle the test is skipped and t, u and v stay unset, so callers may
    // read them only after a true result.
    return !m_degenerate && intersect_parallelogram<double>(ray, m_origin, m_x, m_y, m_normal, t, u, v);
}

void RectangleObject::intersect(const ShadingRay& ray, IntersectionResult& result) const
{
    double t, u, v;
    result.m_hit = hit(ray, t, u, v);

    // On a miss the other fields keep whatever the caller had in them.
    if (!result.m_hit)
        return;

    result.m_distance = t;
    result.m_geometric_normal = m_normal;
    result.m_shading_normal = m_normal;
    result.m_uv = Vector2f(static_cast<float>(u), static_cast<float>(v));
    result.m_material_slot = 0;
}

bool RectangleObject::intersect(const ShadingRay& ray) const
{
    double t, u, v;
    return hit(ray, t, u, v);
}

double RectangleObject::get_uncached_width() const
{
    return procedural_object::read_size(get_parameters(), "width");
}

double RectangleObject::get_uncached_height() const
{
    return procedural_object::read_size(get_parameters(), "height");
}

// Repeats the formulas of cache_sizes() on the current parameters; change both together, or the
// reported rectangle will differ from the rendered one.
void RectangleObject::get_origin_and_axes(Vector3d& origin, Vector3d& x, Vector3d& y, Vector3d& n) const
{
    const double w = get_uncached_width();
    const double h = get_uncached_height();
    origin = Vector3d(-w / 2.0, 0.0, h / 2.0);
    x = Vector3d(w, 0.0, 0.0);
    y = Vector3d(0.0, 0.0, -h);
    n = Vector3d(0.0, 1.0, 0.0);
}


//
// RectangleObjectFactory class implementation.
//

RectangleObjectFactory::RectangleObjectFactory()
  : ShapeFactory("rectangle_object", "Rectangle Object", { { "width", "Width" }, { "height", "Height" } })
{
}

auto_release_ptr<Object> RectangleObjectFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Object>(new RectangleObject(name, params));
}

}   // namespace renderer
