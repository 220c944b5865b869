/*
 * Checks reflection BSDFs against properties they must satisfy, and their factories against
 * expected metadata. Most checks return a string that is empty on success and otherwise gathers
 * descriptions of the failures, so callers can concatenate results and compare the whole with an
 * empty string. The statistical checks go through the bsdf_test harness over its test frames,
 * while the mirror and mode checks use the single upright frame. The input block passed as data
 * has to be prepared for the same BSDF beforehand, which PreparedInputs does. GGXLobe supplies
 * reference values computed apart from any BSDF.
 */
#include "renderer/meta/tests/reflectionbrdftestutils.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/microfacet.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace renderer {
namespace reflection_brdf_test {

// The geometric and shading normals coincide with world +y, so the y component of a unit direction
// is its cosine with the normal.
bsdf_test::Frame up_frame()
{
    const foundation::Vector3f up(0.0f, 1.0f, 0.0f);
    return bsdf_test::Frame{ "up", up, foundation::Basis3f(up) };
}

foundation::auto_release_ptr<BSDF> create_bsdf(
    const char*                                             model,
    std::initializer_list<std::pair<const char*, float>>    inputs)
{
    return bsdf_test::create_bsdf(model, inputs);
}

// A positive medium_ior becomes the only entry of the list of media given to the hit point; zero
// or a negative value leaves that list empty.
PreparedInputs::PreparedInputs(const BSDF& bsdf, const float min_roughness, const float medium_ior)
  : m_block(
        bsdf,
        bsdf_test::make_hit_point(
            ObjectInstance::FrontSide,
            medium_ior > 0.0f ? std::vector<float>{ medium_ior } : std::vector<float>(),
            min_roughness))
{
}

void* PreparedInputs::data()
{
    // The memory belongs to m_block, so the pointer must not be used after this object is gone.
    return m_block.data();
}

std::string run_reflection_harness(const BSDF& bsdf, const void* data, const bool reciprocal)
{
    const int modes = ScatteringMode::All;
    std::string failures;

    for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
    {
        failures += bsdf_test::check_sample_consistency(bsdf, data, frame, modes, 1000);

        // Optional, because not every model under test is expected to give the same value with its
        // two directions exchanged.
        if (reciprocal)
            failures += bsdf_test::check_reciprocity(bsdf, data, frame, modes, 1000);

        // The adjoint cosine factor of a tilted shading normal can rightly carry more
        // than 1.
        const bool flat = frame.m_geometric_normal == frame.m_shading_basis.get_normal();
        // The comparison of normals is exact. An untilted frame is tested with adjoint off and on,
        // a tilted one with it off only.
        failures +=
            bsdf_test::check_energy_conservation(
                bsdf, data, frame, modes, flat ? std::vector<bool>{ false, true } : std::vector<bool>{ false }, 20000);

        failures += bsdf_test::check_sampling_distribution(bsdf, data, frame, modes, 50000);
    }

    return failures;
}

// Compares each outgoing direction with its reflection through the surface plane: both must yield
// the same samples, values and densities.
std::string check_back_side_mirrors_front_side(const BSDF& bsdf, const void* data, const int modes)
{
    const float Eps = 1.0e-4f;
    std::string failures;

    for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
    {
        for (const foundation::Vector3f& local : bsdf_test::outgoing_local_directions())
        {
            const foundation::Vector3f front = frame.m_shading_basis.transform_to_parent(local);
            // Only the local y changes sign, as in (0.6, 0.8, 0) becoming (0.6, -0.8, 0).
            const foundation::Vector3f back =
                frame.m_shading_basis.transform_to_parent(foundation::Vector3f(local.x, -local.y, local.z));

            // The front and back generators start in the same state, so both sides draw from the
            // same random numbers and their samples can be compared one by one. Incoming
            // directions have their own generator, which keeps them from disturbing that pairing.
            foundation::Xoroshiro128plus rng_front, rng_back, rng_incoming;
            std::size_t mismatches = 0;

            for (std::size_t k = 0; k < 200; ++k)
            {
                const BSDFSample from_front = bsdf_test::draw_sample(bsdf, data, frame, front, false, false, modes, rng_front);
                const BSDFSample from_back = bsdf_test::draw_sample(bsdf, data, frame, back, false, false, modes, rng_back);

                // Samples of different modes have nothing further to compare, so the round counts
                // as one mismatch and its evaluation is skipped.
                if (from_front.m_mode != from_back.m_mode)
                {
                    ++mismatches;
                    continue;
                }

                // When both sides return None there is no direction or value to compare, but the
                // evaluation below still runs.
                if (from_front.m_mode != ScatteringMode::None &&
                    (!bsdf_test::close(from_front.m_probability, from_back.m_probability, Eps) ||
                     foundation::norm(from_front.m_incoming.get_value() - from_back.m_incoming.get_value()) > Eps ||
                     !bsdf_test::close(from_front.m_value.m_beauty, from_back.m_value.m_beauty, Eps)))
                    ++mismatches;

                const foundation::Vector3f incoming = bsdf_test::random_upper_direction(rng_incoming, frame.m_shading_basis);

                DirectShadingComponents value_front, value_back;
                const float pdf_front =
                    bsdf.evaluate(data, false, false, frame.m_geometric_normal, frame.m_shading_basis, front, incoming, modes, value_front);
                const float pdf_back =
                    bsdf.evaluate(data, false, false, frame.m_geometric_normal, frame.m_shading_basis, back, incoming, modes, value_back);

                // Besides matching the front, the back density from evaluate must agree with that
                // of evaluate_pdf for the same directions.
                if (!bsdf_test::close(pdf_front, pdf_back, Eps) ||
                    !bsdf_test::close(value_front.m_beauty, value_back.m_beauty, Eps) ||
                    !bsdf_test::close(
                        pdf_back,
                        bsdf.evaluate_pdf(data, false, frame.m_geometric_normal, frame.m_shading_basis, back, incoming, modes),
                        Eps))
                    ++mismatches;
            }

            // However many of the 200 rounds failed, a direction adds one message.
            if (mismatches > 0)
                failures += bsdf_test::describe("back side differs from front side", frame, back, false);
        }
    }

    return failures;
}

// Estimates the albedo for a few outgoing directions and requires every spectral band to lie
// between lower and upper, within a margin. For a model that should lose no energy, both bounds
// would be 1.
std::string check_white_furnace(
    const BSDF&                     bsdf,
    const void*                     data,
    const float                     lower,
    const float                     upper,
    const float                     tolerance)
{
    const bsdf_test::Frame frame = bsdf_test::test_frames()[0];
    std::string failures;

    for (const bool adjoint : { false, true })
    {
        for (const float column : { 4.0f, 16.0f, 24.0f, 31.0f })
        {
            // The cosines run from about 0.13, near grazing, to exactly 1, along the normal. The
            // local direction built from them has unit length, with y as the normal axis.
            const float cos_o = column / 31.0f;
            const foundation::Vector3f local(std::sqrt(1.0f - cos_o * cos_o), cos_o, 0.0f);
            const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);

            const bsdf_test::AlbedoEstimate estimate =
                bsdf_test::estimate_albedo(bsdf, data, frame, outgoing, adjoint, ScatteringMode::All, 20000);
            // Allows four standard errors of noise plus the caller's tolerance. With an error of
            // 0.002 and a tolerance of 0.01 the margin is 0.018, so bounds of 0.98 and 1 accept
            // 0.962 to 1.018.
            const float margin = 4.0f * estimate.m_standard_error + tolerance;

            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            {
                if (estimate.m_albedo[i] < lower - margin || estimate.m_albedo[i] > upper + margin)
                {
                    std::ostringstream text;
                    text << "albedo " << estimate.m_albedo[i] << " +/- " << estimate.m_standard_error << " in band " << i;
                    failures += bsdf_test::describe(text.str().c_str(), frame, outgoing, adjoint);
                    // The first band out of range is enough; the others would repeat the report
                    // for the same direction.
                    break;
                }
            }
        }
    }

