/*
 * Turns the type string of a form input into the names it may pick, by reading the matching
 * container of the scope and mapping each name to itself. The scene and assembly browsers test
 * their own types first and fall back to the base group; an assembly then merges in what its
 * parent answers to the same question. Nothing is cached, so each call sees the containers as they
 * are at that moment. A type that no branch knows gives an empty dictionary, not an error.
 */
#include "entitybrowser.h"

#include "studio/mainwindow/project/entitytraits.h"

#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    template <typename Container>
    void insert_names(const Container& container, StringDictionary& names)
    {
        for (const auto& entity : container)
            names.insert(entity.get_name(), entity.get_name());
    }

    template <typename Container>
    StringDictionary get_names(const Container& container)
    {
        StringDictionary names;
        insert_names(container, names);
        return names;
    }

    // A name found on both sides ends up once. As key and value are the same text here, it doesn't
    // matter which side wins.
    void merge_dictionary(StringDictionary& dest, const StringDictionary& other)
    {
        for (const auto& entry : other)
            dest.insert(entry.key(), entry.value());
    }

    // The walk starts at the entity itself and follows the parents; it gives null for a null
    // entity or when the chain ends without a scene.
    const Scene* find_scene(const Entity* entity)
    {
        for (; entity != nullptr; entity = entity->get_parent())
        {
            if (const Scene* scene = dynamic_cast<const Scene*>(entity))
                return scene;
        }

        return nullptr;
    }
}

EntityBrowser<BaseGroup>::EntityBrowser(const BaseGroup& base_group)
  : m_base_group(base_group)
{
}

StringDictionary EntityBrowser<BaseGroup>::get_entities(const std::string& type) const
{
    if (type == "color")
        return get_names(m_base_group.colors());
    if (type == "texture_instance")
        return get_names(m_base_group.texture_instances());
    return StringDictionary();
}

EntityBrowser<Scene>::EntityBrowser(const Scene& scene)
  : EntityBrowser<BaseGroup>(scene)
  , m_scene(scene)
{
}

StringDictionary EntityBrowser<Scene>::get_entities(const std::string& type) const
{
    if (type == "camera")
        return get_names(m_scene.cameras());
    if (type == "environment_edf")
        return get_names(m_scene.environment_edfs());
    if (type == "environment_shader")
        return get_names(m_scene.environment_shaders());
    return EntityBrowser<BaseGroup>::get_entities(type);
}

EntityBrowser<Assembly>::EntityBrowser(const Assembly& assembly)
  : EntityBrowser<BaseGroup>(assembly)
  , m_assembly(assembly)
{
}

StringDictionary EntityBrowser<Assembly>::get_entities(const std::string& type) const
{
    StringDictionary result;

    if (type == "bsdf")
        result = get_names(m_assembly.bsdfs());
    else if (type == "bssrdf")
        result = get_names(m_assembly.bssrdfs());
    else if (type == "edf")
        result = get_names(m_assembly.edfs());
    else if (type == "material")
        result = get_names(m_assembly.materials());
    else if (type == "surface_shader")
        result = get_names(m_assembly.surface_shaders());
    else if (type == "environment_edf" || type == "environment_shader")
    {
        // Without a scene above the assembly, the result simply stays empty.
        if (const Scene* scene = find_scene(&m_assembly))
            result = EntityBrowser<Scene>(*scene).get_entities(type);
    }
    else if (type == "volume")
        result = get_names(m_assembly.volumes());
    else if (type == "shader_group")
        result = get_names(m_assembly.shader_groups());
    else result = EntityBrowser<BaseGroup>::get_entities(type);

    // The recursion climbs one level per call and stops at the scene or at a null parent, for
    // which both casts give null. For an assembly inside another one, "color" collects the colors
    // of both assemblies and of the scene, while "material" gains nothing from the scene, whose
    // browser has no such branch.
    const Entity* parent = m_assembly.get_parent();
    if (const Assembly* parent_assembly = dynamic_cast<const Assembly*>(parent))
        merge_dictionary(result, EntityBrowser<Assembly>(*parent_assembly).get_entities(type));
    else if (const Scene* parent_scene = dynamic_cast<const Scene*>(parent))
        merge_dictionary(result, EntityBrowser<Scene>(*parent_scene).get_entities(type));

    return result;
}

EntityBrowser<Frame>::EntityBrowser(const Frame& frame)
  : m_frame(frame)
{
}

StringDictionary EntityBrowser<Frame>::get_entities(const std::string& type) const
{
    if (type == "aov")
        return get_names(m_frame.aovs());
    if (type == "post_processing_stage")
        return get_names(m_frame.post_processing_stages());
    return StringDictionary();
}

}   // namespace studio
}   // namespace lanterrow
