#pragma once

#include "studio/utility/windowbase.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <utility>

class QLabel;
class QWidget;

namespace lanterrow {
namespace studio {

//
// The About window: the library's version and build, its features, the versions of the
// libraries in use and a notice. Fixed in size, application modal, deleted when closed;
// its position is remembered under "about_window". GUI thread only.
//

class AboutWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    explicit AboutWindow(QWidget* parent);

  private:
    QLabel* m_label_version;
    QLabel* m_label_details;

    void build_form();
    void set_library_version();
    void set_library_features();
    void set_third_party_libraries_information();
};

// (name, version) of the libraries in use, ordered by name regardless of case.
QVector<std::pair<QString, QString>> get_libraries_in_use();

}   // namespace studio
}   // namespace lanterrow
