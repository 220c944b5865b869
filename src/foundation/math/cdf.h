#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace foundation
{

//
// A discrete distribution over weighted items, sampled by inverting its
// cumulative distribution function.
//
// Items keep their insertion order. prepare() turns the weights into
// probabilities and computes the cumulative values; sample(x) then returns the
// item at the first cumulative value strictly greater than x.
//

template <typename Item, typename Weight>
class CDF
{
  public:
    typedef std::pair<Item, Weight> ItemWeightPair;

    bool empty() const;

    // True when the total weight is strictly positive.
    bool valid() const;

    std::size_t size() const;

    // The total of the inserted weights (unchanged by prepare()).
    Weight get_total_weight() const;

    // The pair (item, weight) of index i: after prepare(), the weight is a probability.
    const ItemWeightPair& operator[](const std::size_t i) const;

    // Remove every item and reset the total weight.
    void clear();

    void reserve(const std::size_t size);

    // Append an item; any weight is accepted.
    void insert(const Item& item, const Weight weight);

    // Normalize the weights and compute the cumulative values. Does nothing when
    // the total weight is not strictly positive. Trailing items of zero weight
    // share the cumulative value 1 with the last item of positive weight, so they
    // are never sampled.
    void prepare();

    // Index and pair of the first cumulative value strictly greater than x in [0, 1).
    // Requires a prepared, valid distribution.
    std::size_t sample_index(const Weight x) const;
    const ItemWeightPair& sample(const Weight x) const;

    // The same index, and x rescaled to [0, 1) within the item's interval of cumulative
    // values: uniform when x is, and independent of the choice, for a further decision.
    std::size_t sample_index(const Weight x, Weight& rescaled) const;

  private:
    std::vector<ItemWeightPair> m_items;
    Weight                      m_total_weight = Weight(0.0);
    std::vector<Weight>         m_densities;
};

// Index of the first element of a sorted range strictly greater than x.
template <typename RandomIt, typename T>
std::size_t sample_cdf(RandomIt begin, RandomIt end, const T x);

// Index of the first element not less than x, scanning from the start: the last
// element must be at least as large as any x passed.
template <typename T>
std::size_t sample_cdf_linear_search(const T cdf[], const T x);


//
// Implementation.
//

template <typename Item, typename Weight>
inline bool CDF<Item, Weight>::empty() const
{
    return m_items.empty();
}

template <typename Item, typename Weight>
inline bool CDF<Item, Weight>::valid() const
{
    return m_total_weight > Weight(0.0);
}

template <typename Item, typename Weight>
inline std::size_t CDF<Item, Weight>::size() const
{
    return m_items.size();
}

template <typename Item, typename Weight>
inline Weight CDF<Item, Weight>::get_total_weight() const
{
    return m_total_weight;
}

template <typename Item, typename Weight>
inline const typename CDF<Item, Weight>::ItemWeightPair& CDF<Item, Weight>::operator[](const std::size_t i) const
{
    assert(i < m_items.size());
    return m_items[i];
}

template <typename Item, typename Weight>
inline void CDF<Item, Weight>::clear()
{
    m_items.clear();
    m_total_weight = Weight(0.0);
}

template <typename Item, typename Weight>
inline void CDF<Item, Weight>::reserve(const std::size_t size)
{
    m_items.reserve(size);
}

template <typename Item, typename Weight>
inline void CDF<Item, Weight>::insert(const Item& item, const Weight weight)
{
    m_items.emplace_back(item, weight);
    m_total_weight = weight + m_total_weight;
}

template <typename Item, typename Weight>
void CDF<Item, Weight>::prepare()
{
    if (!valid())
        return;

    const std::size_t n = m_items.size();
    const Weight rcp_total_weight = Weight(1.0) / m_total_weight;

    for (std::size_t i = 0; i < n; ++i)
        m_items[i].second *= rcp_total_weight;

    m_densities.resize(n);

    Weight sum = Weight(0.0);
    for (std::size_t i = 0; i < n; ++i)
    {
        sum += m_items[i].second;
        m_densities[i] = sum;
    }

    // Walk back to the last item of positive weight, setting cumulative values to exactly 1.
    std::size_t k = n - 1;
    m_densities[k] = Weight(1.0);
    while (k > 0 && !(m_items[k].second > Weight(0.0)))
        m_densities[--k] = Weight(1.0);
}

template <typename Item, typename Weight>
inline std::size_t CDF<Item, Weight>::sample_index(const Weight x) const
{
    assert(valid());
    assert(m_densities.size() == m_items.size());

    // The probes of std::upper_bound, with the halves chosen by selects rather than
    // branches: x is random, so the branches would be mispredicted half the time.
    // The same index for any array, sorted or not.
    const Weight* densities = m_densities.data();
    std::size_t first = 0;
    std::size_t len = m_densities.size();
    while (len > 0)
    {
        const std::size_t half = len >> 1;
        const bool below = x < densities[first + half];
        first = below ? first : first + half + 1;
        len = below ? half : len - half - 1;
    }

    // An x of 1 or more would select the end of the array.
    return std::min(first, m_densities.size() - 1);
}

template <typename Item, typename Weight>
inline const typename CDF<Item, Weight>::ItemWeightPair& CDF<Item, Weight>::sample(const Weight x) const
{
    return m_items[sample_index(x)];
}

template <typename Item, typename Weight>
inline std::size_t CDF<Item, Weight>::sample_index(const Weight x, Weight& rescaled) const
{
    const std::size_t i = sample_index(x);

    const Weight low = i > 0 ? m_densities[i - 1] : Weight(0.0);
    const Weight width = m_densities[i] - low;
    const Weight t = width > Weight(0.0) ? (x - low) / width : Weight(0.0);

    // Rounding must not reach 1, nor go below 0 when x lies past the last value.
    const Weight below_one = Weight(1.0) - std::numeric_limits<Weight>::epsilon() / Weight(2.0);
    rescaled = t < Weight(0.0) ? Weight(0.0) : t < below_one ? t : below_one;

    return i;
}

template <typename RandomIt, typename T>
inline std::size_t sample_cdf(RandomIt begin, RandomIt end, const T x)
{
    return static_cast<std::size_t>(std::upper_bound(begin, end, x) - begin);
}

template <typename T>
inline std::size_t sample_cdf_linear_search(const T cdf[], const T x)
{
    std::size_t i = 0;

    while (cdf[i] < x)
        ++i;

    return i;
}

}   // namespace foundation
