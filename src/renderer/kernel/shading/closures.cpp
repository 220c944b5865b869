/*
 * Registers the renderer's closures with OSL and turns the closure trees that shaders produce into
 * flat arrays that can be sampled. register_closures() must run before a surface composite is
 * built, because it fills the conversion and mode tables indexed by closure id. Each composite
 * walks a tree, multiplies weights on the way down and stores, for the components it handles, a
 * type, a weight and an input record held in the arena. Surface, emission and subsurface
 * composites also work out the probabilities for picking one closure. Transparency, matte and
 * background are folded straight into a colour or an alpha.
 */
#include "renderer/kernel/shading/closures.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/closureparams.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/modeling/bsdf/ashikhminbrdf.h"
#include "renderer/modeling/bsdf/blinnbrdf.h"
#include "renderer/modeling/bsdf/diffusebtdf.h"
#include "renderer/modeling/bsdf/disneybrdf.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bsdf/glossybrdf.h"
#include "renderer/modeling/bsdf/metalbrdf.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"
#include "renderer/modeling/bsdf/orennayarbrdf.h"
#include "renderer/modeling/bsdf/plasticbrdf.h"
#include "renderer/modeling/bsdf/sheenbrdf.h"
#include "renderer/modeling/bssrdf/dipolebssrdf.h"
#include "renderer/modeling/bssrdf/gaussianbssrdf.h"
#include "renderer/modeling/bssrdf/normalizeddiffusionbssrdf.h"
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"
#include "renderer/modeling/edf/diffuseedf.h"

#include "foundation/math/scalar.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/log/logger.h"

