#pragma once

#include "foundation/core/exceptions/stringexception.h"
#include "foundation/math/population.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace foundation
{

//
// An ordered set of uniquely named, typed entries that merge by name (numbers add,
// percentages add value and total, populations combine, text keeps the first) and
// print one per line behind a name column.
//

class Statistics
{
  public:
    class ExceptionDuplicateName
      : public StringException
    {
      public:
        explicit ExceptionDuplicateName(const char* name);
    };

    class ExceptionTypeMismatch
      : public StringException
    {
      public:
        explicit ExceptionTypeMismatch(const char* name);
    };

    class Entry
    {
      public:
        std::string m_name;
        std::string m_unit;

        explicit Entry(const std::string& name);
        Entry(const std::string& name, const std::string& unit);

        virtual ~Entry() = default;

        virtual std::unique_ptr<Entry> clone() const = 0;

        // Throws ExceptionTypeMismatch when the other entry is of another type.
        virtual void merge(const Entry* other) = 0;

        // The printed value, without the name.
        virtual std::string to_string() const = 0;

      protected:
        // The other entry as one of type E, or ExceptionTypeMismatch.
        template <typename E>
        static const E& cast(const Entry* other);
    };

    class IntegerEntry
      : public Entry
    {
      public:
        std::int64_t m_value;

        IntegerEntry(const std::string& name, const std::string& unit, const std::int64_t value);

        std::unique_ptr<Entry> clone() const override;
        void merge(const Entry* other) override;
        std::string to_string() const override;
    };

    class UnsignedIntegerEntry
      : public Entry
    {
      public:
        std::uint64_t m_value;

        UnsignedIntegerEntry(const std::string& name, const std::string& unit, const std::uint64_t value);

        std::unique_ptr<Entry> clone() const override;
        void merge(const Entry* other) override;
        std::string to_string() const override;
    };

    class FloatingPointEntry
      : public Entry
    {
      public:
        double m_value;

        FloatingPointEntry(const std::string& name, const std::string& unit, const double value);

        std::unique_ptr<Entry> clone() const override;
        void merge(const Entry* other) override;
        std::string to_string() const override;
    };

    class StringEntry
      : public Entry
    {
      public:
        std::string m_value;

        StringEntry(const std::string& name, const std::string& unit, const std::string& value);

        std::unique_ptr<Entry> clone() const override;

        // Keeps this entry's text, whatever the other entry is.
        void merge(const Entry* other) override;

        std::string to_string() const override;
    };

    // Instantiated for int, unsigned 64-bit integers, float and double.
    template <typename T>
    class PercentEntry
      : public Entry
    {
      public:
        T               m_value;
        T               m_total;
        std::int64_t    m_precision;

        PercentEntry(
            const std::string&  name,
            const std::string&  unit,
            const T             value,
            const T             total,
            const std::int64_t  precision);

        std::unique_ptr<Entry> clone() const override;
        void merge(const Entry* other) override;

        // "n/a" when total and value are 0, "infinite" when only the total is.
        std::string to_string() const override;
    };

    // Instantiated for unsigned 64-bit integers and double.
    template <typename T>
    class PopulationEntry
      : public Entry
    {
      public:
        Population<T>   m_value;
        std::int64_t    m_precision;

        PopulationEntry(
            const std::string&      name,
            const std::string&      unit,
            const Population<T>&    value,
            const std::int64_t      precision);

        std::unique_ptr<Entry> clone() const override;
        void merge(const Entry* other) override;

        // "avg <mean>  min <min>  max <max>  dev <deviation>", the unit after each figure.
        std::string to_string() const override;
    };

    Statistics() = default;
    Statistics(const Statistics& rhs);
    Statistics& operator=(const Statistics& rhs);

    void clear();

    // Throws ExceptionDuplicateName (and destroys the entry) when the name is taken.
    template <typename E>
    void insert(std::unique_ptr<E> entry);

    // Signed and unsigned integers, floating-point values and texts, with an empty unit.
    template <typename T>
    void insert(const std::string& name, const T& value);

    template <typename T>
    void insert(const std::string& name, const Population<T>& value, const std::int64_t precision = 1);

    template <typename T>
    void insert_percent(const std::string& name, const T value, const T total, const std::int64_t precision = 1);

    // Stored as the text of pretty_time().
    void insert_time(const std::string& name, const double seconds, const std::int64_t precision = 1);

    // Stored as the text of pretty_size().
    void insert_size(const std::string& name, const std::uint64_t bytes, const std::int64_t precision = 1);

    // Inserts copies of all entries of the other set, in its order.
    void insert(const Statistics& other);

    // Entries of new names are appended, the others merged.
    void merge(const Statistics& other);

    std::string to_string(const std::size_t max_header_length = 30) const;

  private:
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::map<std::string, Entry*>       m_index;

    void insert_entry(std::unique_ptr<Entry> entry);
};

// Named sets of statistics, in insertion order.
class StatisticsVector
{
  public:
    struct NamedStatistics
    {
        std::string m_name;
        Statistics  m_stats;
    };

    static StatisticsVector make(const std::string& name, const Statistics& stats);

    // Names are not checked for uniqueness.
    void insert(const std::string& name, const Statistics& stats);

    void merge(const StatisticsVector& other);

    // Merges into the first set of the same name, or appends a copy.
    void merge(const NamedStatistics& named_stats);

    std::string to_string(const std::size_t max_header_length = 30) const;

  private:
    std::vector<NamedStatistics> m_stats;
};


//
// Statistics class implementation.
//

template <typename E>
inline const E& Statistics::Entry::cast(const Entry* other)
{
    const E* typed_other = dynamic_cast<const E*>(other);
    if (typed_other == nullptr)
        throw ExceptionTypeMismatch(other->m_name.c_str());
    return *typed_other;
}

template <typename E>
inline void Statistics::insert(std::unique_ptr<E> entry)
{
    insert_entry(std::unique_ptr<Entry>(std::move(entry)));
}

template <typename T>
inline void Statistics::insert(const std::string& name, const T& value)
{
    if constexpr (std::is_floating_point<T>::value)
        insert_entry(std::unique_ptr<Entry>(new FloatingPointEntry(name, std::string(), value)));
    else if constexpr (std::is_integral<T>::value && std::is_signed<T>::value)
        insert_entry(std::unique_ptr<Entry>(new IntegerEntry(name, std::string(), value)));
    else if constexpr (std::is_integral<T>::value)
        insert_entry(std::unique_ptr<Entry>(new UnsignedIntegerEntry(name, std::string(), value)));
    else insert_entry(std::unique_ptr<Entry>(new StringEntry(name, std::string(), value)));
}

template <typename T>
inline void Statistics::insert(const std::string& name, const Population<T>& value, const std::int64_t precision)
{
    insert_entry(std::unique_ptr<Entry>(new PopulationEntry<T>(name, std::string(), value, precision)));
}

template <typename T>
inline void Statistics::insert_percent(const std::string& name, const T value, const T total, const std::int64_t precision)
{
    insert_entry(std::unique_ptr<Entry>(new PercentEntry<T>(name, std::string(), value, total, precision)));
}

}   // namespace foundation
