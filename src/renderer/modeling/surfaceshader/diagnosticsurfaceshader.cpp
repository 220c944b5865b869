/*
 * Shows one property of a hit as a colour, such as a normal, a velocity, an edge or an identifier,
 * to help inspect a scene. The constructor turns the "mode" text into an enumerator through a
 * table, and on_render_begin() stores the scene's bounding box, which has to happen before
 * world-space positions can be scaled. evaluate() is one switch over the mode that writes the main
 * result, with small helpers for encoding vectors, hashing identifiers, measuring distances to
 * edges and running the material's shaders. A second table gives the modes their display names for
 * the factory's metadata. Radiance and AOV components are not written.
 */
#include "renderer/modeling/surfaceshader/diagnosticsurfaceshader.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/modeling/aov/geometricaovs.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/ambientocclusion.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/dual.h"
#include "foundation/math/hash.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "diagnostic_surface_shader";

    const Color4f Magenta(1.0f, 0.0f, 1.0f, 1.0f);
    const Color4f WireframeBackground(0.0f, 0.0f, 0.8f, 0.5f);
    const Color4f WireframeEdge(1.0f, 1.0f, 1.0f, 1.0f);

    // Squared distances below which a point lies on an edge, in world units and in
    // normalised device coordinates.
    const double SquaredWorldSpaceWireWidth = 2.25e-6;
    // The square root is 0.00025, the reach on either side of an edge, so a line is twice that
    // wide. Being relative to the frame, it looks the same at any distance, while the world-space
    // width shrinks with distance.
    const double SquaredScreenSpaceWireWidth = 6.25e-8;

    // A unit vector's components taken from [-1, 1] to [0, 1].
    Color4f encode_unit_vector(const Vector3d& v)
    {
        const Vector3f f(v);
        // A component of -1 gives 0, 0 gives 0.5 and 1 gives 1. Saturation catches components that
        // rounding has pushed slightly out of range.
        return Color4f(
            saturate((f.x + 1.0f) * 0.5f),
            saturate((f.y + 1.0f) * 0.5f),
            saturate((f.z + 1.0f) * 0.5f),
            1.0f);
    }

    // x itself in [0, 1], its fractional part elsewhere: 1 stays 1.
    float wrap(const float x)
    {
        if (x >= 0.0f && x <= 1.0f)
            return x;

        // fmod() keeps the sign of its argument, hence the correction below: 1.25 gives 0.25, and
        // -0.25 gives -0.25 and then 0.75. A whole number above 1, such as 2, gives 0.
        const float r = std::fmod(x, 1.0f);
        return r < 0.0f ? r + 1.0f : r;
    }

    // Turns an identifier into a repeatable colour by hashing it and its two successors, one per
    // channel. Consecutive inputs share hashes: 5 uses those of 5, 6 and 7, and 6 uses those of 6,
    // 7 and 8, so the green of one is the red of the next. Near the top of the range the additions
    // wrap around, which is well defined for unsigned integers.
    Color4f id_color(const std::uint32_t n)
    {
        // One over 2 to the power 32, which brings a 32-bit hash into [0, 1].
        const float scale = 1.0f / 4294967296.0f;
        return Color4f(
            static_cast<float>(hash_uint32(n)) * scale,
            static_cast<float>(hash_uint32(n + 1)) * scale,
            static_cast<float>(hash_uint32(n + 2)) * scale,
            1.0f);
    }

    // Narrows the entity's unique identifier to the 32 bits the hash takes. The resulting colours
    // tell entities apart within a session but say nothing about them.
    std::uint32_t id_of(const Entity& entity)
    {
        return static_cast<std::uint32_t>(entity.get_uid());
    }

    // Squared distance from p to the segment a-b; a degenerate segment measures the
    // distance to a.
    template <typename Vector>
    double square_distance_to_segment(const Vector& p, const Vector& a, const Vector& b)
    {
        const Vector ab = b - a;
        const double length2 = dot(ab, ab);
        // The position of the nearest point along the segment, clamped so that points beyond an
        // end measure to that end. For a = (0, 0), b = (2, 0) and p = (3, 0), t is 6 / 4, clamped
        // to 1, and the squared distance is 1. The length test avoids dividing by zero when both
        // ends coincide.
        const double t = length2 > 0.0 ? clamp(dot(p - a, ab) / length2, 0.0, 1.0) : 0.0;
        const Vector d = p - (a + ab * t);
        return dot(d, d);
    }

    // The material of the point, or for a volume point the material of the ray's
    // current medium.
    const Material* find_material(const ShadingPoint& shading_point)
    {
        if (shading_point.hit_volume())
        {
            const ShadingRay& ray = shading_point.get_ray();
            // The count is tested before the first entry is read, and a ray in no medium yields
            // null. Callers have to handle null in the surface case too.
            return ray.m_medium_count > 0 ? ray.m_media[0].m_material : nullptr;
        }

        return shading_point.get_material();
    }

    // Samples the point's BSDF once (running its shader group's shading pass first when
    // it has one). False when the material has no BSDF.
    bool sample_bsdf(
        SamplingContext&            sampling_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point,
        BSDFSample&                 sample)
    {
        const Material* material = find_material(shading_point);
        if (material == nullptr)
            return false;

        const Material::RenderData& render_data = material->get_render_data();

        // The shader group runs before the inputs are evaluated from the same shading point, so
        // that they can draw on its results. Swapping the two would evaluate the inputs of a point
        // not yet shaded.
        if (render_data.m_shader_group != nullptr)
            shading_context.execute_osl_shading(*render_data.m_shader_group, shading_point);

        if (render_data.m_bsdf == nullptr)
            return false;

        const void* data = render_data.m_bsdf->evaluate_inputs(shading_context, shading_point);

        render_data.m_bsdf->sample(
            sampling_context,
            data,
            false,
            false,
            ScatteringMode::All,
            sample);

        // True means that a BSDF was sampled, not that it scattered: the sample's mode may still
        // be None, and callers that use the incoming direction must test it.
        return true;
    }

    // Runs the bump pass of the point's shader group, when its material has one, which
    // may replace the shading basis.
    void bump(
        SamplingContext&            sampling_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point)
    {
        const Material* material = find_material(shading_point);
        if (material == nullptr || material->get_render_data().m_shader_group == nullptr)
            return;

        // Announces one sample of two dimensions, which must agree with the two numbers drawn on
        // the next line. The caller's context is advanced in place.
        sampling_context.split_in_place(2, 1);
        const Vector2f s = sampling_context.next2<float, 2>();
        shading_context.execute_osl_bump(*material->get_render_data().m_shader_group, shading_point, s);
    }

    // The outgoing direction points back along the ray, so it is the negated ray direction. Its
    // derivatives are differences between negated directions: for dir = (0, 0, -1) and an x ray
    // direction of (0.1, 0, -1), the x derivative is (-0.1, 0, 0). Without differentials on the
    // ray, only the value is given.
    Dual<Vector3f> outgoing_of(const ShadingRay& ray)
    {
        const Vector3f dir(ray.m_dir);

        if (!ray.m_has_differentials)
            return Dual<Vector3f>(-dir);

        return
            Dual<Vector3f>(
                -dir,
                dir - Vector3f(ray.m_rx.m_dir),
                dir - Vector3f(ray.m_ry.m_dir));
    }
}


