/*
 * Walks the graph of assemblies and the instances that place them, to find cycles and chains that
 * are too deep, count instance paths and compute bounding boxes. InstanceWalk does the traversal
 * for all of these: it keeps one Visit per assembly reached and folds the height and path count of
 * a finished child into its parent, while boxes are computed through the on_leave callback. A
 * finite depth bound makes cycles and excess depth faults; the largest size_t makes the walk skip
 * instances that close a cycle. Callers walk from an assembly before they ask find_visit() for its
 * results.
 */
#include "renderer/modeling/scene/instancegraph.h"

#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/basegroup.h"

#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

using namespace foundation;

namespace renderer
{

const std::size_t MaxInstanceDepth = ProjectFileReader::MaxAssemblyDepth;

// Rendering shares the trees of an assembly between its instances but gives each
// placement its own item, transform sequence and box: about 1 KB and 6 us each, so 5
// million take some 5 GB and half a minute, while a forest of a thousand trees of a
// thousand leaves needs a million.
const std::uint64_t MaxInstancePaths = 5000000;

namespace
{
    // What is known of one assembly, partial while m_open is set and final afterwards. The height
    // includes the assembly itself and the path count does not: one without instances has height
    // 1, 0 paths and a null m_deepest.
    struct Visit
    {
        bool                        m_open;         // on the walk's stack
        std::size_t                 m_height;       // assemblies on the longest chain from this one
        const AssemblyInstance*     m_deepest;      // the instance that starts that chain
        std::uint64_t               m_paths;        // paths of instances below, up to the limit
        // In the assembly's own space; it stays invalid unless the walk's on_leave fills it in.
        AABB3f                      m_bbox;
    };

    //
    // A walk of the assemblies reachable through instances, depth first on a stack of its
    // own. An assembly is left once every assembly it instances was; on_leave(assembly,
    // visit) then finds their visits complete. The visits outlive one walk, so that walks
    // from several roots examine each assembly once.
    //

    class InstanceWalk
    {
      public:
        // A path_limit of 0 holds every path count at 0, for walks that need only faults or
        // heights.
        InstanceWalk(
            const std::size_t   max_depth,
            const std::uint64_t path_limit,
            IAbortSwitch*       abort_switch)
          : m_max_depth(max_depth)
          , m_path_limit(path_limit)
          , m_abort_switch(abort_switch)
        {
        }

        // Walks from the assembly; false on a cycle or a chain deeper than the walk's bound,
        // described by get_fault(), or on abort.
        template <typename OnLeave>
        bool walk(const Assembly& root, const OnLeave& on_leave)
        {
            // An assembly finished by an earlier walk keeps its results, and on_leave is not
            // called for it again. A walk that returned false leaves visits open, so no other walk
            // may follow it on the same object.
            if (m_visits.count(&root) != 0)
                return true;

            enter(root, nullptr);

            while (!m_stack.empty())
            {
                // The abort switch is polled on the first step and then once every 1,024 steps.
                // The counter runs on across walks, so many short walks do not poll it each time.
                if ((m_steps++ & 1023) == 0 && is_aborted(m_abort_switch))
                {
                    m_stack.clear();
                    return false;
                }

                // Pushing or popping a frame invalidates this reference, so nothing below uses it
                // after enter() or pop_back().
                Frame& top = m_stack.back();

                if (top.m_next == top.m_end)
                {
                    // Closed after on_leave, which passes over an instance of the assembly itself.
                    Visit& visit = m_visits[top.m_assembly];
                    on_leave(*top.m_assembly, visit);
                    visit.m_open = false;

                    // Copied before the pop destroys the frame. It is null for the root, whose
                    // removal empties the stack, so the null is never dereferenced.
                    const AssemblyInstance* via = top.m_via;
                    m_stack.pop_back();
                    if (!m_stack.empty())
                        add_child(m_visits[m_stack.back().m_assembly], *via, visit);
                    continue;
                }

                const AssemblyInstance& instance = *top.m_next;
                // Advanced before any descent, so that the frame resumes at the following instance
                // once the child is left.
                ++top.m_next;

                const Assembly* child = instance.find_assembly();
                if (child == nullptr)
                    continue;

                const auto found = m_visits.find(child);
                if (found == m_visits.end())
                {
                    // A new child would stand one deeper than the current stack: with a bound of
                    // 254 and 254 frames, it would be 255 deep.
                    if (m_stack.size() + 1 > m_max_depth)
                    {
                        describe_excess_depth(instance, child);
                        return false;
                    }

                    enter(*child, &instance);
                    continue;
                }

                const Visit& visit = found->second;
                // An open visit belongs to an assembly on the stack, so this instance leads back
                // to one of its own ancestors or to its own parent.
                if (visit.m_open)
                {
                    if (m_max_depth != std::numeric_limits<std::size_t>::max())
                    {
                        describe_cycle(instance, child);
                        return false;
                    }

                    // Unbounded walks (bounding, counting) pass over what closes the cycle.
                    continue;
                }

                // A finished child is not walked again; its known height stands in for the
                // descent. With 200 frames on the stack, a child of height 55 reaches 255 and
                // exceeds a bound of 254.
                if (m_stack.size() + visit.m_height > m_max_depth)
                {
                    describe_excess_depth(instance, child);
                    return false;
                }

                // Further instances of a finished child are added here too, so an assembly
                // instanced twice contributes its paths twice.
                add_child(m_visits[top.m_assembly], instance, visit);
            }

            return true;
        }

