/*
 * Builds reflective BSDFs from a table of numbers and checks them numerically, gathering every
 * disagreement as text, so that an empty string means success. check_parameter_sets drives most of
 * it: for each set it makes a BSDF, prepares its input block, makes sure that something is
 * reflected, then runs the shared harness, the back-side checks and the degenerate pairs on that
 * same block. check_excluded_modes works on a BSDF and data its caller has prepared, while
 * check_factory goes through the registrar itself. Failures are appended rather than thrown, so
 * one run can report several.
 */
#include "renderer/meta/tests/brdfmodeltestutils.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <cmath>
#include <cstring>

namespace renderer {
namespace brdf_model_test {

namespace
{
    bool is_finite(const DynamicSpectrum31f& s)
    {
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            if (!std::isfinite(s[i]))
                return false;
        }

        return true;
    }

    // Checks the beauty and the four separate components, because a NaN or an infinity in one
    // component need not show in the others.
    bool is_finite(const DirectShadingComponents& value)
    {
        return
            is_finite(value.m_beauty) && is_finite(value.m_diffuse) && is_finite(value.m_glossy) &&
            is_finite(value.m_volume) && is_finite(value.m_emission);
    }

    // Samples for the outgoing direction that disagree with evaluate or evaluate_pdf,
    // in radiance transport.
    std::size_t count_disagreeing_samples(
        const BSDF&                     bsdf,
        const void*                     data,
        const bsdf_test::Frame&         frame,
        const foundation::Vector3f&     outgoing,
        const int                       modes,
        const std::size_t               sample_count)
    {
        foundation::Xoroshiro128plus rng;
        std::size_t mismatches = 0;

        for (std::size_t k = 0; k < sample_count; ++k)
        {
            // The two false flags given here match those given to evaluate below. They must stay
            // equal, or the sampled value and the evaluated one would not be comparable.
            const BSDFSample sample = bsdf_test::draw_sample(bsdf, data, frame, outgoing, false, false, modes, rng);

            // A sample without a mode carries no direction to evaluate, and DiracDelta is a marker
            // rather than a density, so neither can be compared with what evaluate returns.
            if (sample.m_mode == ScatteringMode::None || sample.m_probability == BSDF::DiracDelta)
                continue;

            const foundation::Vector3f& incoming = sample.m_incoming.get_value();

            DirectShadingComponents value;
            const float pdf =
                bsdf.evaluate(
                    data, false, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes, value);
            const float pdf_only =
                bsdf.evaluate_pdf(
                    data, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes);

            // The sampled density and value may differ from evaluate by 1e-3, but evaluate and
            // evaluate_pdf are held to 1e-5, as they are given the very same pair of directions. A
            // sample that fails several comparisons still counts once.
            if (!bsdf_test::close(sample.m_probability, pdf, 1.0e-3f) ||
                !bsdf_test::close(pdf, pdf_only, 1.0e-5f) ||
                !bsdf_test::close(sample.m_value.m_beauty, value.m_beauty, 1.0e-3f))
                ++mismatches;
        }

        return mismatches;
    }

    // The checks of run_bsdf_harness but the chi-square test.
    std::string run_harness_without_chi_square(const BSDF& bsdf, const void* data, const int modes)
    {
        std::string failures;

        for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
        {
            // An exact comparison: the slightest difference between the two normals makes the
            // frame count as tilted, and the energy check then runs with false alone instead of
            // with false and true.
            const bool flat = frame.m_geometric_normal == frame.m_shading_basis.get_normal();
            failures += bsdf_test::check_sample_consistency(bsdf, data, frame, modes, 1000);
            failures += bsdf_test::check_reciprocity(bsdf, data, frame, modes, 1000);
            failures +=
                bsdf_test::check_energy_conservation(
                    bsdf, data, frame, modes, flat ? std::vector<bool>{ false, true } : std::vector<bool>{ false }, 20000);
        }

        return failures;
    }

    // Returns an empty string on a match, so that callers can simply concatenate results. Values
    // are compared as text, not as numbers: "0.5" and "0.50" differ.
    std::string check_string(const foundation::Dictionary& d, const char* key, const char* expected)
    {
        if (!d.strings().exist(key))
            return std::string(key) + " missing; ";

        return std::strcmp(d.strings().get(key), expected) == 0 ? std::string() : std::string(key) + " differs; ";
    }

