#pragma once

#include "renderer/modeling/entity/entity.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

namespace foundation { class SearchPaths; }
namespace renderer { class Camera; }
namespace renderer { class Frame; }
namespace renderer { class Scene; }

namespace renderer
{

//
// The root of one scene description: it owns the scene, the frame and the search
// paths through which relative file names resolve. Edited by one thread at a time;
// rendering threads only read it.
//

class Project
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    void release() override;

    // The directories of "LANTERROW_SEARCHPATH" at construction; modifiable also
    // through a constant project.
    foundation::SearchPaths& search_paths() const;

    // The setters take ownership and release the object held unless it is the same.
    void set_scene(foundation::auto_release_ptr<Scene> scene);
    Scene* get_scene() const;

    void set_frame(foundation::auto_release_ptr<Frame> frame);
    Frame* get_frame() const;

    // The scene's camera that the frame's "camera" parameter names, looked up at each
    // call; null without scene, frame, name or such a camera.
    Camera* get_uncached_active_camera() const;

  private:
    friend class ProjectFactory;

    struct Impl;
    Impl* impl;

    explicit Project(const char* name);

    ~Project() override;
};


//
// Creates projects.
//

class ProjectFactory
{
  public:
    // A project without scene and frame.
    static foundation::auto_release_ptr<Project> create(const char* name);
};

}   // namespace renderer
