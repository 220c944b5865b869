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
    template <typename Item>
    static void catch_entity_creation_errors(
        Item*                           item,
        void (Item::*function)(const foundation::Dictionary&),
        const foundation::Dictionary&   values,
        const QString&                  entity_name);

  private:
    // Shows the box when the exception being handled is a known one; returns whether it was.
    static bool report_current_exception(const QString& entity_name);
};

template <typename Item>
void EntityCreatorBase::catch_entity_creation_errors(
    Item*                           item,
    void (Item::*function)(const foundation::Dictionary&),
    const foundation::Dictionary&   values,
    const QString&                  entity_name)
{
    try
    {
        (item->*function)(values);
    }
    catch (...)
    {
        if (!report_current_exception(entity_name))
            throw;
    }
}

}   // namespace studio
}   // namespace lanterrow
