/*
 * Implements the colour AOV models whose accumulators store one RGBA value per call in the shading
 * result. A Model constant ties a model's names to a function that creates its accumulator, and
 * the accumulator is a template instantiated on the function that computes the value. Control runs
 * from factory to AOV to accumulator: the factory passes its Model to the AOV, the AOV calls the
 * creation function with its image index, and write() fills that slot. Factories and AOVs keep
 * references to the Model constants, which therefore have to outlive them.
 */
#include "renderer/modeling/aov/coloraovs.h"

#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/utility/dictionary.h"

#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    // What each model records for a layer.
    using C = ShadingComponents;
    using A = AOVComponents;
    using R = ShadingResult;
    using ValueFunction = Color4f (*)(const C& c, const A& a, const R& r);

    // These value functions have no side effects. All but npr_contour() take their alpha from the
    // main result, so that alpha has to be set before the accumulator's write() runs.
    Color4f albedo(const C& c, const A& a, const R& r) { return Color4f(to_linear_rgb(a.m_albedo), r.m_main.a); }
    // The two parts are converted first and added afterwards: a direct red of 0.25 and an indirect
    // red of 0.125 give 0.375. The sum is not clamped here.
    Color4f diffuse(const C& c, const A& a, const R& r) { return Color4f(to_linear_rgb(c.m_direct_diffuse) + to_linear_rgb(c.m_indirect_diffuse), r.m_main.a); }
    Color4f direct_diffuse(const C& c, const A& a, const R& r) { return Color4f(to_linear_rgb(c.m_direct_diffuse), r.m_main.a); }
    Color4f indirect_diffuse(const C& c, const A& a, const R& r) { return Color4f(to_linear_rgb(c.m_indirect_diffuse), r.m_main.a); }
    Color4f emission(const C& c, const A& a, const R& r) { return Color4f(to_linear_rgb(c.m_emission), r.m_main.a); }
    Color4f glossy(const C& c, const A& a, const R& r) { return Color4f(to_linear_rgb(c.m_direct_glossy) + to_linear_rgb(c.m_indirect_glossy), r.m_main.a); }
    Color4f direct_glossy(const C& c, const A& a, const R& r) { return Color4f(to_linear_rgb(c.m_direct_glossy), r.m_main.a); }
    Color4f indirect_glossy(const C& c, const A& a, const R& r) { return Color4f(to_linear_rgb(c.m_indirect_glossy), r.m_main.a); }
    Color4f npr_shading(const C& c, const A& a, const R& r) { return Color4f(a.m_npr_shading, r.m_main.a); }
    // The colour is copied whole, with its own alpha: a contour alpha of 0.25 stays 0.25 even
    // where the main alpha is 1.
    Color4f npr_contour(const C& c, const A& a, const R& r) { return a.m_npr_contour; }

    // Writes the model's value into the AOV slot of the layer's result: the frame
    // buffer places the sample, so there is no tile or crop window test.
    template <ValueFunction Value, bool ReadsShadingComponents>
    class ColorShadingAOVAccumulator
      : public AOVAccumulator
    {
      public:
        explicit ColorShadingAOVAccumulator(const std::size_t image_index)
          : m_image_index(image_index)
        {
        }

        void write(
            const PixelContext&         pixel_context,
            const ShadingPoint&         shading_point,
            const ShadingComponents&    shading_components,
            const AOVComponents&        aov_components,
            ShadingResult&              shading_result) override
        {
            // Value returns a new colour before the slot is assigned, so it can read the main
            // alpha from the same object that is being written. The index is not tested here; the
            // result must have a slot for it.
            shading_result.m_aovs[m_image_index] = Value(shading_components, aov_components, shading_result);
        }

        // Reports the flag given by hand in the Model constants below. Nothing checks it against
        // the value function, so the two must be changed together: a function that starts to read
        // its first argument needs true.
        bool reads_shading_components() const override
        {
            return ReadsShadingComponents;
        }

      private:
        const std::size_t m_image_index;
    };

    // ReadsShadingComponents: whether Value reads its first argument.
    template <ValueFunction Value, bool ReadsShadingComponents = true>
    AOVAccumulator* make_accumulator(const std::size_t image_index)
    {
        // Returns an owning raw pointer, which keeps the signature usable as a plain function
        // pointer in Model. The caller must wrap it, as create_accumulator() does.
        return new ColorShadingAOVAccumulator<Value, ReadsShadingComponents>(image_index);
    }
}

// A plain aggregate: the constants below fill it by position, so the order of the fields must
// match their initialisers.
struct ColorShadingAOVFactory::Model
{
    const char*     m_model;
    const char*     m_label;
    const char*     m_entity_name;
    const char*     m_default_model;    // null when the metadata has none
    AOVAccumulator* (*m_create_accumulator)(const std::size_t image_index);
};

namespace
{
    using Model = ColorShadingAOVFactory::Model;

