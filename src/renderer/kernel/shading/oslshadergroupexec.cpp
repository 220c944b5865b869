#include "renderer/kernel/shading/oslshadergroupexec.h"

#include "renderer/kernel/shading/oslshadingsystem.h"

using namespace foundation;

namespace renderer
{

OSLShaderGroupExec::OSLShaderGroupExec(OSLShadingSystem& shading_system, Arena& arena)
  : m_osl_shading_system(shading_system)
  , m_arena(arena)
  , m_osl_thread_info(shading_system.create_thread_info())
  , m_osl_shading_context(shading_system.get_context(m_osl_thread_info))
{
}

OSLShaderGroupExec::~OSLShaderGroupExec()
{
    if (m_osl_shading_context != nullptr)
        m_osl_shading_system.release_context(m_osl_shading_context);

    if (m_osl_thread_info != nullptr)
        m_osl_shading_system.destroy_thread_info(m_osl_thread_info);
}

}   // namespace renderer
