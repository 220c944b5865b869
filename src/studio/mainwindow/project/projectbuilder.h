#pragma once

#include "studio/mainwindow/project/entitytraits.h"
#include "studio/mainwindow/project/exceptioninvalidentityname.h"
#include "studio/mainwindow/project/registrars.h"

#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace lanterrow {
namespace studio {

//
// Turns the values of an entity form into entities of the project: creates them from
// the project's factories, inserts them into or replaces them in their parent's
// container, and announces the change. An edit never changes an entity in place: it
// builds a new one (with a new unique id) and destroys the old one; a new name is
// written into every reference to the old one first, so renaming keeps the project
// whole. A name that another entity of the same name space has (the scene's or an
// assembly's, which the project file reader requires to be unique) is refused, for a
// new entity and for a renamed one; so are values that the entity's factory logs as
// unusable. The names the studio makes itself (imports, suggestions) are chosen among
// those free in that name space. Every exception leaves before the project is touched.
// GUI thread only; while a render runs, callers schedule their calls between rendering
// cycles.
//

class ProjectBuilder
  : public QObject
  , public foundation::NonCopyable
{
    Q_OBJECT

  public:
    explicit ProjectBuilder(renderer::Project& project);

    // The trimmed "__name"; throws ExceptionInvalidEntityName when missing or blank.
    static std::string get_entity_name(const foundation::Dictionary& values);
    static bool is_valid_entity_name(const std::string& name);

    // Throws when the name is taken in the name space of the container (null for the
    // scene's environment); a container outside the name spaces takes any name.
    void check_name_is_free(const renderer::EntityContainer* container, const std::string& name) const;

    // The names of the entities of the container's name space, or of the container
    // alone when it is in none: the names the studio makes are chosen outside them.
    std::vector<std::string> get_name_space_names(const renderer::EntityContainer& container) const;

    // The name itself when it is free in the container's name space, else the name
    // followed by the number make_unique_name gives it among that name space's names.
    std::string make_free_name(const renderer::EntityContainer& container, const std::string& name) const;

    template <typename Entity>
    foundation::auto_release_ptr<Entity> create_entity(const foundation::Dictionary& values) const;

    template <typename Entity, typename ParentEntity>
    Entity* insert_entity(ParentEntity& parent, const foundation::Dictionary& values);

    template <typename Entity, typename ParentEntity>
    Entity* edit_entity(Entity* old_entity, ParentEntity& parent, const foundation::Dictionary& values);

    // A shader group's form carries only its name: the group is renamed, keeping its
    // shaders and connections.
    renderer::ShaderGroup* edit_entity(
        renderer::ShaderGroup*          old_entity,
        renderer::BaseGroup&            parent,
        const foundation::Dictionary&   values);

    // The scene's one environment is replaced.
    renderer::Environment* edit_entity(
        renderer::Environment*          old_entity,
        renderer::Scene&                parent,
        const foundation::Dictionary&   values);

    // The new instance keeps the object, the transform and both material mappings;
    // the assembly is marked as changed.
    renderer::ObjectInstance* edit_entity(
        renderer::ObjectInstance*       old_entity,
        renderer::Assembly&             parent,
        const foundation::Dictionary&   values);

    // The new instance keeps the texture it names and the transform.
    renderer::TextureInstance* edit_entity(
        renderer::TextureInstance*      old_entity,
        renderer::BaseGroup&            parent,
        const foundation::Dictionary&   values);

    // A new frame from the values and the current AOVs, with the current
    // post-processing stages; the crop window is reset when the canvas size changes.
    renderer::Frame* edit_frame(const foundation::Dictionary& values);

  signals:
    void signal_project_modified();
    void signal_frame_modified();

  public slots:
    void slot_notify_project_modification();

  private:
    renderer::Project& m_project;

    // Checks the new name, writes it into the references to the entity held by the
    // container, then renames the entity.
    void rename_references(
        renderer::Entity&                   entity,
        const renderer::EntityContainer*    container,
        const std::string&                  new_name);

    template <typename Entity>
    static void copy_entity_state(const Entity& old_entity, Entity& new_entity);
};

//
// Implementation.
//

namespace project_builder_impl
{
    // Counts the errors logged on this thread while it lives. A factory logs the values
    // it cannot use and goes on with defaults; the project file would keep those values
    // and its reader refuse them.
    class LoggedErrorCheck
      : public foundation::NonCopyable
    {
      public:
        LoggedErrorCheck();
        ~LoggedErrorCheck();

        // Throws, naming the entity, when an error was logged.
        void check(const char* entity_name) const;

      private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };

