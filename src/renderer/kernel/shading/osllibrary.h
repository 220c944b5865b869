#pragma once

#include <OSL/oslversion.h>
#include <OpenImageIO/oiioversion.h>

#include <memory>
#include <string>
#include <vector>

OIIO_NAMESPACE_BEGIN
class TextureSystem;
OIIO_NAMESPACE_END
OSL_NAMESPACE_ENTER
class OSLQuery;
OSL_NAMESPACE_EXIT
namespace renderer { class OIIOErrorHandler; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class Project; }
namespace renderer { class RendererServices; }

namespace renderer
{

//
// What the renderer uses of OSL's libraries, which only liblanterrow.osl links, so that a
// process that renders no shader group and compiles and queries no shader never loads OSL
// or LLVM. osl_library() loads liblanterrow.osl, from liblanterrow's folder, the first
// time it is called, and logs its path; it stays loaded until the process ends. Any
// thread may call it and the library's functions.
//

class IOSLLibrary
{
  public:
    // What OSLShadingSystemFactory::create() makes.
    virtual OSLShadingSystem* create_shading_system(
        RendererServices*                   renderer_services,
        OIIOTextureSystem*                  texture_system,
        OIIOErrorHandler*                   error_handler) = 0;

    // Neither is owned; both must outlive the services, which are destroyed by delete.
    virtual RendererServices* create_renderer_services(
        const Project&                      project,
        OIIO::TextureSystem&                texture_system) = 0;

    // OSL's compiler, one per source, with the standard header at stdosl_path; its
    // messages go to the error handler.
    virtual bool compile_buffer(
        OIIOErrorHandler&                   error_handler,
        const std::string&                  source,
        std::string&                        code,
        const std::vector<std::string>&     options,
        const std::string&                  stdosl_path) = 0;

    // OSL's query of a compiled shader, empty until opened.
    virtual std::shared_ptr<OSL::OSLQuery> create_query() = 0;
    virtual bool open(OSL::OSLQuery& query, const std::string& shader_name, const std::string& search_path) = 0;
    virtual bool open_bytecode(OSL::OSLQuery& query, const std::string& code) = 0;

  protected:
    ~IOSLLibrary() = default;
};

// Throws, with the loader's reason (foundation::ExceptionCannotLoadSharedLib), when the
// library cannot be loaded; each call then tries again.
IOSLLibrary& osl_library();

}   // namespace renderer
