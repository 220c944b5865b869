#pragma once

namespace foundation
{

class LogMessage
{
  public:
    enum Category
    {
        Debug = 0,
        Info,
        Warning,
        Error,
        Fatal,
        NumMessageCategories
    };

    // "debug", "info", "warning", "error" or "fatal".
    static const char* get_category_name(const Category category);

    // The name padded with blanks to 7 characters.
    static const char* get_padded_category_name(const Category category);

    // The category of that exact name, or NumMessageCategories for an unknown name.
    static Category get_category_value(const char* name);
};

}   // namespace foundation
