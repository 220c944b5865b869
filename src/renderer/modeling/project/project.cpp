#include "renderer/modeling/project/project.h"

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/utility/searchpaths.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

struct Project::Impl
{
    // Destroyed in the reverse order: the frame, the scene, then the search paths.
    SearchPaths             m_search_paths;
    auto_release_ptr<Scene> m_scene;
    auto_release_ptr<Frame> m_frame;

    Impl()
      : m_search_paths("LANTERROW_SEARCHPATH", SearchPaths::environment_path_separator())
    {
    }
};

UniqueID Project::get_class_uid()
{
    return g_class_uid;
}

Project::Project(const char* name)
  : Entity(g_class_uid)
  , impl(new Impl())
{
    set_name(name);
}

Project::~Project()
{
    delete impl;
}

void Project::release()
{
    delete this;
}

SearchPaths& Project::search_paths() const
{
    return impl->m_search_paths;
}

void Project::set_scene(auto_release_ptr<Scene> scene)
{
    impl->m_scene.reset(scene.release());
}

Scene* Project::get_scene() const
{
    return impl->m_scene.get();
}

void Project::set_frame(auto_release_ptr<Frame> frame)
{
    impl->m_frame.reset(frame.release());
}

Frame* Project::get_frame() const
{
    return impl->m_frame.get();
}

Camera* Project::get_uncached_active_camera() const
{
    if (impl->m_scene.get() == nullptr || impl->m_frame.get() == nullptr)
        return nullptr;

    const char* camera_name = impl->m_frame->get_active_camera_name();

    return camera_name != nullptr ? impl->m_scene->cameras().get_by_name(camera_name) : nullptr;
}


//
// ProjectFactory class implementation.
//

auto_release_ptr<Project> ProjectFactory::create(const char* name)
{
    return auto_release_ptr<Project>(new Project(name));
}

}   // namespace renderer
