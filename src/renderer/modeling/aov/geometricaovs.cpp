/*
 * Implements five AOV models from one set of classes driven by constant Model records. A record
 * holds a model's names, channels, miss value and the function that fills the channels for a
 * surface hit. A factory keeps a reference to its record and hands it to the AOV it creates, which
 * in turn gives the function and the miss value to every accumulator. The accumulator then picks
 * one of the two for each write, so the models differ only in their records and value functions.
 * The velocity model's function relies on compute_screen_space_velocity_color(), defined at the
 * end, which can also be called directly.
 */
#include "renderer/modeling/aov/geometricaovs.h"

#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/math/basis.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    // What each model records for a surface hit, in its channels.
    using ValueFunction = void (*)(const ShadingPoint& shading_point, const float max_displace, float* values);

    // Fills only two of the three floats the caller provides; the third stays unset, which is fine
    // because the depth record declares two channels. The max_displace parameter is there to match
    // ValueFunction.
    void depth(const ShadingPoint& p, const float max_displace, float* values)
    {
        values[0] = static_cast<float>(p.get_distance_from_ray_start());
        values[1] = 1.0f;
    }

    void normal(const ShadingPoint& p, const float max_displace, float* values)
    {
        // This is the normal of the shading basis, not the geometric one. A normal of (0, 1, 0) is
        // stored as (0.5, 1, 0.5), so readers must undo the mapping with 2 v - 1.
        const Vector3d& n = p.get_shading_basis().get_normal();

        for (std::size_t i = 0; i < 3; ++i)
            values[i] = static_cast<float>(n[i] * 0.5 + 0.5);
    }

    void position(const ShadingPoint& p, const float max_displace, float* values)
    {
        const Vector3d& point = p.get_point();

        for (std::size_t i = 0; i < 3; ++i)
            values[i] = static_cast<float>(point[i]);
    }

    void uv(const ShadingPoint& p, const float max_displace, float* values)
    {
        // UV sets have two coordinates, so the third channel is filled with 0 to complete the R,
        // G, B triple.
        const Vector2f& uv = p.get_uv(0);
        values[0] = uv[0];
        values[1] = uv[1];
        values[2] = 0.0f;
    }

    void screen_space_velocity(const ShadingPoint& p, const float max_displace, float* values)
    {
        const Color3f color = compute_screen_space_velocity_color(p, max_displace);

        for (std::size_t i = 0; i < 3; ++i)
            values[i] = color[i];
    }

    // One accumulator class serves all the models: the function pointer stands in for a virtual
    // call, and the channel count is taken from the image rather than from the record.
    class GeometricAOVAccumulator
      : public UnfilteredAOVAccumulator
    {
      public:
        GeometricAOVAccumulator(
            Image&                  image,
            const ValueFunction     value,
            const float*            miss_value,
            const float             max_displace)
          : UnfilteredAOVAccumulator(image)
          , m_value(value)
          , m_miss_value(miss_value)
          , m_channel_count(image.properties().m_channel_count)
          , m_max_displace(max_displace)
        {
        }

        void write(
            const PixelContext&         pixel_context,
            const ShadingPoint&         shading_point,
            const ShadingComponents&    shading_components,
            const AOVComponents&        aov_components,
            ShadingResult&              shading_result) override
        {
            const Vector2i& pi = pixel_context.get_pixel_coords();

            // Pixels outside the tile must be rejected before pixel_index() is used, since the
            // index would not designate a pixel of m_tile.
            if (is_outside_tile(pi))
                return;

            // Sized for the largest channel count of the records. A model with four channels would
            // need this array, and both arrays of Model, enlarged.
            float values[3];

            if (shading_point.hit_surface())
                m_value(shading_point, m_max_displace, values);
            else std::copy(m_miss_value, m_miss_value + m_channel_count, values);

            // Only the first m_channel_count floats are read. The pixel is replaced, not blended
            // with what it held.
            m_tile->set_pixel(pixel_index(pi), values, m_channel_count);
        }

      private:
        const ValueFunction     m_value;
        // Not owned: points into a Model record, which must outlive the accumulator.
        const float*            m_miss_value;
        const std::size_t       m_channel_count;
        const float             m_max_displace;
    };
}

