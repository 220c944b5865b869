/*
 * Builds the objects, object instances and assembly instances of a project file. Their handlers
 * create entities in end_element, once the child elements have delivered parameters, transforms
 * and material assignments. One object element may yield several objects, which its handler owns
 * as raw pointers until insert_into moves them into a container; those left over are released with
 * the handler. When there is an expansion budget, the objects are charged to it first, and a
 * refusal drops them all.
 */
#include "renderer/modeling/project/projectfileelementhandlersobjects.h"

#include "renderer/modeling/input/parameterchecker.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/expansionbudget.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/searchpaths.h"

#include <set>
#include <string>

using namespace foundation;

namespace renderer {
namespace project_file {

//
// <object>.
//

ObjectElementHandler::~ObjectElementHandler()
{
    release_objects();
}

void ObjectElementHandler::end_element()
{
    // Takes this object's name off m_entity_names. insert_checked later appends the name itself,
    // so a duplicate "chair" inside "scene" and "room" is reported as /scene/room/chair, with
    // chair named once.
    NamedParametrizedElementHandler::end_element();

    const IObjectFactory* factory = project().get_factory_registrar<Object>().lookup(m_model.c_str());
    if (factory == nullptr)
    {
        signal_invalid_model(get_model_names(project().get_factory_registrar<Object>()));
        return;
    }

    const bool omit_loading_assets = (m_context.m_options & ProjectFileReader::OmitReadingMeshFiles) != 0;

    // A refused charge has been reported: nothing more is loaded.
    ExpansionBudget* budget = m_context.m_expansion_budget;
    if (budget != nullptr && budget->is_exhausted())
        return;

    try
    {
        // The factory has logged why it failed; this names the place in the project file.
        if (!factory->create(m_name.c_str(), m_params, project().search_paths(), omit_loading_assets, m_objects))
            signal_entity_error("the object could not be created.");
        else if (budget != nullptr && !charge_objects(*budget))
            release_objects();
        else if (m_objects.empty())
        {
            // Parameters that the model does not read are the likely cause.
            const std::vector<std::string> unknown = find_unknown_parameters(m_params, factory->get_input_metadata());
            // With unknown parameters "a" and "b" the message ends in: from these parameters; it
            // does not read a, b. The joined string is a temporary that lives until the call is
            // over, so its c_str() stays valid for the formatting.
            signal_entity_error(
                format_message(
                    "model \"%s\" made no object from these parameters%s.",
                    m_model.c_str(),
                    unknown.empty() ? "" : ("; it does not read " + join(unknown, ", ")).c_str()));
        }
    }
    catch (const ExceptionDictionaryKeyNotFound& e)
    {
        // Objects made before the exception must not reach insert_into.
        release_objects();
        signal_entity_error(describe_missing_parameter(e.get_string(), m_params));
    }
    catch (const ExceptionUnknownEntity& e)
    {
        release_objects();
        signal_entity_error(format_message("unknown entity \"%s\".", e.get_string()));
    }
    catch (const Exception& e)
    {
        release_objects();
        signal_entity_error(e.what());
    }
}

// Returns false after reporting a refused charge. An empty list passes, which lets the caller go
// on to its message about no object being made.
bool ObjectElementHandler::charge_objects(ExpansionBudget& budget)
{
    // The objects made from one file share it: their geometry is a copy when an earlier
    // element read the file.
    StringArray names;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        m_objects[i]->collect_asset_paths(names);

    // A set of qualified paths, so that two objects made from one file ask the budget about it
    // once, not twice.
    std::set<std::string> paths;
    for (std::size_t i = 0; i < names.size(); ++i)
        paths.insert(project().search_paths().qualify(names[i]).c_str());

    // read_again stands left of the || so that it runs for every path; the other way round, the
    // first true would skip the rest. One file read before marks all the objects as copies.
    bool copied = false;
    for (const std::string& path : paths)
        copied = budget.read_again(path.c_str()) || copied;

    for (std::size_t i = 0; i < m_objects.size(); ++i)
    {
        std::string refusal;
        if (!budget.charge_geometry(ExpansionBudget::get_geometry_size(*m_objects[i]), copied, refusal))
        {
            signal_entity_error(refusal + ".");
            return false;
        }
    }

    return true;
}

// Each slot is nulled as soon as the smart pointer owns its object, so release_objects cannot
// release it a second time. A duplicate is reported and released instead of inserted.
void ObjectElementHandler::insert_into(ObjectContainer& container)
{
    for (std::size_t i = 0; i < m_objects.size(); ++i)
    {
        auto_release_ptr<Object> object(m_objects[i]);
        m_objects[i] = nullptr;
        insert_checked(m_context, m_line, container, object);
    }

    m_objects.clear();
}

// May be called repeatedly: the list is empty afterwards.
void ObjectElementHandler::release_objects()
{
    for (std::size_t i = 0; i < m_objects.size(); ++i)
    {
        if (m_objects[i] != nullptr)
            m_objects[i]->release();
    }

    m_objects.clear();
}

//
// <object_instance> and <assign_material>.
//

void AssignMaterialElementHandler::start_element(const xercesc::Attributes& attrs)
{
    m_slot = get_value(attrs, "slot");
    m_side = get_value(attrs, "side", "front");
    m_material = get_value(attrs, "material");

    if (m_side != "front" && m_side != "back" && m_side != "both")
    {
        signal_element_error(
            format_message(
                "while assigning material: side must be \"front\", \"back\" or \"both\", got \"%s\".",
                m_side.c_str()));
        // The error is counted, but the assignment goes on with a side that assign understands.
        m_side = "front";
    }
}

// Testing for the opposite side lets "both" pass the two tests: "front" fills only the first
// dictionary, "back" only the second.
void AssignMaterialElementHandler::assign(StringDictionary& front, StringDictionary& back) const
{
    if (m_side != "back")
        front.insert(m_slot.c_str(), m_material.c_str());

    if (m_side != "front")
        back.insert(m_slot.c_str(), m_material.c_str());
}

void ObjectInstanceElementHandler::start_element(const xercesc::Attributes& attrs)
{
    NamedPlacedElementHandler::start_element(attrs);
    m_object = get_value(attrs, "object");
    m_front_materials.clear();
    m_back_materials.clear();
}

void ObjectInstanceElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    if (element == ElementAssignMaterial)
        static_cast<AssignMaterialElementHandler*>(handler)->assign(m_front_materials, m_back_materials);
    else NamedPlacedElementHandler::end_child_element(element, handler);
}

void ObjectInstanceElementHandler::end_element()
{
    NamedPlacedElementHandler::end_element();

    // Takes a single transform, unlike an assembly instance. The object is passed by name and not
    // looked up here.
    m_instance =
        ObjectInstanceFactory::create(
            m_name.c_str(),
            m_params,
            m_object.c_str(),
            get_earliest_transform(),
            m_front_materials,
            m_back_materials);
}

//
// <assembly_instance>.
//

void AssemblyInstanceElementHandler::start_element(const xercesc::Attributes& attrs)
{
    NamedPlacedElementHandler::start_element(attrs);
    m_assembly = get_value(attrs, "assembly");
}

void AssemblyInstanceElementHandler::end_element()
{
    NamedPlacedElementHandler::end_element();

    m_instance = AssemblyInstanceFactory::create(m_name.c_str(), m_params, m_assembly.c_str());
    // The whole sequence is written into the instance, which therefore has to exist first.
    set_transform_sequence(m_transforms, m_instance->transform_sequence());
}

}   // namespace project_file
}   // namespace renderer
