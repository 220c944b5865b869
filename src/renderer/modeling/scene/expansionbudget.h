#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace renderer { class Object; }

namespace renderer
{

//
// What the expansion of a scene's procedural assemblies may load in all. Archives that
// name archives make a small project load a great deal (10,000 archive assemblies of
// a 1 MB mesh take gigabytes, 10,000 of a shader group minutes to set up): the loads
// of one expansion charge the geometry of the objects they make, as memory holds it,
// and the shader groups they define. A charge beyond a bound is refused with a message
// that names the bound, and so is every later one. Used on one thread.
//

class ExpansionBudget
  : public foundation::NonCopyable
{
  public:
    static const std::uint64_t MaxGeometrySize;     // bytes
    static const std::size_t MaxShaderGroups;

    explicit ExpansionBudget(
        const std::uint64_t     max_geometry_size = MaxGeometrySize,
        const std::size_t       max_shader_groups = MaxShaderGroups);

    // False, with the reason in refusal, when the charge passes its bound.
    bool charge_geometry(const Object& object, std::string& refusal);
    bool charge_shader_group(std::string& refusal);

    // True once a charge was refused.
    bool is_exhausted() const;

  private:
    const std::uint64_t     m_max_geometry_size;
    const std::size_t       m_max_shader_groups;
    std::uint64_t           m_geometry_size = 0;
    std::size_t             m_shader_group_count = 0;
    bool                    m_exhausted = false;
};

}   // namespace renderer
