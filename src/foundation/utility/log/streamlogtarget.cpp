#include "foundation/utility/log/consolelogtarget.h"
#include "foundation/utility/log/openfilelogtarget.h"

#include "foundation/platform/console.h"
#include "foundation/utility/log/filelogtargetbase.h"

#include <unistd.h>

namespace foundation
{

namespace
{
    // Writes to a stream that the caller keeps open; the console target colours
    // the lines of each category, the open-file target writes them plain.
    class StreamLogTarget
      : public FileLogTargetBase
    {
      public:
        StreamLogTarget(std::FILE* file, const bool colored)
          : m_file(file)
          , m_colored(colored)
        {
        }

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
            if (m_colored)
                console().set_text_color(Console::StdErr, color(category));

            write_message(m_file, category, header, message);

            if (m_colored)
                console().reset_text_color(Console::StdErr);
        }

      private:
        std::FILE*  m_file;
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
    // The colour sequences go to standard error, so they are sent only to a terminal.
    return new StreamLogTarget(file, isatty(fileno(stderr)) == 1);
}

ILogTarget* create_open_file_log_target(std::FILE* file)
{
    return new StreamLogTarget(file, false);
}

}   // namespace foundation
