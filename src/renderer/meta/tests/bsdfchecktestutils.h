#pragma once

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/modeling/bsdf/bsdf.h"

#include "foundation/math/vector.h"

#include <cstddef>
#include <string>
#include <vector>

namespace renderer { namespace shading_test { class TriangleScene; } }

namespace renderer {
namespace bsdf_check_test {

//
// The shared BSDF harness run check by check over the frames of a front and a back
// side, for parameter sets where some checks cannot apply (a lobe too sharp for the
// chi-square grid, a model that is not reciprocal). Each returns the empty string
// when everything passed, else what failed.
//

enum Checks
{
    SampleConsistency       = 1 << 0,
    Reciprocity             = 1 << 1,
    EnergyConservation      = 1 << 2,
    SamplingDistribution    = 1 << 3,
    AllChecks               = SampleConsistency | Reciprocity | EnergyConservation | SamplingDistribution
};

// The harness's frames, then the flat one seen from its back side: both normals
// reversed.
std::vector<bsdf_test::Frame> front_and_back_frames();

// With the sample counts of bsdf_test::run_bsdf_harness.
std::string run_checks(const BSDF& bsdf, const void* data, const int checks, const int modes = 15);

// For outgoing directions below the shading surface: every sample that scatters has
// the value and probability that evaluate and evaluate_pdf give for its direction.
std::string check_sample_consistency_below(const BSDF& bsdf, const void* data, const int modes = 15);

// A hit of the triangle of a prepared scene at (u, v), traced from above by a ray that
// carries the minimum roughness.
ShadingPoint trace_triangle_hit(
    shading_test::TriangleScene&    scene,
    const float                     u,
    const float                     v,
    const float                     min_roughness = 0.0f);

}   // namespace bsdf_check_test
}   // namespace renderer
