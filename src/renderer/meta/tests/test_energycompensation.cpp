#include "renderer/modeling/bsdf/microfacetalbedotables.h"

#include "foundation/utility/test.h"

TEST_SUITE(Renderer_Modeling_BSDF_EnergyCompensation)
{
    TEST_CASE(WriteMicrofacetDirAlbedoTables)
    {
        renderer::write_microfacet_directional_albedo_tables("unit tests/outputs");
    }

    TEST_CASE(WriteGlassDirAlbedoTables)
    {
        renderer::write_glass_directional_albedo_tables("unit tests/outputs");
    }
}