    return failures;
}

namespace
{
    // A row holds, in order, name, type, use, default, min, max and, read for colormaps only, the
    // colour entity types. A value that the metadata should not have is written as an empty
    // string.
    std::string describe_metadata_mismatch(const foundation::Dictionary& metadata, const InputMetadataRow& row)
    {
        const foundation::StringDictionary& strings = metadata.strings();
        const foundation::DictionaryDictionary& dictionaries = metadata.dictionaries();
        const std::string name = row[0];
        const std::string type = row[1];
        std::string failures;

        const auto expect = [&](const char* what, const std::string& expected, const std::string& received)
        {
            if (expected != received)
                failures += name + " " + what + ": expected \"" + expected + "\", got \"" + received + "\"; ";
        };

        // An absent key reads as an empty string, so an empty expectation accepts both an absent
        // key and an empty value.
        const auto string_of = [](const foundation::StringDictionary& d, const char* key)
        {
            return d.exist(key) ? std::string(d.get(key)) : std::string();
        };

        expect("name", name, string_of(strings, "name"));
        expect("type", type, string_of(strings, "type"));
        expect("use", row[2], string_of(strings, "use"));
        expect("default", row[3], string_of(strings, "default"));
        // Only the presence of a label is checked; its wording is free.
        expect("label", "", strings.exist("label") ? "" : "missing");

        for (const std::pair<const char*, const char*>& bound : { std::make_pair("min", row[4]), std::make_pair("max", row[5]) })
        {
            // An empty bound in the row matches metadata without that bound. An expected "0.0"
            // with no "min" dictionary is reported as got "". A bound that is present must also be
            // of type "hard".
            const bool present = dictionaries.exist(bound.first);
            expect(bound.first, bound.second, present ? string_of(dictionaries.get(bound.first).strings(), "value") : "");
            if (present)
                expect(bound.first, "hard", string_of(dictionaries.get(bound.first).strings(), "type"));
        }

        // Colormap inputs list what may be bound to them; an input of another type must not have
        // such a list at all.
        if (type == "colormap")
        {
            const foundation::StringDictionary& entity_types = dictionaries.get("entity_types").strings();
            expect("colors", row[6], string_of(entity_types, "color"));
            expect("textures", "Texture Instances", string_of(entity_types, "texture_instance"));
        }
        else
            expect("entity types", "", dictionaries.exist("entity_types") ? "present" : "");

        return failures;
    }
}

