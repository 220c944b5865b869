/*
 * Draws, evaluates and gives the density of diffuse scattering through a surface, and supplies the
 * factory that describes and creates the model. sample moves a cosine-distributed direction to the
 * far side from the outgoing one, while evaluate and evaluate_pdf share one density function that
 * accepts the same pairs. Both value paths end in set_value with the cosine factor folded in, so
 * BSDFWrapper does not scale the result again. The evaluated inputs arrive through the untyped
 * data pointer, which must point to a DiffuseBTDFInputValues.
 */
#include "renderer/modeling/bsdf/diffusebtdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputmetadata.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Diffuse BTDF: light crossing the surface leaves the other side with a constant,
    // cosine-weighted distribution, tinted by the transmittance. Transmits at most the
    // transmittance times the multiplier; energy conserving for values up to 1.
    //
    // It scatters between the two sides both ways: sample draws the incoming direction
    // on the side opposite to the outgoing one, and evaluate is non-zero for exactly
    // such pairs. It is therefore wrapped without culling: shading normals face the
    // ray's origin, so a culling transmissive wrapper would reject every pair in
    // adjoint transport, where the outgoing direction decides.
    //

    const char* Model = "diffuse_btdf";

    class DiffuseBTDFImpl
      : public BSDF
    {
      public:
        // BSDFWrapper looks this member up by name and then passes on the caller's cosine_mult
        // instead of false. sample and evaluate must therefore apply the factor themselves: if
        // either ignored cosine_mult, the factor would be lost.
        static constexpr bool DiffuseValueOnly = true;

        DiffuseBTDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Transmissive, ScatteringMode::Diffuse, params)
        {
            // The order of the declarations follows the fields of DiffuseBTDFInputValues, so the
            // two must change together.
            get_inputs().declare("transmittance", InputFormatReflectance);
            get_inputs().declare("transmittance_multiplier", InputFormatScalar, "1.0");
            offer_uniform_inputs();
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
            return sizeof(DiffuseBTDFInputValues);
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            // On this and the other early returns m_mode keeps what the caller put there; the
            // wrapper takes None to mean that nothing was sampled.
            if ((modes & ScatteringMode::Diffuse) == 0)
                return;

            const float cos_on = dot(sample.m_outgoing.get_value(), sample.m_shading_basis.get_normal());
            // An outgoing direction in the tangent plane has no opposite side to scatter into.
            // compute_pdf gives density 0 for it too.
            if (cos_on == 0.0f)
                return;

            sampling_context.split_in_place(2, 1);
            const Vector2f s = sampling_context.next2<float, 2>();

            Vector3f wi = sample_hemisphere_cosine(s);

            // Taken before wi.y may change sign, so that the density is positive. The negated
            // comparison drops a NaN along with directions close to grazing, where wi.y is at most
            // about 3.14e-6.
            const float probability = wi.y * RcpPi<float>();
            if (!(probability > 1.0e-6f))
                return;

            // The hemisphere lies around +y, the normal's axis. With cos_on = 0.8, a drawn wi.y of
            // 0.6 becomes -0.6; compute_pdf then sees the product -0.48 and returns the same 0.6 /
            // pi = 0.191. With a negative cos_on the drawn direction is already on the far side.
            if (cos_on > 0.0f)
                wi.y = -wi.y;

            sample.m_mode = ScatteringMode::Diffuse;
            sample.m_probability = probability;
            sample.set_incoming(sample.m_shading_basis.transform_to_parent(wi));

            // The incoming direction must be set before this call, because sampled_cosine_factor
            // reads it back from the sample.
            set_value(*static_cast<const DiffuseBTDFInputValues*>(data), sampled_cosine_factor(adjoint, cosine_mult, sample), sample.m_value);

            sample.m_min_roughness = 1.0f;
        }

        float evaluate(
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes,
            DirectShadingComponents&    value) const override
        {
            // The density decides first: when it is 0 the value is left as the caller passed it.
            const float pdf = compute_pdf(shading_basis, outgoing, incoming, modes);

            if (pdf > 0.0f)
            {
                // With transmittance 0.5, multiplier 1 and |incoming . n| = 0.6, the value outside
                // adjoint transport is 0.5 / pi * 0.6 = 0.0955. Divided by the density 0.191 it
                // gives back 0.5, the transmittance.
                set_value(
                    *static_cast<const DiffuseBTDFInputValues*>(data),
                    cosine_mult
                        ? compute_bsdf_cosine_factor(adjoint, geometric_normal, shading_basis, outgoing, incoming)
                        : 1.0f,
                    value);
            }

            return pdf;
        }

        float evaluate_pdf(
            const void*                 data,
            const bool                  adjoint,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes) const override
        {
            return compute_pdf(shading_basis, outgoing, incoming, modes);
        }

      private:
        // |incoming . n| / pi for directions on opposite sides, else 0.
        static float compute_pdf(
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes)
        {
            if ((modes & ScatteringMode::Diffuse) == 0)
                return 0.0f;

            const Vector3f& n = shading_basis.get_normal();
            const float cos_in = dot(incoming, n);

            // The product is negative exactly when the directions lie on opposite sides. Written
            // as a negation, the test also rejects a NaN and a direction in the tangent plane.
            if (!(cos_in * dot(outgoing, n) < 0.0f))
                return 0.0f;

            return std::abs(cos_in) * RcpPi<float>();
        }

        // Diffuse = beauty = transmittance x multiplier / pi, times the factor.
        static void set_value(const DiffuseBTDFInputValues& values, const float factor, DirectShadingComponents& value)
        {
            // The multiplier and 1 / pi are joined into one scale, so the spectrum is walked once
            // for both the diffuse and the beauty part.
            set_diffuse_value(values.m_transmittance, values.m_transmittance_multiplier * RcpPi<float>(), factor, value);
        }
    };

    typedef BSDFWrapper<DiffuseBTDFImpl, false> DiffuseBTDF;
}

void DiffuseBTDFFactory::release()
{
    delete this;
}

const char* DiffuseBTDFFactory::get_model() const
{
    return Model;
}

Dictionary DiffuseBTDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Diffuse BTDF");
}

DictionaryArray DiffuseBTDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_color_with_multiplier_metadata(metadata, "transmittance", "Transmittance", "0.5");
    return metadata;
}

auto_release_ptr<BSDF> DiffuseBTDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // Allocated with new because release ends the object with delete this.
    return auto_release_ptr<BSDF>(new DiffuseBTDF(name, params));
}

}   // namespace renderer
