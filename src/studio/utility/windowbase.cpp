#include "windowbase.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSize>
#include <QStyle>
#include <QVariant>

#include <algorithm>

namespace lanterrow {
namespace studio {

const char* const OrganizationName = "lanterrow";
const char* const OrganizationDomain = "lanterrow.org";
const char* const ApplicationName = "lanterrow.studio";

namespace
{
    // The frame that the window manager puts around the window, which it adds only once
    // the window is mapped: the frame of its parent's window stands in for it, a title
    // bar for that of a window without a parent.
    QMargins expected_frame(const QWidget* window)
    {
        const QWidget* anchor = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
        if (anchor == nullptr)
            return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);

        return
            QMargins(
                anchor->geometry().left() - anchor->frameGeometry().left(),
                anchor->geometry().top() - anchor->frameGeometry().top(),
                anchor->frameGeometry().right() - anchor->geometry().right(),
                anchor->frameGeometry().bottom() - anchor->geometry().bottom());
    }

    // Moves the window's frame, of that size, where it reaches out of the area, into it.
    void move_into(QWidget* window, const QRect& area, QRect frame_rect)
    {
        frame_rect.moveLeft(std::max(area.left(), std::min(frame_rect.left(), area.right() + 1 - frame_rect.width())));
        frame_rect.moveTop(std::max(area.top(), std::min(frame_rect.top(), area.bottom() + 1 - frame_rect.height())));

        // For a window, pos() and move() are those of its frame's top left corner.
        window->move(frame_rect.topLeft());
    }
}

void resize_to_fit_screen(QWidget* window, const QSize& size)
{
    const QRect available = window->screen()->availableGeometry();
    const QMargins frame = expected_frame(window);

    const QSize fitted = size.boundedTo(available.size().shrunkBy(frame)).expandedTo(window->minimumSize());
    window->resize(fitted);

    const QRect frame_rect(window->pos(), fitted.grownBy(frame));
    if (!available.contains(frame_rect))
        move_into(window, available, frame_rect);
}

bool restore_geometry_within_screen(QWidget* window, const QByteArray& geometry)
{
    if (!window->restoreGeometry(geometry))
        return false;

    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return true;

    // Qt brings only the title bar within reach, and keeps a size that the screen cannot
    // hold; a window that lies wholly on the screen stays where it was left.
    resize_to_fit_screen(window, window->size());

    return true;
}

WindowBase::WindowBase(QWidget* parent, const QString& window_name)
  : QWidget(parent)
  , m_settings_key(window_name + "_geometry")
  , m_placed(false)
{
}

void WindowBase::load_settings()
{
    const QSettings settings(OrganizationName, ApplicationName);

    if (restore_geometry_within_screen(this, settings.value(m_settings_key).toByteArray()))
        m_placed = true;
}

void WindowBase::save_settings()
{
    QSettings settings(OrganizationName, ApplicationName);
    settings.setValue(m_settings_key, saveGeometry());
}

void WindowBase::closeEvent(QCloseEvent* event)
{
    save_settings();
}

void WindowBase::showEvent(QShowEvent* event)
{
    // Placed once, at the first show, when the layout has given the window its size;
    // later shows keep wherever the user left it.
    if (!m_placed && !event->spontaneous())
    {
        place_within_screen();
        m_placed = true;
    }

    QWidget::showEvent(event);
}

void WindowBase::place_within_screen()
{
    const QWidget* anchor = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen = anchor != nullptr ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;

    const QRect available = screen->availableGeometry();
    const QMargins frame = expected_frame(this);

    const QSize size =
        this->size()
            .boundedTo(available.size().shrunkBy(frame))
            .expandedTo(minimumSize());
    resize(size);

    QRect frame_rect(QPoint(0, 0), size.grownBy(frame));
    frame_rect.moveCenter(anchor != nullptr ? anchor->frameGeometry().center() : available.center());
    move_into(this, available, frame_rect);
}

}   // namespace studio
}   // namespace lanterrow
