#pragma once

#include "studio/mainwindow/project/entityeditor.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <string>

namespace lanterrow {
namespace studio {

//
// The building blocks of the entity forms: the name input and the inputs of a model,
// each filled from the current values, else from its default. The form values carry
// the entity's name under NameParameter and its model under ModelParameter.
//

class EntityEditorFormFactoryBase
  : public EntityEditor::IFormFactory
{
  public:
    static const std::string NameParameter;     // "__name"
    static const std::string ModelParameter;    // "__model"

    // The entity's name when the form opens: its current or its suggested name.
    explicit EntityEditorFormFactoryBase(const std::string& entity_name);

  protected:
    const std::string m_name;

    void add_name_input_metadata(
        const foundation::Dictionary&   values,
        InputMetadataCollection&        metadata) const;

    void add_input_metadata(
        const foundation::DictionaryArray&  input_metadata,
        const foundation::Dictionary&       values,
        InputMetadataCollection&            metadata) const;
};

// The name input followed by a fixed list of inputs.
class SingleModelEntityEditorFormFactory
  : public EntityEditorFormFactoryBase
{
  public:
    SingleModelEntityEditorFormFactory(
        const std::string&                  entity_name,
        const foundation::DictionaryArray&  input_metadata);

    void update(const foundation::Dictionary& values, InputMetadataCollection& metadata) const override;

  private:
    const foundation::DictionaryArray m_input_metadata;
};

}   // namespace studio
}   // namespace lanterrow
