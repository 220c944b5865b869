#pragma once

#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/reflectionbrdftestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"

#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace renderer {
namespace brdf_model_test {

//
// What the tests of the reflective models share beyond the BSDF harness: models made
// with uniform inputs, input blocks completed by prepare_inputs, the harness over a
// table of parameter sets, checks from behind the shading surface and at degenerate
// direction pairs, and the check of a factory's description of its inputs.
//

typedef std::vector<std::pair<const char*, float>> ScalarInputs;

// A BSDF of the model, made through the registrar, with each named input bound to a
// uniform source of that number and the other optional inputs to their defaults.
foundation::auto_release_ptr<BSDF> create_bsdf(const char* model, const ScalarInputs& inputs);

// The uniform inputs of a BSDF completed by its prepare_inputs at a point whose ray has
// a given minimum roughness and travels in a medium of a given index of refraction.
using reflection_brdf_test::PreparedInputs;

// A point whose shading normal leans 30 degrees off the geometric normal.
bsdf_test::Frame back_side_frame();

// Outgoing directions of that point above the geometric surface but below the shading
// surface, as a tilted shading normal makes them.
std::vector<foundation::Vector3f> back_side_outgoing_directions();

// For outgoing directions from behind the shading surface, in radiance transport (when
// adjoint, the wrapper culls evaluate by such an outgoing direction, and sample never
// culls): sample agrees with evaluate and evaluate_pdf, no more energy leaves than
// arrives, and, with chi_square, the sampled directions follow evaluate_pdf's density
// away from the direction opposite the outgoing one.
std::string check_back_side(const BSDF& bsdf, const void* data, const int modes, const bool chi_square);

// Densities and values are finite and densities not negative for pairs along the
// normal, in the tangent plane, opposite each other and below the surface, in both
// transport directions.
std::string check_degenerate_pairs(const BSDF& bsdf, const void* data);

// For each mask, which leaves out every lobe of the model: sample draws nothing, and
// evaluate and evaluate_pdf return 0 with the value untouched.
std::string check_excluded_modes(const BSDF& bsdf, const void* data, const std::vector<int>& masks);

// One row of a table of parameter sets of a model. A sharp set has lobes too narrow
// for the chi-square test, whose expected counts integrate the density over bins by
// the midpoint rule: it goes through every check but that one.
struct ParameterSet
{
    const char*     m_name;
    ScalarInputs    m_inputs;
    bool            m_sharp;

    ParameterSet(const char* name, ScalarInputs inputs, const bool sharp = false)
      : m_name(name)
      , m_inputs(std::move(inputs))
      , m_sharp(sharp)
    {
    }
};

// The BSDF harness, the back-side checks and the degenerate pairs for each set, which
// must reflect something; each failure is prefixed with the name of its set.
std::string check_parameter_sets(const char* model, const std::vector<ParameterSet>& sets, const int modes = 15);

// An input as the factory describes and the model declares it. entity_types is
// "colors textures", "textures" or empty (no "entity_types"); min and max are hard
// bounds, null when there are none; declared is the declaration's default, null for
// a required input.
struct InputDescription
{
    const char*     m_name;
    const char*     m_label;
    const char*     m_type;
    const char*     m_entity_types;
    const char*     m_use;
    const char*     m_default;
    const char*     m_min;
    const char*     m_max;
    const char*     m_declared;
};

// The model's name, label, type and modes, and its inputs in order, as the factory and
// a BSDF it creates give them; the empty string when all agree.
std::string check_factory(
    const char*                         model,
    const char*                         label,
    const BSDF::Type                    type,
    const int                           modes,
    const std::vector<InputDescription>& inputs);

}   // namespace brdf_model_test
}   // namespace renderer
