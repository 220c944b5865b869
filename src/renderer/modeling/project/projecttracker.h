#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class Logger; }
namespace renderer { class Entity; }
namespace renderer { class Project; }

namespace renderer
{

//
// Which entity of a project's scene refers to which other one: through an input (a
// BSDF naming a colour, a material naming a BSDF), through an instance (a texture
// instance naming its texture, an object instance its object and materials), or by
// holding it (the scene and the assemblies hold their instances and lights, which are
// thus always referenced). The relations are recorded once, at construction; later
// changes that others make to the project are not seen, so the caller keeps the
// project unchanged by others while the tracker is used.
//
// The project must have a scene and outlive the tracker. Single-threaded, no lock.
//

class ProjectTracker
  : public foundation::NonCopyable
{
  public:
    // Logs, through the global logger, every duplicate name of a scope: the entities
    // left out of that scope's names are seen as unreferenced.
    explicit ProjectTracker(Project& project);

    ~ProjectTracker();

    // The incoming references, then the outgoing ones, at info level, sorted by path.
    void print_dependencies(foundation::Logger& logger) const;

    // Sets the parameter through which each entity refers to this one to the new name,
    // then renames the entity. Names held by instances are not rewritten.
    void rename(Entity& entity, const char* name);

    // Removes from their containers, and destroys, the entities that nothing references,
    // and then those that only they referenced. Cameras, the environment and assemblies
    // are never removed.
    void remove_unused_entities();

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
