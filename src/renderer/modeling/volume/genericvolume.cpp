/*
 * Implements a participating medium whose coefficients do not vary along a ray. The evaluated
 * inputs lie in a GenericVolumeInputValues block; prepare_inputs() scales them and derives the
 * extinction, after which the coefficient and transmission methods read the block through an
 * untyped pointer. Directions take another path: on_frame_begin() chooses the phase function that
 * sample() and evaluate() use until on_frame_end(). The factory creates the volumes and describes
 * their inputs under the names that the constructor declares and on_frame_begin() reads.
 */
#include "renderer/modeling/volume/genericvolume.h"

#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/math/phasefunction.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/dictionary.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Generic volume: a homogeneous medium of constant absorption and scattering
    // coefficients, so that its transmission over a length d is exp(-sigma_t d) with
    // sigma_t = sigma_a + sigma_s. It scatters through an isotropic or a
    // Henyey-Greenstein phase function, which is built at every frame begin from the
    // entity's parameters; before the first frame begin (and after a frame end) the
    // volume has none, and sampling or evaluating it throws.
    //

    const char* Model = "generic_volume";

    // The evaluated inputs, in the layout of the input array, then what
    // prepare_inputs() derives.
    struct GenericVolumeInputValues
    {
        // The first five fields follow the order and formats of the declare() calls in the
        // constructor. An input added or moved in one place has to be added or moved in the other,
        // or values land in the wrong fields.
        DynamicSpectrum31f  m_absorption;
        float               m_absorption_multiplier;
        DynamicSpectrum31f  m_scattering;
        float               m_scattering_multiplier;
        float               m_average_cosine;
        // Not an input, so it stays behind the evaluated fields in order not to shift them. It has
        // no meaningful value until prepare_inputs() has run.
        DynamicSpectrum31f  m_extinction;
    };

    class GenericVolume
      : public Volume
    {
      public:
        GenericVolume(const char* name, const ParamArray& params)
          : Volume(name, params)
        {
            // The two coefficients are declared without a default, while the multipliers and the
            // cosine fall back to the strings given here, which match the defaults in the
            // factory's metadata.
            get_inputs().declare("absorption", InputFormatReflectance);
            get_inputs().declare("absorption_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("scattering", InputFormatReflectance);
            get_inputs().declare("scattering_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("average_cosine", InputFormatScalar, "0.0");
        }

        void release() override
        {
            // Requires an object allocated with new, as GenericVolumeFactory::create() does.
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            // The base class goes first; when it fails, no phase function is built.
            if (!Volume::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const OnFrameBeginMessageContext context("volume", this);

            const std::string model =
                get_parameters().get_optional<std::string>(
                    "phase_function_model",
                    "isotropic",
                    { "isotropic", "henyey" },
                    context);

            if (model == "henyey")
            {
                // The cosine comes from the entity's parameters and not from the evaluated input
                // block, so one value holds for the whole frame.
                const float g = get_parameters().get_optional<float>("average_cosine", 0.0f, context);
                // At g = 1 or g = -1 the Henyey-Greenstein function degenerates: its factor 1 -
                // g^2 is 0 and all the scattering falls in a single direction. The clamp turns a g
                // of 1 into 0.99, which keeps that factor at 0.0199 or more.
                m_phase_function.reset(new HenyeyPhaseFunction(clamp(g, -0.99f, 0.99f)));
            }
            else m_phase_function.reset(new IsotropicPhaseFunction());

            return true;
        }

        void on_frame_end(
            const Project&              project,
            const BaseGroup*            parent) override
        {
            // Teardown mirrors on_frame_begin(): the volume's own state goes first, the base class
            // last.
            m_phase_function.reset();
            Volume::on_frame_end(project, parent);
        }

        bool is_homogeneous() const override
        {
            // Holds as long as the coefficient methods below ignore their distance argument.
            return true;
        }

        std::size_t compute_input_data_size() const override
        {
            // The size of the whole structure, so that the block also has room for the derived
            // extinction behind the inputs.
            return sizeof(GenericVolumeInputValues);
        }

        void prepare_inputs(
            Arena&                      arena,
            const ShadingRay&           volume_ray,
            void*                       data) const override
        {
            GenericVolumeInputValues* values = static_cast<GenericVolumeInputValues*>(data);
            // The scaling happens in place, so this has to run exactly once per evaluation of the
            // inputs; a second run would apply the multipliers again. With an absorption of 0.5
            // times 2 and a scattering of 0.25 times 4, both coefficients become 1 and the
            // extinction 2.
            values->m_absorption *= values->m_absorption_multiplier;
            values->m_scattering *= values->m_scattering_multiplier;
            values->m_extinction = values->m_absorption;
            values->m_extinction += values->m_scattering;
        }

        float sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const ShadingRay&           volume_ray,
            const float                 distance,
            Vector3f&                   incoming) const override
        {
            // Fetched first, so that a volume used outside a frame throws before the sampling
            // context is touched.
            const PhaseFunction& phase_function = get_phase_function();
            // Two dimensions for one sample, matching the next2() call below. The split changes
            // the caller's context itself, not a copy.
            sampling_context.split_in_place(2, 1);
            const Vector2f s = sampling_context.next2<float, 2>();
            // Ray directions need not have unit length, hence the normalization. The medium is the
            // same everywhere, so neither distance nor data influences the direction chosen.
            return phase_function.sample(normalize(Vector3f(volume_ray.m_dir)), s, incoming);
        }

        float evaluate(
            const void*                 data,
            const ShadingRay&           volume_ray,
            const float                 distance,
            const Vector3f&             incoming) const override
        {
            // Normalizes the ray direction as sample() does, so that both methods work with the
            // same distribution.
            return get_phase_function().evaluate(normalize(Vector3f(volume_ray.m_dir)), incoming);
        }

        void evaluate_transmission(
            const void*                 data,
            const ShadingRay&           volume_ray,
            const float                 distance,
            DynamicSpectrum31f&         spectrum) const override
        {
            // The output spectrum first holds the extinction, then each band is replaced by its
            // transmission. With an extinction of 2 and a distance of 0.5, a band becomes exp(-1),
            // about 0.368.
            extinction_coefficient(data, volume_ray, distance, spectrum);
            for (std::size_t i = 0, n = DynamicSpectrum31f::size(); i < n; ++i)
                spectrum[i] = std::exp(-spectrum[i] * distance);
        }

        void evaluate_transmission(
            const void*                 data,
            const ShadingRay&           volume_ray,
            DynamicSpectrum31f&         spectrum) const override
        {
            // The largest double as m_tmax marks an unbounded ray. Its length would not fit in a
            // float, and an infinite length times a zero coefficient would give NaN, so such a ray
            // transmits nothing.
            if (volume_ray.m_tmax < std::numeric_limits<double>::max())
            {
                // Ray parameters count in units of the direction's length: a direction of length 2
                // between 1 and 4 covers a distance of 6.
                const double distance = norm(volume_ray.m_dir) * (volume_ray.m_tmax - volume_ray.m_tmin);
                evaluate_transmission(data, volume_ray, static_cast<float>(distance), spectrum);
            }
            else spectrum.set(0.0f);
        }

        void scattering_coefficient(
            const void*                 data,
            const ShadingRay&           volume_ray,
            const float                 distance,
            DynamicSpectrum31f&         spectrum) const override
        {
            // Copies the coefficient out; the overload without a distance returns a reference into
            // data instead, which is valid only as long as that block is.
            spectrum = values(data).m_scattering;
        }

        const DynamicSpectrum31f& scattering_coefficient(
            const void*                 data,
            const ShadingRay&           volume_ray) const override
        {
            return values(data).m_scattering;
        }

        void absorption_coefficient(
            const void*                 data,
            const ShadingRay&           volume_ray,
            const float                 distance,
            DynamicSpectrum31f&         spectrum) const override
        {
            // The multiplier is already included, provided that prepare_inputs() has run on data.
            spectrum = values(data).m_absorption;
        }

        const DynamicSpectrum31f& absorption_coefficient(
            const void*                 data,
            const ShadingRay&           volume_ray) const override
        {
            return values(data).m_absorption;
        }

        void extinction_coefficient(
            const void*                 data,
            const ShadingRay&           volume_ray,
            const float                 distance,
            DynamicSpectrum31f&         spectrum) const override
        {
            // evaluate_transmission() takes its coefficient from here, so a change to this value
            // also changes the transmission.
            spectrum = values(data).m_extinction;
        }

        const DynamicSpectrum31f& extinction_coefficient(
            const void*                 data,
            const ShadingRay&           volume_ray) const override
        {
            return values(data).m_extinction;
        }

      private:
        // Null outside a frame. The sampling methods are const and reach it through
        // get_phase_function(), which checks for that.
        std::unique_ptr<PhaseFunction> m_phase_function;

        // The cast is unchecked: data has to point to a block of compute_input_data_size() bytes
        // that prepare_inputs() has completed.
        static const GenericVolumeInputValues& values(const void* data)
        {
            return *static_cast<const GenericVolumeInputValues*>(data);
        }

        // Only reached outside a frame on a path that is already wrong, so the message
        // is built there and then.
        const PhaseFunction& get_phase_function() const
        {
            if (m_phase_function == nullptr)
            {
                const std::string message =
                    std::string("volume \"") + get_path().c_str() + "\" used before its frame begin.";
                throw Exception(message.c_str());
            }

            return *m_phase_function;
        }
    };

    Dictionary coefficient_metadata(const char* name, const char* label)
    {
        // Both coefficients share this description: a required color input with a default of 0.5.
        return make_colormap_input_metadata(name, label, "required", "0.5", Dictionary().insert("color", "Colors"));
    }

    Dictionary multiplier_metadata(const char* name, const char* label)
    {
        // The lower limit of 0 is hard because a negative multiplier would give a negative
        // coefficient, and so a transmission above 1. The upper limit of 200 is soft, so larger
        // values remain possible.
        return make_numeric_input_metadata(name, label, "optional", "1.0", "0.0", "hard", "200.0", "soft");
    }
}

void GenericVolumeFactory::release()
{
    delete this;
}

const char* GenericVolumeFactory::get_model() const
{
    return Model;
}

Dictionary GenericVolumeFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Generic Volume");
}

