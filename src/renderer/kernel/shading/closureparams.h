/*
 * Plain data records through which OSL hands closure parameters to the renderer. The registration
 * in closures.cpp describes each one by member offsets and sizes, and the conversions there cast
 * the raw component data back to the same struct. A member added, removed or retyped therefore
 * needs the matching change in the parameter list. Keyword members keep the default set by the
 * prepare function when a shader leaves them out.
 */
#pragma once

#include <OSL/oslclosure.h>

#include <OpenImageIO/ustring.h>

namespace renderer
{

//
// The parameter records of the renderer's OSL closures, in the order in which shaders
// pass the parameters: positional ones first, then keywords. OSL fills them from the
// shader call; the closure conversions read them. Vectors and colours are three floats,
// strings a unique-string handle.
//

struct AshikhminShirleyClosureParams
{
    OSL::Vec3       N;
    OSL::Vec3       T;
    OSL::Color3     diffuse_reflectance;
    OSL::Color3     glossy_reflectance;
    float           exponent_u;
    float           exponent_v;
    float           fresnel_multiplier;
};

struct BlinnClosureParams
{
    OSL::Vec3       N;
    float           exponent;
    float           ior;
};

struct DiffuseClosureParams
{
    OSL::Vec3       N;
};

// The conversion clamps these values, so shaders may pass any finite number; specular and
// clearcoat are bounded below only.
struct DisneyClosureParams
{
    OSL::Vec3       N;
    OSL::Vec3       T;
    OSL::Color3     base_color;
    float           subsurface;
    float           metallic;
    float           specular;
    float           specular_tint;
    float           anisotropic;
    float           roughness;
    float           sheen;
    float           sheen_tint;
    float           clearcoat;
    float           clearcoat_gloss;
};

// The reflectance comes before the normal here, unlike in the other records that hold both, and
// the registered list follows this order.
struct OrenNayarClosureParams
{
    OSL::Color3     reflectance;
    OSL::Vec3       N;
    float           roughness;
};

struct PhongClosureParams
{
    OSL::Vec3       N;
    float           exponent;
};

struct ReflectionClosureParams
{
    OSL::Vec3       N;
    float           ior;
};

struct SheenClosureParams
{
    OSL::Vec3       N;
};

struct TranslucentClosureParams
{
    OSL::Vec3       N;
};

struct GlassClosureParams
{
    OSL::Vec3       N;
    OSL::Vec3       T;
    OSL::Color3     surface_transmittance;
    OSL::Color3     reflection_tint;
    OSL::Color3     refraction_tint;
    float           roughness;
    float           anisotropy;
    float           ior;
    OSL::Color3     volume_transmittance;
    float           volume_transmittance_distance;
    // 0 when the shader omits it; the conversion limits it to [0, 1].
    float           energy_compensation;            // keyword
};

struct GlossyClosureParams
{
    OSL::Vec3       N;
    OSL::Vec3       T;
    float           roughness;
    float           anisotropy;
    float           ior;
    float           energy_compensation;            // keyword
    // 1 when the shader omits it, so the Fresnel term applies in full by default.
    float           fresnel_weight;                 // keyword
};

struct MetalClosureParams
{
    OSL::Vec3       N;
    OSL::Vec3       T;
    OSL::Color3     normal_reflectance;
    OSL::Color3     edge_tint;
    float           roughness;
    float           anisotropy;
    float           energy_compensation;            // keyword
};

struct PlasticClosureParams
{
    OSL::Vec3       N;
    OSL::Color3     specular_reflectance;
    float           specular_reflectance_multiplier;
    float           roughness;
    float           ior;
    OSL::Color3     diffuse_reflectance;
    float           diffuse_reflectance_multiplier;
    float           internal_scattering;
};

struct SubsurfaceClosureParams
{
    // Compared with the profile names known to the subsurface conversion; any other name makes the
    // conversion throw.
    OIIO::ustring   profile;
    OSL::Vec3       N;
    OSL::Color3     reflectance;
    OSL::Color3     mean_free_path;
    float           ior;
    float           fresnel_weight;                 // keyword
    // Read for the random-walk profile only; 0 when omitted.
    float           volume_anisotropy;              // keyword
};

struct RandomwalkGlassClosureParams
{
    OSL::Vec3       N;
    OSL::Color3     reflectance;
    OSL::Color3     mean_free_path;
    float           ior;
    float           roughness;
    float           volume_anisotropy;              // keyword
};

struct DebugClosureParams
{
    OIIO::ustring   tag;
};

struct MatteClosureParams
{
    // The matte result is taken from these two members; the weight of the component itself is
    // ignored.
    OSL::Color3     matte_color;
    float           matte_alpha;
};

struct NPRContourClosureParams
{
    OSL::Color3     color;
    float           opacity;
    float           width;
    // The four integer switches of this record count as on for any nonzero value.
    int             object_contours;
    int             material_contours;
    int             occlusion_contours;
    float           occlusion_threshold;
    int             crease_contours;
    // Converted to a cosine when the contour is stored.
    float           crease_angle;                   // in degrees
    // 1 when omitted; the conversion limits it to the range 1 to 4.
    int             quality;                        // keyword
};

}   // namespace renderer
