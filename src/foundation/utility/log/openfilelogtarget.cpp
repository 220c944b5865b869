/*
 * Writes log messages to a stdio stream opened by the caller, handing each one to the base class's
 * write_message with its category and header.
 */
#include "foundation/utility/log/openfilelogtarget.h"

#include "foundation/utility/log/filelogtargetbase.h"

namespace foundation
{

namespace
{
    class OpenFileLogTarget
      : public FileLogTargetBase
    {
      public:
        explicit OpenFileLogTarget(std::FILE* file)
          : m_file(file)
        {
        }

        // Valid only for a target made with new, as the factory below does.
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
            // The source file and line are not passed on.
            write_message(m_file, category, header, message);
        }

      private:
        // Not closed by this class, so it must stay open while messages may arrive.
        std::FILE* m_file;
    };
}

ILogTarget* create_open_file_log_target(std::FILE* file)
{
    return new OpenFileLogTarget(file);
}

}   // namespace foundation
