#pragma once

#include "foundation/utility/uid.h"

namespace renderer { class Entity; }

namespace renderer
{

// Lets a host that keeps plain pointers to entities it does not own (the Python module)
// tell whether such an entity still lives. Tracking starts with the first call of
// enable_entity_lifetime_tracking() and covers the entities constructed from then on;
// until then entities cost nothing extra. Thread-safe.

void enable_entity_lifetime_tracking();

// True when the entity at that address is the one of that uid and has not been destroyed.
// A freed address reused by another entity fails the uid comparison.
bool is_entity_alive(const Entity* entity, const foundation::UniqueID uid);

// True when a tracked entity lives at that address; the address is never followed, so
// any value may be asked about.
bool is_live_entity(const Entity* entity);

}   // namespace renderer
