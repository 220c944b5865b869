/*
 * Shows the project's frame in the tree, with its post-processing stages in a child collection,
 * and lets the user edit it. An edit starts in slot_edit(), which opens a form on the frame's
 * current parameters. Accepted values come back through slot_edit_accepted(), which runs do_edit()
 * at once or schedules it. That calls edit(), which has the project builder make the new frame and
 * then rebuilds the child collection around it.
 */
#include "frameitem.h"

#include "studio/mainwindow/project/attributeeditor.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/entitybrowser.h"
#include "studio/mainwindow/project/entityeditorformfactorybase.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/tools.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // One identifier for the class, created at startup and shared by all frame items.
    const UniqueID g_class_uid = new_guid();
}

FrameItem::FrameItem(EntityEditorContext& editor_context, Frame* frame)
  : ItemBase(editor_context, g_class_uid, QString::fromUtf8(frame->get_name()))
  , m_frame(frame)
{
    set_allow_deletion(false);
    add_post_processing_stage_collection();
}

// Used by the constructor and again after each edit. It reads m_frame, which must already point to
// the frame to show.
void FrameItem::add_post_processing_stage_collection()
{
    m_post_processing_stage_collection_item =
        new PostProcessingStageCollectionItem(
            m_editor_context, new_guid(), "Post-Processing Stages", *m_frame, this);
    addChild(m_post_processing_stage_collection_item);
    m_post_processing_stage_collection_item->add_items(m_frame->post_processing_stages());
}

QTreeWidgetItem* FrameItem::add_item(PostProcessingStage* stage)
{
    return m_post_processing_stage_collection_item->add_item(stage);
}

Dictionary FrameItem::get_values() const
{
    return m_frame->get_parameters();
}

void FrameItem::slot_edit(AttributeEditor* attribute_editor)
{
    std::unique_ptr<EntityEditor::IFormFactory> form_factory(
        new SingleModelEntityEditorFormFactory(m_frame->get_name(), FrameFactory::get_input_metadata()));
    // Browsing starts from the scene, so the project must have one when the form opens.
    std::unique_ptr<EntityEditor::IEntityBrowser> entity_browser(
        new EntityBrowser<Scene>(*m_editor_context.m_project.get_scene()));

    // With an attribute editor the form opens in it, otherwise in a window of its own; both report
    // to the same slot.
    if (attribute_editor != nullptr)
    {
        attribute_editor->edit(
            std::move(form_factory),
            std::move(entity_browser),
            std::unique_ptr<CustomEntityUI>(),
            get_values(),
            this,
            SLOT(slot_edit_accepted(foundation::Dictionary)));
    }
    else
    {
        open_entity_editor(
            treeWidget(),
            "Edit Frame",
            m_editor_context.m_project,
            m_editor_context.m_settings,
            std::move(form_factory),
            std::move(entity_browser),
            get_values(),
            this,
            SLOT(slot_edit_accepted(foundation::Dictionary)),
            SLOT(slot_edit_accepted(foundation::Dictionary)),
            SLOT(slot_edit_accepted(foundation::Dictionary)));
    }
}

void FrameItem::slot_edit_accepted(Dictionary values)
{
    run_or_schedule_edit(m_editor_context, this, &FrameItem::do_edit, values);
}

void FrameItem::edit(const Dictionary& values)
{
    // Built before the stage collection goes: a failed edit keeps the frame, its stages
    // and their items.
    Frame* new_frame = m_editor_context.m_project_builder.edit_frame(values);

    // Deleting a tree item also detaches it from its parent, so the new collection does not end up
    // beside the old one. The old collection was built on the previous frame and cannot be kept.
    delete m_post_processing_stage_collection_item;
    m_frame = new_frame;
    set_title(QString::fromUtf8(m_frame->get_name()));
    add_post_processing_stage_collection();
}

// Wraps edit() so that an exception thrown while the frame is created is handled here and turned
// into the returned result.
bool FrameItem::do_edit(const Dictionary& values)
{
    return catch_entity_creation_errors(this, &FrameItem::edit, values, "Frame");
}

}   // namespace studio
}   // namespace lanterrow
