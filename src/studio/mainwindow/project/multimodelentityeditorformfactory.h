/*
 * Builds the metadata of an entity form whose inputs depend on a chosen model. Each update starts
 * from nothing: it adds the name, then the model dropdown, whose builder also returns the model in
 * effect, and that model decides which inputs follow. A change in the dropdown asks for the form
 * to be rebuilt, which brings the new model's inputs in.
 */
#pragma once

#include "studio/mainwindow/project/entityeditorformfactorybase.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"

#include <string>

namespace lanterrow {
namespace studio {

//
// The form of a kind with several models: the name, a "Model" dropdown over the
// registrar's models (rebuilding the form when it changes), then the inputs of the
// chosen model. A model the registrar does not know shows no further input.
//

template <typename FactoryRegistrar>
class MultiModelEntityEditorFormFactory
  : public EntityEditorFormFactoryBase
{
  public:
    MultiModelEntityEditorFormFactory(const std::string& entity_name, const FactoryRegistrar& registrar)
      : EntityEditorFormFactoryBase(entity_name)
      , m_registrar(registrar)
    {
    }

    void update(const foundation::Dictionary& values, InputMetadataCollection& metadata) const override
    {
        metadata.clear();
        add_name_input_metadata(values, metadata);

        const std::string model = add_model_widget_definition(values, metadata);

        // The model is empty when the values name none and the registrar has no factories; the
        // form then ends after the dropdown.
        if (!model.empty())
        {
            if (const auto* factory = m_registrar.lookup(model.c_str()))
                add_input_metadata(factory->get_input_metadata(), values, metadata);
        }
    }

    // Picks the model in three steps: the one in the values, else the one flagged as default, else
    // the first registered. With models a, b (flagged) and c, values without a model give b, and
    // values naming c give c.
    std::string add_model_widget_definition(
        const foundation::Dictionary&   values,
        InputMetadataCollection&        metadata) const
    {
        const auto factories = m_registrar.get_factories();

        foundation::Dictionary items;
        std::string default_model;

        for (std::size_t i = 0; i < factories.size(); ++i)
        {
            // The label is the key and the name the value, so the dropdown can show the one and
            // store the other.
            const foundation::Dictionary model_metadata = factories[i]->get_model_metadata();
            items.strings().insert(
                model_metadata.get<std::string>("label").c_str(),
                model_metadata.get<std::string>("name").c_str());

            // The loop goes on after a match, so the last flagged model wins if there are several.
            if (model_metadata.strings().exist("default_model") &&
                foundation::from_string<bool>(model_metadata.strings().get("default_model")))
                default_model = model_metadata.get<std::string>("name");
        }

        if (default_model.empty() && factories.size() > 0)
            default_model = factories[0]->get_model();

        // A model from the values is taken unchecked; update copes with an unknown one by testing
        // the result of the lookup.
        const std::string model =
            values.strings().exist(ModelParameter)
                ? values.get<std::string>(ModelParameter.c_str())
                : default_model;

        foundation::Dictionary definition;
        definition.strings().insert("name", ModelParameter.c_str());
        definition.strings().insert("label", "Model");
        definition.strings().insert("type", "enumeration");
        definition.dictionaries().insert("items", items);
        definition.strings().insert("use", "required");
        definition.strings().insert("value", model.c_str());
        definition.strings().insert("on_change", "rebuild_form");
        metadata.push_back(definition);

        return model;
    }

  private:
    // Held by reference, so the registrar must outlive this factory.
    const FactoryRegistrar& m_registrar;
};

}   // namespace studio
}   // namespace lanterrow
