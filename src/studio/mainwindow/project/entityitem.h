/*
 * Connects entities to their nodes in the project tree and carries edits from a form back to the
 * project. A derived item's slot_edit() builds a form factory and calls open_form(); committed
 * values return to slot_edit_accepted(), which runs do_edit() at once or schedules it, and edit()
 * swaps the entity and re-registers the item. Deletion takes a similar path through
 * delete_multiple() and do_delete(). The item registry is shared state: the stored uid has to
 * match the key under which the item is registered, from construction to destruction.
 */
#pragma once

#include "studio/mainwindow/project/attributeeditor.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/entitybrowser.h"
#include "studio/mainwindow/project/entitycreatorbase.h"
#include "studio/mainwindow/project/entityeditorcontext.h"
#include "studio/mainwindow/project/entityeditorformfactorybase.h"
#include "studio/mainwindow/project/entitytraits.h"
#include "studio/mainwindow/project/ientityvalueprovider.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/itemregistry.h"
#include "studio/mainwindow/project/multimodelentityeditorformfactory.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/environment/environment.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/uid.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTreeWidget>

#include <memory>
#include <string>

namespace lanterrow {
namespace studio {

//
// The tree node of one entity: shows its name, keeps the item registry pointing at
// itself, hands the entity's values to the forms, applies edited values by replacing
// the entity through the project builder, and deletes it. Holds a pointer to the
// entity, which its parent's container owns. GUI thread only.
//

class EntityItemBaseSlots
  : public ItemBase
{
    Q_OBJECT

  public:
    using ItemBase::ItemBase;

  public slots:
    // Declared in this non-template class because Qt's moc does not support Q_OBJECT in class
    // templates. The templates below override it, and a string-based SLOT() connection reaches the
    // override through the virtual call.
    virtual void slot_edit_accepted(foundation::Dictionary values);
};

template <typename Entity>
class EntityItemBase
  : public EntityItemBaseSlots
{
  public:
    EntityItemBase(EntityEditorContext& editor_context, Entity* entity)
      : EntityItemBaseSlots(editor_context, Entity::get_class_uid())
      , m_entity(entity)
      , m_entity_uid(entity->get_uid())
    {
        // Sets the title before the item becomes reachable through the registry.
        update();
        m_editor_context.m_item_registry.insert(m_entity_uid, this);
    }

    ~EntityItemBase() override
    {
        // Uses the stored uid and not m_entity->get_uid(): when do_delete() destroys the item, the
        // entity is already gone.
        m_editor_context.m_item_registry.remove(m_entity_uid);
    }

    // Reads the name from the current entity, so it has to be called again whenever m_entity is
    // replaced or renamed.
    void update()
    {
        set_title(QString::fromUtf8(m_entity->get_name()));
    }

    Entity* get_entity() const
    {
        return m_entity;
    }

  protected:
    Entity*                 m_entity;
    // A copy of the entity's uid that stays usable after the entity is destroyed; change it only
    // together with m_entity and the registry entry.
    foundation::UniqueID    m_entity_uid;
};

// Removes the entity from its parent's container, which destroys it.
template <typename Entity, typename ParentEntity>
void remove_entity(ParentEntity& parent, Entity* entity)
{
    EntityTraits<Entity>::get_entity_container(parent).remove(entity);
}

// The scene's environment item refuses deletion: there is nothing to remove.
inline void remove_entity(renderer::Scene&, renderer::Environment*)
{
}

// Common behaviour of items whose entity can be edited and deleted within a parent entity. Derived
// classes supply slot_edit() and get_values(), which depend on whether the kind has one model or
// several.
template <typename Entity, typename ParentEntity, typename CollectionItem>
class EntityItem
  : public EntityItemBase<Entity>
  , public IEntityValueProvider
  , private EntityCreatorBase
{
  public:
    typedef EntityItem<Entity, ParentEntity, CollectionItem> EntityItemType;

    EntityItem(
        EntityEditorContext&    editor_context,
        Entity*                 entity,
        ParentEntity&           parent,
        CollectionItem*         collection_item)
      : EntityItemBase<Entity>(editor_context, entity)
      , m_parent(parent)
      , m_collection_item(collection_item)
      , m_fixed_position(false)
    {
    }

    // Items start with sorting on; a fixed item keeps its place in the tree even when an edit
    // renames it.
    void set_fixed_position(const bool fixed)
    {
        m_fixed_position = fixed;
    }

    // The list is cast without a check, so every item in it must be of this same item type. The
    // whole selection becomes one action, which either runs now or waits for the rendering
    // manager.
    void delete_multiple(const QList<ItemBase*>& items) override
    {
        run_or_schedule(
            this->m_editor_context,
            std::unique_ptr<RenderingManager::IScheduledAction>(
                new EntityDeletionAction<EntityItemType>(qlist_static_cast<EntityItemType*>(items))));
    }

    void slot_edit_accepted(foundation::Dictionary values) override
    {
        // Passes a member function instead of calling it, because the edit may have to wait until
        // a render can run it; the item's state must therefore be read in do_edit() and not here.
        run_or_schedule_edit(this->m_editor_context, static_cast<EntityItemType*>(this), &EntityItemType::do_edit, values);
    }

    // Replaces the entity; throws what the project builder throws, changing nothing.
    void edit(const foundation::Dictionary& values)
    {
        // Copied into a string, since the text returned by get_name() belongs to the entity about
        // to be replaced.
        const std::string old_name = this->m_entity->get_name();

        // If this throws, none of the statements below run, so the item keeps its entity, its uid
        // and its registry entry.
        Entity* new_entity =
            this->m_editor_context.m_project_builder.edit_entity(this->m_entity, m_parent, values);

        ItemRegistry& registry = this->m_editor_context.m_item_registry;
        // The old uid has to be removed before m_entity_uid is overwritten, or its entry would
        // keep pointing at this item under a uid that the destructor no longer knows.
        registry.remove(this->m_entity_uid);
        this->m_entity = new_entity;
        this->m_entity_uid = new_entity->get_uid();
        registry.insert(this->m_entity_uid, this);

        this->update();

        // Moves only on a real rename: changing "lamp" to "bulb" re-sorts the item, while editing
        // other values of "lamp" leaves the tree order alone. The comparison is by content, as
        // old_name is a string.
        if (!m_fixed_position && old_name != new_entity->get_name())
            move_to_sorted_position(this);
    }

    // The form of edit() that run_or_schedule_edit() can use: exceptions are handled in the
    // wrapper, and its result is returned as the outcome of the edit.
    bool do_edit(const foundation::Dictionary& values)
    {
        return this->catch_entity_creation_errors(this, &EntityItemType::edit, values, EntityTraits<Entity>::get_display_name());
    }

    void do_delete()
    {
        // Tested when the deletion actually runs, which may be later than the request.
        if (!this->allows_deletion())
            return;

        // For most kinds this destroys the entity, leaving m_entity dangling; nothing after this
        // line may use it.
        remove_entity(m_parent, this->m_entity);
        this->m_editor_context.m_project_builder.slot_notify_project_modification();

        // Has to come last. The destructor takes the item out of the registry, and no member may
        // be touched afterwards.
        delete this;
    }

  protected:
    // Held by reference, so the parent entity has to outlive the item; it is also the scope that
    // the entity browser of the form searches.
    ParentEntity&       m_parent;
    CollectionItem*     m_collection_item;
    bool                m_fixed_position;

    // Shows the form in the attribute editor when given one, else in a window.
    void open_form(
        AttributeEditor*                                attribute_editor,
        std::unique_ptr<EntityEditor::IFormFactory>     form_factory)
    {
        if (!this->allows_edition())
            return;

        std::unique_ptr<EntityEditor::IEntityBrowser> entity_browser(new EntityBrowser<ParentEntity>(m_parent));

        if (attribute_editor != nullptr)
        {
            // The empty pointer means that the form has no custom block. Edits come back to this
            // item through the named slot.
            attribute_editor->edit(
                std::move(form_factory),
                std::move(entity_browser),
                std::unique_ptr<CustomEntityUI>(),
                this->get_values(),
                this,
                SLOT(slot_edit_accepted(foundation::Dictionary)));
        }
        else
        {
            // Applied, accepted and canceled values all go to the same slot. Cancelling sends the
            // initial values, so undoing is simply one more edit that puts them back.
            open_entity_editor(
                this->treeWidget(),
                std::string("Edit ") + EntityTraits<Entity>::get_display_name(),
                this->m_editor_context.m_project,
                this->m_editor_context.m_settings,
                std::move(form_factory),
                std::move(entity_browser),
                this->get_values(),
                this,
                SLOT(slot_edit_accepted(foundation::Dictionary)),
                SLOT(slot_edit_accepted(foundation::Dictionary)),
                SLOT(slot_edit_accepted(foundation::Dictionary)));
        }
    }
};

// For kinds with several models: the form is built from the project's factory registrar for the
// kind, and the values include the entity's model so that the form can select it.
template <typename Entity, typename ParentEntity, typename CollectionItem>
class MultiModelEntityItem
  : public EntityItem<Entity, ParentEntity, CollectionItem>
{
  public:
    using EntityItem<Entity, ParentEntity, CollectionItem>::EntityItem;

    void slot_edit(AttributeEditor* attribute_editor) override
    {
        typedef typename renderer::EntityTraits<Entity>::FactoryRegistrarType FactoryRegistrarType;

        this->open_form(
            attribute_editor,
            std::unique_ptr<EntityEditor::IFormFactory>(
                new MultiModelEntityEditorFormFactory<FactoryRegistrarType>(
                    this->m_entity->get_name(),
                    this->m_editor_context.m_project.template get_factory_registrar<Entity>())));
    }

    foundation::Dictionary get_values() const override
    {
        return get_multi_model_entity_values(*this->m_entity, this->m_entity->get_model());
    }
};

// The inputs and values of kinds with one model.
foundation::DictionaryArray get_single_model_input_metadata(const renderer::ColorEntity*);
// These overloads have to be declared before the template below: its calls depend on Entity, and
// argument-dependent lookup would search only the renderer namespace. A new single-model kind
// needs one overload of each function.
foundation::DictionaryArray get_single_model_input_metadata(const renderer::ShaderGroup*);
foundation::DictionaryArray get_single_model_input_metadata(const renderer::Environment*);
foundation::DictionaryArray get_single_model_input_metadata(const renderer::ObjectInstance*);
foundation::DictionaryArray get_single_model_input_metadata(const renderer::TextureInstance*);
foundation::Dictionary get_single_model_entity_values(const renderer::ColorEntity& entity);
foundation::Dictionary get_single_model_entity_values(const renderer::ShaderGroup& entity);
foundation::Dictionary get_single_model_entity_values(const renderer::Environment& entity);
foundation::Dictionary get_single_model_entity_values(const renderer::ObjectInstance& entity);
foundation::Dictionary get_single_model_entity_values(const renderer::TextureInstance& entity);

template <typename Entity, typename ParentEntity, typename CollectionItem>
class SingleModelEntityItem
  : public EntityItem<Entity, ParentEntity, CollectionItem>
{
  public:
    using EntityItem<Entity, ParentEntity, CollectionItem>::EntityItem;

    void slot_edit(AttributeEditor* attribute_editor) override
    {
        // The typed null pointer picks the overload for this kind without needing an entity. The
        // current name is passed separately because the values may not contain one.
        this->open_form(
            attribute_editor,
            std::unique_ptr<EntityEditor::IFormFactory>(
                new SingleModelEntityEditorFormFactory(
                    this->m_entity->get_name(),
                    get_single_model_input_metadata(static_cast<const Entity*>(nullptr)))));
    }

    // Reads the entity afresh on each call, so a form reopened or rebuilt after an edit shows the
    // replacement entity's values.
    foundation::Dictionary get_values() const override
    {
        return get_single_model_entity_values(*this->m_entity);
    }
};

}   // namespace studio
}   // namespace lanterrow
