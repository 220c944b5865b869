#include "foundation/utility/uid.h"

#include <atomic>

namespace foundation
{

namespace
{
    // Constant-initialised, so that static initialisers of other units may draw ids.
    std::atomic<std::uint64_t> g_next_guid(1);
}

UniqueID new_guid()
{
    return g_next_guid.fetch_add(1, std::memory_order_seq_cst);
}

}   // namespace foundation