    // A bound is a nested dictionary holding "value" and "type". A null expectation demands that
    // the key be absent, so a bound added to a model without updating its table is reported too.
    std::string check_bound(const foundation::Dictionary& d, const char* key, const char* expected)
    {
        if (expected == nullptr)
            return d.dictionaries().exist(key) ? std::string(key) + " unexpected; " : std::string();

        if (!d.dictionaries().exist(key))
            return std::string(key) + " missing; ";

        const foundation::Dictionary& bound = d.dictionaries().get(key);
        return check_string(bound, "value", expected) + check_string(bound, "type", "hard");
    }

    std::string check_entity_types(const foundation::Dictionary& d, const char* expected)
    {
        if (*expected == '\0')
            return d.dictionaries().exist("entity_types") ? "entity_types unexpected; " : std::string();

        if (!d.dictionaries().exist("entity_types"))
            return "entity_types missing; ";

        // From here on a non-empty expectation requires texture_instance, whatever its text, and
        // "colors" adds the color entry. "colors textures" therefore needs exactly two entries and
        // "textures" exactly one.
        const foundation::StringDictionary& kinds = d.dictionaries().get("entity_types").strings();
        const bool colors = std::strstr(expected, "colors") != nullptr;

        std::string failures;
        // The order of the tests matters: get is reached only once the key is known to exist,
        // because a missing or an unexpected color has already settled the condition.
        if (kinds.exist("color") != colors || (colors && std::strcmp(kinds.get("color"), "Colors") != 0))
            failures += "color entity type differs; ";
        if (!kinds.exist("texture_instance") || std::strcmp(kinds.get("texture_instance"), "Texture Instances") != 0)
            failures += "texture_instance entity type differs; ";
        if (kinds.size() != (colors ? 2 : 1))
            failures += "entity type count differs; ";

        return failures;
    }
}

foundation::auto_release_ptr<BSDF> create_bsdf(const char* model, const ScalarInputs& inputs)
{
    // The model must be registered, since the result of lookup is used directly; check_factory is
    // the one that tests for null. The registrar is local, so the BSDF returned outlives it.
    const BSDFFactoryRegistrar registrar{foundation::SearchPaths()};
    foundation::auto_release_ptr<BSDF> bsdf = registrar.lookup(model)->create("bsdf", ParamArray());

    for (const auto& input : inputs)
        bsdf_test::bind_scalars(*bsdf, { input });

    // As input binding does, optional inputs left unbound take their declared default.
    for (const auto& input : bsdf->get_inputs())
    {
        // Runs after the caller's values are bound, so that a source already present is kept. The
        // default is parsed as a single number, which suits inputs with scalar defaults. Required
        // inputs are not filled in here: the caller has to name them.
        if (input.type() == InputOptional && input.source() == nullptr)
            input.bind(new ScalarSource(foundation::from_string<float>(input.default_value())));
    }

    return bsdf;
}

bsdf_test::Frame back_side_frame()
{
    const foundation::Vector3f g = foundation::normalize(foundation::Vector3f(0.3f, 0.9f, -0.2f));
    const foundation::Basis3f geometric(g);
    // Both vectors are unit length and perpendicular, so n makes 30 degrees with g and leans
    // toward tangent u. back_side_outgoing_directions relies on that choice of tangent.
    const foundation::Vector3f n =
        std::cos(foundation::deg_to_rad(30.0f)) * g +
        std::sin(foundation::deg_to_rad(30.0f)) * geometric.get_tangent_u();

    return bsdf_test::Frame{ "back side", g, foundation::Basis3f(foundation::normalize(n)) };
}

std::vector<foundation::Vector3f> back_side_outgoing_directions()
{
    // Angles from the geometric normal, away from the side the shading normal leans
    // to, and azimuths off that plane, in degrees.
    const float angles[][2] = { { 70.0f, 0.0f }, { 80.0f, 40.0f }, { 85.0f, -30.0f } };

    // Rebuilds the basis from the same normal as back_side_frame does, which yields the same
    // tangents. A basis made another way could turn these directions toward the side the shading
    // normal leans to.
    const foundation::Basis3f geometric(back_side_frame().m_geometric_normal);
    std::vector<foundation::Vector3f> directions;

    for (const auto& a : angles)
    {
        const float theta = foundation::deg_to_rad(a[0]);
        const float phi = foundation::deg_to_rad(a[1]);
        // The minus sign on tangent u points away from the lean. For 70 and 0 degrees the cosine
        // with the geometric normal is 0.34, while with the shading normal it is 0.87 * 0.34 - 0.5
        // * 0.94 = -0.17: above one surface, below the other.
        directions.push_back(
            foundation::normalize(
                std::cos(theta) * geometric.get_normal() +
                std::sin(theta) *
                    (-std::cos(phi) * geometric.get_tangent_u() + std::sin(phi) * geometric.get_tangent_v())));
    }

    return directions;
}

std::string check_back_side(const BSDF& bsdf, const void* data, const int modes, const bool chi_square)
{
    const bsdf_test::Frame frame = back_side_frame();
    std::string failures;

    for (const foundation::Vector3f& outgoing : back_side_outgoing_directions())
    {
        if (count_disagreeing_samples(bsdf, data, frame, outgoing, modes, 1000) > 0)
            failures += bsdf_test::describe("sample disagrees with evaluate", frame, outgoing, false);

        const bsdf_test::AlbedoEstimate estimate =
            bsdf_test::estimate_albedo(bsdf, data, frame, outgoing, false, modes, 20000);
        // The allowance is four standard errors plus 1e-3, so an error of 0.005 accepts an albedo
        // up to 1.021. Writing the test as a negated <= makes a NaN fail, where a plain > would
        // let it pass.
        if (!(max_value(estimate.m_albedo) <= 1.0f + 4.0f * estimate.m_standard_error + 1.0e-3f))
            failures += bsdf_test::describe("reflects more than it receives", frame, outgoing, false);

        if (!chi_square)
            continue;

        // Lobes over the half vector have an integrable singularity at the direction
        // opposite the outgoing one, where the half vector is perpendicular to it; from
        // behind the surface that direction lies above it. The bins' midpoint rule
        // cannot integrate the peak, so the 3 x 3 bins of the test (16 along the
        // cosine, 32 along the azimuth) about it are left out, whole, so that the
        // density left out has edges the rule integrates exactly.
        const direction_test::DirectionBinning binning(frame.m_shading_basis, 16, 32);
        // Bins are numbered row by row with 32 columns to a row, so b / 32 is the cosine row and b
        // % 32 the azimuth column. The constants below must follow the 16 and 32 given to the
        // binning.
        const std::size_t peak = binning.bin(-outgoing);
        const auto outside_peak = [&](const foundation::Vector3f& incoming)
        {
            const std::size_t b = binning.bin(incoming);
            // The indices are unsigned, so the smaller row is subtracted from the larger to avoid
            // wrapping around. Rows have no neighbor past either end.
            const std::size_t row_distance = b / 32 > peak / 32 ? b / 32 - peak / 32 : peak / 32 - b / 32;
            // Azimuth is periodic, so this distance wraps. With the peak in column 31, column 0
            // gives (0 + 32 - 31) % 32 = 1 and column 30 gives 31. Both are neighbors, which is
            // why 31 counts as close in the next line.
            const std::size_t column_distance = (b % 32 + 32 - peak % 32) % 32;
            return row_distance > 1 || (column_distance > 1 && column_distance < 31);
        };

        foundation::Xoroshiro128plus rng;
        const direction_test::ChiSquareResult result =
            direction_test::chi_square_test(
                frame.m_shading_basis,
                [&](foundation::Vector3f& incoming)
                {
                    const BSDFSample sample = bsdf_test::draw_sample(bsdf, data, frame, outgoing, false, false, modes, rng);
                    incoming = sample.m_incoming.get_value();
                    return
                        sample.m_mode != ScatteringMode::None && sample.m_probability != BSDF::DiracDelta &&
                        outside_peak(incoming);
                },
                [&](const foundation::Vector3f& incoming)
                {
                    return
                        outside_peak(incoming)
                            ? bsdf.evaluate_pdf(data, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes)
                            : 0.0f;
                },
                50000);

        // The negated comparison also reports a NaN p-value as a failure.
        if (!(result.m_p_value >= 1.0e-3))
            failures += bsdf_test::describe("sampling does not follow the density", frame, outgoing, false) + result.describe() + "; ";
    }

    return failures;
}

std::string check_degenerate_pairs(const BSDF& bsdf, const void* data)
{
    const bsdf_test::Frame frame = bsdf_test::test_frames()[0];
    const foundation::Basis3f& basis = frame.m_shading_basis;

    const foundation::Vector3f n = basis.get_normal();
    const foundation::Vector3f u = basis.get_tangent_u();
    const foundation::Vector3f d = basis.transform_to_parent(foundation::Vector3f(0.6f, 0.8f, 0.0f));
    // Exactly the opposite of d. Pairs such as d and below, u and -u, or n and -n add up to the
    // zero vector, which leaves a half vector nothing to normalize; pairs with u have a zero
    // cosine on at least one side.
    const foundation::Vector3f below = basis.transform_to_parent(foundation::Vector3f(-0.6f, -0.8f, 0.0f));

    const std::pair<foundation::Vector3f, foundation::Vector3f> pairs[] =
    {
        { n, n }, { u, n }, { n, u }, { u, u }, { u, -u }, { d, below }, { below, d }, { n, -n }
    };

    std::string failures;
    foundation::Xoroshiro128plus rng;

    for (const auto& pair : pairs)
    {
        for (const bool adjoint : { false, true })
        {
            DirectShadingComponents value;
            const float pdf =
                bsdf.evaluate(
                    data, adjoint, true, frame.m_geometric_normal, basis, pair.first, pair.second, 15, value);
            const float pdf_only =
                bsdf.evaluate_pdf(data, adjoint, frame.m_geometric_normal, basis, pair.first, pair.second, 15);

            // The negated >= rejects negative densities and NaN, and isfinite rejects infinity.
            // The message names the outgoing direction alone, so pairs that share it read the same
            // in a report.
            if (!(pdf >= 0.0f) || !std::isfinite(pdf) || !(pdf_only >= 0.0f) || !std::isfinite(pdf_only) ||
                !is_finite(value))
                failures += bsdf_test::describe("not finite at a degenerate pair", frame, pair.first, adjoint);

            const BSDFSample sample = bsdf_test::draw_sample(bsdf, data, frame, pair.first, adjoint, true, 15, rng);

            // Drawing nothing is an acceptable answer at a degenerate direction. A sample that is
            // drawn must have a finite density and value, and an incoming direction of unit
            // length.
            if (sample.m_mode != ScatteringMode::None &&
                (!std::isfinite(sample.m_probability) || !is_finite(sample.m_value) ||
                 !bsdf_test::close(1.0f, foundation::norm(sample.m_incoming.get_value()), 1.0e-4f)))
                failures += bsdf_test::describe("sample not finite at a degenerate direction", frame, pair.first, adjoint);
        }
    }

    return failures;
}

std::string check_excluded_modes(const BSDF& bsdf, const void* data, const std::vector<int>& masks)
{
    const bsdf_test::Frame frame = bsdf_test::test_frames()[0];
    // Both directions are unit vectors well above the shading surface, with cosines 0.8 and 0.96,
    // so a zero result is not owed to a direction at or below the horizon.
    const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(foundation::Vector3f(0.6f, 0.8f, 0.0f));
    const foundation::Vector3f incoming = frame.m_shading_basis.transform_to_parent(foundation::Vector3f(-0.28f, 0.96f, 0.0f));

    std::string failures;
    foundation::Xoroshiro128plus rng;

    for (const int modes : masks)
    {
        const BSDFSample sample = bsdf_test::draw_sample(bsdf, data, frame, outgoing, false, true, modes, rng);
        if (sample.m_mode != ScatteringMode::None || max_value(sample.m_value.m_beauty) != 0.0f)
            failures += "sampled with modes " + std::to_string(modes) + "; ";

        DirectShadingComponents value;
        // Filled with a nonzero number so that an evaluate that writes zeros is caught as well as
        // one that writes a contribution. Starting from zero would hide the former.
        value.set(7.0f);
        const float pdf =
            bsdf.evaluate(data, false, true, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes, value);
        const float pdf_only =
            bsdf.evaluate_pdf(data, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes);

        DirectShadingComponents untouched;
        untouched.set(7.0f);
        if (pdf != 0.0f || pdf_only != 0.0f || value.m_beauty != untouched.m_beauty ||
            value.m_diffuse != untouched.m_diffuse || value.m_glossy != untouched.m_glossy)
            failures += "evaluated with modes " + std::to_string(modes) + "; ";
    }

    return failures;
}

std::string check_parameter_sets(const char* model, const std::vector<ParameterSet>& sets, const int modes)
{
    std::string failures;

    for (const ParameterSet& set : sets)
    {
        const foundation::auto_release_ptr<BSDF> bsdf = create_bsdf(model, set.m_inputs);
        // Built from the BSDF and declared after it, so it is destroyed first. All the checks of a
        // set share this one block.
        PreparedInputs data(*bsdf);

        // A model that reflects nothing would pass every check.
        const bsdf_test::Frame frame = bsdf_test::test_frames()[0];
        const bsdf_test::AlbedoEstimate estimate =
            bsdf_test::estimate_albedo(
                *bsdf, data.data(), frame, frame.m_shading_basis.transform_to_parent(foundation::Vector3f(0.6f, 0.8f, 0.0f)),
                false, modes, 1000);

        // A sharp set drops the chi-square test in two places, the harness and the back-side
        // checks, and m_sharp has to drive both. Results are joined into one string so that the
        // set's name prefixes them once.
        const std::string set_failures =
            (max_value(estimate.m_albedo) > 1.0e-3f ? std::string() : std::string("reflects nothing; ")) +
            (set.m_sharp ? run_harness_without_chi_square(*bsdf, data.data(), modes) : bsdf_test::run_bsdf_harness(*bsdf, data.data(), modes)) +
            check_back_side(*bsdf, data.data(), modes, !set.m_sharp) +
            check_degenerate_pairs(*bsdf, data.data());

        if (!set_failures.empty())
            failures += std::string(set.m_name) + ": " + set_failures;
    }

    return failures;
}

std::string check_factory(
    const char*                         model,
    const char*                         label,
    const BSDF::Type                    type,
    const int                           modes,
    const std::vector<InputDescription>& inputs)
{
    const BSDFFactoryRegistrar registrar{foundation::SearchPaths()};
    const IBSDFFactory* factory = registrar.lookup(model);
    if (factory == nullptr)
        return "model not registered";

    std::string failures;

    if (std::strcmp(factory->get_model(), model) != 0)
        failures += "factory model differs; ";
    failures += check_string(factory->get_model_metadata(), "name", model);
    failures += check_string(factory->get_model_metadata(), "label", label);

    const foundation::DictionaryArray metadata = factory->get_input_metadata();
    // Stops here on a different count, because the loop below uses one index for both lists.
    if (metadata.size() != inputs.size())
        return failures + "input metadata count differs; ";

    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const InputDescription& input = inputs[i];
        const foundation::Dictionary& d = metadata[i];

        const std::string input_failures =
            check_string(d, "name", input.m_name) +
            check_string(d, "label", input.m_label) +
            check_string(d, "type", input.m_type) +
            check_string(d, "use", input.m_use) +
            check_string(d, "default", input.m_default) +
            check_entity_types(d, input.m_entity_types) +
            check_bound(d, "min", input.m_min) +
            check_bound(d, "max", input.m_max);

        if (!input_failures.empty())
            failures += std::string("metadata of ") + input.m_name + ": " + input_failures;
    }