#include <OSL/genclosure.h>
#include <OSL/oslclosure.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    Color3f to_color(const OSL::Color3& c)
    {
        return Color3f(c.x, c.y, c.z);
    }

    Vector3f to_vector(const OSL::Vec3& v)
    {
        return Vector3f(v.x, v.y, v.z);
    }

    // OSL colours are three floats, so spectra begin as RGB here.
    DynamicSpectrum31f to_spectrum(const OSL::Color3& c)
    {
        return DynamicSpectrum31f(to_color(c));
    }

    // Passed, with a false flag, by the conversions whose record has no T member. Being zero, it
    // has no direction of its own.
    const Vector3f NoTangent(0.0f);

    // The unit vector along v, scaled first: v is too long or too short to square in
    // single precision, or has no direction (then false: zero, infinite or NaN). Kept
    // out of line, away from the common case.
    __attribute__((noinline)) bool scaled_unit_direction(const Vector3f& v, Vector3f& direction)
    {
        // An infinite component would turn into NaN when divided by the infinite maximum below.
        if (!(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)))
            return false;

        // Dividing by the largest magnitude brings that component to 1 or -1, so the squared
        // length lies between 1 and 3 and can neither overflow nor vanish. For example (0, 1e-25,
        // 0) becomes (0, 1, 0), although the square of 1e-25 is 0 in single precision.
        const float m = std::max(std::max(std::abs(v.x), std::abs(v.y)), std::abs(v.z));
        // Only the zero vector gets here with a maximum of 0, and it points nowhere.
        if (m == 0.0f)
            return false;

        direction = normalize(v / m);
        return true;
    }

    // The unit vector along v; false when v has no direction. Inlined: it runs for
    // every closure's normal and tangent.
    inline __attribute__((always_inline)) bool unit_direction(const Vector3f& v, Vector3f& direction)
    {
        const float n2 = square_norm(v);
        // The range accepts only squared lengths that are normal, finite floats. A zero or
        // underflowed square, an infinite one and a NaN all fail one of the two comparisons and
        // take the slower path, which sorts out whether a direction exists.
        if (n2 >= std::numeric_limits<float>::min() && n2 <= std::numeric_limits<float>::max())
        {
            direction = v * (1.0f / std::sqrt(n2));
            return true;
        }

        return scaled_unit_direction(v, direction);
    }

    //
    // Parameter lists of the closures.
    //

    OSL::ClosureParam field(const OIIO::TypeDesc type, const std::size_t offset, const std::size_t size, const char* key = nullptr)
    {
        // OSL stores offsets and sizes as int. A null key marks a positional parameter, and a key
        // is the name under which a shader passes a keyword parameter.
        return OSL::ClosureParam{ type, static_cast<int>(offset), key, static_cast<int>(size) };
    }

    // These helpers tie each OSL type to the size of the C++ member that receives it, so that a
    // list entry cannot pair a type with the wrong size. Only the float and int forms accept a
    // keyword name, as no vector, colour or string is a keyword here.
    OSL::ClosureParam vector_field(const std::size_t offset)    { return field(OIIO::TypeVector, offset, sizeof(OSL::Vec3)); }
    OSL::ClosureParam color_field(const std::size_t offset)     { return field(OIIO::TypeColor, offset, sizeof(OSL::Color3)); }
    OSL::ClosureParam float_field(const std::size_t offset, const char* key = nullptr) { return field(OIIO::TypeFloat, offset, sizeof(float), key); }
    OSL::ClosureParam int_field(const std::size_t offset, const char* key = nullptr)   { return field(OIIO::TypeInt, offset, sizeof(int), key); }
    OSL::ClosureParam string_field(const std::size_t offset)    { return field(OIIO::TypeString, offset, sizeof(OIIO::ustring)); }

    // The list of the record's fields, closed by its size and alignment.
    template <typename Params>
    std::vector<OSL::ClosureParam> params_of(std::vector<OSL::ClosureParam> fields)
    {
        // The entry with an empty type ends the list. It reuses the offset slot for the size of
        // the record and the size slot for its alignment, so it has to come last.
        fields.push_back(field(OIIO::TypeDesc(), sizeof(Params), alignof(Params)));
        return fields;
    }

    // A closure without parameters has a record of one byte.
    std::vector<OSL::ClosureParam> no_params()
    {
        return { field(OIIO::TypeDesc(), 1, 1) };
    }

    // Builds the helper's name from the kind, so float with the member roughness calls
    // float_field() with the offset of roughness. An optional fourth argument is the keyword; the
    // ## before __VA_ARGS__ drops the comma when there is none. The kind must match the type of
    // the member, which the macro does not check.
    #define LW_FIELD(kind, Params, member, ...) kind##_field(offsetof(Params, member), ##__VA_ARGS__)

    //
    // Defaults of keyword parameters, set before the shader fills the record.
    //

    template <typename Params>
    void prepare_zero(OSL::RendererServices*, int, void* data)
    {
        // An omitted keyword parameter is never written by the shader, so it must hold its default
        // beforehand; here that is 0 for the whole record.
        std::memset(data, 0, sizeof(Params));
    }

    template <typename Params>
    void prepare_fresnel_weight(OSL::RendererServices*, int, void* data)
    {
        // Zeroes first and sets the exception after; in the other order the weight of 1 would be
        // wiped out. Used for records that have a fresnel_weight member.
        std::memset(data, 0, sizeof(Params));
        static_cast<Params*>(data)->fresnel_weight = 1.0f;
    }

    void prepare_npr_contour(OSL::RendererServices*, int, void* data)
    {
        // Same order as above: the record is cleared, then the quality keyword gets its default of
        // 1.
        std::memset(data, 0, sizeof(NPRContourClosureParams));
        static_cast<NPRContourClosureParams*>(data)->quality = 1;
    }

    //
    // Conversions of BSDF closures into the input records of their models.
    //

    typedef void (*ConvertClosureFun)(
        CompositeSurfaceClosure&        composite,
        const Basis3f&                  shading_basis,
        const void*                     osl_params,
        const Color3f&                  weight,
        Arena&                          arena);

    typedef int (*GetModesFun)();

    // Fills the table entries of ids that have no BSDF conversion, so that the surface composite
    // can call through the table without testing for null.
    void convert_nothing(CompositeSurfaceClosure&, const Basis3f&, const void*, const Color3f&, Arena&)
    {
    }

    // Like the other BSDF conversions, this adds a closure under a model's id and then fills the
    // record that add_closure() returns. The record belongs to the arena, so the conversion
    // neither keeps nor frees it. The reflectances go into the record, while the weight gathered
    // from the tree is stored with the composite.
    void convert_ashikhmin_shirley(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const AshikhminShirleyClosureParams*>(osl_params);
        auto* values = composite.add_closure<AshikhminBRDFInputValues>(
            AshikhminShirleyID, basis, weight, to_vector(p->N), true, to_vector(p->T), arena);
        values->m_diffuse_reflectance = to_spectrum(p->diffuse_reflectance);
        values->m_diffuse_reflectance_multiplier = 1.0f;
        values->m_glossy_reflectance = to_spectrum(p->glossy_reflectance);
        values->m_glossy_reflectance_multiplier = 1.0f;
        // The floor keeps both exponents positive for a shader that passes 0 or a negative value;
        // there is no upper limit.
        values->m_shininess_u = std::max(p->exponent_u, 0.01f);
        values->m_shininess_v = std::max(p->exponent_v, 0.01f);
        values->m_fresnel_multiplier = p->fresnel_multiplier;
    }

    void convert_blinn(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const BlinnClosureParams*>(osl_params);
        auto* values = composite.add_closure<BlinnBRDFInputValues>(
            BlinnID, basis, weight, to_vector(p->N), false, NoTangent, arena);
        // Both values are held at 0.001 or above, so an exponent or index of refraction of 0 does
        // not reach the model.
        values->m_exponent = std::max(p->exponent, 0.001f);
        values->m_ior = std::max(p->ior, 0.001f);
    }

    // Lambertian reflection is the Oren-Nayar model without roughness.
    void convert_diffuse(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const DiffuseClosureParams*>(osl_params);
        auto* values = composite.add_closure<OrenNayarBRDFInputValues>(
            OrenNayarID, basis, weight, to_vector(p->N), false, NoTangent, arena);
        // The record is shared with convert_oren_nayar(). Reflectance is white here because the
        // closure has no colour parameter; its colour arrives entirely through the weight.
        values->m_reflectance.set(1.0f);
        values->m_reflectance_multiplier = 1.0f;
        values->m_roughness = 0.0f;
    }

    void convert_disney(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const DisneyClosureParams*>(osl_params);
        auto* values = composite.add_closure<DisneyBRDFInputValues>(
            DisneyID, basis, weight, to_vector(p->N), true, to_vector(p->T), arena);
        values->m_base_color = to_spectrum(p->base_color);
        // Most parameters are fractions and are cut to [0, 1]. Anisotropy is signed, so 1.7
        // becomes 1 and -3 becomes -1. Specular and clearcoat may exceed 1, and roughness and
        // clearcoat gloss are kept at 0.0001 or more.
        values->m_subsurface = saturate(p->subsurface);
        values->m_metallic = saturate(p->metallic);
        values->m_specular = std::max(p->specular, 0.0f);
        values->m_specular_tint = saturate(p->specular_tint);
        values->m_anisotropic = clamp(p->anisotropic, -1.0f, 1.0f);
        values->m_roughness = clamp(p->roughness, 0.0001f, 1.0f);
        values->m_sheen = saturate(p->sheen);
        values->m_sheen_tint = saturate(p->sheen_tint);
        values->m_clearcoat = std::max(p->clearcoat, 0.0f);
        values->m_clearcoat_gloss = clamp(p->clearcoat_gloss, 0.0001f, 1.0f);
    }

    void convert_oren_nayar(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const OrenNayarClosureParams*>(osl_params);
        auto* values = composite.add_closure<OrenNayarBRDFInputValues>(
            OrenNayarID, basis, weight, to_vector(p->N), false, NoTangent, arena);
        values->m_reflectance = to_spectrum(p->reflectance);
        values->m_reflectance_multiplier = 1.0f;
        values->m_roughness = std::max(p->roughness, 0.0f);

        // The reflectance is a colour of its own: it weighs in the choice.
        const std::size_t index = composite.get_closure_count() - 1;
        // The closure just added is the last one, hence count - 1 above. A scalar weight of 0.5
        // and a reflectance of luminance 0.4 leave 0.2, so dark closures are picked less often.
        // The spectral weight is untouched, as the reflectance is already in the input record.
        composite.set_closure_scalar_weight(
            index, composite.get_closure_scalar_weight(index) * luminance(to_color(p->reflectance)));
    }

    // A Phong lobe is the Ashikhmin-Shirley model with white reflectances.
    void convert_phong(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const PhongClosureParams*>(osl_params);
        auto* values = composite.add_closure<AshikhminBRDFInputValues>(
            AshikhminShirleyID, basis, weight, to_vector(p->N), false, NoTangent, arena);
        values->m_diffuse_reflectance.set(1.0f);
        values->m_diffuse_reflectance_multiplier = 1.0f;
        values->m_glossy_reflectance.set(1.0f);
        values->m_glossy_reflectance_multiplier = 1.0f;
        values->m_fresnel_multiplier = 1.0f;
        // The same exponent in both directions makes the highlight round, which is why no tangent
        // is needed.
        values->m_shininess_u = values->m_shininess_v = std::max(p->exponent, 0.01f);
    }

    // A mirror is the glossy model without roughness; its Fresnel weight stays 0.
    void convert_reflection(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const ReflectionClosureParams*>(osl_params);
        auto* values = composite.add_closure<GlossyBRDFInputValues>(
            GlossyID, basis, weight, to_vector(p->N), false, NoTangent, arena);
        // White reflectance leaves the colour to the weight. The closure is added under GlossyID,
        // so at evaluation time it is handled as a glossy closure and not under its own id.
        values->m_reflectance.set(1.0f);
        values->m_reflectance_multiplier = 1.0f;
        values->m_roughness = 0.0f;
        values->m_anisotropy = 0.0f;
        values->m_ior = std::max(p->ior, 0.001f);
        values->m_energy_compensation = 0.0f;
    }

    void convert_sheen(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const SheenClosureParams*>(osl_params);
        auto* values = composite.add_closure<SheenBRDFInputValues>(
            SheenID, basis, weight, to_vector(p->N), false, NoTangent, arena);
        // White, since the closure has only a normal: the shader tints it through the weight.
        values->m_reflectance.set(1.0f);
        values->m_reflectance_multiplier = 1.0f;
    }

    void convert_translucent(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const TranslucentClosureParams*>(osl_params);
        auto* values = composite.add_closure<DiffuseBTDFInputValues>(
            TranslucentID, basis, weight, to_vector(p->N), false, NoTangent, arena);
        // The transmission counterpart of the diffuse closure: full transmittance in the record,
        // colour in the weight.
        values->m_transmittance.set(1.0f);
        values->m_transmittance_multiplier = 1.0f;
    }

    void convert_glass(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const GlassClosureParams*>(osl_params);
        auto* values = composite.add_closure<GlassBSDFInputValues>(
            GlassID, basis, weight, to_vector(p->N), true, to_vector(p->T), arena);
        values->m_surface_transmittance = to_spectrum(p->surface_transmittance);
        values->m_surface_transmittance_multiplier = 1.0f;
        values->m_reflection_tint = to_spectrum(p->reflection_tint);
        values->m_refraction_tint = to_spectrum(p->refraction_tint);
        // Roughness has a small positive floor and no upper limit here, and anisotropy is signed.
        // The floor on the index of refraction also matters below, where the limited value is
        // recorded.
        values->m_roughness = std::max(p->roughness, 0.0001f);
        values->m_anisotropy = clamp(p->anisotropy, -1.0f, 1.0f);
        values->m_ior = std::max(p->ior, 0.001f);
        values->m_volume_transmittance = to_spectrum(p->volume_transmittance);
        values->m_volume_transmittance_distance = p->volume_transmittance_distance;
        values->m_energy_compensation = saturate(p->energy_compensation);

        // Remembers this index and its weight for choose_ior(). The value is read back from the
        // record so that both places hold the limited one. Within the surface conversions, glass
        // is the one that does this.
        composite.add_ior(weight, values->m_ior);
    }

    // The hemispherical average of the dielectric Fresnel reflectance (a polynomial fit).
    float average_dielectric_fresnel(const float ior)
    {
        // Two fits, one on each side of 1. An index of 1 takes the second branch and gives exactly
        // 0, as matched media reflect nothing; 1.5 gives 0.5 / 5.5867, about 0.09.
        return ior < 1.0f
            ? 0.997118f + 0.1014f * ior - 0.965241f * ior * ior - 0.130607f * ior * ior * ior
            : (ior - 1.0f) / (4.08567f + 1.00071f * ior);
    }

    void convert_glossy(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const GlossyClosureParams*>(osl_params);
        auto* values = composite.add_closure<GlossyBRDFInputValues>(
            GlossyID, basis, weight, to_vector(p->N), true, to_vector(p->T), arena);
        // The record is white and the shader's colour stays in the weight, which is why the choice
        // below starts from the luminance of the weight.
        values->m_reflectance.set(1.0f);
        values->m_reflectance_multiplier = 1.0f;
        values->m_roughness = saturate(p->roughness);
        values->m_anisotropy = clamp(p->anisotropy, -1.0f, 1.0f);
        values->m_ior = std::max(p->ior, 0.001f);
        values->m_energy_compensation = saturate(p->energy_compensation);
        values->m_fresnel_weight = saturate(p->fresnel_weight);

        // Chosen in proportion to what the lobe reflects on average.
        const float fresnel_weight = values->m_fresnel_weight;
        // Replaces the scalar weight. The last factor blends between no Fresnel term and the
        // average one: with an index of 1.5 it is 1 for a Fresnel weight of 0, about 0.54 for 0.5
        // and about 0.09 for 1. Without it a faint dielectric coat would be sampled as often as a
        // strong lobe. It must use the limited values from the record, not the raw parameters.
        composite.set_closure_scalar_weight(
            composite.get_closure_count() - 1,
            luminance(weight) *
            get_average_albedo(values->m_roughness) *
            ((1.0f - fresnel_weight) + fresnel_weight * average_dielectric_fresnel(values->m_ior)));
    }

    void convert_metal(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const MetalClosureParams*>(osl_params);
        auto* values = composite.add_closure<MetalBRDFInputValues>(
            MetalID, basis, weight, to_vector(p->N), true, to_vector(p->T), arena);
        // Reflectance at normal incidence and the edge tint describe the metal's colour, so there
        // is no index of refraction to limit. A roughness of 0 is kept as it is.
        values->m_normal_reflectance = to_spectrum(p->normal_reflectance);
        values->m_edge_tint = to_spectrum(p->edge_tint);
        values->m_reflectance_multiplier = 1.0f;
        values->m_roughness = std::max(p->roughness, 0.0f);
        values->m_anisotropy = clamp(p->anisotropy, -1.0f, 1.0f);
        values->m_energy_compensation = saturate(p->energy_compensation);
    }

    void convert_plastic(
        CompositeSurfaceClosure& composite, const Basis3f& basis, const void* osl_params, const Color3f& weight, Arena& arena)
    {
        const auto* p = static_cast<const PlasticClosureParams*>(osl_params);
        auto* values = composite.add_closure<PlasticBRDFInputValues>(
            PlasticID, basis, weight, to_vector(p->N), false, NoTangent, arena);
        values->m_specular_reflectance = to_spectrum(p->specular_reflectance);
        // Multipliers and internal scattering are only kept from going negative. Roughness is held
        // between 0.0001 and 1, and the index of refraction at 0.001 or more.
        values->m_specular_reflectance_multiplier = std::max(p->specular_reflectance_multiplier, 0.0f);
        values->m_roughness = clamp(p->roughness, 0.0001f, 1.0f);
        values->m_ior = std::max(p->ior, 0.001f);
        values->m_diffuse_reflectance = to_spectrum(p->diffuse_reflectance);
        values->m_diffuse_reflectance_multiplier = std::max(p->diffuse_reflectance_multiplier, 0.0f);
        values->m_internal_scattering = std::max(p->internal_scattering, 0.0f);
    }

    // Calls visit(component, accumulated weight) for every component of the tree, depth
    // first, first operand first.
    template <typename Visit>
    void walk_closure_tree(const OSL::ClosureColor* closure, const Color3f& weight, const Visit& visit)
    {
        // A null closure is an empty branch and contributes nothing; shaders that return no
        // closure arrive here as well.
        if (closure == nullptr)
            return;

        switch (closure->id)
        {
          case OSL::ClosureColor::MUL:
            {
                // The factor goes down with the recursion instead of being applied on the way
                // back, so the visitor receives the final weight: a factor of 0.5 above a
                // component of weight 0.8 gives 0.4.
                const auto* mul = static_cast<const OSL::ClosureMul*>(closure);
                walk_closure_tree(mul->closure, weight * to_color(mul->weight), visit);
            }
            break;

          case OSL::ClosureColor::ADD:
            {
                // Both operands inherit the same weight. Visiting the first one first fixes the
                // order in which closures receive their indices in a composite.
                const auto* add = static_cast<const OSL::ClosureAdd*>(closure);
                walk_closure_tree(add->closureA, weight, visit);
                walk_closure_tree(add->closureB, weight, visit);
            }
            break;

          default:
            {
                // Every id other than MUL and ADD is a component, a leaf of the tree that carries
                // its own weight and parameter data.
                const auto* component = static_cast<const OSL::ClosureComponent*>(closure);
                visit(*component, weight * to_color(component->w));
            }
            break;
        }
    }

    // The first of the n entries whose running sum exceeds s, else the last.
    std::size_t choose_by_running_sum(const float s, const std::size_t n, const float pdfs[])
    {
        // With n = 0 the fallback below would wrap around, so callers must have at least one
        // entry.
        assert(n > 0);

        float cdf = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
        {
            cdf += pdfs[i];
            // For pdfs 0.2, 0.5, 0.3 and s = 0.6 the sums are 0.2 and 0.7, which picks entry 1.
            // The comparison is strict, so a leading entry of probability 0 is passed over even
            // when s is 0.
            if (s < cdf)
                return i;
        }

        // Reached when rounding leaves the total slightly below 1 and s falls into the gap.
        return n - 1;
    }

    //
    // Conversions of subsurface closures into the input records of their models.
    //

    const OIIO::ustring BetterDipoleProfile("better_dipole");
    // Interned once at start-up. Two ustrings with equal text share one handle, so the tests in
    // convert_subsurface() compare handles and not characters.
    const OIIO::ustring StandardDipoleProfile("standard_dipole");
    const OIIO::ustring DirectionalDipoleProfile("directional_dipole");
    const OIIO::ustring NormalizedDiffusionProfile("normalized_diffusion");
    const OIIO::ustring GaussianProfile("gaussian");
    const OIIO::ustring RandomwalkProfile("randomwalk");

    // Adds a closure of that model and fills the inputs that every subsurface model has.
    template <typename InputValues>
    InputValues* add_subsurface_closure(
        CompositeClosure&       composite,
        const ClosureID         id,
        const Basis3f&          basis,
        const Color3f&          weight,
        const OSL::Vec3&        normal,
        const OSL::Color3&      reflectance,
        const OSL::Color3&      mfp,
        const float             ior,
        const float             fresnel_weight,
        Arena&                  arena)
    {
        // The subsurface models take their frame from the normal alone, so no tangent is passed.
        // The multipliers and the weight in the record are 1, because the tree's weight is given
        // to the composite and must not count twice.
        auto* values = composite.add_closure<InputValues>(id, basis, weight, to_vector(normal), false, NoTangent, arena);
        values->m_weight = 1.0f;
        values->m_reflectance = to_spectrum(reflectance);
        values->m_reflectance_multiplier = 1.0f;
        values->m_mfp = to_spectrum(mfp);
        values->m_mfp_multiplier = 1.0f;
        values->m_ior = ior;
        values->m_fresnel_weight = saturate(fresnel_weight);
        return values;
    }

    template <typename InputValues>
    InputValues* add_profile_closure(
        CompositeClosure& composite, const ClosureID id, const Basis3f& basis, const SubsurfaceClosureParams& p, const Color3f& weight, Arena& arena)
    {
        // Unpacks the parameters that the named profiles share; the random-walk profile has one
        // more, which its caller fills in afterwards.
        return
            add_subsurface_closure<InputValues>(
                composite, id, basis, weight, p.N, p.reflectance, p.mean_free_path, p.ior, p.fresnel_weight, arena);
    }

    void convert_subsurface(
        CompositeClosure& composite, const Basis3f& basis, const SubsurfaceClosureParams& p, const Color3f& weight, Arena& arena)
    {
        // The profile name selects both the id, which tells the models apart later, and the type
        // of the input record. The three dipole variants share one record type and differ only in
        // their id, so a new profile needs an agreeing pair.
        if (p.profile == BetterDipoleProfile)
            add_profile_closure<DipoleBSSRDFInputValues>(composite, SubsurfaceBetterDipoleID, basis, p, weight, arena);
        else if (p.profile == StandardDipoleProfile)
            add_profile_closure<DipoleBSSRDFInputValues>(composite, SubsurfaceStandardDipoleID, basis, p, weight, arena);
        else if (p.profile == DirectionalDipoleProfile)
            add_profile_closure<DipoleBSSRDFInputValues>(composite, SubsurfaceDirectionalDipoleID, basis, p, weight, arena);
        else if (p.profile == NormalizedDiffusionProfile)
            add_profile_closure<NormalizedDiffusionBSSRDFInputValues>(composite, SubsurfaceNormalizedDiffusionID, basis, p, weight, arena);
        else if (p.profile == GaussianProfile)
            add_profile_closure<GaussianBSSRDFInputValues>(composite, SubsurfaceGaussianID, basis, p, weight, arena);
        else if (p.profile == RandomwalkProfile)
        {
            auto* values = add_profile_closure<RandomwalkBSSRDFInputValues>(composite, SubsurfaceRandomwalkID, basis, p, weight, arena);
            // Held strictly inside -1 and 1, so that the two extremes never reach the model: a
            // shader value of 1 becomes 0.999.
            values->m_volume_anisotropy = clamp(p.volume_anisotropy, -0.999f, 0.999f);
        }
        else
        {
            // A misspelt name ends the conversion with an exception that quotes it, instead of
            // dropping the closure silently. Nothing has been added to the composite at this
            // point.
            const std::string message = std::string("unknown subsurface profile: ") + p.profile.c_str();
            throw ExceptionOSLRuntimeError(message.c_str());
        }
    }

    void convert_randomwalk_glass(
        CompositeClosure& composite, const Basis3f& basis, const RandomwalkGlassClosureParams& p, const Color3f& weight, Arena& arena)
    {
        // Uses the record of the random-walk profile under an id of its own. The closure has no
        // Fresnel parameter, so the full weight of 1 is passed; roughness is the input that the
        // plain profile does not set.
        auto* values =
            add_subsurface_closure<RandomwalkBSSRDFInputValues>(
                composite, RandomwalkGlassID, basis, weight, p.N, p.reflectance, p.mean_free_path, p.ior, 1.0f, arena);
        values->m_volume_anisotropy = clamp(p.volume_anisotropy, -0.999f, 0.999f);
        values->m_surface_roughness = clamp(p.roughness, 0.0001f, 1.0f);
    }

    // The conversion and the scattering modes of every id; ids of no BSDF convert to
    // nothing and scatter in no mode.
    ConvertClosureFun g_closure_convert_funs[NumClosuresIDs];
    // Both tables are written by register_closures() and read without a lock afterwards, so
    // registration has to be finished before threads start shading.
    int g_closure_modes[NumClosuresIDs];

    // One closure as registered: its name, id, parameter list and default-setting
    // function, and for a BSDF its conversion and modes.
    struct ClosureDefinition
    {
        const char*                     m_name;
        ClosureID                       m_id;
        std::vector<OSL::ClosureParam>  m_params;
        OSL::PrepareClosureFunc         m_prepare;
        // Null for closures that the surface composite does not handle; emission, subsurface and
        // contour closures, for instance, are read by composites of their own.
        ConvertClosureFun               m_convert;
        int                             m_modes;
    };

    // In registration order.
    const std::vector<ClosureDefinition>& closure_definitions()
    {
        const int Diffuse = ScatteringMode::Diffuse;
        const int Glossy = ScatteringMode::Glossy;
        const int Specular = ScatteringMode::Specular;

        // Built on the first call and kept until the program ends, so the parameter arrays and
        // names handed out for registration stay valid. Each entry must list its record's members
        // in the order in which shaders pass them. Records with keyword members also need a
        // prepare function, or an omitted keyword would have no defined value.
        static const std::vector<ClosureDefinition> definitions =
        {
            {
                "lw_ashikhmin_shirley", AshikhminShirleyID,
                params_of<AshikhminShirleyClosureParams>({
                    LW_FIELD(vector, AshikhminShirleyClosureParams, N),
                    LW_FIELD(vector, AshikhminShirleyClosureParams, T),
                    LW_FIELD(color, AshikhminShirleyClosureParams, diffuse_reflectance),
                    LW_FIELD(color, AshikhminShirleyClosureParams, glossy_reflectance),
                    LW_FIELD(float, AshikhminShirleyClosureParams, exponent_u),
                    LW_FIELD(float, AshikhminShirleyClosureParams, exponent_v),
                    LW_FIELD(float, AshikhminShirleyClosureParams, fresnel_multiplier) }),
                nullptr, convert_ashikhmin_shirley, Diffuse | Glossy
            },
            { "background", BackgroundID, no_params(), nullptr, nullptr, 0 },
            {
                "lw_blinn", BlinnID,
                params_of<BlinnClosureParams>({
                    LW_FIELD(vector, BlinnClosureParams, N),
                    LW_FIELD(float, BlinnClosureParams, exponent),
                    LW_FIELD(float, BlinnClosureParams, ior) }),
                nullptr, convert_blinn, Glossy
            },
            {
                "debug", DebugID,
                params_of<DebugClosureParams>({ LW_FIELD(string, DebugClosureParams, tag) }),
                nullptr, nullptr, 0
            },
            {
                "diffuse", DiffuseID,
                params_of<DiffuseClosureParams>({ LW_FIELD(vector, DiffuseClosureParams, N) }),
                nullptr, convert_diffuse, Diffuse
            },
            {
                "lw_disney", DisneyID,
                params_of<DisneyClosureParams>({
                    LW_FIELD(vector, DisneyClosureParams, N),
                    LW_FIELD(vector, DisneyClosureParams, T),
                    LW_FIELD(color, DisneyClosureParams, base_color),
                    LW_FIELD(float, DisneyClosureParams, subsurface),
                    LW_FIELD(float, DisneyClosureParams, metallic),
                    LW_FIELD(float, DisneyClosureParams, specular),
                    LW_FIELD(float, DisneyClosureParams, specular_tint),
                    LW_FIELD(float, DisneyClosureParams, anisotropic),
                    LW_FIELD(float, DisneyClosureParams, roughness),
                    LW_FIELD(float, DisneyClosureParams, sheen),
                    LW_FIELD(float, DisneyClosureParams, sheen_tint),
                    LW_FIELD(float, DisneyClosureParams, clearcoat),
                    LW_FIELD(float, DisneyClosureParams, clearcoat_gloss) }),
                nullptr, convert_disney, Diffuse | Glossy
            },
            { "emission", EmissionID, no_params(), nullptr, nullptr, 0 },
            {
                "lw_glass", GlassID,
                params_of<GlassClosureParams>({
                    LW_FIELD(vector, GlassClosureParams, N),
                    LW_FIELD(vector, GlassClosureParams, T),
                    LW_FIELD(color, GlassClosureParams, surface_transmittance),
                    LW_FIELD(color, GlassClosureParams, reflection_tint),
                    LW_FIELD(color, GlassClosureParams, refraction_tint),
                    LW_FIELD(float, GlassClosureParams, roughness),
                    LW_FIELD(float, GlassClosureParams, anisotropy),
                    LW_FIELD(float, GlassClosureParams, ior),
                    LW_FIELD(color, GlassClosureParams, volume_transmittance),
                    LW_FIELD(float, GlassClosureParams, volume_transmittance_distance),
                    LW_FIELD(float, GlassClosureParams, energy_compensation, "energy_compensation") }),
                prepare_zero<GlassClosureParams>, convert_glass, Glossy | Specular
            },
            {
                "lw_glossy", GlossyID,
                params_of<GlossyClosureParams>({
                    LW_FIELD(vector, GlossyClosureParams, N),
                    LW_FIELD(vector, GlossyClosureParams, T),
                    LW_FIELD(float, GlossyClosureParams, roughness),
                    LW_FIELD(float, GlossyClosureParams, anisotropy),
                    LW_FIELD(float, GlossyClosureParams, ior),
                    LW_FIELD(float, GlossyClosureParams, energy_compensation, "energy_compensation"),
                    LW_FIELD(float, GlossyClosureParams, fresnel_weight, "fresnel_weight") }),
                prepare_fresnel_weight<GlossyClosureParams>, convert_glossy, Glossy | Specular
            },
            { "holdout", HoldoutID, no_params(), nullptr, nullptr, 0 },
            {
                "lw_matte", MatteID,
                params_of<MatteClosureParams>({
                    LW_FIELD(color, MatteClosureParams, matte_color),
                    LW_FIELD(float, MatteClosureParams, matte_alpha) }),
                nullptr, nullptr, 0
            },
            {
                "lw_metal", MetalID,
                params_of<MetalClosureParams>({
                    LW_FIELD(vector, MetalClosureParams, N),
                    LW_FIELD(vector, MetalClosureParams, T),
                    LW_FIELD(color, MetalClosureParams, normal_reflectance),
                    LW_FIELD(color, MetalClosureParams, edge_tint),
                    LW_FIELD(float, MetalClosureParams, roughness),
                    LW_FIELD(float, MetalClosureParams, anisotropy),
                    LW_FIELD(float, MetalClosureParams, energy_compensation, "energy_compensation") }),
                prepare_zero<MetalClosureParams>, convert_metal, Glossy | Specular
            },
            {
                "lw_npr_contour", NPRContourID,
                params_of<NPRContourClosureParams>({
                    LW_FIELD(color, NPRContourClosureParams, color),
                    LW_FIELD(float, NPRContourClosureParams, opacity),
                    LW_FIELD(float, NPRContourClosureParams, width),
                    LW_FIELD(int, NPRContourClosureParams, object_contours),
                    LW_FIELD(int, NPRContourClosureParams, material_contours),
                    LW_FIELD(int, NPRContourClosureParams, occlusion_contours),
                    LW_FIELD(float, NPRContourClosureParams, occlusion_threshold),
                    LW_FIELD(int, NPRContourClosureParams, crease_contours),
                    LW_FIELD(float, NPRContourClosureParams, crease_angle),
                    LW_FIELD(int, NPRContourClosureParams, quality, "quality") }),
                prepare_npr_contour, nullptr, 0
            },
            { "lw_npr_shading", NPRShadingID, no_params(), nullptr, nullptr, 0 },
            {
                "lw_oren_nayar", OrenNayarID,
                params_of<OrenNayarClosureParams>({
                    LW_FIELD(color, OrenNayarClosureParams, reflectance),
                    LW_FIELD(vector, OrenNayarClosureParams, N),
                    LW_FIELD(float, OrenNayarClosureParams, roughness) }),
                nullptr, convert_oren_nayar, Diffuse
            },
            {
                "phong", PhongID,
                params_of<PhongClosureParams>({
                    LW_FIELD(vector, PhongClosureParams, N),
                    LW_FIELD(float, PhongClosureParams, exponent) }),
                nullptr, convert_phong, Glossy
            },
            {
                "lw_plastic", PlasticID,
                params_of<PlasticClosureParams>({
                    LW_FIELD(vector, PlasticClosureParams, N),
                    LW_FIELD(color, PlasticClosureParams, specular_reflectance),
                    LW_FIELD(float, PlasticClosureParams, specular_reflectance_multiplier),
                    LW_FIELD(float, PlasticClosureParams, roughness),
                    LW_FIELD(float, PlasticClosureParams, ior),
                    LW_FIELD(color, PlasticClosureParams, diffuse_reflectance),
                    LW_FIELD(float, PlasticClosureParams, diffuse_reflectance_multiplier),
                    LW_FIELD(float, PlasticClosureParams, internal_scattering) }),
                nullptr, convert_plastic, Diffuse | Glossy | Specular
            },
            {
                "lw_randomwalk_glass", RandomwalkGlassID,
                params_of<RandomwalkGlassClosureParams>({
                    LW_FIELD(vector, RandomwalkGlassClosureParams, N),
                    LW_FIELD(color, RandomwalkGlassClosureParams, reflectance),
                    LW_FIELD(color, RandomwalkGlassClosureParams, mean_free_path),
                    LW_FIELD(float, RandomwalkGlassClosureParams, ior),
                    LW_FIELD(float, RandomwalkGlassClosureParams, roughness),
                    LW_FIELD(float, RandomwalkGlassClosureParams, volume_anisotropy, "volume_anisotropy") }),
                prepare_zero<RandomwalkGlassClosureParams>, nullptr, 0
            },
            {
                "reflection", ReflectionID,
                params_of<ReflectionClosureParams>({
                    LW_FIELD(vector, ReflectionClosureParams, N),
                    LW_FIELD(float, ReflectionClosureParams, ior) }),
                nullptr, convert_reflection, Specular
            },
            {
                // Glossy, as the sheen BRDF that it converts to scatters: a closure's modes
                // are its model's, or requests of a mode would choose a closure that gives
                // nothing and miss one that gives something.
                "lw_sheen", SheenID,
                params_of<SheenClosureParams>({ LW_FIELD(vector, SheenClosureParams, N) }),
                nullptr, convert_sheen, Glossy
            },
            {
                "lw_subsurface", SubsurfaceID,
                params_of<SubsurfaceClosureParams>({
                    LW_FIELD(string, SubsurfaceClosureParams, profile),
                    LW_FIELD(vector, SubsurfaceClosureParams, N),
                    LW_FIELD(color, SubsurfaceClosureParams, reflectance),
                    LW_FIELD(color, SubsurfaceClosureParams, mean_free_path),
                    LW_FIELD(float, SubsurfaceClosureParams, ior),
                    LW_FIELD(float, SubsurfaceClosureParams, fresnel_weight, "fresnel_weight"),
                    LW_FIELD(float, SubsurfaceClosureParams, volume_anisotropy, "volume_anisotropy") }),
                prepare_fresnel_weight<SubsurfaceClosureParams>, nullptr, 0
            },
            {
                "translucent", TranslucentID,
                params_of<TranslucentClosureParams>({ LW_FIELD(vector, TranslucentClosureParams, N) }),
                nullptr, convert_translucent, Diffuse
            },
            { "transparent", TransparentID, no_params(), nullptr, nullptr, 0 }
        };

        return definitions;
    }

    #undef LW_FIELD

    // Sums add, products scale by their multiplier, components of the id give their
    // weight and all others black.
    Color3f closure_tree_value(const OSL::ClosureColor* closure, const int id)
    {
        // An empty tree gives black, which adds nothing to a sum and makes the callers' results
        // those of a missing closure.
        if (closure == nullptr)
            return Color3f(0.0f);

        switch (closure->id)
        {
          case OSL::ClosureColor::MUL:
            {
                const OSL::ClosureMul* mul = static_cast<const OSL::ClosureMul*>(closure);
                // Unlike walk_closure_tree(), the factor is applied on the way back, as the result
                // is one colour and no component has to be reported.
                return to_color(mul->weight) * closure_tree_value(mul->closure, id);
            }

          case OSL::ClosureColor::ADD:
            {
                const OSL::ClosureAdd* add = static_cast<const OSL::ClosureAdd*>(closure);
                return closure_tree_value(add->closureA, id) + closure_tree_value(add->closureB, id);
            }

          default:
            {
                const OSL::ClosureComponent* component = static_cast<const OSL::ClosureComponent*>(closure);
                // Asked for transparency, 0.5 * (0.6 transparent + 0.9 diffuse) gives 0.5 * (0.6 +
                // 0) = 0.3 per channel.
                return closure->id == id ? Color3f(component->w.x, component->w.y, component->w.z) : Color3f(0.0f);
            }
        }
    }
}

