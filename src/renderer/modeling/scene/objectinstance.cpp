/*
 * Ties a named object to a transform and to named materials, and turns those names into pointers
 * before rendering. The constructor stores the names and parses the render controls. The bind
 * methods then look the names up one scope at a time, filling entries that are still null, and the
 * check methods report what is left. Binding and get_material_name() both go through
 * mapped_material_name(), so they agree on which material a slot takes. Frame begin derives flags
 * from the bound state, so binding has to come first.
 */
#include "renderer/modeling/scene/objectinstance.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/matrix.h"
#include "foundation/utility/api/apiarrayimpl.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <OpenImageIO/ustring.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace foundation;

namespace foundation
{
    template class APIArray<const renderer::Material*>;
}

namespace renderer
{

namespace
{
    // Shared by all object instances: the constructor hands it to Entity and get_class_uid()
    // returns it.
    const UniqueID g_class_uid = new_guid();

    // The order must match the RayBiasMethod enumeration, because the constructor casts an index
    // into this list to that type.
    const std::vector<std::string> RayBiasMethods =
    {
        "none",
        "normal",
        "incoming_direction",
        "outgoing_direction"
    };

    // The name of the material that the mappings give to the slot of that index: the
    // slot name's mapping, or, for an object without slots, the mapping of the first
    // slot name in ascending order. Null when there is none.
    const char* mapped_material_name(
        const StringDictionary& mappings,
        const Object&           object,
        const std::size_t       slot_index)
    {
        if (object.get_material_slot_count() > 0)
        {
            // The index must be below the object's slot count; nothing here checks it.
            const char* slot_name = object.get_material_slot(slot_index);
            // Testing for the key first makes a slot without a mapping yield null instead of
            // looking up a missing key.
            return mappings.exist(slot_name) ? mappings.get(slot_name) : nullptr;
        }

        // The index plays no part here. With mappings a -> red and b -> blue, an object without
        // slots gets red.
        return mappings.empty() ? nullptr : mappings.begin().value();
    }

    // Entries that an inner scope bound stay.
    void bind_side(
        const StringDictionary& mappings,
        const Object&           object,
        const MaterialContainer& materials,
        MaterialArray&          side_materials)
    {
        // The array was sized by unbind_materials(), so an object without slots still gets one
        // pass, with index 0.
        for (std::size_t i = 0, e = side_materials.size(); i < e; ++i)
        {
            if (side_materials[i] != nullptr)
                continue;

            // A name that this scope does not know leaves the entry null, which lets the next
            // scope outwards try it.
            if (const char* material_name = mapped_material_name(mappings, object, i))
                side_materials[i] = materials.get_by_name(material_name);
        }
    }

    // Throws for the first entry that is still null although a mapping names a material for it.
    // Run it after the last scope was bound; earlier, a name defined further out would be reported
    // as unknown.
    void check_side(
        const StringDictionary& mappings,
        const Object&           object,
        const MaterialArray&    side_materials,
        const Entity*           context)
    {
        for (std::size_t i = 0, e = side_materials.size(); i < e; ++i)
        {
            if (side_materials[i] != nullptr)
                continue;

            // A slot without a mapping is no error.
            if (const char* material_name = mapped_material_name(mappings, object, i))
                throw ExceptionUnknownEntity(material_name, context);
        }
    }

    // Warns once per slot name of the mappings that the object does not have; an object
    // without slots takes any name. The names of the other side's mappings, when given,
    // were warned about already.
    void warn_about_unknown_slots(
        const StringDictionary& mappings,
        const Object&           object,
        const Entity*           instance,
        const StringDictionary* warned)
    {
        const std::size_t slot_count = object.get_material_slot_count();
        if (slot_count == 0)
            return;

        // Held as std::string so that std::find compares characters; comparing the raw pointers
        // would compare addresses.
        std::vector<std::string> slots;
        for (std::size_t i = 0; i < slot_count; ++i)
            slots.emplace_back(object.get_material_slot(i));

        for (const auto& mapping : mappings)
        {
            // A name mapped on both sides is reported with the front mappings and skipped when the
            // back mappings come.
            if (std::find(slots.begin(), slots.end(), mapping.key()) != slots.end() ||
                (warned != nullptr && warned->exist(mapping.key())))
                continue;

            // An empty result means that no slot name is close enough to suggest; the message then
            // lists the slots, as in: its slots: "body", "rim".
            const std::string closest = find_closest(mapping.key(), slots);

            // The strings built in the arguments are temporaries, so their c_str() pointers are
            // good for this logging expression and no longer.
            LOG_WARNING(
                global_logger(),
                "object instance \"%s\": material \"%s\" is assigned to slot \"%s\", which object \"%s\" "
                "does not have (%s); the assignment is ignored.",
                instance->get_path().c_str(),
                mapping.value(),
                mapping.key(),
                object.get_name(),
                closest.empty()
                    ? ("its slots: \"" + join(slots, "\", \"") + "\"").c_str()
                    : ("did you mean \"" + closest + "\"?").c_str());
        }
    }

