#pragma once

#include "studio/mainwindow/project/basegroupitem.h"
#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/entityitem.h"

namespace renderer { class BaseGroup; }
namespace renderer { class ShaderGroup; }

namespace lanterrow {
namespace studio {

//
// The "Shader Groups" node of a base group; its items are shader group items.
//

class ShaderGroupCollectionItem
  : public SingleModelCollectionItem<renderer::ShaderGroup, renderer::BaseGroup, BaseGroupItem>
{
  public:
    ShaderGroupCollectionItem(
        EntityEditorContext&        editor_context,
        renderer::BaseGroup&        base_group,
        BaseGroupItem*              base_group_item);

  protected:
    ItemBase* create_item(renderer::ShaderGroup* shader_group) override;
};

//
// The node of one shader group. Beside what every entity item does, it lists the group's
// layers, "layer (shader)", each over the parameters of its shader as the shader query
// reads them: a compiled shader is found by name on the project's search paths, a layer
// given as source is compiled over <root>/shaders/stdosl.h. A parameter reads like its
// declaration, "[output] type name = value", with the layer's own value when it sets one,
// else the shader's default. A layer whose shader cannot be read lists no parameters (the
// query or the compiler logs why). The lists are read when the item is made; the layers
// are not edited here.
//

class ShaderGroupItem
  : public SingleModelEntityItem<renderer::ShaderGroup, renderer::BaseGroup, ShaderGroupCollectionItem>
{
  public:
    ShaderGroupItem(
        EntityEditorContext&        editor_context,
        renderer::ShaderGroup*      shader_group,
        renderer::BaseGroup&        base_group,
        ShaderGroupCollectionItem*  collection_item);
};

}   // namespace studio
}   // namespace lanterrow
