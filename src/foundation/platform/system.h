#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace foundation { class Logger; }

namespace foundation
{

//
// Information about the machine. Every query returns 0 when the platform cannot answer.
//

class System
{
  public:
    enum class X86CPUVendor : std::uint32_t
    {
        Unknown = 0,
        Intel   = 1,
        AMD     = 2
    };

    // Every field is false unless the processor reports the feature.
    struct X86CPUFeatures
    {
        X86CPUVendor    m_vendor;

        bool            m_hw_mmx;
        bool            m_hw_x64;
        bool            m_hw_abm;
        bool            m_hw_rdrand;
        bool            m_hw_bmi1;
        bool            m_hw_bmi2;
        bool            m_hw_adx;
        bool            m_hw_prefetchwt1;
        bool            m_hw_mpx;

        bool            m_hw_sse;
        bool            m_hw_sse2;
        bool            m_hw_sse3;
        bool            m_hw_ssse3;
        bool            m_hw_sse41;
        bool            m_hw_sse42;
        bool            m_hw_sse4a;
        bool            m_hw_aes;
        bool            m_hw_sha;

        bool            m_hw_f16c;
        bool            m_hw_avx;
        bool            m_hw_xop;
        bool            m_hw_fma3;
        bool            m_hw_fma4;
        bool            m_hw_avx2;

        bool            m_hw_avx512f;
        bool            m_hw_avx512pf;
        bool            m_hw_avx512er;
        bool            m_hw_avx512cd;
        bool            m_hw_avx512vl;
        bool            m_hw_avx512bw;
        bool            m_hw_avx512dq;
        bool            m_hw_avx512ifma;
        bool            m_hw_avx512vbmi;

        // Whether the operating system saves the AVX and AVX-512 registers.
        bool            m_os_avx;
        bool            m_os_avx512;
    };

    // Sizes in bytes.
    static std::uint64_t get_l1_data_cache_size();
    static std::uint64_t get_l1_data_cache_line_size();
    static std::uint64_t get_l2_cache_size();
    static std::uint64_t get_l2_cache_line_size();
    static std::uint64_t get_l3_cache_size();
    static std::uint64_t get_l3_cache_line_size();

    static std::uint64_t get_total_physical_memory_size();

    // "WHAT than the 15.6 GB of physical memory of this machine" when BYTES exceed the
    // machine's physical memory; empty when they fit or when the memory is unknown.
    static std::string describe_excess_physical_memory(const std::string& what, const double bytes);

    // Physical memory plus swap space.
    static std::uint64_t get_total_virtual_memory_size();

    static std::uint64_t get_process_virtual_memory_size();
    static std::uint64_t get_peak_process_virtual_memory_size();

    static std::uint64_t get_process_resident_memory_size();
    static std::uint64_t get_peak_process_resident_memory_size();

    // Brings the peak resident size down to the current one, so that the next reading
    // gives the peak of what follows; false when the platform cannot.
    static bool reset_peak_process_resident_memory_size();

    // Gives the free pages of the process's heaps back to the operating system where
    // the C library can (a thread's heap otherwise keeps what the thread freed).
    static void release_free_heap_memory();

    // Gives the whole pages inside [data, data + size) back to the operating system at
    // once, for heap storage that holds nothing of use any more (about to be freed): the
    // pages read as zeros when touched again.
    static void release_pages(const void* data, const std::size_t size);

    // The size of a large page.
    static constexpr std::size_t LargePageSize = std::size_t(1) << 21;

    // Asks for the whole large pages inside [data, data + size) to be backed by large
    // pages when they are first touched: a large array then takes far fewer page faults.
    static void advise_huge_pages(const void* data, const std::size_t size);

    static const char* get_cpu_architecture();

    // At least 1.
    static std::uint64_t get_logical_cpu_core_count();

    static void detect_x86_cpu_features(X86CPUFeatures& features);

    // Whether the processor has AVX2 and the operating system saves its registers:
    // whether code compiled for AVX2 may run.
    static bool can_run_avx2();

    // Logs the system information message at the info level.
    static void print_information(Logger& logger);

    // "Intel", "AMD" or "unknown".
    static const char* get_vendor_name(const X86CPUVendor vendor);

    // The detected extensions among SSE to F16C, separated by blanks,
    // or "base instruction set" when there is none.
    static std::string get_instruction_sets_string(const X86CPUFeatures& features);
};

}   // namespace foundation
