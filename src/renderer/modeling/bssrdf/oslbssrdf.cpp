/*
 * Lets a material built from OSL closures scatter light below its surface by handing the work to
 * the built-in BSSRDF models. evaluate_inputs flattens the closure tree at a point into a
 * composite and prepares its records; sample and evaluate take that composite as their data
 * pointer, so it must run before them. A table indexed by closure id links a record to its model.
 * The models are created once, in the constructor, and shared by closures of the same kind, while
 * the values of a point stay in the composite.
 */
#include "renderer/modeling/bssrdf/oslbssrdf.h"

#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bssrdf/betterdipolebssrdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/bssrdf/directionaldipolebssrdf.h"
#include "renderer/modeling/bssrdf/gaussianbssrdf.h"
#include "renderer/modeling/bssrdf/normalizeddiffusionbssrdf.h"
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"
#include "renderer/modeling/bssrdf/standarddipolebssrdf.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"

#include <OSL/oslexec.h>

#include <cassert>
#include <cstddef>
#include <new>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "osl_bssrdf";

    //
    // The subsurface closures of the tree that the shader group left at the point,
    // flattened into a composite subsurface closure whose records feed one instance of
    // each built-in model. Sampling picks one closure by its selection probability;
    // evaluation sums the weighted values of all of them.
    //

    class OSLBSSRDF
      : public BSSRDF
    {
      public:
        OSLBSSRDF()
          : BSSRDF(Model, ParamArray())
        {
            // Closure ids without a model keep a null entry, which on_frame_begin skips. The table
            // has to be cleared before the models below are entered in it.
            for (BSSRDF*& bssrdf : m_bssrdf_from_closure_id)
                bssrdf = nullptr;

            // The smart pointer owns the model and the table borrows the raw pointer. The
            // parameters are empty, as the values used at a point come from the closure records.
            m_better_dipole = BetterDipoleBSSRDFFactory().create("better_dipole", ParamArray());
            m_bssrdf_from_closure_id[SubsurfaceBetterDipoleID] = m_better_dipole.get();

            m_directional_dipole = DirectionalDipoleBSSRDFFactory().create("directional_dipole", ParamArray());
            m_bssrdf_from_closure_id[SubsurfaceDirectionalDipoleID] = m_directional_dipole.get();

            m_gaussian = GaussianBSSRDFFactory().create("gaussian", ParamArray());
            m_bssrdf_from_closure_id[SubsurfaceGaussianID] = m_gaussian.get();

            m_normalized_diffusion = NormalizedDiffusionBSSRDFFactory().create("normalized_diffusion", ParamArray());
            m_bssrdf_from_closure_id[SubsurfaceNormalizedDiffusionID] = m_normalized_diffusion.get();

            m_standard_dipole = StandardDipoleBSSRDFFactory().create("standard_dipole", ParamArray());
            m_bssrdf_from_closure_id[SubsurfaceStandardDipoleID] = m_standard_dipole.get();

            // The diffuse and glass walks need separate instances, because the random-walk model
            // fixes its surface per instance when a frame begins.
            m_randomwalk_diffuse = create_and_register_randomwalk_bssrdf(SubsurfaceRandomwalkID, "randomwalk_diffuse", "diffuse");
            m_randomwalk_glass = create_and_register_randomwalk_bssrdf(RandomwalkGlassID, "randomwalk_glass", "glass");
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
            if (!BSSRDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // The random-walk models choose their surface in this call, so it has to reach them
            // before sampling. The first model that fails ends the loop, and the ones after it are
            // not started.
            for (BSSRDF* bssrdf : m_bssrdf_from_closure_id)
            {
                if (bssrdf != nullptr && !bssrdf->on_frame_begin(project, parent, recorder, abort_switch))
                    return false;
            }

            return true;
        }

        void* evaluate_inputs(
            const ShadingContext&       shading_context,
            const ShadingPoint&         shading_point) const override
        {
            Arena& arena = shading_context.get_arena();
            // The composite is built in arena memory with placement new, so nothing here deletes
            // it, and the returned pointer is valid only as long as the arena keeps that memory.
            void* storage = arena.allocate(sizeof(CompositeSubsurfaceClosure));

            const Basis3d& basis = shading_point.get_shading_basis();
            CompositeSubsurfaceClosure* c =
                new (storage) CompositeSubsurfaceClosure(
                    Basis3f(Vector3f(basis.get_normal()), Vector3f(basis.get_tangent_u()), Vector3f(basis.get_tangent_v())),
                    shading_point.get_osl_shader_globals().Ci,
                    arena);

            // Each record is prepared in place by its own model, which adds the derived values
            // that sample and evaluate rely on. With no closures the loop does nothing and an
            // empty composite is returned.
            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
                bssrdf_of(*c, i).prepare_inputs(arena, shading_point, c->get_closure_input_values(i));

            return c;
        }

        bool sample(
            const ShadingContext&       shading_context,
            SamplingContext&            sampling_context,
            const void*                 data,
            const ShadingPoint&         outgoing_point,
            const Vector3f&             outgoing_dir,
            BSSRDFSample&               bssrdf_sample,
            BSDFSample&                 bsdf_sample) const override
        {
            const CompositeSubsurfaceClosure* c = static_cast<const CompositeSubsurfaceClosure*>(data);

            // An empty composite offers nothing to choose from, so this test must come before
            // choose_closure.
            if (c->get_closure_count() == 0)
                return false;

            sampling_context.split_in_place(1, 1);
            const float s = sampling_context.next2<float, 1>()[0];
            const std::size_t k = c->choose_closure(s);

            // The chosen model samples in its closure's basis.
            const Basis3f& b = c->get_closure_shading_basis(k);
            outgoing_point.set_shading_basis(
                Basis3d(Vector3d(b.get_normal()), Vector3d(b.get_tangent_u()), Vector3d(b.get_tangent_v())));

            if (!bssrdf_of(*c, k).sample(
                    shading_context,
                    sampling_context,
                    c->get_closure_input_values(k),
                    outgoing_point,
                    outgoing_dir,
                    bssrdf_sample,
                    bsdf_sample))
                return false;

            // The weight scales the value and the selection probability scales the density, so
            // that their quotient stays unbiased: a closure of weight 0.6 picked with probability
            // 0.3 counts 0.6 / 0.3 = 2 times its own estimate.
            bssrdf_sample.m_value *= c->get_closure_weight(k);
            bssrdf_sample.m_probability *= c->get_closure_pdf(k);
            return true;
        }

        void evaluate(
            const void*                 data,
            const ShadingPoint&         outgoing_point,
            const Vector3f&             outgoing_dir,
            const ShadingPoint&         incoming_point,
            const Vector3f&             incoming_dir,
            const int                   modes,
            DynamicSpectrum31f&         value) const override
        {
            const CompositeSubsurfaceClosure* c = static_cast<const CompositeSubsurfaceClosure*>(data);

            value.set(0.0f);

            for (std::size_t i = 0, e = c->get_closure_count(); i < e; ++i)
            {
                // A fresh spectrum per closure lets the weight apply to that closure's share
                // alone: weights of 0.5 and 0.25 on values of 0.4 and 0.8 add up to 0.2 + 0.2 =
                // 0.4. No selection probability enters, since nothing is picked.
                DynamicSpectrum31f s(0.0f);
                bssrdf_of(*c, i).evaluate(
                    c->get_closure_input_values(i),
                    outgoing_point,
                    outgoing_dir,
                    incoming_point,
                    incoming_dir,
                    modes,
                    s);
                s *= c->get_closure_weight(i);
                value += s;
            }
        }

      private:
        auto_release_ptr<BSSRDF>    m_better_dipole;
        auto_release_ptr<BSSRDF>    m_directional_dipole;
        auto_release_ptr<BSSRDF>    m_gaussian;
        auto_release_ptr<BSSRDF>    m_normalized_diffusion;
        auto_release_ptr<BSSRDF>    m_standard_dipole;
        auto_release_ptr<BSSRDF>    m_randomwalk_diffuse;
        auto_release_ptr<BSSRDF>    m_randomwalk_glass;
        // Borrowed pointers to the models held above, null for ids that have none.
        BSSRDF*                     m_bssrdf_from_closure_id[NumClosuresIDs];

        auto_release_ptr<BSSRDF> create_and_register_randomwalk_bssrdf(
            const ClosureID             closure_id,
            const char*                 name,
            const char*                 surface_bsdf_model)
        {
            auto_release_ptr<BSSRDF> bssrdf =
                RandomwalkBSSRDFFactory().create(name, ParamArray().insert("surface_bsdf_model", surface_bsdf_model));
            // The raw pointer is entered before the return hands ownership to the caller, who must
            // keep the result for as long as the table is used.
            m_bssrdf_from_closure_id[closure_id] = bssrdf.get();
            return bssrdf;
        }

        // The composite holds only subsurface closure ids, each with its model.
        const BSSRDF& bssrdf_of(const CompositeSubsurfaceClosure& c, const std::size_t index) const
        {
            // A new subsurface closure id needs a model in the table; the assertion reports a
            // missing one only in builds that keep assertions.
            const BSSRDF* bssrdf = m_bssrdf_from_closure_id[c.get_closure_type(index)];
            assert(bssrdf != nullptr);
            return *bssrdf;
        }
    };
}

auto_release_ptr<BSSRDF> OSLBSSRDFFactory::create()
{
    return auto_release_ptr<BSSRDF>(new OSLBSSRDF());
}

}   // namespace renderer
