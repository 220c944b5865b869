/*
 * Supplies the input definitions and current values for the entity kinds with a single model, one
 * overload per kind, chosen at compile time by the argument type. The definitions come from the
 * kind's factory and the values mostly from the entity's parameters, with colours adding what they
 * hold elsewhere.
 */
#include "entityitem.h"

#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/textureinstance.h"

using namespace foundation;

namespace lanterrow {
namespace studio {

void EntityItemBaseSlots::slot_edit_accepted(Dictionary)
{
}

// The pointer only selects the overload and is never read, so null is a valid argument.
DictionaryArray get_single_model_input_metadata(const renderer::ColorEntity*)
{
    return renderer::ColorEntityFactory::get_input_metadata();
}

DictionaryArray get_single_model_input_metadata(const renderer::ShaderGroup*)
{
    return renderer::ShaderGroupFactory::get_input_metadata();
}

DictionaryArray get_single_model_input_metadata(const renderer::Environment*)
{
    return renderer::EnvironmentFactory::get_input_metadata();
}

DictionaryArray get_single_model_input_metadata(const renderer::ObjectInstance*)
{
    return renderer::ObjectInstanceFactory::get_input_metadata();
}

DictionaryArray get_single_model_input_metadata(const renderer::TextureInstance*)
{
    return renderer::TextureInstanceFactory::get_input_metadata();
}

Dictionary get_single_model_entity_values(const renderer::ColorEntity& entity)
{
    // Works on a copy, so adding the colour and the alpha leaves the entity's own parameters as
    // they were.
    Dictionary values = entity.get_parameters();
    values.strings().insert("color", to_string(entity.get_values()).c_str());
    values.strings().insert("alpha", to_string(entity.get_alpha()).c_str());
    return values;
}

Dictionary get_single_model_entity_values(const renderer::ShaderGroup&)
{
    // With no values, the form shows each input's default, and the name given to the form factory.
    return Dictionary();
}

Dictionary get_single_model_entity_values(const renderer::Environment& entity)
{
    return entity.get_parameters();
}

Dictionary get_single_model_entity_values(const renderer::ObjectInstance& entity)
{
    return entity.get_parameters();
}

Dictionary get_single_model_entity_values(const renderer::TextureInstance& entity)
{
    return entity.get_parameters();
}

}   // namespace studio
}   // namespace lanterrow
