#pragma once

#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/entitycreatorbase.h"
#include "studio/mainwindow/project/ientityvalueprovider.h"
#include "studio/mainwindow/project/itembase.h"

#include "foundation/utility/dictionary.h"

#include <QObject>

class QTreeWidgetItem;
namespace lanterrow { namespace studio { class AttributeEditor; } }
namespace renderer { class Frame; }
namespace renderer { class PostProcessingStage; }

namespace lanterrow {
namespace studio {

//
// The node of the project's frame: edits it through the frame form and lists its
// post-processing stages. An edit replaces the frame, so the stage collection is
// rebuilt after it; a failed edit keeps the frame and its stages. Not deletable.
//

class FrameItem
  : public ItemBase
  , public IEntityValueProvider
  , private EntityCreatorBase
{
    Q_OBJECT

  public:
    typedef MultiModelCollectionItem<renderer::PostProcessingStage, renderer::Frame, FrameItem> PostProcessingStageCollectionItem;

    FrameItem(EntityEditorContext& editor_context, renderer::Frame* frame);

    QTreeWidgetItem* add_item(renderer::PostProcessingStage* stage);

    foundation::Dictionary get_values() const override;

    void slot_edit(AttributeEditor* attribute_editor = nullptr) override;

    // Replaces the frame; throws what the project builder throws, changing nothing.
    void edit(const foundation::Dictionary& values);
    bool do_edit(const foundation::Dictionary& values);

  public slots:
    void slot_edit_accepted(foundation::Dictionary values);

  private:
    renderer::Frame*                        m_frame;
    PostProcessingStageCollectionItem*      m_post_processing_stage_collection_item;

    void add_post_processing_stage_collection();
};

}   // namespace studio
}   // namespace lanterrow
