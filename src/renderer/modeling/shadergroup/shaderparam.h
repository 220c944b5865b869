#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entityvector.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

// Only the version macros, for the forward declaration of TypeDesc.
#include <OpenImageIO/oiioversion.h>

#include <string>
#include <vector>

OIIO_NAMESPACE_BEGIN
struct TypeDesc;
OIIO_NAMESPACE_END

namespace renderer { class OSLShadingSystem; }

namespace renderer
{

//
// One typed value of an OSL shader parameter, named by the parameter. It is made from
// the parameter's value text when its shader layer is constructed, handed to OSL as
// get_value() in the layout OSL expects, and written back to text by
// get_value_as_string() so that a project round-trips. Immutable once made.
//

class ShaderParam
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    void release() override;

    const OIIO::TypeDesc& get_type() const;

    // The value in the layout of get_type().
    const void* get_value() const;

    // The type keyword and the values, as a shader parameter value.
    std::string get_value_as_string() const;

    // Hands the value to OSL for the next layer declared; false, with the reason logged,
    // when OSL refuses it.
    bool add(OSLShadingSystem& shading_system);

    static foundation::auto_release_ptr<ShaderParam> create_int_param(const char* name, const int value);
    static foundation::auto_release_ptr<ShaderParam> create_float_param(const char* name, const float value);
    static foundation::auto_release_ptr<ShaderParam> create_vector_param(const char* name, const float x, const float y, const float z);
    static foundation::auto_release_ptr<ShaderParam> create_normal_param(const char* name, const float x, const float y, const float z);
    static foundation::auto_release_ptr<ShaderParam> create_point_param(const char* name, const float x, const float y, const float z);
    static foundation::auto_release_ptr<ShaderParam> create_color_param(const char* name, const float r, const float g, const float b);

    // Sixteen values, row after row.
    static foundation::auto_release_ptr<ShaderParam> create_matrix_param(const char* name, const float* values);

    static foundation::auto_release_ptr<ShaderParam> create_string_param(const char* name, const char* value);

    // These take over the values, leaving the caller's vector empty: three values per
    // vector, normal, point or colour, sixteen per matrix.
    static foundation::auto_release_ptr<ShaderParam> create_int_array_param(const char* name, std::vector<int>& values);
    static foundation::auto_release_ptr<ShaderParam> create_float_array_param(const char* name, std::vector<float>& values);
    static foundation::auto_release_ptr<ShaderParam> create_vector_array_param(const char* name, std::vector<float>& values);
    static foundation::auto_release_ptr<ShaderParam> create_normal_array_param(const char* name, std::vector<float>& values);
    static foundation::auto_release_ptr<ShaderParam> create_point_array_param(const char* name, std::vector<float>& values);
    static foundation::auto_release_ptr<ShaderParam> create_color_array_param(const char* name, std::vector<float>& values);
    static foundation::auto_release_ptr<ShaderParam> create_matrix_array_param(const char* name, std::vector<float>& values);

  private:
    struct Impl;
    Impl* impl;

    explicit ShaderParam(const char* name);

    static foundation::auto_release_ptr<ShaderParam> create_triple_param(
        const char*             name,
        const OIIO::TypeDesc&   type,
        const float             a,
        const float             b,
        const float             c);

    // An array of elements of that type, of as many elements as the values fill.
    static foundation::auto_release_ptr<ShaderParam> create_element_array_param(
        const char*             name,
        const OIIO::TypeDesc&   element_type,
        std::vector<float>&     values);

    ~ShaderParam() override;
};

typedef TypedEntityVector<ShaderParam> ShaderParamContainer;

}   // namespace renderer
