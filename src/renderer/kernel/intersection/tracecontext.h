#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace renderer { class Scene; }

namespace renderer
{

//
// The ray tracing state of one scene, shared by every rendering thread.
//

class TraceContext
  : public foundation::NonCopyable
{
  public:
    explicit TraceContext(const Scene& scene);

    const Scene& get_scene() const;

  private:
    const Scene& m_scene;
};


//
// TraceContext class implementation.
//

inline TraceContext::TraceContext(const Scene& scene)
  : m_scene(scene)
{
}

inline const Scene& TraceContext::get_scene() const
{
    return m_scene;
}

}   // namespace renderer
