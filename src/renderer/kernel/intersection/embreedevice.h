#pragma once

#include "foundation/core/concepts/noncopyable.h"

// Embree's device handle, kept opaque so that Embree's headers stay out of this one.
struct RTCDeviceTy;

namespace renderer
{

//
// One Embree device, created with its owner (the scene) and released with it. The
// scene's Embree geometry is built on this device. Construction fails with a
// foundation::Exception when Embree cannot create a device.
//

class EmbreeDevice
  : public foundation::NonCopyable
{
  public:
    EmbreeDevice();
    ~EmbreeDevice();

    RTCDeviceTy* get_device() const;

  private:
    RTCDeviceTy* m_device;
};


//
// EmbreeDevice class implementation.
//

inline RTCDeviceTy* EmbreeDevice::get_device() const
{
    return m_device;
}

}   // namespace renderer
