#pragma once

#include "foundation/math/vector.h"

//
// Phase functions of participating media: the density of scattering from one
// unit direction into another, per unit solid angle.
//

namespace foundation
{

class PhaseFunction
{
  public:
    virtual ~PhaseFunction() {}

    // Phase function value for the pair of directions.
    virtual float evaluate(const Vector3f& wo, const Vector3f& wi) const = 0;

    // Draw a direction wi for wo and a sample s in [0, 1)^2; returns its density.
    virtual float sample(const Vector3f& wo, const Vector2f& s, Vector3f& wi) const = 0;
};

// Henyey-Greenstein with asymmetry g in (-1, 1); for g > 0 directions near wo are favoured.
class HenyeyPhaseFunction : public PhaseFunction
{
  public:
    explicit HenyeyPhaseFunction(const float g);

    float evaluate(const Vector3f& wo, const Vector3f& wi) const override;
    float sample(const Vector3f& wo, const Vector2f& s, Vector3f& wi) const override;

  private:
    const float m_g;

    float evaluate(const float cos_theta) const;
};

class IsotropicPhaseFunction : public PhaseFunction
{
  public:
    float evaluate(const Vector3f& wo, const Vector3f& wi) const override;
    float sample(const Vector3f& wo, const Vector2f& s, Vector3f& wi) const override;
};

}   // namespace foundation
