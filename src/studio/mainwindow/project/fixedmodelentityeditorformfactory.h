/*
 * Describes an entity's form as a list of input definitions when its model is fixed at
 * construction. Each update() starts the list afresh, looks the model up in the registrar and adds
 * the entries in the order the form shows them. The values supply the current name and inputs, but
 * do not choose the model.
 */
#pragma once

#include "studio/mainwindow/project/entityeditorformfactorybase.h"

#include "foundation/utility/dictionary.h"

#include <string>

namespace lanterrow {
namespace studio {

//
// The form of one model of a kind with several: the name, a "Model" dropdown that
// offers only that model, then its inputs. The model of the values is ignored.
//

template <typename FactoryRegistrar>
class FixedModelEntityEditorFormFactory
  : public EntityEditorFormFactoryBase
{
  public:
    FixedModelEntityEditorFormFactory(
        const std::string&          entity_name,
        const FactoryRegistrar&     registrar,
        const std::string&          model)
      : EntityEditorFormFactoryBase(entity_name)
      , m_registrar(registrar)
      , m_model(model)
    {
    }

    void update(const foundation::Dictionary& values, InputMetadataCollection& metadata) const override
    {
        metadata.clear();
        add_name_input_metadata(values, metadata);

        // A model the registrar does not know gives a null factory: the form then has just the
        // name and the dropdown, labelled with the model's identifier.
        const auto* factory = m_registrar.lookup(m_model.c_str());
        const foundation::Dictionary model_metadata =
            factory != nullptr ? factory->get_model_metadata() : foundation::Dictionary();

        foundation::Dictionary items;
        // The key is the text shown and the value is the model's identifier, which also serves as
        // the key when the metadata has no label.
        items.strings().insert(
            model_metadata.strings().exist("label") ? model_metadata.strings().get("label") : m_model.c_str(),
            m_model.c_str());

        foundation::Dictionary definition;
        definition.strings().insert("name", ModelParameter.c_str());
        definition.strings().insert("label", "Model");
        definition.strings().insert("type", "enumeration");
        definition.dictionaries().insert("items", items);
        definition.strings().insert("use", "required");
        definition.strings().insert("value", m_model.c_str());
        definition.strings().insert("on_change", "rebuild_form");
        metadata.push_back(definition);

        if (factory != nullptr)
            add_input_metadata(factory->get_input_metadata(), values, metadata);
    }

  private:
    // Held by reference, so the registrar must outlive this factory.
    const FactoryRegistrar&     m_registrar;
    const std::string           m_model;
};

}   // namespace studio
}   // namespace lanterrow
