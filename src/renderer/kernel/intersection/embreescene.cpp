#include "renderer/kernel/intersection/embreescene.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/embreedevice.h"
#include "renderer/kernel/intersection/intersectionsettings.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/casts.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <embree3/rtcore.h>
#include <smmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

using namespace foundation;

namespace renderer
{

// The Embree geometry of one mesh object instance, over buffers that Embree shares.
struct EmbreeScene::GeometryData
{
    std::unique_ptr<float[]>            m_vertices;             // 3 per vertex, step after step, one spare vertex
    std::uint32_t                       m_vertex_count;         // per motion step
    std::unique_ptr<std::uint32_t[]>    m_primitives;           // 3 vertex indices per triangle
    std::uint64_t                       m_primitive_count;
    std::uint32_t                       m_vis_flags;
    std::uint32_t                       m_motion_steps;         // at least 1
    RTCGeometry                         m_geometry;

    GeometryData()
      : m_geometry(nullptr)
    {
    }

    ~GeometryData()
    {
        if (m_geometry != nullptr)
            rtcReleaseGeometry(m_geometry);
    }

};

namespace
{
    const std::uint32_t VertexStride = 3 * sizeof(float);
    const std::uint32_t PrimitiveStride = 3 * sizeof(std::uint32_t);

    // A vector of single-precision lanes (x, y, z, 0) of a double-precision vector.
    __attribute__((always_inline)) inline __m128 to_float_lanes(const Vector3d& v)
    {
        return _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(&v.x)), _mm_cvtpd_ps(_mm_load_sd(&v.z)));
    }

    // The largest of the first three lanes; the fourth must not exceed them.
    __attribute__((always_inline)) inline __m128i max_lane(__m128i v)
    {
        v = _mm_max_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_max_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    }

    // The ray in single precision, its start pushed past the rounding of its origin.
    // Each 16-byte row of the ray is written whole: Embree reads the rows as vectors,
    // and a row written field by field would stall those reads. Inlined into both
    // queries: a call would cost a tenth of its own work.
    __attribute__((always_inline)) inline void make_embree_ray(const ShadingRay& shading_ray, RTCRay& ray)
    {
        static_assert(
            offsetof(RTCRay, tnear) == 12 && offsetof(RTCRay, dir_x) == 16 && offsetof(RTCRay, time) == 28 &&
            offsetof(RTCRay, tfar) == 32 && offsetof(RTCRay, flags) == 44,
            "the rows of Embree's ray");

        const __m128 org = to_float_lanes(shading_ray.m_org);
        const __m128 dir = to_float_lanes(shading_ray.m_dir);

        // Just under 2^-11 times the power of two of the largest origin coordinate, in
        // units of the ray parameter.
        const __m128i biased_exponents = _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(org), 23), _mm_set1_epi32(0xFF));
        const __m128i exponent = _mm_max_epi32(_mm_sub_epi32(max_lane(biased_exponents), _mm_set1_epi32(12)), _mm_setzero_si128());
        const float offset = _mm_cvtss_f32(_mm_castsi128_ps(_mm_or_si128(_mm_slli_epi32(exponent, 23), _mm_set1_epi32(0x7FF000))));

        // Absolute values are ordered as their bits.
        const __m128i abs_dir = _mm_and_si128(_mm_castps_si128(dir), _mm_set1_epi32(0x7FFFFFFF));
        const float max_dir = _mm_cvtss_f32(_mm_castsi128_ps(max_lane(abs_dir)));

        const float tnear = static_cast<float>(shading_ray.m_tmin) + offset / max_dir;
        const float time = std::min(std::max(shading_ray.m_time.m_normalized, 0.0f), 1.0f);

        _mm_store_ps(&ray.org_x, _mm_insert_ps(org, _mm_set_ss(tnear), 0x30));
        _mm_store_ps(&ray.dir_x, _mm_insert_ps(dir, _mm_set_ss(time), 0x30));
        _mm_store_si128(
            reinterpret_cast<__m128i*>(&ray.tfar),
            _mm_setr_epi32(binary_cast<std::int32_t>(static_cast<float>(shading_ray.m_tmax)), static_cast<std::int32_t>(shading_ray.m_flags), 0, 0));
    }
}

EmbreeScene::EmbreeScene(const Arguments& arguments)
  : m_device(arguments.m_device.get_device())
{
    Stopwatch<DefaultWallclockTimer> stopwatch;
    stopwatch.start();

    m_scene = rtcNewScene(m_device);
    rtcSetSceneBuildQuality(m_scene, RTC_BUILD_QUALITY_HIGH);

    const ObjectInstanceContainer& object_instances = arguments.m_assembly.object_instances();
    m_geometry_container.reserve(object_instances.size());

    for (std::size_t i = 0; i < object_instances.size(); ++i)
    {
        const ObjectInstance& object_instance = *object_instances.get_by_index(i);

        // Other objects are intersected beside the scene, never read as triangles.
        if (get_mesh_object(object_instance) == nullptr)
            continue;

        // The geometry's id is the instance's index, so that a hit names its instance
        // without a look-up.
        std::unique_ptr<GeometryData> geometry = make_mesh_geometry(m_device, object_instance);
        rtcAttachGeometryByID(m_scene, geometry->m_geometry, static_cast<unsigned int>(i));

        m_geometry_container.push_back(std::move(geometry));
    }

    rtcCommitScene(m_scene);

    stopwatch.measure();

    Statistics statistics;
    statistics.insert_time("total build time", stopwatch.get_seconds());

    LOG_DEBUG(
        global_logger(),
        "%s",
        StatisticsVector::make(
            "Embree scene #" + to_string(arguments.m_assembly.get_uid()) + " statistics",
            statistics).to_string(30).c_str());
}

