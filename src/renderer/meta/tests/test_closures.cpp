/*
 * Builds small OSL closure trees by hand and checks what the renderer turns them into. Composites
 * for surfaces, emission, subsurface and NPR flatten a tree into arrays of weights, probabilities
 * and input records, while the process functions reduce one to an alpha or a colour. The tests
 * that build composites share a fixture whose shading system has to exist first, since creating it
 * fills tables that the conversion reads. Inputs are often deliberately out of range so that the
 * clamped result shows which bounds apply. Records are read back through casts that depend on the
 * closure's type and its position in the flattened order.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/closureparams.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/bsdf/ashikhminbrdf.h"
#include "renderer/modeling/bsdf/blinnbrdf.h"
#include "renderer/modeling/bsdf/disneybrdf.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bsdf/glossybrdf.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"
#include "renderer/modeling/bsdf/metalbrdf.h"
#include "renderer/modeling/bsdf/orennayarbrdf.h"
#include "renderer/modeling/bsdf/plasticbrdf.h"
#include "renderer/modeling/bssrdf/dipolebssrdf.h"
#include "renderer/modeling/bssrdf/gaussianbssrdf.h"
#include "renderer/modeling/bssrdf/normalizeddiffusionbssrdf.h"
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <OSL/genclosure.h>
#include <OSL/oslclosure.h>
#include <OSL/oslexec.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Kernel_Shading_Closures)
{
    using namespace foundation;
    using namespace renderer;
    using shading_test::ClosureTreeBuilder;

    typedef MatteClosureParams MatteParams;

    // A shading system with the closures registered, which also fills the conversion
    // tables, and an arena for the records.
    struct Fixture
    {
        shading_test::TestOSLShadingSystem  m_shading_system;
        std::unique_ptr<Arena>              m_arena;
        // The shading point's own basis, with the normal along +y and the first tangent along +x.
        // Closures with a normal and tangent of their own use other axes in the tests, which makes
        // it visible which basis was used.
        const Basis3f                       m_basis;

        Fixture()
          : m_arena(new Arena())
          , m_basis(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f))
        {
        }
    };

    // The record is value-initialized, so what is not set here starts at zero; the glass test
    // relies on this when it expects an energy compensation of 0. Only the index of refraction
    // varies between callers.
    GlassClosureParams glass(const float ior)
    {
        GlassClosureParams p = GlassClosureParams();
        p.surface_transmittance = p.reflection_tint = p.refraction_tint = OSL::Color3(1.0f);
        p.roughness = 0.1f;
        p.ior = ior;
        return p;
    }

    // Registers the closures once on a fresh shading system, then compares three things per
    // closure: the ID under its name, the layout of its record and its log line.
    TEST_CASE_F(RegisterClosures_RegistersEveryClosureInOrderWithItsRecordAndLogsEach, Fixture)
    {
        struct Row
        {
            const char* m_name;
            int         m_id;
            int         m_size;
            int         m_alignment;
        };

        // The order of the rows is the order of registration, because the log is compared as one
        // string. Sizes are in bytes: lw_glossy has two vectors of 12 and five floats of 4, which
        // makes 44. A record without parameters still has size 1, like any empty C++ struct, and
        // the string in lw_subsurface raises its alignment to that of a pointer.
        const Row Rows[] =
        {
            { "lw_ashikhmin_shirley", AshikhminShirleyID, 60, 4 },
            { "background", BackgroundID, 1, 1 },
            { "lw_blinn", BlinnID, 20, 4 },
            { "debug", DebugID, 8, 8 },
            { "diffuse", DiffuseID, 12, 4 },
            { "lw_disney", DisneyID, 76, 4 },
            { "emission", EmissionID, 1, 1 },
            { "lw_glass", GlassID, 92, 4 },
            { "lw_glossy", GlossyID, 44, 4 },
            { "holdout", HoldoutID, 1, 1 },
            { "lw_matte", MatteID, 16, 4 },
            { "lw_metal", MetalID, 60, 4 },
            { "lw_npr_contour", NPRContourID, 48, 4 },
            { "lw_npr_shading", NPRShadingID, 1, 1 },
            { "lw_oren_nayar", OrenNayarID, 28, 4 },
            { "phong", PhongID, 16, 4 },
            { "lw_plastic", PlasticID, 56, 4 },
            { "lw_randomwalk_glass", RandomwalkGlassID, 48, 4 },
            { "reflection", ReflectionID, 16, 4 },
            { "lw_sheen", SheenID, 12, 4 },
            { "lw_subsurface", SubsurfaceID, 56, 8 },
            { "translucent", TranslucentID, 12, 4 },
            { "transparent", TransparentID, 1, 1 }
        };

        // A shading system of its own, on which nothing registered the closures yet.
        shading_test::TestOSLShadingSystem shading_system(false);
        // Captures what is logged during the call, so the registration has to happen inside the
        // lambda.
        const std::string log = global_log_test::logged([&]() { register_closures(*shading_system); });

        std::string expected_log;
        for (const Row& row : Rows)
        {
            expected_log += std::string("debug: registered osl closure ") + row.m_name + ".\n";

            const char* name = row.m_name;
            // Starting values that can't be mistaken for an answer. The query is asserted because
            // the loop below follows the params pointer.
            int id = -1;
            const OSL::ClosureParam* params = nullptr;
            ASSERT_TRUE(shading_system->query_closure(&name, &id, &params));
            EXPECT_EQ(row.m_id, id);

            // The list ends with the record's size and alignment.
            std::size_t end = 0;
            // The parameter list has no length; an entry with a default TypeDesc marks its end,
            // and that entry's offset and field size carry the size and alignment of the whole
            // record.
            while (params[end].type != OIIO::TypeDesc())
                ++end;
            EXPECT_EQ(row.m_size, params[end].offset);
            EXPECT_EQ(row.m_alignment, params[end].field_size);
        }
        EXPECT_EQ(expected_log, log);

        // The keyword parameters are named.
        const char* name = "lw_glossy";
        int id;
        const OSL::ClosureParam* params;
        ASSERT_TRUE(shading_system->query_closure(&name, &id, &params));
        // Positional parameters have a null key. In lw_glossy they occupy indices 0 to 4, and the
        // keywords begin at 5.
        EXPECT_EQ(std::string("energy_compensation"), params[5].key);
        EXPECT_EQ(std::string("fresnel_weight"), params[6].key);
        EXPECT_TRUE(params[4].key == nullptr);
    }

    TEST_CASE_F(ScatteringModes_AreThoseOfTheModelsAndTheSheenIsGlossy, Fixture)
    {
        // The modes are bit flags, so a closure with several kinds of lobe combines them with the
        // or operator.
        const int D = ScatteringMode::Diffuse, G = ScatteringMode::Glossy, S = ScatteringMode::Specular;
        // Indexed by closure ID from 0, with the last entry belonging to PlasticID. The table has
        // to follow the order of the enumeration, and an ID inserted before PlasticID needs an
        // entry at the same place.
        const int Expected[] = { D | G, G, D, D | G, D, G, S, G, D, G | S, G | S, G | S, D | G | S };

        for (int id = 0; id <= PlasticID; ++id)
            EXPECT_EQ(Expected[id], get_closure_scattering_modes(static_cast<ClosureID>(id)));

        // Closures from the subsurface one onward have no scattering modes and report 0.
        for (int id = SubsurfaceID; id < NumClosuresIDs; ++id)
            EXPECT_EQ(0, get_closure_scattering_modes(static_cast<ClosureID>(id)));

        // Sheen is neither dropped from glossy requests nor chosen for diffuse ones.
        ClosureTreeBuilder tree;
        // The sheen is added first and so gets index 0 in the composite, the diffuse closure index
        // 1.
        const OSL::ClosureColor* ci =
            tree.add(
                tree.component(SheenID, OSL::Color3(1.0f), SheenClosureParams{ OSL::Vec3(0.0f) }),
                tree.component(DiffuseID, OSL::Color3(1.0f), DiffuseClosureParams{ OSL::Vec3(0.0f) }));
        const CompositeSurfaceClosure c(m_basis, ci, *m_arena);

        float pdfs[CompositeClosure::MaxClosures];
        // The return value counts the closures that match the requested modes. With a single match
        // its probability is 1, and the other closure keeps its slot with a probability of 0.
        EXPECT_EQ(1, c.compute_pdfs(ScatteringMode::Glossy, pdfs));
        EXPECT_EQ(1.0f, pdfs[0]);
        EXPECT_EQ(0.0f, pdfs[1]);
        EXPECT_EQ(1, c.compute_pdfs(ScatteringMode::Diffuse, pdfs));
        EXPECT_EQ(0.0f, pdfs[0]);
        EXPECT_EQ(1.0f, pdfs[1]);
        // At this point pdfs holds { 0, 1 }. Even a sample of exactly 0 must pass over the first
        // closure, since choosing one with zero probability would lead to a division by zero later
        // on.
        for (const float s : { 0.0f, 0.5f, 0.999f })
            EXPECT_EQ(1, c.choose_closure(s, c.get_closure_count(), pdfs));
    }

    TEST_CASE_F(SurfaceComposite_FlattensTheTreeDepthFirstWithProductsAndDropsWhatHasNoLuminance, Fixture)
    {
        ClosureTreeBuilder tree;
        // Of the four components only the first is kept, with weight 0.5 x (1, 0.5, 0) = (0.5,
        // 0.25, 0). Transparency is not a BSDF, the third component is black, and (1, -1, 0) has a
        // negative luminance because green counts for more than red.
        const OSL::ClosureColor* ci =
            tree.add(
                tree.mul(
                    OSL::Color3(0.5f),
                    tree.add(
                        tree.component(DiffuseID, OSL::Color3(1.0f, 0.5f, 0.0f), DiffuseClosureParams{ OSL::Vec3(0.0f, 0.0f, 2.0f) }),
                        tree.component(TransparentID, OSL::Color3(1.0f)))),
                tree.add(
                    tree.component(DiffuseID, OSL::Color3(0.0f), DiffuseClosureParams{ OSL::Vec3(0.0f) }),
                    tree.component(DiffuseID, OSL::Color3(1.0f, -1.0f, 0.0f), DiffuseClosureParams{ OSL::Vec3(0.0f) })));

        const CompositeSurfaceClosure c(m_basis, ci, *m_arena);
        ASSERT_EQ(1, c.get_closure_count());

        // "diffuse" is the Oren-Nayar model without roughness.
        EXPECT_EQ(OrenNayarID, c.get_closure_type(0));
        EXPECT_FEQ(0.5f, c.get_closure_weight(0)[0]);
        EXPECT_FEQ(0.25f, c.get_closure_weight(0)[1]);
        EXPECT_FEQ(luminance(Color3f(0.5f, 0.25f, 0.0f)), c.get_closure_scalar_weight(0));
        // The record's type follows from the closure type checked above; a cast to any other
        // record would read unrelated memory. The colour of the closure went into the weight, so
        // the reflectance itself is white.
        const auto* values = static_cast<const OrenNayarBRDFInputValues*>(c.get_closure_input_values(0));
        EXPECT_EQ(1.0f, values->m_reflectance[0]);
        EXPECT_EQ(1.0f, values->m_reflectance_multiplier);
        EXPECT_EQ(0.0f, values->m_roughness);

        // Its basis is built around its own normal, from the point's first tangent.
        const Basis3f& basis = c.get_closure_shading_basis(0);
        EXPECT_FEQ(Vector3f(0.0f, 0.0f, 1.0f), basis.get_normal());
        EXPECT_FEQ(Vector3f(1.0f, 0.0f, 0.0f), basis.get_tangent_u());
        // The second tangent is cross(u, n): (1, 0, 0) x (0, 0, 1) = (0, -1, 0). The normal was
        // given with length 2 and comes out with length 1.
        EXPECT_FEQ(Vector3f(0.0f, -1.0f, 0.0f), basis.get_tangent_v());

        // No glass: one index of refraction, 1.
        EXPECT_EQ(1, c.get_ior_count());
        EXPECT_EQ(1.0f, c.choose_ior(0.7f));

        float pdfs[CompositeClosure::MaxClosures];
        // A composite may end up with no closures. A count of 0 from compute_pdfs is how a caller
        // learns that there is nothing to choose from.
        const CompositeSurfaceClosure empty(m_basis, tree.component(DiffuseID, OSL::Color3(0.0f), DiffuseClosureParams{ OSL::Vec3(0.0f) }), *m_arena);
        EXPECT_EQ(0, empty.get_closure_count());
        EXPECT_EQ(0, empty.compute_pdfs(ScatteringMode::All, pdfs));
    }

    // Feeds the basis construction with vectors that defeat a plain normalize or cross product and
    // checks the result by its properties, since more than one pair of tangents is acceptable.
    TEST_CASE_F(ClosureShadingBasis_GivenDegenerateNormalsOrTangents_IsOrthonormalAroundTheNormalsDirection, Fixture)
    {
        const float Inf = std::numeric_limits<float>::infinity();
        const float NaN = std::numeric_limits<float>::quiet_NaN();

        struct Row
        {
            const char* m_case;
            Vector3f    m_normal;
            bool        m_has_tangent;
            Vector3f    m_tangent;
            Vector3f    m_expected_normal;      // the point's when the closure's normal has no direction
        };

        // The extreme lengths are chosen for their squares: 1.0e30 squared overflows a float to
        // infinity, and 1.0e-25 squared underflows to 0, although both vectors have a clear
        // direction. Infinite and NaN components leave no direction, so the point's normal (0, 1,
        // 0) is expected. In the third row neither the closure's tangent nor the point's can be
        // used, as both are parallel to the normal.
        const Row Rows[] =
        {
            { "tangent along the normal", Vector3f(0.0f, 0.0f, 2.0f), true, Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.0f, 0.0f, 1.0f) },
            { "normal along the point's tangent", Vector3f(3.0f, 0.0f, 0.0f), false, Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f) },
            { "both along the point's tangent", Vector3f(3.0f, 0.0f, 0.0f), true, Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) },
            { "huge normal", Vector3f(1.0e30f, 0.0f, 1.0e30f), false, Vector3f(0.0f), normalize(Vector3f(1.0f, 0.0f, 1.0f)) },
            { "huge tangent", Vector3f(0.0f, 0.0f, 1.0f), true, Vector3f(0.0f, 1.0e30f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) },
            { "tiny normal", Vector3f(0.0f, 1.0e-25f, 0.0f), false, Vector3f(0.0f), Vector3f(0.0f, 1.0f, 0.0f) },
            { "infinite normal", Vector3f(Inf, 0.0f, 0.0f), false, Vector3f(0.0f), Vector3f(0.0f, 1.0f, 0.0f) },
            { "NaN normal", Vector3f(NaN, 0.0f, 1.0f), false, Vector3f(0.0f), Vector3f(0.0f, 1.0f, 0.0f) },
            { "NaN tangent", Vector3f(0.0f, 0.0f, 1.0f), true, Vector3f(NaN, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) }
        };

        // Failures are gathered as text, so that one run names all the failing cases together with
        // their vectors.
        std::string failures;
        for (const Row& row : Rows)
        {
            const Basis3f b = compute_closure_shading_basis(m_basis, row.m_normal, row.m_has_tangent, row.m_tangent);
            const Vector3f& n = b.get_normal();
            const Vector3f& u = b.get_tangent_u();
            const Vector3f& v = b.get_tangent_v();

            // The point's basis as it is, or one unit, orthogonal and right-handed as (u, n, v).
            const bool point_basis = n == m_basis.get_normal() && u == m_basis.get_tangent_u() && v == m_basis.get_tangent_v();
            // Each condition is written as "less than", which is false for NaN, so a basis
            // containing NaN is reported rather than slipping through. A result equal to the
            // point's basis is accepted as it stands, without the checks on the tangents.
            const bool ok =
                norm(n - row.m_expected_normal) < 1.0e-5f &&
                (point_basis ||
                 (std::abs(norm(u) - 1.0f) < 1.0e-5f && std::abs(norm(v) - 1.0f) < 1.0e-5f &&
                  std::abs(dot(u, n)) < 1.0e-5f && std::abs(dot(v, n)) < 1.0e-5f && std::abs(dot(u, v)) < 1.0e-5f &&
                  norm(v - cross(u, n)) < 1.0e-5f));

            if (!ok)
            {
                failures +=
                    std::string(row.m_case) + ": n " + to_string(n) + ", u " + to_string(u) + ", v " + to_string(v) + "\n";
            }
        }

        EXPECT_EQ(std::string(), failures);
    }

    // Each glass closure contributes its index of refraction in proportion to its luminance: 1 /
    // (1 + 3) = 0.25, then (1 + 3) / 4 = 1.
    TEST_CASE_F(SurfaceComposite_GivenGlassClosuresOfLuminances1And3_HasTheIORDistribution025And1, Fixture)
    {
        ClosureTreeBuilder tree;
        const OSL::ClosureColor* ci =
            tree.add(
                tree.component(GlassID, OSL::Color3(1.0f), glass(1.3f)),
                tree.component(GlassID, OSL::Color3(3.0f), glass(1.7f)));

        const CompositeSurfaceClosure c(m_basis, ci, *m_arena);
        ASSERT_EQ(2, c.get_closure_count());
        ASSERT_EQ(2, c.get_ior_count());
        EXPECT_FEQ(0.25f, c.get_ior_cdf(0));
        // Compared exactly: the last entry has to be 1 itself, so that no sample can fall beyond
        // the end of the table.
        EXPECT_EQ(1.0f, c.get_ior_cdf(1));
        // Samples of 0.2 and 0.3 lie on either side of the 0.25 boundary. A sample of 1 is the
        // extreme case and must still yield the last index of refraction.
        EXPECT_EQ(1.3f, c.choose_ior(0.2f));
        EXPECT_EQ(1.7f, c.choose_ior(0.3f));
        EXPECT_EQ(1.7f, c.choose_ior(1.0f));

        const auto* values = static_cast<const GlassBSDFInputValues*>(c.get_closure_input_values(1));
        EXPECT_EQ(1.7f, values->m_ior);
        EXPECT_EQ(1.0f, values->m_surface_transmittance_multiplier);
        EXPECT_EQ(0.0f, values->m_energy_compensation);
    }

    // Sixteen BSDF closures fill a composite, and one more has to raise an exception rather than
    // be dropped or written past the arrays.
    TEST_CASE_F(SurfaceComposite_GivenA17thBSDFClosure_Throws, Fixture)
    {
        ClosureTreeBuilder tree;

        const OSL::ClosureColor* ci = nullptr;
        // Chains the components with fifteen additions; the first one stands alone because there
        // is nothing yet to add it to.
        for (int i = 0; i < 16; ++i)
        {
            const OSL::ClosureColor* c = tree.component(DiffuseID, OSL::Color3(1.0f), DiffuseClosureParams{ OSL::Vec3(0.0f) });
            ci = ci == nullptr ? c : tree.add(ci, c);
        }

        // Other kinds do not count.
        const OSL::ClosureColor* with_transparency = tree.add(ci, tree.component(TransparentID, OSL::Color3(1.0f)));
        EXPECT_EQ(16, CompositeSurfaceClosure(m_basis, with_transparency, *m_arena).get_closure_count());

        // Extends the full tree by a different BSDF, which shows that the limit applies to all of
        // them together and not per model.
        const OSL::ClosureColor* too_many =
            tree.add(ci, tree.component(SheenID, OSL::Color3(1.0f), SheenClosureParams{ OSL::Vec3(0.0f) }));

        // Stays empty if nothing is thrown, so the comparison after the catch also fails when the
        // exception is missing.
        std::string message;
        try
        {
            CompositeSurfaceClosure c(m_basis, too_many, *m_arena);
        }
        catch (const ExceptionOSLRuntimeError& e)
        {
            message = e.what();
        }
        EXPECT_EQ(std::string("maximum number of closures in osl shader group exceeded"), message);
    }

    TEST_CASE_F(SurfaceComposite_GlossyClosureIsChosenByItsAverageReflectanceAndKeepsItsKeywords, Fixture)
    {
        // Roughness and anisotropy lie outside their ranges and are expected back as 1 and -1. The
        // Fresnel weight of 0 takes the Fresnel term out, which leaves a weight that can be worked
        // out by hand.
        GlossyClosureParams params = GlossyClosureParams();
        params.N = OSL::Vec3(0.0f, 1.0f, 0.0f);
        params.T = OSL::Vec3(0.0f, 0.0f, 1.0f);
        params.roughness = 2.0f;
        params.anisotropy = -3.0f;
        params.ior = 1.5f;
        params.fresnel_weight = 0.0f;

        ClosureTreeBuilder tree;
        const CompositeSurfaceClosure c(m_basis, tree.component(GlossyID, OSL::Color3(0.5f), params), *m_arena);
        ASSERT_EQ(1, c.get_closure_count());

        const auto* values = static_cast<const GlossyBRDFInputValues*>(c.get_closure_input_values(0));
        EXPECT_EQ(1.0f, values->m_roughness);
        EXPECT_EQ(-1.0f, values->m_anisotropy);
        EXPECT_EQ(0.0f, values->m_fresnel_weight);

        // The tangent given is the closure's first tangent.
        EXPECT_FEQ(Vector3f(0.0f, 0.0f, 1.0f), c.get_closure_shading_basis(0).get_tangent_u());

        // Without Fresnel the weight is the luminance times the lobe's average albedo.
        EXPECT_FEQ(luminance(Color3f(0.5f)) * get_average_albedo(1.0f), c.get_closure_scalar_weight(0));
    }

    // Puts one closure of each of six kinds into a single tree and reads back the six records.
    // Nearly every input is beyond a limit, so each expected number is the limit itself and can be
    // compared exactly.
    TEST_CASE_F(SurfaceComposite_ConvertsEachClosureIntoItsModelsRecordWithClampedValues, Fixture)
    {
        ClosureTreeBuilder tree;
        const OSL::Vec3 zero(0.0f);

        // Values are placed on both sides of the range: 2 and 3 must come down to 1, -1 and -0.5
        // must go up to 0. The roughness of 0 is raised to 0.0001.
        DisneyClosureParams disney = DisneyClosureParams();
        disney.base_color = OSL::Color3(0.5f);
        disney.subsurface = 2.0f;
        disney.metallic = -1.0f;
        disney.specular = -0.5f;
        disney.anisotropic = 2.0f;
        disney.roughness = 0.0f;
        disney.clearcoat_gloss = 3.0f;

        MetalClosureParams metal = MetalClosureParams();
        metal.normal_reflectance = OSL::Color3(0.9f, 0.5f, 0.1f);
        metal.roughness = -1.0f;
        metal.anisotropy = -2.0f;
        metal.energy_compensation = 4.0f;

        PlasticClosureParams plastic = PlasticClosureParams();
        plastic.specular_reflectance_multiplier = -1.0f;
        plastic.roughness = 0.0f;
        plastic.ior = 0.0f;
        plastic.internal_scattering = -2.0f;

        // Additions take two operands, so the nesting only serves to join six components.
        // Depth-first order numbers them from left to right: Disney 0, metal 1, plastic 2, Phong
        // 3, reflection 4 and Blinn 5.
        const OSL::ClosureColor* ci =
            tree.add(
                tree.add(
                    tree.component(DisneyID, OSL::Color3(1.0f), disney),
                    tree.component(MetalID, OSL::Color3(1.0f), metal)),
                tree.add(
                    tree.add(
                        tree.component(PlasticID, OSL::Color3(1.0f), plastic),
                        tree.component(PhongID, OSL::Color3(1.0f), PhongClosureParams{ zero, 0.0f })),
                    tree.add(
                        tree.component(ReflectionID, OSL::Color3(1.0f), ReflectionClosureParams{ zero, 0.0f }),
                        tree.component(BlinnID, OSL::Color3(1.0f), BlinnClosureParams{ zero, 0.0f, 0.0f }))));

        const CompositeSurfaceClosure c(m_basis, ci, *m_arena);
        ASSERT_EQ(6, c.get_closure_count());

        const auto* d = static_cast<const DisneyBRDFInputValues*>(c.get_closure_input_values(0));
        EXPECT_EQ(DisneyID, c.get_closure_type(0));
        EXPECT_EQ(0.5f, d->m_base_color[0]);
        EXPECT_EQ(1.0f, d->m_subsurface);
        EXPECT_EQ(0.0f, d->m_metallic);
        EXPECT_EQ(0.0f, d->m_specular);
        EXPECT_EQ(1.0f, d->m_anisotropic);
        EXPECT_EQ(0.0001f, d->m_roughness);
        EXPECT_EQ(1.0f, d->m_clearcoat_gloss);

        const auto* m = static_cast<const MetalBRDFInputValues*>(c.get_closure_input_values(1));
        EXPECT_EQ(MetalID, c.get_closure_type(1));
        EXPECT_EQ(0.5f, m->m_normal_reflectance[1]);
        EXPECT_EQ(1.0f, m->m_reflectance_multiplier);
        // Metal accepts a roughness of exactly 0, whereas Disney and plastic stop at 0.0001. The
        // lower limit belongs to each model and can't be shared between the conversions.
        EXPECT_EQ(0.0f, m->m_roughness);
        EXPECT_EQ(-1.0f, m->m_anisotropy);
        EXPECT_EQ(1.0f, m->m_energy_compensation);

        const auto* p = static_cast<const PlasticBRDFInputValues*>(c.get_closure_input_values(2));
        EXPECT_EQ(0.0f, p->m_specular_reflectance_multiplier);
        EXPECT_EQ(0.0001f, p->m_roughness);
        // An index of refraction of 0 would lead to divisions by zero in the Fresnel equations;
        // the smallest value let through is 0.001.
        EXPECT_EQ(0.001f, p->m_ior);
        EXPECT_EQ(0.0f, p->m_internal_scattering);

        // A Phong lobe is the Ashikhmin-Shirley model with white reflectances.
        const auto* a = static_cast<const AshikhminBRDFInputValues*>(c.get_closure_input_values(3));
        EXPECT_EQ(AshikhminShirleyID, c.get_closure_type(3));
        EXPECT_EQ(1.0f, a->m_glossy_reflectance[2]);
        EXPECT_EQ(1.0f, a->m_fresnel_multiplier);
        // The single Phong exponent fills both directions of the anisotropic model, which makes
        // the lobe round. The given 0 is raised to 0.01.
        EXPECT_EQ(0.01f, a->m_shininess_u);
        EXPECT_EQ(0.01f, a->m_shininess_v);

        // A mirror is the glossy model without roughness nor Fresnel weight.
        const auto* r = static_cast<const GlossyBRDFInputValues*>(c.get_closure_input_values(4));
        EXPECT_EQ(GlossyID, c.get_closure_type(4));
        EXPECT_EQ(0.0f, r->m_roughness);
        EXPECT_EQ(0.0f, r->m_fresnel_weight);
        EXPECT_EQ(0.001f, r->m_ior);

        const auto* b = static_cast<const BlinnBRDFInputValues*>(c.get_closure_input_values(5));
        // Blinn has its own lower limit for the exponent, 0.001, ten times smaller than the one
        // for Phong above.
        EXPECT_EQ(0.001f, b->m_exponent);
        EXPECT_EQ(0.001f, b->m_ior);
    }

    // An emission weight is split into a colour whose largest component is 1 and a multiplier: (2,
    // 1, 0) becomes (1, 0.5, 0) times 2.
    TEST_CASE_F(EmissionComposite_GivenWeight210_GivesRadiance1050AndMultiplier2, Fixture)
    {
        ClosureTreeBuilder tree;
        // The second emission reaches the composite as 0.5 x (0, 0, 4) = (0, 0, 2). The diffuse
        // closure between them is skipped and takes no index.
        const OSL::ClosureColor* ci =
            tree.add(
                tree.component(EmissionID, OSL::Color3(2.0f, 1.0f, 0.0f)),
                tree.add(
                    tree.component(DiffuseID, OSL::Color3(1.0f), DiffuseClosureParams{ OSL::Vec3(0.0f) }),
                    tree.mul(OSL::Color3(0.5f), tree.component(EmissionID, OSL::Color3(0.0f, 0.0f, 4.0f)))));

        const CompositeEmissionClosure c(ci, *m_arena);
        ASSERT_EQ(2, c.get_closure_count());

        const auto* values = static_cast<const DiffuseEDFInputValues*>(c.get_closure_input_values(0));
        EXPECT_EQ(1.0f, values->m_radiance[0]);
        EXPECT_EQ(0.5f, values->m_radiance[1]);
        EXPECT_EQ(0.0f, values->m_radiance[2]);
        EXPECT_EQ(2.0f, values->m_radiance_multiplier);
        EXPECT_EQ(0.0f, values->m_exposure);

        // Chosen in proportion to their largest components, 2 and 2.
        EXPECT_EQ(0.5f, c.get_closure_pdf(0));
        EXPECT_EQ(0.5f, c.get_closure_pdf(1));
        // The first closure covers samples from 0 up to but not including 0.5, so 0.5 itself
        // already selects the second.
        EXPECT_EQ(0, c.choose_closure(0.49f));
        EXPECT_EQ(1, c.choose_closure(0.5f));

        // An emission closure without any light is left out, so a surface with a black emission
        // counts as having none.
        EXPECT_EQ(0, CompositeEmissionClosure(tree.component(EmissionID, OSL::Color3(0.0f)), *m_arena).get_closure_count());
    }

    // The Fresnel weight of 1.5 and the anisotropy of -2 are out of range on purpose and should
    // come back as 1 and -0.999. The other values are valid and must pass through unchanged, which
    // is_subsurface_record checks against the same numbers, so the two have to be edited together.
    SubsurfaceClosureParams subsurface(const char* profile)
    {
        SubsurfaceClosureParams p = SubsurfaceClosureParams();
        p.profile = OIIO::ustring(profile);
        p.reflectance = OSL::Color3(0.8f, 0.5f, 0.2f);
        p.mean_free_path = OSL::Color3(0.1f, 0.2f, 0.3f);
        p.ior = 1.3f;
        p.fresnel_weight = 1.5f;
        p.volume_anisotropy = -2.0f;
        return p;
    }

    // The inputs that every subsurface model has, as the conversion fills them.
    template <typename InputValues>
    bool is_subsurface_record(const InputValues& values)
    {
        // Exact comparisons are fine because the values are copied or clamped, not computed. The
        // closure's colour is kept apart as its weight, so the record's own weight and multipliers
        // remain 1.
        return
            values.m_weight == 1.0f &&
            values.m_reflectance[0] == 0.8f &&
            values.m_reflectance[2] == 0.2f &&
            values.m_reflectance_multiplier == 1.0f &&
            values.m_mfp[0] == 0.1f &&
            values.m_mfp[2] == 0.3f &&
            values.m_mfp_multiplier == 1.0f &&
            values.m_ior == 1.3f &&
            values.m_fresnel_weight == 1.0f;
    }

    TEST_CASE_F(SubsurfaceComposite_GivesEachProfileItsModelAndRecord, Fixture)
    {
        // The position of a row is also the index of its closure in the composite, which the
        // checks below use to pick the type of record to cast to.
        const struct
        {
            const char* m_profile;
            ClosureID   m_id;
        } Rows[] =
        {
            { "better_dipole", SubsurfaceBetterDipoleID },
            { "standard_dipole", SubsurfaceStandardDipoleID },
            { "directional_dipole", SubsurfaceDirectionalDipoleID },
            { "normalized_diffusion", SubsurfaceNormalizedDiffusionID },
            { "gaussian", SubsurfaceGaussianID },
            { "randomwalk", SubsurfaceRandomwalkID }
        };

        ClosureTreeBuilder tree;
        const OSL::ClosureColor* ci = nullptr;
        for (const auto& row : Rows)
        {
            const OSL::ClosureColor* c = tree.component(SubsurfaceID, OSL::Color3(0.5f), subsurface(row.m_profile));
            ci = ci == nullptr ? c : tree.add(ci, c);
        }

        // BSDF closures and zero weights are left out.
        ci = tree.add(ci, tree.component(DiffuseID, OSL::Color3(1.0f), DiffuseClosureParams{ OSL::Vec3(0.0f) }));
        ci = tree.add(ci, tree.component(SubsurfaceID, OSL::Color3(0.0f), subsurface("gaussian")));

        const CompositeSubsurfaceClosure c(m_basis, ci, *m_arena);
        ASSERT_EQ(6, c.get_closure_count());

        for (std::size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(Rows[i].m_id, c.get_closure_type(i));
            // All six closures have the same weight, so each is chosen with probability 1 / 6; the
            // black one added last doesn't enter the sum.
            EXPECT_FEQ(1.0f / 6.0f, c.get_closure_pdf(i));
            EXPECT_EQ(0.5f, c.get_closure_weight(i)[0]);
            // No normal was set in the parameters, so the closures fall back on that of the
            // shading point.
            EXPECT_EQ(m_basis.get_normal(), c.get_closure_shading_basis(i).get_normal());
        }

        // The three dipole profiles come first in the table and share one record type. Only their
        // closure type tells them apart.
        for (std::size_t i = 0; i < 3; ++i)
        {
            const auto& values = *static_cast<const DipoleBSSRDFInputValues*>(c.get_closure_input_values(i));
            EXPECT_TRUE(is_subsurface_record(values));
            // The record also has fields that the closure gives no value for; the conversion
            // leaves these at 0.
            EXPECT_EQ(0.0f, values.m_g);
            EXPECT_EQ(0.0f, values.m_sigma_a[0]);
        }

        EXPECT_TRUE(is_subsurface_record(*static_cast<const NormalizedDiffusionBSSRDFInputValues*>(c.get_closure_input_values(3))));
        EXPECT_TRUE(is_subsurface_record(*static_cast<const GaussianBSSRDFInputValues*>(c.get_closure_input_values(4))));

        const auto& walk = *static_cast<const RandomwalkBSSRDFInputValues*>(c.get_closure_input_values(5));
        EXPECT_TRUE(is_subsurface_record(walk));
        // The anisotropy stops just short of -1, where the usual phase function for it
        // degenerates.
        EXPECT_EQ(-0.999f, walk.m_volume_anisotropy);
        EXPECT_EQ(0.0f, walk.m_surface_roughness);
    }

    TEST_CASE_F(SubsurfaceComposite_GivenRandomwalkGlass_FillsTheWalkUnderAGlassSurfaceInTheClosuresBasis, Fixture)
    {
        // The normal points away from the shading point's and has length 2, so the expected (0, 0,
        // 1) shows both that the closure's own normal is used and that it is normalized.
        RandomwalkGlassClosureParams p = RandomwalkGlassClosureParams();
        p.N = OSL::Vec3(0.0f, 0.0f, 2.0f);
        p.reflectance = OSL::Color3(0.8f, 0.5f, 0.2f);
        p.mean_free_path = OSL::Color3(0.1f, 0.2f, 0.3f);
        p.ior = 1.3f;
        p.roughness = 0.0f;
        p.volume_anisotropy = 0.5f;

        ClosureTreeBuilder tree;
        const CompositeSubsurfaceClosure c(m_basis, tree.component(RandomwalkGlassID, OSL::Color3(1.0f), p), *m_arena);
        ASSERT_EQ(1, c.get_closure_count());
        EXPECT_EQ(RandomwalkGlassID, c.get_closure_type(0));
        EXPECT_EQ(1.0f, c.get_closure_pdf(0));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), c.get_closure_shading_basis(0).get_normal());

        const auto& values = *static_cast<const RandomwalkBSSRDFInputValues*>(c.get_closure_input_values(0));
        // The parameters above set no Fresnel weight, yet the check requires a weight of 1, which
        // here comes from the conversion.
        EXPECT_TRUE(is_subsurface_record(values));
        // A glass surface has a smallest roughness of 0.0001, in contrast to the plain random
        // walk, whose surface roughness stays at 0 in the test above.
        EXPECT_EQ(0.0001f, values.m_surface_roughness);
        EXPECT_EQ(0.5f, values.m_volume_anisotropy);
    }

    TEST_CASE_F(SubsurfaceComposite_ChoosesTheClosuresInProportionToTheirLuminances, Fixture)
    {
        // A Fresnel weight within the range, to show that it is passed on as it is and not merely
        // forced to 1.
        SubsurfaceClosureParams within = subsurface("gaussian");
        within.fresnel_weight = 0.25f;

        ClosureTreeBuilder tree;
        // The weights come to 0.25 and 3 x 0.25 = 0.75. They sum to 1, so the probabilities are
        // the same numbers.
        const OSL::ClosureColor* ci =
            tree.add(
                tree.component(SubsurfaceID, OSL::Color3(0.25f), within),
                tree.mul(OSL::Color3(3.0f), tree.component(SubsurfaceID, OSL::Color3(0.25f), subsurface("better_dipole"))));

        const CompositeSubsurfaceClosure c(m_basis, ci, *m_arena);
        ASSERT_EQ(2, c.get_closure_count());
        EXPECT_FEQ(0.25f, c.get_closure_pdf(0));
        EXPECT_FEQ(0.75f, c.get_closure_pdf(1));
        EXPECT_EQ(0.75f, c.get_closure_weight(1)[1]);
        EXPECT_EQ(0.25f, static_cast<const GaussianBSSRDFInputValues*>(c.get_closure_input_values(0))->m_fresnel_weight);

        EXPECT_EQ(0, c.choose_closure(0.0f));
        // Samples just beside 0.25 are used rather than 0.25 itself, because the boundary is a
        // computed sum and may be off by a rounding error.
        EXPECT_EQ(0, c.choose_closure(0.2499f));
        EXPECT_EQ(1, c.choose_closure(0.2501f));
        EXPECT_EQ(1, c.choose_closure(0.9999f));
    }

    // The profile is free text from the shader, so a misspelt one is only discovered during
    // conversion. The message has to repeat the name, or the user couldn't tell which shader to
    // look at.
    TEST_CASE_F(SubsurfaceComposite_GivenUnknownProfile_ThrowsNamingIt, Fixture)
    {
        ClosureTreeBuilder tree;

        std::string message;
        try
        {
            CompositeSubsurfaceClosure c(m_basis, tree.component(SubsurfaceID, OSL::Color3(1.0f), subsurface("jelly")), *m_arena);
        }
        catch (const ExceptionOSLRuntimeError& e)
        {
            message = e.what();
        }
        EXPECT_EQ(std::string("unknown subsurface profile: jelly"), message);
    }

    // The four arguments switch the kinds of contour on or off. The remaining values probe the
    // conversion: an opacity of 2 should become 1, an occlusion threshold of -1 should become 0, a
    // quality of 9 should become 4, and the crease angle of 60 degrees is stored as its cosine,
    // 0.5.
    NPRContourClosureParams contour(const int object, const int material, const int occlusion, const int crease)
    {
        NPRContourClosureParams p = NPRContourClosureParams();
        p.color = OSL::Color3(0.1f, 0.2f, 0.3f);
        p.opacity = 2.0f;
        p.width = 1.5f;
        p.object_contours = object;
        p.material_contours = material;
        p.occlusion_contours = occlusion;
        p.occlusion_threshold = -1.0f;
        p.crease_contours = crease;
        p.crease_angle = 60.0f;
        p.quality = 9;
        return p;
    }

    TEST_CASE_F(NPRComposite_KeepsShadingAndContoursWithFeaturesWhateverTheirWeight, Fixture)
    {
        ClosureTreeBuilder tree;

        // Two contours that would draw nothing although a feature is switched on, one for lack of
        // width and the other for lack of opacity. Both must be left out.
        NPRContourClosureParams no_width = contour(1, 0, 0, 0);
        no_width.width = 0.0f;
        NPRContourClosureParams no_opacity = contour(1, 0, 0, 0);
        no_opacity.opacity = 0.0f;
        NPRContourClosureParams low_quality = contour(0, 0, 1, 0);
        low_quality.quality = -3;

        // Seven components, of which four are kept, in this order: shading, the contour with three
        // features, the black shading and the low-quality contour. The black shading stays because
        // NPR closures are not filtered by weight, unlike the BSDFs.
        const OSL::ClosureColor* ci =
            tree.add(
                tree.add(
                    tree.mul(OSL::Color3(0.5f), tree.component(NPRShadingID, OSL::Color3(0.2f, 0.4f, 0.6f))),
                    tree.component(NPRContourID, OSL::Color3(1.0f), contour(1, 1, 0, 1))),
                tree.add(
                    tree.add(
                        tree.component(NPRContourID, OSL::Color3(1.0f), contour(0, 0, 0, 0)),
                        tree.add(
                            tree.component(NPRContourID, OSL::Color3(1.0f), no_width),
                            tree.component(NPRContourID, OSL::Color3(1.0f), no_opacity))),
                    tree.add(
                        tree.component(NPRShadingID, OSL::Color3(0.0f)),
                        tree.component(NPRContourID, OSL::Color3(1.0f), low_quality))));

        const CompositeNPRClosure c(ci, *m_arena);
        ASSERT_EQ(4, c.get_closure_count());

        EXPECT_EQ(NPRShadingID, c.get_closure_type(0));
        // Exact equality works here because halving a float changes only its exponent: 0.5 x 0.2
        // is the same float as 0.1.
        EXPECT_EQ(0.1f, c.get_closure_weight(0)[0]);
        EXPECT_EQ(0.3f, c.get_closure_weight(0)[2]);
        EXPECT_EQ(NPRContourID, c.get_closure_type(1));
        EXPECT_EQ(NPRShadingID, c.get_closure_type(2));
        EXPECT_EQ(NPRContourID, c.get_closure_type(3));

        const auto& first = *static_cast<const NPRContourInputValues*>(c.get_closure_input_values(1));
        EXPECT_EQ(Color3f(0.1f, 0.2f, 0.3f), first.m_color);
        EXPECT_EQ(1.0f, first.m_opacity);
        EXPECT_EQ(1.5f, first.m_width);
        EXPECT_EQ(0.0f, first.m_occlusion_threshold);
        EXPECT_FEQ(0.5f, first.m_cos_crease_threshold);
        // The separate integer switches are packed into one set of flags; occlusion was off and
        // must be absent.
        EXPECT_EQ(
            NPRContourInputValues::ObjectContours | NPRContourInputValues::MaterialContours | NPRContourInputValues::CreaseContours,
            first.m_features);
        EXPECT_EQ(4, first.m_quality);

        const auto& second = *static_cast<const NPRContourInputValues*>(c.get_closure_input_values(3));
        EXPECT_EQ(NPRContourInputValues::OcclusionContours, second.m_features);
        // The given quality of -3 is raised to 1, so together with the contour above the range is
        // 1 to 4.
        EXPECT_EQ(1, second.m_quality);

        // Counts contours only and returns positions among all the closures: the shadings at 0 and
        // 2 are passed over. Asking for one too many gives the largest size_t, which callers have
        // to test for before using it as an index.
        EXPECT_EQ(1, c.get_nth_contour_closure_index(0));
        EXPECT_EQ(3, c.get_nth_contour_closure_index(1));
        EXPECT_EQ(std::numeric_limits<std::size_t>::max(), c.get_nth_contour_closure_index(2));
    }

    TEST_CASE(ProcessTransparencyTree_IsOneMinusTheTransparencyLuminanceClampedToTheUnitInterval)
    {
        struct Row
        {
            float   m_weight;
            float   m_alpha;
        };

        // The last two rows leave the unit interval before clamping: 1 - 3 = -2 becomes 0, and 1 +
        // 0.5 = 1.5 becomes 1.
        const Row Rows[] =
        {
            { 0.25f, 0.75f },
            { 1.0f, 0.0f },
            { 3.0f, 0.0f },
            { -0.5f, 1.0f }
        };

        for (const Row& row : Rows)
        {
            ClosureTreeBuilder tree;
            // The diffuse closure has a large weight so that it would be noticed if anything but
            // transparency were counted.
            const OSL::ClosureColor* ci =
                tree.add(
                    tree.component(TransparentID, OSL::Color3(row.m_weight)),
                    tree.component(DiffuseID, OSL::Color3(5.0f)));

            Alpha alpha;
            process_transparency_tree(ci, alpha);
            EXPECT_FEQ(row.m_alpha, alpha[0]);
        }
    }

    TEST_CASE(ProcessTransparencyTree_GivenTreeWithoutTransparency_IsOpaque)
    {
        ClosureTreeBuilder tree;

        Alpha alpha;
        // A null tree is valid input and means that the surface has no closures, which makes it
        // opaque.
        process_transparency_tree(nullptr, alpha);
        EXPECT_EQ(1.0f, alpha[0]);

        process_transparency_tree(tree.component(EmissionID, OSL::Color3(1.0f)), alpha);
        EXPECT_EQ(1.0f, alpha[0]);
    }

    TEST_CASE(ProcessTransparencyTree_ScalesThroughProducts)
    {
        ClosureTreeBuilder tree;
        // The multiplier applies to the transparency and not to the alpha: 1 - 0.5 x 0.5 = 0.75.
        const OSL::ClosureColor* ci = tree.mul(OSL::Color3(0.5f), tree.component(TransparentID, OSL::Color3(0.5f)));

        Alpha alpha;
        process_transparency_tree(ci, alpha);
        EXPECT_FEQ(0.75f, alpha[0]);
    }

    TEST_CASE(ProcessMatteTree_GivenHoldoutPlusMatte_SumsTheirColoursAndAlphasIgnoringComponentWeights)
    {
        ClosureTreeBuilder tree;
        // The component weights of 7 and 3 must leave no trace. The holdout adds black and an
        // alpha of 0, so the sum is the matte's own red and 0.5.
        const OSL::ClosureColor* ci =
            tree.add(
                tree.component(HoldoutID, OSL::Color3(7.0f)),
                tree.component(MatteID, OSL::Color3(3.0f), MatteParams{ OSL::Color3(1.0f, 0.0f, 0.0f), 0.5f }));

        // The starting values of 9 show that the results replace what was there instead of being
        // added to it.
        Color3f color(9.0f);
        float alpha = 9.0f;
        EXPECT_TRUE(process_matte_tree(ci, color, alpha));
        EXPECT_EQ(Color3f(1.0f, 0.0f, 0.0f), color);
        EXPECT_EQ(0.5f, alpha);
    }

    TEST_CASE(ProcessMatteTree_GivenProduct_ScalesColourByTheMultiplierAndAlphaByItsClampedLuminance)
    {
        ClosureTreeBuilder tree;
        // Colour and alpha are scaled differently: the colour becomes (0.5, 1, 2) and may exceed
        // 1, while the alpha is multiplied by the luminance 2 clamped to 1 and stays at 0.5.
        const OSL::ClosureColor* ci =
            tree.mul(
                OSL::Color3(2.0f, 2.0f, 2.0f),
                tree.component(MatteID, OSL::Color3(1.0f), MatteParams{ OSL::Color3(0.25f, 0.5f, 1.0f), 0.5f }));

        Color3f color;
        float alpha;
        EXPECT_TRUE(process_matte_tree(ci, color, alpha));
        EXPECT_FEQ(Color3f(0.5f, 1.0f, 2.0f), color);
        EXPECT_FEQ(0.5f, alpha);
    }

    TEST_CASE(ProcessMatteTree_GivenTreeWithoutMatte_FindsNothingAndWritesNothing)
    {
        ClosureTreeBuilder tree;

        // Marker values that must survive both calls. A caller can therefore set its defaults
        // beforehand and look only at the return value.
        Color3f color(0.3f);
        float alpha = 0.3f;
        EXPECT_FALSE(process_matte_tree(nullptr, color, alpha));
        EXPECT_FALSE(process_matte_tree(tree.component(TransparentID, OSL::Color3(1.0f)), color, alpha));
        EXPECT_EQ(Color3f(0.3f), color);
        EXPECT_EQ(0.3f, alpha);
    }

    TEST_CASE(ProcessBackgroundTree_IsTheWeightedSumOfTheBackgroundClosures)
    {
        ClosureTreeBuilder tree;

        EXPECT_EQ(
            Color3f(0.2f, 0.3f, 0.4f),
            process_background_tree(tree.component(BackgroundID, OSL::Color3(0.2f, 0.3f, 0.4f))));

        // Works out to 2 x (0.1, 0.2, 0.3) + (1, 0, 0) = (1.2, 0.4, 0.6). The emission closure is
        // bright enough to spoil the sum if it were included.
        const OSL::ClosureColor* ci =
            tree.add(
                tree.mul(OSL::Color3(2.0f), tree.component(BackgroundID, OSL::Color3(0.1f, 0.2f, 0.3f))),
                tree.add(
                    tree.component(EmissionID, OSL::Color3(5.0f)),
                    tree.component(BackgroundID, OSL::Color3(1.0f, 0.0f, 0.0f))));

        EXPECT_FEQ(Color3f(1.2f, 0.4f, 0.6f), process_background_tree(ci));
        // A tree without any closure gives black, so no separate null check is needed before the
        // call.
        EXPECT_EQ(Color3f(0.0f), process_background_tree(nullptr));
    }
}
