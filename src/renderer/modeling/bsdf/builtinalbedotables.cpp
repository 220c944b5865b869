// The built-in tables are the source output of the generators of
// microfacetalbedotables.cpp, kept verbatim in the .inc files beside this one. To
// regenerate them, run the suite Renderer_Modeling_BSDF_EnergyCompensation and copy
// the .cpp files it writes over the .inc files; the suite
// Renderer_Modeling_BSDF_AlbedoTable checks that they agree with the generators.

#include "renderer/modeling/bsdf/microfacetalbedotables.h"

namespace renderer
{

#include "renderer/modeling/bsdf/glossy_ggx_albedo_table.inc"
#include "renderer/modeling/bsdf/glass_ggx_albedo_table.inc"
#include "renderer/modeling/bsdf/glass_ggx_rcp_eta_albedo_table.inc"

}   // namespace renderer
