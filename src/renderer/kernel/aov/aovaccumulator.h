#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace renderer { class AOVComponents; }
namespace renderer { class PixelContext; }
namespace renderer { class ShadingComponents; }
namespace renderer { class ShadingPoint; }
namespace renderer { class ShadingResult; }

namespace renderer
{

//
// Records one AOV's value for the samples of one rendering thread. The shading engine
// calls write() once for every layer of a sample that it shades; the base does nothing.
// Accumulators travel in auto_release_ptr and belong to one thread.
//

class AOVAccumulator
  : public foundation::NonCopyable
{
  public:
    virtual ~AOVAccumulator() = default;

    void release();

    // Records the layer into the result's AOV values, the only argument it may change.
    virtual void write(
        const PixelContext&         pixel_context,
        const ShadingPoint&         shading_point,
        const ShadingComponents&    shading_components,
        const AOVComponents&        aov_components,
        ShadingResult&              shading_result);
};


//
// The accumulators of one rendering thread, at most 16, driven as one: every call
// reaches each of them in insertion order. Owns them; used by its thread only.
//

class AOVAccumulatorContainer
  : public foundation::NonCopyable
{
  public:
    static const std::size_t MaxAOVAccumulatorCount = 16;

    AOVAccumulatorContainer();

    ~AOVAccumulatorContainer();

    // False when the container is full: the accumulator is then released.
    bool insert(foundation::auto_release_ptr<AOVAccumulator> aov_accumulator);

    void write(
        const PixelContext&         pixel_context,
        const ShadingPoint&         shading_point,
        const ShadingComponents&    shading_components,
        const AOVComponents&        aov_components,
        ShadingResult&              shading_result);

  private:
    std::size_t         m_size;
    AOVAccumulator*     m_accumulators[MaxAOVAccumulatorCount];
};

}   // namespace renderer
