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
#include "foundation/utility/test/loggertestlistener.h"

#include <boost/filesystem.hpp>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <memory>
#include <new>
#include <string>

using namespace foundation;
namespace bf = boost::filesystem;

// Heap allocations are counted per thread, for the suites that check that a hot path
// allocates nothing; they find the count through the executable's dynamic symbols.
// The other forms of new call this one; the standard delete frees what malloc gave.

namespace
{
    thread_local std::uint64_t t_allocation_count = 0;
}

void* operator new(std::size_t size)
{
    ++t_allocation_count;

    if (size == 0)
        size = 1;

    while (true)
    {
        if (void* ptr = std::malloc(size))
            return ptr;

        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();

        handler();
    }
}

extern "C" std::uint64_t lanterrow_thread_allocation_count()
{
    return t_allocation_count;
}

namespace
{

// A logger that writes bare messages to standard output, coloured by category on a
// terminal, for as long as it lives.
class ConsoleLogger
{
  public:
    ConsoleLogger()
      : m_target(create_console_log_target(stdout))
    {
        m_logger.set_all_formats("{message}");
        m_logger.add_target(m_target);
    }

    ~ConsoleLogger()
    {
        m_logger.remove_target(m_target);
        m_target->release();
    }

    Logger& logger()
    {
        return m_logger;
    }

  private:
    Logger          m_logger;
    ILogTarget*     m_target;
};

// Prints "N passed, N failed" and returns the exit status.
int report_counts(const std::uint64_t executed, const std::uint64_t failed)
{
    std::fflush(stdout);
    std::printf("%llu passed, %llu failed\n",
        static_cast<unsigned long long>(executed - failed),
        static_cast<unsigned long long>(failed));

    return failed > 0 ? 1 : 0;
}

void enter_tests_root(const char* argv0)
{
    bf::path exe = bf::read_symlink("/proc/self/exe");
    if (exe.empty())
        exe = bf::absolute(argv0);

    const bf::path tests_root = exe.parent_path().parent_path() / "tests";
    bf::create_directories(tests_root / "unit tests" / "outputs");
    bf::create_directories(tests_root / "unit benchmarks" / "outputs");
    bf::create_directories(tests_root / "unit benchmarks" / "plots");
    bf::current_path(tests_root);
}

// Prints every case's timing.
int run_benchmarks(const IFilter& filter)
{
    ConsoleLogger console;
    IBenchmarkListener* listener = create_logger_benchmark_listener(console.logger());
    BenchmarkResult result;
    result.add_listener(listener);
    BenchmarkSuiteRepository::instance().run(filter, result);
    listener->release();

    return report_counts(result.get_case_execution_count(), result.get_case_failure_count());
}

// Prints every failure with its file and line, and with --verbose every case that passed.
int run_tests(const IFilter& filter, const bool verbose)
{
    ConsoleLogger console;
    ITestListener* listener = create_logger_test_listener(console.logger(), verbose);
    TestResult result;
    TestSuiteRepository::instance().run(filter, *listener, result);
    listener->release();

    return report_counts(result.get_case_execution_count(), result.get_case_failure_count());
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

    return benchmark ? run_benchmarks(*filter) : run_tests(*filter, verbose);
}
