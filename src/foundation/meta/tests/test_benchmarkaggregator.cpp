/*
 * Checks that benchmark result files are gathered into time series, one for each benchmark case.
 * Scanning a file takes the date from its name and the ticks from its XML, appends a point to the
 * case's series, and lists the case in a dictionary nested by configuration, suite and case name,
 * whose value is the series identifier as text. The tests follow that path back from the names to
 * the series. Points are compared by index only after sort_series() has put them in date order.
 * Paths are relative, so the working directory must be the one that holds "unit tests".
 */
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/benchmark/benchmarkaggregator.h"
#include "foundation/utility/benchmark/benchmarkdatapoint.h"
#include "foundation/utility/benchmark/benchmarkseries.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace foundation;
namespace bf = boost::filesystem;
namespace bg = boost::gregorian;
namespace bpt = boost::posix_time;

namespace foundation {
namespace impl {

// Dates print in the ISO 8601 basic form in failure reports.
template <>
struct ToString<bpt::ptime, false>
{
    // Must be declared before the tests that compare dates, since those comparisons instantiate
    // it. 17:45:31 on 22 June 2010 prints as 20100622T174531.
    static std::string to_string(const bpt::ptime& date) { return bpt::to_iso_string(date); }
};

}   // namespace impl
}   // namespace foundation

TEST_SUITE(Foundation_Utility_Benchmark_BenchmarkDataPoint)
{
    TEST_CASE(GetDate_ReturnsDatePassedToConstructor)
    {
        const bpt::ptime date(bg::date(2010, bg::Jun, 22), bpt::time_duration(17, 45, 31));
        const BenchmarkDataPoint point(date, 12.0);

        EXPECT_EQ(date, point.get_date());
    }

    TEST_CASE(GetTicks_ReturnsTicksPassedToConstructor)
    {
        const bpt::ptime date(bg::date(2010, bg::Jun, 22));
        const BenchmarkDataPoint point(date, 12.0);

        EXPECT_EQ(12.0, point.get_ticks());
    }
}

TEST_SUITE(Foundation_Utility_Benchmark_BenchmarkAggregator)
{
    // Goes from names to a series in two steps: the dictionary yields the identifier as text,
    // which is parsed to the integer that the aggregator looks series up by. The result is a
    // reference obtained from the aggregator, so the tests keep the aggregator alive while they
    // use it.
    const BenchmarkSeries& get_series(
        const BenchmarkAggregator&  aggregator,
        const char*                 case_name)
    {
        const Dictionary& benchmarks = aggregator.get_benchmarks();
        const std::string id = benchmarks.dictionary("Release").dictionary("Suite").strings().get(case_name);
        return aggregator.get_series(from_string<std::uint64_t>(id));
    }

    bpt::ptime make_date(
        const int year, const int month, const int day,
        const int hours, const int minutes, const int seconds)
    {
        // Boost throws on a year, month or day out of range, so a mistyped expected date fails
        // loudly.
        return bpt::ptime(bg::date(year, month, day), bpt::time_duration(hours, minutes, seconds));
    }

    TEST_CASE(EmptyDirectory)
    {
        BenchmarkAggregator aggregator;
        aggregator.scan_directory("unit tests/inputs/test_benchmarkaggregator/empty directory");
        aggregator.sort_series();

        EXPECT_TRUE(aggregator.get_benchmarks().empty());
    }

    TEST_CASE(IncompleteBenchmarkFile)
    {
        BenchmarkAggregator aggregator;
        aggregator.scan_directory("unit tests/inputs/test_benchmarkaggregator/incomplete benchmark file/");
        aggregator.sort_series();

        const BenchmarkSeries& series = get_series(aggregator, "Case");

        // The file is listed and yields a point in spite of being incomplete.
        EXPECT_EQ(1, series.size());
    }

    TEST_CASE(NonBenchmarkFile)
    {
        BenchmarkAggregator aggregator;
        aggregator.scan_directory("unit tests/inputs/test_benchmarkaggregator/non benchmark file/");
        aggregator.sort_series();

        EXPECT_TRUE(aggregator.get_benchmarks().empty());
    }

    TEST_CASE(SingleBenchmarkFile)
    {
        BenchmarkAggregator aggregator;
        aggregator.scan_directory("unit tests/inputs/test_benchmarkaggregator/single benchmark file/");
        aggregator.sort_series();

        const BenchmarkSeries& series1 = get_series(aggregator, "Case1");
        // Indexing below needs at least one point, so a wrong size must stop the test here.
        ASSERT_EQ(1, series1.size());
        // This is the time in the file name: benchmark.20100622.174531.000.xml stands for
        // 2010-06-22, 17:45:31.
        EXPECT_EQ(make_date(2010, 6, 22, 17, 45, 31), series1[0].get_date());
        EXPECT_EQ(779.34, series1[0].get_ticks());

        const BenchmarkSeries& series2 = get_series(aggregator, "Case2");
        ASSERT_EQ(1, series2.size());
        EXPECT_EQ(make_date(2010, 6, 22, 17, 45, 31), series2[0].get_date());
        EXPECT_EQ(877.22, series2[0].get_ticks());
    }

    TEST_CASE(MultipleBenchmarkFiles)
    {
        BenchmarkAggregator aggregator;
        aggregator.scan_directory("unit tests/inputs/test_benchmarkaggregator/multiple benchmark files/");
        // Directory iteration has no fixed order, so the sort is what makes index 0 the 2009 point
        // and index 1 the 2010 one below.
        aggregator.sort_series();

        const BenchmarkSeries& series = get_series(aggregator, "Case");
        ASSERT_EQ(2, series.size());
        EXPECT_EQ(make_date(2009, 5, 21, 16, 44, 30), series[0].get_date());
        EXPECT_EQ(779.34, series[0].get_ticks());
        EXPECT_EQ(make_date(2010, 6, 22, 17, 45, 31), series[1].get_date());
        EXPECT_EQ(877.22, series[1].get_ticks());
    }

    TEST_CASE(Clear_GivenOneBenchmark_RemovesBenchmark)
    {
        BenchmarkAggregator aggregator;
        aggregator.scan_directory("unit tests/inputs/test_benchmarkaggregator/single benchmark file/");
        aggregator.sort_series();
        aggregator.clear();

        ASSERT_TRUE(aggregator.get_benchmarks().empty());
    }
}