std::string check_reflection_factory(const char* model, const char* label, const std::size_t input_data_size)
{
    // The factory found below is a plain pointer that is not released here, so the registrar stays
    // in scope until the end. The BSDF is declared later and thus destroyed first.
    const BSDFFactoryRegistrar registrar{foundation::SearchPaths()};
    const IBSDFFactory* factory = registrar.lookup(model);

    if (factory == nullptr)
        return std::string("no factory of ") + model;

    const foundation::Dictionary model_metadata = factory->get_model_metadata();
    const foundation::auto_release_ptr<BSDF> bsdf = factory->create("entity", ParamArray());
    std::string failures;

    // Wrapping one side in std::string compares the characters rather than the pointers.
    if (std::string(factory->get_model()) != model || std::string(bsdf->get_model()) != model)
        failures += "model names differ; ";
    if (std::string(model_metadata.strings().get("name")) != model || std::string(model_metadata.strings().get("label")) != label)
        failures += "model metadata differs; ";
    if (std::string(bsdf->get_name()) != "entity")
        failures += "entity name differs; ";
    // The modes must match exactly: an additional mode fails just as a lacking one does.
    if (bsdf->get_type() != BSDF::Reflective || bsdf->get_modes() != (ScatteringMode::Glossy | ScatteringMode::Specular))
        failures += "type or modes differ; ";
    if (bsdf->compute_input_data_size() != input_data_size)
        failures += "input block size differs; ";

    return failures;
}

