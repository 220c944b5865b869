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
#include <QVariant>

#include <algorithm>

namespace lanterrow {
namespace studio {

const char* const OrganizationName = "lanterrow";
const char* const OrganizationDomain = "lanterrow.org";
const char* const ApplicationName = "lanterrow.studio";

WindowBase::WindowBase(QWidget* parent, const QString& window_name)
  : QWidget(parent)
  , m_settings_key(window_name + "_geometry")
  , m_placed(false)
{
}

void WindowBase::load_settings()
{
    const QSettings settings(OrganizationName, ApplicationName);

    // Qt keeps a restored geometry within the screens.
    if (restoreGeometry(settings.value(m_settings_key).toByteArray()))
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

    // The window manager adds its frame only once the window is mapped: the anchor's
    // frame stands in for it.
    const QMargins frame =
        anchor != nullptr
            ? QMargins(
                  anchor->geometry().left() - anchor->frameGeometry().left(),
                  anchor->geometry().top() - anchor->frameGeometry().top(),
                  anchor->frameGeometry().right() - anchor->geometry().right(),
                  anchor->frameGeometry().bottom() - anchor->geometry().bottom())
            : QMargins();

    const QSize size =
        this->size()
            .boundedTo(available.size().shrunkBy(frame))
            .expandedTo(minimumSize());
    resize(size);

    QRect frame_rect(QPoint(0, 0), size.grownBy(frame));
    frame_rect.moveCenter(anchor != nullptr ? anchor->frameGeometry().center() : available.center());
    frame_rect.moveLeft(std::max(available.left(), std::min(frame_rect.left(), available.right() + 1 - frame_rect.width())));
    frame_rect.moveTop(std::max(available.top(), std::min(frame_rect.top(), available.bottom() + 1 - frame_rect.height())));

    // For a window, move() places the top left corner of its frame.
    move(frame_rect.topLeft());
}

}   // namespace studio
}   // namespace lanterrow
