#pragma once

#include "studio/mainwindow/project/itembase.h"

namespace lanterrow { namespace studio { class SceneItem; } }
namespace renderer { class Frame; }

namespace lanterrow {
namespace studio {

// The "Output" node: holds the frame item. Neither editable nor deletable.
class OutputItem
  : public ItemBase
{
  public:
    OutputItem(EntityEditorContext& editor_context, renderer::Frame* frame);
};

// The root of the tree: the scene item, then the output item.
class ProjectItem
  : public ItemBase
{
  public:
    explicit ProjectItem(EntityEditorContext& editor_context);

    // Expands this item, the parts of the scene the user sees first, and the output.
    void expand();

    SceneItem* get_scene_item() const;
    OutputItem* get_output_item() const;

    // "Edit Search Paths...", which opens the search paths window.
    QMenu* get_single_item_context_menu() const override;

  private:
    SceneItem*      m_scene_item;
    OutputItem*     m_output_item;
};

}   // namespace studio
}   // namespace lanterrow
