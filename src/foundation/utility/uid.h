#pragma once

#include <cstdint>

namespace foundation
{

// A new process-unique identifier: one more than the previous one, safe from any
// thread and from static initialisers. Identifiers start at 1, so that none equals
// the class uid 0 of test entities; they are not stable across runs.
std::uint64_t new_guid();

}   // namespace foundation