//
// DiagnosticSurfaceShader class implementation.
//

const KVPair<const char*, DiagnosticSurfaceShader::ShadingMode>
    DiagnosticSurfaceShader::ShadingModeValues[ShadingModeCount] =
{
    { "coverage",                   Coverage },
    { "facing_ratio",               FacingRatio },
    { "albedo",                     Albedo },
    { "barycentric",                Barycentric },
    { "uv",                         UV },
    { "tangent",                    Tangent },
    { "bitangent",                  Bitangent },
    { "geometric_normal",           GeometricNormal },
    { "shading_normal",             ShadingNormal },
    { "original_shading_normal",    OriginalShadingNormal },
    { "world_space_position",       WorldSpacePosition },
    { "world_space_velocity",       WorldSpaceVelocity },
    { "screen_space_velocity",      ScreenSpaceVelocity },
    { "sides",                      Sides },
    { "depth",                      Depth },
    { "world_space_wireframe",      WorldSpaceWireframe },
    { "screen_space_wireframe",     ScreenSpaceWireframe },
    { "ambient_occlusion",          AmbientOcclusion },
    { "assemblies",                 Assemblies },
    { "assembly_instances",         AssemblyInstances },
    { "objects",                    Objects },
    { "object_instances",           ObjectInstances },
    { "primitives",                 Primitives },
    { "materials",                  Materials },
    { "ray_spread",                 RaySpread }
};

