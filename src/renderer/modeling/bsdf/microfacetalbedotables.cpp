/*
 * Integrates the directional and average albedos of GGX lobes into tables, writes those tables to
 * disk and answers albedo lookups. The compute functions walk a grid of cosine, roughness and, for
 * glass, relative index, call an integrator for each cell and then average each finished row of
 * cosines. The write functions run them and save each table as an image and as a C++ array. The
 * lookups read the built-in glossy array, so computing or writing a table does not change what
 * they return.
 */
#include "renderer/modeling/bsdf/microfacetalbedotables.h"

#include "renderer/modeling/bsdf/albedotable.h"

#include "foundation/math/microfacet.h"
#include "foundation/math/qmc.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    const std::size_t SampleCount = 512;

    Vector2f hammersley_point(const std::size_t k)
    {
        // The first coordinate is evenly spaced and the second is the bit-reversed index: k of 1
        // gives (1/512, 0.5) and k of 3 gives (3/512, 0.75). With no random numbers involved,
        // every cell uses the same points and a table comes out the same on each run.
        return Vector2f(static_cast<float>(k) / SampleCount, radical_inverse_base2<float>(k));
    }

    Vector3f outgoing_direction(const float mu)
    {
        // A unit vector in the frame where y is the surface normal: mu of 0.6 gives (0.8, 0.6, 0).
        // mu must not exceed 1, or the square root has a negative argument.
        return Vector3f(std::sqrt(1.0f - mu * mu), mu, 0.0f);
    }

    // The single-scattering albedo of the glossy GGX lobe without Fresnel:
    // the mean of G(wi, wo) / G1(wo) over visible normals.
    float glossy_directional_albedo(const float mu, const float alpha)
    {
        const Vector3f wo = outgoing_direction(mu);

        float sum = 0.0f;

        for (std::size_t k = 0; k < SampleCount; ++k)
        {
            Vector3f m = GGXMDF::sample(wo, hammersley_point(k), alpha);

            if (dot(wo, m) == 0.0f)
                continue;

            // The mirror image of wo about the microfacet normal m.
            Vector3f wi = 2.0f * dot(wo, m) * m - wo;

            // Directions below the surface are raised to its edge, where G(wi, wo) is next
            // to 0: the built-in table counts them so.
            const float d = 1.0e-4f - wi.y;
            if (d > 0.0f)
            {
                // For wi.y of -0.3, d is 0.3001 and wi.y becomes 0.0001. The direction has moved,
                // so it is normalized again and m is rebuilt as the half vector that G and G1
                // expect.
                wi.y += d;
                wi = normalize(wi);
                m = normalize(wo + wi);
            }

            if (wi.y == 0.0f)
                continue;

            sum += GGXMDF::G(wi, wo, m, alpha) / GGXMDF::G1(wo, m, alpha);
        }

        // Skipped samples still count in the divisor, as contributions of 0. The cap removes any
        // excess over 1 left by the numerical integration.
        return std::min(1.0f, sum / SampleCount);
    }

    // The dielectric Fresnel reflectance for the cosine c between the outgoing direction
    // and the microfacet normal and r the reciprocal of the relative index; t receives
    // the cosine of the refracted direction.
    float glass_fresnel(const float c, const float r, float& t)
    {
        // The squared sine of the refracted direction by Snell's law. With c of 0.5 and r of
        // 1/1.5, u is 0.333, t is 0.816 and the reflectance comes out near 0.089.
        const float u = (1.0f - c * c) * r * r;

        // Set before the total reflection return because the caller declares t without a value and
        // goes on to use it.
        t = 0.0f;

        if (u > 1.0f)
            return 1.0f;

        t = std::min(1.0f, std::sqrt(std::max(0.0f, 1.0f - u)));

        // With both cosines at 0 the two divisions below would be 0 over 0.
        if (c == 0.0f && t == 0.0f)
            return 1.0f;

        const float a = std::abs(c);
        const float rs = (t - a * r) / (a * r + t);
        const float rp = (a - r * t) / (r * t + a);

        return (rs * rs + rp * rp) * 0.5f;
    }

    // The albedo of the glass GGX lobes, reflection and refraction together.
    float glass_directional_albedo(const float mu, const float alpha, const float eta)
    {
        const Vector3f wo = outgoing_direction(mu);
        const float r = 1.0f / eta;

        float sum = 0.0f;

        for (std::size_t k = 0; k < SampleCount; ++k)
        {
            const Vector3f m = GGXMDF::sample(wo, hammersley_point(k), alpha, alpha);
            const float c = clamp(dot(wo, m), -1.0f, 1.0f);

            float t;
            const float F = glass_fresnel(c, r, t);

            const float g1 = GGXMDF::G1(wo, m, alpha, alpha);
            // A vanishing G1 gets a tiny weight, not a huge reciprocal, so such a sample adds next
            // to nothing.
            const float w = std::abs(g1) < 1.0e-8f ? 1.0e-8f : 1.0f / g1;

            const Vector3f wr = improve_normalization(2.0f * dot(wo, m) * m - wo);
            // Each normal feeds both lobes, weighted by F and 1 - F, with no random choice between
            // them. Reflection counts only on the side of wo, and refraction only on the other
            // side or in the surface plane.
            if (wr.y * wo.y > 0.0f)
                sum += GGXMDF::G(wr, wo, m, alpha, alpha) * F * w;

            // The sign of t follows the side from which the microfacet is seen. With wo equal to
            // m, r of 1/1.5 and t of 1, q is -0.333 and wt is -m, straight through the surface.
            const float q = c > 0.0f ? r * c - t : r * c + t;
            const Vector3f wt = improve_normalization(q * m - r * wo);
            if (wt.y * wo.y <= 0.0f)
                sum += w * (1.0f - F) * GGXMDF::G(wt, wo, m, alpha, alpha);
        }

        return std::min(1.0f, sum / SampleCount);
    }

    float axis_value(const std::size_t i, const std::size_t n)
    {
        // Both ends of the axis are included: with n of 5, i of 1 gives 0.25 and i of 4 gives 1. n
        // must be at least 2.
        return static_cast<float>(i) / static_cast<float>(n - 1);
    }

    std::string file_path(const char* directory, const char* name, const char* extension)
    {
        return std::string(directory) + "/" + name + extension;
    }

    template <typename Table>
    void write_table(const Table& table, const char* directory, const char* name, const char* array_name)
    {
        table.write_table_to_image(file_path(directory, name, ".exr").c_str());
        table.write_table_to_cpp_array(file_path(directory, name, ".cpp").c_str(), array_name);
    }

    void write_glass_table(
        const char*     directory,
        const char*     name,
        const float     min_eta,
        const float     max_eta)
    {
        AlbedoTable3D table(min_eta, max_eta);
        compute_glass_ggx_albedo_table(table);

        // The array is named after the file with a g_ prefix.
        const std::string array_name = std::string("g_") + name;
        write_table(table, directory, name, array_name.c_str());
    }

    // The tables the lookups read, wrapping the built-in arrays.
    struct AlbedoTables
    {
        const AlbedoTable2D m_glossy_ggx;

        AlbedoTables()
          : m_glossy_ggx(g_glossy_ggx_albedo_table)
        {
        }
    };

    // Built when the library is loaded, before any rendering thread reads it.
    const AlbedoTables g_dir_albedo_tables;
}

