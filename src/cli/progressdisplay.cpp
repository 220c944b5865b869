#include "cli/progressdisplay.h"

#include "shared/application/progresstilecallback.h"
#include "shared/application/superlogger.h"

#include "renderer/kernel/rendering/itilecallback.h"

#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace lanterrow {
namespace cli {

namespace
{
    // Seconds between two lines: drawn often enough to look live on a terminal, written
    // rarely enough to keep logs short.
    const double InPlaceInterval = 0.1;
    const double MessageInterval = 5.0;

    // The columns of the terminal on standard error; 0 when unknown.
    std::size_t get_terminal_width()
    {
        winsize size;
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    }
}

struct ProgressDisplay::Impl
  : public shared::ProgressCountingTileCallback
  , public foundation::ILogTarget
{
    shared::SuperLogger&    m_console;
    foundation::Logger&     m_logger;
    const bool              m_in_place;
    const std::size_t       m_samples_per_pixel;

    // Guarded by the callback's lock, as is the progress.
    std::string             m_line;             // the line drawn in place, empty when none
    bool                    m_shown = false;    // whether a line was shown
    bool                    m_updated = false;  // whether a progressive frame was updated
    double                  m_last_time = 0.0;  // elapsed seconds when the last line was shown

    struct Factory
      : public renderer::ITileCallbackFactory
    {
        Impl& m_impl;

        explicit Factory(Impl& impl) : m_impl(impl) {}

        // Owned by the display.
        void release() override {}

        renderer::ITileCallback* create() override { return &m_impl; }
    };

    Factory                 m_factory;

    Impl(
        shared::SuperLogger&    console,
        foundation::Logger&     logger,
        const bool              in_place,
        const std::size_t       pass_count,
        const std::size_t       samples_per_pixel)
      : ProgressCountingTileCallback(pass_count)
      , m_console(console)
      , m_logger(logger)
      , m_in_place(in_place)
      , m_samples_per_pixel(samples_per_pixel)
      , m_factory(*this)
    {
    }

    // Owned by the display, as callback and as log target.
    void release() override
    {
    }

    void on_progressive_frame_update(const renderer::Frame* frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_updated = true;
    }

    void report(const shared::TileProgress& progress) override
    {
        // The first tile shows that rendering has begun, and gives a first estimate.
        const double elapsed = progress.get_elapsed_seconds();
        const double interval = m_in_place ? InPlaceInterval : MessageInterval;
        if (m_shown && elapsed - m_last_time < interval && !progress.is_complete())
            return;

        m_shown = true;
        m_last_time = elapsed;

        if (m_in_place)
        {
            m_line = make_line(progress);
            draw_line();
        }
        else LOG_INFO(m_console, "%s", make_line(progress).c_str());
    }

    std::string make_line(const shared::TileProgress& progress) const
    {
        const double elapsed = progress.get_elapsed_seconds();

        std::string line = "rendering, " + progress.get_done_text() + " done";
        line += ", " + foundation::pretty_time(elapsed, 0) + " elapsed";

        if (m_samples_per_pixel > 0 && elapsed > 0.0)
        {
            const double samples = static_cast<double>(progress.get_rendered_pixels()) * m_samples_per_pixel;
            line += ", " + foundation::pretty_uint(static_cast<std::uint64_t>(samples / elapsed)) + " samples/s";
        }

        line += ", about " + foundation::pretty_time(progress.get_remaining_seconds(), 0) + " remaining";

        return line;
    }

    // Called under the lock.
    void draw_line() const
    {
        // A line longer than the terminal would wrap, and a carriage return would no
        // longer reach its start.
        const std::size_t width = get_terminal_width();
        const std::string shown = width > 1 && m_line.size() >= width ? m_line.substr(0, width - 1) : m_line;

        std::fprintf(stderr, "\r%s\033[K", shown.c_str());
        std::fflush(stderr);
    }

    // Called under the lock.
    void clear_line() const
    {
        std::fputs("\r\033[K", stderr);
    }

    // Messages of the global logger, on their way to the console.
    void write(
        const foundation::LogMessage::Category  category,
        const char*                             file,
        const std::size_t                       line,
        const char*                             header,
        const char*                             message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);

        if (!m_line.empty())
            clear_line();

        m_console.get_log_target()->write(category, file, line, header, message);

        if (!m_line.empty())
            draw_line();
    }

    bool is_anything_rendered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown || m_updated;
    }

    void finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);

        if (!m_line.empty())
        {
            std::fputs("\n", stderr);
            m_line.clear();
        }
    }
};

ProgressDisplay::ProgressDisplay(
    shared::SuperLogger&    console,
    foundation::Logger&     logger,
    const bool              in_place,
    const std::size_t       pass_count,
    const std::size_t       samples_per_pixel)
  : impl(new Impl(console, logger, in_place, pass_count, samples_per_pixel))
{
    logger.remove_target(console.get_log_target());
    logger.add_target(impl.get());
}

ProgressDisplay::~ProgressDisplay()
{
    finish();

    impl->m_logger.remove_target(impl.get());
    impl->m_logger.add_target(impl->m_console.get_log_target());
}

renderer::ITileCallbackFactory& ProgressDisplay::tile_callback_factory()
{
    return impl->m_factory;
}

void ProgressDisplay::finish()
{
    impl->finish();
}

bool ProgressDisplay::is_anything_rendered() const
{
    return impl->is_anything_rendered();
}

}   // namespace cli
}   // namespace lanterrow
