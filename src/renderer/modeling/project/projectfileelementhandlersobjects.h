/*
 * Turns object and instance elements into entities that an enclosing handler collects once the
 * child element has ended. Between the start and end tags, a handler keeps what it has read in its
 * members. Instances leave through take_entity(), while objects leave through insert_into(),
 * because one element can yield several of them. Material assignments have no entity of their own
 * and are written into a pair of dictionaries through assign().
 */
#pragma once

#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/projectfileelementhandlerbase.h"
#include "renderer/modeling/project/projectfileelementhandlerstransforms.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <string>

namespace renderer { class ExpansionBudget; }

//
// The handlers of <object>, <object_instance> with its <assign_material>, and
// <assembly_instance>.
//

namespace renderer {
namespace project_file {

class ObjectElementHandler
  : public NamedParametrizedElementHandler
{
  public:
    explicit ObjectElementHandler(ParseContext& context)
      : NamedParametrizedElementHandler(context, "object")
    {
    }

    ~ObjectElementHandler() override;

    void end_element() override;

    // Moves every object into the container, checking each name.
    void insert_into(ObjectContainer& container);

  private:
    // An array, so that one element can yield more than one object; insert_into() empties it into
    // the assembly's container.
    ObjectArray m_objects;

    // False, after reporting the refusal, when the budget refuses the objects' geometry.
    bool charge_objects(ExpansionBudget& budget);

    void release_objects();
};

class AssignMaterialElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    void start_element(const xercesc::Attributes& attrs) override;

    // Const, so the strings read from the element stay as they are; the results go into the
    // caller's two dictionaries, one per side.
    void assign(foundation::StringDictionary& front, foundation::StringDictionary& back) const;

  private:
    std::string m_slot;
    std::string m_side;
    std::string m_material;
};

class ObjectInstanceElementHandler
  : public NamedPlacedElementHandler
{
  public:
    explicit ObjectInstanceElementHandler(ParseContext& context)
      : NamedPlacedElementHandler(context, "object instance")
    {
    }

    void start_element(const xercesc::Attributes& attrs) override;
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
    void end_element() override;

    // Passes ownership to the caller and leaves m_instance null, so a second call returns an empty
    // pointer.
    foundation::auto_release_ptr<ObjectInstance> take_entity()
    {
        return foundation::auto_release_ptr<ObjectInstance>(m_instance.release());
    }

  private:
    std::string                                     m_object;
    // Kept apart by side, to match the two dictionaries that
    // AssignMaterialElementHandler::assign() fills.
    foundation::StringDictionary                    m_front_materials;
    foundation::StringDictionary                    m_back_materials;
    foundation::auto_release_ptr<ObjectInstance>    m_instance;
};

class AssemblyInstanceElementHandler
  : public NamedPlacedElementHandler
{
  public:
    explicit AssemblyInstanceElementHandler(ParseContext& context)
      : NamedPlacedElementHandler(context, "assembly instance")
    {
    }

    void start_element(const xercesc::Attributes& attrs) override;
    void end_element() override;

    // Passes ownership on in the same way as for object instances. The pointer is empty if no
    // instance was created, so the receiver must allow for that.
    foundation::auto_release_ptr<AssemblyInstance> take_entity()
    {
        return foundation::auto_release_ptr<AssemblyInstance>(m_instance.release());
    }

  private:
    std::string                                     m_assembly;
    foundation::auto_release_ptr<AssemblyInstance>  m_instance;
};

}   // namespace project_file
}   // namespace renderer
