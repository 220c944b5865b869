/*
 * Samples and evaluates a reflective surface as a mixture of four lobes, and supplies the factory
 * that describes and creates the model. prepare_inputs must run first, since the lobe weights and
 * the tints rest on the luminance and tint colour it derives. sample picks one lobe to get a
 * direction, then hands the pair to evaluate_lobes, which evaluate and evaluate_pdf also use, so
 * that the three agree on the density. Values are formed without the cosine factor, which
 * BSDFWrapper applies afterwards.
 */
#include "renderer/modeling/bsdf/disneybrdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Disney BRDF: a diffuse lobe with retro-reflection and a flattened subsurface look,
    // a sheen lobe for grazing highlights, an anisotropic GGX specular lobe whose colour
    // moves from a dielectric white to the base colour as the surface turns metallic,
    // and an isotropic GTR1 clearcoat. One lobe is chosen per sample by weights made
    // from the inputs; the value and the density of a direction are those of all lobes
    // together. Not energy conserving for every input (the diffuse retro-reflection
    // exceeds 1 at grazing angles for rough surfaces).
    //
    // Reference: B. Burley, Physically-Based Shading at Disney, SIGGRAPH 2012 course
    // notes.
    //

    const char* Model = "disney_brdf";

    // clamp(1 - c, 0, 1)^5.
    float schlick_fresnel(const float c)
    {
        // The clamp covers cosines outside [0, 1]: c = -0.2 gives x = 1 instead of 1.2, and a
        // cosine rounded to just above 1 gives 0. For c = 0.5 the result is 0.5^5 = 0.03125.
        const float x = saturate(1.0f - c);
        const float x2 = x * x;
        return x2 * x2 * x;
    }

    // Per band, lerp(1, tint, t).
    void tint_from_white(const DynamicSpectrum31f& tint, const float t, DynamicSpectrum31f& value)
    {
        // Overwrites whatever value held. A band of 0.6 with t = 0.5 becomes 0.3 + 0.5 = 0.8, and
        // t = 0 gives 1 in every band whatever the tint.
        value = tint;
        value *= t;
        value += DynamicSpectrum31f(1.0f - t);
    }

    // The specular lobe's reflectance as a function of the cosine to the half vector, handed to
    // the microfacet helper for sampling and for evaluation. It holds a reference, so the input
    // values must outlive it.
    class DisneySpecularFresnelFun
    {
      public:
        explicit DisneySpecularFresnelFun(const DisneyBRDFInputValues& values)
          : m_values(values)
        {
        }

        void operator()(const float cos_oh, DynamicSpectrum31f& value) const
        {
            tint_from_white(m_values.m_tint_color, m_values.m_specular_tint, value);
            // Applied before the metallic blend, so that it dims the dielectric part alone:
            // specular = 0.5 without tint gives 0.04 head-on, while a metal keeps its full base
            // colour.
            value *= 0.08f * m_values.m_specular;

            // lerp(value, base colour, metallic).
            const float metallic = m_values.m_metallic;
            // With a dielectric value of 0.04, metallic = 0.25 and a base colour band of 0.9, this
            // gives 0.03 + 0.225 = 0.255.
            value *= 1.0f - metallic;
            value += m_values.m_base_color * metallic;

            // Moves every band towards 1 at grazing angles, whatever the tint or base colour. At
            // cos_oh = 0.5 a band of 0.04 becomes 0.04 * 0.96875 + 0.03125 = 0.07.
            const float fh = schlick_fresnel(std::abs(cos_oh));
            value *= 1.0f - fh;
            value += DynamicSpectrum31f(fh);
        }

      private:
        const DisneyBRDFInputValues& m_values;
    };

    // The clearcoat counterpart of the specular functor. It is colourless, with one number for all
    // bands, and it too refers to input values that must outlive it.
    class DisneyClearcoatFresnelFun
    {
      public:
        explicit DisneyClearcoatFresnelFun(const DisneyBRDFInputValues& values)
          : m_values(values)
        {
        }

        void operator()(const float cos_oh, DynamicSpectrum31f& value) const
        {
            const float fh = schlick_fresnel(std::abs(cos_oh));
            // With clearcoat = 1 the result runs from 0.04 * 0.25 = 0.01 head-on to 0.25 at
            // grazing. The same 0.25 appears in the lobe's weight in LobeWeights.
            value.set(mix(0.04f, 1.0f, fh) * 0.25f * m_values.m_clearcoat);
        }

      private:
        const DisneyBRDFInputValues& m_values;
    };

    // The diffuse lobe's value and density, kept apart from the microfacet machinery. It does not
    // check which side the directions are on: the density uses |incoming . n|, and rejecting
    // incoming directions below the surface is left to the wrapper.
    class DisneyDiffuseComponent
    {
      public:
        // The diffuse lobe's value into the spectrum; returns its density.
        static float evaluate(
            const DisneyBRDFInputValues&    values,
            const Basis3f&                  basis,
            const Vector3f&                 outgoing,
            const Vector3f&                 incoming,
            DynamicSpectrum31f*             value)
        {
            const Vector3f& n = basis.get_normal();
            const float cos_on = dot(outgoing, n);
            const float cos_in = dot(incoming, n);

            // A null value means that the density alone is wanted, as for evaluate_pdf, and the
            // density needs none of the terms below.
            if (value != nullptr)
            {
                const float cos_ih = half_vector_cosine(outgoing, incoming);
                const float cos_ih2 = cos_ih * cos_ih;
                // The signed cosines go in as they are: one below 0 is clamped in schlick_fresnel
                // and counts as grazing.
                const float fi = schlick_fresnel(cos_in);
                const float fo = schlick_fresnel(cos_on);
                const float subsurface = values.m_subsurface;

                float fd = 0.0f;
                // At exactly 1 the result is ss alone, so fd is not needed and keeps its
                // placeholder 0.
                if (subsurface != 1.0f)
                {
                    // The grazing limit ranges from 0.5 for a roughness of 0 to 2.5 for a
                    // roughness of 1 with coinciding directions. Smooth surfaces thus darken
                    // towards the edge and rough ones brighten. Each direction contributes its own
                    // factor, so the result is symmetric in the two.
                    const float fd90 = 0.5f + 2.0f * cos_ih2 * values.m_roughness;
                    fd = mix(1.0f, fd90, fi) * mix(1.0f, fd90, fo);
                }

                float f = fd;
                if (subsurface > 0.0f)
                {
                    // Without the 0.5 offset of fd90, this limit falls to 0 for a perfectly smooth
                    // surface.
                    const float fss90 = cos_ih2 * values.m_roughness;
                    const float fss = mix(1.0f, fss90, fi) * mix(1.0f, fss90, fo);

                    // Both directions in the tangent plane make the flattening term
                    // infinite; the pair has no density there.
                    const float cos_sum = std::max(std::abs(cos_in) + std::abs(cos_on), 1.0e-6f);
                    // With both directions along the normal, fi and fo are 0, fss is 1 and cos_sum
                    // is 2, so ss = 1.25 * (1 * (0.5 - 0.5) + 0.5) = 0.625, where fd would be 1.
                    const float ss = 1.25f * (fss * (1.0f / cos_sum - 0.5f) + 0.5f);

                    // Blends only for a subsurface strictly between 0 and 1; at 0 or below, f
                    // stays fd and the flattened term is not computed at all.
                    f = subsurface >= 1.0f ? ss : lerp(fd, ss, subsurface);
                }

                *value = values.m_base_color;
                *value *= (1.0f - values.m_metallic) * f * RcpPi<float>();
            }

            // Matches the cosine-weighted draw of sample_diffuse. The two must change together, or
            // the mixture density would no longer describe the samples.
            return std::abs(cos_in) * RcpPi<float>();
        }

        // The cosine between the incoming direction and the half vector, 0 when the
        // directions are opposite.
        static float half_vector_cosine(const Vector3f& outgoing, const Vector3f& incoming)
        {
            // For unit vectors this is the cosine of half the angle between them. Directions 90
            // degrees apart give h2 = 2 and a result of 1 / sqrt(2) = 0.707, so its square is 0.5.
            // The guard avoids dividing by 0 when the sum vanishes.
            const Vector3f h = outgoing + incoming;
            const float h2 = square_norm(h);
            return h2 > 0.0f ? dot(incoming, h) / std::sqrt(h2) : 0.0f;
        }
    };

    // The four lobes' weights, normalised to a sum of 1 unless they sum to 0. A lobe
    // takes part only when its weight is positive.
    struct LobeWeights
    {
        float m_diffuse;
        float m_sheen;
        float m_specular;
        float m_clearcoat;

        // Every weight starts at 0, so a lobe whose scattering mode is not in modes stays out of
        // both the choice and the evaluation.
        LobeWeights(const DisneyBRDFInputValues& values, const int modes)
          : m_diffuse(0.0f)
          , m_sheen(0.0f)
          , m_specular(0.0f)
          , m_clearcoat(0.0f)
        {
            const float metallic = values.m_metallic;

            // The luminance comes from prepare_inputs, not from a declared input. A black or fully
            // metallic surface gets weight 0 here, which is consistent with a diffuse value of 0.
            if ((modes & ScatteringMode::Diffuse) != 0)
                m_diffuse = (1.0f - metallic) * values.m_base_color_luminance;

            if ((modes & ScatteringMode::Glossy) != 0)
            {
                m_sheen = (1.0f - metallic) * values.m_sheen;
                // The added metallic keeps the lobe in play for a metal even when specular is 0,
                // since the Fresnel term then returns the base colour. With metallic = 0.25 and
                // specular = 0.5 the weight is 0.375 + 0.25 = 0.625.
                m_specular = (1.0f - metallic) * values.m_specular + metallic;
                m_clearcoat = 0.25f * values.m_clearcoat;
            }

            // Kept as the sum before normalisation, which is what empty tests. Raw weights of 0.5,
            // 0, 0.5 and 0.25 have the total 1.25 and become 0.4, 0, 0.4 and 0.2.
            m_total = m_diffuse + m_sheen + m_specular + m_clearcoat;

            // A NaN total counts as non-zero, and leaves no weight positive.
            if (m_total != 0.0f)
            {
                const float rcp_total = 1.0f / m_total;
                m_diffuse *= rcp_total;
                m_sheen *= rcp_total;
                m_specular *= rcp_total;
                m_clearcoat *= rcp_total;
            }
        }

        bool empty() const
        {
            // True when the requested modes or the inputs leave nothing to scatter. sample must
            // ask before choosing a lobe, because choose_lobe returns one in every case.
            return m_total == 0.0f;
        }

      private:
        float m_total;
    };

    // The plain model that BSDFWrapper surrounds. It does not declare DiffuseValueOnly, so it is
    // called with cosine_mult false and its values are scaled by the wrapper, which is why the
    // methods below leave that argument unused.
    class DisneyBRDFImpl
      : public BSDF
    {
      public:
        DisneyBRDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Reflective, ScatteringMode::Diffuse | ScatteringMode::Glossy, params)
        {
            InputArray& inputs = get_inputs();
            // The base colour is the one input declared without a default. The other defaults are
            // repeated in get_input_metadata and have to be kept equal there.
            inputs.declare("base_color", InputFormatReflectance);
            inputs.declare("subsurface", InputFormatScalar, "0.0");
            inputs.declare("metallic", InputFormatScalar, "0.0");
            inputs.declare("specular", InputFormatScalar, "0.0");
            inputs.declare("specular_tint", InputFormatScalar, "0.0");
            inputs.declare("anisotropic", InputFormatScalar, "0.0");
            inputs.declare("roughness", InputFormatScalar, "0.1");
            inputs.declare("sheen", InputFormatScalar, "0.0");
            inputs.declare("sheen_tint", InputFormatScalar, "0.0");
            inputs.declare("clearcoat", InputFormatScalar, "0.0");
            inputs.declare("clearcoat_gloss", InputFormatScalar, "1.0");
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        std::size_t compute_input_data_size() const override
        {
            return sizeof(DisneyBRDFInputValues);
        }

        // Completes the evaluated inputs in place. The steps after it read the raised roughness,
        // m_tint_color and m_base_color_luminance, so it has to run before sample, evaluate or
        // evaluate_pdf see the data.
        void prepare_inputs(
            Arena&                  arena,
            const ShadingPoint&     shading_point,
            void*                   data) const override
        {
            DisneyBRDFInputValues* values = static_cast<DisneyBRDFInputValues*>(data);

            // Raises the roughness and never lowers it: an input of 0.1 on a ray with a minimum of
            // 0.3 becomes 0.3. This reaches the diffuse and specular lobes; the clearcoat takes
            // its width from its gloss and is not affected.
            values->m_roughness = std::max(values->m_roughness, shading_point.get_ray().m_min_roughness);

            const Color3f xyz = compute_ciexyz(values->m_base_color);
            const float y = xyz[1];

            // White is the fallback for a black base colour, for which the divisions by y below
            // would fail.
            Color3f tint(1.0f);
            if (y > 0.0f)
            {
                // Dividing by y removes the brightness and leaves the hue, so in the conversion to
                // linear RGB below the Y column appears as plain constants. A grey base colour
                // gives x = 0.9505 and z = 1.0888, and thus a tint of about 1 in all three
                // channels. The max removes negative channels of colours outside the RGB gamut.
                const float x = xyz[0] / y;
                const float z = xyz[2] / y;
                tint[0] = std::max(3.240479f * x - 1.537150f - 0.498535f * z, 0.0f);
                tint[1] = std::max(-0.969256f * x + 1.875991f + 0.041556f * z, 0.0f);
                tint[2] = std::max(0.055648f * x - 0.204043f + 1.057311f * z, 0.0f);
            }

            values->m_tint_color = DynamicSpectrum31f(tint);
            values->m_base_color_luminance = y;
        }

        void sample(
            SamplingContext&        sampling_context,
            const void*             data,
            const bool              adjoint,
            const bool              cosine_mult,
            const int               modes,
            BSDFSample&             sample) const override
        {
            const DisneyBRDFInputValues& values = *static_cast<const DisneyBRDFInputValues*>(data);

            // In adjoint transport the wrapper's evaluate culls by the outgoing
            // direction; a sample there would have a value evaluate does not give.
            if (adjoint && dot(sample.m_outgoing.get_value(), sample.m_shading_basis.get_normal()) < 0.0f)
                return;

            // Built from the same values and modes as in evaluate and evaluate_pdf, so that the
            // density returned here is the one they give for the same pair.
            const LobeWeights weights(values, modes);
            if (weights.empty())
                return;

            // One dimension is spent on the choice of the lobe. The chosen lobe then splits the
            // context again for its direction, so the two draws are separate.
            sampling_context.split_in_place(1, 1);
            const float s = sampling_context.next2<float, 1>()[0];

            ScatteringMode::Mode mode = ScatteringMode::None;
            // Stays false for the diffuse and sheen lobes; the two microfacet lobes derive it from
            // their alphas.
            bool smooth = false;

            switch (choose_lobe(weights, s))
            {
              case Lobe::Diffuse:
                mode = sample_diffuse(sampling_context, values, sample);
                break;

              case Lobe::Sheen:
                mode = sample_sheen(sampling_context, sample);
                break;

              case Lobe::Specular:
                {
                    float alpha_x, alpha_y;
                    compute_specular_alphas(values, alpha_x, alpha_y);
                    // The alphas and the Fresnel functor are the same as in evaluate_lobes, so
                    // that the drawn directions follow the density computed there.
                    mode = sample_microfacet<GGXMDF>(
                        sampling_context, alpha_x, alpha_y, DisneySpecularFresnelFun(values), sample);
                    smooth = is_smooth_lobe(alpha_x, alpha_y);
                }
                break;

              case Lobe::Clearcoat:
                {
                    const float alpha = compute_clearcoat_alpha(values);
                    // GTR1 is isotropic here, hence one alpha for both axes.
                    mode = sample_microfacet<GTR1MDF>(
                        sampling_context, alpha, alpha, DisneyClearcoatFresnelFun(values), sample);
                    smooth = is_smooth_lobe(alpha, alpha);
                }
                break;
            }

            // The lobe found no direction, for instance because the reflection fell below the
            // surface, so there is no pair to evaluate.
            if (mode == ScatteringMode::None)
                return;

            // The lobe gave the direction and, through its own probability, the
            // differentials; the value and the density are those of all lobes.
            sample.m_value = DirectShadingComponents();
            // The microfacet lobes add to the glossy part, so the value has to be cleared just
            // before this call. The returned density replaces the chosen lobe's own one below.
            const float probability =
                evaluate_lobes(
                    values,
                    weights,
                    sample.m_geometric_normal,
                    sample.m_shading_basis,
                    sample.m_outgoing.get_value(),
                    sample.m_incoming.get_value(),
                    &sample.m_value);

            // A NaN density fails this test too and takes the else branch. So does the case where
            // no weight is positive: choose_lobe still names a lobe, but evaluate_lobes returns 0.
            if (probability > 1.0e-6f)
            {
                sample.m_mode = mode;
                sample.m_probability = probability;
                // prepare_inputs has already raised this roughness to the minimum of the ray, so
                // the sample does not report less than that.
                sample.m_min_roughness = values.m_roughness;
                sample.m_smooth = smooth;
            }
            else
            {
                // The microfacet helper works directly on the sample and may have set a mode, so
                // it is withdrawn here along with the density and the value.
                sample.m_mode = ScatteringMode::None;
                sample.m_probability = 0.0f;
                sample.m_value = DirectShadingComponents();
            }
        }

        float evaluate(
            const void*             data,
            const bool              adjoint,
            const bool              cosine_mult,
            const Vector3f&         geometric_normal,
            const Basis3f&          shading_basis,
            const Vector3f&         outgoing,
            const Vector3f&         incoming,
            const int               modes,
            DirectShadingComponents& value) const override
        {
            const DisneyBRDFInputValues& values = *static_cast<const DisneyBRDFInputValues*>(data);
            // The value must come in zeroed, because the microfacet lobes add to its glossy part.
            return evaluate_lobes(values, LobeWeights(values, modes), geometric_normal, shading_basis, outgoing, incoming, &value);
        }

        float evaluate_pdf(
            const void*             data,
            const bool              adjoint,
            const Vector3f&         geometric_normal,
            const Basis3f&          shading_basis,
            const Vector3f&         outgoing,
            const Vector3f&         incoming,
            const int               modes) const override
        {
            const DisneyBRDFInputValues& values = *static_cast<const DisneyBRDFInputValues*>(data);
            // The null value skips the spectra and leaves the density the same as the one evaluate
            // returns.
            return evaluate_lobes(values, LobeWeights(values, modes), geometric_normal, shading_basis, outgoing, incoming, nullptr);
        }

      private:
        enum class Lobe { Diffuse, Sheen, Specular, Clearcoat };

        // The CIE XYZ of a reflectance in the calling thread's spectrum mode.
        static Color3f compute_ciexyz(const DynamicSpectrum31f& color)
        {
            // With three bands the colour is taken as linear RGB and a matrix suffices. The middle
            // row sums to 1, so a grey of 0.5 has Y = 0.5, which becomes its diffuse weight before
            // the metallic factor.
            if (DynamicSpectrum31f::size() == 3)
            {
                const float r = color[0], g = color[1], b = color[2];
                return
                    Color3f(
                        std::max(0.412453f * r + 0.357580f * g + 0.180423f * b, 0.0f),
                        std::max(0.212671f * r + 0.715160f * g + 0.072169f * b, 0.0f),
                        std::max(0.019334f * r + 0.119193f * g + 0.950227f * b, 0.0f));
            }

            Color3f xyz(0.0f);
            // Each band is weighted by its entry in the table. The sums are used as they are, so
            // any normalisation has to be in the table itself.
            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            {
                const Color4f& cmf = g_std_lighting_conditions.m_cmf[i];
                xyz[0] += color[i] * cmf[0];
                xyz[1] += color[i] * cmf[1];
                xyz[2] += color[i] * cmf[2];
            }
            return xyz;
        }

        static void compute_specular_alphas(const DisneyBRDFInputValues& values, float& alpha_x, float& alpha_y)
        {
            // The widths follow the square of the roughness, so a roughness of 0.5 gives 0.25
            // before the anisotropy.
            const float r2 = values.m_roughness * values.m_roughness;
            const float anisotropic = values.m_anisotropic;

            // The sign selects the axis that is stretched. With r2 = 0.25, anisotropic = 1 gives
            // aspect = sqrt(0.1) = 0.316, alpha_x = 0.79 and alpha_y = 0.079; -1 swaps the two.
            // The factor 0.9 keeps the aspect above 0 over [-1, 1], so the divisions are defined.
            // The floor is applied to each axis last.
            if (anisotropic >= 0.0f)
            {
                const float aspect = std::sqrt(1.0f - 0.9f * anisotropic);
                alpha_x = std::max(r2 / aspect, MinMicrofacetAlpha);
                alpha_y = std::max(r2 * aspect, MinMicrofacetAlpha);
            }
            else
            {
                const float aspect = std::sqrt(1.0f + 0.9f * anisotropic);
                alpha_x = std::max(r2 * aspect, MinMicrofacetAlpha);
                alpha_y = std::max(r2 / aspect, MinMicrofacetAlpha);
            }
        }

        static float compute_clearcoat_alpha(const DisneyBRDFInputValues& values)
        {
            // A higher gloss means a narrower lobe: 0 gives an alpha of 0.1 and 1 gives the
            // smallest alpha allowed.
            return mix(0.1f, MinMicrofacetAlpha, values.m_clearcoat_gloss);
        }

        // The first lobe whose cumulated weight passes s; rounding leaves s to the last
        // lobe that takes part.
        static Lobe choose_lobe(const LobeWeights& weights, const float s)
        {
            // With the weights 0.4, 0, 0.4 and 0.2, s = 0.3 selects the diffuse lobe, 0.5 the
            // specular one and 0.9 the clearcoat.
            const std::pair<float, Lobe> lobes[] =
            {
                { weights.m_diffuse, Lobe::Diffuse },
                { weights.m_sheen, Lobe::Sheen },
                { weights.m_specular, Lobe::Specular },
                { weights.m_clearcoat, Lobe::Clearcoat }
            };

            float cumulated = 0.0f;
            // This initial value is returned only if no weight is positive, as after a NaN total.
            Lobe last = Lobe::Clearcoat;

            for (const auto& lobe : lobes)
            {
                // Skipping here keeps a lobe of weight 0 from becoming the last one, which would
                // otherwise be returned when rounding leaves the sum just below s. The negated
                // test skips a NaN weight as well.
                if (!(lobe.first > 0.0f))
                    continue;

                cumulated += lobe.first;
                last = lobe.second;

                if (s < cumulated)
                    break;
            }

            return last;
        }

        // Draws from the diffuse lobe alone. The mode is returned rather than stored, because
        // sample sets m_mode only after the whole mixture has been evaluated.
        static ScatteringMode::Mode sample_diffuse(
            SamplingContext&                sampling_context,
            const DisneyBRDFInputValues&    values,
            BSDFSample&                     sample)
        {
            sampling_context.split_in_place(2, 1);
            const Vector3f wi = sample_hemisphere_cosine(sampling_context.next2<float, 2>());

            // The density of this lobe by itself, used for the differentials. The negated test
            // rejects a NaN as well as directions near grazing.
            const float probability = wi.y * RcpPi<float>();
            if (!(probability > 1.0e-6f))
                return ScatteringMode::None;

            set_incoming(sample.m_shading_basis.transform_to_parent(wi), probability, sample);
            // The plain base colour, without the metallic factor that scales the lobe's value.
            sample.m_aov_components.m_albedo = values.m_base_color;

            return ScatteringMode::Diffuse;
        }

        static ScatteringMode::Mode sample_sheen(
            SamplingContext&                sampling_context,
            BSDFSample&                     sample)
        {
            sampling_context.split_in_place(2, 1);
            const Vector3f wi = sample_hemisphere_uniform(sampling_context.next2<float, 2>());

            // The density is 1 / (2 pi) = 0.159 for every direction, so no threshold is needed
            // here. evaluate_lobes adds the same constant for the sheen and has to stay in step
            // with this draw.
            set_incoming(sample.m_shading_basis.transform_to_parent(wi), RcpTwoPi<float>(), sample);

            return ScatteringMode::Glossy;
        }

        // A reflection about a normal of the distribution; none for an outgoing or an
        // incoming direction that is not above the shading surface, for which the
        // lobe's evaluation is 0.
        template <typename MDF, typename FresnelFun>
        static ScatteringMode::Mode sample_microfacet(
            SamplingContext&                sampling_context,
            const float                     alpha_x,
            const float                     alpha_y,
            const FresnelFun&               f,
            BSDFSample&                     sample)
        {
            const Vector3f& n = sample.m_shading_basis.get_normal();

            // Checked before anything is drawn, since evaluate_microfacet gives 0 for such an
            // outgoing direction whatever the incoming one.
            if (!(dot(sample.m_outgoing.get_value(), n) > 0.0f))
                return ScatteringMode::None;

            MicrofacetBRDFHelper<MDF, false>::sample(sampling_context, alpha_x, alpha_y, f, sample);

            if (sample.m_mode == ScatteringMode::None)
                return ScatteringMode::None;

            if (!(dot(sample.m_incoming.get_value(), n) > 0.0f))
            {
                // The helper has already marked the sample as scattered. The wrapper reads m_mode
                // after sample returns early, so the mode must be cleared here and not just in the
                // result.
                sample.m_mode = ScatteringMode::None;
                return ScatteringMode::None;
            }

            return ScatteringMode::Glossy;
        }

        // Without derivatives, then those of a mirror reflection widened by the lobe's
        // own probability.
        static void set_incoming(const Vector3f& incoming, const float probability, BSDFSample& sample)
        {
            sample.set_incoming(incoming);
            sample.m_probability = probability;
            // Has to come after the direction and the probability are stored, since the
            // differentials are computed from the sample itself.
            sample.compute_reflected_differentials();
        }

        // The microfacet lobe's density, and its value when asked; 0 unless both
        // directions are above the shading surface and the geometric one.
        template <typename MDF, typename FresnelFun>
        static float evaluate_microfacet(
            const float                     alpha_x,
            const float                     alpha_y,
            const Vector3f&                 geometric_normal,
            const Basis3f&                  basis,
            const Vector3f&                 outgoing,
            const Vector3f&                 incoming,
            const FresnelFun&               f,
            DynamicSpectrum31f*             value)
        {
            const Vector3f& n = basis.get_normal();

            // The negated comparisons also reject NaN cosines. On this return the value is not
            // written, so a caller must look at the density before using it.
            if (!(dot(outgoing, n) > 0.0f) || !(dot(incoming, n) > 0.0f) ||
                !MicrofacetBRDFHelper<MDF, false>::is_above_geometric_surface(geometric_normal, basis, outgoing, incoming))
                return 0.0f;

            // Both branches must give the same density; the second avoids computing the Fresnel
            // term and the spectrum.
            return
                value != nullptr
                    ? MicrofacetBRDFHelper<MDF, false>::evaluate(alpha_x, alpha_y, basis, outgoing, incoming, f, *value)
                    : MicrofacetBRDFHelper<MDF, false>::pdf(alpha_x, alpha_y, basis, outgoing, incoming);
        }

        // The density of the pair under the mixture of the lobes with a positive
        // weight, and their values when a value is given (expected zeroed).
        static float evaluate_lobes(
            const DisneyBRDFInputValues&    values,
            const LobeWeights&              weights,
            const Vector3f&                 geometric_normal,
            const Basis3f&                  basis,
            const Vector3f&                 outgoing,
            const Vector3f&                 incoming,
            DirectShadingComponents*        value)
        {
            // Each lobe's density enters multiplied by its weight, while the values are summed
            // without weights, because the weights describe the choice of a lobe and not the light
            // it reflects. With a diffuse weight of 0.4 and |incoming . n| = 0.6, the diffuse part
            // of the density is 0.4 * 0.191 = 0.076.
            float probability = 0.0f;

            if (weights.m_diffuse > 0.0f)
            {
                probability +=
                    weights.m_diffuse *
                    DisneyDiffuseComponent::evaluate(
                        values, basis, outgoing, incoming, value != nullptr ? &value->m_diffuse : nullptr);
            }

            if (weights.m_sheen > 0.0f)
            {
                if (value != nullptr)
                {
                    const float cos_ih = DisneyDiffuseComponent::half_vector_cosine(outgoing, incoming);
                    // This assigns the glossy part instead of adding to it, so the sheen has to
                    // come before the specular and clearcoat lobes, whose values would otherwise
                    // be overwritten.
                    tint_from_white(values.m_tint_color, values.m_sheen_tint, value->m_glossy);
                    // The Fresnel weight is 0 when the two directions coincide and grows as they
                    // move apart, which confines the sheen to grazing configurations.
                    value->m_glossy *= (1.0f - values.m_metallic) * schlick_fresnel(cos_ih) * values.m_sheen;
                }

                probability += weights.m_sheen * RcpTwoPi<float>();
            }

            if (weights.m_specular > 0.0f)
            {
                float alpha_x, alpha_y;
                compute_specular_alphas(values, alpha_x, alpha_y);

                // The alphas are derived anew from the inputs, as in sample, so that drawing and
                // evaluating use the same distribution.
                probability +=
                    weights.m_specular *
                    evaluate_glossy_lobe<GGXMDF>(
                        alpha_x, alpha_y, geometric_normal, basis, outgoing, incoming, DisneySpecularFresnelFun(values), value);
            }

            if (weights.m_clearcoat > 0.0f)
            {
                const float alpha = compute_clearcoat_alpha(values);

                probability +=
                    weights.m_clearcoat *
                    evaluate_glossy_lobe<GTR1MDF>(
                        alpha, alpha, geometric_normal, basis, outgoing, incoming, DisneyClearcoatFresnelFun(values), value);
            }

            if (value != nullptr)
            {
                // Formed last, once the glossy part holds the sum of its three lobes, and by
                // assignment, so that an earlier beauty does not count.
                value->m_beauty = value->m_diffuse;
                value->m_beauty += value->m_glossy;
            }

            return probability;
        }

        // The lobe's density; its value is added to the glossy component when the
        // density is positive.
        template <typename MDF, typename FresnelFun>
        static float evaluate_glossy_lobe(
            const float                     alpha_x,
            const float                     alpha_y,
            const Vector3f&                 geometric_normal,
            const Basis3f&                  basis,
            const Vector3f&                 outgoing,
            const Vector3f&                 incoming,
            const FresnelFun&               f,
            DirectShadingComponents*        value)
        {
            if (value == nullptr)
                return evaluate_microfacet<MDF>(alpha_x, alpha_y, geometric_normal, basis, outgoing, incoming, f, nullptr);

            // Each lobe gets its own spectrum, so that a rejected pair cannot disturb what the
            // lobes before it have gathered.
            DynamicSpectrum31f lobe_value;
            const float probability =
                evaluate_microfacet<MDF>(alpha_x, alpha_y, geometric_normal, basis, outgoing, incoming, f, &lobe_value);

            // With a density of 0, lobe_value may never have been written, so it must not be
            // added.
            if (probability > 0.0f)
                value->m_glossy += lobe_value;

            return probability;
        }
    };

    // Culling is on: the wrapper drops pairs whose incoming direction, or outgoing one when
    // adjoint, is below the shading surface. The diffuse and sheen lobes depend on this, as they
    // make no such check.
    typedef BSDFWrapper<DisneyBRDFImpl, true> DisneyBRDF;
}

