#include "renderer/kernel/aov/aovaccumulator.h"

using namespace foundation;

namespace renderer
{

//
// AOVAccumulator class implementation.
//

void AOVAccumulator::release()
{
    delete this;
}

void AOVAccumulator::write(
    const PixelContext&         pixel_context,
    const ShadingPoint&         shading_point,
    const ShadingComponents&    shading_components,
    const AOVComponents&        aov_components,
    ShadingResult&              shading_result)
{
}


//
// AOVAccumulatorContainer class implementation.
//

AOVAccumulatorContainer::AOVAccumulatorContainer()
  : m_size(0)
{
}

AOVAccumulatorContainer::~AOVAccumulatorContainer()
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->release();
}

bool AOVAccumulatorContainer::insert(auto_release_ptr<AOVAccumulator> aov_accumulator)
{
    if (m_size == MaxAOVAccumulatorCount)
        return false;

    m_accumulators[m_size++] = aov_accumulator.release();
    return true;
}

void AOVAccumulatorContainer::write(
    const PixelContext&         pixel_context,
    const ShadingPoint&         shading_point,
    const ShadingComponents&    shading_components,
    const AOVComponents&        aov_components,
    ShadingResult&              shading_result)
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->write(pixel_context, shading_point, shading_components, aov_components, shading_result);
}

}   // namespace renderer
