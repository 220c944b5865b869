#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"

#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "physical_surface_shader";

    class PhysicalSurfaceShader
      : public SurfaceShader
    {
      public:
        PhysicalSurfaceShader(const char* name, const ParamArray& params)
          : SurfaceShader(name, params)
        {
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }
    };
}

void PhysicalSurfaceShaderFactory::release()
{
    delete this;
}

const char* PhysicalSurfaceShaderFactory::get_model() const
{
    return Model;
}

Dictionary PhysicalSurfaceShaderFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Physical")
            .insert("default_model", "true");
}

DictionaryArray PhysicalSurfaceShaderFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        Dictionary()
            .insert("name", "lighting_samples")
            .insert("label", "Lighting Samples")
            .insert("type", "integer")
            .insert("min",
                Dictionary()
                    .insert("value", "1")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "1000")
                    .insert("type", "soft"))
            .insert("use", "optional")
            .insert("default", "1"));

    return metadata;
}

auto_release_ptr<SurfaceShader> PhysicalSurfaceShaderFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<SurfaceShader>(new PhysicalSurfaceShader(name, params));
}

}   // namespace renderer