    bool uses_alpha_mapping(const Material& material)
    {
        // A material need not have an OSL surface, hence the null test before its closures are
        // queried.
        const ShaderGroup* osl_surface = material.get_uncached_osl_surface();

        if (osl_surface != nullptr && osl_surface->has_transparent_closures())
            return true;

        // An alpha map that is opaque everywhere has no effect on visibility, so it does not count
        // as alpha mapping.
        return material.has_alpha_map() && !material.has_opaque_uniform_alpha_map();
    }

    // Whether some non-null material of the array passes the test, in index order.
    template <typename Test>
    bool any_material(const MaterialArray& materials, const Test& test)
    {
        for (std::size_t i = 0, e = materials.size(); i < e; ++i)
        {
            // Null entries are legal, since a slot may have no material. An empty array gives
            // false.
            if (materials[i] != nullptr && test(*materials[i]))
                return true;
        }

        return false;
    }
}

bool has_emitting_materials(const MaterialArray& materials)
{
    return any_material(materials, [](const Material& material) { return material.has_emission(); });
}

bool uses_alpha_mapping(const MaterialArray& materials)
{
    // The argument type selects the single-material overload above, so this does not call itself.
    return any_material(materials, [](const Material& material) { return uses_alpha_mapping(material); });
}

bool has_participating_media(const MaterialArray& materials)
{
    return any_material(materials, [](const Material& material) { return material.get_uncached_volume() != nullptr; });
}

bool uses_alpha_mapping(const Object& object)
{
    return object.has_alpha_map() && !object.has_opaque_uniform_alpha_map();
}


//
// ObjectInstance class implementation.
//

struct ObjectInstance::Impl
{
    // Kept as a name so that the instance can be created before the object exists; binding
    // resolves it.
    std::string         m_object_name;
    // Both dictionaries go from slot name to material name.
    StringDictionary    m_front_material_mappings;
    StringDictionary    m_back_material_mappings;
    // An interned string: two of them compare by pointer, which keeps is_in_same_sss_set() cheap.
    OIIO::ustring       m_sss_set_id;