    // A copy of the values without the two reserved keys.
    renderer::ParamArray get_parameters(const foundation::Dictionary& values);

    // The factory's model value; throws foundation::ExceptionDictionaryKeyNotFound.
    std::string get_model(const foundation::Dictionary& values);

    template <typename Entity>
    struct Create
    {
        static foundation::auto_release_ptr<Entity> create(
            const renderer::Project&        project,
            const std::string&              name,
            const foundation::Dictionary&   values)
        {
            const std::string model = get_model(values);
            const auto* factory = project.get_factory_registrar<Entity>().lookup(model.c_str());
            if (factory == nullptr)
                throw renderer::ExceptionUnknownEntity(model.c_str());
            return factory->create(name.c_str(), get_parameters(values));
        }
    };

    template <>
    struct Create<renderer::ColorEntity>
    {
        static foundation::auto_release_ptr<renderer::ColorEntity> create(
            const renderer::Project&        project,
            const std::string&              name,
            const foundation::Dictionary&   values);
    };

    // Textures find their files through the project's search paths.
    template <>
    struct Create<renderer::Texture>
    {
        static foundation::auto_release_ptr<renderer::Texture> create(
            const renderer::Project&        project,
            const std::string&              name,
            const foundation::Dictionary&   values);
    };

    template <>
    struct Create<renderer::ShaderGroup>
    {
        static foundation::auto_release_ptr<renderer::ShaderGroup> create(
            const renderer::Project&        project,
            const std::string&              name,
            const foundation::Dictionary&   values);
    };
}

template <typename Entity>
foundation::auto_release_ptr<Entity> ProjectBuilder::create_entity(const foundation::Dictionary& values) const
{
    const std::string name = get_entity_name(values);

    const project_builder_impl::LoggedErrorCheck error_check;
    foundation::auto_release_ptr<Entity> entity = project_builder_impl::Create<Entity>::create(m_project, name, values);
    error_check.check(entity->get_name());

    return entity;
}

template <typename Entity, typename ParentEntity>
Entity* ProjectBuilder::insert_entity(ParentEntity& parent, const foundation::Dictionary& values)
{
    foundation::auto_release_ptr<Entity> entity = create_entity<Entity>(values);
    Entity* entity_ptr = entity.get();

    auto& container = EntityTraits<Entity>::get_entity_container(parent);
    check_name_is_free(&container, entity->get_name());
    container.insert(entity);
    slot_notify_project_modification();

    return entity_ptr;
}

template <typename Entity>
void ProjectBuilder::copy_entity_state(const Entity&, Entity&)
{
}

template <>
void ProjectBuilder::copy_entity_state(const renderer::Light& old_entity, renderer::Light& new_entity);

template <>
void ProjectBuilder::copy_entity_state(const renderer::Camera& old_entity, renderer::Camera& new_entity);

template <>
void ProjectBuilder::copy_entity_state(const renderer::EnvironmentEDF& old_entity, renderer::EnvironmentEDF& new_entity);

template <typename Entity, typename ParentEntity>
Entity* ProjectBuilder::edit_entity(Entity* old_entity, ParentEntity& parent, const foundation::Dictionary& values)
{
    foundation::auto_release_ptr<Entity> new_entity = create_entity<Entity>(values);
    Entity* new_entity_ptr = new_entity.get();

    copy_entity_state(*old_entity, *new_entity);

    auto& container = EntityTraits<Entity>::get_entity_container(parent);
    if (std::string(old_entity->get_name()) != new_entity->get_name())
        rename_references(*old_entity, &container, new_entity->get_name());

    container.remove(old_entity);
    container.insert(new_entity);

    slot_notify_project_modification();

    return new_entity_ptr;
}

}   // namespace studio
}   // namespace lanterrow
