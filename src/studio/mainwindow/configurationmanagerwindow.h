#pragma once

#include "studio/utility/windowbase.h"

#include <QObject>

class QWidget;

namespace lanterrow {
namespace studio {

//
// The window from which the project's render configurations will be managed. It lists
// nothing yet and its command buttons do nothing; every way out closes it. Window-modal
// to its parent, which owns it. GUI thread only.
//

class ConfigurationManagerWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    explicit ConfigurationManagerWindow(QWidget* parent = nullptr);
};

}   // namespace studio
}   // namespace lanterrow
