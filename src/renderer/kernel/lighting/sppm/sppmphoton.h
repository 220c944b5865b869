#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace renderer
{

// A photon of one band.
struct SPPMMonoPhoton
{
    foundation::Vector3f    m_incoming;             // toward where the photon came from
    foundation::Vector3f    m_geometric_normal;     // of the surface it was stored on
    std::uint32_t           m_wavelength;           // band index
    float                   m_flux;
};

// A photon of every band.
struct SPPMPolyPhoton
{
    foundation::Vector3f    m_incoming;
    foundation::Vector3f    m_geometric_normal;
    DynamicSpectrum31f      m_flux;
};

//
// The photons of one pass: their positions apart from their records, so that the
// photon map is built over compact points. Within a pass all photons are of one
// kind; the i-th position belongs to the i-th record of that kind. push_back() is not
// synchronised (each photon tracing job fills a store of its own); append() may run
// from several threads at once.
//

class SPPMPhotonVector
  : public foundation::NonCopyable
{
  public:
    std::vector<foundation::Vector3f>   m_positions;
    std::vector<SPPMMonoPhoton>         m_mono_photons;
    std::vector<SPPMPolyPhoton>         m_poly_photons;

    bool empty() const;
    std::size_t size() const;

    // Bytes reserved by the three arrays.
    std::size_t get_memory_size() const;

    // Exchanges the arrays; the mutexes stay.
    void swap(SPPMPhotonVector& other);

    // Empties the arrays and keeps their capacity.
    void clear_keep_memory();

    void reserve_mono_photons(const std::size_t count);
    void reserve_poly_photons(const std::size_t count);

    void push_back(const foundation::Vector3f& position, const SPPMMonoPhoton& photon);
    void push_back(const foundation::Vector3f& position, const SPPMPolyPhoton& photon);

    // Appends the other store's photons under this store's lock.
    void append(const SPPMPhotonVector& other);

  private:
    std::mutex                          m_mutex;
};

}   // namespace renderer
