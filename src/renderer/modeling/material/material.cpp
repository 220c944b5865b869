/*
 * Resolves the entities and sources bound to a material's inputs and caches them for the length of
 * a frame. Names come from the parameters, entities from the bound inputs, and on_frame_begin()
 * copies the latter into the render data that shading reads. A model's override runs the base
 * version first and then fills the fields that the base has cleared. Bump or normal mapping
 * modifiers are built separately by create_basis_modifier(), and on_frame_end() destroys the one
 * held in the render data and marks that data as unreadable.
 */
#include "renderer/modeling/material/material.h"

#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/global/globallogger.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/texturesource.h"
#include "renderer/modeling/material/bumpmappingmodifier.h"
#include "renderer/modeling/material/normalmappingmodifier.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/utility/log/logger.h"

#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // One identifier for the materials of every model: the constructor hands it to the base class
    // whatever the derived type.
    const UniqueID g_class_uid = new_guid();
}

UniqueID Material::get_class_uid()
{
    return g_class_uid;
}

// The render data is value-initialized, so its pointers are null until the first frame begins.
Material::Material(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
  , m_render_data()
  , m_has_render_data(false)
{
    set_name(name);

    // The getters of this class look the input up by this same string. Derived constructors run
    // after this one and add their own inputs.
    get_inputs().declare("surface_shader", InputFormatEntityReference, "");
}

Material::~Material() = default;

const char* Material::get_non_empty(const ParamArray& params, const char* name)
{
    // A missing parameter and an empty one both give null, so that callers need a single test.
    if (!params.strings().exist(name))
        return nullptr;

    const char* value = params.strings().get(name);
    return value[0] != '\0' ? value : nullptr;
}

const char* Material::get_surface_shader_name() const
{
    return get_non_empty(get_parameters(), "surface_shader");
}

const char* Material::get_bsdf_name() const
{
    return get_non_empty(get_parameters(), "bsdf");
}

const char* Material::get_bssrdf_name() const
{
    return get_non_empty(get_parameters(), "bssrdf");
}

const char* Material::get_edf_name() const
{
    return get_non_empty(get_parameters(), "edf");
}

const char* Material::get_volume_name() const
{
    return get_non_empty(get_parameters(), "volume");
}

// The input binder binds each of these inputs only to an entity of its own kind.

const SurfaceShader* Material::get_uncached_surface_shader() const
{
    return static_cast<const SurfaceShader*>(get_inputs().get_entity("surface_shader"));
}

const BSDF* Material::get_uncached_bsdf() const
{
    return static_cast<const BSDF*>(get_inputs().get_entity("bsdf"));
}

const BSSRDF* Material::get_uncached_bssrdf() const
{
    return static_cast<const BSSRDF*>(get_inputs().get_entity("bssrdf"));
}

const EDF* Material::get_uncached_edf() const
{
    return static_cast<const EDF*>(get_inputs().get_entity("edf"));
}

const Volume* Material::get_uncached_volume() const
{
    return static_cast<const Volume*>(get_inputs().get_entity("volume"));
}

const Source* Material::get_uncached_alpha_map() const
{
    // This is a source to evaluate rather than an entity to cast, so one lookup serves constant
    // and textured maps alike.
    return get_inputs().source("alpha_map");
}

const ShaderGroup* Material::get_uncached_osl_surface() const
{
    // OSLMaterial overrides this with the group bound to its own input.
    return nullptr;
}

bool Material::has_alpha_map() const
{
    return get_uncached_alpha_map() != nullptr;
}

bool Material::has_opaque_uniform_alpha_map() const
{
    const Source* alpha_map = get_uncached_alpha_map();

    // A map that varies cannot be evaluated without a shading point, so it gives false even if its
    // texels are all 1. No map gives false as well: callers that treat a missing alpha map as
    // opaque must also ask has_alpha_map().
    if (alpha_map == nullptr || !alpha_map->is_uniform())
        return false;

    Color<float, 1> alpha;
    alpha_map->evaluate_uniform(alpha);
    // The comparison is exact: 1.0 counts as opaque, 0.999 does not.
    return alpha[0] == 1.0f;
}

bool Material::has_emission() const
{
    // Tests the binding only, not whether the EDF emits any light. It does not need the render
    // data, so it can be asked before the frame begins.
    return get_inputs().get_entity("edf") != nullptr;
}

bool Material::on_frame_begin(
    const Project&              project,
    const BaseGroup*            parent,
    OnFrameBeginRecorder&       recorder,
    IAbortSwitch*               abort_switch)
{
    if (!ConnectableEntity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    m_render_data.m_surface_shader = get_uncached_surface_shader();

    // A material prepared outside any scene has no default to fall back on.
    if (m_render_data.m_surface_shader == nullptr && project.get_scene() != nullptr)
        m_render_data.m_surface_shader = &project.get_scene()->get_default_surface_shader();

    // These fields belong to the derived models. Clearing them drops pointers left from an earlier
    // frame, and also means that an override must set them after calling this method, or its
    // values are lost.
    m_render_data.m_bsdf = nullptr;
    m_render_data.m_bssrdf = nullptr;
    m_render_data.m_edf = nullptr;
    m_render_data.m_volume = get_uncached_volume();
    m_render_data.m_alpha_map = get_uncached_alpha_map();
    m_render_data.m_shader_group = nullptr;
    m_render_data.m_basis_modifier.reset();

    // From here on get_render_data() passes its assertion, although a derived model may still have
    // fields to fill.
    m_has_render_data = true;

    return true;
}

std::unique_ptr<IBasisModifier> Material::create_basis_modifier(const MessageContext& context) const
{
    // The normal mapping modifier keeps this pointer without owning the source, so it must be gone
    // before the inputs are rebound or destroyed.
    const Source* displacement_map = get_inputs().source("displacement_map");
    if (displacement_map == nullptr)
        return std::unique_ptr<IBasisModifier>();

    // Only a texture has a color space to check. A mismatch is just logged, and the modifier is
    // made all the same.
    const TextureSource* texture_source = dynamic_cast<const TextureSource*>(displacement_map);
    if (texture_source != nullptr)
    {
        const Texture* texture = texture_source->get_texture_instance().get_texture();
        const ColorSpace color_space = texture->get_color_space();

        if (color_space != ColorSpaceLinearRGB)
        {
            LOG_WARNING(
                global_logger(),
                "%scolor space for displacement map \"%s\" should be \"%s\" but is \"%s\" instead; "
                "expect artifacts and/or slowdowns.",
                context.get(),
                texture->get_path().c_str(),
                color_space_name(ColorSpaceLinearRGB),
                color_space_name(color_space));
        }
    }

    const ParamArray& params = get_parameters();

    // A value outside the list is replaced by the default, so the method is either "bump" or
    // "normal" below and no third case is needed.
    const std::string method =
        params.get_optional<std::string>(
            "displacement_method",
            "bump",
            std::vector<std::string>{ "bump", "normal" },
            context);

    if (method == "bump")
    {
        const float amplitude = params.get_optional<float>("bump_amplitude", 1.0f, context);
        float offset = params.get_optional<float>("bump_offset", 0.5f, context);

        // No finite difference is taken over no distance.
        if (!(offset > 0.0f))
        {
            // The parameter is sure to exist here, since a missing one would have given 0.5 and
            // passed the test. An offset of 0 or -1 is reported and becomes 0.5, and the negated
            // comparison catches NaN too.
            ParamArray::report_invalid_value(params.strings().get("bump_offset"), "bump_offset", "0.5", context);
            offset = 0.5f;
        }

        return std::unique_ptr<IBasisModifier>(new BumpMappingModifier(displacement_map, offset, amplitude));
    }

    const std::string up =
        params.get_optional<std::string>(
            "normal_map_up",
            "z",
            std::vector<std::string>{ "y", "z" },
            context);

    // With "z", a texel of (0.5, 0.5, 1) decodes to 0 along both tangents and 1 along the normal,
    // which leaves the normal as it was. With "y", the texel that does so is (0.5, 1, 0.5).
    return
        std::unique_ptr<IBasisModifier>(
            new NormalMappingModifier(
                displacement_map,
                up == "y" ? NormalMappingModifier::UpVectorY : NormalMappingModifier::UpVectorZ));
}

void Material::on_frame_end(
    const Project&              project,
    const BaseGroup*            parent)
{
    // Nothing is reset when the render data was not set up, for example because the base class
    // failed at frame begin.
    if (m_has_render_data)
    {
        m_render_data.m_basis_modifier.reset();
        // The plain pointers keep their old values; this flag is what tells that they may no
        // longer be read.
        m_has_render_data = false;
    }

    ConnectableEntity::on_frame_end(project, parent);
}

}   // namespace renderer
