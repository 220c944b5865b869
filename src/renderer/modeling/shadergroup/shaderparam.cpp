/*
 * Holds one named shader parameter as an OpenImageIO type and a value, and hands both to OSL. Each
 * creation function sets the type and fills the one storage that matches it; get_value() then
 * picks that storage again, add() passes its address to the shading system, and
 * get_value_as_string() writes it as text. The address carries no type, so the type must always
 * describe what is stored there: a longer array length than the data would make the reader run
 * past its end.
 */
#include "renderer/modeling/shadergroup/shaderparam.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/oslshadingsystem.h"

#include "foundation/utility/log/logger.h"

#include <OpenImageIO/typedesc.h>

#include <cstddef>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    // Numbers in the default form of a classic-locale text stream.
    std::ostringstream make_stream()
    {
        // Enough digits for every float to read back as the same float.
        std::ostringstream stream;
        // The global locale could bring a decimal comma or digit grouping, such as 1.234,5 for
        // 1234.5, which would change the text from one machine to another.
        stream.imbue(std::locale::classic());
        // That is 9 digits for an IEEE float, so 0.1f is written as 0.100000001.
        stream.precision(std::numeric_limits<float>::max_digits10);
        return stream;
    }

    const char* float_array_keyword(const OIIO::TypeDesc& type)
    {
        // Matrices and scalars are told apart by aggregate first, since vecsemantics only
        // distinguishes the kinds of triples. The keywords end with a space because the caller
        // writes each value followed by one.
        if (type.aggregate == OIIO::TypeDesc::MATRIX44)
            return "matrix[] ";

        if (type.aggregate == OIIO::TypeDesc::SCALAR)
            return "float[] ";

        switch (type.vecsemantics)
        {
          case OIIO::TypeDesc::COLOR: return "color[] ";
          case OIIO::TypeDesc::POINT: return "point[] ";
          case OIIO::TypeDesc::NORMAL: return "normal[] ";
          default: return "vector[] ";
        }
    }
}

// Only the storage that m_type calls for is meaningful; the others keep their defaults.
// m_float_values serves a float (first slot), a triple (first three) and a matrix (all sixteen).
struct ShaderParam::Impl
{
    OIIO::TypeDesc      m_type;
    int                 m_int_value = 0;
    float               m_float_values[16] = {};
    std::string         m_string_value;
    // Points into m_string_value, so it has to be taken again after any change to that string.
    const char*         m_string_pointer = nullptr;     // OSL takes strings by address of a pointer
    std::vector<float>  m_float_array;
    std::vector<int>    m_int_array;
};

UniqueID ShaderParam::get_class_uid()
{
    return g_class_uid;
}

ShaderParam::ShaderParam(const char* name)
  : Entity(g_class_uid)
  , impl(new Impl())
{
    set_name(name);
}

ShaderParam::~ShaderParam()
{
    delete impl;
}

void ShaderParam::release()
{
    // Matches the plain new in the creation functions; the parameter must not be touched
    // afterwards.
    delete this;
}

const OIIO::TypeDesc& ShaderParam::get_type() const
{
    return impl->m_type;
}

const void* ShaderParam::get_value() const
{
    // Arrays come first, recognised by having content. An empty array falls through to the single
    // values, which are zero by default, so the address returned is never null.
    if (!impl->m_float_array.empty())
        return impl->m_float_array.data();

    if (!impl->m_int_array.empty())
        return impl->m_int_array.data();

    if (impl->m_type == OIIO::TypeInt)
        return &impl->m_int_value;

    // The address of the pointer, not the characters: callers must read it as a const char*
    // const*.
    if (impl->m_type == OIIO::TypeString)
        return &impl->m_string_pointer;

    return impl->m_float_values;
}

