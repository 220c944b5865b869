#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace renderer { class BaseGroup; }
namespace renderer { class Entity; }
namespace renderer { class Project; }

namespace renderer
{

//
// Remembers every entity whose on_render_begin reached the entity's default, so that
// exactly those get on_render_end, last recorded first, whether the preparation
// succeeded or not. Destroying a recorder makes no end calls. Nothing is owned.
//

class OnRenderBeginRecorder
  : public foundation::NonCopyable
{
  public:
    OnRenderBeginRecorder();
    ~OnRenderBeginRecorder();

    void record(Entity* entity, const BaseGroup* parent);

    // Ends the recorded entities in reverse order; the recorder is empty afterwards.
    void on_render_end(const Project& project);

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
