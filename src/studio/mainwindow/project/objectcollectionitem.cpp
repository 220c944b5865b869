/*
 * Lists the objects of an assembly and imports mesh files into it. The menu slot asks for the
 * files and passes them on as an action that is run or scheduled; each file is then read under a
 * base name not yet used in the assembly. Its objects are inserted first, then one instance for
 * each, with a tree item added alongside every entity. The assembly's version and the project's
 * modified state are updated once per file that yielded objects.
 */
#include "objectcollectionitem.h"

#include "studio/mainwindow/project/assemblyitem.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/objectitem.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectreader.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // One identifier made at program start and shared by the "Objects" nodes of all assemblies.
    const UniqueID g_class_uid = new_guid();

    // Whether one of the names is the base name or one of the names the objects of a
    // file read under it get ("base.part"), or an object was read from a file under it.
    bool is_base_name_used(
        const std::string&              base_name,
        const std::vector<std::string>& names,
        const ObjectContainer&          objects)
    {
        // The dot keeps mere look-alikes apart: for the base "chair", the name "chair.leg" counts
        // as a use but "chair2" does not.
        const std::string prefix = base_name + ".";

        for (const std::string& name : names)
        {
            if (name == base_name || name.compare(0, prefix.size(), prefix) == 0)
                return true;
        }

        // The names alone are not enough, because an object's name need not begin with the base
        // name recorded in its parameters.
        for (const Object& object : objects)
        {
            const ParamArray& params = object.get_parameters();
            if (params.strings().exist("__base_object_name") &&
                base_name == params.strings().get("__base_object_name"))
                return true;
        }

        return false;
    }

    // The base name, or the base name followed by the smallest number that makes it
    // unused among the names and the objects: the objects of the file then get names
    // free in their name space, and a saved project writes them under an element of
    // their own.
    std::string make_unused_base_name(
        const std::string&              base_name,
        const std::vector<std::string>& names,
        const ObjectContainer&          objects)
    {
        std::string candidate = base_name;

        // The number is put after the original base name, not after the last candidate. If "chair"
        // and "chair1.leg" are taken, "chair" and "chair1" are refused and "chair2" is returned,
        // not "chair12".
        for (std::size_t i = 1; is_base_name_used(candidate, names, objects); ++i)
            candidate = base_name + std::to_string(i);

        return candidate;
    }
}

ObjectCollectionItem::ObjectCollectionItem(
    EntityEditorContext&    editor_context,
    Assembly&               assembly,
    AssemblyItem*           assembly_item)
  : CollectionItemBase<Object>(editor_context, g_class_uid, "Objects")
  , m_parent(assembly)
  , m_parent_item(assembly_item)
{
    // create_item reads m_parent and m_parent_item, so the existing objects are added in the
    // constructor body, when both are set.
    add_items(assembly.objects());
}

ItemBase* ObjectCollectionItem::create_item(Object* object)
{
    return new ObjectItem(m_editor_context, object, m_parent, m_parent_item);
}

QMenu* ObjectCollectionItem::get_single_item_context_menu() const
{
    QMenu* menu = CollectionItemBase<Object>::get_single_item_context_menu();
    menu->addSeparator();
    menu->addAction("Import Objects...", this, SLOT(slot_import_objects()));
    return menu;
}

void ObjectCollectionItem::slot_import_objects()
{
    const QStringList filenames =
        get_open_filenames(
            treeWidget(),
            "Import Objects...",
            "Geometry Files (*.binarymesh *.obj);;All Files (*.*)",
            m_editor_context.m_settings,
            "ui.file_dialog.projects");

    // Cancelling the dialog leaves the list empty.
    if (filenames.isEmpty())
        return;

    // The import changes the assembly, so it goes through run_or_schedule instead of being called
    // straight from the slot.
    run_or_schedule(
        m_editor_context,
        make_item_call_action(this, &ObjectCollectionItem::import_objects, filenames));
}

void ObjectCollectionItem::import_objects(const QStringList& filenames)
{
    // Files are finished one at a time, so each sees the objects of those before it. Two files
    // named "chair.obj" from different folders thus get different base names, such as "chair" and
    // "chair1".
    for (const QString& filename : filenames)
        insert_objects(QDir::toNativeSeparators(filename).toStdString());
}

void ObjectCollectionItem::insert_objects(const std::string& path) const
{
    const ProjectBuilder& builder = m_editor_context.m_project_builder;
    // completeBaseName drops only the last suffix: "chair.v2.obj" gives "chair.v2". The names are
    // gathered anew for each file, as the previous one may have added some.
    const std::string base_object_name =
        make_unused_base_name(
            QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString(),
            builder.get_name_space_names(m_parent.objects()),
            m_parent.objects());

    ParamArray params;
    params.strings().insert("filename", path.c_str());

    MeshObjectArray mesh_objects;
    // Nothing has been changed at this point, so a failed read can simply return.
    if (!MeshObjectReader::read(SearchPaths(), base_object_name.c_str(), params, mesh_objects))
        return;

    // The container takes ownership of each object here. The raw pointers in mesh_objects stay
    // usable in the next loop because the assembly keeps the objects alive.
    for (std::size_t i = 0; i < mesh_objects.size(); ++i)
    {
        m_parent_item->add_item(mesh_objects[i]);
        m_parent.objects().insert(auto_release_ptr<Object>(mesh_objects[i]));
    }

    // Once all the objects are in: a part's instance must not take another part's name.
    for (std::size_t i = 0; i < mesh_objects.size(); ++i)
    {
        const MeshObject* object = mesh_objects[i];

        // An object "chair.leg" gets the instance "chair.leg_inst" if that name is free. Each
        // instance is inserted before the next name is made, so the names within one file cannot
        // clash either.
        const std::string instance_name =
            builder.make_free_name(m_parent.object_instances(), std::string(object->get_name()) + "_inst");

        auto_release_ptr<ObjectInstance> instance(
            ObjectInstanceFactory::create(
                instance_name.c_str(),
                ParamArray(),
                object->get_name(),
                Transformd::make_identity(),
                StringDictionary(),
                StringDictionary()));

        // The item needs the pointer before the insert, which takes it over and leaves the
        // auto_release_ptr empty.
        m_parent_item->add_item(instance.get());
        m_parent.object_instances().insert(instance);
    }

    // A file that was read but holds no meshes does not mark the project as modified.
    if (mesh_objects.size() > 0)
    {
        m_parent.bump_version_id();
        m_editor_context.m_project_builder.slot_notify_project_modification();
    }
}

}   // namespace studio
}   // namespace lanterrow
