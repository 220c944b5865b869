#pragma once

#include "renderer/utility/settingsparsing.h"

#include <cstddef>
#include <cstdint>

namespace renderer { class ParamArray; }

namespace renderer
{

//
// The settings of stochastic progressive photon mapping, read once from the "sppm"
// block (global settings inherited) and then copied by value into every part that
// needs them. Values that do not convert, or lie outside what the engine supports
// (an initial radius of 0, empty photon packets or estimates), are logged and replaced
// by their default.
//

class SPPMParameters
{
  public:
    enum PhotonType { Mono = 0, Poly = 1 };
    enum DirectLightingMode { RayTraced = 0, SPPM = 1, Off = 2 };

    static constexpr std::size_t Unlimited = ~std::size_t(0);

    SpectrumMode            m_spectrum_mode;
    SamplingContextMode     m_sampling_mode;
    PhotonType              m_photon_type;
    DirectLightingMode      m_dl_mode;
    bool                    m_enable_ibl;
    bool                    m_enable_caustics;
    std::uint64_t           m_light_photon_count;
    std::uint64_t           m_env_photon_count;
    std::uint64_t           m_photon_packet_size;
    std::size_t             m_photon_tracing_max_bounces;
    std::size_t             m_photon_tracing_rr_min_path_length;
    std::size_t             m_path_tracing_max_bounces;
    std::size_t             m_path_tracing_rr_min_path_length;
    float                   m_max_ray_intensity;
    bool                    m_has_max_ray_intensity;
    float                   m_transparency_threshold;
    std::size_t             m_max_iterations;
    float                   m_initial_radius_percents;
    float                   m_alpha;
    std::size_t             m_max_photons_per_estimate;
    float                   m_dl_light_sample_count;
    float                   m_dl_low_light_threshold;
    float                   m_rcp_dl_light_sample_count;
    bool                    m_view_photons;
    float                   m_view_photons_radius;

    explicit SPPMParameters(const ParamArray& params);

    // Logs the settings at info level.
    void print() const;
};

}   // namespace renderer