void register_closures(OSLShadingSystem& shading_system)
{
    // Every slot gets a valid default before the loop replaces some of them. Doing this after the
    // loop would erase the conversions; leaving it out would leave null function pointers behind
    // for the ids without a BSDF.
    std::fill(g_closure_convert_funs, g_closure_convert_funs + NumClosuresIDs, convert_nothing);
    std::fill(g_closure_modes, g_closure_modes + NumClosuresIDs, 0);

    for (const ClosureDefinition& definition : closure_definitions())
    {
        shading_system.register_closure(
            definition.m_name,
            definition.m_id,
            definition.m_params.data(),
            definition.m_prepare,
            nullptr);

        // Ids skipped here keep convert_nothing and mode 0, so such components in a surface tree
        // are passed over without being an error.
        if (definition.m_convert != nullptr)
        {
            g_closure_convert_funs[definition.m_id] = definition.m_convert;
            g_closure_modes[definition.m_id] = definition.m_modes;
        }

        LOG_DEBUG(global_logger(), "registered osl closure %s.", definition.m_name);
    }
}

int get_closure_scattering_modes(const ClosureID id)
{
    // The id indexes the table directly and must lie below NumClosuresIDs. Until registration has
    // run, the result is 0 for every id.
    return g_closure_modes[id];
}


