#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <OSL/oslexec.h>

#include <string>

namespace renderer { class OIIOErrorHandler; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class RendererServices; }

namespace renderer
{

//
// The OSL shading system of a render device: it builds the scene's shader groups before
// rendering and runs them on every rendering thread, each through an OSLShaderGroupExec.
// The renderer calls the part of OSL's shading system it uses through this interface,
// under OSL's names, so that liblanterrow does not link OSL: the implementation lives in
// liblanterrow.osl (osllibrary.h). Made by OSLShadingSystemFactory and destroyed by
// release(); it owns none of the objects it is made with, which must outlive it.
//

class OSLShadingSystem
  : public foundation::NonCopyable
{
  public:
    virtual void release() = 0;

    virtual bool attribute(OIIO::string_view name, OIIO::TypeDesc type, const void* val) = 0;
    bool attribute(OIIO::string_view name, int val);
    bool attribute(OIIO::string_view name, OIIO::string_view val);
    virtual bool getattribute(OIIO::string_view name, OIIO::TypeDesc type, void* val) = 0;
    virtual bool getattribute(OSL::ShaderGroup* group, OIIO::string_view name, OIIO::TypeDesc type, void* val) = 0;

    virtual OSL::ShaderGroupRef ShaderGroupBegin(OIIO::string_view groupname) = 0;
    virtual bool ShaderGroupEnd() = 0;
    virtual bool Parameter(OIIO::string_view name, OIIO::TypeDesc t, const void* val, bool lockgeom = true) = 0;
    virtual bool Shader(OIIO::string_view shaderusage, OIIO::string_view shadername, OIIO::string_view layername) = 0;
    virtual bool ConnectShaders(
        OIIO::string_view   srclayer,
        OIIO::string_view   srcparam,
        OIIO::string_view   dstlayer,
        OIIO::string_view   dstparam) = 0;
    virtual bool LoadMemoryCompiledShader(OIIO::string_view shadername, OIIO::string_view buffer) = 0;
    virtual void optimize_group(OSL::ShaderGroup* group, OSL::ShadingContext* ctx, bool do_jit = true) = 0;

    virtual void register_closure(
        OIIO::string_view           name,
        int                         id,
        const OSL::ClosureParam*    params,
        OSL::PrepareClosureFunc     prepare,
        OSL::SetupClosureFunc       setup) = 0;
    virtual bool query_closure(const char** name, int* id, const OSL::ClosureParam** params) = 0;

    virtual OSL::PerThreadInfo* create_thread_info() = 0;
    virtual void destroy_thread_info(OSL::PerThreadInfo* threadinfo) = 0;
    virtual OSL::ShadingContext* get_context(
        OSL::PerThreadInfo*                 threadinfo,
        OIIO::TextureSystem::Perthread*     texture_threadinfo = nullptr) = 0;
    virtual void release_context(OSL::ShadingContext* ctx) = 0;

    virtual bool execute(OSL::ShadingContext& ctx, OSL::ShaderGroup& group, OSL::ShaderGlobals& globals) = 0;

    // The services the system was made with: a RendererServices or null.
    virtual OSL::RendererServices* renderer() const = 0;

  protected:
    ~OSLShadingSystem() = default;
};

class OSLShadingSystemFactory
{
  public:
    // Any argument may be null; without an error handler, messages go to OpenImageIO's
    // default handler. Loads liblanterrow.osl on first use; throws what osl_library()
    // throws.
    static OSLShadingSystem* create(
        RendererServices*   renderer_services,
        OIIOTextureSystem*  texture_system,
        OIIOErrorHandler*   error_handler);
};


//
// OSLShadingSystem class implementation.
//

inline bool OSLShadingSystem::attribute(OIIO::string_view name, const int val)
{
    return attribute(name, OIIO::TypeDesc::INT, &val);
}

inline bool OSLShadingSystem::attribute(OIIO::string_view name, OIIO::string_view val)
{
    const std::string text(val);
    const char* s = text.c_str();
    return attribute(name, OIIO::TypeDesc::STRING, &s);
}

}   // namespace renderer