    // Gives write access without touching the version; methods that edit through it must call
    // bump_version_id() themselves.
    StringDictionary& mappings(const Side side)
    {
        return side == FrontSide ? m_front_material_mappings : m_back_material_mappings;
    }
};

UniqueID ObjectInstance::get_class_uid()
{
    return g_class_uid;
}

ObjectInstance::ObjectInstance(
    const char*             name,
    const ParamArray&       params,
    const char*             object_name,
    const Transformd&       transform,
    const StringDictionary& front_material_mappings,
    const StringDictionary& back_material_mappings)
  : Entity(g_class_uid, params)
  , impl(new Impl())
  , m_transform_swaps_handedness(false)
  , m_has_no_alpha_map(false)
  , m_transform(transform)
  , m_object(nullptr)
  , m_material_slot_count(0)
  , m_front_material_slots(nullptr)
  , m_back_material_slots(nullptr)
{
    // Computed once, as the class offers no way to change the transform after construction.
    m_transform_is_identity = transform.is_identity();
    impl->m_object_name = object_name;
    impl->m_front_material_mappings = front_material_mappings;
    impl->m_back_material_mappings = back_material_mappings;

    // Set before the context below is built on this instance, so that messages about bad
    // parameters can name it.
    set_name(name);

    const EntityDefMessageContext context("object instance", this);

    m_vis_flags = VisibilityFlags::parse(params.child("visibility"), context);

    const int medium_priority = params.get_optional<int>("medium_priority", 0, context);
    // The range is tested on the int, before narrowing to 8 bits: 200 would otherwise wrap to -56
    // and pass as a valid priority.
    if (medium_priority < -128 || medium_priority > 127)
    {
        // The default of 0 is in range, so reaching this point means the parameter was given and
        // its original text can be quoted.
        ParamArray::report_invalid_value(params.strings().get("medium_priority"), "medium_priority", "0", context);
        m_medium_priority = 0;
    }
    else m_medium_priority = static_cast<std::int8_t>(medium_priority);

    const std::string ray_bias_method =
        params.get_optional<std::string>("ray_bias_method", "none", RayBiasMethods, context);
    // The position in the list is the enumerator's value: "incoming_direction" is at index 2,
    // which is RayBiasMethodIncomingDirection. The string has to be in the list, as a failed
    // search would give 4, which is no enumerator.
    m_ray_bias_method =
        static_cast<RayBiasMethod>(
            std::find(RayBiasMethods.begin(), RayBiasMethods.end(), ray_bias_method) - RayBiasMethods.begin());

    m_ray_bias_distance = params.get_optional<double>("ray_bias_distance", 0.0, context);

    impl->m_sss_set_id = OIIO::ustring(params.get_optional<std::string>("sss_set_id", "", context));

    m_flip_normals = params.get_optional<bool>("flip_normals", false, context);
}

ObjectInstance::~ObjectInstance()
{
    delete impl;
}

void ObjectInstance::release()
{
    // The destructor is private, so outside code destroys an instance through this method.
    delete this;
}

std::uint64_t ObjectInstance::compute_signature() const
{
    const std::uint64_t signature = Entity::compute_signature();

    // The object counts once it is bound, so the same instance can have a different signature
    // before and after binding.
    return
        m_object != nullptr
            ? combine_signatures(signature, m_object->compute_signature())
            : signature;
}

const char* ObjectInstance::get_object_name() const
{
    return impl->m_object_name.c_str();
}

const StringDictionary& ObjectInstance::get_front_material_mappings() const
{
    return impl->m_front_material_mappings;
}

const StringDictionary& ObjectInstance::get_back_material_mappings() const
{
    return impl->m_back_material_mappings;
}

void ObjectInstance::assign_material(const char* slot_name, const Side side, const char* material_name)
{
    // Changes the name alone. The bound arrays, and so get_material(), keep the former material
    // until the materials are unbound and bound again.
    impl->mappings(side).insert(slot_name, material_name);
    bump_version_id();
}

void ObjectInstance::unassign_material(const char* slot_name, const Side side)
{
    impl->mappings(side).remove(slot_name);
    // Bumped even when the slot had no mapping to remove.
    bump_version_id();
}

void ObjectInstance::clear_front_materials()
{
    impl->m_front_material_mappings.clear();
    bump_version_id();
}

void ObjectInstance::clear_back_materials()
{
    impl->m_back_material_mappings.clear();
    bump_version_id();
}

const char* ObjectInstance::get_material_name(const std::size_t slot_index, const Side side) const
{
    // Looks the object up through the parents instead of using m_object, so the answer does not
    // depend on binding.
    const Object* object = find_object();

    // The pointer to Impl does not pass on this method's constness, which is why the non-const
    // mappings() can be called here.
    return object != nullptr ? mapped_material_name(impl->mappings(side), *object, slot_index) : nullptr;
}

Object* ObjectInstance::find_object() const
{
    // The scene is no scope of objects: the walk ends at the first ancestor that is
    // not an assembly.
    for (const Entity* scope = get_parent(); scope != nullptr; scope = scope->get_parent())
    {
        const Assembly* assembly = dynamic_cast<const Assembly*>(scope);

        if (assembly == nullptr)
            break;

        // The closest assembly wins: if an inner and an outer assembly both hold an object named
        // "sphere", an instance in the inner one gets the inner object.
        if (Object* object = assembly->objects().get_by_name(get_object_name()))
            return object;
    }

    return nullptr;
}

AABB3f ObjectInstance::compute_parent_bbox() const
{
    // Uses the name lookup as well, so the box is available before the object is bound.
    const Object* object = find_object();

    if (object == nullptr)
        return AABB3f::invalid();

    // The transform works in double precision, so the box is widened for it and narrowed again
    // afterwards.
    return AABB3f(m_transform.to_parent(AABB3d(object->compute_local_bbox())));
}

void ObjectInstance::unbind_object()
{
    // Without this reset, bind_object() would keep the object of an earlier binding, since it acts
    // on a null pointer only. The material arrays are left as they are.
    m_object = nullptr;
}

void ObjectInstance::bind_object(const ObjectContainer& objects)
{
    // The first scope that has the name wins, so the caller must go from the innermost assembly
    // outwards.
    if (m_object == nullptr)
        m_object = objects.get_by_name(get_object_name());
}

void ObjectInstance::check_object() const
{
    if (m_object == nullptr)
        throw ExceptionUnknownEntity(get_object_name(), this);
}

void ObjectInstance::unbind_materials()
{
    // The sizes come from the bound object, so bind the object first. An object with 3 slots gives
    // 3 null entries per side; one without slots, or no object, gives 1.
    const std::size_t slot_count = m_object != nullptr ? m_object->get_material_slot_count() : 0;
    const std::size_t entry_count = slot_count > 0 ? slot_count : 1;

    // Clearing first makes resize() create each entry anew. Resizing alone would keep old
    // pointers, and bind_side() would take them as already bound.
    m_front_materials.clear();
    m_front_materials.resize(entry_count);

    m_back_materials.clear();
    m_back_materials.resize(entry_count);

    // Binding writes the elements in place: these stay valid until the next unbinding.
    m_material_slot_count = entry_count;
    // Taken after both resizes, because resizing may move the elements. get_material() reads
    // through these pointers.
    m_front_material_slots = entry_count > 0 ? &m_front_materials[0] : nullptr;
    m_back_material_slots = entry_count > 0 ? &m_back_materials[0] : nullptr;
}

void ObjectInstance::bind_materials(const MaterialContainer& materials)
{
    // Slots are only known once the object is bound.
    if (m_object == nullptr)
        return;

    // The sides fill independently: a slot may get its front material from an inner assembly and
    // its back material from an outer one.
    bind_side(impl->m_front_material_mappings, *m_object, materials, m_front_materials);
    bind_side(impl->m_back_material_mappings, *m_object, materials, m_back_materials);
}

void ObjectInstance::check_materials() const
{
    if (m_object == nullptr)
        return;

    // Unresolved names come first: the exception ends the check, so none of the warnings below is
    // logged in that case.
    check_side(impl->m_front_material_mappings, *m_object, m_front_materials, this);
    check_side(impl->m_back_material_mappings, *m_object, m_back_materials, this);

    warn_about_unknown_slots(impl->m_front_material_mappings, *m_object, this, nullptr);
    // Passing the front mappings keeps a slot name that is wrong on both sides from being reported
    // twice.
    warn_about_unknown_slots(impl->m_back_material_mappings, *m_object, this, &impl->m_front_material_mappings);

    // One index serves both arrays because unbind_materials() gives them the same size.
    for (std::size_t i = 0, e = m_front_materials.size(); i < e; ++i)
    {
        if (m_front_materials[i] != nullptr || m_back_materials[i] != nullptr)
            continue;

        // An object without slots still has one entry but no slot name to print, so it needs its
        // own message.
        if (m_object->get_material_slot_count() > 0)
        {
            LOG_WARNING(
                global_logger(),
                "object instance \"%s\": slot \"%s\" of object \"%s\" has no material on either side.",
                get_path().c_str(),
                m_object->get_material_slot(i),
                impl->m_object_name.c_str());
        }
        else
        {
            LOG_WARNING(
                global_logger(),
                "object instance \"%s\" assigns no material to object \"%s\".",
                get_path().c_str(),
                impl->m_object_name.c_str());
        }
    }
}

bool ObjectInstance::uses_alpha_mapping() const
{
    // The renderer:: qualifier is required, since this method's name hides the free functions.
    // Before any binding the object is null and the arrays are empty, which gives false.
    return
        (m_object != nullptr && renderer::uses_alpha_mapping(*m_object)) ||
        renderer::uses_alpha_mapping(m_back_materials) ||
        renderer::uses_alpha_mapping(m_front_materials);
}

bool ObjectInstance::has_participating_media() const
{
    return
        renderer::has_participating_media(m_back_materials) ||
        renderer::has_participating_media(m_front_materials);
}

bool ObjectInstance::is_in_same_sss_set(const ObjectInstance& other) const
{
    // Covers an instance without a set identifier, which still belongs with itself.
    if (get_uid() == other.get_uid())
        return true;

    // Two empty identifiers do not match, otherwise all instances without a set would share one.
    // "skin" and "skin" match.
    return !impl->m_sss_set_id.empty() && impl->m_sss_set_id == other.impl->m_sss_set_id;
}

bool ObjectInstance::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    // Returning here leaves the flags below at their previous values.
    if (!Entity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // Scaling by -1 along one axis mirrors space; doing so along two axes amounts to a rotation
    // and does not.
    m_transform_swaps_handedness = swaps_handedness(m_transform.get_local_to_parent());

    // The alpha maps that the object and the materials resolve at their own frame begin.
    const auto has_alpha_map = [](const Material& material) { return material.get_uncached_alpha_map() != nullptr; };
    // Tests for the presence of a map, not for its opacity, so a uniformly opaque alpha map also
    // makes this false. That is stricter than the negation of uses_alpha_mapping().
    m_has_no_alpha_map =
        (m_object == nullptr || m_object->get_uncached_alpha_map() == nullptr) &&
        !any_material(m_front_materials, has_alpha_map) &&
        !any_material(m_back_materials, has_alpha_map);

    // The object's own alpha map is the same on both sides: only materials matter.
    const bool alpha_mapped =
        renderer::uses_alpha_mapping(m_back_materials) ||
        renderer::uses_alpha_mapping(m_front_materials);

    // Identical materials on both sides give the same alpha whichever side a shadow ray meets, so
    // there is nothing to warn about.
    if (alpha_mapped && m_front_materials != m_back_materials)
    {
        const OnFrameBeginMessageContext context("object instance", this);

        LOG_WARNING(
            global_logger(),
            "%sobject instance uses alpha mapping on one side (or both) but materials are different "
            "on front and back faces; this may lead to unexpected or unphysical results since the "
            "direction of shadow rays is unpredictable.",
            context.get());
    }

    return true;
}

void ObjectInstance::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    // The flag describes the maps of the current frame, so it returns to false, the value that
    // promises nothing.
    m_has_no_alpha_map = false;
    Entity::on_frame_end(project, parent);
}


