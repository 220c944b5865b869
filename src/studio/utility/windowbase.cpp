#include "windowbase.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QSettings>
#include <QVariant>

namespace lanterrow {
namespace studio {

const char* const OrganizationName = "lanterrow";
const char* const OrganizationDomain = "lanterrow.org";
const char* const ApplicationName = "lanterrow.studio";

WindowBase::WindowBase(QWidget* parent, const QString& window_name)
  : QWidget(parent)
  , m_settings_key(window_name + "_geometry")
{
}

void WindowBase::load_settings()
{
    const QSettings settings(OrganizationName, ApplicationName);
    restoreGeometry(settings.value(m_settings_key).toByteArray());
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

}   // namespace studio
}   // namespace lanterrow
