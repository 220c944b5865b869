#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class SearchPaths; }
namespace renderer { class IRendererController; }
namespace renderer { class ITileCallback; }
namespace renderer { class ITileCallbackFactory; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// Renders the frame of a project end to end: render() checks the project, keeps a
// render device (made by the first render), prepares the scene and the renderer chain
// in rendering cycles, renders frame cycles under the caller's controller, and runs
// the frame's post-processing stages when rendering succeeded. It blocks the calling
// thread, on which every controller event is raised.
//
// The project and the search paths are held by reference and must outlive the master
// renderer; the tile callback (factory) is not owned. One render at a time; the
// project and the parameters must not change while it runs.
//

class MasterRenderer
  : public foundation::NonCopyable
{
  public:
    struct RenderingResult
    {
        enum Status
        {
            Succeeded,
            Aborted,
            Failed
        };

        Status  m_status = Failed;
        double  m_render_time = 0.0;                // seconds
        double  m_post_processing_time = 0.0;       // seconds
    };

    // Without a tile callback factory, the project's display provides one when it
    // opens.
    MasterRenderer(
        Project&                        project,
        const ParamArray&               params,
        const foundation::SearchPaths&  resource_search_paths,
        ITileCallbackFactory*           tile_callback_factory = nullptr);

    // Every tile event reaches the callback on the thread that calls render().
    MasterRenderer(
        Project&                        project,
        const ParamArray&               params,
        const foundation::SearchPaths&  resource_search_paths,
        ITileCallback*                  tile_callback);

    ~MasterRenderer();

    // Read again at every rendering cycle.
    ParamArray& get_parameters();
    const ParamArray& get_parameters() const;

    RenderingResult render(IRendererController& renderer_controller);

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
