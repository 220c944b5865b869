/*
 * Scatters light for the closures a shader group leaves at a shading point by handing each one to
 * a built-in model. evaluate_inputs turns the closure tree into one arena record, and that record
 * is the data pointer the sampling, evaluation, index and absorption methods read back. The models
 * are built once in the constructor and looked up by closure type, so what varies from point to
 * point lives in the record and not in the object. sample, evaluate and evaluate_pdf weight the
 * closures with the same compute_pdfs, which is what keeps their densities in agreement.
 * on_frame_begin has to reach the models as well, since nothing else here passes it on to them.
 */
#include "renderer/modeling/bsdf/oslbsdf.h"

#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/searchpaths.h"

#include <OSL/oslexec.h>

#include <cassert>
#include <cstddef>
#include <new>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "osl_bsdf";

    //
    // The weighted mixture of the BSDF closures that the shader group left at the
    // point, flattened into a composite surface closure whose records feed one instance
    // of each built-in model. A closure is picked in proportion to its scalar weight
    // among those that scatter in the requested modes, and sampled and evaluated in its
    // own shading basis; a non-specular sample then carries the mixture's value and
    // density, so that the mixture stays unbiased under multiple importance sampling,
    // and a specular one its value over the chance of choosing its closure.
    //

    class OSLBSDFImpl
      : public BSDF
    {
      public:
        // The closures are not known until a point is shaded, so the base class is told the widest
        // case: both reflection and transmission, and all the scattering modes. The cast is needed
        // because combining the two enumerators with | gives an integer.
        OSLBSDFImpl()
          : BSDF(Model, BSDF::Type(Reflective | Transmissive), ScatteringMode::All, ParamArray())
        {
            // A plain array member starts with indeterminate pointers, and create_bsdf fills just
            // the slots of the models made below. The null marks the remaining closure types, and
            // both on_frame_begin and bsdf_of test for it.
            for (BSDF*& bsdf : m_bsdf_from_closure_id)
                bsdf = nullptr;

            // The models get empty parameters because their input values come from the closure
            // records at each point, not from inputs of their own. Glass is the exception, with
            // one setting fixed at creation.
            create_bsdf(AshikhminShirleyID, "ashikhmin_brdf");
            create_bsdf(BlinnID, "blinn_brdf");
            create_bsdf(TranslucentID, "diffuse_btdf");
            create_bsdf(DisneyID, "disney_brdf");
            create_bsdf(GlassID, "glass_bsdf", ParamArray().insert("volume_parameterization", "transmittance"));
            create_bsdf(GlossyID, "glossy_brdf");
            create_bsdf(MetalID, "metal_brdf");
            create_bsdf(OrenNayarID, "orennayar_brdf");
            create_bsdf(PlasticID, "plastic_brdf");
            create_bsdf(SheenID, "sheen_brdf");
        }

        // The order in which std::vector destroys its elements is not specified, so they are
        // popped one at a time from the back. The raw pointers in m_bsdf_from_closure_id dangle
        // from here on and must not be used.
        ~OSLBSDFImpl() override
        {
            // In the reverse order of creation.
            while (!m_owned_bsdfs.empty())
                m_owned_bsdfs.pop_back();
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!BSDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // The base class goes first, then each model that exists. The first failure ends the
            // loop and is reported to the caller, so models in later slots may not have been
            // prepared when this returns false.
            for (BSDF* bsdf : m_bsdf_from_closure_id)
            {
                if (bsdf != nullptr && !bsdf->on_frame_begin(project, parent, recorder, abort_switch))
                    return false;
            }

            return true;
        }

        std::size_t compute_input_data_size() const override
        {
            return sizeof(CompositeSurfaceClosure);
        }

        // Builds the record for one point. The shader group must already have run, since its
        // output closure Ci is read here. The record lives in the arena and its destructor is not
        // called here, so the pointer must not be kept beyond the arena's contents.
        void* evaluate_inputs(
            const ShadingContext&       shading_context,
            const ShadingPoint&         shading_point) const override
        {
            Arena& arena = shading_context.get_arena();
            void* storage = arena.allocate(sizeof(CompositeSurfaceClosure));

            CompositeSurfaceClosure* c =
                new (storage) CompositeSurfaceClosure(
                    to_float_basis(shading_point.get_shading_basis()),
                    shading_point.get_osl_shader_globals().Ci,
                    arena);

            // Each model finishes its own input values in place, and this has to happen once per
            // record, before any sampling or evaluation. The plastic model, for one, multiplies
            // its reflectances by their multipliers here, so a second pass would apply them twice,
            // and it also derives the relative index and lobe weights that its other methods read.
            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
                bsdf_of(*c, i).prepare_inputs(arena, shading_point, c->get_closure_input_values(i));

            return c;
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            const CompositeSurfaceClosure* c = static_cast<const CompositeSurfaceClosure*>(data);

            float pdfs[CompositeClosure::MaxClosures];
            // With no closure scattering in the requested modes, the sample is left as the caller
            // set it up.
            if (c->compute_pdfs(modes, pdfs) == 0)
                return;

            // One dimension is drawn to pick the closure. The chosen model then splits the context
            // again for its own dimensions, so its direction does not reuse the number that
            // selected it.
            sampling_context.split_in_place(1, 1);
            const float s = sampling_context.next2<float, 1>()[0];
            const std::size_t k = c->choose_closure(s, c->get_closure_count(), pdfs);

            // The chosen model samples in its closure's basis; the sample keeps the
            // caller's, in which the cosine factor is taken as evaluate takes it.
            const Basis3f shading_basis = sample.m_shading_basis;
            // Models read the basis from the sample itself, and the plastic one holds a reference
            // to it during the whole call, so it is swapped before the call and put back only
            // afterwards.
            sample.m_shading_basis = c->get_closure_shading_basis(k);
            bsdf_of(*c, k).sample(sampling_context, c->get_closure_input_values(k), adjoint, false, modes, sample);
            sample.m_shading_basis = shading_basis;

            const DynamicSpectrum31f& weight = c->get_closure_weight(k);
            // At this stage the value holds the chosen closure alone, scaled by its colour weight.
            // The selection chance is not applied here: it enters through the density, or through
            // a division for specular samples.
            sample.m_value *= weight;
            sample.m_aov_components.m_albedo *= weight;

            // A Dirac sample cannot be reached by the other closures; its density is the
            // chosen model's times the chance of choosing it.
            if (sample.m_mode == ScatteringMode::None)
                return;

            // The choice is paid for in the value, and m_probability stays as the model set it. A
            // closure chosen with probability 0.25 has its value multiplied by 4, which averages
            // back to its plain weighted value over many samples.
            if (sample.m_mode == ScatteringMode::Specular)
            {
                // A closure of no scalar weight is chosen only when none has any (a
                // smooth glossy lobe at an index of 1): it reflects nothing.
                if (pdfs[k] > 0.0f)
                    sample.m_value /= pdfs[k];
                else
                {
                    sample.m_mode = ScatteringMode::None;
                    sample.m_probability = 0.0f;
                }
                return;
            }

            if (sample.m_probability < 1.0e-6f)
                return;

            // Starts the mixture density with the chosen closure's share, then zeroes its entry so
            // that the loop does not count it twice. With chances 0.25 and 0.75 and densities 0.8
            // and 0.4, this line gives 0.2, the loop adds 0.3, and the result is 0.5, as
            // evaluate_pdf would return for the same directions.
            float probability = sample.m_probability * pdfs[k];
            pdfs[k] = 0.0f;

            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
            {
                if (pdfs[i] > 0.0f)
                {
                    // Each closure in its own basis.
                    DirectShadingComponents value;
                    const float p =
                        bsdf_of(*c, i).evaluate(
                            c->get_closure_input_values(i),
                            adjoint,
                            false,
                            sample.m_geometric_normal,
                            c->get_closure_shading_basis(i),
                            sample.m_outgoing.get_value(),
                            sample.m_incoming.get_value(),
                            modes,
                            value);

                    // A closure with no density at this direction adds neither value nor density.
                    // evaluate applies the same test, so both give the same mixture for a given
                    // pair of directions.
                    if (p * pdfs[i] > 0.0f)
                    {
                        madd(sample.m_value, value, c->get_closure_weight(i));
                        probability += p * pdfs[i];
                    }
                }
            }

            // A density this close to zero would blow up the value once divided by it, so the
            // sample is turned into one that scatters nothing.
            if (probability > 1.0e-6f)
                sample.m_probability = probability;
            else
            {
                sample.m_mode = ScatteringMode::None;
                sample.m_probability = 0.0f;
            }
        }

        // Sums the weighted values and densities of the closures that take part. The value is
        // added to and not cleared here, so it must come in zeroed. The closures are evaluated in
        // their own bases from the record, not in the shading_basis argument, and are asked to
        // leave out the cosine factor.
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
            const CompositeSurfaceClosure* c = static_cast<const CompositeSurfaceClosure*>(data);

            float pdfs[CompositeClosure::MaxClosures];
            if (c->compute_pdfs(modes, pdfs) == 0)
                return 0.0f;

            float probability = 0.0f;

            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
            {
                if (pdfs[i] > 0.0f)
                {
                    // A fresh record for each closure, because a model may write only some
                    // components: the plastic one leaves m_glossy alone when the incoming
                    // direction is below its surface.
                    DirectShadingComponents closure_value;
                    const float p =
                        bsdf_of(*c, i).evaluate(
                            c->get_closure_input_values(i),
                            adjoint,
                            false,
                            geometric_normal,
                            c->get_closure_shading_basis(i),
                            outgoing,
                            incoming,
                            modes,
                            closure_value);

                    if (p * pdfs[i] > 0.0f)
                    {
                        madd(value, closure_value, c->get_closure_weight(i));
                        probability += p * pdfs[i];
                    }
                }
            }

            return probability;
        }

        // Must stay in step with evaluate: same selection chances, same bases, same modes. No test
        // on the density is needed, since a zero term leaves the sum unchanged.
        float evaluate_pdf(
            const void*                 data,
            const bool                  adjoint,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes) const override
        {
            const CompositeSurfaceClosure* c = static_cast<const CompositeSurfaceClosure*>(data);

            float pdfs[CompositeClosure::MaxClosures];
            if (c->compute_pdfs(modes, pdfs) == 0)
                return 0.0f;

            float probability = 0.0f;

            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
            {
                if (pdfs[i] > 0.0f)
                {
                    probability +=
                        pdfs[i] *
                        bsdf_of(*c, i).evaluate_pdf(
                            c->get_closure_input_values(i),
                            adjoint,
                            geometric_normal,
                            c->get_closure_shading_basis(i),
                            outgoing,
                            incoming,
                            modes);
                }
            }

            return probability;
        }

        // Draws one number and lets the record choose among the indices of refraction of its
        // closures.
        float sample_ior(
            SamplingContext&            sampling_context,
            const void*                 data) const override
        {
            sampling_context.split_in_place(1, 1);
            return static_cast<const CompositeSurfaceClosure*>(data)->choose_ior(sampling_context.next2<float, 1>()[0]);
        }

        void compute_absorption(
            const void*                 data,
            const float                 distance,
            DynamicSpectrum31f&         absorption) const override
        {
            const CompositeSurfaceClosure* c = static_cast<const CompositeSurfaceClosure*>(data);

            // Starts from full transmission, so a point without glass closures absorbs nothing.
            absorption.set(1.0f);

            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
            {
                if (c->get_closure_type(i) == GlassID)
                {
                    // Each glass closure sees the distance scaled by its scalar weight, and the
                    // results multiply. Two of weight 0.5 over a distance of 2 are each asked
                    // about a distance of 1.
                    DynamicSpectrum31f a;
                    m_bsdf_from_closure_id[GlassID]->compute_absorption(
                        c->get_closure_input_values(i),
                        distance * c->get_closure_scalar_weight(i),
                        a);
                    absorption *= a;
                }
            }
        }

      private:
        // Not owning, indexed by closure type, null where no model was made. The pointers stay
        // valid when m_owned_bsdfs grows, because only the owning handles move, not the models.
        BSDF*                               m_bsdf_from_closure_id[NumClosuresIDs];
        std::vector<auto_release_ptr<BSDF>> m_owned_bsdfs;

        void create_bsdf(const ClosureID id, const char* model, const ParamArray& params = ParamArray())
        {
            // The registrar owns the factory.
            const BSDFFactoryRegistrar registrar{SearchPaths()};
            // The factory is needed only for the create call below, while the local registrar is
            // still alive; the model it returns is kept by m_owned_bsdfs.
            const IBSDFFactory* factory = registrar.lookup(model);
            assert(factory != nullptr);

            m_owned_bsdfs.push_back(factory->create(model, params));
            m_bsdf_from_closure_id[id] = m_owned_bsdfs.back().get();
        }

        // The closure must be of a type the constructor made a model for. The assertion disappears
        // in builds with NDEBUG, so a new closure type needs its create_bsdf line too.
        const BSDF& bsdf_of(const CompositeSurfaceClosure& c, const std::size_t index) const
        {
            const BSDF* bsdf = m_bsdf_from_closure_id[c.get_closure_type(index)];
            assert(bsdf != nullptr);
            return *bsdf;
        }
    };

    typedef BSDFWrapper<OSLBSDFImpl, false> OSLBSDF;
}

// Each call builds a separate object with its own ten models, owned by the returned pointer.
auto_release_ptr<BSDF> OSLBSDFFactory::create()
{
    return auto_release_ptr<BSDF>(new OSLBSDF());
}

}   // namespace renderer
