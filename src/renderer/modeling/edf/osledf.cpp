/*
 * Implements the EDF of materials whose emission is computed by a shader. For a point where the
 * shader has already run, evaluate_inputs() builds a composite of emission closures in the arena,
 * and the other methods take that composite back as their data. They hand the input values of the
 * closures one at a time to a single inner diffuse EDF and combine the answers: values are added,
 * densities are weighted by the probability of choosing the closure. Sampling relies on evaluation
 * for its final value and density.
 */
#include "renderer/modeling/edf/osledf.h"

#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"

#include <OSL/oslexec.h>

#include <cfloat>
#include <cstddef>
#include <new>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "osl_edf";

    //
    // The sum of the emission closures of the tree that the shader group left at the
    // point, flattened into a composite emission closure whose diffuse EDF records
    // drive one diffuse EDF. A sample draws its direction from one closure, chosen in
    // proportion to its largest component, and carries the whole sum's value and the
    // mixture's density, as evaluate gives them.
    //

    class OSLEDF
      : public EDF
    {
      public:
        // The parameters are empty, so frame begin takes the defaults: indirect light is cast and
        // the light near start is 0. The temporary factory may go at the end of the initialiser
        // because the EDF it creates is a separate heap object.
        OSLEDF()
          : EDF(Model, ParamArray())
          , m_diffuse_edf(DiffuseEDFFactory().create("osl_diff_edf", ParamArray()))
        {
            // The closures come from the shader run at the point.
            decline_uniform_inputs();
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        float get_uncached_max_contribution() const override
        {
            // The radiance is known only after the shader has run at a point, so no bound can be
            // given in advance.
            return FLT_MAX;
        }

        // Replaces the base version, since the values come from the closure tree in Ci and not
        // from the input array. The composite is built in place in arena memory and receives the
        // same arena, so it must not be deleted or used after the arena is rewound. The pointer
        // returned is what the other methods cast back from data.
        void* evaluate_inputs(
            const ShadingContext&       shading_context,
            const ShadingPoint&         shading_point) const override
        {
            Arena& arena = shading_context.get_arena();
            void* storage = arena.allocate(sizeof(CompositeEmissionClosure));
            return new (storage) CompositeEmissionClosure(shading_point.get_osl_shader_globals().Ci, arena);
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector2f&             s,
            Vector3f&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            const CompositeEmissionClosure* c = static_cast<const CompositeEmissionClosure*>(data);

            if (c->get_closure_count() == 0)
                return;

            // The choice of closure takes a fresh one-dimensional number. Taking it from s would
            // tie the choice to the direction, which is drawn from s as well.
            sampling_context.split_in_place(1, 1);
            // Closures whose largest components are 3 and 1 are chosen with probabilities 0.75 and
            // 0.25.
            const std::size_t k = c->choose_closure(sampling_context.next2<float, 1>()[0]);

            m_diffuse_edf->sample(
                sampling_context, c->get_closure_input_values(k), geometric_normal, shading_basis, s,
                outgoing, value, probability);

            // The inner call reported the value and density of closure k alone. Other closures
            // could have produced the same direction, so both are overwritten with those of the
            // whole sum; otherwise the light of the closures not chosen would be missing from the
            // sample.
            if (probability > 0.0f)
                evaluate(data, geometric_normal, shading_basis, outgoing, value, probability);
        }

        void evaluate(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value) const override
        {
            const CompositeEmissionClosure* c = static_cast<const CompositeEmissionClosure*>(data);

            // Cleared first because the loop accumulates; with no closures the result is black.
            value.set(0.0f);

            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
            {
                DynamicSpectrum31f closure_value;
                m_diffuse_edf->evaluate(
                    c->get_closure_input_values(i), geometric_normal, shading_basis, outgoing, closure_value);
                value += closure_value;
            }
        }

        void evaluate(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            const CompositeEmissionClosure* c = static_cast<const CompositeEmissionClosure*>(data);

            value.set(0.0f);
            probability = 0.0f;

            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
            {
                DynamicSpectrum31f closure_value;
                float closure_probability;
                m_diffuse_edf->evaluate(
                    c->get_closure_input_values(i), geometric_normal, shading_basis, outgoing,
                    closure_value, closure_probability);

                // A closure that cannot emit in this direction adds neither value nor density.
                // Above the normal the densities average by choice probability: at a cosine of 0.5
                // both closures give 0.159, and 0.159 * 0.75 + 0.159 * 0.25 is again 0.159, while
                // radiances of 3 and 1 add up to 4.
                if (closure_probability > 0.0f)
                {
                    value += closure_value;
                    probability += closure_probability * c->get_closure_pdf(i);
                }
            }
        }

        // Repeats the density sum of evaluate() without the values; the two have to weight the
        // closures alike, or densities compared between them would disagree.
        float evaluate_pdf(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing) const override
        {
            const CompositeEmissionClosure* c = static_cast<const CompositeEmissionClosure*>(data);

            float probability = 0.0f;

            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
            {
                const float closure_probability =
                    m_diffuse_edf->evaluate_pdf(c->get_closure_input_values(i), geometric_normal, shading_basis, outgoing);

                if (closure_probability > 0.0f)
                    probability += closure_probability * c->get_closure_pdf(i);
            }

            return probability;
        }

      private:
        // One instance serves every closure because what differs between them arrives through
        // data. The input values of a closure must therefore have the layout that the diffuse EDF
        // reads.
        auto_release_ptr<EDF> m_diffuse_edf;
    };
}

auto_release_ptr<EDF> OSLEDFFactory::create()
{
    // Takes no name or parameters: the instances share the model name, and what they emit is
    // decided by the shader.
    return auto_release_ptr<EDF>(new OSLEDF());
}

}   // namespace renderer
