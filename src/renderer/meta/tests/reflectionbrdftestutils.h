#pragma once

#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace renderer { class IBSDFFactory; }

namespace renderer {
namespace reflection_brdf_test {

//
// Checks of the reflective microfacet models (glossy and metal BRDFs) beyond the
// shared BSDF harness: input blocks completed by prepare_inputs() at a point of a
// given ray, the harness run over its frames, and the mirror symmetry of the outgoing
// direction.
//

// A frame whose normals are the y axis.
bsdf_test::Frame up_frame();

// A built-in model created by name with uniform inputs.
foundation::auto_release_ptr<BSDF> create_bsdf(
    const char*                                             model,
    std::initializer_list<std::pair<const char*, float>>    inputs);

// The uniform inputs evaluated and prepared at a point reached by a ray of that
// minimum roughness, travelling in a medium of that index of refraction (in none
// when the index is 0).
class PreparedInputs
{
  public:
    PreparedInputs(const BSDF& bsdf, const float min_roughness = 0.0f, const float medium_ior = 0.0f);

    void* data();

    template <typename InputValues>
    InputValues& values();

  private:
    bsdf_test::InputBlock m_block;
};

// The harness's checks over its frames: sample and evaluate agree, values are
// reciprocal (when asked: energy compensation depends on the outgoing direction
// alone), energy is conserved, and the sampling follows the density.
std::string run_reflection_harness(const BSDF& bsdf, const void* data, const bool reciprocal);

// Outgoing directions below the shading surface scatter as their mirror images
// through the tangent plane: the same samples, values and densities.
std::string check_back_side_mirrors_front_side(const BSDF& bsdf, const void* data, const int modes);

// The harness, and for a rough lobe the mirror symmetry of the back side (the perfect
// mirror follows the shading normal as it is and reflects nothing from below).
std::string check_reflection_model(const BSDF& bsdf, const void* data, const bool reciprocal, const bool mirror);

// A model of roughness 0 seen from the outgoing direction over the up frame: its
// sample is the exact mirror direction, a Dirac sample whose value times the cosine
// (the weight) is the Fresnel weight given, in the glossy component and beauty; it
// reports no min roughness; it samples nothing without ScatteringMode::Specular; and
// evaluation gives no density, even on the mirror direction.
std::string check_mirror(const BSDF& bsdf, const void* data, const foundation::Vector3f& outgoing, const float weight);

// Without ScatteringMode::Glossy in the modes, nothing is sampled nor evaluated and the
// value passed is left as it was.
std::string check_nothing_without_glossy(const BSDF& bsdf, const void* data);

// The directional albedo of every band lies within [lower, upper], widened by 4
// standard errors of its estimate and by the tolerance, for outgoing directions at
// the cosines of the albedo table's columns 4, 16, 24 and 31 over the flat frame of
// the harness, in both transport directions.
std::string check_white_furnace(
    const BSDF&                     bsdf,
    const void*                     data,
    const float                     lower,
    const float                     upper,
    const float                     tolerance);

// The registrar's factory of the model names it and labels it, and creates reflective
// BSDFs of that model in glossy and specular modes with an input block of that size.
std::string check_reflection_factory(const char* model, const char* label, const std::size_t input_data_size);

// What differs between a factory's input metadata and the rows { name, type, use,
// default, min, max, colours }, one per input in order, where "" stands for an absent
// bound and for an input that takes no colours; every bound is "hard", and "colormap"
// inputs take texture instances.
typedef std::array<const char*, 7> InputMetadataRow;
std::string check_input_metadata(const IBSDFFactory& factory, const std::vector<InputMetadataRow>& rows);

// The failures prefixed by the name of the case, or nothing when there are none.
std::string named(const char* name, const std::string& failures);

// The mirror direction of the outgoing one about the shading normal.
foundation::Vector3f mirror(const foundation::Vector3f& outgoing, const foundation::Vector3f& n);

// A GGX reflection lobe for two directions above the surface of the shading basis,
// computed from the distribution in its local frame: D G / (4 cos_o cos_i) without Fresnel, the density of sampling the
// visible normal m = normalize(wo + wi) per incoming solid angle, and wo . m.
struct GGXLobe
{
    float   m_value;
    float   m_pdf;
    float   m_cos_om;

    GGXLobe(
        const foundation::Basis3f&  shading_basis,
        const foundation::Vector3f& outgoing,
        const foundation::Vector3f& incoming,
        const float                 alpha_x,
        const float                 alpha_y);
};


//
// Implementation.
//

template <typename InputValues>
inline InputValues& PreparedInputs::values()
{
    return *static_cast<InputValues*>(data());
}

}   // namespace reflection_brdf_test
}   // namespace renderer
