#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

class QByteArray;
class QCloseEvent;
class QShowEvent;
class QSize;

namespace lanterrow {
namespace studio {

// The organisation under which the application keeps its Qt settings.
extern const char* const OrganizationName;
extern const char* const OrganizationDomain;
extern const char* const ApplicationName;

// Resizes the window to the size asked for, cut to the room that its screen's available
// area has for it and its frame (as its parent's window has, or a title bar without a
// parent), and moves it into that area where it reaches out.
void resize_to_fit_screen(QWidget* window, const QSize& size);

// Restores a geometry that saveGeometry() made; a normal window saved on a larger screen,
// too large for its screen's available area or reaching out of it, is fitted into it as
// resize_to_fit_screen() fits it. False, and nothing changed, when the data holds no
// geometry.
bool restore_geometry_within_screen(QWidget* window, const QByteArray& geometry);

//
// The base of the tool windows: remembers the window's geometry under its name in the
// Qt settings store. A subclass builds its content and flags, then calls
// load_settings(); the geometry is saved at every close. A saved geometry is cut to and
// moved into the screen's available area; a window without one opens centred over its
// parent's window, moved and shrunk into the screen that shows it. GUI thread only.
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
