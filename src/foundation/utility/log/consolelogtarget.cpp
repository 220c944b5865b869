/*
 * Writes log messages to a stdio stream supplied by the caller, coloured by category. Each write
 * sets the colour if colouring is on, lets the base class print the message line by line, then
 * restores the colour. Callers see only the ILogTarget interface: the factory function allocates
 * the target and release() destroys it.
 */
#include "foundation/utility/log/consolelogtarget.h"

#include "foundation/platform/console.h"
#include "foundation/utility/log/filelogtargetbase.h"

#include <unistd.h>

namespace foundation
{

namespace
{
    class ConsoleLogTarget
      : public FileLogTargetBase
    {
      public:
        explicit ConsoleLogTarget(std::FILE* file)
          : m_file(file)
          , m_colored(isatty(fileno(stderr)) == 1)
        {
        }

        void release() override
        {
            // Requires an object made with new. The stream is left open, as it belongs to the
            // caller.
            delete this;
        }

        void write(
            const LogMessage::Category  category,
            const char*                 file,
            const std::size_t           line,
            const char*                 header,
            const char*                 message) override
        {
            if (m_colored)
                console().set_text_color(Console::StdErr, color(category));

            write_message(m_file, category, header, message);

            if (m_colored)
                console().reset_text_color(Console::StdErr);
        }

      private:
        std::FILE*  m_file;
        // Decided once, at construction, from standard error, the stream that the colour calls
        // address, and not from m_file.
        const bool  m_colored;

        static Console::Color color(const LogMessage::Category category)
        {
            switch (category)
            {
              case LogMessage::Error:
              case LogMessage::Fatal:
                return Console::BrightRed;

              case LogMessage::Debug:
                return Console::BrightGreen;

              case LogMessage::Warning:
                return Console::BrightMagenta;

              default:
                return Console::Default;
            }
        }
    };
}

ILogTarget* create_console_log_target(std::FILE* file)
{
    return new ConsoleLogTarget(file);
}

}   // namespace foundation
