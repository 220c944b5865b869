#pragma once

#include "renderer/modeling/aov/iaovfactory.h"

namespace renderer
{

//
// The colour AOV models that record a value of the shading of every layer: the
// albedo, the parts of the reflected and emitted light, and the NPR colours. Their
// accumulators store an RGBA value in the layer's shading result, which is then
// premultiplied, composited and filtered like the beauty, into the AOV's image of the
// frame's image stack. The models differ only in their names and in the value they
// record; each factory below makes AOVs of one model, named after it.
//

class ColorShadingAOVFactory
  : public IAOVFactory
{
  public:
    struct Model;

    void release() override;

    const char* get_model() const override;

    // "name", "label" and, for the NPR models, "default_model" = "false".
    foundation::Dictionary get_model_metadata() const override;

    // Empty: the models have no inputs.
    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<AOV> create(const ParamArray& params) const override;

  protected:
    explicit ColorShadingAOVFactory(const Model& model);

  private:
    const Model& m_model;
};

// "albedo_aov": the albedo of the layer.
class AlbedoAOVFactory : public ColorShadingAOVFactory { public: AlbedoAOVFactory(); };

// "diffuse_aov", "direct_diffuse_aov", "indirect_diffuse_aov": diffusely reflected light.
class DiffuseAOVFactory : public ColorShadingAOVFactory { public: DiffuseAOVFactory(); };
class DirectDiffuseAOVFactory : public ColorShadingAOVFactory { public: DirectDiffuseAOVFactory(); };
class IndirectDiffuseAOVFactory : public ColorShadingAOVFactory { public: IndirectDiffuseAOVFactory(); };

// "emission_aov": the light the surface emits towards the camera.
class EmissionAOVFactory : public ColorShadingAOVFactory { public: EmissionAOVFactory(); };

// "glossy_aov", "direct_glossy_aov", "indirect_glossy_aov": glossy and specular reflections.
class GlossyAOVFactory : public ColorShadingAOVFactory { public: GlossyAOVFactory(); };
class DirectGlossyAOVFactory : public ColorShadingAOVFactory { public: DirectGlossyAOVFactory(); };
class IndirectGlossyAOVFactory : public ColorShadingAOVFactory { public: IndirectGlossyAOVFactory(); };

// "npr_shading_aov" and "npr_contour_aov": the non-photorealistic colours; the contour
// model records its own alpha.
class NPRShadingAOVFactory : public ColorShadingAOVFactory { public: NPRShadingAOVFactory(); };
class NPRContourAOVFactory : public ColorShadingAOVFactory { public: NPRContourAOVFactory(); };

}   // namespace renderer
