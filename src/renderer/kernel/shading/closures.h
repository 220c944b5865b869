#pragma once

#include "foundation/image/color.h"

namespace OSL { struct ClosureColor; }

namespace renderer
{

// The identifiers of the renderer's OSL closures, found in every closure component.
// The subsurface profiles are never registered with OSL; they name the models that a
// subsurface closure stands for.
enum ClosureID
{
    AshikhminShirleyID = 0,
    BlinnID,
    DiffuseID,
    DisneyID,
    OrenNayarID,
    PhongID,
    ReflectionID,
    SheenID,
    TranslucentID,
    GlassID,
    GlossyID,
    MetalID,
    PlasticID,
    SubsurfaceID,
    SubsurfaceBetterDipoleID,
    SubsurfaceStandardDipoleID,
    SubsurfaceDirectionalDipoleID,
    SubsurfaceNormalizedDiffusionID,
    SubsurfaceGaussianID,
    SubsurfaceRandomwalkID,
    RandomwalkGlassID,
    EmissionID,
    BackgroundID,
    DebugID,
    HoldoutID,
    TransparentID,
    MatteID,
    NPRShadingID,
    NPRContourID,

    NumClosuresIDs
};

// The opacity of a tree: 1 minus the luminance of its "transparent" closures, at most 1;
// 1 for a tree without them.
void process_transparency_tree(const OSL::ClosureColor* ci, foundation::Color<float, 1>& alpha);

// True when the tree has a "holdout" or "lw_matte" closure; the colour and alpha of the
// matte are then written (see the definition for how sums and products combine them).
bool process_matte_tree(const OSL::ClosureColor* ci, foundation::Color3f& color, float& alpha);

// The sum of the tree's "background" closures, in linear RGB.
foundation::Color3f process_background_tree(const OSL::ClosureColor* ci);

}   // namespace renderer
