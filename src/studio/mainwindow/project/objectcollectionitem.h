#pragma once

#include "studio/mainwindow/project/collectionitem.h"

#include <QObject>
#include <QStringList>

#include <string>

namespace lanterrow { namespace studio { class AssemblyItem; } }
namespace renderer { class Assembly; }
namespace renderer { class Object; }

namespace lanterrow {
namespace studio {

//
// The "Objects" node of an assembly. Imports mesh files: every mesh of a file becomes
// an object of the assembly with one instance of it at the identity transform and
// without materials. A name already in use in the assembly is made unique, so an
// import never replaces or shares an existing object or instance.
//

class ObjectCollectionItem
  : public CollectionItemBase<renderer::Object>
{
    Q_OBJECT

  public:
    ObjectCollectionItem(
        EntityEditorContext&    editor_context,
        renderer::Assembly&     assembly,
        AssemblyItem*           assembly_item);

    QMenu* get_single_item_context_menu() const override;

    void import_objects(const QStringList& filenames);

  public slots:
    void slot_import_objects();

  private:
    renderer::Assembly&     m_parent;
    AssemblyItem*           m_parent_item;

    ItemBase* create_item(renderer::Object* object) override;

    // A file that the mesh reader refuses adds nothing; the reader logs why.
    void insert_objects(const std::string& path) const;
};

}   // namespace studio
}   // namespace lanterrow