TEST_SUITE(Foundation_Utility_Benchmark_BenchmarkAggregator_Failures)
{
    TEST_CASE(ScanDirectory_GivenUnreadableFiles_SkipsThemAndReadsTheRest)
    {
        BenchmarkAggregator aggregator;
        aggregator.scan_directory("unit tests/inputs/test_benchmarkaggregator/unreadable benchmark file/");
        aggregator.sort_series();

        // The lookup is spelled out because get_series() belongs to the other suite.
        const Dictionary& suite = aggregator.get_benchmarks().dictionary("Release").dictionary("Suite");
        const BenchmarkSeries& series = aggregator.get_series(from_string<std::uint64_t>(suite.strings().get("Case")));

        // The directory also holds the two files that the next test scans one by one. A single
        // point means that neither contributed, and that neither stopped the scan.
        ASSERT_EQ(1, series.size());
        EXPECT_EQ(877.22, series[0].get_ticks());
    }

    TEST_CASE(ScanFile_GivenImpossibleDateOrBadTicks_ReturnsFalseAndAddsNothing)
    {
        BenchmarkAggregator aggregator;

        // The name reads as year 2010, month 13, day 22. It has the right number of digits, so it
        // is the calendar that rules it out.
        EXPECT_FALSE(aggregator.scan_file(
            "unit tests/inputs/test_benchmarkaggregator/unreadable benchmark file/benchmark.20101322.174531.000.xml"));
        // 2010-06-23 is a real date, so this file is refused for its contents.
        EXPECT_FALSE(aggregator.scan_file(
            "unit tests/inputs/test_benchmarkaggregator/unreadable benchmark file/benchmark.20100623.174531.000.xml"));
        // A refused file must not leave an empty configuration or suite entry behind either.
        EXPECT_TRUE(aggregator.get_benchmarks().empty());
    }

    TEST_CASE(ScanFile_GivenDocumentTypeWithEntities_ReturnsFalseAndReadsNothingElse)
    {
        const std::string secret = "unit tests/outputs/test_benchmarkaggregator_secret.txt";
        // The text is a valid tick count. Were the entity expanded, the document below would be a
        // complete result of 1234.5 ticks and the scan would succeed, so the expected refusal
        // shows that it was not.
        file_test::write_file(secret, "1234.5");

        const std::string directory = "unit tests/outputs/test_benchmarkaggregator_doctype/";
        // Succeeds quietly when the directory is left over from an earlier run. The entity's "../"
        // leads from here to the file written above.
        boost::filesystem::create_directories(directory);
        file_test::write_file(
            directory + "benchmark.20100622.174531.000.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE benchmarkexecution [ <!ENTITY ticks SYSTEM \"../test_benchmarkaggregator_secret.txt\"> ]>\n"
            "<benchmarkexecution configuration=\"Release\"><benchmarksuite name=\"Suite\">"
            "<benchmarkcase name=\"Case\"><results><iterations>1</iterations><measurements>1</measurements>"
            "<frequency>1.0</frequency><ticks>&ticks;</ticks></results></benchmarkcase>"
            "</benchmarksuite></benchmarkexecution>\n");

        BenchmarkAggregator aggregator;
        EXPECT_FALSE(aggregator.scan_file((directory + "benchmark.20100622.174531.000.xml").c_str()));
        EXPECT_TRUE(aggregator.get_benchmarks().empty());
    }

    TEST_CASE(ScanFile_GivenMissingFileOrOtherName_ReturnsFalse)
    {
        BenchmarkAggregator aggregator;

        // The first and third paths have names in the dated form, so a name check alone could not
        // refuse them. The second has a name without a date.
        EXPECT_FALSE(aggregator.scan_file("unit tests/inputs/test_benchmarkaggregator/benchmark.20100622.174531.000.xml"));
        EXPECT_FALSE(aggregator.scan_file("unit tests/inputs/test_benchmarkaggregator/non benchmark file/results.xml"));
        EXPECT_FALSE(aggregator.scan_file("unit tests/inputs/test_benchmarkaggregator/non benchmark file/benchmark.20100622.174531.000.xml"));
    }

    TEST_CASE(ScanFile_GivenSameFileTwice_AppendsToSameSeries)
    {
        const char* Path = "unit tests/inputs/test_benchmarkaggregator/single benchmark file/benchmark.20100622.174531.000.xml";

        BenchmarkAggregator aggregator;
        EXPECT_TRUE(aggregator.scan_file(Path));
        EXPECT_TRUE(aggregator.scan_file(Path));

        const Dictionary& suite = aggregator.get_benchmarks().dictionary("Release").dictionary("Suite");
        // Two cases, Case1 and Case2, not four: a second scan finds the existing names and reuses
        // their series.
        EXPECT_EQ(2, suite.strings().size());
        // Both points carry the same date, and duplicates are kept, not merged.
        EXPECT_EQ(2, aggregator.get_series(from_string<std::uint64_t>(suite.strings().get("Case1"))).size());
    }

    TEST_CASE(ScanFile_GivenEmptySuiteAndCaseWithoutResults_ListsThemWithEmptySeries)
    {
        const bf::path Directory = "unit tests/outputs/test_benchmarkaggregator";
        const bf::path Path = Directory / "benchmark.20100622.174531.000.xml";
        // Clears what an earlier run left; removing a path that does not exist is no error.
        // create_directory() makes one level only, so "unit tests/outputs" must exist already.
        bf::remove_all(Directory);
        bf::create_directory(Directory);

        std::FILE* f = std::fopen(Path.string().c_str(), "w");
        ASSERT_TRUE(f != nullptr);
        std::fputs(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<benchmarkexecution configuration=\"Release\">\n"
            "    <benchmarksuite name=\"Empty\">\n"
            "    </benchmarksuite>\n"
            "    <benchmarksuite name=\"Suite\">\n"
            "        <benchmarkcase name=\"Case\">\n"
            "            <message>timing failed</message>\n"
            "        </benchmarkcase>\n"
            "    </benchmarksuite>\n"
            "</benchmarkexecution>\n",
            f);
        // Closing flushes the buffered text; a scan before this could find an empty or partial
        // file.
        std::fclose(f);

        BenchmarkAggregator aggregator;
        // A case that holds a message and no results is not an error, unlike one with unusable
        // ticks.
        EXPECT_TRUE(aggregator.scan_file(Path.string().c_str()));

        const Dictionary& configuration = aggregator.get_benchmarks().dictionary("Release");
        EXPECT_TRUE(configuration.dictionary("Empty").empty());

        const Dictionary& suite = configuration.dictionary("Suite");
        // The case still gets an identifier that leads to a series, so callers must expect a
        // series with no points.
        EXPECT_TRUE(aggregator.get_series(from_string<std::uint64_t>(suite.strings().get("Case"))).empty());
    }

    TEST_CASE(Series_CopiesAndComparesPointByPoint)
    {
        const bpt::ptime date(bg::date(2010, bg::Jun, 22));
        const BenchmarkDataPoint points[2] = { BenchmarkDataPoint(date, 1.0), BenchmarkDataPoint(date, 2.0) };

        BenchmarkSeries series(2, points);
        BenchmarkSeries copy(series);
        EXPECT_TRUE(series == copy);

        // Changing the copy must leave the original as it was; shared storage would keep the two
        // equal.
        copy[1] = BenchmarkDataPoint(date, 3.0);
        EXPECT_TRUE(series != copy);

        copy = series;
        // Appending a series to itself makes it grow while it is also the source. The two points
        // must be read correctly even if the storage moves, giving 4.
        copy.append(copy);
        EXPECT_EQ(4, copy.size());
    }
}