// Maps the keys of ShadingModeValues to the names shown to users. A new mode needs an enumerator,
// an entry in both tables under the same key, and a case in evaluate(). The arrays are sized by
// ShadingModeCount, so a forgotten entry still compiles but leaves a last element without a valid
// key.
const KVPair<const char*, const char*>
    DiagnosticSurfaceShader::ShadingModeNames[ShadingModeCount] =
{
    { "coverage",                   "Coverage" },
    { "facing_ratio",               "Facing Ratio" },
    { "albedo",                     "Albedo" },
    { "barycentric",                "Barycentric Coordinates" },
    { "uv",                         "UV Coordinates" },
    { "tangent",                    "Tangents" },
    { "bitangent",                  "Bitangents" },
    { "geometric_normal",           "Geometric Normals" },
    { "shading_normal",             "Shading Normals" },
    { "original_shading_normal",    "Original Shading Normals" },
    { "world_space_position",       "World-Space Position" },
    { "world_space_velocity",       "World-Space Velocity" },
    { "screen_space_velocity",      "Screen-Space Velocity" },
    { "sides",                      "Sides" },
    { "depth",                      "Depth" },
    { "world_space_wireframe",      "World-Space Wireframe" },
    { "screen_space_wireframe",     "Screen-Space Wireframe" },
    { "ambient_occlusion",          "Ambient Occlusion" },
    { "assemblies",                 "Assemblies" },
    { "assembly_instances",         "Assembly Instances" },
    { "objects",                    "Objects" },
    { "object_instances",           "Object Instances" },
    { "primitives",                 "Primitives" },
    { "materials",                  "Materials" },
    { "ray_spread",                 "Ray Spread" }
};

// Must be one of the keys of ShadingModeValues, because the constructor uses the result of looking
// it up without a test.
const char* const DiagnosticSurfaceShader::DefaultMode = "coverage";
// Both ambient occlusion defaults are kept as text and converted by from_string() in the
// constructor, so they must parse as a double and as an unsigned integer.
const char* const DiagnosticSurfaceShader::DefaultAOMaxDistance = "1.0";
const char* const DiagnosticSurfaceShader::DefaultAOSamples = "16";

namespace
{
    // Looks a mode up by its exact, case-sensitive key and returns null when there is none. The
    // pointer leads into the static table, so nobody has to free it.
    const KVPair<const char*, DiagnosticSurfaceShader::ShadingMode>* find_mode(const std::string& name)
    {
        for (const KVPair<const char*, DiagnosticSurfaceShader::ShadingMode>& e : DiagnosticSurfaceShader::ShadingModeValues)
        {
            if (std::strcmp(e.m_key, name.c_str()) == 0)
                return &e;
        }

        return nullptr;
    }
}