        bool walk(const Assembly& root)
        {
            return walk(root, [](const Assembly&, Visit&) {});
        }

        const Visit* find_visit(const Assembly& assembly) const
        {
            // Null for an assembly not reached and for one still open, whose values are partial.
            // The bounding code relies on the second case to leave out instances that close a
            // cycle.
            const auto found = m_visits.find(&assembly);
            return found != m_visits.end() && !found->second.m_open ? &found->second : nullptr;
        }

        const std::string& get_fault() const
        {
            return m_fault;
        }

      private:
        // One assembly being walked, the instance that led to it, and the instances still to
        // examine. The iterators point into the assembly's own container, which must not change
        // during the walk.
        struct Frame
        {
            const Assembly*                                 m_assembly;
            const AssemblyInstance*                         m_via;
            AssemblyInstanceContainer::const_iterator       m_next;
            AssemblyInstanceContainer::const_iterator       m_end;
        };

        const std::size_t                                   m_max_depth;
        const std::uint64_t                                 m_path_limit;
        IAbortSwitch*                                       m_abort_switch;
        std::unordered_map<const Assembly*, Visit>          m_visits;
        std::vector<Frame>                                  m_stack;
        std::size_t                                         m_steps = 0;
        std::string                                         m_fault;

        void enter(const Assembly& assembly, const AssemblyInstance* via)
        {
            // Marked open before its instances are examined, so that an instance of the assembly
            // itself is recognized as a cycle.
            m_visits[&assembly] = Visit{ true, 1, nullptr, 0, AABB3f::invalid() };
            const AssemblyInstanceContainer& instances = assembly.assembly_instances();
            m_stack.push_back(Frame{ &assembly, via, instances.begin(), instances.end() });
        }

        void add_child(Visit& parent, const AssemblyInstance& instance, const Visit& child)
        {
            // The comparison is strict, so the first of several equally long chains remains the
            // one in m_deepest.
            if (child.m_height + 1 > parent.m_height)
            {
                parent.m_height = child.m_height + 1;
                parent.m_deepest = &instance;
            }

            // One path for the instance itself plus those below it: two instances of a child with
            // 3 paths give 2 x 4 = 8. Capping at each addition keeps the sum from overflowing when
            // the paths multiply from level to level.
            parent.m_paths = std::min(parent.m_paths + 1 + child.m_paths, m_path_limit);
        }

        void describe_cycle(const AssemblyInstance& instance, const Assembly* again)
        {
            m_fault =
                std::string("assembly \"") + again->get_path().c_str() + "\" instances itself through assembly instance \"" +
                instance.get_path().c_str() + "\": ";

            // The assembly is open and therefore on the stack, so the search ends. Frames before
            // it lead to the cycle without being part of it and are left out.
            auto frame = m_stack.begin();
            while (frame->m_assembly != again)
                ++frame;

            for (; frame != m_stack.end(); ++frame)
                m_fault += std::string(frame->m_assembly->get_path().c_str()) + " -> ";

            m_fault += again->get_path().c_str();
        }

        // The chain runs down the stack, through the instance, then along the longest chain
        // already known from the child.
        void describe_excess_depth(const AssemblyInstance& instance, const Assembly* child)
        {
            const AssemblyInstance* deep = &instance;
            const Assembly* deep_assembly = child;

            // Steps down to the first assembly beyond the bound. With a bound of 254, 200 frames
            // and a child of height 60, the child is 201 deep and 54 steps reach depth 255; the
            // child's height ensures that each m_deepest followed is set. For a child not yet
            // visited the stack is already full, and the loop does not run.
            for (std::size_t depth = m_stack.size() + 1; depth <= m_max_depth; ++depth)
            {
                deep = m_visits[deep_assembly].m_deepest;
                deep_assembly = deep->find_assembly();
            }

            m_fault =
                format(
                    "assembly \"{0}\" instances assemblies more than {1} deep: ",
                    m_stack.front().m_assembly->get_path().c_str(),
                    m_max_depth) +
                format(
                    "assembly instance \"{0}\" places assembly \"{1}\" {2} deep",
                    deep->get_path().c_str(),
                    deep_assembly->get_path().c_str(),
                    m_max_depth + 1);
        }
    };