    // These constants hold only literals and function addresses, so they are initialised before
    // any dynamic initialisation runs, and a factory built during start-up can already refer to
    // them.
    const Model AlbedoModel = { "albedo_aov", "Albedo", "albedo", nullptr, &make_accumulator<albedo, false> };
    const Model DiffuseModel = { "diffuse_aov", "Diffuse", "diffuse", nullptr, &make_accumulator<diffuse> };
    const Model DirectDiffuseModel = { "direct_diffuse_aov", "Direct Diffuse", "direct_diffuse", nullptr, &make_accumulator<direct_diffuse> };
    const Model IndirectDiffuseModel = { "indirect_diffuse_aov", "Indirect Diffuse", "indirect_diffuse", nullptr, &make_accumulator<indirect_diffuse> };
    const Model EmissionModel = { "emission_aov", "Emission", "emission", nullptr, &make_accumulator<emission> };
    const Model GlossyModel = { "glossy_aov", "Glossy", "glossy", nullptr, &make_accumulator<glossy> };
    const Model DirectGlossyModel = { "direct_glossy_aov", "Direct Glossy", "direct_glossy", nullptr, &make_accumulator<direct_glossy> };
    const Model IndirectGlossyModel = { "indirect_glossy_aov", "Indirect Glossy", "indirect_glossy", nullptr, &make_accumulator<indirect_glossy> };
    // The two "false" values of the NPR models are unrelated: the string goes into the model
    // metadata, while the template argument says that the shading components are not read.
    const Model NPRShadingModel = { "npr_shading_aov", "NPR Shading", "npr_shading", "false", &make_accumulator<npr_shading, false> };
    const Model NPRContourModel = { "npr_contour_aov", "NPR Contour", "npr_contour", "false", &make_accumulator<npr_contour, false> };

    class ColorShadingAOV
      : public ColorAOV
    {
      public:
        // The base receives the entity name, such as "albedo", whereas get_model() returns the
        // model name, such as "albedo_aov".
        ColorShadingAOV(const Model& model, const ParamArray& params)
          : ColorAOV(model.m_entity_name, params)
          , m_model(model)
        {
        }

        const char* get_model() const override
        {
            return m_model.m_model;
        }

        auto_release_ptr<AOVAccumulator> create_accumulator() const override
        {
            // The accumulator gets a copy of the image index, so the AOV must have its final index
            // before this call; a later change would not reach accumulators that already exist.
            return auto_release_ptr<AOVAccumulator>(m_model.m_create_accumulator(m_image_index));
        }

      private:
        // Refers to one of the constants above rather than to the factory, so the AOV does not
        // depend on the factory that made it staying alive.
        const Model& m_model;
    };
}


//
// ColorShadingAOVFactory class implementation.
//

ColorShadingAOVFactory::ColorShadingAOVFactory(const Model& model)
  : m_model(model)
{
}

void ColorShadingAOVFactory::release()
{
    // Requires that the factory was allocated with new, and that nobody uses it after this call.
    delete this;
}

const char* ColorShadingAOVFactory::get_model() const
{
    return m_model.m_model;
}

Dictionary ColorShadingAOVFactory::get_model_metadata() const
{
    Dictionary metadata;
    metadata.insert("name", m_model.m_model);
    metadata.insert("label", m_model.m_label);

    // The key is left out altogether when there is no value, because a null string cannot stand
    // for "absent" in the dictionary.
    if (m_model.m_default_model != nullptr)
        metadata.insert("default_model", m_model.m_default_model);

    return metadata;
}

DictionaryArray ColorShadingAOVFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<AOV> ColorShadingAOVFactory::create(const ParamArray& params) const
{
    return auto_release_ptr<AOV>(new ColorShadingAOV(m_model, params));
}

// Each constructor only binds its class to a constant. A new model therefore needs a value
// function, a Model constant, a factory class, and a registration in the constructor of
// AOVFactoryRegistrar.
AlbedoAOVFactory::AlbedoAOVFactory() : ColorShadingAOVFactory(AlbedoModel) {}
DiffuseAOVFactory::DiffuseAOVFactory() : ColorShadingAOVFactory(DiffuseModel) {}
DirectDiffuseAOVFactory::DirectDiffuseAOVFactory() : ColorShadingAOVFactory(DirectDiffuseModel) {}
IndirectDiffuseAOVFactory::IndirectDiffuseAOVFactory() : ColorShadingAOVFactory(IndirectDiffuseModel) {}
EmissionAOVFactory::EmissionAOVFactory() : ColorShadingAOVFactory(EmissionModel) {}
GlossyAOVFactory::GlossyAOVFactory() : ColorShadingAOVFactory(GlossyModel) {}
DirectGlossyAOVFactory::DirectGlossyAOVFactory() : ColorShadingAOVFactory(DirectGlossyModel) {}
IndirectGlossyAOVFactory::IndirectGlossyAOVFactory() : ColorShadingAOVFactory(IndirectGlossyModel) {}
NPRShadingAOVFactory::NPRShadingAOVFactory() : ColorShadingAOVFactory(NPRShadingModel) {}
NPRContourAOVFactory::NPRContourAOVFactory() : ColorShadingAOVFactory(NPRContourModel) {}

}   // namespace renderer
