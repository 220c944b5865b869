/*
 * Gives the creation slots empty bodies, so a collection that does not override them ignores the
 * request and its values.
 */
#include "collectionitem.h"

using namespace foundation;

namespace lanterrow {
namespace studio {

void CollectionItemBaseSlots::slot_create()
{
}

void CollectionItemBaseSlots::slot_create_applied(Dictionary)
{
}

void CollectionItemBaseSlots::slot_create_accepted(Dictionary)
{
}

void CollectionItemBaseSlots::slot_create_canceled(Dictionary)
{
}

}   // namespace studio
}   // namespace lanterrow
