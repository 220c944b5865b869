/*
 * Builds the assembly tree of a scene and passes settings and updates on to it, keeping only a
 * flag that tells whether an update has completed.
 */
#include "renderer/kernel/intersection/tracecontext.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/assemblytree.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/shading/shadingresult.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    std::string pretty_bytes(const std::size_t size)
    {
        return pretty_uint(size) + " bytes";
    }
}

// Keeps a reference to the scene, which must therefore outlive the context.
TraceContext::TraceContext(const Scene& scene)
  : m_scene(scene)
  , m_assembly_tree(new AssemblyTree(scene))
  , m_built(false)
{
    // The c_str() pointers refer to temporary strings, which live just until the logging call
    // returns. The shading point is shown in units of 1024 bytes, so 1536 bytes would read 1.5 KB.
    LOG_DEBUG(
        global_logger(),
        "data structures size:\n"
        "  bvh::NodeType                 %s\n"
        "  GTriangleType                 %s\n"
        "  ShadingPoint                  %s\n"
        "  ShadingRay                    %s\n"
        "  ShadingResult                 %s\n"
        "  TriangleKey                   %s",
        pretty_bytes(sizeof(AssemblyTree::NodeType)).c_str(),
        pretty_bytes(sizeof(GTriangleType)).c_str(),
        (pretty_scalar(sizeof(ShadingPoint) / 1024.0, 1) + " KB").c_str(),
        pretty_bytes(sizeof(ShadingRay)).c_str(),
        pretty_bytes(sizeof(ShadingResult)).c_str(),
        pretty_bytes(sizeof(TriangleKey)).c_str());
}

// Defined here because unique_ptr needs the complete AssemblyTree to delete it, and the header
// only declares that class.
TraceContext::~TraceContext() = default;

void TraceContext::update()
{
    m_assembly_tree->update();
    // Reached only if the tree's update did not throw; never reset afterwards.
    m_built = true;
}

void TraceContext::set_build_thread_count(const std::size_t thread_count)
{
    m_assembly_tree->set_build_thread_count(thread_count);
}

void TraceContext::set_use_embree(const bool use_embree)
{
    m_assembly_tree->set_use_embree(use_embree);
}

}   // namespace renderer
