#include "renderer/kernel/lighting/tracer.h"

namespace renderer
{

Tracer::Tracer(
    const Scene&                    scene,
    const Intersector&              intersector,
    OSLShaderGroupExec&             shadergroup_exec,
    const float                     transmission_threshold,
    const std::size_t               max_iterations,
    const bool                      print_details)
  : m_intersector(intersector)
  , m_shadergroup_exec(shadergroup_exec)
  , m_transmission_threshold(transmission_threshold)
  , m_max_iterations(max_iterations)
{
}

}   // namespace renderer
