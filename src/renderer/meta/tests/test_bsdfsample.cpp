/*
 * Checks how a BSDF sample carries ray differentials from its outgoing direction to its incoming
 * one, for reflection and transmission. The tests share constant directions and derivatives, build
 * a sample from them, set its probability and incoming direction, and only then call the compute
 * methods, which read those fields and write derivatives back into the incoming direction.
 * Expected values come from closed formulas, from finite differences of a local mirror function,
 * or from a table of minimum lengths.
 */
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cmath>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_BSDFSample)
{
    const Vector3f Normal = normalize(Vector3f(0.1f, 1.0f, 0.2f));
    const Vector3f Outgoing = normalize(Vector3f(0.5f, 0.7f, -0.3f));
    // These are about 0.0106 and 0.009 long, well under the 0.125 minimum that applies at
    // probability 1, so a test can tell from the length alone whether widening took place.
    const Vector3f Ox(0.01f, -0.002f, 0.003f);
    const Vector3f Oy(-0.004f, 0.001f, 0.008f);

    // Only the outgoing direction can receive derivatives here; the incoming one starts without
    // them. The same normal is passed alone and through the basis, so the two agree. Surface
    // derivatives are left unset, which the flat-surface tests rely on.
    BSDFSample make_sample(const bool with_derivatives)
    {
        return
            BSDFSample(
                nullptr,
                Normal,
                Basis3f(Normal),
                with_derivatives ? Dual<Vector3f>(Outgoing, Ox, Oy) : Dual<Vector3f>(Outgoing));
    }

    // Expects a unit n and an o pointing away from the surface, as the result does too: o = (1, 1,
    // 0) with n = (0, 1, 0) gives (-1, 1, 0). It is linear in o, so on a flat surface the
    // derivatives of the mirrored direction are the mirrored derivatives.
    Vector3f reflect(const Vector3f& o, const Vector3f& n)
    {
        return 2.0f * dot(o, n) * n - o;
    }

    TEST_CASE(Constructor_StartsWithNothingSampled)
    {
        const BSDFSample sample = make_sample(true);

        EXPECT_EQ(ScatteringMode::None, sample.m_mode);
        EXPECT_EQ(0.0f, sample.m_probability);
        EXPECT_EQ(0.0f, sample.m_min_roughness);
        EXPECT_EQ(0.0f, sample.m_value.m_beauty[0]);
        EXPECT_EQ(0.0f, sample.m_aov_components.m_albedo[2]);
        EXPECT_FALSE(sample.m_incoming.has_derivatives());
        EXPECT_EQ(Outgoing, sample.m_outgoing.get_value());
        EXPECT_EQ(Ox, sample.m_outgoing.get_dx());
    }

    TEST_CASE(SetIncoming_ReplacesTheDirectionAndDropsEarlierDerivatives)
    {
        BSDFSample sample = make_sample(true);
        // Gives the incoming direction derivatives first, so that their absence after set_incoming
        // proves they were cleared; a new sample has none anyway.
        sample.m_incoming = Dual<Vector3f>(Outgoing, Ox, Oy);

        sample.set_incoming(Normal);

        EXPECT_EQ(Normal, sample.m_incoming.get_value());
        EXPECT_FALSE(sample.m_incoming.has_derivatives());
        // Dropped derivatives must also read back as zero, not merely be flagged as absent.
        EXPECT_EQ(Vector3f(0.0f), sample.m_incoming.get_dx());
        EXPECT_EQ(Vector3f(0.0f), sample.m_incoming.get_dy());
    }

    TEST_CASE(Differentials_WithoutOutgoingDerivatives_LeaveTheIncomingOnesAsTheyWere)
    {
        BSDFSample sample = make_sample(false);
        // A finite probability makes widening possible in principle. Ox would grow from about
        // 0.0106 to 0.125, so finding it unchanged below shows that the heuristic is skipped too
        // when the outgoing direction has no derivatives.
        sample.m_probability = 1.0f;

        sample.m_incoming = Dual<Vector3f>(Normal);
        sample.compute_reflected_differentials();
        sample.compute_transmitted_differentials(1.5f);
        EXPECT_FALSE(sample.m_incoming.has_derivatives());

        sample.m_incoming = Dual<Vector3f>(Normal, Ox, Oy);
        sample.compute_reflected_differentials();
        EXPECT_TRUE(sample.m_incoming.has_derivatives());
        EXPECT_EQ(Ox, sample.m_incoming.get_dx());
        EXPECT_EQ(Oy, sample.m_incoming.get_dy());
    }

    TEST_CASE(ReflectedDifferentials_OnAFlatSurface_MirrorTheOutgoingOnesUnwidenedForDirac)
    {
        BSDFSample sample = make_sample(true);
        // The Dirac marker turns widening off; with a finite probability such as 1, these short
        // derivatives would be stretched and the exact comparison would fail.
        sample.m_probability = BSDF::DiracDelta;
        sample.m_incoming = Dual<Vector3f>(reflect(Outgoing, Normal));
        sample.compute_reflected_differentials();

        ASSERT_TRUE(sample.m_incoming.has_derivatives());
        EXPECT_FEQ(2.0f * dot(Ox, Normal) * Normal - Ox, sample.m_incoming.get_dx());
        EXPECT_FEQ(2.0f * dot(Oy, Normal) * Normal - Oy, sample.m_incoming.get_dy());
    }

    TEST_CASE(ReflectedDifferentials_OnACurvedSurface_AreTheDerivativesOfTheMirrorDirection)
    {
        BSDFSample::SurfaceDerivatives derivatives;
        derivatives.m_dndu = Vector3d(0.3, -0.05, 0.1);
        derivatives.m_dndv = Vector3d(-0.2, 0.02, 0.4);
        derivatives.m_dudx = 0.5f;
        derivatives.m_dvdx = -0.25f;
        derivatives.m_dudy = 0.125f;
        derivatives.m_dvdy = 0.75f;

        BSDFSample sample = make_sample(true);
        sample.set_surface_derivatives(derivatives);
        sample.m_probability = BSDF::DiracDelta;
        sample.m_incoming = Dual<Vector3f>(reflect(Outgoing, Normal));
        sample.compute_reflected_differentials();

        // Central differences of the mirror direction along the screen axes.
        const float h = 1.0e-3f;
        // Chain rule from surface parameters to screen axes. For x: 0.5 * (0.3, -0.05, 0.1) - 0.25
        // * (-0.2, 0.02, 0.4) = (0.2, -0.03, -0.05).
        const Vector3f dndx(derivatives.m_dudx * derivatives.m_dndu + derivatives.m_dvdx * derivatives.m_dndv);
        const Vector3f dndy(derivatives.m_dudy * derivatives.m_dndu + derivatives.m_dvdy * derivatives.m_dndv);
        // Outgoing direction and normal move together, so both contributions are captured. The
        // shifted normals are deliberately not renormalized, because the expected derivative
        // treats dndx as the plain change of n in the mirror formula.
        const Vector3f expected_dx = (reflect(Outgoing + h * Ox, Normal + h * dndx) - reflect(Outgoing - h * Ox, Normal - h * dndx)) / (2.0f * h);
        const Vector3f expected_dy = (reflect(Outgoing + h * Oy, Normal + h * dndy) - reflect(Outgoing - h * Oy, Normal - h * dndy)) / (2.0f * h);

        // The tolerance is loose because subtracting two nearly equal float vectors and dividing
        // by 0.002 magnifies rounding error.
        EXPECT_FEQ_EPS(expected_dx, sample.m_incoming.get_dx(), 1.0e-2f);
        EXPECT_FEQ_EPS(expected_dy, sample.m_incoming.get_dy(), 1.0e-2f);

        Vector3f out_dndx, out_dndy;
        float ddndx, ddndy;
        sample.compute_normal_derivatives(out_dndx, out_dndy, ddndx, ddndy);
        EXPECT_FEQ(dndx, out_dndx);
        // Product rule for the cosine dot(o, n): one term for the turning normal, one for the
        // changing outgoing direction.
        EXPECT_FEQ(dot(Outgoing, dndx) + dot(Ox, Normal), ddndx);
    }

    // The rows follow a minimum length of 0.125 / sqrt(probability): probability 4 gives 0.125 / 2
    // = 0.0625. Longer derivatives, like 0.5, stay as they are. Zero ones stay zero, since they
    // have no direction to stretch along, yet still count as present.
    TEST_CASE(PdfHeuristic_StretchesShortDerivativesToTheMinimumLength)
    {
        // Probability, length of the incoming derivatives before, after.
        const float rows[][3] =
        {
            { 1.0f, 0.01f, 0.125f },
            { 4.0f, 0.01f, 0.0625f },
            { 1.0f, 0.5f, 0.5f },
            { 1.0f, 0.0f, 0.0f }
        };

        for (const auto& row : rows)
        {
            BSDFSample sample = make_sample(true);
            sample.m_probability = row[0];

            const Vector3f dx = row[1] * normalize(Vector3f(1.0f, 2.0f, -1.0f));
            sample.m_incoming = Dual<Vector3f>(Normal, dx, dx);
            sample.apply_pdf_differentials_heuristic();

            EXPECT_TRUE(sample.m_incoming.has_derivatives());
            EXPECT_FEQ_EPS(row[2], norm(sample.m_incoming.get_dx()), 1.0e-5f);
            EXPECT_FEQ_EPS(row[2], norm(sample.m_incoming.get_dy()), 1.0e-5f);

            // The direction is kept.
            if (row[1] > 0.0f)
                EXPECT_FEQ(normalize(dx), normalize(sample.m_incoming.get_dx()));
        }
    }

    TEST_CASE(ReflectedDifferentials_OfANonDiracSample_AreWidened)
    {
        BSDFSample sample = make_sample(true);
        // Unlike the Dirac cases, a finite probability lets compute_reflected_differentials apply
        // the minimum length by itself, without a separate call to the heuristic.
        sample.m_probability = 1.0f;
        sample.m_incoming = Dual<Vector3f>(reflect(Outgoing, Normal));
        sample.compute_reflected_differentials();

        // The mirrored derivatives are about 0.01 long.
        EXPECT_FEQ_EPS(0.125f, norm(sample.m_incoming.get_dx()), 1.0e-5f);
        EXPECT_FEQ_EPS(0.125f, norm(sample.m_incoming.get_dy()), 1.0e-5f);
    }

    TEST_CASE(TransmittedDifferentials_OnAFlatSurface_AndInTheTangentPlane)
    {
        const float eta = 1.0f / 1.5f;

        BSDFSample sample = make_sample(true);
        sample.m_probability = BSDF::DiracDelta;
        // Straight down is not the refracted direction for this oblique outgoing one. It is chosen
        // to make the incoming cosine -1, which removes the division by that cosine from k.
        sample.m_incoming = Dual<Vector3f>(-Normal);
        sample.compute_transmitted_differentials(eta);

        // c_o = -(o . n), c_i = -1: k = eta + eta^2 c_o.
        const float c_o = -dot(Outgoing, Normal);
        // With dot(Outgoing, Normal) about 0.739, k is about 0.667 - 0.444 * 0.739 = 0.338.
        const float k = eta + eta * eta * c_o;
        ASSERT_TRUE(sample.m_incoming.has_derivatives());
        // Bounds the length of the whole error vector in absolute terms; the derivatives
        // themselves are only about 0.006 to 0.007 long.
        EXPECT_TRUE(norm(eta * Ox - k * dot(Ox, Normal) * Normal - sample.m_incoming.get_dx()) < 1.0e-7f);
        EXPECT_TRUE(norm(eta * Oy - k * dot(Oy, Normal) * Normal - sample.m_incoming.get_dy()) < 1.0e-7f);

        const Vector3f up(0.0f, 1.0f, 0.0f);
        BSDFSample grazing(nullptr, up, Basis3f(up), Dual<Vector3f>(Outgoing, Ox, Oy));
        grazing.m_probability = 1.0f;
        // This direction lies exactly in the tangent plane: its dot product with up is 0, so the
        // cosine that k divides by vanishes. The incoming direction must then be left without
        // derivatives instead of receiving infinite ones.
        grazing.m_incoming = Dual<Vector3f>(Vector3f(0.6f, 0.0f, 0.8f));
        grazing.compute_transmitted_differentials(eta);
        EXPECT_FALSE(grazing.m_incoming.has_derivatives());
    }
}