//
// CompositeClosure class implementation.
//

CompositeClosure::CompositeClosure()
  : m_closure_count(0)
{
}

// Fills the next slot but does not count it. allocate_input_values() completes the closure by
// storing its record and raising the count, so the two must be called in turn, with the index
// returned here.
std::size_t CompositeClosure::append(const ClosureID closure_type, const Color3f& weight)
{
    // The arrays have a fixed size, so one closure too many raises an exception instead of writing
    // past their end.
    if (m_closure_count == MaxClosures)
        throw ExceptionOSLRuntimeError("maximum number of closures in osl shader group exceeded");

    const std::size_t index = m_closure_count;
    m_closure_types[index] = closure_type;
    m_weights[index] = DynamicSpectrum31f(weight);
    return index;
}

void* CompositeClosure::allocate_input_values(const std::size_t index, const std::size_t size, Arena& arena)
{
    void* values = arena.allocate(size);
    // Cleared so that any input a conversion leaves unset reads as 0. The conversions rely on this
    // kind of default, for example for the Fresnel weight of a mirror.
    std::memset(values, 0, size);
    m_input_values[index] = values;
    // Raised last, once the slot has its type, weight and record. With three closures stored, the
    // new one takes index 3 and the count becomes 4.
    ++m_closure_count;
    // The memory stays with the arena: a composite must not be used after the arena has been
    // cleared, and it has nothing to free itself.
    return values;
}

