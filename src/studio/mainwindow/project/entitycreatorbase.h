#pragma once

#include "foundation/utility/dictionary.h"

#include <QString>

namespace lanterrow {
namespace studio {

//
// Turns the errors a creation or edit form can cause (no valid name, a missing
// parameter, an unknown entity, any other failure of a factory) into the box "Failed
// to Create %1", shown through the dialog seam.
//

class EntityCreatorBase
{
  public:
    static void display_entity_creation_error(const QString& entity_name, const QString& msg);

  protected:
    // False, after the box, when the function threw.
    template <typename Item>
    static bool catch_entity_creation_errors(
        Item*                           item,
        void (Item::*function)(const foundation::Dictionary&),
        const foundation::Dictionary&   values,
        const QString&                  entity_name);

  private:
    // Shows the box when the exception being handled is a known one; returns whether it was.
    static bool report_current_exception(const QString& entity_name);
};

template <typename Item>
bool EntityCreatorBase::catch_entity_creation_errors(
    Item*                           item,
    void (Item::*function)(const foundation::Dictionary&),
    const foundation::Dictionary&   values,
    const QString&                  entity_name)
{
    try
    {
        (item->*function)(values);
        return true;
    }
    catch (...)
    {
        if (!report_current_exception(entity_name))
            throw;
        return false;
    }
}

}   // namespace studio
}   // namespace lanterrow
