#include "renderer/modeling/color/colorspace.h"

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

#include <cstddef>

using namespace foundation;

namespace renderer
{

// The foundation's spectra are constant-initialised, so they are filled already.
const LightingConditions g_std_lighting_conditions(IlluminantCIED65, XYZCMFCIE19312Deg);

Color3f to_linear_rgb(const DynamicSpectrum31f& value)
{
    if (DynamicSpectrum31f::size() == 3)
        return Color3f(value[0], value[1], value[2]);

    return clamp_low(ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, value.data())), 0.0f);
}

namespace
{
    // White, cyan, magenta, yellow, red, green and blue, in the order of Smits' conversion.
    constexpr std::size_t BasisSize = 7;

    struct RGBToSpectrumBasis
    {
        RegularSpectrum31f m_spectra[BasisSize];
    };

    // The linear RGB weight of each band under the standard lighting conditions: the
    // renderer reads a spectrum back as the sum of its bands times these weights.
    struct Readout
    {
        double m_weights[3][31];
    };

    Readout make_readout()
    {
        Readout readout;

        for (std::size_t w = 0; w < 31; ++w)
        {
            const Color4f& xyz = g_std_lighting_conditions.m_cmf[w];
            const Color<double, 3> rgb = ciexyz_to_linear_rgb(Color<double, 3>(xyz.r, xyz.g, xyz.b));

            for (std::size_t c = 0; c < 3; ++c)
                readout.m_weights[c][w] = rgb[c];
        }

        return readout;
    }

    // The spectrum that reads back as the target colour and has every band in [0, 1],
    // made from the given one by the least-squares smallest change of its free bands:
    // that change is a combination of the three weight spectra of the readout over
    // those bands. A band that the change takes out of [0, 1] is held at the bound it
    // crossed and the change solved again over the others; this ends within 31 rounds.
    RegularSpectrum31f fit_to_color(
        const Readout&          readout,
        const double            start[31],
        const Color<double, 3>& target)
    {
        const auto& a = readout.m_weights;
        bool held[31] = {};
        RegularSpectrum31f result(0.0f);

        while (true)
        {
            Matrix3d gram(0.0);
            Vector3d residual(target.r, target.g, target.b);

            for (std::size_t w = 0; w < 31; ++w)
            {
                const double value = held[w] ? result[w] : start[w];

                for (std::size_t i = 0; i < 3; ++i)
                {
                    residual[i] -= a[i][w] * value;
                    if (!held[w])
                    {
                        for (std::size_t j = 0; j < 3; ++j)
                            gram(i, j) += a[i][w] * a[j][w];
                    }
                }
            }

            const Vector3d weights = inverse(gram) * residual;

            bool held_more = false;

            for (std::size_t w = 0; w < 31; ++w)
            {
                if (held[w])
                    continue;

                const double value = start[w] + weights[0] * a[0][w] + weights[1] * a[1][w] + weights[2] * a[2][w];

                if (value < 0.0 || value > 1.0)
                {
                    held[w] = held_more = true;
                    result[w] = value < 0.0 ? 0.0f : 1.0f;
                }
                else result[w] = static_cast<float>(value);
            }

            if (!held_more)
                return result;
        }
    }

    // Smits' reflectance basis sums to about 1.06 in every band of its white, and its
    // colours read back a few percent off: a white reflectance would reflect more than it
    // receives. White is the flat spectrum of 1, which reflects every band fully: no
    // spectrum of bands at most 1 reads back exactly as white, and this one reads back
    // as (0.9974, 1.0010, 0.9982). The other spectra, scaled so that Smits' white
    // averages 1 over the bands, are fitted to read back as their own colours with every
    // band in [0, 1], so that a colour of components in [0, 1] has no band above 1.
    RGBToSpectrumBasis make_rgb_to_spectrum_basis()
    {
        // The spectra after white, in the basis's order.
        const RegularSpectrum31f* smits[BasisSize - 1] =
        {
            &RGBToSpectrumCyanReflectance,
            &RGBToSpectrumMagentaReflectance,
            &RGBToSpectrumYellowReflectance,
            &RGBToSpectrumRedReflectance,
            &RGBToSpectrumGreenReflectance,
            &RGBToSpectrumBlueReflectance
        };

        const Color<double, 3> colors[BasisSize - 1] =
        {
            Color<double, 3>(0.0, 1.0, 1.0),
            Color<double, 3>(1.0, 0.0, 1.0),
            Color<double, 3>(1.0, 1.0, 0.0),
            Color<double, 3>(1.0, 0.0, 0.0),
            Color<double, 3>(0.0, 1.0, 0.0),
            Color<double, 3>(0.0, 0.0, 1.0)
        };

        double white_sum = 0.0;
        for (std::size_t w = 0; w < 31; ++w)
            white_sum += RGBToSpectrumWhiteReflectance[w];
        const double scale = 31.0 / white_sum;

        const Readout readout = make_readout();
        RGBToSpectrumBasis basis;
        basis.m_spectra[0] = RegularSpectrum31f(1.0f);

        for (std::size_t k = 0; k < BasisSize - 1; ++k)
        {
            double start[31];
            for (std::size_t w = 0; w < 31; ++w)
                start[w] = (*smits[k])[w] * scale;

            basis.m_spectra[k + 1] = fit_to_color(readout, start, colors[k]);
        }

        return basis;
    }

    // Built after the standard lighting conditions, defined above in this file.
    const RGBToSpectrumBasis g_rgb_to_spectrum_basis = make_rgb_to_spectrum_basis();
}

void linear_rgb_to_spectrum(const Color3f& linear_rgb, RegularSpectrum31f& spectrum)
{
    const RegularSpectrum31f* s = g_rgb_to_spectrum_basis.m_spectra;
    impl::linear_rgb_to_spectrum(linear_rgb, s[0], s[1], s[2], s[3], s[4], s[5], s[6], spectrum);
}

}   // namespace renderer
