#include "renderer/modeling/bsdf/kelemenbrdf.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/source.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/qmc.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Kelemen BRDF: a Ward specular layer with a Schlick Fresnel term over a matte layer
    // that receives what the specular layer leaves over, both for the outgoing and for
    // the incoming direction. The matte layer is normalised by the specular layer's
    // average albedo, so that the two together reflect at most what arrives when the
    // matte reflectance is at most 1. The specular albedo is tabulated over the cosine
    // at frame begin; the lobe is then chosen per sample by the matte albedo seen from
    // the outgoing direction.
    //
    // Reference: C. Kelemen and L. Szirmay-Kalos, A Microfacet Based Coupled
    // Specular-Matte BRDF Model with Importance Sampling, Eurographics 2001.
    //

    const char* Model = "kelemen_brdf";

    const std::size_t AlbedoTableSize = 32;
    const std::size_t AlbedoSampleCount = 1024;

    // The roughness of the narrowest lobe, far below that from which a lobe is smooth.
    const float MinWardAlpha = 1.0e-6f;

    // (1 - x)^5.
    float pow5_one_minus(const float x)
    {
        const float y = 1.0f - x;
        const float y2 = y * y;
        return y2 * y2 * y;
    }

    // The Ward distribution of a unit half vector in the local frame (y along the
    // normal). The tangent is taken from the tangential components rather than from the
    // cosine, which keeps lobes of alpha down to 1e-6 finite in single precision.
    float ward_distribution(const Vector3f& h, const float alpha)
    {
        const float c = std::abs(h.y);
        if (c == 0.0f)
            return 0.0f;

        const float alpha2 = alpha * alpha;
        const float tan2 = (h.x * h.x + h.z * h.z) / (c * c);

        return std::exp(-tan2 / alpha2) / (alpha2 * Pi<float>() * c * c * c);
    }

    // The probabilities of the two lobes for one outgoing direction, and the matte
    // albedo seen from it.
    struct LobeProbabilities
    {
        DynamicSpectrum31f  m_matte_albedo;
        float               m_matte;
        float               m_specular;
    };

    class KelemenBRDFImpl
      : public BSDF
    {
      public:
        KelemenBRDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Reflective, ScatteringMode::Diffuse | ScatteringMode::Glossy, params)
          , m_alpha(MinWardAlpha)
          , m_matte_normalization(0.0f)
        {
            get_inputs().declare("matte_reflectance", InputFormatReflectance);
            get_inputs().declare("matte_reflectance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("specular_reflectance", InputFormatReflectance);
            get_inputs().declare("specular_reflectance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("roughness", InputFormatScalar);

            for (DynamicSpectrum31f& entry : m_albedo_table)
                entry.set(0.0f);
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
            return sizeof(KelemenBRDFInputValues);
        }

        bool on_frame_begin(
            const Project&          project,
            const BaseGroup*        parent,
            OnFrameBeginRecorder&   recorder,
            IAbortSwitch*           abort_switch) override
        {
            if (!BSDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            if (!is_uniform("specular_reflectance") ||
                !is_uniform("specular_reflectance_multiplier") ||
                !is_uniform("roughness"))
            {
                LOG_ERROR(
                    global_logger(),
                    "the \"specular_reflectance\", \"specular_reflectance_multiplier\" and \"roughness\" "
                    "parameters of the Kelemen BRDF model must be uniform.");
                return false;
            }

            KelemenBRDFInputValues values;
            get_inputs().evaluate_uniforms(&values);

            m_alpha = std::max(MinWardAlpha, values.m_roughness);

            DynamicSpectrum31f rs = values.m_specular_reflectance;
            rs *= values.m_specular_reflectance_multiplier;

            compute_albedo_table(rs);
            compute_matte_normalization();

            return true;
        }

        void prepare_inputs(
            Arena&                  arena,
            const ShadingPoint&     shading_point,
            void*                   data) const override
        {
            KelemenBRDFInputValues* values = static_cast<KelemenBRDFInputValues*>(data);
            values->m_roughness = std::max(values->m_roughness, shading_point.get_ray().m_min_roughness);
        }

        void sample(
            SamplingContext&        sampling_context,
            const void*             data,
            const bool              adjoint,
            const bool              cosine_mult,
            const int               modes,
            BSDFSample&             sample) const override
        {
            const KelemenBRDFInputValues& values = *static_cast<const KelemenBRDFInputValues*>(data);
            const Basis3f& basis = sample.m_shading_basis;
            const Vector3f& outgoing = sample.m_outgoing.get_value();

            LobeProbabilities probabilities;
            if (!compute_probabilities(values, basis, outgoing, modes, probabilities))
                return;

            sampling_context.split_in_place(3, 1);
            const Vector3f s = sampling_context.next2<float, 3>();

            Vector3f incoming;
            ScatteringMode::Mode mode;

            if (probabilities.m_matte > s[2])
            {
                incoming = basis.transform_to_parent(sample_hemisphere_cosine(Vector2f(s[0], s[1])));
                mode = ScatteringMode::Diffuse;
            }
            else
            {
                const Vector3f m = WardMDF::sample(outgoing, Vector2f(s[0], s[1]), m_alpha, m_alpha);
                const Vector3f h = basis.transform_to_parent(m);
                incoming = 2.0f * dot(h, outgoing) * h - outgoing;

                if (dot(incoming, basis.get_normal()) < 0.0f)
                    return;

                mode = ScatteringMode::Glossy;
            }

            // The value and the density are those of the pair, whichever lobe drew it.
            const float probability =
                evaluate_pair(values, probabilities, basis, outgoing, incoming, modes, &sample.m_value);

            if (!(probability > 1.0e-6f))
            {
                sample.m_value.set(0.0f);
                return;
            }

            if ((modes & ScatteringMode::Diffuse) != 0)
                sample.m_aov_components.m_albedo = values.m_matte_reflectance;

            sample.m_mode = mode;
            sample.m_probability = probability;
            sample.set_incoming(incoming);
            sample.m_min_roughness = values.m_roughness;
            sample.m_smooth = mode == ScatteringMode::Glossy && is_smooth_lobe(m_alpha, m_alpha);
            sample.compute_reflected_differentials();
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
            const KelemenBRDFInputValues& values = *static_cast<const KelemenBRDFInputValues*>(data);

            LobeProbabilities probabilities;
            if (!compute_probabilities(values, shading_basis, outgoing, modes, probabilities))
                return 0.0f;

            return evaluate_pair(values, probabilities, shading_basis, outgoing, incoming, modes, &value);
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
            const KelemenBRDFInputValues& values = *static_cast<const KelemenBRDFInputValues*>(data);

            LobeProbabilities probabilities;
            if (!compute_probabilities(values, shading_basis, outgoing, modes, probabilities))
                return 0.0f;

            return evaluate_pair(values, probabilities, shading_basis, outgoing, incoming, modes, nullptr);
        }

      private:
        float               m_alpha;
        DynamicSpectrum31f  m_albedo_table[AlbedoTableSize];
        DynamicSpectrum31f  m_matte_normalization;

        // An unbound input reads 0 wherever it is evaluated.
        bool is_uniform(const char* input_name) const
        {
            const Source* source = get_inputs().source(input_name);
            return source == nullptr || source->is_uniform();
        }

        // Entry t is the directional albedo of the specular layer for cos theta_o =
        // t / 31, integrated over Ward normals of Hammersley points; the Fresnel term
        // is Rs (1 - P) + P, so each entry is Rs a + b with a and b integrated once.
        void compute_albedo_table(const DynamicSpectrum31f& rs)
        {
            for (std::size_t t = 0; t < AlbedoTableSize; ++t)
            {
                const float mu = static_cast<float>(t) / (AlbedoTableSize - 1);
                const Vector3f wo(std::sqrt(1.0f - mu * mu), mu, 0.0f);

                float a = 0.0f, b = 0.0f;

                for (std::size_t i = 0; i < AlbedoSampleCount; ++i)
                {
                    const Vector2f s(
                        static_cast<float>(i) / AlbedoSampleCount,
                        radical_inverse_base2<float>(i));

                    const Vector3f m = WardMDF::sample(wo, s, m_alpha, m_alpha);

                    const float j = dot(wo, m);
                    if (!(j > 0.0f))
                        continue;

                    const float cos_in = 2.0f * j * m.y - mu;
                    if (!(cos_in > 0.0f))
                        continue;

                    // The BRDF times the cosine over the density of the mirrored
                    // direction, F D / (4 J^2) c_i / (D / (4 J)), without F.
                    const float weight = cos_in / j;
                    const float p = pow5_one_minus(j);

                    a += weight * (1.0f - p);
                    b += weight * p;
                }

                DynamicSpectrum31f& entry = m_albedo_table[t];
                entry = rs;
                entry *= a / AlbedoSampleCount;
                entry += DynamicSpectrum31f(b / AlbedoSampleCount);

                // A reflectance above 1 or a NaN would make the matte layer negative.
                for (std::size_t k = 0; k < DynamicSpectrum31f::size(); ++k)
                    entry[k] = entry[k] > 0.0f ? std::min(entry[k], 1.0f) : 0.0f;
            }
        }

        // 1 / (pi (1 - S)) with S = 2 int_0^1 E(mu) mu dmu, integrated exactly over the
        // linear interpolation of the table that the lookups use, so that the matte
        // layer reflects (1 - E(wo)) Rm. When nothing is left for the matte layer
        // (S = 1 within rounding) there is no matte layer.
        void compute_matte_normalization()
        {
            const float h = 1.0f / (AlbedoTableSize - 1);

            DynamicSpectrum31f s(0.0f);

            for (std::size_t k = 0; k + 1 < AlbedoTableSize; ++k)
            {
                const float a = k * h;
                s += m_albedo_table[k] * (2.0f * h * (0.5f * a + h / 6.0f));
                s += m_albedo_table[k + 1] * (2.0f * h * (0.5f * a + h / 3.0f));
            }

            for (std::size_t k = 0; k < DynamicSpectrum31f::size(); ++k)
            {
                const float remainder = 1.0f - s[k];
                m_matte_normalization[k] = remainder > 1.0e-6f ? RcpPi<float>() / remainder : 0.0f;
            }
        }

        // E(c), linear between entries; a cosine outside [0, 1] or a NaN reads the
        // nearest end of the table.
        void lookup_albedo(const float cos_theta, DynamicSpectrum31f& albedo) const
        {
            const float x = (cos_theta > 0.0f ? std::min(cos_theta, 1.0f) : 0.0f) * (AlbedoTableSize - 1);
            const std::size_t i = static_cast<std::size_t>(x);

            if (i >= AlbedoTableSize - 1)
            {
                albedo = m_albedo_table[AlbedoTableSize - 1];
                return;
            }

            const float t = x - i;
            albedo = m_albedo_table[i] * (1.0f - t);
            albedo += m_albedo_table[i + 1] * t;
        }

        // False when no requested lobe can be chosen. The matte probability is the mean
        // matte albedo, at most 1, so that the specular probability is never negative.
        bool compute_probabilities(
            const KelemenBRDFInputValues&   values,
            const Basis3f&                  basis,
            const Vector3f&                 outgoing,
            const int                       modes,
            LobeProbabilities&              probabilities) const
        {
            DynamicSpectrum31f& matte_albedo = probabilities.m_matte_albedo;
            lookup_albedo(std::abs(dot(outgoing, basis.get_normal())), matte_albedo);
            matte_albedo *= -1.0f;
            matte_albedo += DynamicSpectrum31f(1.0f);
            matte_albedo *= values.m_matte_reflectance;
            matte_albedo *= values.m_matte_reflectance_multiplier;

            float matte = 0.0f;
            if ((modes & ScatteringMode::Diffuse) != 0)
            {
                const float mean = average_value(matte_albedo);
                matte = mean > 0.0f ? std::min(mean, 1.0f) : 0.0f;
            }

            // The specular layer is seen from above the shading surface only.
            const float specular =
                (modes & ScatteringMode::Glossy) != 0 && dot(outgoing, basis.get_normal()) > 0.0f ? 1.0f - matte : 0.0f;

            const float total = matte + specular;
            if (!(total > 0.0f))
                return false;

            probabilities.m_matte = matte / total;
            probabilities.m_specular = specular / total;
            return true;
        }

        // The density of the pair under the lobe mixture and, when a value is given,
        // the value of every requested lobe, whatever its probability.
        float evaluate_pair(
            const KelemenBRDFInputValues&   values,
            const LobeProbabilities&        probabilities,
            const Basis3f&                  basis,
            const Vector3f&                 outgoing,
            const Vector3f&                 incoming,
            const int                       modes,
            DirectShadingComponents*        value) const
        {
            float probability = 0.0f;

            if ((modes & ScatteringMode::Diffuse) != 0)
            {
                const float cos_in = std::abs(dot(incoming, basis.get_normal()));

                if (value != nullptr)
                {
                    DynamicSpectrum31f& diffuse = value->m_diffuse;
                    lookup_albedo(cos_in, diffuse);
                    diffuse *= -1.0f;
                    diffuse += DynamicSpectrum31f(1.0f);
                    diffuse *= probabilities.m_matte_albedo;
                    diffuse *= m_matte_normalization;
                }

                probability += probabilities.m_matte * cos_in * RcpPi<float>();
            }

            // The specular layer reflects between directions above it only, as sample
            // draws them: from below, or into the surface, it has neither value nor density.
            if ((modes & ScatteringMode::Glossy) != 0 &&
                dot(outgoing, basis.get_normal()) > 0.0f &&
                dot(incoming, basis.get_normal()) > 0.0f)
            {
                Vector3f h = outgoing + incoming;
                const float h2 = square_norm(h);

                // For unit directions h . incoming = h . outgoing = |outgoing + incoming| / 2;
                // taken from the length, c is the same both ways round (reciprocity at
                // grazing pairs, where 1 / c^2 magnifies rounding) and is 0 only for
                // opposite directions.
                if (h2 > 0.0f)
                {
                    const float length = std::sqrt(h2);
                    h /= length;
                    const float c = std::min(1.0f, 0.5f * length);

                    if (c > 0.0f)
                    {
                        const float d = ward_distribution(basis.transform_to_local(h), m_alpha);

                        if (value != nullptr)
                        {
                            const float p = pow5_one_minus(c);
                            DynamicSpectrum31f& glossy = value->m_glossy;
                            glossy = values.m_specular_reflectance;
                            glossy *= values.m_specular_reflectance_multiplier * (1.0f - p);
                            glossy += DynamicSpectrum31f(p);
                            glossy *= d / (4.0f * c * c);
                        }

                        probability += probabilities.m_specular * d / (4.0f * c);
                    }
                }
            }

            if (value != nullptr)
            {
                value->m_beauty = value->m_diffuse;
                value->m_beauty += value->m_glossy;
            }

            return probability;
        }
    };

    typedef BSDFWrapper<KelemenBRDFImpl, true> KelemenBRDF;
}

void KelemenBRDFFactory::release()
{
    delete this;
}

const char* KelemenBRDFFactory::get_model() const
{
    return Model;
}

Dictionary KelemenBRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Kelemen BRDF");
}

DictionaryArray KelemenBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        make_colormap_input_metadata(
            "matte_reflectance", "Matte Reflectance", "required", "0.5",
            Dictionary()
                .insert("color", "Colors")
                .insert("texture_instance", "Texture Instances")));

    metadata.push_back(
        make_colormap_input_metadata(
            "matte_reflectance_multiplier", "Matte Reflectance Multiplier", "optional", "1.0",
            Dictionary().insert("texture_instance", "Texture Instances")));

    metadata.push_back(
        make_colormap_input_metadata(
            "specular_reflectance", "Specular Reflectance", "required", "0.5",
            Dictionary().insert("color", "Colors")));

    metadata.push_back(
        make_numeric_input_metadata(
            "specular_reflectance_multiplier", "Specular Reflectance Multiplier", "optional", "1.0",
            "0.0", "hard", "10.0", "soft"));

    metadata.push_back(
        make_numeric_input_metadata(
            "roughness", "Roughness", "required", "0.5",
            "0.0", "hard", "1.0", "hard"));

    return metadata;
}

auto_release_ptr<BSDF> KelemenBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new KelemenBRDF(name, params));
}

}   // namespace renderer
