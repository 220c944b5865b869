/*
 * Implements a material whose shading comes from an OSL shader group, and the factory that makes
 * it. The material creates its own OSL BSDF, BSSRDF and EDF at construction, before any group is
 * bound. At frame begin it prepares all three, looks up the group, and publishes in the render
 * data just those that match the closures the group has. Shading therefore sees the usual entity
 * pointers next to the shader group.
 */
#include "renderer/modeling/material/oslmaterial.h"

#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/oslbsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/oslbssrdf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/osledf.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    // Shared by the material and its factory, so that both report the same model.
    const char* Model = "osl_material";

    //
    // A material whose surface is the OSL shader group bound to "osl_surface". It stands
    // for the group with an OSL BSDF, BSSRDF and EDF of its own, each in its render data
    // only when the group can produce closures of its kind. A group that did not build
    // counts as none: the material then neither scatters nor emits.
    //

    class OSLMaterial
      : public Material
    {
      public:
        OSLMaterial(const char* name, const ParamArray& params)
          : Material(name, params)
          , m_osl_bsdf(OSLBSDFFactory::create())
          , m_osl_bssrdf(OSLBSSRDFFactory::create())
          , m_osl_edf(OSLEDFFactory::create())
        {
            InputArray& inputs = get_inputs();
            // Must match the name used in get_uncached_osl_surface(). The alpha map below is read
            // by the base class under its own name.
            inputs.declare("osl_surface", InputFormatEntityReference, "");
            inputs.declare("alpha_map", InputFormatScalar, "");
        }

        void release() override
        {
            // Instances must come from new. The destructor of Material is protected, so outside
            // code destroys a material through this method.
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        const ShaderGroup* get_uncached_osl_surface() const override
        {
            const ShaderGroup* shader_group =
                static_cast<const ShaderGroup*>(get_inputs().get_entity("osl_surface"));

            // has_emission() and on_frame_begin() both go through this method, so an invalid group
            // is treated as absent in either place.
            return shader_group != nullptr && shader_group->is_valid() ? shader_group : nullptr;
        }

        bool has_emission() const override
        {
            // Replaces the base test, which looks at an "edf" input that this model does not
            // declare.
            const ShaderGroup* shader_group = get_uncached_osl_surface();
            return shader_group != nullptr && shader_group->has_emission_closures();
        }

        bool on_frame_begin(
            const Project&          project,
            const BaseGroup*        parent,
            OnFrameBeginRecorder&   recorder,
            IAbortSwitch*           abort_switch) override
        {
            // The base must come first, because it clears the BSDF, BSSRDF and EDF pointers that
            // are set below. The chain stops at the first failure, and the entities after it are
            // not begun.
            if (!Material::on_frame_begin(project, parent, recorder, abort_switch) ||
                !m_osl_bsdf->on_frame_begin(project, parent, recorder, abort_switch) ||
                !m_osl_bssrdf->on_frame_begin(project, parent, recorder, abort_switch) ||
                !m_osl_edf->on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const ShaderGroup* shader_group = get_uncached_osl_surface();
            m_render_data.m_shader_group = shader_group;

            // Without a usable group the three pointers stay null, as the base left them. A group
            // with emission closures alone sets the EDF and leaves the other two null.
            if (shader_group != nullptr)
            {
                // The render data borrows this pointer; the material keeps ownership.
                if (shader_group->has_bsdf_closures())
                    m_render_data.m_bsdf = m_osl_bsdf.get();

                if (shader_group->has_subsurface_closures())
                    m_render_data.m_bssrdf = m_osl_bssrdf.get();

                if (shader_group->has_emission_closures())
                    m_render_data.m_edf = m_osl_edf.get();
            }

            return true;
        }

      private:
        // Destroyed in reverse order: the EDF, the BSSRDF, then the BSDF.
        auto_release_ptr<BSDF>      m_osl_bsdf;
        auto_release_ptr<BSSRDF>    m_osl_bssrdf;
        auto_release_ptr<EDF>       m_osl_edf;
    };
}

void OSLMaterialFactory::release()
{
    delete this;
}

const char* OSLMaterialFactory::get_model() const
{
    return Model;
}

Dictionary OSLMaterialFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "OSL Material");
}

DictionaryArray OSLMaterialFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // The order of these calls is the display order: surface shader, OSL surface, alpha map.
    // Displacement inputs are not offered, since this model makes no basis modifier.
    add_surface_shader_metadata(metadata);

    metadata.push_back(
        make_input_metadata("osl_surface", "OSL Surface", "entity", "optional")
            .insert("entity_types", Dictionary().insert("shader_group", "Shader Groups")));

    add_alpha_map_metadata(metadata);

    return metadata;
}

auto_release_ptr<Material> OSLMaterialFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The caller owns the result, which ends through OSLMaterial::release().
    return auto_release_ptr<Material>(new OSLMaterial(name, params));
}

}   // namespace renderer
