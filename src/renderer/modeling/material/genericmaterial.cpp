/*
 * Defines a material that gathers separately bound scattering entities, and the factory that
 * creates and describes it. The constructor declares the inputs by name; at each frame begin the
 * base class goes first, then the bound entities are copied into the render data and the basis
 * modifier is built. The factory's metadata repeats the entity input names, so the two lists have
 * to change together.
 */
#include "renderer/modeling/material/genericmaterial.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/material/material.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer
{

namespace
{
    // Shared by the material and its factory, so the model name reported by an instance cannot
    // drift from the one in the metadata.
    const char* Model = "generic_material";

    //
    // A material made of the scattering entities bound to it by name. Its render data
    // holds them as bound; a displacement map becomes a bump or normal mapping
    // modifier at every frame begin.
    //

    class GenericMaterial
      : public Material
    {
      public:
        GenericMaterial(const char* name, const ParamArray& params)
          : Material(name, params)
        {
            InputArray& inputs = get_inputs();
            inputs.declare("bsdf", InputFormatEntityReference, "");
            inputs.declare("bssrdf", InputFormatEntityReference, "");
            inputs.declare("edf", InputFormatEntityReference, "");
            inputs.declare("alpha_map", InputFormatScalar, "");
            inputs.declare("displacement_map", InputFormatReflectance, "");
            inputs.declare("volume", InputFormatEntityReference, "");
        }

        void release() override
        {
            // The object frees itself, so it must have been allocated with new, as
            // GenericMaterialFactory::create() does.
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        bool on_frame_begin(
            const Project&          project,
            const BaseGroup*        parent,
            OnFrameBeginRecorder&   recorder,
            IAbortSwitch*           abort_switch) override
        {
            // The base class has to succeed before the render data is filled in; on failure the
            // method leaves without touching the fields below.
            if (!Material::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // Built before the modifier because create_basis_modifier() takes it, and its text
            // also prefixes the warning below.
            const OnFrameBeginMessageContext context("material", this);

            m_render_data.m_bsdf = get_uncached_bsdf();
            m_render_data.m_bssrdf = get_uncached_bssrdf();
            m_render_data.m_edf = get_uncached_edf();
            m_render_data.m_basis_modifier = create_basis_modifier(context);

            // An unbound EDF or alpha map is null, so the warning needs both to be present. It
            // tests only that a map exists, not its values: a fully opaque map triggers it too.
            // Rendering goes on regardless.
            if (m_render_data.m_edf != nullptr && m_render_data.m_alpha_map != nullptr)
            {
                LOG_WARNING(
                    global_logger(),
                    "%smaterial is emitting light but may be partially or entirely transparent; "
                    "this may lead to unexpected or unphysical results.",
                    context.get());
            }

            return true;
        }
    };
}

void GenericMaterialFactory::release()
{
    delete this;
}

const char* GenericMaterialFactory::get_model() const
{
    return Model;
}

Dictionary GenericMaterialFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Generic Material");
}

DictionaryArray GenericMaterialFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_surface_shader_metadata(metadata);

    struct EntityInput
    {
        const char* m_name;
        const char* m_label;
        const char* m_entity_type;
    };

    // The names are those declared in the GenericMaterial constructor. Each serves twice, as the
    // input's name and as the key of its entity type: the first row gives an input "bsdf" whose
    // entity_types maps "bsdf" to "BSDF".
    const EntityInput EntityInputs[] =
    {
        { "bsdf", "BSDF", "BSDF" },
        { "bssrdf", "BSSRDF", "BSSRDF" },
        { "edf", "EDF", "EDF" },
        { "volume", "Volume", "Volume" }
    };

    for (const EntityInput& input : EntityInputs)
    {
        metadata.push_back(
            make_input_metadata(input.m_name, input.m_label, "entity", "optional")
                .insert("entity_types", Dictionary().insert(input.m_name, input.m_entity_type)));
    }

    // These two helpers append to the same array, so the alpha and displacement entries follow the
    // four entity inputs.
    add_alpha_map_metadata(metadata);
    add_displacement_metadata(metadata);

    return metadata;
}

auto_release_ptr<Material> GenericMaterialFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Material>(new GenericMaterial(name, params));
}

}   // namespace renderer
