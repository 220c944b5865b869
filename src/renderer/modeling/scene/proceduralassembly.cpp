/*
 * Runs a derived class's generator to fill an assembly, and remembers success so that later calls
 * return at once. expand_contents() is the entry point: it calls do_expand_contents(), logs the
 * resulting entity counts and sets the flag last.
 */
#include "renderer/modeling/scene/proceduralassembly.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

using namespace foundation;

namespace renderer
{

ProceduralAssembly::ProceduralAssembly(const char* name, const ParamArray& params)
  : Assembly(name, params)
  , m_expanded(false)
{
}

ProceduralAssembly::~ProceduralAssembly() = default;

bool ProceduralAssembly::expand_contents(
    const Project&          project,
    const Assembly*         parent,
    ExpansionBudget&        budget,
    IAbortSwitch*           abort_switch)
{
    // Generating again would add the same entities a second time.
    if (m_expanded)
        return true;

    LOG_INFO(global_logger(), "expanding procedural assembly \"%s\"...", get_path().c_str());

    // The flag stays false on failure, so the next call runs the generator again.
    if (!do_expand_contents(project, parent, budget, abort_switch))
        return false;

    // These are the totals of the containers, so entities that were in the assembly before the
    // expansion are counted too.
    LOG_INFO(
        global_logger(),
        "procedural assembly \"%s\" expanded to the following entities:\n"
        "  assemblies                    %s\n"
        "  assembly instances            %s\n"
        "  bsdfs                         %s\n"
        "  bssrdfs                       %s\n"
        "  colors                        %s\n"
        "  edfs                          %s\n"
        "  lights                        %s\n"
        "  materials                     %s\n"
        "  objects                       %s\n"
        "  object instances              %s\n"
        "  shader groups                 %s\n"
        "  surface shaders               %s\n"
        "  textures                      %s\n"
        "  texture instances             %s\n"
        "  volumes                       %s",
        get_path().c_str(),
        pretty_uint(assemblies().size()).c_str(),
        pretty_uint(assembly_instances().size()).c_str(),
        pretty_uint(bsdfs().size()).c_str(),
        pretty_uint(bssrdfs().size()).c_str(),
        pretty_uint(colors().size()).c_str(),
        pretty_uint(edfs().size()).c_str(),
        pretty_uint(lights().size()).c_str(),
        pretty_uint(materials().size()).c_str(),
        pretty_uint(objects().size()).c_str(),
        pretty_uint(object_instances().size()).c_str(),
        pretty_uint(shader_groups().size()).c_str(),
        pretty_uint(surface_shaders().size()).c_str(),
        pretty_uint(textures().size()).c_str(),
        pretty_uint(texture_instances().size()).c_str(),
        pretty_uint(volumes().size()).c_str());

    m_expanded = true;

    return true;
}

void ProceduralAssembly::swap_contents(Assembly& other)
{
    // Exchanges contents but not m_expanded: an assembly that was expanded still counts as
    // expanded, whatever it now holds.
    swap_assembly_contents(other);
}

}   // namespace renderer