std::string ShaderParam::get_value_as_string() const
{
    const OIIO::TypeDesc& type = impl->m_type;
    std::ostringstream stream = make_stream();

    // These comparisons include the array length, so a float[2] does not match TypeFloat and goes
    // on to the array branches. An array created empty has length 0, equals its plain type and is
    // written as one, for example "int 0".
    if (type == OIIO::TypeInt)
        stream << "int " << impl->m_int_value;
    else if (type == OIIO::TypeFloat)
        stream << "float " << impl->m_float_values[0];
    else if (type == OIIO::TypeString)
        stream << "string " << impl->m_string_value;
    else if (type == OIIO::TypeMatrix)
    {
        // The space goes before each value here, so a matrix has no trailing space, whereas the
        // arrays below end with one: 1 and 2 give "int[] 1 2 ".
        stream << "matrix";
        for (const float value : impl->m_float_values)
            stream << ' ' << value;
    }
    else if (type.arraylen == 0)
    {
        // The single int, float, string and matrix are already handled, so only triples reach this
        // point.
        const char* keyword =
            type == OIIO::TypeColor ? "color" :
            type == OIIO::TypePoint ? "point" :
            type == OIIO::TypeNormal ? "normal" : "vector";

        stream << keyword << ' '
               << impl->m_float_values[0] << ' '
               << impl->m_float_values[1] << ' '
               << impl->m_float_values[2];
    }
    else if (type.basetype == OIIO::TypeDesc::INT)
    {
        stream << "int[] ";
        for (const int value : impl->m_int_array)
            stream << value << ' ';
    }
    else
    {
        stream << float_array_keyword(type);
        for (const float value : impl->m_float_array)
            stream << value << ' ';
    }

    return stream.str();
}

bool ShaderParam::add(OSLShadingSystem& shading_system)
{
    // The type tells OSL how many values to read at the address, so both must come from the same
    // parameter.
    if (!shading_system.Parameter(get_name(), impl->m_type, get_value()))
    {
        LOG_ERROR(global_logger(), "error adding parameter %s.", get_path().c_str());
        return false;
    }

    return true;
}

auto_release_ptr<ShaderParam> ShaderParam::create_int_param(const char* name, const int value)
{
    auto_release_ptr<ShaderParam> param(new ShaderParam(name));
    param->impl->m_type = OIIO::TypeInt;
    param->impl->m_int_value = value;
    return param;
}

auto_release_ptr<ShaderParam> ShaderParam::create_float_param(const char* name, const float value)
{
    auto_release_ptr<ShaderParam> param(new ShaderParam(name));
    param->impl->m_type = OIIO::TypeFloat;
    param->impl->m_float_values[0] = value;
    return param;
}

auto_release_ptr<ShaderParam> ShaderParam::create_vector_param(const char* name, const float x, const float y, const float z)
{
    return create_triple_param(name, OIIO::TypeVector, x, y, z);
}

auto_release_ptr<ShaderParam> ShaderParam::create_normal_param(const char* name, const float x, const float y, const float z)
{
    return create_triple_param(name, OIIO::TypeNormal, x, y, z);
}

auto_release_ptr<ShaderParam> ShaderParam::create_point_param(const char* name, const float x, const float y, const float z)
{
    return create_triple_param(name, OIIO::TypePoint, x, y, z);
}

auto_release_ptr<ShaderParam> ShaderParam::create_color_param(const char* name, const float r, const float g, const float b)
{
    return create_triple_param(name, OIIO::TypeColor, r, g, b);
}

auto_release_ptr<ShaderParam> ShaderParam::create_matrix_param(const char* name, const float* values)
{
    // The caller's pointer must give 16 readable floats. They are copied in the order given, and
    // the caller keeps its array.
    auto_release_ptr<ShaderParam> param(new ShaderParam(name));
    param->impl->m_type = OIIO::TypeMatrix;
    for (std::size_t i = 0; i < 16; ++i)
        param->impl->m_float_values[i] = values[i];
    return param;
}

