#pragma once

#include "renderer/modeling/aov/iaovfactory.h"

#include "foundation/image/color.h"

namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// The unfiltered AOV models that record the geometry a camera sample reached: depth,
// shading normal, world-space position, texture coordinates and screen-space motion.
// Their accumulators write straight into the AOV's own image, for every shaded layer
// of every sample of the tile's pixels in the crop window, so the last layer of the
// last sample of a pixel wins; a layer that is not a surface hit writes the model's
// miss value. Each factory below makes AOVs of one model, named after it.
//

class GeometricAOVFactory
  : public IAOVFactory
{
  public:
    struct Model;

    void release() override;

    const char* get_model() const override;

    // "name", "label" and, for the depth model, "default_model" = "true".
    foundation::Dictionary get_model_metadata() const override;

    // Empty.
    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<AOV> create(const ParamArray& params) const override;

  protected:
    explicit GeometricAOVFactory(const Model& model);

  private:
    const Model& m_model;
};

// "depth_aov": channels "Z" (the hit distance along the ray) and "A" (1 on a hit).
class DepthAOVFactory : public GeometricAOVFactory { public: DepthAOVFactory(); };

// "normal_aov": the shading normal mapped from [-1, 1] to [0, 1]; 0.5 grey on a miss.
class NormalAOVFactory : public GeometricAOVFactory { public: NormalAOVFactory(); };

// "position_aov": the world-space hit point.
class PositionAOVFactory : public GeometricAOVFactory { public: PositionAOVFactory(); };

// "uv_aov": the texture coordinates of UV set 0.
class UVAOVFactory : public GeometricAOVFactory { public: UVAOVFactory(); };

// "screen_space_velocity_aov": compute_screen_space_velocity_color() with the AOV's
// "max_displace" (optional, 0 by default; a value that is not a number is reported
// and taken as 0).
class ScreenSpaceVelocityAOVFactory : public GeometricAOVFactory { public: ScreenSpaceVelocityAOVFactory(); };

// The motion of the surface point over the shutter as the active camera sees it, in
// normalized device coordinates d. With max_displace > 0: d / max_displace clamped to
// [-1, 1] and mapped to [0, 1] in red and green, blue 0. Otherwise the direction of d
// mapped to [0, 1] in red and green and its length in blue; no motion gives black, and
// so does a segment the camera cannot project.
foundation::Color3f compute_screen_space_velocity_color(
    const ShadingPoint&     shading_point,
    const double            max_displace);

}   // namespace renderer
