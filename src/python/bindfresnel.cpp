/*
 * Exposes to Python the two conversions between a conductor's refractive index and extinction (n,
 * k) and its reflectivity and edge tint (r, g). Each wrapper turns the library function's two
 * output references into a returned tuple, since a Python float is immutable and cannot be filled
 * in by the callee.
 */
#include "python/bindings.h"
#include "python/pythoncommon.h"

#include "foundation/math/fresnel.h"

namespace bindfresnel
{
    bpy::tuple af_conductor_reparam(const double r, const double g)
    {
        double n, k;
        foundation::artist_friendly_fresnel_conductor_reparameterization(r, g, n, k);
        return bpy::make_tuple(n, k);
    }

    bpy::tuple af_conductor_inverse_reparam(const double n, const double k)
    {
        // Returned in the order in which af_conductor_reparam() takes them, so that a script can
        // unpack the tuple straight into the opposite conversion.
        double r, g;
        foundation::artist_friendly_fresnel_conductor_inverse_reparameterization(n, k, r, g);
        return bpy::make_tuple(r, g);
    }
}

void bind_fresnel()
{
    bpy::def(
        "artist_friendly_fresnel_conductor_reparameterization",
        &bindfresnel::af_conductor_reparam,
        bpy::args("r", "g"),
        "The (n, k) tuple of a conductor's refractive index and extinction of its reflectivity r and edge tint g.");
    bpy::def(
        "artist_friendly_fresnel_conductor_inverse_reparameterization",
        &bindfresnel::af_conductor_inverse_reparam,
        bpy::args("n", "k"),
        "The (r, g) tuple of a conductor's reflectivity and edge tint of its refractive index n and extinction k.");
}