std::string check_input_metadata(const IBSDFFactory& factory, const std::vector<InputMetadataRow>& rows)
{
    const foundation::DictionaryArray metadata = factory.get_input_metadata();

    // Rows and metadata are matched by position, so differing counts end the check before any
    // indexing.
    if (metadata.size() != rows.size())
        return "expected " + std::to_string(rows.size()) + " inputs, got " + std::to_string(metadata.size());

    std::string failures;

    for (std::size_t i = 0; i < rows.size(); ++i)
        failures += describe_metadata_mismatch(metadata[i], rows[i]);

    return failures;
}

// The mirror flag skips the comparison of the two sides. Inside this function it also hides the
// mirror function of the same name.
std::string check_reflection_model(const BSDF& bsdf, const void* data, const bool reciprocal, const bool mirror)
{
    std::string failures = run_reflection_harness(bsdf, data, reciprocal);

    if (!mirror)
        failures += check_back_side_mirrors_front_side(bsdf, data, ScatteringMode::All);

    return failures;
}

// Expects a pure Dirac lobe: a specular sample in the exact mirror direction, carrying the given
// weight in its glossy component, and zero density from both evaluation methods. The outgoing
// direction must be a unit vector on the upper side of the upright frame.
std::string check_mirror(const BSDF& bsdf, const void* data, const foundation::Vector3f& outgoing, const float weight)
{
    const bsdf_test::Frame frame = up_frame();
    const foundation::Vector3f& n = frame.m_geometric_normal;
    const foundation::Vector3f expected = mirror(outgoing, n);
    const int no_specular = ScatteringMode::Diffuse | ScatteringMode::Glossy | ScatteringMode::Volume;

    foundation::Xoroshiro128plus rng;
    // The first draw leaves the cosine factor out, the second includes it, and the third excludes
    // the specular mode, which should leave nothing to sample.
    const BSDFSample sample = bsdf_test::draw_sample(bsdf, data, frame, outgoing, false, false, ScatteringMode::Specular, rng);
    const BSDFSample weighted = bsdf_test::draw_sample(bsdf, data, frame, outgoing, false, true, ScatteringMode::All, rng);
    const BSDFSample none = bsdf_test::draw_sample(bsdf, data, frame, outgoing, false, true, no_specular, rng);

    DirectShadingComponents value;
    // Evaluated in the very direction the lobe reflects to, where a finite density would show if
    // the model reported one.
    const float pdf = bsdf.evaluate(data, false, true, n, frame.m_shading_basis, outgoing, expected, ScatteringMode::All, value);
    const float pdf_only = bsdf.evaluate_pdf(data, false, n, frame.m_shading_basis, outgoing, expected, ScatteringMode::All);

    std::string failures;

    // Direction and weight are examined only for a proper Dirac sample, since otherwise they would
    // just add misleading failures.
    if (sample.m_mode != ScatteringMode::Specular || sample.m_probability != BSDF::DiracDelta)
        failures += "no Dirac sample; ";
    else
    {
        if (foundation::norm(sample.m_incoming.get_value() - expected) > 1.0e-6f)
            failures += "not the mirror direction; ";
        // The first value needs the cosine, expected.y, applied by hand: a weight of 0.04 at a
        // cosine of 0.5 means a stored value of 0.08. The second already contains it. Looking at
        // the first band in one and the last in the other covers both ends of the spectrum.
        if (!bsdf_test::close(weight, sample.m_value.m_glossy[0] * expected.y, 1.0e-5f) ||
            !bsdf_test::close(weight, weighted.m_value.m_beauty[DynamicSpectrum31f::size() - 1], 1.0e-5f))
            failures += "not the Fresnel weight; ";
        if (sample.m_value.m_beauty[1] != sample.m_value.m_glossy[1] || sample.m_value.m_diffuse[0] != 0.0f)
            failures += "not in the glossy component; ";
        if (sample.m_min_roughness != 0.0f)
            failures += "reports a min roughness; ";
    }

    if (pdf != 0.0f || pdf_only != 0.0f || value.m_beauty[0] != 0.0f)
        failures += "a density for a Dirac lobe; ";

    if (none.m_mode != ScatteringMode::None)
        failures += "samples without specular mode; ";

    return failures.empty() ? failures : bsdf_test::describe(failures.c_str(), frame, outgoing, false);
}