//
// ObjectInstanceFactory class implementation.
//

DictionaryArray ObjectInstanceFactory::get_input_metadata()
{
    DictionaryArray metadata;

    // The limits and the default repeat those that the constructor enforces; change them together.
    metadata.push_back(
        Dictionary()
            .insert("name", "medium_priority")
            .insert("label", "Medium Priority")
            .insert("type", "integer")
            .insert("min",
                Dictionary()
                    .insert("value", "-128")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "127")
                    .insert("type", "hard"))
            .insert("use", "optional")
            .insert("default", "0"));

    // Each item goes from a label to a parameter value. The values must be spelled as in
    // RayBiasMethods, against which the constructor checks them.
    metadata.push_back(
        Dictionary()
            .insert("name", "ray_bias_method")
            .insert("label", "Ray Bias Method")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("No Ray Bias", "none")
                    .insert("Shift Along Surface Normal", "normal")
                    .insert("Shift Along Incoming Direction", "incoming_direction")
                    .insert("Shift Along Outgoing Direction", "outgoing_direction"))
            .insert("use", "optional")
            .insert("default", "none"));

    metadata.push_back(
        Dictionary()
            .insert("name", "ray_bias_distance")
            .insert("label", "Ray Bias Distance")
            .insert("type", "text")
            .insert("use", "optional")
            .insert("default", "0.0"));

    // The empty default means that the instance is in no set shared with others.
    metadata.push_back(
        Dictionary()
            .insert("name", "sss_set_id")
            .insert("label", "SSS Set Identifier")
            .insert("type", "text")
            .insert("use", "optional")
            .insert("default", ""));

    metadata.push_back(VisibilityFlags::make_input_metadata());
    // Read by the constructor, with false as the default.
    metadata.push_back(make_hidden_input_metadata("flip_normals"));

    // Read by the photon tracers.
    metadata.push_back(make_hidden_input_metadata("photon_target"));

    return metadata;
}

auto_release_ptr<ObjectInstance> ObjectInstanceFactory::create(
    const char*             name,
    const ParamArray&       params,
    const char*             object_name,
    const Transformd&       transform,
    const StringDictionary& front_material_mappings,
    const StringDictionary& back_material_mappings)
{
    // The constructor is private and open to this factory as a friend. The returned pointer owns
    // the instance and disposes of it through release().
    return
        auto_release_ptr<ObjectInstance>(
            new ObjectInstance(
                name,
                params,
                object_name,
                transform,
                front_material_mappings,
                back_material_mappings));
}

}   // namespace renderer
