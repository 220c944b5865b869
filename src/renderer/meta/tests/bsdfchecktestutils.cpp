/*
 * Runs a selectable set of BSDF checks over the harness frames plus a reversed one, repeats the
 * sample comparison for outgoing directions below the shading surface, and traces a ray onto a
 * test triangle to obtain a real shading point. The BSDF checks append to a string that stays
 * empty on success. Their input data must be prepared by the caller, for which a point from
 * trace_triangle_hit can serve.
 */
#include "renderer/meta/tests/bsdfchecktestutils.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/modeling/bsdf/bsdfsample.h"

#include "foundation/math/basis.h"
#include "foundation/math/rng/xoroshiro128plus.h"

namespace renderer {
namespace bsdf_check_test {

std::vector<bsdf_test::Frame> front_and_back_frames()
{
    std::vector<bsdf_test::Frame> frames = bsdf_test::test_frames();

    // Held by value, so it stays valid when push_back reallocates the vector. It serves as both
    // the geometric and the shading normal, which makes run_checks treat this frame as a flat one.
    const foundation::Vector3f back = -frames.front().m_geometric_normal;
    frames.push_back(bsdf_test::Frame{ "back side", back, foundation::Basis3f(back) });

    return frames;
}

std::string run_checks(const BSDF& bsdf, const void* data, const int checks, const int modes)
{
    std::string failures;

    for (const bsdf_test::Frame& frame : front_and_back_frames())
    {
        const bool flat = frame.m_geometric_normal == frame.m_shading_basis.get_normal();

        // checks is a bit mask: each test below runs if its bit is set, and a mask of 0 returns an
        // empty string without testing anything.
        if ((checks & SampleConsistency) != 0)
            failures += bsdf_test::check_sample_consistency(bsdf, data, frame, modes, 1000);

        if ((checks & Reciprocity) != 0)
            failures += bsdf_test::check_reciprocity(bsdf, data, frame, modes, 1000);

        if ((checks & EnergyConservation) != 0)
        {
            failures +=
                bsdf_test::check_energy_conservation(
                    bsdf, data, frame, modes,
                    flat ? std::vector<bool>{ false, true } : std::vector<bool>{ false },
                    20000);
        }

        if ((checks & SamplingDistribution) != 0)
            failures += bsdf_test::check_sampling_distribution(bsdf, data, frame, modes, 50000);
    }

    return failures;
}

std::string check_sample_consistency_below(const BSDF& bsdf, const void* data, const int modes)
{
    foundation::Xoroshiro128plus rng;
    std::string failures;

    for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
    {
        for (const foundation::Vector3f& local : bsdf_test::outgoing_local_directions())
        {
            // The normal is the y axis of the local frame, so flipping y mirrors the direction
            // through the surface: (0.6, 0.8, 0) becomes (0.6, -0.8, 0), still of unit length.
            const foundation::Vector3f below(local.x, -local.y, local.z);
            const foundation::Vector3f outgoing = frame.m_shading_basis.transform_to_parent(below);

            for (const bool adjoint : { false, true })
            {
                for (std::size_t k = 0; k < 200; ++k)
                {
                    const BSDFSample sample =
                        bsdf_test::draw_sample(bsdf, data, frame, outgoing, adjoint, false, modes, rng);

                    // Drawing nothing from below is accepted. Whatever is drawn must agree with
                    // both evaluate functions, called with the same adjoint flag and modes.
                    if (sample.m_mode == ScatteringMode::None)
                        continue;

                    const foundation::Vector3f& incoming = sample.m_incoming.get_value();

                    DirectShadingComponents value;
                    const float pdf =
                        bsdf.evaluate(
                            data, adjoint, false, frame.m_geometric_normal, frame.m_shading_basis,
                            outgoing, incoming, modes, value);
                    const float pdf_only =
                        bsdf.evaluate_pdf(
                            data, adjoint, frame.m_geometric_normal, frame.m_shading_basis,
                            outgoing, incoming, modes);

                    if (!bsdf_test::close(sample.m_probability, pdf, 1.0e-3f) ||
                        !bsdf_test::close(pdf, pdf_only, 1.0e-5f) ||
                        !bsdf_test::close(sample.m_value.m_beauty, value.m_beauty, 1.0e-3f))
                    {
                        failures += bsdf_test::describe("sample disagrees with evaluate", frame, outgoing, adjoint);
                        // Leaves the draw loop alone, so each combination of frame, direction and
                        // adjoint flag reports at most one failure instead of up to 200.
                        break;
                    }
                }
            }
        }
    }

    return failures;
}

ShadingPoint trace_triangle_hit(
    shading_test::TriangleScene&    scene,
    const float                     u,
    const float                     v,
    const float                     min_roughness)
{
    // Done before the trace, so that the intersector works on the scene as it now stands.
    scene.services().update_trace_context();

    // u and v are offsets along x and y from the scene's offset. The ray starts 2 units above that
    // point and runs 4 units straight down, so it crosses the plane of the target halfway along.
    const foundation::Vector3d target = scene.m_offset + foundation::Vector3d(u, v, 0.0);
    ShadingRay ray(target + foundation::Vector3d(0.0, 0.0, 2.0), foundation::Vector3d(0.0, 0.0, -1.0), 0.0, 4.0, ShadingRay::Time());
    // Must be set before the trace, which is what passes the ray on to the shading point.
    ray.m_min_roughness = min_roughness;

    ShadingPoint shading_point;
    scene.services().get_intersector().trace(ray, shading_point);

    // Returned without testing for a hit: the caller must choose u and v inside the triangle.
    return shading_point;
}

}   // namespace bsdf_check_test
}   // namespace renderer