void DisneyBRDFFactory::release()
{
    delete this;
}

const char* DisneyBRDFFactory::get_model() const
{
    return Model;
}

Dictionary DisneyBRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Disney BRDF")
            .insert("default_model", "true");
}

DictionaryArray DisneyBRDFFactory::get_input_metadata() const
{
    struct Input
    {
        const char* m_name;
        const char* m_label;
        const char* m_use;
        const char* m_default;
    };

    // The names have to match those declared in the DisneyBRDFImpl constructor, and the defaults
    // repeat the ones given there. The base colour is the one required input; its 0.9 appears in
    // this table alone.
    const Input Inputs[] =
    {
        { "base_color", "Base Color", "required", "0.9" },
        { "subsurface", "Subsurface", "optional", "0.0" },
        { "metallic", "Metallic", "optional", "0.0" },
        { "specular", "Specular", "optional", "0.0" },
        { "specular_tint", "Specular Tint", "optional", "0.0" },
        { "anisotropic", "Anisotropic", "optional", "0.0" },
        { "roughness", "Roughness", "optional", "0.1" },
        { "sheen", "Sheen", "optional", "0.0" },
        { "sheen_tint", "Sheen Tint", "optional", "0.0" },
        { "clearcoat", "Clearcoat", "optional", "0.0" },
        { "clearcoat_gloss", "Clearcoat Gloss", "optional", "1.0" }
    };

    DictionaryArray metadata;

    for (const Input& input : Inputs)
    {
        // Every input, the scalar ones included, is offered as a colour or a texture instance.
        metadata.push_back(
            make_colormap_input_metadata(
                input.m_name, input.m_label, input.m_use, input.m_default,
                Dictionary()
                    .insert("color", "Colors")
                    .insert("texture_instance", "Texture Instances")));
    }

    return metadata;
}

auto_release_ptr<BSDF> DisneyBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // Creates the wrapped class, not DisneyBRDFImpl itself, which would return values without the
    // cosine factor and without culling. It is allocated with new to match the delete this in
    // release.
    return auto_release_ptr<BSDF>(new DisneyBRDF(name, params));
}

}   // namespace renderer
