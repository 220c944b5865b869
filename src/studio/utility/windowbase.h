#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QShowEvent;

namespace lanterrow {
namespace studio {

// The organisation under which the application keeps its Qt settings.
extern const char* const OrganizationName;
extern const char* const OrganizationDomain;
extern const char* const ApplicationName;

//
// The base of the tool windows: remembers the window's geometry under its name in the
// Qt settings store. A subclass builds its content and flags, then calls
// load_settings(); the geometry is saved at every close. A window without a saved
// geometry opens centred over its parent's window, moved and shrunk into the screen
// that shows it. GUI thread only.
//

class WindowBase
  : public QWidget
{
    Q_OBJECT

  public:
    WindowBase(QWidget* parent, const QString& window_name);

    void load_settings();
    void save_settings();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    const QString   m_settings_key;
    bool            m_placed;           // the window has a position of its own

    void place_within_screen();
};

}   // namespace studio
}   // namespace lanterrow