struct DiagnosticSurfaceShader::Impl
{
    ShadingMode     m_mode;
    double          m_ao_max_distance = 0.0;    // set in the ambient occlusion mode only
    std::size_t     m_ao_samples = 0;           // likewise
    // Lower corner of the scene's bounding box and, below, the reciprocal of its size along each
    // axis. on_render_begin() writes both and the world-space position mode reads them.
    Vector3d        m_box_origin = Vector3d(0.0);
    Vector3d        m_box_rcp_extent = Vector3d(0.0);
};

DiagnosticSurfaceShader::DiagnosticSurfaceShader(const char* name, const ParamArray& params)
  : SurfaceShader(name, params)
  , impl(new Impl())
{
    // A missing mode silently takes the default, whereas an unknown one is logged first. In both
    // cases construction succeeds with a valid mode.
    const std::string mode = params.get_optional<std::string>("mode", DefaultMode);

    const KVPair<const char*, ShadingMode>* entry = find_mode(mode);
    if (entry == nullptr)
    {
        LOG_ERROR(
            global_logger(),
            "invalid shading mode \"%s\", using default value \"%s\".",
            mode.c_str(),
            DefaultMode);
        entry = find_mode(DefaultMode);
    }

    impl->m_mode = entry->m_value;

    // The nested parameters are read for this mode alone; for the others the two members keep
    // their zeros and are not used.
    if (impl->m_mode == AmbientOcclusion)
    {
        const ParamArray& ao_params = params.child("ambient_occlusion");
        impl->m_ao_max_distance = ao_params.get_optional<double>("max_distance", from_string<double>(DefaultAOMaxDistance));
        impl->m_ao_samples = ao_params.get_optional<std::size_t>("samples", from_string<std::size_t>(DefaultAOSamples));
    }
}

DiagnosticSurfaceShader::~DiagnosticSurfaceShader() = default;

void DiagnosticSurfaceShader::release()
{
    // Requires an object made with new, as the factory does. No member may be touched after this
    // line.
    delete this;
}

const char* DiagnosticSurfaceShader::get_model() const
{
    return Model;
}

bool DiagnosticSurfaceShader::reads_ray_differentials() const
{
    // Only the ray spread mode depends on differentials, and it writes no colour without them. The
    // albedo mode passes them along when present but works without.
    return impl->m_mode == RaySpread;
}

bool DiagnosticSurfaceShader::on_render_begin(
    const Project&              project,
    const BaseGroup*            parent,
    OnRenderBeginRecorder&      recorder,
    IAbortSwitch*               abort_switch)
{
    // The base class prepares itself first, and its failure is passed on before anything is stored
    // here.
    if (!SurfaceShader::on_render_begin(project, parent, recorder, abort_switch))
        return false;

    // Needs the scene's render data to hold its bounding box by the time this runs. The box is
    // taken once per render, so evaluate() can share it without recomputing it.
    const AABB3d bbox(project.get_scene()->get_render_data().m_bbox);
    impl->m_box_origin = bbox.min;

    for (std::size_t i = 0; i < 3; ++i)
    {
        const double extent = bbox.max[i] - bbox.min[i];
        // A reciprocal of zero stands for a flat or inverted axis: it avoids a division by zero
        // and makes that channel 0 throughout. An axis from 10 to 14 stores 0.25, so a point at 11
        // later shows 0.25.
        impl->m_box_rcp_extent[i] = extent > 0.0 ? 1.0 / extent : 0.0;
    }

    return true;
}