EmbreeScene::~EmbreeScene()
{
    rtcReleaseScene(m_scene);
}

void EmbreeScene::intersect(ShadingPoint& shading_point) const
{
    const ShadingRay& shading_ray = shading_point.m_ray;

    RTCRayHit ray_hit;
    make_embree_ray(shading_ray, ray_hit.ray);
    ray_hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    ray_hit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;

    RTCIntersectContext context;
    rtcInitIntersectContext(&context);

    rtcIntersect1(m_scene, &context, &ray_hit);

    if (ray_hit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
        return;

    shading_point.m_bary = Vector2f(ray_hit.hit.u, ray_hit.hit.v);
    shading_point.m_object_instance_index = ray_hit.hit.geomID;
    shading_point.m_primitive_index = ray_hit.hit.primID;
    shading_point.m_primitive_type = ShadingPoint::PrimitiveTriangle;
    shading_point.m_ray.m_tmax = static_cast<double>(ray_hit.ray.tfar);

    // The triangle's plane is left to the shading point, which fetches the triangle
    // when it needs it: reading it here would cost memory accesses that most hits
    // never use.
}

bool EmbreeScene::occlude(const ShadingRay& shading_ray) const
{
    RTCRay ray;
    make_embree_ray(shading_ray, ray);

    RTCIntersectContext context;
    rtcInitIntersectContext(&context);

    rtcOccluded1(m_scene, &context, &ray);

    // Embree sets the far end to minus infinity on a hit.
    return ray.tfar < -std::numeric_limits<float>::max();
}

std::unique_ptr<EmbreeScene::GeometryData> EmbreeScene::make_mesh_geometry(
    RTCDeviceTy*            device,
    const ObjectInstance&   object_instance)
{
    const StaticTriangleTess& tess =
        static_cast<const MeshObject*>(object_instance.get_object())->get_static_triangle_tess();
    const Transformd& transform = object_instance.get_transform();

    std::unique_ptr<EmbreeScene::GeometryData> geometry(new EmbreeScene::GeometryData());
    geometry->m_vis_flags = object_instance.get_vis_flags();

    // A mesh without poses does not move, whatever its segment count says.
    const std::size_t segment_count = tess.has_vertex_poses() ? tess.get_motion_segment_count() : 0;
    geometry->m_motion_steps = static_cast<std::uint32_t>(segment_count + 1);

    const std::size_t vertex_count = tess.m_vertices.size();
    geometry->m_vertex_count = static_cast<std::uint32_t>(vertex_count);

    // Embree reads 16 bytes at a time: one spare vertex ends the buffer.
    const std::size_t steps = geometry->m_motion_steps;
    geometry->m_vertices.reset(new float[3 * (steps * vertex_count + 1)]());

    float* out = geometry->m_vertices.get();
    for (std::size_t s = 0; s < steps; ++s)
    {
        for (std::size_t v = 0; v < vertex_count; ++v)
        {
            const Vector3f p = transform.point_to_parent(
                s == 0 ? tess.m_vertices[v] : tess.get_vertex_pose(v, s - 1));
            *out++ = p.x;
            *out++ = p.y;
            *out++ = p.z;
        }
    }

    const std::size_t triangle_count = tess.m_primitives.size();
    geometry->m_primitive_count = triangle_count;
    geometry->m_primitives.reset(new std::uint32_t[3 * triangle_count]);

    for (std::size_t i = 0; i < triangle_count; ++i)
    {
        const Triangle& triangle = tess.m_primitives[i];
        geometry->m_primitives[3 * i + 0] = triangle.m_v0;
        geometry->m_primitives[3 * i + 1] = triangle.m_v1;
        geometry->m_primitives[3 * i + 2] = triangle.m_v2;
    }

    geometry->m_geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetGeometryBuildQuality(geometry->m_geometry, RTC_BUILD_QUALITY_HIGH);
    rtcSetGeometryTimeStepCount(geometry->m_geometry, geometry->m_motion_steps);

    for (std::uint32_t s = 0; s < geometry->m_motion_steps; ++s)
    {
        rtcSetSharedGeometryBuffer(
            geometry->m_geometry,
            RTC_BUFFER_TYPE_VERTEX,
            s,
            RTC_FORMAT_FLOAT3,
            geometry->m_vertices.get(),
            static_cast<std::size_t>(s) * vertex_count * VertexStride,
            VertexStride,
            vertex_count);
    }

    rtcSetSharedGeometryBuffer(
        geometry->m_geometry,
        RTC_BUFFER_TYPE_INDEX,
        0,
        RTC_FORMAT_UINT3,
        geometry->m_primitives.get(),
        0,
        PrimitiveStride,
        triangle_count);

    rtcSetGeometryMask(geometry->m_geometry, geometry->m_vis_flags);
    rtcCommitGeometry(geometry->m_geometry);

    return geometry;
}

EmbreeSceneFactory::EmbreeSceneFactory(const EmbreeScene::Arguments& arguments)
  : m_arguments(arguments)
{
}

std::unique_ptr<EmbreeScene> EmbreeSceneFactory::create()
{
    return std::unique_ptr<EmbreeScene>(new EmbreeScene(m_arguments));
}

}   // namespace renderer
