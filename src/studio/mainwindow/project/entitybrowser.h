#pragma once

#include "studio/mainwindow/project/entityeditor.h"

#include "foundation/utility/dictionary.h"

#include <string>

namespace renderer { class Assembly; }
namespace renderer { class BaseGroup; }
namespace renderer { class Frame; }
namespace renderer { class Scene; }

namespace lanterrow {
namespace studio {

//
// The entities that an input of a form may name, for the place where the edited
// entity lives: each name maps to itself, sorted. An assembly also lists what its
// enclosing assemblies and the scene list. The browsers read the project's
// containers while the form is open. GUI thread only.
//

template <typename Entity>
class EntityBrowser;

template <>
class EntityBrowser<renderer::BaseGroup>
  : public EntityEditor::IEntityBrowser
{
  public:
    explicit EntityBrowser(const renderer::BaseGroup& base_group);

    foundation::StringDictionary get_entities(const std::string& type) const override;

  private:
    const renderer::BaseGroup& m_base_group;
};

template <>
class EntityBrowser<renderer::Scene>
  : public EntityBrowser<renderer::BaseGroup>
{
  public:
    explicit EntityBrowser(const renderer::Scene& scene);

    foundation::StringDictionary get_entities(const std::string& type) const override;

  private:
    const renderer::Scene& m_scene;
};

template <>
class EntityBrowser<renderer::Assembly>
  : public EntityBrowser<renderer::BaseGroup>
{
  public:
    explicit EntityBrowser(const renderer::Assembly& assembly);

    foundation::StringDictionary get_entities(const std::string& type) const override;

  private:
    const renderer::Assembly& m_assembly;
};

template <>
class EntityBrowser<renderer::Frame>
  : public EntityEditor::IEntityBrowser
{
  public:
    explicit EntityBrowser(const renderer::Frame& frame);

    foundation::StringDictionary get_entities(const std::string& type) const override;

  private:
    const renderer::Frame& m_frame;
};

}   // namespace studio
}   // namespace lanterrow
