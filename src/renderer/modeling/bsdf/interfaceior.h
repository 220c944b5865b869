#pragma once

namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// The indices of refraction on the two sides of a refracting interface, as the
// transmissive models read them at a shading point.
//

// The index of refraction of the medium on the side of the surface opposite to the
// model's own: the ray's current medium when the point is seen from its front side;
// the medium below the current one when it is seen from its back side (the ray then
// travels inside the model's medium); 1 without such a medium. Sanitized as below.
float compute_outside_ior(const ShadingPoint& shading_point);

// An index of refraction that is not positive, or not a number, divides by zero or
// poisons every direction derived from it: it is read as 1.
float sanitize_ior(const float ior);

}   // namespace renderer
