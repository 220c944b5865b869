#pragma once

#include "foundation/core/exceptions/exception.h"
#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <string>
#include <vector>

namespace renderer
{

// The type keyword at the head of a shader parameter value.
enum OSLParamType
{
    OSLParamTypeColor,          // "color"
    OSLParamTypeColorArray,     // "color[]"
    OSLParamTypeFloat,          // "float"
    OSLParamTypeFloatArray,     // "float[]"
    OSLParamTypeInt,            // "int"
    OSLParamTypeIntArray,       // "int[]"
    OSLParamTypeMatrix,         // "matrix"
    OSLParamTypeMatrixArray,    // "matrix[]"
    OSLParamTypeNormal,         // "normal"
    OSLParamTypeNormalArray,    // "normal[]"
    OSLParamTypePoint,          // "point"
    OSLParamTypePointArray,     // "point[]"
    OSLParamTypeString,         // "string"
    OSLParamTypeVector,         // "vector"
    OSLParamTypeVectorArray     // "vector[]"
};

// The only error of the parser: a malformed value.
class ExceptionOSLParamParseError
  : public foundation::Exception
{
};


//
// Reads one shader parameter value: a type keyword (exact, lower case) followed by
// the values, all separated by runs of blanks. The values are handed out one by one
// or as a whole array; anything malformed throws ExceptionOSLParamParseError, and
// nothing is partly returned.
//

class ShaderParamParser
{
  public:
    // Throws on an unknown or missing type keyword.
    explicit ShaderParamParser(const std::string& value);

    OSLParamType param_type() const;

    // The next value; with expect_end, no other value may follow it.
    template <typename T>
    T parse_one_value(const bool expect_end = true);

    // Three values, or one value standing for all three when allow_one_value.
    template <typename T>
    void parse_three_values(T& a, T& b, T& c, const bool allow_one_value = false);

    // Every remaining value; there must be at least one.
    void parse_int_array(std::vector<int>& values);
    void parse_float_array(std::vector<float>& values);

    // The same, with a count that is a multiple of 3 or of 16.
    void parse_float3_array(std::vector<float>& values);
    void parse_matrix_array(std::vector<float>& values);

    // The text after the keyword "string", without its surrounding blanks.
    std::string parse_string_value();

  private:
    const std::string           m_value;
    std::vector<std::string>    m_tokens;
    std::size_t                 m_cursor;
    OSLParamType                m_param_type;

    bool at_end() const;

    template <typename T>
    T convert_from_string(const std::string& text) const;

    template <typename T>
    void parse_array(std::vector<T>& values);
};


//
// ShaderParamParser class implementation.
//

inline OSLParamType ShaderParamParser::param_type() const
{
    return m_param_type;
}

inline bool ShaderParamParser::at_end() const
{
    return m_cursor == m_tokens.size();
}

template <typename T>
T ShaderParamParser::convert_from_string(const std::string& text) const
{
    try
    {
        return foundation::from_string<T>(text);
    }
    catch (const foundation::ExceptionStringConversionError&)
    {
        throw ExceptionOSLParamParseError();
    }
}

template <typename T>
T ShaderParamParser::parse_one_value(const bool expect_end)
{
    if (at_end())
        throw ExceptionOSLParamParseError();

    const T value = convert_from_string<T>(foundation::trim_both(m_tokens[m_cursor]));
    ++m_cursor;

    if (expect_end && !at_end())
        throw ExceptionOSLParamParseError();

    return value;
}

template <typename T>
void ShaderParamParser::parse_three_values(T& a, T& b, T& c, const bool allow_one_value)
{
    a = parse_one_value<T>(false);

    if (at_end())
    {
        if (!allow_one_value)
            throw ExceptionOSLParamParseError();

        b = c = a;
        return;
    }

    b = parse_one_value<T>(false);

    if (at_end())
        throw ExceptionOSLParamParseError();

    c = parse_one_value<T>(true);
}

template <typename T>
void ShaderParamParser::parse_array(std::vector<T>& values)
{
    values.clear();

    while (!at_end())
        values.push_back(parse_one_value<T>(false));

    if (values.empty())
        throw ExceptionOSLParamParseError();
}

}   // namespace renderer
