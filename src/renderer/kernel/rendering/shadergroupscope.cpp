/*
 * Keeps a current shader group per thread, which nested scopes set and restore, so they must end
 * in reverse order on the thread that created them.
 */
#include "renderer/kernel/rendering/rendererservices.h"

namespace renderer
{

namespace
{
    thread_local const ShaderGroup* t_shader_group = nullptr;
}

RendererServices::ShaderGroupScope::ShaderGroupScope(const ShaderGroup& shader_group)
  : m_previous(t_shader_group)
{
    t_shader_group = &shader_group;
}

RendererServices::ShaderGroupScope::~ShaderGroupScope()
{
    t_shader_group = m_previous;
}

const ShaderGroup* RendererServices::ShaderGroupScope::current()
{
    return t_shader_group;
}

}   // namespace renderer
