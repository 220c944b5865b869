#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/dual.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace renderer { class BSDF; }
namespace renderer { class BSDFSample; }
namespace renderer { class BSSRDF; }
namespace renderer { class EDF; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// The state of the current vertex of a path walk, as the walk's visitors see it.
// Owned by the walk; the pointers refer to the walk's shading points and to inputs
// evaluated into the thread's arena, valid until the walk takes its next step.
//

class PathVertex
{
  public:
    SamplingContext&                    m_sampling_context;
    std::size_t                         m_path_length;
    int                                 m_scattering_modes;
    DynamicSpectrum31f                  m_throughput;
    const ShadingPoint*                 m_shading_point;
    // The point from which lights were sampled for the light that the path may find
    // next: the surface vertex that scattered it, or the origin of the volume segment
    // in which it scattered. Surfaces passed through are no parents.
    const ShadingPoint*                 m_parent_shading_point;
    foundation::Dual<foundation::Vector3d> m_outgoing;
    double                              m_cos_on;
    const EDF*                          m_edf;
    const BSDF*                         m_bsdf;
    const void*                         m_bsdf_data;
    // During on_bsdf_vertex, the walk's BSDF sample set up for the vertex's point, with
    // its normals in single precision; null when a BSSRDF moved the vertex.
    const BSDFSample*                   m_bsdf_sample;
    const BSSRDF*                       m_bssrdf;
    const void*                         m_bssrdf_data;
    const void*                         m_volume_data;
    ScatteringMode::Mode                m_prev_mode;
    float                               m_prev_prob;
    ScatteringMode::Mode                m_aov_mode;
    // How far the path went straight on from where it last scattered before the ray
    // that reached the current point started: past surfaces that it passed through (a
    // medium's boundary, a transparent surface), the current point lies this much
    // further from there than its hit distance.
    double                              m_passed_distance;
    // The absorption by the glass that the segment reaching the current point went
    // through, not yet in the throughput: the walk takes it in when it leaves the point.
    // Null when the segment was in no glass.
    const DynamicSpectrum31f*           m_segment_absorption;

    explicit PathVertex(SamplingContext& sampling_context);

    // The throughput of the light found at the vertex, emitted or gathered there: it
    // crossed the segment that reached the vertex, whose absorption the walk takes into
    // m_throughput only once the path leaves the vertex. m_throughput itself when that
    // segment was in no glass, else their product, held in storage.
    const DynamicSpectrum31f& get_arrival_throughput(DynamicSpectrum31f& storage) const
    {
        if (m_segment_absorption == nullptr)
            return m_throughput;

        storage = m_throughput;
        storage *= *m_segment_absorption;
        return storage;
    }

    // The radiance that the vertex's EDF emits towards the outgoing direction; 0 when
    // the point is nearer than the EDF's light near start.
    void compute_emitted_radiance(
        const ShadingContext&           shading_context,
        DynamicSpectrum31f&             radiance) const;
};

}   // namespace renderer
