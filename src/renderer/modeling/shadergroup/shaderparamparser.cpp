/*
 * Splits a shader parameter value into tokens on construction, matches the first one against the
 * known type keywords and leaves a cursor on the second, from which the array readers consume the
 * rest. The readers do not check that they suit the keyword found, so a caller asks param_type()
 * first and picks the matching one. String values bypass the tokens and are cut from the original
 * text.
 */
#include "renderer/modeling/shadergroup/shaderparamparser.h"

#include <cstring>

using namespace foundation;

namespace renderer
{

ShaderParamParser::ShaderParamParser(const std::string& value)
  : m_value(value)
  , m_cursor(0)
{
    tokenize(m_value, Blanks, m_tokens);

    if (m_tokens.empty())
        throw ExceptionOSLParamParseError();

    struct Keyword
    {
        const char*     m_keyword;
        OSLParamType    m_type;
    };

    // There is no entry for string[], so that keyword is rejected like an unknown one.
    const Keyword keywords[] =
    {
        { "color",      OSLParamTypeColor },
        { "color[]",    OSLParamTypeColorArray },
        { "float",      OSLParamTypeFloat },
        { "float[]",    OSLParamTypeFloatArray },
        { "int",        OSLParamTypeInt },
        { "int[]",      OSLParamTypeIntArray },
        { "matrix",     OSLParamTypeMatrix },
        { "matrix[]",   OSLParamTypeMatrixArray },
        { "normal",     OSLParamTypeNormal },
        { "normal[]",   OSLParamTypeNormalArray },
        { "point",      OSLParamTypePoint },
        { "point[]",    OSLParamTypePointArray },
        { "string",     OSLParamTypeString },
        { "vector",     OSLParamTypeVector },
        { "vector[]",   OSLParamTypeVectorArray }
    };

    for (const Keyword& keyword : keywords)
    {
        if (m_tokens[0] == keyword.m_keyword)
        {
            m_param_type = keyword.m_type;
            m_cursor = 1;
            return;
        }
    }

    throw ExceptionOSLParamParseError();
}

void ShaderParamParser::parse_int_array(std::vector<int>& values)
{
    parse_array(values);
}

void ShaderParamParser::parse_float_array(std::vector<float>& values)
{
    parse_array(values);
}

void ShaderParamParser::parse_float3_array(std::vector<float>& values)
{
    parse_float_array(values);

    // Six values pass as two triples and four throw. An empty list would pass this test, but
    // parse_array() has already rejected it.
    if (values.size() % 3 != 0)
        throw ExceptionOSLParamParseError();
}

void ShaderParamParser::parse_matrix_array(std::vector<float>& values)
{
    parse_float_array(values);

    if (values.size() % 16 != 0)
        throw ExceptionOSLParamParseError();
}

std::string ShaderParamParser::parse_string_value()
{
    // The text past the keyword, which is the first token, with its inner blanks kept.
    const std::size_t value_begin = m_value.find_first_not_of(Blanks) + std::strlen("string");

    // For "  string  a  b " the offset is 2 + 6 = 8, and trimming the remaining "  a  b " gives "a
    // b".
    return trim_both(m_value.substr(value_begin));
}

}   // namespace renderer
