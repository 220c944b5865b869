/*
 * Stores benchmark timings in a vector behind a raw pointer that each series owns, so copies are
 * deep and changing one series leaves the other alone. Points keep their insertion order until
 * sort() is called.
 */
#include "foundation/utility/benchmark/benchmarkseries.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace foundation
{

struct BenchmarkSeries::Impl
{
    std::vector<BenchmarkDataPoint> m_points;
};

BenchmarkSeries::BenchmarkSeries()
  : impl(new Impl())
{
}

BenchmarkSeries::BenchmarkSeries(const std::size_t count, const BenchmarkDataPoint* points)
  : impl(new Impl())
{
    // A count of 0 gives an empty series, even with a null pointer.
    impl->m_points.assign(points, points + count);
}

BenchmarkSeries::BenchmarkSeries(const BenchmarkSeries& rhs)
  : impl(new Impl(*rhs.impl))
{
}

BenchmarkSeries::~BenchmarkSeries()
{
    delete impl;
}

BenchmarkSeries& BenchmarkSeries::operator=(const BenchmarkSeries& rhs)
{
    // Copying before deleting keeps self-assignment valid, and leaves this series intact if the
    // allocation throws.
    Impl* copy = new Impl(*rhs.impl);
    delete impl;
    impl = copy;
    return *this;
}

bool BenchmarkSeries::operator==(const BenchmarkSeries& rhs) const
{
    if (impl->m_points.size() != rhs.impl->m_points.size())
        return false;

    for (std::size_t i = 0; i < impl->m_points.size(); ++i)
    {
        const BenchmarkDataPoint& a = impl->m_points[i];
        const BenchmarkDataPoint& b = rhs.impl->m_points[i];

        // Ticks are compared exactly, without tolerance. The position counts too: the same points
        // in another order make the series unequal.
        if (a.get_date() != b.get_date() || a.get_ticks() != b.get_ticks())
            return false;
    }

    return true;
}

bool BenchmarkSeries::operator!=(const BenchmarkSeries& rhs) const
{
    return !(*this == rhs);
}

std::size_t BenchmarkSeries::size() const
{
    return impl->m_points.size();
}

bool BenchmarkSeries::empty() const
{
    return impl->m_points.empty();
}

void BenchmarkSeries::clear()
{
    impl->m_points.clear();
}

void BenchmarkSeries::reserve(const std::size_t count)
{
    impl->m_points.reserve(count);
}

void BenchmarkSeries::resize(const std::size_t count)
{
    // Growing adds default-constructed points at the end; shrinking drops the last ones.
    impl->m_points.resize(count);
}

void BenchmarkSeries::push_back(const BenchmarkDataPoint& point)
{
    impl->m_points.push_back(point);
}

void BenchmarkSeries::append(const BenchmarkSeries& rhs)
{
    // A copy first, should the other series be this one.
    const std::vector<BenchmarkDataPoint> points = rhs.impl->m_points;
    impl->m_points.insert(impl->m_points.end(), points.begin(), points.end());
}

BenchmarkDataPoint& BenchmarkSeries::operator[](const std::size_t i)
{
    // The index is not checked and must be below size(). Adding points may reallocate the vector
    // and invalidate the returned reference.
    return impl->m_points[i];
}

const BenchmarkDataPoint& BenchmarkSeries::operator[](const std::size_t i) const
{
    return impl->m_points[i];
}

void BenchmarkSeries::sort()
{
    std::sort(impl->m_points.begin(), impl->m_points.end());
}

}   // namespace foundation
