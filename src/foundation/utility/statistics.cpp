/*
 * Collects named values of several types, merges sets gathered separately and prints them as
 * aligned text. A Statistics owns its entries in a vector, which fixes the printing order, and
 * finds them by name through a map of raw pointers into that vector's entries; both must change
 * together. Copying goes through the virtual clone of each entry, merging through its virtual
 * merge, which checks the other entry's type where it needs its value. StatisticsVector applies
 * the same merging one level up, to named sets.
 */
#include "foundation/utility/statistics.h"

#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <utility>

namespace foundation
{

//
// Exceptions.
//

Statistics::ExceptionDuplicateName::ExceptionDuplicateName(const char* name)
  : StringException("a statistic with this name already exists", name)
{
}

Statistics::ExceptionTypeMismatch::ExceptionTypeMismatch(const char* name)
  : StringException("type mismatch while merging this statistic", name)
{
}


//
// Entries.
//

Statistics::Entry::Entry(const std::string& name)
  : m_name(name)
{
}

Statistics::Entry::Entry(const std::string& name, const std::string& unit)
  : m_name(name)
  , m_unit(unit)
{
}

Statistics::IntegerEntry::IntegerEntry(const std::string& name, const std::string& unit, const std::int64_t value)
  : Entry(name, unit)
  , m_value(value)
{
}

// Copying through the concrete type keeps the value, name and unit when the caller holds only a
// base pointer.
std::unique_ptr<Statistics::Entry> Statistics::IntegerEntry::clone() const
{
    return std::unique_ptr<Entry>(new IntegerEntry(*this));
}

void Statistics::IntegerEntry::merge(const Entry* other)
{
    m_value += cast<IntegerEntry>(other).m_value;
}

std::string Statistics::IntegerEntry::to_string() const
{
    return pretty_int(m_value);
}

Statistics::UnsignedIntegerEntry::UnsignedIntegerEntry(const std::string& name, const std::string& unit, const std::uint64_t value)
  : Entry(name, unit)
  , m_value(value)
{
}

std::unique_ptr<Statistics::Entry> Statistics::UnsignedIntegerEntry::clone() const
{
    return std::unique_ptr<Entry>(new UnsignedIntegerEntry(*this));
}

void Statistics::UnsignedIntegerEntry::merge(const Entry* other)
{
    m_value += cast<UnsignedIntegerEntry>(other).m_value;
}

std::string Statistics::UnsignedIntegerEntry::to_string() const
{
    return pretty_uint(m_value);
}

Statistics::FloatingPointEntry::FloatingPointEntry(const std::string& name, const std::string& unit, const double value)
  : Entry(name, unit)
  , m_value(value)
{
}

std::unique_ptr<Statistics::Entry> Statistics::FloatingPointEntry::clone() const
{
    return std::unique_ptr<Entry>(new FloatingPointEntry(*this));
}

void Statistics::FloatingPointEntry::merge(const Entry* other)
{
    m_value += cast<FloatingPointEntry>(other).m_value;
}

std::string Statistics::FloatingPointEntry::to_string() const
{
    return pretty_scalar(m_value, 1);
}

Statistics::StringEntry::StringEntry(const std::string& name, const std::string& unit, const std::string& value)
  : Entry(name, unit)
  , m_value(value)
{
}

std::unique_ptr<Statistics::Entry> Statistics::StringEntry::clone() const
{
    return std::unique_ptr<Entry>(new StringEntry(*this));
}

// Does not check the other entry's type, so unlike the other entries it throws no mismatch. Times
// and sizes are stored as text entries too, so merging them keeps the first figure instead of
// adding.
void Statistics::StringEntry::merge(const Entry* other)
{
}

std::string Statistics::StringEntry::to_string() const
{
    return m_value;
}

template <typename T>
Statistics::PercentEntry<T>::PercentEntry(
    const std::string&  name,
    const std::string&  unit,
    const T             value,
    const T             total,
    const std::int64_t  precision)
  : Entry(name, unit)
  , m_value(value)
  , m_total(total)
  , m_precision(precision)
{
}

template <typename T>
std::unique_ptr<Statistics::Entry> Statistics::PercentEntry<T>::clone() const
{
    return std::unique_ptr<Entry>(new PercentEntry(*this));
}

template <typename T>
void Statistics::PercentEntry<T>::merge(const Entry* other)
{
    // The cast comes first so that a mismatch throws before any field has changed. An entry for
    // another T is a mismatch too.
    const PercentEntry& typed_other = cast<PercentEntry>(other);
    // Adding both parts weights each share by its total: 1 of 10 merged with 30 of 40 gives 31 of
    // 50, or 62%, not the mean of 10% and 75%.
    m_value += typed_other.m_value;
    m_total += typed_other.m_total;
    m_precision = std::max(m_precision, typed_other.m_precision);
}

template <typename T>
std::string Statistics::PercentEntry<T>::to_string() const
{
    // Settles the zero total before the division below.
    if (m_total == T(0))
        return m_value == T(0) ? "n/a" : "infinite";

    // Converting to double before multiplying avoids integer overflow and truncation: 1 of 8 gives
    // 12.5, not 12.
    const double percent = static_cast<double>(m_value) * 100.0 / static_cast<double>(m_total);
    return pretty_scalar(percent, static_cast<long>(m_precision)) + "%";
}

template <typename T>
Statistics::PopulationEntry<T>::PopulationEntry(
    const std::string&      name,
    const std::string&      unit,
    const Population<T>&    value,
    const std::int64_t      precision)
  : Entry(name, unit)
  , m_value(value)
  , m_precision(precision)
{
}

template <typename T>
std::unique_ptr<Statistics::Entry> Statistics::PopulationEntry<T>::clone() const
{
    return std::unique_ptr<Entry>(new PopulationEntry(*this));
}

template <typename T>
void Statistics::PopulationEntry<T>::merge(const Entry* other)
{
    // Populations of integers and of doubles are distinct entry types, so merging one into the
    // other throws.
    const PopulationEntry& typed_other = cast<PopulationEntry>(other);
    m_value.merge(typed_other.m_value);
    m_precision = std::max(m_precision, typed_other.m_precision);
}

template <typename T>
std::string Statistics::PopulationEntry<T>::to_string() const
{
    // Integer minima and maxima print without decimals.
    std::ostringstream sstr;
    // Pins the decimal point and leaves digits ungrouped, whatever global locale the host program
    // has set.
    sstr.imbue(std::locale::classic());
    sstr << std::fixed << std::setprecision(static_cast<int>(m_precision));
    sstr << "avg " << m_value.get_mean() << m_unit;
    sstr << "  min " << m_value.get_min() << m_unit;
    sstr << "  max " << m_value.get_max() << m_unit;
    sstr << "  dev " << m_value.get_dev() << m_unit;
    return sstr.str();
}

// The member templates are defined in this source file only, so a type used elsewhere must be
// listed here or the program fails to link.
template class Statistics::PercentEntry<int>;
template class Statistics::PercentEntry<std::uint64_t>;
template class Statistics::PercentEntry<float>;
template class Statistics::PercentEntry<double>;
template class Statistics::PopulationEntry<std::uint64_t>;
template class Statistics::PopulationEntry<double>;


//
// Statistics class implementation.
//

Statistics::Statistics(const Statistics& rhs)
{
    // Entries are cloned because they are uniquely owned, and insertion builds a new index
    // pointing at the clones rather than at the entries of the source.
    insert(rhs);
}

Statistics& Statistics::operator=(const Statistics& rhs)
{
    // Without this test, self-assignment would destroy the entries before copying them.
    if (this != &rhs)
    {
        clear();
        insert(rhs);
    }

    return *this;
}

void Statistics::clear()
{
    // The index goes first, as it points into the entries destroyed next.
    m_index.clear();
    m_entries.clear();
}

void Statistics::insert_time(const std::string& name, const double seconds, const std::int64_t precision)
{
    // The duration is formatted now and the number of seconds is not kept.
    insert_entry(std::unique_ptr<Entry>(
        new StringEntry(name, std::string(), pretty_time(seconds, static_cast<long>(precision)))));
}

void Statistics::insert_size(const std::string& name, const std::uint64_t bytes, const std::int64_t precision)
{
    insert_entry(std::unique_ptr<Entry>(
        new StringEntry(name, std::string(), pretty_size(bytes, static_cast<long>(precision)))));
}

void Statistics::insert(const Statistics& other)
{
    // A name already present throws partway through, and the copies inserted before it stay.
    for (const auto& entry : other.m_entries)
        insert_entry(entry->clone());
}

void Statistics::merge(const Statistics& other)
{
    for (const auto& other_entry : other.m_entries)
    {
        // A type mismatch propagates from here, leaving the entries handled earlier already
        // merged.
        const auto i = m_index.find(other_entry->m_name);

        if (i == m_index.end())
            insert_entry(other_entry->clone());
        else i->second->merge(other_entry.get());
    }
}

std::string Statistics::to_string(const std::size_t max_header_length) const
{
    if (m_entries.empty())
        return "  no statistics";

    std::string result;

    for (const auto& entry : m_entries)
    {
        if (!result.empty())
            result += '\n';

        // Cuts or pads the name to the exact column width so that values line up: with a width of
        // 5, "Rendering" becomes "Rende" and "Ray" gets two trailing spaces.
        std::string header = entry->m_name.substr(0, max_header_length);
        header.resize(max_header_length, ' ');

        result += "  ";
        result += header;
        result += entry->to_string();
    }

    return result;
}

void Statistics::insert_entry(std::unique_ptr<Entry> entry)
{
    // Checked before anything is stored, so a duplicate leaves the set as it was.
    if (m_index.find(entry->m_name) != m_index.end())
        throw ExceptionDuplicateName(entry->m_name.c_str());

    // The raw pointer is taken before the move below empties the smart pointer. It stays valid as
    // the vector grows, since only the smart pointers are relocated, not the entries.
    m_index[entry->m_name] = entry.get();
    m_entries.push_back(std::move(entry));
}


//
// StatisticsVector class implementation.
//

StatisticsVector StatisticsVector::make(const std::string& name, const Statistics& stats)
{
    StatisticsVector vec;
    vec.insert(name, stats);
    return vec;
}

void StatisticsVector::insert(const std::string& name, const Statistics& stats)
{
    m_stats.push_back(NamedStatistics{ name, stats });
}

void StatisticsVector::merge(const StatisticsVector& other)
{
    for (const NamedStatistics& named_stats : other.m_stats)
        merge(named_stats);
}

void StatisticsVector::merge(const NamedStatistics& named_stats)
{
    // A linear search, which also settles repeated names: the first set of that name receives the
    // merge and later ones are left alone.
    for (NamedStatistics& existing : m_stats)
    {
        if (existing.m_name == named_stats.m_name)
        {
            existing.m_stats.merge(named_stats.m_stats);
            return;
        }
    }

    m_stats.push_back(named_stats);
}

std::string StatisticsVector::to_string(const std::size_t max_header_length) const
{
    std::string result;

    for (const NamedStatistics& named_stats : m_stats)
    {
        // Empty only before the first set, because each one adds at least a colon; this separates
        // sets without a trailing line feed.
        if (!result.empty())
            result += '\n';

        result += named_stats.m_name;
        result += ":\n";
        result += named_stats.m_stats.to_string(max_header_length);
    }

    return result;
}

}   // namespace foundation