// Verifies that a glossy model neither samples nor evaluates to anything when the glossy mode is
// not requested.
std::string check_nothing_without_glossy(const BSDF& bsdf, const void* data)
{
    const bsdf_test::Frame frame = up_frame();
    const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(direction_test::local_direction(30.0f, 0.0f));
    // A glossy reflection lobe would normally respond in the mirror direction, so a zero density
    // here comes from the modes and not from an unlucky choice of direction.
    const foundation::Vector3f incoming = mirror(outgoing, frame.m_geometric_normal);
    foundation::Xoroshiro128plus rng;
    std::string failures;

    for (const int modes : { 0, ScatteringMode::Diffuse | ScatteringMode::Specular | ScatteringMode::Volume })
    {
        const BSDFSample sample = bsdf_test::draw_sample(bsdf, data, frame, outgoing, false, true, modes, rng);

        DirectShadingComponents value;
        // The preset 7 reveals any write: with no matching mode, evaluate has to return 0 and
        // leave the value as it was, not clear it.
        value.set(7.0f);
        const float pdf =
            bsdf.evaluate(data, false, true, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes, value);
        const float pdf_only =
            bsdf.evaluate_pdf(data, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, modes);

        if (sample.m_mode != ScatteringMode::None || pdf != 0.0f || pdf_only != 0.0f ||
            value.m_beauty[0] != 7.0f || value.m_glossy[0] != 7.0f)
            failures += "scatters in modes " + std::to_string(modes) + "; ";
    }

    return failures;
}

// Success stays an empty string, so named results can still be concatenated; "x; " under the name
// "ggx" becomes "ggx: x; ".
std::string named(const char* name, const std::string& failures)
{
    return failures.empty() ? failures : std::string(name) + ": " + failures;
}

// The normal must have unit length. For outgoing (0.6, 0.8, 0) and normal (0, 1, 0) the dot
// product is 0.8, and the result is (-0.6, 0.8, 0).
foundation::Vector3f mirror(const foundation::Vector3f& outgoing, const foundation::Vector3f& n)
{
    return 2.0f * foundation::dot(outgoing, n) * n - outgoing;
}

// Computes the reference value and density of a GGX reflection lobe, without Fresnel term or
// cosine factor. Both directions must lie above the shading surface, since their local y
// components are divisors.
GGXLobe::GGXLobe(
    const foundation::Basis3f&  shading_basis,
    const foundation::Vector3f& outgoing,
    const foundation::Vector3f& incoming,
    const float                 alpha_x,
    const float                 alpha_y)
{
    const foundation::Vector3f wo = shading_basis.transform_to_local(outgoing);
    const foundation::Vector3f wi = shading_basis.transform_to_local(incoming);
    // The half vector is the microfacet normal that reflects one direction into the other.
    const foundation::Vector3f m = foundation::normalize(wo + wi);

    m_cos_om = foundation::dot(wo, m);
    m_value =
        foundation::GGXMDF::D(m, alpha_x, alpha_y) *
        foundation::GGXMDF::G(wi, wo, m, alpha_x, alpha_y) / (4.0f * wo.y * wi.y);
    // Dividing by 4 times the cosine between outgoing direction and half vector turns a density
    // over half vectors into one over incoming directions. At normal incidence with both
    // directions equal, the cosine is 1 and the divisor 4.
    m_pdf = foundation::GGXMDF::pdf(wo, m, alpha_x, alpha_y) / (4.0f * m_cos_om);
}

}   // namespace reflection_brdf_test
}   // namespace renderer