// One record per model. It is an aggregate filled by position below, so the order of the fields
// matters: moving or inserting one means updating every initializer.
struct GeometricAOVFactory::Model
{
    const char*     m_model;
    const char*     m_label;
    const char*     m_entity_name;
    const char*     m_default_model;    // null when the metadata has none
    // Number of leading entries used in m_channel_names and m_miss_value; for depth it is 2,
    // leaving a null name and a zero value in the third place.
    std::size_t     m_channel_count;
    const char*     m_channel_names[3];
    float           m_miss_value[3];    // also the clear value
    ValueFunction   m_value;
    // Decides both whether the AOV reads "max_displace" from its parameters and whether the
    // factory advertises it as an input.
    bool            m_reads_max_displace;
};

namespace
{
    using Model = GeometricAOVFactory::Model;

    // The records live at namespace scope because factories, AOVs and accumulators keep references
    // or pointers to them instead of copies. Their initializers are all constants, so they are
    // ready before any dynamic initialization runs.
    const Model DepthModel = { "depth_aov", "Depth", "depth", "true", 2, { "Z", "A" }, { 0.0f, 0.0f }, &depth, false };
    const Model NormalModel = { "normal_aov", "Normal", "normal", nullptr, 3, { "R", "G", "B" }, { 0.5f, 0.5f, 0.5f }, &normal, false };
    const Model PositionModel = { "position_aov", "Position", "position", nullptr, 3, { "R", "G", "B" }, { 0.0f, 0.0f, 0.0f }, &position, false };
    const Model UVModel = { "uv_aov", "UV", "uv", nullptr, 3, { "R", "G", "B" }, { 0.0f, 0.0f, 0.0f }, &uv, false };
    const Model ScreenSpaceVelocityModel = { "screen_space_velocity_aov", "Screen-Space Velocity", "screen_space_velocity", nullptr, 3, { "R", "G", "B" }, { 0.0f, 0.0f, 0.0f }, &screen_space_velocity, true };

    class GeometricAOV
      : public UnfilteredAOV
    {
      public:
        // The record's entity name is passed to the base class, so AOVs of the same model share
        // one name. Models that do not use "max_displace" ignore it even when it is present in
        // params, and store 0.
        GeometricAOV(const Model& model, const ParamArray& params)
          : UnfilteredAOV(model.m_entity_name, params)
          , m_model(model)
          , m_max_displace(
                model.m_reads_max_displace
                    ? params.get_optional<float>("max_displace", 0.0f, EntityDefMessageContext("aov", this))
                    : 0.0f)
        {
        }

        const char* get_model() const override
        {
            return m_model.m_model;
        }

        std::size_t get_channel_count() const override
        {
            return m_model.m_channel_count;
        }

        const char** get_channel_names() const override
        {
            // The cast only satisfies the signature of the base class. The names belong to a
            // constant record, so callers must not write through the returned pointer.
            return const_cast<const char**>(m_model.m_channel_names);
        }

        // Fills the image with the miss value, so a pixel that receives no sample looks the same
        // as one whose last write was a miss: for normals, 0.5 in each channel rather than black.
        void clear_image() override
        {
            Image& image = get_image();
            const CanvasProperties& props = image.properties();

            for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
            {
                for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
                {
                    Tile& tile = image.tile(tx, ty);

                    for (std::size_t i = 0, e = tile.get_pixel_count(); i < e; ++i)
                        tile.set_pixel(i, m_model.m_miss_value, m_model.m_channel_count);
                }
            }
        }

        auto_release_ptr<AOVAccumulator> create_accumulator() const override
        {
            // The accumulator receives the AOV's own image by reference, so the AOV has to stay
            // alive as long as its accumulators are in use.
            return
                auto_release_ptr<AOVAccumulator>(
                    new GeometricAOVAccumulator(get_image(), m_model.m_value, m_model.m_miss_value, m_max_displace));
        }

      private:
        const Model&    m_model;
        const float     m_max_displace;
    };
}


