// liblanterrow.osl: OSL's shading system behind OSLShadingSystem, and the entry point.

#include "renderer/kernel/shading/osllibrary.h"

#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/oiiotexturesystem.h"
#include "renderer/kernel/shading/oslshadingsystem.h"

#include <OSL/oslcomp.h>
#include <OSL/oslexec.h>
#include <OSL/oslquery.h>

namespace renderer
{

namespace
{
    // OSL's own shading system.
    class OSLShadingSystemImpl final
      : public OSLShadingSystem
    {
      public:
        // Even while the object is being built, the two-argument attribute() calls work: the base
        // class's int overload dispatches to the override below, and m_system is complete before
        // this body starts. Setting both attributes here means that no group can be built before
        // they apply.
        OSLShadingSystemImpl(
            RendererServices*   renderer_services,
            OIIOTextureSystem*  texture_system,
            OIIOErrorHandler*   error_handler)
          : m_system(
                renderer_services,
                texture_system != nullptr ? &texture_system->get() : nullptr,
                error_handler)
        {
            // A source layer loads its bytecode under its shader's name each time its group is
            // built; groups are rebuilt after edits, and two groups may name different code alike.
            attribute("allow_shader_replacement", 1);

            // A group whose locals a rendering thread's stack cannot hold is refused by
            // the renderer, with its own message (ShaderGroup).
            attribute("max_local_mem_KB", 0);
        }

        // The interface's destructor is protected and not virtual, so a holder of the interface
        // cannot delete it. Deleting here, where the full type is known, also destroys m_system.
        // The object must come from new, as in create_shading_system(), and must not be used
        // afterwards.
        void release() override
        {
            delete this;
        }

        // The base class's convenience overloads end here: an int arrives as the address of an int
        // with TypeDesc::INT, a string as the address of a const char* with TypeDesc::STRING. The
        // type must describe what val points to, because the pointer itself carries no type.
        bool attribute(OIIO::string_view name, OIIO::TypeDesc type, const void* val) override
        {
            return m_system.attribute(name, type, val);
        }

        using OSLShadingSystem::attribute;

        // val must point to storage that fits the type; its content counts only when the result is
        // true.
        bool getattribute(OIIO::string_view name, OIIO::TypeDesc type, void* val) override
        {
            return m_system.getattribute(name, type, val);
        }

        bool getattribute(OSL::ShaderGroup* group, OIIO::string_view name, OIIO::TypeDesc type, void* val) override
        {
            return m_system.getattribute(group, name, type, val);
        }

        // Opens a group that the Parameter(), Shader() and ConnectShaders() calls fill until
        // ShaderGroupEnd(). The returned reference is counted, so the group lives while someone
        // holds it.
        OSL::ShaderGroupRef ShaderGroupBegin(OIIO::string_view groupname) override
        {
            return m_system.ShaderGroupBegin(groupname);
        }

        bool ShaderGroupEnd() override
        {
            return m_system.ShaderGroupEnd();
        }

        // Applies to the layer that the next Shader() call adds, so a layer's parameters come
        // before the layer itself.
        bool Parameter(OIIO::string_view name, OIIO::TypeDesc t, const void* val, bool lockgeom) override
        {
            return m_system.Parameter(name, t, val, lockgeom);
        }

        bool Shader(OIIO::string_view shaderusage, OIIO::string_view shadername, OIIO::string_view layername) override
        {
            return m_system.Shader(shaderusage, shadername, layername);
        }

        // Both layers must already have been added by Shader(), the source before the destination.
        bool ConnectShaders(
            OIIO::string_view   srclayer,
            OIIO::string_view   srcparam,
            OIIO::string_view   dstlayer,
            OIIO::string_view   dstparam) override
        {
            return m_system.ConnectShaders(srclayer, srcparam, dstlayer, dstparam);
        }

        // buffer holds compiled bytecode, such as compile_buffer() produces, not source. It has to
        // be loaded before a Shader() call that relies on that name.
        bool LoadMemoryCompiledShader(OIIO::string_view shadername, OIIO::string_view buffer) override
        {
            return m_system.LoadMemoryCompiledShader(shadername, buffer);
        }

        // With do_jit true, the group is also compiled to machine code here, so that its first
        // execute() does not have to wait for it.
        void optimize_group(OSL::ShaderGroup* group, OSL::ShadingContext* ctx, bool do_jit) override
        {
            m_system.optimize_group(group, ctx, do_jit);
        }

        void register_closure(
            OIIO::string_view           name,
            int                         id,
            const OSL::ClosureParam*    params,
            OSL::PrepareClosureFunc     prepare,
            OSL::SetupClosureFunc       setup) override
        {
            m_system.register_closure(name, id, params, prepare, setup);
        }

        // name and id work both ways: OSL looks the closure up by the name if one is given,
        // otherwise by the id, and writes back what it finds.
        bool query_closure(const char** name, int* id, const OSL::ClosureParam** params) override
        {
            return m_system.query_closure(name, id, params);
        }

        OSL::PerThreadInfo* create_thread_info() override
        {
            return m_system.create_thread_info();
        }

        void destroy_thread_info(OSL::PerThreadInfo* threadinfo) override
        {
            m_system.destroy_thread_info(threadinfo);
        }

        // The context belongs with threadinfo: release it before that thread info is destroyed, as
        // OSLShaderGroupExec's destructor does.
        OSL::ShadingContext* get_context(
            OSL::PerThreadInfo*                 threadinfo,
            OIIO::TextureSystem::Perthread*     texture_threadinfo) override
        {
            return m_system.get_context(threadinfo, texture_threadinfo);
        }

        void release_context(OSL::ShadingContext* ctx) override
        {
            m_system.release_context(ctx);
        }

        // The extra arguments of OSL's call are the same for each run, so a caller steers a run
        // only through the context, the group and the globals.
        bool execute(OSL::ShadingContext& ctx, OSL::ShaderGroup& group, OSL::ShaderGlobals& globals) override
        {
            return m_system.execute(ctx, group, 0, globals, nullptr, nullptr);
        }

        // OSLShaderGroupExec casts the result down to the renderer's RendererServices, which holds
        // because the constructor accepts no other type of services.
        OSL::RendererServices* renderer() const override
        {
            return m_system.renderer();
        }

      private:
        OSL::ShadingSystem m_system;
    };

    // Has no fields, so concurrent calls share no state of this object.
    class OSLLibrary
      : public IOSLLibrary
    {
      public:
        OSLShadingSystem* create_shading_system(
            RendererServices*                   renderer_services,
            OIIOTextureSystem*                  texture_system,
            OIIOErrorHandler*                   error_handler) override
        {
            return new OSLShadingSystemImpl(renderer_services, texture_system, error_handler);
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

        // make_shared fixes the deleter here, where OSLQuery is a complete type, so a caller that
        // knows only its forward declaration can still drop the last reference.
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

// C linkage keeps the name unmangled, so that LoadedOSLLibrary finds it by the plain string it
// gives to get_symbol(). The name and the signature must change on both sides together: the cast
// to EntryPoint there checks nothing.
extern "C" renderer::IOSLLibrary* lanterrow_osl_library()
{
    static renderer::OSLLibrary library;
    return &library;
}