float get_directional_albedo(const float cos_theta, const float roughness)
{
    // Takes the roughness and not its square: the rows are spaced by roughness, and alpha is
    // derived from it only while a table is filled.
    return g_dir_albedo_tables.m_glossy_ggx.get_directional_albedo(cos_theta, roughness);
}

float get_average_albedo(const float roughness)
{
    return g_dir_albedo_tables.m_glossy_ggx.get_average_albedo(roughness);
}

void compute_glossy_ggx_albedo_table(AlbedoTable2D& table)
{
    const std::size_t n = AlbedoTable2D::Size;

    for (std::size_t r = 0; r < n; ++r)
    {
        const float roughness = axis_value(r, n);
        const float alpha = roughness * roughness;

        for (std::size_t c = 0; c < n; ++c)
        {
            const float mu = axis_value(c, n);
            // At roughness 0 or at a grazing cosine of 0 the albedo is set to 1 without
            // integrating.
            table.dir_table(c, r) = alpha == 0.0f || mu == 0.0f ? 1.0f : glossy_directional_albedo(mu, alpha);
        }

        // Needs the row to be complete and its n cosines to lie next to each other in memory,
        // since only the address of the first is passed.
        table.avg_table(r) = average_albedo(n, &table.dir_table(0, r));
    }
}

void compute_glass_ggx_albedo_table(AlbedoTable3D& table)
{
    const std::size_t n = AlbedoTable3D::Size;

    for (std::size_t e = 0; e < n; ++e)
    {
        // Evenly spaced from the minimum to the maximum index, both included.
        const float eta = table.get_min_eta() + (table.get_max_eta() - table.get_min_eta()) * axis_value(e, n);

        for (std::size_t r = 0; r < n; ++r)
        {
            const float roughness = axis_value(r, n);
            // Alpha is held at 0.001 or more, so roughnesses below about 0.032 share one lobe.
            // Unlike the glossy table, the row of roughness 0 is therefore integrated too.
            const float alpha = std::max(0.001f, roughness * roughness);

            for (std::size_t c = 0; c < n; ++c)
            {
                const float mu = axis_value(c, n);
                table.dir_table(c, r, e) = mu == 0.0f ? 1.0f : glass_directional_albedo(mu, alpha, eta);
            }

            table.avg_table(r, e) = average_albedo(n, &table.dir_table(0, r, e));
        }
    }
}

void write_microfacet_directional_albedo_tables(const char* directory)
{
    AlbedoTable2D table;
    compute_glossy_ggx_albedo_table(table);
    write_table(table, directory, "glossy_ggx_albedo_table", "g_glossy_ggx_albedo_table");
}

void write_glass_directional_albedo_tables(const char* directory)
{
    // The two tables differ only in their range of relative index; the integrator takes whichever
    // index it is given.
    write_glass_table(directory, "glass_ggx_albedo_table", GlassAlbedoTableMinEta, GlassAlbedoTableMaxEta);
    write_glass_table(directory, "glass_ggx_rcp_eta_albedo_table", GlassRcpEtaAlbedoTableMinEta, GlassRcpEtaAlbedoTableMaxEta);
}

}   // namespace renderer
