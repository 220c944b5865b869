#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

namespace foundation { class IAbortSwitch; }
namespace renderer { class Assembly; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// Places an assembly, named and found from the instance's parent outwards (the
// innermost definition wins), in the space of its parent, the scene or an assembly,
// under a transform sequence, for the ray types of its visibility flags.
//
// The input binder resolves the name into a pointer before each render (unbind, bind
// once per scope from the innermost outwards, check). The transform sequence is
// optimised and prepared at each frame begin, and by the scene before it bounds its
// content at render begin; afterwards rendering threads only read the instance.
//

class AssemblyInstance
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    void release() override;

    const char* get_assembly_name() const;

    VisibilityFlags::Type get_vis_flags() const;

    TransformSequence& transform_sequence();
    const TransformSequence& transform_sequence() const;

    // The assembly of that name in the closest enclosing scope, or null.
    Assembly* find_assembly() const;

    // The box of the named assembly, found as find_assembly() does, carried into the
    // parent's space over the whole motion; the invalid box when there is no such
    // assembly. An unprepared sequence is bounded through a prepared copy.
    foundation::AABB3f compute_parent_bbox() const;

    // A box of the assembly's space carried into the parent's over the whole motion.
    foundation::AABB3f compute_parent_bbox(const foundation::AABB3f& local_bbox) const;

    // Binding, in this order: unbind, bind with the assemblies of each scope from the
    // innermost outwards (the first scope holding the name wins), check, which throws
    // ExceptionUnknownEntity when no scope held it.
    void unbind_assembly();
    void bind_assembly(const AssemblyContainer& assemblies);
    void check_assembly() const;

    // The bound assembly, or null.
    const Assembly* get_assembly() const;

    // Optimises and prepares the transform sequence, warning when a transform cannot
    // be interpolated (the sequence then holds the keys it could not interpolate).
    // Returns whether the preparation succeeded.
    bool prepare_transform_sequence();

    // Prepares the transform sequence; never fails.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

  private:
    friend class AssemblyInstanceFactory;

    struct Impl;
    Impl* impl;

    VisibilityFlags::Type   m_vis_flags;
    const Assembly*         m_assembly;
    TransformSequence       m_transform_sequence;

    AssemblyInstance(
        const char*         name,
        const ParamArray&   params,
        const char*         assembly_name);

    ~AssemblyInstance() override;
};


//
// Creates assembly instances.
//

class AssemblyInstanceFactory
{
  public:
    // An instance of the named assembly with an empty transform sequence; the
    // "visibility" block of the parameters gives its visibility flags.
    static foundation::auto_release_ptr<AssemblyInstance> create(
        const char*         name,
        const ParamArray&   params,
        const char*         assembly_name);

    // What the parameters of an assembly instance may hold: the "visibility" block.
    static foundation::DictionaryArray get_input_metadata();
};


// Prepares the transform sequences of the assembly instances at every depth below
// the group that changed since their last successful preparation, for what bounds or
// traces the scene before the instances' frame begin.
void prepare_transform_sequences(const BaseGroup& group);


//
// AssemblyInstance class implementation.
//

inline VisibilityFlags::Type AssemblyInstance::get_vis_flags() const
{
    return m_vis_flags;
}

inline TransformSequence& AssemblyInstance::transform_sequence()
{
    return m_transform_sequence;
}

inline const TransformSequence& AssemblyInstance::transform_sequence() const
{
    return m_transform_sequence;
}

inline const Assembly* AssemblyInstance::get_assembly() const
{
    return m_assembly;
}

}   // namespace renderer
