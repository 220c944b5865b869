/*
 * Maps message categories to their names and back, through tables indexed by the category's value.
 */
#include "foundation/utility/log/logmessage.h"

#include <cstring>

namespace foundation
{

namespace
{
    // The order must follow the enumerators of Category: Warning is 2 and selects "warning".
    const char* const CategoryNames[] =
    {
        "debug",
        "info",
        "warning",
        "error",
        "fatal"
    };

    const char* const PaddedCategoryNames[] =
    {
        "debug  ",
        "info   ",
        "warning",
        "error  ",
        "fatal  "
    };
}

const char* LogMessage::get_category_name(const Category category)
{
    // The category must be a real one: NumMessageCategories, the result for an unknown name, lies
    // one past the last entry.
    return CategoryNames[category];
}

const char* LogMessage::get_padded_category_name(const Category category)
{
    return PaddedCategoryNames[category];
}

LogMessage::Category LogMessage::get_category_value(const char* name)
{
    for (int i = 0; i < NumMessageCategories; ++i)
    {
        // Case and blanks count, so "Error" matches nothing.
        if (std::strcmp(CategoryNames[i], name) == 0)
            return static_cast<Category>(i);
    }

    return NumMessageCategories;
}

}   // namespace foundation
