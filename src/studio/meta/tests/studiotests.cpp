/*
 * Holds the list of registered test classes as a function-local static, so it exists whenever a
 * start-up registration first asks for it.
 */
#include "studiotests.h"

std::vector<StudioTestClass>& studio_test_classes()
{
    static std::vector<StudioTestClass> classes;
    return classes;
}