void DiagnosticSurfaceShader::evaluate(
    SamplingContext&            sampling_context,
    const PixelContext&         pixel_context,
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point,
    ShadingResult&              shading_result,
    ShadingComponents&          radiance,
    AOVComponents&              components) const
{
    // A reference to the caller's result. A mode that breaks out without assigning it leaves the
    // caller's colour in place.
    Color4f& main = shading_result.m_main;

    switch (impl->m_mode)
    {
      case Coverage:
        main = Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        break;

      case FacingRatio:
        {
            // The ray runs towards the surface, so the dot product is negative on the side the
            // normal faces; the absolute value treats both sides alike. A head-on view gives 1,
            // and one at 60 degrees gives 0.5.
            const float f = static_cast<float>(
                std::abs(dot(shading_point.get_shading_normal(), shading_point.get_ray().m_dir)));
            main = Color4f(f, f, f, 1.0f);
        }
        break;

      case Albedo:
        {
            // Set in advance as the marker for a missing material or BSDF, and overwritten only
            // when sample_bsdf() succeeds.
            main = Magenta;

            BSDFSample sample(
                &shading_point,
                Vector3f(shading_point.get_geometric_normal()),
                to_float_basis(shading_point.get_shading_basis()),
                outgoing_of(shading_point.get_ray()));

            // The albedo is a by-product of sampling, found among the sample's AOV components. The
            // sampled direction itself is ignored, so the mode is not tested.
            if (sample_bsdf(sampling_context, shading_context, shading_point, sample))
                main = Color4f(to_linear_rgb(sample.m_aov_components.m_albedo), 1.0f);
        }
        break;

      case Barycentric:
        {
            const Vector2f& bary = shading_point.get_bary();
            const float u = wrap(bary[0]);
            const float v = wrap(bary[1]);
            // The third coordinate follows from the other two, since they add up to 1: 0.2 and 0.3
            // leave 0.5.
            main = Color4f(u, v, wrap(1.0f - u - v), 1.0f);
        }
        break;

      case UV:
        {
            const Vector2f& uv = shading_point.get_uv(0);
            // Coordinates outside the unit square repeat like a tiled texture: (1.5, -0.25) shows
            // as (0.5, 0.75). Blue is unused.
            main = Color4f(wrap(uv[0]), wrap(uv[1]), 0.0f, 1.0f);
        }
        break;

      case Tangent:
        // Has to come before the basis is read, since the bump pass may replace it. The bitangent
        // and shading normal modes follow the same order.
        bump(sampling_context, shading_context, shading_point);
        main = encode_unit_vector(shading_point.get_shading_basis().get_tangent_u());
        break;

      case Bitangent:
        bump(sampling_context, shading_context, shading_point);
        main = encode_unit_vector(shading_point.get_shading_basis().get_tangent_v());
        break;

      case GeometricNormal:
        // No bump pass is needed, as it affects the shading basis and not the normal of the actual
        // geometry.
        main = encode_unit_vector(shading_point.get_geometric_normal());
        break;

      case ShadingNormal:
        bump(sampling_context, shading_context, shading_point);
        main = encode_unit_vector(shading_point.get_shading_basis().get_normal());
        break;

      case OriginalShadingNormal:
        // Skips the bump pass, so comparing this mode with the shading normal mode shows what the
        // pass changes.
        main = encode_unit_vector(shading_point.get_original_shading_normal());
        break;

      case WorldSpacePosition:
        {
            const Vector3d p = shading_point.get_point() - impl->m_box_origin;
            // Each axis is scaled by itself, so the corners of the scene's box map to black and
            // white whatever its proportions. Saturation holds points that rounding places just
            // outside the box.
            main = Color4f(
                static_cast<float>(saturate(p.x * impl->m_box_rcp_extent.x)),
                static_cast<float>(saturate(p.y * impl->m_box_rcp_extent.y)),
                static_cast<float>(saturate(p.z * impl->m_box_rcp_extent.z)),
                1.0f);
        }
        break;

      case WorldSpaceVelocity:
        {
            const Vector3d& v = shading_point.get_world_space_point_velocity();
            const double s = norm(v);
            // Red and green encode the x and y of the direction, and blue is the speed itself,
            // which can exceed 1. A velocity of (3, 0, 4) has speed 5 and gives (0.8, 0.5, 5). A
            // point at rest is black, which also avoids dividing by zero.
            main =
                s > 0.0
                    ? Color4f(
                        static_cast<float>((v.x / s + 1.0) * 0.5),
                        static_cast<float>((v.y / s + 1.0) * 0.5),
                        static_cast<float>(s),
                        1.0f)
                    : Color4f(0.0f, 0.0f, 0.0f, 1.0f);
        }
        break;

      case ScreenSpaceVelocity:
        main = Color4f(compute_screen_space_velocity_color(shading_point, 0.0), 1.0f);
        break;

      case Sides:
        main =
            shading_point.get_side() == ObjectInstance::FrontSide
                ? Color4f(0.0f, 0.0f, 1.0f, 1.0f)
                : Color4f(1.0f, 0.0f, 0.0f, 1.0f);
        break;

      case Depth:
        {
            // The distance is written unscaled: a hit 250 units away gives 250, so the image
            // usually needs scaling before it is viewed.
            const float d = static_cast<float>(shading_point.get_distance_from_ray_start());
            main = Color4f(d, d, d, 1.0f);
        }
        break;

      case WorldSpaceWireframe:
        main = WireframeBackground;

        // Primitives without triangle edges, such as curves, keep the background colour.
        if (shading_point.is_triangle_primitive())
        {
            const Vector3d& p = shading_point.get_point();

            for (std::size_t i = 0; i < 3; ++i)
            {
                const Vector3d& a = shading_point.get_world_space_vertex(i);
                // The modulo closes the loop, pairing vertices 0-1, 1-2 and 2-0.
                const Vector3d& b = shading_point.get_world_space_vertex((i + 1) % 3);

                if (square_distance_to_segment(p, a, b) < SquaredWorldSpaceWireWidth)
                {
                    main = WireframeEdge;
                    // Leaves the loop over the edges, not the switch; one edge close enough
                    // settles the colour.
                    break;
                }
            }
        }
        break;

      case ScreenSpaceWireframe:
        main = WireframeBackground;

        if (shading_point.is_triangle_primitive())
        {
            const Camera* camera = shading_point.get_scene().get_active_camera();
            // The camera is evaluated at the ray's own time, so that edges line up with the hit
            // when the camera moves.
            const float time = shading_point.get_ray().m_time.m_absolute;

            Vector2d p;
            // This break leaves the switch: with no camera or no projection of the point, the hit
            // keeps the background set above.
            if (camera == nullptr || !camera->project_point(time, shading_point.get_point(), p))
                break;

            for (std::size_t i = 0; i < 3; ++i)
            {
                Vector2d a, b;
                // An edge that cannot be projected is skipped and the others are still tried. The
                // two end points are used only after a successful projection.
                if (!camera->project_segment(
                        time,
                        shading_point.get_world_space_vertex(i),
                        shading_point.get_world_space_vertex((i + 1) % 3),
                        a,
                        b))
                    continue;

                // Point and edge are compared in two dimensions after projection, so an edge seen
                // at a grazing angle is drawn as thick as one seen head-on.
                if (square_distance_to_segment(p, a, b) < SquaredScreenSpaceWireWidth)
                {
                    main = WireframeEdge;
                    break;
                }
            }
        }
        break;

      case AmbientOcclusion:
        {
            // Probes are spread uniformly, with the distance and count stored by the constructor.
            // Subtracting from 1 makes open areas white and enclosed ones dark.
            const float a = static_cast<float>(
                1.0 - compute_ambient_occlusion(
                    sampling_context,
                    sample_hemisphere_uniform<double>,
                    shading_context.get_intersector(),
                    shading_point,
                    impl->m_ao_max_distance,
                    impl->m_ao_samples));
            main = Color4f(a, a, a, 1.0f);
        }
        break;

      case Assemblies:
        main = id_color(id_of(shading_point.get_assembly()));
        break;

      case AssemblyInstances:
        main = id_color(id_of(shading_point.get_assembly_instance()));
        break;

      case Objects:
        main = id_color(id_of(shading_point.get_object()));
        break;

      case ObjectInstances:
        main = id_color(id_of(shading_point.get_object_instance()));
        break;

      case Primitives:
        // The inner hash keeps sums from colliding: without it, primitive 1 of instance 7 and
        // primitive 0 of instance 8 would both give 8. The outer hash scatters consecutive
        // primitives, which would otherwise share channels because id_color() hashes neighbouring
        // numbers.
        main = id_color(
            hash_uint32(
                hash_uint32(id_of(shading_point.get_object_instance())) +
                static_cast<std::uint32_t>(shading_point.get_primitive_index())));
        break;

      case Materials:
        {
            // Takes the material of the surface itself, not that of a surrounding medium as
            // find_material() may. Magenta marks a hit without one.
            const Material* material = shading_point.get_material();
            main = material != nullptr ? id_color(id_of(*material)) : Magenta;
        }
        break;

      case RaySpread:
        // When the ray carries no differentials, or any test below fails, the result is left as
        // the caller passed it.
        if (shading_point.get_ray().m_has_differentials)
        {
            BSDFSample sample(
                &shading_point,
                Vector3f(shading_point.get_geometric_normal()),
                to_float_basis(shading_point.get_shading_basis()),
                outgoing_of(shading_point.get_ray()));

            // The order of the tests matters: the sample is filled in by sample_bsdf(), and its
            // incoming direction has a meaning only when the mode is not None.
            if (sample_bsdf(sampling_context, shading_context, shading_point, sample) &&
                sample.m_mode != ScatteringMode::None &&
                sample.m_incoming.has_derivatives())
            {
                // Measures how fast the scattered direction changes between neighbouring pixels,
                // taking the larger of the two axes. Derivative lengths of 0.02 and 0.05 give
                // 0.15; the factor only brightens the picture.
                const float s = 3.0f * std::max(norm(sample.m_incoming.get_dx()), norm(sample.m_incoming.get_dy()));
                main = Color4f(s, s, s, 1.0f);
            }
        }
        break;

      // Not a mode, but listed because the switch has no default label, which lets compilers warn
      // about an enumerator without a case.
      case ShadingModeCount:
        break;
    }
}


