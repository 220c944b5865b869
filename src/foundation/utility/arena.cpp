/*
 * Holds the throw that Arena::allocate() reaches when a request exceeds the space left.
 */
#include "foundation/utility/arena.h"

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

void Arena::throw_out_of_memory()
{
    throw Exception("out of arena memory");
}

}   // namespace foundation
