/*
 * Keeps photon positions and photon records in arrays that grow together, so that one index finds
 * both. Tracing jobs fill stores of their own with push_back() and merge them through append(),
 * which alone takes the lock. The other methods rely on the caller to keep other threads away.
 */
#include "renderer/kernel/lighting/sppm/sppmphoton.h"

using namespace foundation;

namespace renderer
{

bool SPPMPhotonVector::empty() const
{
    return m_positions.empty();
}

std::size_t SPPMPhotonVector::size() const
{
    // Counts positions, so it no longer tells the number of records once the photon map has taken
    // the positions over.
    return m_positions.size();
}

std::size_t SPPMPhotonVector::get_memory_size() const
{
    return
        m_positions.capacity() * sizeof(Vector3f) +
        m_mono_photons.capacity() * sizeof(SPPMMonoPhoton) +
        m_poly_photons.capacity() * sizeof(SPPMPolyPhoton);
}

void SPPMPhotonVector::swap(SPPMPhotonVector& other)
{
    m_positions.swap(other.m_positions);
    m_mono_photons.swap(other.m_mono_photons);
    m_poly_photons.swap(other.m_poly_photons);
}

void SPPMPhotonVector::clear_keep_memory()
{
    m_positions.clear();
    m_mono_photons.clear();
    m_poly_photons.clear();
}

void SPPMPhotonVector::reserve_mono_photons(const std::size_t count)
{
    m_positions.reserve(count);
    m_mono_photons.reserve(count);
}

void SPPMPhotonVector::reserve_poly_photons(const std::size_t count)
{
    m_positions.reserve(count);
    m_poly_photons.reserve(count);
}

void SPPMPhotonVector::push_back(const Vector3f& position, const SPPMMonoPhoton& photon)
{
    m_positions.push_back(position);
    m_mono_photons.push_back(photon);
}

void SPPMPhotonVector::push_back(const Vector3f& position, const SPPMPolyPhoton& photon)
{
    m_positions.push_back(position);
    m_poly_photons.push_back(photon);
}

void SPPMPhotonVector::append(const SPPMPhotonVector& other)
{
    // One lock spans all three inserts; otherwise two jobs could interleave and pair positions
    // with the wrong records. The other store is not locked and must be at rest.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_positions.insert(m_positions.end(), other.m_positions.begin(), other.m_positions.end());
    m_mono_photons.insert(m_mono_photons.end(), other.m_mono_photons.begin(), other.m_mono_photons.end());
    m_poly_photons.insert(m_poly_photons.end(), other.m_poly_photons.begin(), other.m_poly_photons.end());
}

}   // namespace renderer
