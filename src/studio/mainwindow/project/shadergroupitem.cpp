/*
 * Builds the tree nodes for a base group's shader groups, down to the single shader parameter. The
 * collection item makes one ShaderGroupItem per group, and that item's constructor does the rest:
 * it walks the layers, opens each one's shader through open_shader() and turns each parameter
 * reported by the query into a line of text with parameter_title(). One query and at most one
 * compiler serve all layers of a group.
 */
#include "shadergroupitem.h"

#include "studio/mainwindow/project/entityeditorcontext.h"

#include "shared/application/application.h"

#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shaderparam.h"
#include "renderer/modeling/shadergroup/shaderquery.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <boost/filesystem/path.hpp>

#include <string>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Opens the layer's shader in the query; false when it cannot be read. Without a
    // compiler a source layer cannot be read.
    bool open_shader(ShaderQuery& query, const Shader& shader, const ShaderCompiler* compiler)
    {
        // No source code means a compiled shader, which the query looks up by name. Otherwise the
        // source is compiled into a local buffer and the query opens that bytecode; a failed
        // compilation stops before the query is touched.
        if (shader.get_source_code() == nullptr)
            return query.open(shader.get_shader());

        APIString code;
        return
            compiler != nullptr &&
            compiler->compile_buffer(shader.get_source_code(), code) &&
            query.open_bytecode(code.c_str());
    }

    // "[output] [closure] type name[ = value]"; a value the layer sets is written
    // without the type keyword that starts its text.
    QString parameter_title(const Dictionary& info, const Shader& shader)
    {
        const std::string name = info.strings().get("name");

        std::string title;
        if (info.get<bool>("isoutput"))
            title += "output ";
        if (info.get<bool>("isclosure"))
            title += "closure ";
        title += info.strings().get("type");
        title += ' ' + name;

        std::string value;
        if (const ShaderParam* param = shader.shader_params().get_by_name(name.c_str()))
        {
            // The text starts with a type keyword, and what follows the first space up to the last
            // non-blank is the value: "float 0.5 " has its first space at 5 and its last non-blank
            // at 8, giving "0.5". Text with no value after the keyword leaves the value empty, and
            // the shader's default is not used in its place.
            const std::string text = param->get_value_as_string();
            const std::size_t end = text.find_last_not_of(' ');
            const std::size_t begin = text.find(' ');
            if (begin != std::string::npos && end != std::string::npos && end > begin)
                value = text.substr(begin + 1, end - begin);
        }
        else if (info.strings().exist("default"))
            value = info.strings().get("default");

        if (!value.empty())
            title += " = " + value;

        return QString::fromStdString(title);
    }
}

ShaderGroupCollectionItem::ShaderGroupCollectionItem(
    EntityEditorContext&    editor_context,
    BaseGroup&              base_group,
    BaseGroupItem*          base_group_item)
  : SingleModelCollectionItem<ShaderGroup, BaseGroup, BaseGroupItem>(
        editor_context, new_guid(), "Shader Groups", base_group, base_group_item)
{
    // Runs in this constructor's body, where the create_item() override is already in effect; a
    // base class constructor could not dispatch to it.
    add_items(base_group.shader_groups());
}

ItemBase* ShaderGroupCollectionItem::create_item(ShaderGroup* shader_group)
{
    return new ShaderGroupItem(m_editor_context, shader_group, m_parent, this);
}

ShaderGroupItem::ShaderGroupItem(
    EntityEditorContext&        editor_context,
    ShaderGroup*                shader_group,
    BaseGroup&                  base_group,
    ShaderGroupCollectionItem*  collection_item)
  : SingleModelEntityItem<ShaderGroup, BaseGroup, ShaderGroupCollectionItem>(
        editor_context, shader_group, base_group, collection_item)
{
    auto_release_ptr<ShaderQuery> query = ShaderQueryFactory::create(m_editor_context.m_project.search_paths());

    const char* root = shared::Application::get_root_path();
    auto_release_ptr<ShaderCompiler> compiler;
    // Without a root path there is no standard header to compile against, so the compiler stays
    // null and layers given as source list no parameters.
    if (root != nullptr)
    {
        compiler = ShaderCompilerFactory::create((boost::filesystem::path(root) / "shaders" / "stdosl.h").string().c_str());
        // Lets layer source include headers found on the project's search paths.
        compiler->add_include_paths(m_editor_context.m_project.search_paths());
    }

    for (const Shader& shader : shader_group->shaders())
    {
        ItemBase* layer_item =
            new ItemBase(
                m_editor_context,
                Shader::get_class_uid(),
                QString("%1 (%2)").arg(QString::fromUtf8(shader.get_layer()), QString::fromUtf8(shader.get_shader())));
        layer_item->set_allow_edition(false);
        layer_item->set_allow_deletion(false);
        addChild(layer_item);

        // The layer's node is already in the tree, so a layer that cannot be read still shows,
        // only without children.
        if (!open_shader(*query, shader, compiler.get()))
            continue;

        for (std::size_t i = 0, e = query->get_param_count(); i < e; ++i)
        {
            ItemBase* param_item =
                new ItemBase(m_editor_context, ShaderParam::get_class_uid(), parameter_title(query->get_param_info(i), shader));
            param_item->set_allow_edition(false);
            param_item->set_allow_deletion(false);
            layer_item->addChild(param_item);
        }
    }
}

}   // namespace studio
}   // namespace lanterrow
