#pragma once

#include "foundation/utility/dictionary.h"

#include <QObject>

#include <memory>

class QVBoxLayout;
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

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

// The block that the form of an entity of the model named by the values' "__model"
// shows (the layers of a "disney_material"), or null for models without one.
std::unique_ptr<CustomEntityUI> create_custom_entity_ui(
    const renderer::Project&        project,
    renderer::ParamArray&           settings,
    const foundation::Dictionary&   values);

}   // namespace studio
}   // namespace lanterrow
