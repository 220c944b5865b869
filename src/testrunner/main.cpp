// Runs the built-in test suites of liblanterrow, or its benchmark suites.
//
//   lanterrow.tests [--verbose] [filter]
//   lanterrow.tests --benchmark [filter]
//
// The filter is a regular expression matched against suite and case names.
// Suites run with the tests root of the build tree as working directory.

#include "foundation/utility/benchmark.h"
#include "foundation/utility/filter/passthroughfilter.h"
#include "foundation/utility/filter/regexfilter.h"
#include "foundation/utility/log.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale>
#include <memory>
#include <string>

using namespace foundation;
namespace bf = boost::filesystem;

namespace
{

class ConsoleTestListener
  : public TestListenerBase
{
  public:
    explicit ConsoleTestListener(const bool verbose)
      : m_verbose(verbose)
    {
    }

    void release() override
    {
        delete this;
    }

    void begin_suite(const TestSuite& test_suite) override
    {
        if (m_verbose)
            std::printf("%s:\n", test_suite.get_name());
    }

    void begin_case(const TestSuite& test_suite, const char* test_case_name) override
    {
        m_case_reported = false;
    }

    void end_case(
        const TestSuite&    test_suite,
        const char*         test_case_name,
        const TestResult&   test_suite_result,
        const TestResult&   test_case_result,
        const TestResult&   cumulated_result) override
    {
        if (m_verbose && test_case_result.get_case_failure_count() == 0)
            std::printf("  [passed] %s\n", test_case_name);
    }

    void write(
        const TestSuite&        test_suite,
        const char*             test_case_name,
        const char*             file,
        const std::uint64_t     line,
        const TestMessage::Type message_type,
        const char*             message) override
    {
        if (!m_case_reported)
        {
            std::printf("[failed] %s / %s\n", test_suite.get_name(), test_case_name);
            m_case_reported = true;
        }

        std::printf("    %s in %s, line %llu:\n",
            TestMessage::name(message_type), file, static_cast<unsigned long long>(line));

        const char* begin = message;
        while (true)
        {
            const char* end = std::strchr(begin, '\n');
            const int length = static_cast<int>(end ? end - begin : std::strlen(begin));
            std::printf("      %.*s\n", length, begin);
            if (end == nullptr)
                break;
            begin = end + 1;
        }

        std::fflush(stdout);
    }

  private:
    const bool  m_verbose;
    bool        m_case_reported = false;
};

void enter_tests_root(const char* argv0)
{
    bf::path exe = bf::read_symlink("/proc/self/exe");
    if (exe.empty())
        exe = bf::absolute(argv0);

    const bf::path tests_root = exe.parent_path().parent_path() / "tests";
    bf::create_directories(tests_root / "unit tests" / "outputs");
    bf::create_directories(tests_root / "unit benchmarks" / "plots");
    bf::current_path(tests_root);
}

// Prints every case's timing and ends with "N passed, N failed".
int run_benchmarks(const IFilter& filter)
{
    Logger logger;
    logger.set_all_formats("{message}");

    ILogTarget* log_target = create_open_file_log_target(stdout);
    logger.add_target(log_target);

    IBenchmarkListener* listener = create_logger_benchmark_listener(logger);
    BenchmarkResult result;
    result.add_listener(listener);
    BenchmarkSuiteRepository::instance().run(filter, result);
    listener->release();

    logger.remove_target(log_target);
    log_target->release();

    const std::size_t executed = result.get_case_execution_count();
    const std::size_t failed = result.get_case_failure_count();

    std::printf("%zu passed, %zu failed\n", executed - failed, failed);

    return failed > 0 ? 1 : 0;
}

}   // namespace

int main(int argc, char* argv[])
{
    bool verbose = false;
    bool benchmark = false;
    const char* pattern = nullptr;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--verbose") == 0 || std::strcmp(argv[i], "-v") == 0)
            verbose = true;
        else if (std::strcmp(argv[i], "--benchmark") == 0 || std::strcmp(argv[i], "-b") == 0)
            benchmark = true;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::printf("usage: %s [--verbose] [filter]\n", argv[0]);
            std::printf("       %s --benchmark [filter]\n", argv[0]);
            return 0;
        }
        else pattern = argv[i];
    }

    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());

    enter_tests_root(argv[0]);

    std::unique_ptr<IFilter> filter;
    if (pattern != nullptr)
    {
        std::unique_ptr<RegExFilter> regex_filter(new RegExFilter(pattern));
        if (!regex_filter->is_valid())
        {
            std::fprintf(stderr, "invalid filter: %s\n", pattern);
            return 1;
        }
        filter = std::move(regex_filter);
    }
    else filter.reset(new PassThroughFilter());

    if (benchmark)
        return run_benchmarks(*filter);

    ConsoleTestListener* listener = new ConsoleTestListener(verbose);
    TestResult result;
    TestSuiteRepository::instance().run(*filter, *listener, result);
    listener->release();

    const std::uint64_t executed = result.get_case_execution_count();
    const std::uint64_t failed = result.get_case_failure_count();

    std::printf("%llu passed, %llu failed\n",
        static_cast<unsigned long long>(executed - failed),
        static_cast<unsigned long long>(failed));

    return failed > 0 ? 1 : 0;
}