// Builds a right-angled frame around the closure's own normal. A normal without direction leaves
// the point's frame in force; an unusable tangent only moves on to the next candidate, so a frame
// is returned in every case.
Basis3f compute_closure_shading_basis(
    const Basis3f&      original_shading_basis,
    const Vector3f&     normal,
    const bool          has_tangent,
    const Vector3f&     tangent)
{
    Vector3f n;
    if (!unit_direction(normal, n))
        return original_shading_basis;

    // The second tangent, across the unit tangent t and n; false when t is along n to
    // within rounding.
    Vector3f v;
    const auto across = [&n, &v](const Vector3f& t)
    {
        // For unit vectors the squared length of the cross product is the squared sine of their
        // angle, so the limit of 1e-12 rejects angles below about a millionth of a radian, where
        // the direction would be mostly rounding error. The negated comparison rejects NaN too.
        const Vector3f c = cross(t, n);
        const float c2 = square_norm(c);
        if (!(c2 > 1.0e-12f))
            return false;

        // Written only on success, so a rejected candidate leaves nothing behind for the next one.
        v = c * (1.0f / std::sqrt(c2));
        return true;
    };

    // The closure's tangent, else the point's, else any.
    Vector3f hint;
    // The order of the tests matters: hint is set by unit_direction() before across() reads it.
    // The point's tangent is tried only when the closure's own fails, and the frame built from n
    // alone is the last resort, for when both fail.
    if (!(has_tangent && unit_direction(tangent, hint) && across(hint)) &&
        !across(original_shading_basis.get_tangent_u()))
        return Basis3f(n);

    // Takes the part of the tangent that lies across the normal. With n = (0, 1, 0) and t = (0.6,
    // 0.8, 0), v is (0, 0, 1) and u is (1, 0, 0), so the tilt of t towards n is gone and the three
    // axes are perpendicular.
    const Vector3f u = cross(n, v);

    return Basis3f(n, u, v);
}


