#pragma once

#include "renderer/kernel/lighting/emittingshape.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/cdf.h"
#include "foundation/math/vector.h"
#include "foundation/utility/containers/hashtable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace foundation { class Dictionary; }
namespace renderer { class AssemblyInstance; }
namespace renderer { class Light; }
namespace renderer { class Material; }
namespace renderer { class MaterialArray; }
namespace renderer { class ObjectInstance; }
namespace renderer { class ParamArray; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

// A non-physical light with the transforms of the assembly instances that hold it.
class NonPhysicalLightInfo
{
  public:
    TransformSequence   m_transform_sequence;
    const Light*        m_light;
};

// Identifies the emitting shape of a surface hit.
class EmittingShapeKey
{
  public:
    std::uint64_t   m_assembly_instance_uid;
    std::uint32_t   m_object_instance_index;
    std::uint32_t   m_primitive_index;

    EmittingShapeKey() = default;

    EmittingShapeKey(
        const AssemblyInstance*     assembly_instance,
        const std::size_t           object_instance_index,
        const std::size_t           primitive_index);

    static EmittingShapeKey make(const EmittingShape& shape);
    static EmittingShapeKey make(const ShadingPoint& shading_point);

    bool operator==(const EmittingShapeKey& rhs) const
    {
        return
            m_primitive_index == rhs.m_primitive_index &&
            m_object_instance_index == rhs.m_object_instance_index &&
            m_assembly_instance_uid == rhs.m_assembly_instance_uid;
    }
};

struct EmittingShapeKeyHasher
{
    std::uint32_t operator()(const EmittingShapeKey& key) const;
};

//
// The part shared by the light samplers: it walks the scene once when a sampler is
// built and gathers the non-physical lights and the emitting shapes, one shape per
// emitting side, finds the shape a ray hit through a hash table, and holds the two
// distributions the derived samplers fill. Read-only and shared by every rendering
// thread afterwards; the scene must outlive it.
//

class LightSamplerBase
{
  public:
    struct Parameters
    {
        const bool m_importance_sampling;

        explicit Parameters(const ParamArray& params);
    };

    typedef foundation::CDF<std::size_t, float> EmitterCDF;
    typedef foundation::HashTable<EmittingShapeKey, EmittingShapeKeyHasher, const EmittingShape*> ShapeHashTable;

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

    std::size_t get_non_physical_light_count() const;
    std::size_t get_emitting_shape_count() const;
    const EmittingShape& get_emitting_shape(const std::size_t index) const;
    const std::vector<EmittingShape>& get_emitting_shapes() const;
    const EmitterCDF& get_non_physical_lights_cdf() const;
    const EmitterCDF& get_emitting_shapes_cdf() const;

    // The shape of a surface hit, or null.
    const EmittingShape* find_emitting_shape(const ShadingPoint& shading_point) const;

    void sample_non_physical_light(
        const ShadingRay::Time&     time,
        const std::size_t           light_index,
        LightSample&                light_sample,
        const float                 light_prob = 1.0f) const;

    // Inline, with the distribution's sampling: called at every light sample.
    void sample_emitting_shape(
        const ShadingRay::Time&     time,
        const foundation::Vector2f& s,
        const std::size_t           shape_index,
        const float                 shape_prob,
        LightSample&                light_sample) const;

    void sample_emitting_shapes(
        const ShadingRay::Time&     time,
        const foundation::Vector3f& s,
        LightSample&                light_sample) const;

  protected:
    typedef std::function<void (const NonPhysicalLightInfo&)> LightHandlingFunction;
    typedef std::function<bool (const Material*, const float, const std::size_t)> ShapeFilterFunction;

    const Parameters                    m_params;
    std::vector<NonPhysicalLightInfo>   m_non_physical_lights;
    std::vector<EmittingShape>          m_emitting_shapes;
    std::size_t                         m_non_physical_light_count;
    EmitterCDF                          m_non_physical_lights_cdf;
    EmitterCDF                          m_emitting_shapes_cdf;
    ShapeHashTable                      m_shape_hash_table;

    explicit LightSamplerBase(const ParamArray& params);

    ~LightSamplerBase() = default;

    void collect_non_physical_lights(
        const AssemblyInstanceContainer&    assembly_instances,
        const TransformSequence&            parent_transform_seq,
        const LightHandlingFunction&        light_handling);

    void collect_emitting_shapes(
        const AssemblyInstanceContainer&    assembly_instances,
        const TransformSequence&            parent_transform_seq,
        const ShapeFilterFunction&          shape_filter);

    // Appends the light to those drawn from the light distribution.
    void insert_non_physical_light(const NonPhysicalLightInfo& info);

    // Inserts the weight of the shape that will get that index into the shape
    // distribution: its EDF's importance multiplier, times its area with importance
    // sampling.
    void insert_emitting_shape_weight(const Material* material, const float area, const std::size_t index);

    void build_emitting_shape_hash_table();

    // The light with its transform at that time, chosen with that probability.
    static void fill_light_sample(
        const NonPhysicalLightInfo&         info,
        const ShadingRay::Time&             time,
        const float                         light_prob,
        LightSample&                        light_sample);

    // Every shape's probability is the weight of its item in the shape distribution.
    void store_shape_probabilities();

    static void store_object_area_in_shadergroups(
        const AssemblyInstance*             assembly_instance,
        const ObjectInstance*               object_instance,
        const float                         object_area,
        const MaterialArray&                materials);

  private:
    void collect_emitting_shapes(
        const AssemblyInstance&             assembly_instance,
        const TransformSequence&            transform_sequence,
        const ShapeFilterFunction&          shape_filter);
};

inline std::size_t LightSamplerBase::get_non_physical_light_count() const
{
    return m_non_physical_light_count;
}

inline std::size_t LightSamplerBase::get_emitting_shape_count() const
{
    return m_emitting_shapes.size();
}

inline const EmittingShape& LightSamplerBase::get_emitting_shape(const std::size_t index) const
{
    return m_emitting_shapes[index];
}

inline const std::vector<EmittingShape>& LightSamplerBase::get_emitting_shapes() const
{
    return m_emitting_shapes;
}

inline const LightSamplerBase::EmitterCDF& LightSamplerBase::get_non_physical_lights_cdf() const
{
    return m_non_physical_lights_cdf;
}

inline const LightSamplerBase::EmitterCDF& LightSamplerBase::get_emitting_shapes_cdf() const
{
    return m_emitting_shapes_cdf;
}

__attribute__((always_inline)) inline void LightSamplerBase::sample_emitting_shape(
    const ShadingRay::Time&     time,
    const foundation::Vector2f& s,
    const std::size_t           shape_index,
    const float                 shape_prob,
    LightSample&                light_sample) const
{
    light_sample.m_light = nullptr;
    m_emitting_shapes[shape_index].sample_uniform(s, shape_prob, light_sample);
}

__attribute__((always_inline)) inline void LightSamplerBase::sample_emitting_shapes(
    const ShadingRay::Time&     time,
    const foundation::Vector3f& s,
    LightSample&                light_sample) const
{
    const EmitterCDF::ItemWeightPair& result = m_emitting_shapes_cdf.sample(s[0]);
    sample_emitting_shape(time, foundation::Vector2f(s[1], s[2]), result.first, result.second, light_sample);
}

}   // namespace renderer
