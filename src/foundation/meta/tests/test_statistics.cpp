/*
 * Checks how named statistics are stored, printed and merged. A Statistics object holds entries of
 * several kinds under unique names and prints one line per entry, in the order of insertion.
 * Merging looks up each incoming name: an unknown one is added, a known one of the same kind is
 * combined by the rule of its kind, and a known one of another kind throws. StatisticsVector
 * applies the same idea one level up, to named sets of statistics. The expected strings fix the
 * column layout, so a change to the formatting shows up in nearly all of these cases.
 */
#include "foundation/math/population.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <memory>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Statistics)
{
    // Builds a population of three values; the suite on entries further down borrows this helper
    // too.
    template <typename T>
    Population<T> make_population(const T a, const T b, const T c)
    {
        Population<T> population;
        population.insert(a);
        population.insert(b);
        population.insert(c);
        return population;
    }

    TEST_CASE(EmptyStatistics)
    {
        Statistics stats;

        // An empty set prints a placeholder instead of an empty string.
        EXPECT_EQ("  no statistics", stats.to_string());
    }

    TEST_CASE(SingleUnsignedIntegerStatistic)
    {
        Statistics stats;
        stats.insert<std::uint64_t>("some value", 17000);

        // Two spaces of indent and a title field of 30 characters come first, so the value starts
        // at the 33rd character. Integers get a comma between groups of three digits.
        EXPECT_EQ("  some value                    17,000", stats.to_string());
    }

    TEST_CASE(SingleFloatingPointStatistic)
    {
        Statistics stats;
        stats.insert<double>("some value", 42.6);

        EXPECT_EQ("  some value                    42.6", stats.to_string());
    }

    TEST_CASE(SingleStringStatistic)
    {
        Statistics stats;
        // The entry is built by hand and handed over in a unique_ptr, which passes ownership to
        // the set.
        stats.insert(std::unique_ptr<Statistics::StringEntry>(new Statistics::StringEntry("some value", "", "bunny")));

        EXPECT_EQ("  some value                    bunny", stats.to_string());
    }

    TEST_CASE(SingleDefaultInitializedUnsignedIntegerPopulationStatistic)
    {
        Statistics stats;
        // The last argument is the number of decimals for the average and the deviation; the
        // minimum and maximum of an integer population print as integers. An empty population
        // prints zeros, with no division by its size of zero showing up as NaN.
        stats.insert("some value", Population<std::uint64_t>(), 1);

        EXPECT_EQ("  some value                    avg 0.0  min 0  max 0  dev 0.0", stats.to_string());
    }

    TEST_CASE(SingleUnsignedIntegerPopulationStatistic)
    {
        Statistics stats;
        stats.insert("some value", make_population<std::uint64_t>(1, 2, 3), 1);

        // The deviation divides by the number of values: the squared distances from 2 add up to 2,
        // and sqrt(2 / 3) = 0.816. Dividing by one less would print 1.0.
        EXPECT_EQ("  some value                    avg 2.0  min 1  max 3  dev 0.8", stats.to_string());
    }

    TEST_CASE(SingleUnsignedIntegerPopulationStatisticWithUnit)
    {
        Statistics stats;
        // Building the entry directly gives access to the unit, which is appended to each of the
        // four numbers.
        stats.insert(
            std::unique_ptr<Statistics::PopulationEntry<std::uint64_t>>(
                new Statistics::PopulationEntry<std::uint64_t>(
                    "some value", "%", make_population<std::uint64_t>(1, 2, 3), 1)));

        EXPECT_EQ("  some value                    avg 2.0%  min 1%  max 3%  dev 0.8%", stats.to_string());
    }

    TEST_CASE(SingleFloatingPointPopulationStatistic)
    {
        Statistics stats;
        stats.insert(
            std::unique_ptr<Statistics::PopulationEntry<double>>(
                new Statistics::PopulationEntry<double>(
                    "some value", "", make_population(0.1, 0.2, 0.3), 1)));

        // The real deviation is about 0.082, which one decimal rounds to 0.1. For a floating-point
        // population the precision applies to the minimum and maximum as well.
        EXPECT_EQ("  some value                    avg 0.2  min 0.1  max 0.3  dev 0.1", stats.to_string());
    }

    TEST_CASE(SingleFloatingPointPopulationStatisticWithUnit)
    {
        Statistics stats;
        stats.insert(
            std::unique_ptr<Statistics::PopulationEntry<double>>(
                new Statistics::PopulationEntry<double>(
                    "some value", "%", make_population(0.1, 0.2, 0.3), 1)));

        EXPECT_EQ("  some value                    avg 0.2%  min 0.1%  max 0.3%  dev 0.1%", stats.to_string());
    }

    TEST_CASE(SingleStatisticWithLongTitle)
    {
        Statistics stats;
        stats.insert<std::uint64_t>("the name of this value is too long to fit", 17);

        // The title is cut to fit its field: "the name of this value is too" has 29 characters and
        // the space before the value is the 30th, so the value keeps its column.
        EXPECT_EQ("  the name of this value is too 17", stats.to_string());
    }

    TEST_CASE(MultipleStatistics)
    {
        Statistics stats;
        stats.insert<std::uint64_t>("first value", 17);
        stats.insert<double>("second value", 42.6);

        // Lines are joined by a newline, with none after the last.
        EXPECT_EQ(
            "  first value                   17\n"
            "  second value                  42.6",
            stats.to_string());
    }

    TEST_CASE(Merge_GivenNewStatistic_InsertsIt)
    {
        Statistics stats;
        stats.insert<std::uint64_t>("existing value", 17);

        Statistics other_stats;
        other_stats.insert<std::uint64_t>("new value", 42);

        stats.merge(other_stats);

        EXPECT_EQ(
            "  existing value                17\n"
            "  new value                     42",
            stats.to_string());
    }

    TEST_CASE(Merge_GivenExistingStatisticOfSameType_MergesIt)
    {
        Statistics stats;
        stats.insert<std::uint64_t>("existing value", 17000);

        Statistics other_stats;
        other_stats.insert<std::uint64_t>("existing value", 42);

        stats.merge(other_stats);

        // Integer entries merge by addition: 17000 + 42.
        EXPECT_EQ("  existing value                17,042", stats.to_string());
    }

    TEST_CASE(Merge_GivenNewPercentStatistic_InsertsIt)
    {
        Statistics stats;
        // The arguments are a part, a whole and the number of decimals: 5 of 10 is 50.0%.
        stats.insert_percent<int>("existing value", 5, 10, 1);

        Statistics other_stats;
        other_stats.insert_percent<int>("new value", 14, 20, 1);

        stats.merge(other_stats);

        EXPECT_EQ(
            "  existing value                50.0%\n"
            "  new value                     70.0%",
            stats.to_string());
    }

    TEST_CASE(Merge_GivenExistingPercentStatistic_MergesIt)
    {
        Statistics stats;
        stats.insert_percent<int>("existing value", 68, 400, 1);

        Statistics other_stats;
        other_stats.insert_percent<int>("existing value", 20, 50, 1);

        stats.merge(other_stats);

        // Parts and wholes are added separately before dividing: (68 + 20) / (400 + 50) = 88 / 450
        // = 19.6%. Averaging the two percentages, 17% and 40%, would give 28.5%.
        EXPECT_EQ("  existing value                19.6%", stats.to_string());
    }
}

