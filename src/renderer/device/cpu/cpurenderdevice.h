#pragma once

#include "renderer/device/renderdevicebase.h"
#include "renderer/kernel/texturing/texturestore.h"

#include "foundation/utility/autoreleaseptr.h"

#include <memory>

namespace foundation { class Dictionary; }
namespace renderer { class OIIOErrorHandler; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class RendererComponents; }
namespace renderer { class RendererServices; }
namespace renderer { class ShaderCompiler; }

namespace renderer
{

class CPURenderContext
  : public IRenderContext
{
};

//
// The render device of the processor cores: it owns the texture store, a private
// OpenImageIO texture system and, from the first rendering cycle of a project with
// shader groups on, the OSL shading system with its renderer services; it builds new
// renderer components at every rendering cycle. The project and the parameters must
// outlive it.
//

class CPURenderDevice
  : public RenderDeviceBase
{
  public:
    CPURenderDevice(Project& project, const ParamArray& params);

    ~CPURenderDevice() override;

    static foundation::Dictionary get_metadata();

    bool initialize(
        const foundation::SearchPaths&  resource_search_paths,
        ITileCallbackFactory*           tile_callback_factory,
        foundation::IAbortSwitch&       abort_switch) override;

    bool build_or_update_scene() override;

    bool load_checkpoint(Frame& frame, const std::size_t pass_count) override;

    IRendererController* get_frame_renderer_controller() override;

    bool on_render_begin(
        OnRenderBeginRecorder&          recorder,
        foundation::IAbortSwitch*       abort_switch) override;

    bool on_frame_begin(
        OnFrameBeginRecorder&           recorder,
        foundation::IAbortSwitch*       abort_switch) override;

    const IRenderContext& get_render_context() const override;

    IRendererController::Status render_frame(
        ITileCallbackFactory*           tile_callback_factory,
        IRendererController&            renderer_controller,
        foundation::IAbortSwitch&       abort_switch) override;

    void print_settings() const override;

  private:
    CPURenderContext                                        m_render_context;
    std::unique_ptr<OIIOErrorHandler>                       m_error_handler;
    foundation::auto_release_ptr<OIIOTextureSystem>         m_texture_system;
    std::unique_ptr<RendererServices>                       m_renderer_services;
    foundation::auto_release_ptr<OSLShadingSystem>          m_shading_system;
    foundation::auto_release_ptr<ShaderCompiler>            m_shader_compiler;
    TextureStore                                            m_texture_store;
    std::unique_ptr<RendererComponents>                     m_components;

    // Loads OSL; throws what osl_library() throws.
    void create_shading_system();
};

}   // namespace renderer