    // The assemblies in container order, each followed by its nested ones.
    std::vector<const Assembly*> list_assemblies(const AssemblyContainer& assemblies)
    {
        std::vector<const Assembly*> list;
        std::vector<std::pair<AssemblyContainer::const_iterator, AssemblyContainer::const_iterator>> stack;
        stack.emplace_back(assemblies.begin(), assemblies.end());

        while (!stack.empty())
        {
            auto& top = stack.back();
            if (top.first == top.second)
            {
                stack.pop_back();
                continue;
            }

            const Assembly& assembly = *top.first;
            // Advanced before emplace_back(), which may reallocate the stack and leave top
            // dangling.
            ++top.first;
            list.push_back(&assembly);
            stack.emplace_back(assembly.assemblies().begin(), assembly.assemblies().end());
        }

        return list;
    }
}

std::string describe_instance_fault(const Assembly& assembly, IAbortSwitch* abort_switch)
{
    // The result of the walk is not needed, because the fault is empty both on success and on
    // abort.
    InstanceWalk walk(MaxInstanceDepth, 0, abort_switch);
    walk.walk(assembly);
    return walk.get_fault();
}

std::string describe_instance_fault(const AssemblyContainer& assemblies, IAbortSwitch* abort_switch)
{
    InstanceWalk walk(MaxInstanceDepth, 0, abort_switch);

    // Nested assemblies are listed as roots of their own because one that nothing instances would
    // not be reached from its parent. The shared walk still examines each assembly once.
    for (const Assembly* assembly : list_assemblies(assemblies))
    {
        if (!walk.walk(*assembly))
            break;
    }

    return walk.get_fault();
}

std::size_t compute_instance_chain_length(const Assembly& assembly)
{
    InstanceWalk walk(std::numeric_limits<std::size_t>::max(), 0, nullptr);
    walk.walk(assembly);
    // Without a depth bound or an abort switch the walk cannot fail, so the visit exists and is
    // closed.
    return walk.find_visit(assembly)->m_height;
}

std::uint64_t count_instance_paths(const BaseGroup& group, const std::uint64_t limit, IAbortSwitch* abort_switch)
{
    InstanceWalk walk(std::numeric_limits<std::size_t>::max(), limit, abort_switch);
    std::uint64_t count = 0;

    for (const AssemblyInstance& instance : group.assembly_instances())
    {
        const Assembly* assembly = instance.find_assembly();
        if (assembly == nullptr)
            continue;

        // With no depth bound, only an abort makes the walk fail; the partial count is then
        // dropped.
        if (!walk.walk(*assembly))
            return 0;

        // An assembly placed by several of the group's instances is walked once, but its paths are
        // added for each of them.
        count = std::min(count + 1 + walk.find_visit(*assembly)->m_paths, limit);
    }

    return count;
}

std::string describe_excess_instance_paths(const BaseGroup& group, IAbortSwitch* abort_switch)
{
    // Counting to one past the maximum is enough to tell an excess from a count that just meets
    // it. An aborted count is 0 and gives an empty description.
    if (count_instance_paths(group, MaxInstancePaths + 1, abort_switch) <= MaxInstancePaths)
        return std::string();

    return
        format(
            "the assembly instances of the scene place assemblies along more than {0} paths",
            pretty_uint(MaxInstancePaths));
}

AABB3f compute_assembly_instances_bbox(const AssemblyInstanceContainer& instances)
{
    InstanceWalk walk(std::numeric_limits<std::size_t>::max(), 0, nullptr);

    // Places the finished box of the instanced assembly in the parent's space. It serves both the
    // nested instances in on_leave and the outer ones, and needs the assembly to have been walked
    // before.
    const auto bound_instance =
        [&walk](const AssemblyInstance& instance)
        {
            const Assembly* assembly = instance.find_assembly();
            const Visit* visit = assembly != nullptr ? walk.find_visit(*assembly) : nullptr;
            return visit != nullptr ? instance.compute_parent_bbox(visit->m_bbox) : AABB3f::invalid();
        };

    const auto on_leave =
        [&bound_instance](const Assembly& assembly, Visit& visit)
        {
            // Children are left before their parents, so the boxes needed here are complete. The
            // assembly itself is still open, which keeps an instance of itself from adding its
            // unfinished box.
            visit.m_bbox = assembly.compute_non_hierarchical_local_bbox();
            for (const AssemblyInstance& instance : assembly.assembly_instances())
                visit.m_bbox.insert(bound_instance(instance));
        };

    AABB3f bbox = AABB3f::invalid();

    for (const AssemblyInstance& instance : instances)
    {
        if (const Assembly* assembly = instance.find_assembly())
        {
            // Does nothing when an earlier instance already had this assembly bounded; the stored
            // box is then only placed again by this instance.
            walk.walk(*assembly, on_leave);
            bbox.insert(bound_instance(instance));
        }
    }

    return bbox;
}

}   // namespace renderer
