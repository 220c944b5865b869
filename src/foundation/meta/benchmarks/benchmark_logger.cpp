/*
 * Measures what it costs a Logger to format and dispatch messages, by sending it 100 messages per
 * call with a target that does almost no work. The fixtures differ in the format string they
 * install, or leave the logger's own in place, so the gap between two cases is the price of the
 * format.
 */
#include "foundation/utility/benchmark.h"
#include "foundation/utility/log.h"

#include <cstddef>
#include <cstdint>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Utility_Log_Logger)
{
    // Receives every message and keeps only a checksum of it, so that the cost
    // measured is the logger's own.
    struct DiscardingLogTarget
      : public ILogTarget
    {
        std::uint64_t m_checksum = 0;

        void release() override
        {
            delete this;
        }

        void write(
            const LogMessage::Category  category,
            const char*                 file,
            const std::size_t           line,
            const char*                 header,
            const char*                 message) override
        {
            // Reading one character of each string is enough to use both. The casts keep
            // characters above 127 from counting as negative where char is signed.
            m_checksum += static_cast<unsigned char>(header[0]) + static_cast<unsigned char>(message[0]);
        }
    };

    struct Fixture
    {
        // Declared before the logger, so it is destroyed after it and outlives the logger's
        // pointer to it.
        DiscardingLogTarget     m_target;
        Logger                  m_logger;

        Fixture()
        {
            m_logger.add_target(&m_target);
        }

        // Delegates first, so the target is already attached when the format is set.
        explicit Fixture(const char* format)
          : Fixture()
        {
            m_logger.set_all_formats(format);
        }

        void write_messages()
        {
            for (std::size_t i = 0; i < 100; ++i)
                LOG_INFO(m_logger, "rendering tile %zu of %zu", i, static_cast<std::size_t>(100));
        }
    };

    struct MessageOnlyFixture
      : public Fixture
    {
        MessageOnlyFixture() : Fixture("{message}") {}
    };

    struct DateTimeFixture
      : public Fixture
    {
        DateTimeFixture() : Fixture("{datetime-utc} | {message}") {}
    };

    BENCHMARK_CASE_F(Write_DefaultFormat, Fixture)
    {
        write_messages();
    }

    BENCHMARK_CASE_F(Write_MessageOnlyFormat, MessageOnlyFixture)
    {
        write_messages();
    }

    BENCHMARK_CASE_F(Write_DateTimeFormat, DateTimeFixture)
    {
        write_messages();
    }
}