//
// DiagnosticSurfaceShaderFactory class implementation.
//

void DiagnosticSurfaceShaderFactory::release()
{
    delete this;
}

const char* DiagnosticSurfaceShaderFactory::get_model() const
{
    return Model;
}

Dictionary DiagnosticSurfaceShaderFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Diagnostics");
}

DictionaryArray DiagnosticSurfaceShaderFactory::get_input_metadata() const
{
    Dictionary items;
    // Key and value swap roles here: the display name becomes the key and the mode's text the
    // value, so "Facing Ratio" leads to "facing_ratio", which the constructor understands.
    for (const KVPair<const char*, const char*>& e : DiagnosticSurfaceShader::ShadingModeNames)
        items.insert(e.m_value, e.m_key);

    DictionaryArray metadata;

    // The "on_change" entry asks for the form to be rebuilt when the mode changes, since the
    // parameter set below matters to one mode only.
    metadata.push_back(
        make_input_metadata("mode", "Mode", "enumeration", "required", DiagnosticSurfaceShader::DefaultMode)
            .insert("items", items)
            .insert("on_change", "rebuild_form"));

    // Read in the "ambient_occlusion" mode.
    metadata.push_back(make_parameter_set_metadata("ambient_occlusion", { "max_distance", "samples" }));

    return metadata;
}

auto_release_ptr<SurfaceShader> DiagnosticSurfaceShaderFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The caller owns the shader through the pointer, which ends it with release(). An unknown
    // mode does not make this fail, since the constructor falls back on the default.
    return auto_release_ptr<SurfaceShader>(new DiagnosticSurfaceShader(name, params));
}

}   // namespace renderer
