/*
 * Turns stored input definitions into the definitions of one particular form by giving each a
 * "value" entry. An update starts from an empty list, puts the name input first and then appends
 * the model's inputs in their stored order. The stored definitions are copied and never changed,
 * so the same factory can serve every rebuild of the form.
 */
#include "entityeditorformfactorybase.h"

using namespace foundation;

namespace lanterrow {
namespace studio {

const std::string EntityEditorFormFactoryBase::NameParameter = "__name";
const std::string EntityEditorFormFactoryBase::ModelParameter = "__model";

EntityEditorFormFactoryBase::EntityEditorFormFactoryBase(const std::string& entity_name)
  : m_name(entity_name)
{
}

// A name in the values wins over m_name: a factory made for "cube1" shows "cube1" at first, but
// still shows "cube2" when rebuilt from values whose name is "cube2".
void EntityEditorFormFactoryBase::add_name_input_metadata(
    const Dictionary&           values,
    InputMetadataCollection&    metadata) const
{
    Dictionary definition;
    definition.strings().insert("name", NameParameter.c_str());
    definition.strings().insert("label", "Name");
    definition.strings().insert("type", "text");
    definition.strings().insert("use", "required");
    definition.strings().insert(
        "value",
        values.strings().exist(NameParameter) ? values.strings().get(NameParameter) : m_name.c_str());
    definition.strings().insert("focus", "true");
    metadata.push_back(definition);
}

void EntityEditorFormFactoryBase::add_input_metadata(
    const DictionaryArray&      input_metadata,
    const Dictionary&           values,
    InputMetadataCollection&    metadata) const
{
    for (std::size_t i = 0; i < input_metadata.size(); ++i)
    {
        Dictionary definition = input_metadata[i];
        const std::string input_name = definition.get<std::string>("name");

        // Presence decides, not content: with a default of "1.0", a current value of "2.0" gives
        // "2.0", and a current value that is present but empty stays empty.
        const char* value =
            values.strings().exist(input_name) ? values.strings().get(input_name) :
            definition.strings().exist("default") ? definition.strings().get("default") :
            "";

        // Copied: the value may point into the definition being changed.
        definition.strings().insert("value", std::string(value).c_str());
        metadata.push_back(definition);
    }
}

SingleModelEntityEditorFormFactory::SingleModelEntityEditorFormFactory(
    const std::string&          entity_name,
    const DictionaryArray&      input_metadata)
  : EntityEditorFormFactoryBase(entity_name)
  , m_input_metadata(input_metadata)
{
}

void SingleModelEntityEditorFormFactory::update(const Dictionary& values, InputMetadataCollection& metadata) const
{
    // The caller may pass the list of the previous form; without this its inputs would appear
    // twice.
    metadata.clear();
    add_name_input_metadata(values, metadata);
    add_input_metadata(m_input_metadata, values, metadata);
}

}   // namespace studio
}   // namespace lanterrow