//
// GeometricAOVFactory class implementation.
//

GeometricAOVFactory::GeometricAOVFactory(const Model& model)
  : m_model(model)
{
}

void GeometricAOVFactory::release()
{
    delete this;
}

const char* GeometricAOVFactory::get_model() const
{
    return m_model.m_model;
}

Dictionary GeometricAOVFactory::get_model_metadata() const
{
    Dictionary metadata;
    metadata.insert("name", m_model.m_model);
    metadata.insert("label", m_model.m_label);

    // The key is left out altogether when the record has none, so consumers should test for its
    // presence.
    if (m_model.m_default_model != nullptr)
        metadata.insert("default_model", m_model.m_default_model);

    return metadata;
}

DictionaryArray GeometricAOVFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_common_input_metadata(metadata);

    if (m_model.m_reads_max_displace)
        metadata.push_back(make_hidden_input_metadata("max_displace"));

    return metadata;
}

auto_release_ptr<AOV> GeometricAOVFactory::create(const ParamArray& params) const
{
    return auto_release_ptr<AOV>(new GeometricAOV(m_model, params));
}

// Each concrete factory only selects its record. Adding a model takes a value function, a record
// and a factory like these.
DepthAOVFactory::DepthAOVFactory() : GeometricAOVFactory(DepthModel) {}
NormalAOVFactory::NormalAOVFactory() : GeometricAOVFactory(NormalModel) {}
PositionAOVFactory::PositionAOVFactory() : GeometricAOVFactory(PositionModel) {}
UVAOVFactory::UVAOVFactory() : GeometricAOVFactory(UVModel) {}
ScreenSpaceVelocityAOVFactory::ScreenSpaceVelocityAOVFactory() : GeometricAOVFactory(ScreenSpaceVelocityModel) {}


//
// Screen-space velocity.
//

Color3f compute_screen_space_velocity_color(
    const ShadingPoint&     shading_point,
    const double            max_displace)
{
    // Without an active camera there is no projection to measure motion in, so the result is
    // black.
    const Camera* camera = shading_point.get_scene().get_active_camera();

    if (camera == nullptr)
        return Color3f(0.0f);

    const Vector3d& p0 = shading_point.get_point();
    // The world-space velocity is used as a displacement, so p1 is where the point ends up after
    // one unit of that velocity.
    const Vector3d p1 = p0 + shading_point.get_world_space_point_velocity();

    // The camera's pose when the ray left it: its keys are in absolute time.
    Vector2d ndc0, ndc1;
    if (!camera->project_segment(shading_point.get_ray().m_time.m_absolute, p0, p1, ndc0, ndc1))
        return Color3f(0.0f);

    const Vector2d d = ndc1 - ndc0;

    // Zero, negative and NaN limits all fall through to the direction and length encoding. In this
    // branch no motion gives (0.5, 0.5, 0), not black.
    if (max_displace > 0.0)
    {
        // With max_displace = 0.1 and d = (0.05, -0.2), wx is 0.5 and wy is clamped from -2 to -1,
        // which gives red 0.75 and green 0. Motions beyond the limit therefore become
        // indistinguishable along that axis.
        const double wx = clamp(d[0] / max_displace, -1.0, 1.0);
        const double wy = clamp(d[1] / max_displace, -1.0, 1.0);

        return
            Color3f(
                static_cast<float>((wx + 1.0) * 0.5),
                static_cast<float>((wy + 1.0) * 0.5),
                0.0f);
    }

    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1]);

    // Guards the divisions by length. For d = (0.03, 0.04) the length is 0.05 and the direction
    // (0.6, 0.8), which gives (0.8, 0.9, 0.05). Blue is not limited to 1.
    if (length > 0.0)
    {
        return
            Color3f(
                static_cast<float>((d[0] / length + 1.0) * 0.5),
                static_cast<float>((d[1] / length + 1.0) * 0.5),
                static_cast<float>(length));
    }

    return Color3f(0.0f);
}

}   // namespace renderer
