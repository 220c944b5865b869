#pragma once

#include "renderer/modeling/bsdf/bsdf.h"

#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace renderer { class DisneyMaterial; }

namespace renderer
{

//
// The BSDF of a Disney material ("disney_layered_brdf"): at every shading point the
// material's layers are blended, bottom to top, into the inputs of one internal Disney
// BRDF, to which all scattering is handed. Not made by a factory; it has no inputs of
// its own. Without layers it scatters nothing.
//
// A texture lookup that fails while the inputs are evaluated throws
// foundation::Exception with the failure, which fails the tile and so the render.
//

class DisneyLayeredBRDF
  : public BSDF
{
  public:
    explicit DisneyLayeredBRDF(const DisneyMaterial* material);

    void release() override;

    const char* get_model() const override;

    std::size_t compute_input_data_size() const override;

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void* evaluate_inputs(
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point) const override;

    void sample(
        SamplingContext&            sampling_context,
        const void*                 data,
        const bool                  adjoint,
        const bool                  cosine_mult,
        const int                   modes,
        BSDFSample&                 sample) const override;

    float evaluate(
        const void*                 data,
        const bool                  adjoint,
        const bool                  cosine_mult,
        const foundation::Vector3f& geometric_normal,
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector3f& outgoing,
        const foundation::Vector3f& incoming,
        const int                   modes,
        DirectShadingComponents&    value) const override;

    float evaluate_pdf(
        const void*                 data,
        const bool                  adjoint,
        const foundation::Vector3f& geometric_normal,
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector3f& outgoing,
        const foundation::Vector3f& incoming,
        const int                   modes) const override;

  private:
    const DisneyMaterial*               m_material;
    foundation::auto_release_ptr<BSDF>  m_brdf;

    ~DisneyLayeredBRDF() override = default;
};

}   // namespace renderer
