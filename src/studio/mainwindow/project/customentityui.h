#pragma once

#include "foundation/utility/dictionary.h"

#include <QObject>

class QVBoxLayout;

namespace lanterrow {
namespace studio {

//
// A hand-made block that an entity editor shows below its generated rows. Owned by
// the editor it is handed to. GUI thread only.
//

class CustomEntityUI
  : public QObject
{
    Q_OBJECT

  public:
    virtual void create_widgets(QVBoxLayout* layout, const foundation::Dictionary& values) = 0;
    virtual foundation::Dictionary get_values() const = 0;

  signals:
    // Raised when the block's own widgets commit a change.
    void signal_apply();
};

}   // namespace studio
}   // namespace lanterrow