DictionaryArray GenericVolumeFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(coefficient_metadata("absorption", "Absorption Coefficient"));
    metadata.push_back(multiplier_metadata("absorption_multiplier", "Absorption Coefficient Multiplier"));
    metadata.push_back(coefficient_metadata("scattering", "Scattering Coefficient"));
    metadata.push_back(multiplier_metadata("scattering_multiplier", "Scattering Coefficient Multiplier"));

    // The item values are the strings that on_frame_begin() accepts. Changing the model rebuilds
    // the form, since the visibility of the cosine below depends on it.
    metadata.push_back(
        make_input_metadata("phase_function_model", "Phase Function Model", "enumeration", "required", "isotropic")
            .insert("items",
                Dictionary()
                    .insert("Isotropic", "isotropic")
                    .insert("Henyey-Greenstein", "henyey"))
            .insert("on_change", "rebuild_form"));

    // The limits are soft and include -1 and 1, values that on_frame_begin() pulls in to -0.99 and
    // 0.99.
    metadata.push_back(
        make_numeric_input_metadata("average_cosine", "Average Cosine (g)", "optional", "0.0", "-1.0", "soft", "1.0", "soft")
            .insert("visible_if", Dictionary().insert("phase_function_model", "henyey")));

    return metadata;
}

auto_release_ptr<Volume> GenericVolumeFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The returned pointer owns the volume and disposes of it through release().
    return auto_release_ptr<Volume>(new GenericVolume(name, params));
}

}   // namespace renderer