    const foundation::auto_release_ptr<BSDF> bsdf = factory->create("bsdf", ParamArray());
    if (std::strcmp(bsdf->get_model(), model) != 0)
        failures += "model differs; ";
    if (bsdf->get_type() != type)
        failures += "type differs; ";
    if (bsdf->get_modes() != modes)
        failures += "modes differ; ";

    std::size_t i = 0;
    for (const auto& declared : bsdf->get_inputs())
    {
        // Guards the read of inputs[i++] below. With two inputs described and three declared, the
        // third pass finds i equal to 2 and returns. The opposite case, too few declared, is
        // caught after the loop.
        if (i == inputs.size())
            return failures + "more inputs declared than described; ";

        const InputDescription& input = inputs[i++];
        // A null m_declared marks a required input, which has no default to compare. Testing
        // required first in the last clause below keeps the null out of strcmp.
        const bool required = input.m_declared == nullptr;

        if (std::strcmp(declared.name(), input.m_name) != 0 ||
            (declared.type() == InputRequired) != required ||
            (!required && std::strcmp(declared.default_value(), input.m_declared) != 0))
            failures += std::string("declaration of ") + input.m_name + " differs; ";
    }

    if (i != inputs.size())
        failures += "fewer inputs declared than described; ";

    return failures;
}

}   // namespace brdf_model_test
}   // namespace renderer
