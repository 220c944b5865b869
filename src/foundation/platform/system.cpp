/*
 * Reports on the machine and the running process under Linux on x86, and hands memory back to the
 * kernel. Cache sizes come from sysconf, memory figures from text files under /proc, and processor
 * features from the CPUID instruction. The small helpers in the unnamed namespace turn a failed
 * query into 0, and the public methods pass that 0 on as "unknown" unless they have a sensible
 * default. The only mutable state shared between calls is the cached descriptor of
 * /proc/self/statm, which is atomic so that threads can race to open it. Feature detection fills a
 * plain structure, on which the AVX2 check and the printed summary then work.
 */
#include "foundation/platform/system.h"

#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <boost/thread/thread.hpp>

#include <cpuid.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace foundation
{

namespace
{
    // sysconf returns -1 for an unknown name or a failure. Folding that into 0 keeps it from
    // becoming a huge unsigned number.
    std::uint64_t sysconf_value(const int name)
    {
        const long value = sysconf(name);
        return value > 0 ? static_cast<std::uint64_t>(value) : 0;
    }

    // The cache line size; 64 when the platform does not say.
    std::uint64_t cache_line_size()
    {
        // This is the line size of the L1 data cache; the L2 and L3 queries below report it as
        // well.
        const std::uint64_t size = sysconf_value(_SC_LEVEL1_DCACHE_LINESIZE);
        return size > 0 ? size : 64;
    }

    // Reads a small text file of the proc file system into a buffer; false on failure.
    bool read_proc_file(const char* path, char* buffer, const std::size_t capacity)
    {
        // When the open fails the buffer is left untouched, so callers must check the result
        // before parsing. Otherwise it is always terminated, which requires a capacity of at least
        // 1.
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;

        std::size_t size = 0;
        // One read may deliver only part of the text, so reading goes on until the end, an error
        // or a full buffer. One byte stays reserved for the terminator, and longer content is cut
        // without notice.
        while (size + 1 < capacity)
        {
            const ssize_t n = read(fd, buffer + size, capacity - 1 - size);
            if (n <= 0)
                break;
            size += static_cast<std::size_t>(n);
        }

        close(fd);
        buffer[size] = '\0';
        return size > 0;
    }

    // /proc/self/statm stays open, so that a reading costs one call instead of three
    // (the logger's default format reads it for every message). A forked child
    // closes the parent's and opens its own.
    std::atomic<int> g_statm_fd(-1);

    // /proc/self is resolved when the file is opened, so an inherited descriptor would keep
    // reporting the parent's memory. Exchanging in -1 makes the child's next reading open its own.
    void close_statm_in_child()
    {
        const int fd = g_statm_fd.exchange(-1);
        if (fd >= 0)
            close(fd);
    }

    // Returns the shared descriptor, opening it on first use, or -1 on failure. A failure is not
    // remembered, so the next call tries again. Callers must not close the result.
    int statm_fd()
    {
        const int fd = g_statm_fd.load();
        if (fd >= 0)
            return fd;

        // A function-local static is initialized once even with several threads, so the fork
        // handler is registered a single time. This comes before the descriptor is published, so
        // that a published one already has its handler.
        static const int registered = pthread_atfork(nullptr, nullptr, close_statm_in_child);
        static_cast<void>(registered);

        const int opened = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (opened < 0)
            return -1;

        // Another thread may have opened it meanwhile.
        int current = -1;
        // The exchange succeeds only while the shared value is still -1. On failure it stores the
        // other thread's descriptor in current, which is then returned after the surplus one is
        // closed.
        if (g_statm_fd.compare_exchange_strong(current, opened))
            return opened;

        close(opened);
        return current;
    }

    // The value in kB of a "Key: value kB" line of a /proc file, in bytes; 0 without it.
    std::uint64_t proc_kb_value(const char* path, const char* key)
    {
        char buffer[8192];
        if (!read_proc_file(path, buffer, sizeof(buffer)))
            return 0;

        const std::size_t key_length = std::strlen(key);
        for (const char* line = buffer; *line != '\0'; )
        {
            // Requiring the colon right after the key keeps a key from matching a longer name that
            // starts with it. strtoull skips the blanks and stops at the unit: "VmRSS:   2048 kB"
            // gives 2048 * 1024 = 2097152 bytes.
            if (std::strncmp(line, key, key_length) == 0 && line[key_length] == ':')
                return std::strtoull(line + key_length + 1, nullptr, 10) * 1024;

            const char* end = std::strchr(line, '\n');
            if (end == nullptr)
                break;
            line = end + 1;
        }

        return 0;
    }

    std::uint64_t meminfo_value(const char* key)
    {
        return proc_kb_value("/proc/meminfo", key);
    }

    // Fills regs in the order EAX, EBX, ECX, EDX, which the callers' indices 0 to 3 rely on.
    void cpuid(const std::uint32_t leaf, const std::uint32_t subleaf, std::uint32_t regs[4])
    {
        __cpuid_count(leaf, subleaf, regs[0], regs[1], regs[2], regs[3]);
    }

    // The instruction faults unless the operating system has enabled XSAVE, so callers must check
    // that CPUID bit first. The 64-bit result arrives in two halves, the high one in EDX.
    std::uint64_t xgetbv(const std::uint32_t index)
    {
        std::uint32_t eax, edx;
        __asm__ __volatile__("xgetbv" : "=a" (eax), "=d" (edx) : "c" (index));
        return (static_cast<std::uint64_t>(edx) << 32) | eax;
    }

    // The index must lie between 0 and 31; the unsigned 1 keeps the shift well defined for bit 31.
    bool bit(const std::uint32_t value, const int index)
    {
        return (value & (1u << index)) != 0;
    }
}

std::uint64_t System::get_l1_data_cache_size()
{
    return sysconf_value(_SC_LEVEL1_DCACHE_SIZE);
}

std::uint64_t System::get_l1_data_cache_line_size()
{
    return get_l1_data_cache_size() > 0 ? cache_line_size() : 0;
}

std::uint64_t System::get_l2_cache_size()
{
    return sysconf_value(_SC_LEVEL2_CACHE_SIZE);
}

std::uint64_t System::get_l2_cache_line_size()
{
    return get_l2_cache_size() > 0 ? cache_line_size() : 0;
}

std::uint64_t System::get_l3_cache_size()
{
    return sysconf_value(_SC_LEVEL3_CACHE_SIZE);
}

std::uint64_t System::get_l3_cache_line_size()
{
    return get_l3_cache_size() > 0 ? cache_line_size() : 0;
}

std::uint64_t System::get_total_physical_memory_size()
{
    return meminfo_value("MemTotal");
}

// Builds the end of a message about a size that does not fit, so the given text should end in a
// comparative such as "needs more". The result is empty when the size fits exactly or the memory
// size is unknown.
std::string System::describe_excess_physical_memory(const std::string& what, const double bytes)
{
    const std::uint64_t memory = get_total_physical_memory_size();

    if (memory == 0 || bytes <= static_cast<double>(memory))
        return std::string();

    return what + " than the " + pretty_size(memory) + " of physical memory of this machine";
}

// Physical memory plus swap; a missing swap entry simply adds 0.
std::uint64_t System::get_total_virtual_memory_size()
{
    return meminfo_value("MemTotal") + meminfo_value("SwapTotal");
}

std::uint64_t System::get_process_virtual_memory_size()
{
    // The first field of /proc/self/statm is the virtual size in pages.
    const int fd = statm_fd();
    if (fd < 0)
        return 0;

    char buffer[256];
    // Reading at offset 0 without moving the file position lets threads share the descriptor and
    // gets fresh figures each time. With 4096-byte pages, a first field of 2500 yields 10240000
    // bytes.
    const ssize_t size = pread(fd, buffer, sizeof(buffer) - 1, 0);
    if (size <= 0)
        return 0;
    buffer[size] = '\0';

    return std::strtoull(buffer, nullptr, 10) * sysconf_value(_SC_PAGESIZE);
}

std::uint64_t System::get_peak_process_virtual_memory_size()
{
    return proc_kb_value("/proc/self/status", "VmPeak");
}

std::uint64_t System::get_process_resident_memory_size()
{
    return proc_kb_value("/proc/self/status", "VmRSS");
}

std::uint64_t System::get_peak_process_resident_memory_size()
{
    return proc_kb_value("/proc/self/status", "VmHWM");
}

// Restarts the peak that get_peak_process_resident_memory_size() reads; the virtual memory peak is
// not affected. Returns false when the file cannot be opened or the kernel refuses the write.
bool System::reset_peak_process_resident_memory_size()
{
    // Writing 5 to clear_refs resets the process's peak resident size (Linux 4.0 and later).
    const int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    const bool written = write(fd, "5", 1) == 1;
    close(fd);
    return written;
}

void System::release_free_heap_memory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Drops the whole pages inside the range while the addresses stay mapped. Private anonymous memory
// reads as zeros afterwards, so the caller must no longer need the contents.
void System::release_pages(const void* data, const std::size_t size)
{
    static const std::uintptr_t PageSize = std::max<std::uint64_t>(sysconf_value(_SC_PAGESIZE), 4096);
    // The start is rounded up and the end down, so neighbouring data on partly covered pages
    // survives. With 4096-byte pages, address 0x1001 and size 0x3000 give 0x2000 to 0x4000; size
    // 0x800 gives an end of 0x1000, below the start, and nothing happens. The mask needs a power
    // of two.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + PageSize - 1) & ~(PageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(PageSize - 1);

    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void System::advise_huge_pages(const void* data, const std::size_t size)
{
#if defined(MADV_HUGEPAGE)
    const std::uintptr_t PageSize = LargePageSize;
    // Rounds inwards as release_pages() does, so a range that holds no complete, aligned large
    // page gets no advice.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + PageSize - 1) & ~(PageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(PageSize - 1);

    // Advice only: a kernel without large pages leaves the range as it is.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

const char* System::get_cpu_architecture()
{
    return "x86 64-bit";
}

std::uint64_t System::get_logical_cpu_core_count()
{
    // Boost returns 0 when the count is unknown; callers get at least 1.
    const unsigned int count = boost::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

void System::detect_x86_cpu_features(X86CPUFeatures& features)
{
    // Features whose CPUID leaf the processor lacks are never assigned below, so they must start
    // out false.
    std::memset(&features, 0, sizeof(features));

    std::uint32_t regs[4];

    // Highest basic leaf and vendor string (EBX, EDX, ECX).
    cpuid(0, 0, regs);
    const std::uint32_t max_basic_leaf = regs[0];
    char vendor[13];
    std::memcpy(vendor + 0, &regs[1], 4);
    std::memcpy(vendor + 4, &regs[3], 4);
    std::memcpy(vendor + 8, &regs[2], 4);
    vendor[12] = '\0';

    if (std::strcmp(vendor, "GenuineIntel") == 0)
        features.m_vendor = X86CPUVendor::Intel;
    else if (std::strcmp(vendor, "AuthenticAMD") == 0)
        features.m_vendor = X86CPUVendor::AMD;
    else features.m_vendor = X86CPUVendor::Unknown;

    if (max_basic_leaf >= 1)
    {
        cpuid(1, 0, regs);
        const std::uint32_t ecx = regs[2], edx = regs[3];
        features.m_hw_mmx = bit(edx, 23);
        features.m_hw_sse = bit(edx, 25);
        features.m_hw_sse2 = bit(edx, 26);
        features.m_hw_sse3 = bit(ecx, 0);
        features.m_hw_ssse3 = bit(ecx, 9);
        features.m_hw_fma3 = bit(ecx, 12);
        features.m_hw_sse41 = bit(ecx, 19);
        features.m_hw_sse42 = bit(ecx, 20);
        features.m_hw_aes = bit(ecx, 25);
        features.m_hw_avx = bit(ecx, 28);
        features.m_hw_f16c = bit(ecx, 29);
        features.m_hw_rdrand = bit(ecx, 30);
    }

    // Leaves above the reported maximum do not return meaningful feature bits, hence the check
    // before each query.
    if (max_basic_leaf >= 7)
    {
        cpuid(7, 0, regs);
        const std::uint32_t ebx = regs[1], ecx = regs[2];
        features.m_hw_bmi1 = bit(ebx, 3);
        features.m_hw_avx2 = bit(ebx, 5);
        features.m_hw_bmi2 = bit(ebx, 8);
        features.m_hw_mpx = bit(ebx, 14);
        features.m_hw_avx512f = bit(ebx, 16);
        features.m_hw_avx512dq = bit(ebx, 17);
        features.m_hw_adx = bit(ebx, 19);
        features.m_hw_avx512ifma = bit(ebx, 21);
        features.m_hw_avx512pf = bit(ebx, 26);
        features.m_hw_avx512er = bit(ebx, 27);
        features.m_hw_avx512cd = bit(ebx, 28);
        features.m_hw_sha = bit(ebx, 29);
        features.m_hw_avx512bw = bit(ebx, 30);
        features.m_hw_avx512vl = bit(ebx, 31);
        features.m_hw_prefetchwt1 = bit(ecx, 0);
        features.m_hw_avx512vbmi = bit(ecx, 1);
    }

    // Extended leaves have their own maximum, which is asked for separately from the basic one.
    cpuid(0x80000000u, 0, regs);
    if (regs[0] >= 0x80000001u)
    {
        cpuid(0x80000001u, 0, regs);
        const std::uint32_t ecx = regs[2], edx = regs[3];
        features.m_hw_x64 = bit(edx, 29);
        features.m_hw_abm = bit(ecx, 5);
        features.m_hw_sse4a = bit(ecx, 6);
        features.m_hw_xop = bit(ecx, 11);
        features.m_hw_fma4 = bit(ecx, 16);
    }

    // The operating system must have enabled XSAVE and save the extended registers.
    if (max_basic_leaf >= 1)
    {
        cpuid(1, 0, regs);
        // Bit 27 says that XGETBV may be executed, so it must be tested before xgetbv() is called.
        if (bit(regs[2], 27) && bit(regs[2], 28))
        {
            const std::uint64_t xcr0 = xgetbv(0);
            // All bits of a mask must be set, as each stands for a register state the system
            // saves. A value of 0x7 enables AVX only, while 0xE7 enables AVX-512 too.
            features.m_os_avx = (xcr0 & 0x6) == 0x6;
            features.m_os_avx512 = features.m_os_avx && (xcr0 & 0xE6) == 0xE6;
        }
    }
}

// Processor support alone is not enough: without the system saving the wide registers, AVX2 code
// cannot run.
bool System::can_run_avx2()
{
    X86CPUFeatures features;
    detect_x86_cpu_features(features);
    return features.m_hw_avx2 && features.m_os_avx;
}

void System::print_information(Logger& logger)
{
    X86CPUFeatures features;
    detect_x86_cpu_features(features);

    // The placeholders are matched by position, so a new row needs its argument at the same place
    // in the list.
    LOG_INFO(
        logger,
        "system information:\n"
        "  architecture                  %s\n"
        "  vendor                        %s\n"
        "  logical cores                 %s\n"
        "  L1 data cache                 size %s, line size %s\n"
        "  L2 cache                      size %s, line size %s\n"
        "  L3 cache                      size %s, line size %s\n"
        "  instruction sets              %s\n"
        "  physical memory               size %s\n"
        "  virtual memory                size %s\n"
        "  default wallclock timer       %s Hz\n"
        "  default processor timer       %s Hz",
        get_cpu_architecture(),
        get_vendor_name(features.m_vendor),
        pretty_uint(get_logical_cpu_core_count()).c_str(),
        pretty_size(get_l1_data_cache_size()).c_str(),
        pretty_size(get_l1_data_cache_line_size()).c_str(),
        pretty_size(get_l2_cache_size()).c_str(),
        pretty_size(get_l2_cache_line_size()).c_str(),
        pretty_size(get_l3_cache_size()).c_str(),
        pretty_size(get_l3_cache_line_size()).c_str(),
        get_instruction_sets_string(features).c_str(),
        pretty_size(get_total_physical_memory_size()).c_str(),
        pretty_size(get_total_virtual_memory_size()).c_str(),
        pretty_uint(DefaultWallclockTimer().frequency()).c_str(),
        pretty_uint(DefaultProcessorTimer().frequency()).c_str());
}

const char* System::get_vendor_name(const X86CPUVendor vendor)
{
    switch (vendor)
    {
      case X86CPUVendor::Intel: return "Intel";
      case X86CPUVendor::AMD: return "AMD";
      default: return "unknown";
    }
}

// Lists what the processor offers, in table order and separated by spaces, such as "SSE SSE2".
// Whether the operating system enables AVX is not considered here.
std::string System::get_instruction_sets_string(const X86CPUFeatures& features)
{
    const struct { bool m_present; const char* m_name; } sets[] =
    {
        { features.m_hw_sse,   "SSE" },
        { features.m_hw_sse2,  "SSE2" },
        { features.m_hw_sse3,  "SSE3" },
        { features.m_hw_ssse3, "SSSE3" },
        { features.m_hw_sse41, "SSE4.1" },
        { features.m_hw_sse42, "SSE4.2" },
        { features.m_hw_sse4a, "SSE4a" },
        { features.m_hw_avx,   "AVX" },
        { features.m_hw_avx2,  "AVX2" },
        { features.m_hw_fma3,  "FMA3" },
        { features.m_hw_f16c,  "F16C" }
    };

    std::string result;

    for (const auto& set : sets)
    {
        if (set.m_present)
        {
            if (!result.empty())
                result += ' ';
            result += set.m_name;
        }
    }

    return result.empty() ? "base instruction set" : result;
}

}   // namespace foundation
