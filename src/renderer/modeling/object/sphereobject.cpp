#include "renderer/modeling/object/sphereobject.h"

#include "renderer/kernel/shading/shadingray.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/scalar.h"

#include <algorithm>
#include <cmath>

using namespace foundation;

namespace renderer
{

SphereObject::SphereObject(const char* name, const ParamArray& params)
  : Shape(name, params, "sphere_object")
  , m_center(0.0)
  , m_radius(0.0)
  , m_rcp_radius(0.0)
{
}

SphereObject::~SphereObject() = default;

void SphereObject::cache_sizes()
{
    m_center = Vector3d(0.0);
    m_radius = procedural_object::read_size_for_frame(*this, "sphere object", "radius");
    m_rcp_radius = 1.0 / m_radius;
}

AABB3f SphereObject::compute_local_bbox() const
{
    const float r = static_cast<float>(get_uncached_radius());
    return AABB3f(Vector3f(-r), Vector3f(r));
}

bool SphereObject::hit(const ShadingRay& ray, double& t) const
{
    // A sphere of radius 0 would be hit where its texture coordinates have no value.
    if (!(m_radius > 0.0))
        return false;

    const Vector3d to_center = m_center - ray.m_org;
    const double b = dot(ray.m_dir, to_center);
    const double disc = b * b - (square_norm(to_center) - m_radius * m_radius);

    if (!(disc >= 0.0))
        return false;

    const double s = std::sqrt(disc);

    t = b - s;
    if (t >= ray.m_tmin && t < ray.m_tmax)
        return true;

    t = b + s;
    return t >= ray.m_tmin && t < ray.m_tmax;
}

void SphereObject::intersect(const ShadingRay& ray, IntersectionResult& result) const
{
    double t;
    result.m_hit = hit(ray, t);

    if (!result.m_hit)
        return;

    const Vector3d p = ray.point_at(t);
    const Vector3d n = p / norm(p);

    // Rounding can carry the hit slightly off the sphere: y / r is kept within acos's domain.
    const float x = static_cast<float>(p.x * m_rcp_radius);
    const float y = std::min(std::max(static_cast<float>(p.y * m_rcp_radius), -1.0f), 1.0f);
    const float z = static_cast<float>(p.z * m_rcp_radius);

    // 0 - z rather than -z: a zero z gives +0, for which atan2 answers pi rather than -pi
    // on the -X side, keeping u in (-0.5, 0.5].
    const float minus_z = 0.0f - z;

    result.m_distance = t;
    result.m_geometric_normal = n;
    result.m_shading_normal = n;
    result.m_uv = Vector2f(std::atan2(minus_z, x) * 0.15915494f, 1.0f - std::acos(y) * 0.31830987f);
    result.m_material_slot = 0;
}

bool SphereObject::intersect(const ShadingRay& ray) const
{
    double t;
    return hit(ray, t);
}

Vector3d SphereObject::get_uncached_center() const
{
    return Vector3d(0.0);
}

double SphereObject::get_uncached_radius() const
{
    return procedural_object::read_size(get_parameters(), "radius");
}


//
// SphereObjectFactory class implementation.
//

SphereObjectFactory::SphereObjectFactory()
  : ShapeFactory("sphere_object", "Sphere Object", { { "radius", "Radius" } })
{
}

auto_release_ptr<Object> SphereObjectFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Object>(new SphereObject(name, params));
}

}   // namespace renderer
