// The entry point of liblanterrow.osl.

#include "renderer/kernel/shading/osllibrary.h"

#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/oslshadingsystem.h"

#include <OSL/oslcomp.h>
#include <OSL/oslquery.h>

namespace renderer
{

namespace
{
    class OSLLibrary
      : public IOSLLibrary
    {
      public:
        OSLShadingSystem* create_shading_system(
            RendererServices*                   renderer_services,
            OIIOTextureSystem*                  texture_system,
            OIIOErrorHandler*                   error_handler) override
        {
            return OSLShadingSystemFactory::create(renderer_services, texture_system, error_handler);
        }

        RendererServices* create_renderer_services(
            const Project&                      project,
            OIIO::TextureSystem&                texture_system) override
        {
            return new RendererServices(project, texture_system);
        }

        bool compile_buffer(
            OIIOErrorHandler&                   error_handler,
            const std::string&                  source,
            std::string&                        code,
            const std::vector<std::string>&     options,
            const std::string&                  stdosl_path) override
        {
            // An OSL compiler keeps the symbols of what it compiled: one serves one source.
            OSL::OSLCompiler compiler(&error_handler);
            return compiler.compile_buffer(source, code, options, stdosl_path, "");
        }

        std::shared_ptr<OSL::OSLQuery> create_query() override
        {
            return std::make_shared<OSL::OSLQuery>();
        }

        bool open(OSL::OSLQuery& query, const std::string& shader_name, const std::string& search_path) override
        {
            return query.open(shader_name, search_path);
        }

        bool open_bytecode(OSL::OSLQuery& query, const std::string& code) override
        {
            return query.open_bytecode(code);
        }
    };
}

}   // namespace renderer

extern "C" renderer::IOSLLibrary* lanterrow_osl_library()
{
    static renderer::OSLLibrary library;
    return &library;
}
