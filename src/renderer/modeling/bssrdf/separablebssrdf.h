#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace renderer { class BSDF; }
namespace renderer { class BSDFSample; }
namespace renderer { class BSSRDFSample; }
namespace renderer { class ParamArray; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

// The inputs of the BRDF through which light enters a BSSRDF's surface.
struct BSSRDFEntryBRDFInputValues
{
    float               m_fresnel_weight;
    float               m_eta;
};

//
// The BRDF through which light enters a BSSRDF's surface: a white Lambertian BRDF times
// the Fresnel transmission at its direction's cosine over that transmission's fitted mean
// under the cosine-weighted distribution, 1 - 2 C1. Every direction that a walk takes
// there, drawn from it or towards a light, so carries its own transmission.
//

foundation::auto_release_ptr<BSDF> create_bssrdf_entry_brdf(const char* name);

//
// Base of the BSSRDFs whose value is a radial profile per channel times Fresnel
// transmission at both points. Sampling picks a channel and a radius from the profile,
// probes the surface along one axis of the outgoing point's shading frame through a
// disk around it, keeps the hits of the same material and subsurface set, chooses one
// in proportion to what it is expected to bring, and weighs it by multiple importance
// sampling over the three axes. Light enters the surface there through the entry BRDF,
// which this class owns.
//
// Read-only while rendering; a sample keeps its candidate points on the stack.
//

class SeparableBSSRDF
  : public BSSRDF
{
  public:
    // The tail of every separable model's input block, filled by its prepare_inputs.
    struct InputValues
    {
        float               m_weight;
        BSSRDFEntryBRDFInputValues m_entry;     // also the entry BRDF's inputs
        float               m_max_radius;       // the profile is zero beyond, in every channel
        DynamicSpectrum31f  m_channel_cdf;      // last entry exactly 1, or all zero with a weight of 0
    };

    // A radius drawn from that channel's profile for u in [0, 1).
    virtual float sample_profile(
        const void*                 data,
        const std::size_t           channel,
        const float                 u) const = 0;

    // The density of drawing r, mixed over the channels by their probabilities.
    virtual float evaluate_profile_pdf(
        const void*                 data,
        const float                 r) const = 0;

    // The profile per channel at the distance between the two points.
    virtual void evaluate_profile(
        const void*                 data,
        const ShadingPoint&         outgoing_point,
        const foundation::Vector3f& outgoing_dir,
        const ShadingPoint&         incoming_point,
        const foundation::Vector3f& incoming_dir,
        DynamicSpectrum31f&         value) const = 0;

  protected:
    SeparableBSSRDF(const char* name, const ParamArray& params);

    ~SeparableBSSRDF() override;

    bool do_sample(
        const ShadingContext&       shading_context,
        SamplingContext&            sampling_context,
        const void*                 data,
        const InputValues&          values,
        const ShadingPoint&         outgoing_point,
        const foundation::Vector3f& outgoing_dir,
        BSSRDFSample&               bssrdf_sample,
        BSDFSample&                 bsdf_sample) const;

    void do_evaluate(
        const void*                 data,
        const InputValues&          values,
        const ShadingPoint&         outgoing_point,
        const foundation::Vector3f& outgoing_dir,
        const ShadingPoint&         incoming_point,
        const foundation::Vector3f& incoming_dir,
        const int                   modes,
        DynamicSpectrum31f&         value) const;

  private:
    foundation::auto_release_ptr<BSDF>  m_brdf;

    // The value without the entry transmission, which the entry BRDF carries.
    void evaluate_exit(
        const void*                 data,
        const InputValues&          values,
        const ShadingPoint&         outgoing_point,
        const foundation::Vector3f& outgoing_dir,
        const ShadingPoint&         incoming_point,
        const foundation::Vector3f& incoming_dir,
        const int                   modes,
        DynamicSpectrum31f&         value) const;
};

//
// A separable model whose input block is Values, ending in the shared tail
// m_base_values: the block's size, and sampling and evaluation over that tail.
//

template <typename Values>
class SeparableBSSRDFModel
  : public SeparableBSSRDF
{
  public:
    std::size_t compute_input_data_size() const override
    {
        return sizeof(Values);
    }

    bool sample(
        const ShadingContext&       shading_context,
        SamplingContext&            sampling_context,
        const void*                 data,
        const ShadingPoint&         outgoing_point,
        const foundation::Vector3f& outgoing_dir,
        BSSRDFSample&               bssrdf_sample,
        BSDFSample&                 bsdf_sample) const override
    {
        const Values* values = static_cast<const Values*>(data);
        return
            do_sample(
                shading_context,
                sampling_context,
                data,
                values->m_base_values,
                outgoing_point,
                outgoing_dir,
                bssrdf_sample,
                bsdf_sample);
    }

    void evaluate(
        const void*                 data,
        const ShadingPoint&         outgoing_point,
        const foundation::Vector3f& outgoing_dir,
        const ShadingPoint&         incoming_point,
        const foundation::Vector3f& incoming_dir,
        const int                   modes,
        DynamicSpectrum31f&         value) const override
    {
        const Values* values = static_cast<const Values*>(data);
        do_evaluate(
            data,
            values->m_base_values,
            outgoing_point,
            outgoing_dir,
            incoming_point,
            incoming_dir,
            modes,
            value);
    }

  protected:
    SeparableBSSRDFModel(const char* name, const ParamArray& params)
      : SeparableBSSRDF(name, params)
    {
    }
};

// Fresnel transmission at a cosine mu into a medium of relative index eta, blended
// with full transmission by 1 - fresnel_weight.
float bssrdf_fresnel_transmission(const float mu, const float eta, const float fresnel_weight);

}   // namespace renderer
