/*
 * Gives models that scatter into isolated directions their evaluate and evaluate_pdf, and leaves
 * sample to the derived class. Both methods return 0 whatever the modes and directions, so they
 * agree with each other.
 */
#pragma once

#include "renderer/modeling/bsdf/bsdf.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

namespace renderer { class DirectShadingComponents; }

namespace renderer
{

//
// Base of the BSDFs that are Dirac distributions: only sample scatters, and any given
// pair of directions has value and density 0.
//

class DiracBSDF
  : public BSDF
{
  public:
    using BSDF::BSDF;

    float evaluate(
        const void*                 data,
        const bool                  adjoint,
        const bool                  cosine_mult,
        const foundation::Vector3f& geometric_normal,
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector3f& outgoing,
        const foundation::Vector3f& incoming,
        const int                   modes,
        DirectShadingComponents&    value) const override
    {
        // The value stays as the caller passed it. BSDFWrapper scales a value only for a positive
        // density, so no cosine factor is computed either.
        return 0.0f;
    }

    float evaluate_pdf(
        const void*                 data,
        const bool                  adjoint,
        const foundation::Vector3f& geometric_normal,
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector3f& outgoing,
        const foundation::Vector3f& incoming,
        const int                   modes) const override
    {
        // Must stay equal to the density that evaluate returns for the same pair.
        return 0.0f;
    }
};

}   // namespace renderer
