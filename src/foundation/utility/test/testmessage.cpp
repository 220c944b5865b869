/*
 * Turns a message type into the words that a listener prints.
 */
#include "foundation/utility/test/testmessage.h"

namespace foundation
{

const char* TestMessage::name(const Type type)
{
    // The enumerator's value is the index, so the entries must keep the order of Type.
    static const char* const Names[] =
    {
        "test case failure",
        "assertion failure"
    };

    return Names[type];
}

}   // namespace foundation