TEST_SUITE(Foundation_Utility_StatisticsVector)
{
    TEST_CASE(ToString_GivenTwoitems)
    {
        Statistics stats1;
        stats1.insert<std::uint64_t>("counter 1", 17);

        Statistics stats2;
        stats2.insert<std::uint64_t>("counter 2", 42);

        StatisticsVector vec;
        vec.insert("stats 1", stats1);
        vec.insert("stats 2", stats2);

        // The name of each set is a heading line, followed by the set's own text with its usual
        // indent.
        EXPECT_EQ(
            "stats 1:\n"
            "  counter 1                     17\n"
            "stats 2:\n"
            "  counter 2                     42",
            vec.to_string());
    }
}

TEST_SUITE(Foundation_Utility_Statistics_Entries)
{
    using TestSuiteFoundation_Utility_Statistics::make_population;

    TEST_CASE(PercentEntry_GivenZeroTotal_PrintsNotApplicableOrInfinite)
    {
        Statistics stats;
        // A whole of zero never reaches the division: 0 of 0 has no meaningful ratio and prints as
        // n/a, while 3 of 0 prints as infinite.
        stats.insert_percent<int>("zero", 0, 0, 1);
        stats.insert_percent<double>("nonzero", 3.0, 0.0, 1);

        EXPECT_EQ(
            "  zero                          n/a\n"
            "  nonzero                       infinite",
            stats.to_string());
    }

    TEST_CASE(Insert_GivenExistingName_ThrowsExceptionDuplicateNameAndKeepsSet)
    {
        Statistics stats;
        stats.insert<std::uint64_t>("value", 1);

        // Names are unique across kinds, so a floating-point entry cannot take the name of an
        // integer one. The rejected insertion must leave the first entry as it was, which the text
        // below confirms.
        EXPECT_EXCEPTION(Statistics::ExceptionDuplicateName,
        {
            stats.insert<double>("value", 2.0);
        });

        EXPECT_EQ("  value                         1", stats.to_string());
    }

    TEST_CASE(Merge_GivenSameNameOfOtherType_ThrowsExceptionTypeMismatch)
    {
        Statistics stats;
        stats.insert<double>("value", 1.0);

        Statistics other_stats;
        other_stats.insert<std::uint64_t>("value", 2);

        // An integer count and a floating-point value have no common merge rule, so the name clash
        // is an error instead of a silent conversion.
        EXPECT_EXCEPTION(Statistics::ExceptionTypeMismatch,
        {
            stats.merge(other_stats);
        });
    }

    TEST_CASE(ExceptionMessages_NameTheStatistic)
    {
        EXPECT_EQ(
            "a statistic with this name already exists: value",
            std::string(Statistics::ExceptionDuplicateName("value").what()));
        EXPECT_EQ(
            "type mismatch while merging this statistic: value",
            std::string(Statistics::ExceptionTypeMismatch("value").what()));
    }

    TEST_CASE(Merge_GivenStringEntries_KeepsFirstText)
    {
        Statistics stats;
        // Times and sizes are turned into text on insertion: 0.5 s becomes "500 ms" and 1536 bytes
        // become 1536 / 1024 = 1.5 KB. Text cannot be added up, so merging keeps what was there
        // first; the time does not become 2.5 s.
        stats.insert_time("time", 0.5, 1);
        stats.insert_size("size", 1536);
        stats.insert("text", std::string("bunny"));

        Statistics other_stats;
        other_stats.insert_time("time", 2.0, 1);
        other_stats.insert_size("size", 2048);
        other_stats.insert("text", std::string("other"));

        stats.merge(other_stats);

        EXPECT_EQ(
            "  time                          500 ms\n"
            "  size                          1.5 KB\n"
            "  text                          bunny",
            stats.to_string());
    }

    TEST_CASE(Merge_GivenPopulations_CombinesThem)
    {
        Statistics stats;
        stats.insert("value", make_population<std::uint64_t>(1, 2, 3), 1);

        Statistics other_stats;
        other_stats.insert("value", make_population<std::uint64_t>(4, 5, 6), 2);

        stats.merge(other_stats);

        // The result is that of the six values 1 to 6 taken together: average 21 / 6 = 3.5 and
        // deviation sqrt(17.5 / 6) = 1.71. The two decimals come from the merged-in entry, since
        // the first one asked for one.
        EXPECT_EQ("  value                         avg 3.50  min 1  max 6  dev 1.71", stats.to_string());
    }

    TEST_CASE(CopyConstructor_ClonesEntries)
    {
        Statistics stats;
        stats.insert<std::int64_t>("value", -1234);

        const Statistics copy(stats);
        // Clearing the source after the copy shows that the copy has entries of its own.
        stats.clear();

        EXPECT_EQ("  value                         -1,234", copy.to_string());
        EXPECT_EQ("  no statistics", stats.to_string());
    }
}

TEST_SUITE(Foundation_Utility_StatisticsVector_Merge)
{
    TEST_CASE(Merge_GivenSetOfExistingName_MergesIntoIt)
    {
        Statistics stats;
        stats.insert<std::uint64_t>("counter", 17);

        // make builds a vector with a single named set. Merging "stats" again adds up the
        // counters, 17 + 17 = 34, while "other" matches no name and is appended. It still shows
        // 17, so merging works on copies and leaves the local set alone.
        StatisticsVector vec = StatisticsVector::make("stats", stats);
        vec.merge(StatisticsVector::make("stats", stats));
        vec.merge(StatisticsVector::make("other", stats));

        EXPECT_EQ(
            "stats:\n"
            "  counter                       34\n"
            "other:\n"
            "  counter                       17",
            vec.to_string());
    }
}
