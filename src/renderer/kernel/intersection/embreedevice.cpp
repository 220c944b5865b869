/*
 * Ties an Embree device to its owner's lifetime; a throwing constructor skips the destructor, so a
 * null device is never released.
 */
#include "renderer/kernel/intersection/embreedevice.h"

#include "foundation/core/exceptions/exception.h"

#include <embree3/rtcore.h>

namespace renderer
{

EmbreeDevice::EmbreeDevice()
  : m_device(rtcNewDevice(nullptr))
{
    if (m_device == nullptr)
        throw foundation::Exception("failed to create the embree device");
}

EmbreeDevice::~EmbreeDevice()
{
    rtcReleaseDevice(m_device);
}

}   // namespace renderer