//
// CompositeSurfaceClosure class implementation.
//

CompositeSurfaceClosure::CompositeSurfaceClosure(
    const Basis3f&                  original_shading_basis,
    const OSL::ClosureColor*        ci,
    Arena&                          arena)
  : m_ior_count(0)
{
    // The walk starts with a weight of 1. Components whose weight has no positive luminance are
    // dropped, NaN included, since they could not be picked and would only use up slots. The id
    // selects the conversion, which adds itself to this composite.
    walk_closure_tree(ci, Color3f(1.0f), [&](const OSL::ClosureComponent& component, const Color3f& w)
    {
        if (luminance(w) > 0.0f)
            g_closure_convert_funs[component.id](*this, original_shading_basis, component.data(), w, arena);
    });

    if (m_ior_count == 0)
    {
        // Without glass the composite still offers one index, that of vacuum, so choose_ior() can
        // count on at least one entry.
        m_iors[0] = 1.0f;
        m_ior_cdf[0] = 1.0f;
        m_ior_count = 1;
    }
    else if (m_ior_count > 1)
    {
        // Turns the raw weights stored by add_ior() into a cumulative distribution in place:
        // weights of 0.2 and 0.6 become 0.2 and 0.8, then 0.25 and 1. The total is positive
        // because components without positive luminance were dropped above.
        float total = 0.0f;
        for (std::size_t i = 0; i < m_ior_count; ++i)
        {
            total += m_ior_cdf[i];
            m_ior_cdf[i] = total;
        }

        for (std::size_t i = 0; i < m_ior_count; ++i)
            m_ior_cdf[i] /= total;

        // Rounding could leave the last entry just under 1; setting it makes sure that a sample up
        // to 1 finds an entry.
        m_ior_cdf[m_ior_count - 1] = 1.0f;
    }
}

