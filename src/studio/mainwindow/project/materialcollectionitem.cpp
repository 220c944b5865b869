/*
 * Lists an assembly's materials in the project tree and adds new ones, by form, by code or by
 * import. The menu's creation slots open an editor form preset to one material model, and the form
 * reports back to the collection's slots. An import reads and checks a file first, then passes the
 * name and parameters to insert_disney_material(), run at once or scheduled. Where a material is
 * inserted directly, its tree item is added first, then the assembly takes ownership, then the
 * project is marked as modified.
 */
#include "materialcollectionitem.h"

#include "studio/mainwindow/project/assemblyitem.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/entitybrowser.h"
#include "studio/mainwindow/project/fixedmodelentityeditorformfactory.h"
#include "studio/mainwindow/project/materialitem.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/material/disneymaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/settings/settingsfilereader.h"
#include "foundation/utility/uid.h"

#include <QDir>
#include <QString>

#include <memory>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Generated once per run and shared by all material collections, which is how they count as
    // items of one kind. It differs from run to run, so it must not be stored.
    const UniqueID g_class_uid = new_guid();
}

MaterialCollectionItem::MaterialCollectionItem(
    EntityEditorContext&    editor_context,
    Assembly&               assembly,
    AssemblyItem*           assembly_item)
  : CollectionItem<Material, Assembly, AssemblyItem>(editor_context, g_class_uid, "Materials", assembly, assembly_item)
  , m_assembly(assembly)
  , m_assembly_item(assembly_item)
{
    // Done in the constructor's body, where m_assembly is already set and a virtual call to
    // create_item() reaches this class.
    add_items(assembly.materials());
}

ItemBase* MaterialCollectionItem::create_item(Material* material)
{
    return new MaterialItem(m_editor_context, material, m_assembly, this);
}

QMenu* MaterialCollectionItem::get_single_item_context_menu() const
{
    QMenu* menu = ItemBase::get_single_item_context_menu();
    // Drops the default "Edit..." and "Delete" entries: only the empty menu, with the tree as its
    // parent, is reused.
    menu->clear();

    menu->addSeparator();
    menu->addAction("Create Generic Material...", this, SLOT(slot_create_generic()));
    menu->addAction("Create OSL Material...", this, SLOT(slot_create_osl()));
    menu->addSeparator();
    menu->addAction("Create Disney Material...", this, SLOT(slot_create_disney()));
    menu->addAction("Import Disney Material...", this, SLOT(slot_import_disney()));

    return menu;
}

void MaterialCollectionItem::slot_create_generic()
{
    do_create_material("generic_material");
}

void MaterialCollectionItem::slot_create_disney()
{
    do_create_material("disney_material");
}

void MaterialCollectionItem::slot_create_osl()
{
    do_create_material("osl_material");
}

// Creates no material yet: it only opens the form, with a suggested name and the model fixed, and
// the slots passed at the end handle what the user does with it. The entity browser lets the form
// offer entities of this assembly.
void MaterialCollectionItem::do_create_material(const char* model)
{
    // The form's values name the model, so that a model with a custom block gets it.
    Dictionary values;
    values.strings().insert(EntityEditorFormFactoryBase::ModelParameter, model);

    open_entity_editor(
        treeWidget(),
        "Create Material",
        m_editor_context.m_project,
        m_editor_context.m_settings,
        std::unique_ptr<EntityEditor::IFormFactory>(
            new FixedModelEntityEditorFormFactory<MaterialFactoryRegistrar>(
                make_suggested_name(),
                m_editor_context.m_project.get_factory_registrar<Material>(),
                model)),
        std::unique_ptr<EntityEditor::IEntityBrowser>(new EntityBrowser<Assembly>(m_assembly)),
        values,
        this,
        SLOT(slot_create_applied(foundation::Dictionary)),
        SLOT(slot_create_accepted(foundation::Dictionary)),
        SLOT(slot_create_canceled(foundation::Dictionary)));
}

// The name is used as given, so the caller must pass one that is free in the assembly. The
// returned pointer is not the caller's to release: the assembly owns the material.
Material* MaterialCollectionItem::create_default_disney_material(const std::string& name)
{
    auto_release_ptr<Material> material = DisneyMaterialFactory().create(name.c_str(), ParamArray());
    // The cast holds because the line above created the material with the Disney factory.
    static_cast<DisneyMaterial*>(material.get())->add_new_default_layer();

    // The raw pointer is taken before the insertion, because passing the auto_release_ptr to
    // insert() gives up ownership and leaves it empty.
    Material* material_ptr = material.get();
    add_item(material_ptr);
    m_assembly.materials().insert(material);

    m_editor_context.m_project_builder.slot_notify_project_modification();

    return material_ptr;
}

void MaterialCollectionItem::slot_import_disney()
{
    const QString chosen =
        get_open_filename(
            nullptr,
            "Import...",
            "Disney Material (*.dmt);;All Files (*.*)",
            m_editor_context.m_settings,
            "ui.file_dialog.projects");

    // An empty name means that the dialog was canceled, so nothing is reported.
    if (chosen.isEmpty())
        return;

    const std::string path = QDir::toNativeSeparators(chosen).toStdString();
    const std::string schema_path = make_app_path("schemas/settings.xsd").toStdString();

    Dictionary parameters;
    SettingsFileReader reader(global_logger());
    // The file is checked against the settings schema while it is read. This and the checks below
    // come before anything is scheduled, so a rejected file leaves the project untouched.
    if (!reader.read(path.c_str(), schema_path.c_str(), parameters))
    {
        show_error_message_box("Importing Error", "Failed to import the Disney Material file " + path);
        return;
    }

    if (!parameters.strings().exist("__name") || !parameters.strings().exist("__model"))
    {
        show_error_message_box(
            "Importing Error",
            "The Disney Material file " + path + " names no material or no model.");
        return;
    }

    const std::string name = parameters.strings().get("__name");
    const std::string model = parameters.strings().get("__model");
    // The two entries describe the file rather than the material, so they are taken out before the
    // rest becomes its parameters. A file with "__name" set to "gold" gives the name "gold" and
    // parameters without that entry.
    parameters.strings().remove("__name");
    parameters.strings().remove("__model");

    // The insertion always uses the Disney factory, so a file for another model has to be turned
    // away here.
    if (model != "disney_material")
    {
        show_error_message_box("Importing Error", "Material model " + model + " is not supported.");
        return;
    }

    run_or_schedule(
        m_editor_context,
        make_item_call_action(this, &MaterialCollectionItem::insert_disney_material, name, parameters));
}

void MaterialCollectionItem::insert_disney_material(const std::string& name, const Dictionary& parameters)
{
    // The free name is chosen when the insertion runs, not when the file is read, since a
    // scheduled insertion may find that the name has been taken meanwhile. If "gold" is in use,
    // the import gets another name instead of failing.
    const std::string unused_name = m_editor_context.m_project_builder.make_free_name(m_assembly.materials(), name);

    auto_release_ptr<Material> material = DisneyMaterialFactory().create(unused_name.c_str(), ParamArray(parameters));
    // Saved now because the pointer is given away by the insertion below, while the selection at
    // the end still has to identify the material.
    const UniqueID uid = material->get_uid();

    add_item(material.get());
    m_assembly.materials().insert(material);

    m_editor_context.m_project_builder.slot_notify_project_modification();
    // Comes last, when the material has both its tree item and its place in the assembly.
    m_editor_context.m_project_explorer.select_entity(uid);
}

}   // namespace studio
}   // namespace lanterrow
