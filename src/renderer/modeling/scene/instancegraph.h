#pragma once

#include "renderer/modeling/scene/containers.h"

#include "foundation/math/aabb.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace foundation { class IAbortSwitch; }
namespace renderer { class Assembly; }
namespace renderer { class BaseGroup; }

namespace renderer
{

//
// Walks of the graph that assembly instances make: an instance places the assembly it
// names, found from its parent outwards, and that assembly's instances place others in
// turn. The walks keep their own stack rather than recursing, examine each assembly
// once however often it is instanced, so that they take time linear in the assemblies
// and instances, and stop as soon as the abort switch reports abort (a description is
// then empty and a count 0).
//

// The longest chain of assemblies that instances may place one inside the other, the
// assembly that the scene places being 1 deep: the bound that nesting has.
extern const std::size_t MaxInstanceDepth;

// What one render may place through the scene's instances in all, each path of
// instances from the scene to an assembly counted once.
extern const std::uint64_t MaxInstancePaths;

// The first fault met from the assembly through the assemblies it instances at any
// depth: a cycle ("assembly "/scene/a" instances itself through assembly instance
// "/scene/b/a_inst": /scene/a -> /scene/b -> /scene/a"), or a chain deeper than
// MaxInstanceDepth ("assembly "/scene/a0" instances assemblies more than 254 deep:
// assembly instance "/scene/a253/i" places assembly "/scene/a254" 255 deep"). Empty
// when there is none.
std::string describe_instance_fault(
    const Assembly&             assembly,
    foundation::IAbortSwitch*   abort_switch = nullptr);

// The same from each of the assemblies in turn, nested ones included.
std::string describe_instance_fault(
    const AssemblyContainer&    assemblies,
    foundation::IAbortSwitch*   abort_switch = nullptr);

// The assemblies on the longest chain of instances from the assembly, itself included;
// an instance that closes a cycle adds nothing.
std::size_t compute_instance_chain_length(const Assembly& assembly);

// The paths of instances that the group's instances start (each instance and each path
// below it), counted up to limit and no further.
std::uint64_t count_instance_paths(
    const BaseGroup&            group,
    const std::uint64_t         limit,
    foundation::IAbortSwitch*   abort_switch = nullptr);

// "the assembly instances of the scene place assemblies along more than 5,000,000
// paths" when the group's instances start more than MaxInstancePaths; empty otherwise.
std::string describe_excess_instance_paths(
    const BaseGroup&            group,
    foundation::IAbortSwitch*   abort_switch = nullptr);

// The box of the instances in their parent's space, each assembly bounded once; an
// instance of no known assembly, or one that closes a cycle, adds nothing.
foundation::AABB3f compute_assembly_instances_bbox(const AssemblyInstanceContainer& instances);

}   // namespace renderer
