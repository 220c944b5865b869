/*
 * Shows one material in the project tree and adds what a material needs beyond a plain entity
 * node: dragging, a form for its own model and, for Disney materials, export. Editing hands
 * open_form a form factory bound to the material's current model. Export takes a copy of the
 * parameters, adds the name and the model to it and writes the result as a settings file, leaving
 * the material unchanged.
 */
#include "materialitem.h"

#include "studio/mainwindow/project/fixedmodelentityeditorformfactory.h"
#include "studio/mainwindow/project/materialcollectionitem.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"

#include "foundation/utility/settings/settingsfilewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstring>
#include <memory>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

MaterialItem::MaterialItem(
    EntityEditorContext&        editor_context,
    Material*                   material,
    Assembly&                   assembly,
    MaterialCollectionItem*     collection_item)
  : EntityItem<Material, Assembly, MaterialCollectionItem>(editor_context, material, assembly, collection_item)
{
    // Adds to the flags already set, so selection and the other abilities given by the base
    // classes stay.
    setFlags(flags() | Qt::ItemIsDragEnabled);
}

QMenu* MaterialItem::get_single_item_context_menu() const
{
    QMenu* menu = ItemBase::get_single_item_context_menu();

    // The model is a C string, so its characters have to be compared, not the pointers. This test
    // is what limits export to Disney materials, as slot_export does not look at the model.
    if (std::strcmp(m_entity->get_model(), "disney_material") == 0)
    {
        menu->addSeparator();
        menu->addAction("Export...", this, SLOT(slot_export()));
    }

    return menu;
}

Dictionary MaterialItem::get_values() const
{
    return get_multi_model_entity_values(*m_entity, m_entity->get_model());
}

void MaterialItem::slot_edit(AttributeEditor* attribute_editor)
{
    open_form(
        attribute_editor,
        std::unique_ptr<EntityEditor::IFormFactory>(
            new FixedModelEntityEditorFormFactory<MaterialFactoryRegistrar>(
                m_entity->get_name(),
                m_editor_context.m_project.get_factory_registrar<Material>(),
                m_entity->get_model())));
}

void MaterialItem::slot_export()
{
    QString chosen =
        get_save_filename(
            nullptr,
            "Export...",
            "Disney Materials (*.dmt)",
            m_editor_context.m_settings,
            "ui.file_dialog.projects");

    // An empty name means that the dialog was cancelled.
    if (chosen.isEmpty())
        return;

    // Only a name without any suffix is completed: "wood" becomes "wood.dmt", while "wood.v2"
    // counts as having the suffix "v2" and is kept.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += ".dmt";

    const std::string path = QDir::toNativeSeparators(chosen).toStdString();

    // The two extra keys go into this local dictionary, so they reach the file but not the
    // material's own parameters.
    Dictionary values = m_entity->get_parameters();
    values.strings().insert("__name", m_entity->get_name());
    values.strings().insert("__model", m_entity->get_model());

    if (!SettingsFileWriter().write(path.c_str(), values))
        show_error_message_box("Exporting Error", "Failed to export the Disney Material file " + path + ".");
}

}   // namespace studio
}   // namespace lanterrow