auto_release_ptr<ShaderParam> ShaderParam::create_string_param(const char* name, const char* value)
{
    auto_release_ptr<ShaderParam> param(new ShaderParam(name));
    param->impl->m_type = OIIO::TypeString;
    // The text is copied, so the caller's buffer may go away afterwards. The value must not be
    // null, as std::string cannot be assigned from a null pointer.
    param->impl->m_string_value = value;
    // Taken after the assignment, which may move the characters to a new buffer.
    param->impl->m_string_pointer = param->impl->m_string_value.c_str();
    return param;
}

auto_release_ptr<ShaderParam> ShaderParam::create_int_array_param(const char* name, std::vector<int>& values)
{
    auto_release_ptr<ShaderParam> param(new ShaderParam(name));
    // The size has to be read before the swap, which leaves the caller's vector empty. With 4, 5
    // and 6 the type becomes int[3].
    param->impl->m_type = OIIO::TypeDesc(OIIO::TypeDesc::INT, static_cast<int>(values.size()));
    param->impl->m_int_array.swap(values);
    return param;
}

// Shared by the vector, normal, point and color functions: their storage is identical and only the
// type's semantics differ.
auto_release_ptr<ShaderParam> ShaderParam::create_triple_param(
    const char*             name,
    const OIIO::TypeDesc&   type,
    const float             a,
    const float             b,
    const float             c)
{
    auto_release_ptr<ShaderParam> param(new ShaderParam(name));
    param->impl->m_type = type;
    param->impl->m_float_values[0] = a;
    param->impl->m_float_values[1] = b;
    param->impl->m_float_values[2] = c;
    return param;
}

auto_release_ptr<ShaderParam> ShaderParam::create_element_array_param(
    const char*             name,
    const OIIO::TypeDesc&   element_type,
    std::vector<float>&     values)
{
    auto_release_ptr<ShaderParam> param(new ShaderParam(name));
    param->impl->m_type = element_type;
    // The aggregate's value is its number of floats: 1 for a scalar, 3 for a triple, 16 for a
    // matrix. Six floats thus make 2 points and 32 make 2 matrices. The division drops a
    // remainder, so 7 floats still count as 2 points. As with ints, this must precede the swap
    // that empties the caller's vector.
    param->impl->m_type.arraylen = static_cast<int>(values.size() / element_type.aggregate);
    param->impl->m_float_array.swap(values);
    return param;
}

auto_release_ptr<ShaderParam> ShaderParam::create_float_array_param(const char* name, std::vector<float>& values)
{
    return create_element_array_param(name, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::SCALAR, OIIO::TypeDesc::NOXFORM), values);
}

auto_release_ptr<ShaderParam> ShaderParam::create_vector_array_param(const char* name, std::vector<float>& values)
{
    // The values are flat, x y z x y z, with no padding between elements; the normal, point and
    // color arrays use the same layout.
    return create_element_array_param(name, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::VEC3, OIIO::TypeDesc::VECTOR), values);
}

auto_release_ptr<ShaderParam> ShaderParam::create_normal_array_param(const char* name, std::vector<float>& values)
{
    return create_element_array_param(name, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::VEC3, OIIO::TypeDesc::NORMAL), values);
}

auto_release_ptr<ShaderParam> ShaderParam::create_point_array_param(const char* name, std::vector<float>& values)
{
    return create_element_array_param(name, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::VEC3, OIIO::TypeDesc::POINT), values);
}

auto_release_ptr<ShaderParam> ShaderParam::create_color_array_param(const char* name, std::vector<float>& values)
{
    return create_element_array_param(name, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::VEC3, OIIO::TypeDesc::COLOR), values);
}

auto_release_ptr<ShaderParam> ShaderParam::create_matrix_array_param(const char* name, std::vector<float>& values)
{
    // Each matrix takes 16 consecutive floats of the flat list.
    return create_element_array_param(name, OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::MATRIX44, OIIO::TypeDesc::NOXFORM), values);
}

}   // namespace renderer
