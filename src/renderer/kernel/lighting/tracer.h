#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>

namespace renderer { class Intersector; }
namespace renderer { class OSLShaderGroupExec; }
namespace renderer { class Scene; }

namespace renderer
{

//
// Answers how much light gets through along a ray, across surfaces made partly
// transparent by their alpha. One tracer per rendering thread; it refers to the
// thread's intersector and OSL executor, which must outlive it.
//

class Tracer
  : public foundation::NonCopyable
{
  public:
    Tracer(
        const Scene&                    scene,
        const Intersector&              intersector,
        OSLShaderGroupExec&             shadergroup_exec,
        const float                     transmission_threshold = 0.001f,
        const std::size_t               max_iterations = 100,
        const bool                      print_details = true);

  private:
    const Intersector&                  m_intersector;
    OSLShaderGroupExec&                 m_shadergroup_exec;
    const float                         m_transmission_threshold;
    const std::size_t                   m_max_iterations;
};

}   // namespace renderer
