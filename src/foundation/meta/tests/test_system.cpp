/*
 * Checks what System reports about the processor, the process and its memory. Since real values
 * differ between machines, most cases test relations instead: a size grows after a mapping, a peak
 * is not below a current reading, a reset lowers the peak. The memory cases create known mappings
 * with mmap and compare readings taken before, during and after them, so the order of the readings
 * matters. Resident sizes are compared with a tolerance, Slack.
 */
#include "foundation/meta/tests/logtestutils.h"
#include "foundation/platform/system.h"
#include "foundation/utility/test.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Platform_System)
{
    // Clears all flags, so that a test sets just those it is about and the resulting text depends
    // on nothing else.
    System::X86CPUFeatures no_features()
    {
        System::X86CPUFeatures features;
        std::memset(&features, 0, sizeof(features));
        return features;
    }

    TEST_CASE(GetInstructionSetsString_GivenNoExtension_ReturnsBaseInstructionSet)
    {
        EXPECT_EQ("base instruction set", System::get_instruction_sets_string(no_features()));
    }

    TEST_CASE(GetInstructionSetsString_GivenSSEAndSSE2_ReturnsThemWithoutTrailingBlank)
    {
        System::X86CPUFeatures features = no_features();
        features.m_hw_sse = true;
        features.m_hw_sse2 = true;

        EXPECT_EQ("SSE SSE2", System::get_instruction_sets_string(features));
    }

    TEST_CASE(GetVendorName_GivenUnknownVendor_ReturnsUnknown)
    {
        EXPECT_EQ("unknown", std::string(System::get_vendor_name(System::X86CPUVendor::Unknown)));
    }

    // The build requires SSE4.2, so the machine running the tests has it.
    TEST_CASE(DetectX86CPUFeatures_DetectsSSE42)
    {
        System::X86CPUFeatures features;
        System::detect_x86_cpu_features(features);

        EXPECT_TRUE(features.m_hw_sse);
        EXPECT_TRUE(features.m_hw_sse2);
        EXPECT_TRUE(features.m_hw_sse42);
        EXPECT_TRUE(features.m_hw_x64);
    }

    TEST_CASE(GetLogicalCPUCoreCount_IsNeverZero)
    {
        EXPECT_TRUE(System::get_logical_cpu_core_count() >= 1);
    }

    TEST_CASE(GetProcessVirtualMemorySize_IsNotZero)
    {
        EXPECT_TRUE(System::get_process_virtual_memory_size() > 0);
    }

    // Whether reserving address space in this process grows its reported size.
    bool reported_size_follows_a_new_mapping()
    {
        const std::size_t reserved = std::size_t(1) << 30;
        const std::uint64_t before = System::get_process_virtual_memory_size();

        // Inaccessible, unreserved pages take up address space without using memory, so a whole
        // GiB can be mapped cheaply.
        void* mapping = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapping == MAP_FAILED)
            return false;

        // This must be read before munmap, which would take the growth away again.
        const std::uint64_t after = System::get_process_virtual_memory_size();
        munmap(mapping, reserved);

        // A reading of zero counts as failure. The comparison is not an equality because other
        // mappings may appear between the two readings.
        return before > 0 && after >= before + reserved;
    }

    TEST_CASE(GetProcessVirtualMemorySize_FollowsMappingsOfThisProcessAndOfAForkedChild)
    {
        EXPECT_TRUE(reported_size_follows_a_new_mapping());

        // The child repeats the check on its own address space: a reading still tied to the parent
        // would not grow with the child's mapping. The outcome travels back as the exit status,
        // and _exit avoids running the exit handlers and flushing the stream buffers inherited
        // from the parent.
        const pid_t pid = fork();
        if (pid == 0)
            _exit(reported_size_follows_a_new_mapping() ? 0 : 1);

        // A failed fork gives -1, with which waitpid would wait for any child.
        ASSERT_TRUE(pid > 0);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status));
    }

    // Virtual memory includes physical memory.
    TEST_CASE(GetTotalVirtualMemorySize_IsAtLeastPhysicalMemorySize)
    {
        const std::uint64_t physical = System::get_total_physical_memory_size();

        EXPECT_TRUE(physical > 0);
        EXPECT_TRUE(System::get_total_virtual_memory_size() >= physical);
    }

    TEST_CASE(GetL1DataCacheLineSize_IsZeroOrPowerOfTwo)
    {
        const std::uint64_t size = System::get_l1_data_cache_line_size();

        // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 48 & 47 is 32.
        // For zero the unsigned subtraction wraps, and the result is still 0.
        EXPECT_EQ(0, size & (size - 1));
    }

    TEST_CASE(GetPeakProcessVirtualMemorySize_IsAtLeastTheCurrentSize)
    {
        // The current size is read first, so growth between the two calls can only raise the peak.
        const std::uint64_t current = System::get_process_virtual_memory_size();

        EXPECT_TRUE(current > 0);
        EXPECT_TRUE(System::get_peak_process_virtual_memory_size() >= current);
    }

    const std::size_t MiB = std::size_t(1) << 20;

    // The kernel counts resident pages per processor and sums the counts lazily: a
    // reading can be off by some pages per processor.
    const std::size_t Slack = 16 * MiB;

    // Pages of a private mapping, the first touched ones of them written to.
    struct Pages
    {
        const std::size_t   m_size;
        void*               m_data;

        // The touched size must not exceed the size of the mapping. Writing is what makes the
        // kernel back the pages with memory; untouched ones remain mere address space. If mmap
        // fails, m_data holds MAP_FAILED, which is not null, and users check for it.
        Pages(const std::size_t size, const std::size_t touched)
          : m_size(size)
          , m_data(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0))
        {
            if (m_data != MAP_FAILED)
                std::memset(m_data, 1, touched);
        }

        // Unmapping at the end of the scope lets the tests below read the peak once the pages are
        // gone.
        ~Pages()
        {
            if (m_data != MAP_FAILED)
                munmap(m_data, m_size);
        }
    };

    // Only the pages written to count, not the address space reserved around them, and
    // the peak stays once they are unmapped.
    TEST_CASE(GetPeakProcessResidentMemorySize_RisesByTheTouchedPagesOnly)
    {
        // Without the reset, a higher peak left by earlier work could hide the rise measured here.
        ASSERT_TRUE(System::reset_peak_process_resident_memory_size());
        const std::uint64_t before = System::get_process_resident_memory_size();

        std::uint64_t peak;
        {
            const Pages pages(1024 * MiB, 64 * MiB);
            ASSERT_TRUE(pages.m_data != MAP_FAILED);
            peak = System::get_peak_process_resident_memory_size();
        }

        EXPECT_TRUE(before > 0);
        // Slack is added on the left because subtracting unsigned sizes could wrap. With 100 MiB
        // before, the peak must be at least 148 MiB and below 612 MiB; counting the full 1024 MiB
        // mapping would break the upper bound.
        EXPECT_TRUE(peak + Slack >= before + 64 * MiB);
        EXPECT_TRUE(peak < before + 512 * MiB);
        EXPECT_TRUE(System::get_peak_process_resident_memory_size() + Slack >= peak);
    }

    TEST_CASE(ResetPeakProcessResidentMemorySize_BringsThePeakDownToTheCurrentSize)
    {
        std::uint64_t peak;
        {
            const Pages pages(64 * MiB, 64 * MiB);
            ASSERT_TRUE(pages.m_data != MAP_FAILED);
            peak = System::get_peak_process_resident_memory_size();
        }

        ASSERT_TRUE(System::reset_peak_process_resident_memory_size());
        const std::uint64_t reset_peak = System::get_peak_process_resident_memory_size();

        // A zero from a failed reading would pass the next check, so it is ruled out first.
        EXPECT_TRUE(reset_peak > 0);
        // The peak has to fall by the 64 MiB released, less the tolerance: from 164 MiB to 116 MiB
        // or lower.
        EXPECT_TRUE(reset_peak + 64 * MiB <= peak + Slack);
    }

    TEST_CASE(PrintInformation_LogsOneInfoMessage)
    {
        const std::string text = log_test::logged("{category}: {message}", System::print_information);

        // 75 is the exact length of the two expected lines, so both must change together. The
        // category is repeated before each line of the message.
        EXPECT_EQ("info: system information:\ninfo:   architecture                  x86 64-bit\n", text.substr(0, 75));
        // This line is searched for anywhere, so the check does not depend on what is printed
        // before it.
        EXPECT_TRUE(text.find("info:   default processor timer       1,000,000 Hz\n") != std::string::npos);
    }
}