// Probabilities stay at the index of their closure, with 0 for those that scatter in none of the
// requested modes. The returned count is the number of matching closures, not the length of the
// range to search.
int CompositeSurfaceClosure::compute_pdfs(const int modes, float pdfs[MaxClosures]) const
{
    std::fill(pdfs, pdfs + MaxClosures, 0.0f);

    int count = 0;
    float sum = 0.0f;

    for (std::size_t i = 0; i < m_closure_count; ++i)
    {
        if ((get_closure_scattering_modes(m_closure_types[i]) & modes) != 0)
        {
            // Scalar weights 0.2, 0.3 and 0.6, of which the first and third match, give 0.25, 0
            // and 0.75 with a count of 2.
            pdfs[i] = m_scalar_weights[i];
            sum += pdfs[i];
            ++count;
        }
    }

    // When nothing matches, or the matching weights are all 0, the array stays at zero instead of
    // filling with NaN.
    if (sum != 0.0f)
    {
        for (std::size_t i = 0; i < m_closure_count; ++i)
            pdfs[i] /= sum;
    }

    return count;
}

std::size_t CompositeSurfaceClosure::choose_closure(
    const float         s,
    const std::size_t   n,
    const float         pdfs[MaxClosures]) const
{
    // n is the number of leading entries of pdfs to search and must be at least 1. The entries are
    // expected to be normalized, as compute_pdfs() leaves them.
    return choose_by_running_sum(s, n, pdfs);
}

void CompositeSurfaceClosure::add_ior(const Color3f& weight, const float ior)
{
    // A composite holds at most MaxClosures glass closures.
    assert(m_ior_count < MaxClosures);

    m_iors[m_ior_count] = ior;
    // Only the plain weight for now, in spite of the name: the constructor makes it cumulative
    // once the whole tree has been walked. Calling this afterwards would mix the two meanings.
    m_ior_cdf[m_ior_count] = luminance(weight);
    ++m_ior_count;
}

float CompositeSurfaceClosure::choose_ior(const float s) const
{
    // A single entry was not normalized by the constructor, so its stored weight must not be
    // compared with s.
    if (m_ior_count == 1)
        return m_iors[0];

    for (std::size_t i = 0; i < m_ior_count; ++i)
    {
        // With cumulative values of 0.25 and 1, a sample of 0.25 still selects the first index and
        // 0.5 selects the second.
        if (m_ior_cdf[i] >= s)
            return m_iors[i];
    }

    return m_iors[m_ior_count - 1];
}


//
// CompositeEmissionClosure class implementation.
//

CompositeEmissionClosure::CompositeEmissionClosure(const OSL::ClosureColor* ci, Arena& arena)
{
    walk_closure_tree(ci, Color3f(1.0f), [&](const OSL::ClosureComponent& component, const Color3f& w)
    {
        // Other components of the tree are none of this composite's business, so one tree can
        // serve surface and emission alike.
        if (component.id != EmissionID)
            return;

        // The largest channel, and not the luminance, decides, so a saturated blue light with
        // little luminance is still kept and picked in proportion to its strength.
        const float m = max_value(w);
        if (m > 0.0f)
        {
            const std::size_t index = append(EmissionID, w);
            m_pdfs[index] = m;

            auto* values = static_cast<DiffuseEDFInputValues*>(
                allocate_input_values(index, sizeof(DiffuseEDFInputValues), arena));
            // Splits the weight into a colour whose largest channel is 1 and a strength: (2, 1,
            // 0.5) becomes (1, 0.5, 0.25) with a multiplier of 2. Their product is the weight
            // again, and m > 0 keeps the division defined.
            values->m_radiance = DynamicSpectrum31f(w / m);
            values->m_radiance_multiplier = m;
            values->m_exposure = 0.0f;
        }
    });

    float sum = 0.0f;
    for (std::size_t i = 0; i < m_closure_count; ++i)
        sum += m_pdfs[i];

    // Each stored value is positive, so the sum cannot be 0 when this loop has anything to divide.
    // A tree without emission leaves the composite empty.
    for (std::size_t i = 0; i < m_closure_count; ++i)
        m_pdfs[i] /= sum;
}

std::size_t CompositeEmissionClosure::choose_closure(const float s) const
{
    // Must not be called on an empty composite, for there would be no entry to return.
    return choose_by_running_sum(s, m_closure_count, m_pdfs);
}


//
// CompositeSubsurfaceClosure class implementation.
//

