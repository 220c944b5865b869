#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class Arena; }
namespace OSL { class PerThreadInfo; }
namespace OSL { class ShadingContext; }
namespace renderer { class OSLShadingSystem; }

namespace renderer
{

//
// One rendering thread's way of running OSL shader groups: it holds the thread's OSL
// state and context on the render device's shared shading system, and the thread's arena
// for what it builds from closure trees. Made with the thread's shading context and never
// shared; the shading system and the arena must outlive it.
//

class OSLShaderGroupExec
  : public foundation::NonCopyable
{
  public:
    OSLShaderGroupExec(OSLShadingSystem& shading_system, foundation::Arena& arena);

    ~OSLShaderGroupExec();

    OSLShadingSystem& get_osl_shading_system() const;
    OSL::ShadingContext* get_osl_shading_context() const;

  private:
    OSLShadingSystem&       m_osl_shading_system;
    foundation::Arena&      m_arena;
    OSL::PerThreadInfo*     m_osl_thread_info;
    OSL::ShadingContext*    m_osl_shading_context;
};


//
// OSLShaderGroupExec class implementation.
//

inline OSLShadingSystem& OSLShaderGroupExec::get_osl_shading_system() const
{
    return m_osl_shading_system;
}

inline OSL::ShadingContext* OSLShaderGroupExec::get_osl_shading_context() const
{
    return m_osl_shading_context;
}

}   // namespace renderer
