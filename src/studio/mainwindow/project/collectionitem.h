/*
 * Builds collection nodes and runs entity creation from them. The menu entry triggers
 * slot_create(), which opens a form through open_creation_form(); accepting it leads through
 * slot_create_accepted(), do_create() and create() to the project builder, and then to the parent
 * item's add_item(). Display is separate: add_item() asks the virtual create_item() for a node and
 * inserts it in name order. The derived templates differ in the form they open and the item class
 * they construct.
 */
#pragma once

#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/entitybrowser.h"
#include "studio/mainwindow/project/entitycreatorbase.h"
#include "studio/mainwindow/project/entityeditorcontext.h"
#include "studio/mainwindow/project/entityeditorformfactorybase.h"
#include "studio/mainwindow/project/entityitem.h"
#include "studio/mainwindow/project/entitytraits.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/multimodelentityeditorformfactory.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/scene/containers.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/uid.h"

#include <QFont>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QTreeWidget>

#include <memory>
#include <string>

namespace lanterrow {
namespace studio {

//
// The tree node that groups the entities of one kind held by one parent entity: a
// bold title, one child per entity sorted by name, and, for kinds created from the
// tree, "Create %1..." opening the creation form. Only accepting the form creates an
// entity. Neither editable nor deletable. GUI thread only.
//

class CollectionItemBaseSlots
  : public ItemBase
{
    Q_OBJECT

  public:
    using ItemBase::ItemBase;

  public slots:
    // These slots sit in a class that is no template because Qt's moc does not support Q_OBJECT in
    // class templates. The SLOT() connections made in the templates below find them here by name,
    // and the virtual call then reaches the override.
    virtual void slot_create();
    virtual void slot_create_applied(foundation::Dictionary values);
    virtual void slot_create_accepted(foundation::Dictionary values);
    virtual void slot_create_canceled(foundation::Dictionary values);
};

// Listing without creation: a collection derived directly from this template has no creation entry
// in its menu.
template <typename Entity>
class CollectionItemBase
  : public CollectionItemBaseSlots
{
  public:
    CollectionItemBase(EntityEditorContext& editor_context, const foundation::UniqueID class_uid, const QString& title)
      : CollectionItemBaseSlots(editor_context, class_uid, title)
    {
        initialize();
    }

    // Adds the node only; the entity must already be in the model, as nothing here inserts it
    // there.
    ItemBase* add_item(Entity* entity)
    {
        const QString title = QString::fromUtf8(entity->get_name());
        // The row is computed before the insertion and relies on the children being sorted
        // already. With "lamp" and "wall" present, "oak" gets row 1.
        const int row = find_sorted_position(this, title);
        ItemBase* item = create_item(entity);
        // insertChild() makes this node the owner of the item, so callers must not delete the
        // returned pointer.
        insertChild(row, item);
        return item;
    }

    // Works on a container whose iteration yields references to entities, since their addresses go
    // to the items. Do not call it from the constructor of this template: create_item() is virtual
    // and would resolve to the plain version there.
    template <typename Container>
    void add_items(Container& entities)
    {
        for (auto& entity : entities)
            add_item(&entity);
    }

  protected:
    // A plain node of the entity's name; it can be neither edited nor deleted.
    virtual ItemBase* create_item(Entity* entity)
    {
        ItemBase* item = new ItemBase(m_editor_context, Entity::get_class_uid(), QString::fromUtf8(entity->get_name()));
        item->set_allow_edition(false);
        item->set_allow_deletion(false);
        return item;
    }

  private:
    void initialize()
    {
        set_allow_edition(false);
        set_allow_deletion(false);

        QFont font;
        // On QFont's scale, 75 is the bold weight.
        font.setWeight(75);
        setFont(0, font);
    }
};

// Adds creation to the listing but leaves slot_create() empty, so a derived class has to open the
// form. The error handling of EntityCreatorBase is inherited privately, as a detail of
// do_create().
template <typename Entity, typename ParentEntity, typename ParentItem>
class CollectionItem
  : public CollectionItemBase<Entity>
  , private EntityCreatorBase
{
  public:
    // Names the class that declares create() and do_create(), for use in the member pointers
    // below.
    typedef CollectionItem<Entity, ParentEntity, ParentItem> CollectionItemType;

    // The parent entity is kept by reference and the parent item by plain pointer; neither is
    // owned, so both must outlive their use here.
    CollectionItem(
        EntityEditorContext&        editor_context,
        const foundation::UniqueID  class_uid,
        const QString&              title,
        ParentEntity&               parent,
        ParentItem*                 parent_item)
      : CollectionItemBase<Entity>(editor_context, class_uid, title)
      , m_parent(parent)
      , m_parent_item(parent_item)
      , m_allow_creation(true)
    {
    }

    QMenu* get_single_item_context_menu() const override
    {
        QMenu* menu = CollectionItemBase<Entity>::get_single_item_context_menu();

        if (m_allow_creation)
        {
            menu->addSeparator();
            menu->addAction(
                QString("Create %1...").arg(EntityTraits<Entity>::get_display_name()),
                this,
                SLOT(slot_create()));
        }

        return menu;
    }

    // A creation refused at once leaves its form open with what was typed (see
    // EntityEditor::follow_refusals()).
    void slot_create_accepted(foundation::Dictionary values) override
    {
        // The creation may run after this slot has returned, so the values are passed along with
        // the member function instead of being read from the form later.
        run_or_schedule_edit(
            this->m_editor_context,
            static_cast<CollectionItemType*>(this),
            &CollectionItemType::do_create,
            values,
            RenderingManager::ChangesKeptInWindow);
    }

    // Inserts a new entity into the parent and its item into the tree; throws what
    // the project builder throws, changing nothing.
    void create(const foundation::Dictionary& values)
    {
        // The entity is inserted before the tree is touched: if this throws, add_item() is not
        // reached and no node without an entity appears.
        Entity* entity =
            this->m_editor_context.m_project_builder.template insert_entity<Entity>(m_parent, values);
        // Goes through the parent item rather than this collection's own add_item(), so the parent
        // decides how the new entity enters the tree.
        m_parent_item->add_item(entity);
    }

    // Puts create(), which reports failure by throwing, behind the bool result of
    // catch_entity_creation_errors().
    bool do_create(const foundation::Dictionary& values)
    {
        return this->catch_entity_creation_errors(this, &CollectionItemType::create, values, EntityTraits<Entity>::get_display_name());
    }

  protected:
    ParentEntity&   m_parent;
    ParentItem*     m_parent_item;
    const bool      m_allow_creation;

    // Computed from the names in use when the form opens. It is a suggestion only: the name
    // inserted is the one in the accepted values.
    std::string make_suggested_name() const
    {
        return renderer::make_unique_name(
            EntityTraits<Entity>::get_name_prefix(),
            this->m_editor_context.m_project_builder.get_name_space_names(
                EntityTraits<Entity>::get_entity_container(m_parent)));
    }

    // Takes over the form factory, which is moved on to the editor. Of the three connected slots,
    // these templates override only the accepting one, so applying or cancelling creates nothing.
    void open_creation_form(std::unique_ptr<EntityEditor::IFormFactory> form_factory)
    {
        open_entity_editor(
            this->treeWidget(),
            std::string("Create ") + EntityTraits<Entity>::get_display_name(),
            this->m_editor_context.m_project,
            this->m_editor_context.m_settings,
            std::move(form_factory),
            std::unique_ptr<EntityEditor::IEntityBrowser>(new EntityBrowser<ParentEntity>(m_parent)),
            this,
            SLOT(slot_create_applied(foundation::Dictionary)),
            SLOT(slot_create_accepted(foundation::Dictionary)),
            SLOT(slot_create_canceled(foundation::Dictionary)));
    }
};

template <typename Entity, typename ParentEntity, typename ParentItem>
class MultiModelCollectionItem
  : public CollectionItem<Entity, ParentEntity, ParentItem>
{
  public:
    using CollectionItem<Entity, ParentEntity, ParentItem>::CollectionItem;

    void slot_create() override
    {
        // The renderer:: qualifier matters: unqualified, EntityTraits would name the template of
        // this namespace, which supplies display names and containers.
        typedef typename renderer::EntityTraits<Entity>::FactoryRegistrarType FactoryRegistrarType;

        // The registrar gives the form the models to choose from, hence a different factory than
        // for single-model kinds.
        this->open_creation_form(
            std::unique_ptr<EntityEditor::IFormFactory>(
                new MultiModelEntityEditorFormFactory<FactoryRegistrarType>(
                    this->make_suggested_name(),
                    this->m_editor_context.m_project.template get_factory_registrar<Entity>())));
    }

  protected:
    ItemBase* create_item(Entity* entity) override
    {
        return new MultiModelEntityItem<Entity, ParentEntity, MultiModelCollectionItem>(
            this->m_editor_context, entity, this->m_parent, this);
    }
};

template <typename Entity, typename ParentEntity, typename ParentItem>
class SingleModelCollectionItem
  : public CollectionItem<Entity, ParentEntity, ParentItem>
{
  public:
    using CollectionItem<Entity, ParentEntity, ParentItem>::CollectionItem;

    void slot_create() override
    {
        // There is no entity yet, so a typed null pointer is passed; its type selects the metadata
        // overload for this kind.
        this->open_creation_form(
            std::unique_ptr<EntityEditor::IFormFactory>(
                new SingleModelEntityEditorFormFactory(
                    this->make_suggested_name(),
                    get_single_model_input_metadata(static_cast<const Entity*>(nullptr)))));
    }

  protected:
    ItemBase* create_item(Entity* entity) override
    {
        return new SingleModelEntityItem<Entity, ParentEntity, SingleModelCollectionItem>(
            this->m_editor_context, entity, this->m_parent, this);
    }
};

// Lists instances; they enter the tree only through an instantiation.
template <typename Entity, typename Item, typename ParentEntity>
class InstanceCollectionItem
  : public CollectionItemBase<Entity>
{
  public:
    // No parent item is needed, because this collection has no create() that would have to report
    // a new entity.
    InstanceCollectionItem(
        EntityEditorContext&        editor_context,
        const foundation::UniqueID  class_uid,
        const QString&              title,
        ParentEntity&               parent)
      : CollectionItemBase<Entity>(editor_context, class_uid, title)
      , m_parent(parent)
    {
    }

  protected:
    ParentEntity& m_parent;

    // Item must offer a constructor taking the context, the entity, the parent entity and this
    // collection, in that order.
    ItemBase* create_item(Entity* entity) override
    {
        return new Item(this->m_editor_context, entity, m_parent, this);
    }
};

}   // namespace studio
}   // namespace lanterrow
