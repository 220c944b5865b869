#pragma once

#include "studio/mainwindow/project/basegroupitem.h"
#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/entityitem.h"

#include <QMenu>

namespace renderer { class Camera; }
namespace renderer { class Environment; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class EnvironmentShader; }
namespace renderer { class Scene; }

namespace lanterrow {
namespace studio {

//
// The node of the scene: its cameras, its environment (never deleted, never moved),
// its environment EDFs and shaders, then the six collections of a base group.
// Neither editable nor deletable.
//

class SceneItem
  : public BaseGroupItem
{
  public:
    typedef MultiModelCollectionItem<renderer::Camera, renderer::Scene, SceneItem> CameraCollectionItem;
    typedef SingleModelEntityItem<renderer::Environment, renderer::Scene, SceneItem> EnvironmentItem;
    typedef MultiModelCollectionItem<renderer::EnvironmentEDF, renderer::Scene, SceneItem> EnvironmentEDFCollectionItem;
    typedef MultiModelCollectionItem<renderer::EnvironmentShader, renderer::Scene, SceneItem> EnvironmentShaderCollectionItem;

    SceneItem(EntityEditorContext& editor_context, renderer::Scene& scene);

    QMenu* get_single_item_context_menu() const override;

    void expand();

    using BaseGroupItem::add_item;
    ItemBase* add_item(renderer::Camera* camera);
    ItemBase* add_item(renderer::EnvironmentEDF* environment_edf);
    ItemBase* add_item(renderer::EnvironmentShader* environment_shader);

  private:
    CameraCollectionItem*               m_camera_collection_item;
    EnvironmentItem*                    m_environment_item;
    EnvironmentEDFCollectionItem*       m_environment_edf_collection_item;
    EnvironmentShaderCollectionItem*    m_environment_shader_collection_item;
};

}   // namespace studio
}   // namespace lanterrow
