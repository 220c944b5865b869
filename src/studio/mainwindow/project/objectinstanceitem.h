#pragma once

#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/entityitem.h"

#include <QList>

namespace renderer { class Assembly; }
namespace renderer { class ObjectInstance; }

namespace lanterrow {
namespace studio {

class ObjectInstanceItem;

typedef InstanceCollectionItem<renderer::ObjectInstance, ObjectInstanceItem, renderer::Assembly> ObjectInstanceCollectionItem;

//
// The node of one object instance of an assembly: edited through its form (the new
// instance keeps the object, the transform and the material mappings) and deleted.
// An instance without any material mapping is drawn in magenta.
//

class ObjectInstanceItem
  : public SingleModelEntityItem<renderer::ObjectInstance, renderer::Assembly, ObjectInstanceCollectionItem>
{
  public:
    ObjectInstanceItem(
        EntityEditorContext&            editor_context,
        renderer::ObjectInstance*       object_instance,
        renderer::Assembly&             assembly,
        ObjectInstanceCollectionItem*   collection_item);

    void update_style();

    void delete_multiple(const QList<ItemBase*>& items) override;

    // Removes the instance, marks its assembly as changed, then destroys this item;
    // the instanced object stays.
    void do_delete();
};

}   // namespace studio
}   // namespace lanterrow
