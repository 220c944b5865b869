#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <memory>

namespace renderer { class AssemblyTree; }
namespace renderer { class Scene; }

namespace renderer
{

//
// The ray tracing state of one scene, shared by every rendering thread: the assembly
// tree over the scene's assembly instances and the child structures it holds.
//
// The owner updates it after the scene was prepared or edited and before rendering,
// on one thread while nothing traces; every intersector over it must be destroyed
// before that update. Rendering threads then read it without locks.
//

class TraceContext
  : public foundation::NonCopyable
{
  public:
    // Empty: nothing is built before the first update().
    explicit TraceContext(const Scene& scene);

    ~TraceContext();

    const Scene& get_scene() const;

    const AssemblyTree& get_assembly_tree() const;

    // Builds or updates the acceleration structures.
    void update();

    // False until the first update(): nothing may trace before.
    bool is_built() const;

    // Selects Embree or the built-in trees from the next update() on.
    void set_use_embree(const bool use_embree);

    // The threads that build the acceleration structures at the next update().
    void set_build_thread_count(const std::size_t thread_count);

  private:
    const Scene&                    m_scene;
    std::unique_ptr<AssemblyTree>   m_assembly_tree;
    bool                            m_built;
};


//
// TraceContext class implementation.
//

inline const Scene& TraceContext::get_scene() const
{
    return m_scene;
}

inline const AssemblyTree& TraceContext::get_assembly_tree() const
{
    return *m_assembly_tree;
}

inline bool TraceContext::is_built() const
{
    return m_built;
}

}   // namespace renderer
