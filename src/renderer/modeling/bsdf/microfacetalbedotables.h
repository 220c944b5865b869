#pragma once

#include <cstddef>

namespace renderer { class AlbedoTable2D; }
namespace renderer { class AlbedoTable3D; }

namespace renderer
{

//
// The energy-compensation tables of the GGX microfacet lobes: the built-in arrays,
// the lookups of the glossy lobe, and the generators that compute the tables again
// and write them out (developer tools; the built-in arrays are their source output).
//

// Glossy lobe: cosine x roughness, in the AlbedoTable2D layout.
extern const float g_glossy_ggx_albedo_table[];

// Glass lobes: cosine x roughness x relative index of refraction, in the AlbedoTable3D
// layout, for eta in [1.01, 3] and in [1 / 3, 1 / 1.01].
extern const float g_glass_ggx_albedo_table[];
extern const float g_glass_ggx_rcp_eta_albedo_table[];

// The eta ranges of the two glass tables.
const float GlassAlbedoTableMinEta = 1.01f;
const float GlassAlbedoTableMaxEta = 3.0f;
const float GlassRcpEtaAlbedoTableMinEta = 1.0f / 3.0f;
const float GlassRcpEtaAlbedoTableMaxEta = 1.0f / 1.01f;

// The directional and average albedo of the glossy GGX lobe from the built-in table;
// arguments are clamped to [0, 1].
float get_directional_albedo(const float cos_theta, const float roughness);
float get_average_albedo(const float roughness);

// Fill an owning table by integrating the lobes with 512 Hammersley points per entry.
void compute_glossy_ggx_albedo_table(AlbedoTable2D& table);
void compute_glass_ggx_albedo_table(AlbedoTable3D& table);

// Compute the tables and write them into the directory: "glossy_ggx_albedo_table"
// as ".exr" and ".cpp", respectively "glass_ggx_albedo_table" and
// "glass_ggx_rcp_eta_albedo_table". Throw what the writers throw.
void write_microfacet_directional_albedo_tables(const char* directory);
void write_glass_directional_albedo_tables(const char* directory);

}   // namespace renderer