CompositeSubsurfaceClosure::CompositeSubsurfaceClosure(
    const Basis3f&                  original_shading_basis,
    const OSL::ClosureColor*        ci,
    Arena&                          arena)
{
    walk_closure_tree(ci, Color3f(1.0f), [&](const OSL::ClosureComponent& component, const Color3f& w)
    {
        // Negated so that NaN weights are dropped along with zero and negative ones.
        if (!(luminance(w) > 0.0f))
            return;

        // The id must be tested before as() reinterprets the parameter data, since the two
        // closures have different records.
        if (component.id == SubsurfaceID)
            convert_subsurface(*this, original_shading_basis, *component.as<SubsurfaceClosureParams>(), w, arena);
        else if (component.id == RandomwalkGlassID)
            convert_randomwalk_glass(*this, original_shading_basis, *component.as<RandomwalkGlassClosureParams>(), w, arena);
    });

    float sum = 0.0f;
    for (std::size_t i = 0; i < m_closure_count; ++i)
        sum += m_scalar_weights[i];

    // Normalized once here, since subsurface closures are not filtered by scattering mode as
    // surface closures are. Scalar weights of 1 and 3 give 0.25 and 0.75; if all are 0 they stay 0
    // instead of becoming NaN.
    for (std::size_t i = 0; i < m_closure_count; ++i)
        m_pdfs[i] = sum != 0.0f ? m_scalar_weights[i] / sum : m_scalar_weights[i];
}

std::size_t CompositeSubsurfaceClosure::choose_closure(const float s) const
{
    // Returns an index into this composite's arrays; at least one closure must be present.
    return choose_by_running_sum(s, m_closure_count, m_pdfs);
}


//
// CompositeNPRClosure class implementation.
//

CompositeNPRClosure::CompositeNPRClosure(const OSL::ClosureColor* ci, Arena& arena)
{
    walk_closure_tree(ci, Color3f(1.0f), [&](const OSL::ClosureComponent& component, const Color3f& w)
    {
        if (component.id == NPRShadingID)
        {
            const std::size_t index = append(NPRShadingID, w);
            // The closure has no parameters, so its record stays as cleared; allocating it is
            // still needed, because that is what counts the closure.
            allocate_input_values(index, sizeof(NPRShadingInputValues), arena);
        }
        else if (component.id == NPRContourID)
        {
            const auto* p = component.as<NPRContourClosureParams>();

            // Packs the four integer switches into one bit mask, so that any nonzero value sets
            // its bit.
            std::uint32_t features = 0;
            if (p->object_contours != 0)
                features |= NPRContourInputValues::ObjectContours;
            if (p->material_contours != 0)
                features |= NPRContourInputValues::MaterialContours;
            if (p->occlusion_contours != 0)
                features |= NPRContourInputValues::OcclusionContours;
            if (p->crease_contours != 0)
                features |= NPRContourInputValues::CreaseContours;

            // A contour that draws nothing is left out before append(), so it takes no slot and
            // get_nth_contour_closure_index() does not count it.
            if (features == 0 || p->opacity == 0.0f || p->width == 0.0f)
                return;

            const std::size_t index = append(NPRContourID, w);
            auto* values = static_cast<NPRContourInputValues*>(
                allocate_input_values(index, sizeof(NPRContourInputValues), arena));
            values->m_color = to_color(p->color);
            values->m_opacity = saturate(p->opacity);
            values->m_width = std::max(p->width, 0.0f);
            values->m_occlusion_threshold = std::max(p->occlusion_threshold, 0.0f);
            // Degrees to radians, then the cosine. The cosine falls as the angle grows, so
            // comparisons turn round: 60 degrees is stored as 0.5 and 90 degrees as about 0.
            values->m_cos_crease_threshold = std::cos(p->crease_angle * 0.017453292f);
            values->m_features = features;
            // Limited while still signed: a negative number converted to size_t first would become
            // huge and end up at 4 instead of 1.
            values->m_quality = static_cast<std::size_t>(clamp(p->quality, 1, 4));
        }
    });
}

// Counts contours from 0 and skips the other closures between them: in a composite of shading,
// contour, contour, n = 1 gives index 2.
std::size_t CompositeNPRClosure::get_nth_contour_closure_index(const std::size_t n) const
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < m_closure_count; ++i)
    {
        // The counter moves only when the type matches, because && does not evaluate its right
        // side otherwise.
        if (m_closure_types[i] == NPRContourID && seen++ == n)
            return i;
    }

    // Signals that there are n or fewer contours. It is no valid index, so callers have to test
    // for it.
    return std::numeric_limits<std::size_t>::max();
}


//
// Closure trees.
//

void process_transparency_tree(const OSL::ClosureColor* ci, Color<float, 1>& alpha)
{
    const float transparency = luminance(closure_tree_value(ci, TransparentID));
    // Alpha is what transparency leaves over: 0.3 gives 0.7, anything from 1 upwards gives 0, and
    // a negative sum counts as opaque. A tree without transparent closures has transparency 0 and
    // alpha 1.
    alpha[0] = transparency < 0.0f ? 1.0f : 1.0f - std::min(transparency, 1.0f);
}

// Returns whether the tree holds a holdout or matte closure. On a null tree or another component
// the outputs are left untouched, yet a product above still scales them, so callers should pass
// initialized values and use them only when the result is true.
bool process_matte_tree(const OSL::ClosureColor* ci, Color3f& color, float& alpha)
{
    if (ci == nullptr)
        return false;

    switch (ci->id)
    {
      case OSL::ClosureColor::MUL:
        {
            const OSL::ClosureMul* mul = static_cast<const OSL::ClosureMul*>(ci);
            // The operand has to be evaluated first, since it overwrites colour and alpha; the
            // factor then applies to what it found.
            const bool found = process_matte_tree(mul->closure, color, alpha);
            const Color3f multiplier = to_color(mul->weight);
            color *= multiplier;
            // The colour takes the factor as it is, while alpha can only shrink: a factor of 2
            // doubles the colour and keeps alpha, and 0.5 halves both.
            alpha *= saturate(luminance(multiplier));
            return found;
        }

      case OSL::ClosureColor::ADD:
        {
            const OSL::ClosureAdd* add = static_cast<const OSL::ClosureAdd*>(ci);

            // Each side gets its own zeroed outputs, so a side without a matte closure adds
            // nothing and cannot overwrite the other side's result.
            Color3f color_a(0.0f), color_b(0.0f);
            float alpha_a = 0.0f, alpha_b = 0.0f;
            const bool found_a = process_matte_tree(add->closureA, color_a, alpha_a);
            const bool found_b = process_matte_tree(add->closureB, color_b, alpha_b);

            color = color_a + color_b;
            alpha = alpha_a + alpha_b;
            // Both sides are evaluated above before this test, so the short circuit skips no part
            // of the tree.
            return found_a || found_b;
        }

      // A holdout is a result in its own right: black and fully transparent, but reported as
      // found, which sets it apart from a tree without a matte closure.
      case HoldoutID:
        color = Color3f(0.0f);
        alpha = 0.0f;
        return true;

      case MatteID:
        {
            // The component's own weight does not apply.
            const MatteClosureParams* params =
                static_cast<const OSL::ClosureComponent*>(ci)->as<MatteClosureParams>();
            color = to_color(params->matte_color);
            alpha = params->matte_alpha;
            return true;
        }

      default:
        return false;
    }
}

// Adds up the weights of all background closures; black means that there are none or that they
// cancel out, and the two cases cannot be told apart.
Color3f process_background_tree(const OSL::ClosureColor* ci)
{
    return closure_tree_value(ci, BackgroundID);
}

}   // namespace renderer
