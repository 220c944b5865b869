/*
 * Holds reference spectra sampled at 31 wavelengths and converts between such spectra and CIE XYZ
 * or linear RGB. The raw number tables are first turned into spectrum objects, which the rest of
 * the code works with. Going to XYZ takes two steps: a LightingConditions object folds an
 * illuminant and three matching functions into ready weights, and a vectorised sum then applies
 * those weights to a spectrum. Going from RGB to a spectrum passes one of two sets of seven basis
 * spectra, for reflectances or for light, to a shared routine. XYZ reflectances are converted to
 * RGB first and then take the same way.
 */
#include "foundation/image/colorspace.h"

#include <emmintrin.h>

#include <cstddef>

namespace foundation
{

// Returns string literals, so the caller has nothing to free and gets no null pointer, even for a
// value outside the list.
const char* color_space_name(const ColorSpace color_space)
{
    switch (color_space)
    {
      case ColorSpaceLinearRGB: return "linear_rgb";
      case ColorSpaceSRGB: return "srgb";
      case ColorSpaceHSV: return "hsv";
      case ColorSpaceHLS: return "hls";
      case ColorSpaceCIEXYZ: return "ciexyz";
      case ColorSpaceCIExyY: return "ciexyy";
      case ColorSpaceSpectral: return "spectral";
      default: return "";
    }
}

namespace
{

// Reference spectra at 400, 410, ..., 700 nm, typed in from the published tables:
// CIE 15 (daylight components, illuminants D65 and A, the 1931 2-degree and 1964
// 10-degree observers), the 1931 observer with the Judd-Vos (1978) correction as
// tabulated by the Colour & Vision Research Laboratory, and Smits' RGB-to-spectrum
// basis resampled to 31 bands.

constexpr float DaylightS0Amplitudes[31] =
{
    94.8f, 104.8f, 105.9f, 96.8f, 113.9f, 125.6f, 125.5f, 121.3f,
    121.3f, 113.5f, 113.1f, 110.8f, 106.5f, 108.8f, 105.3f, 104.4f,
    100.0f, 96.0f, 95.1f, 89.1f, 90.5f, 90.3f, 88.4f, 84.0f,
    85.1f, 81.9f, 82.6f, 84.9f, 81.3f, 71.9f, 74.3f
};

// In the CIE daylight model this and the next table are weighted and added to the first to give a
// daylight spectrum. They are corrections, not lights, so negative entries are normal. Both are 0
// at 560 nm, where the first holds 100, so any daylight made from them is 100 there.
constexpr float DaylightS1Amplitudes[31] =
{
    43.4f, 46.3f, 43.9f, 37.1f, 36.7f, 35.9f, 32.6f, 27.9f,
    24.3f, 20.1f, 16.2f, 13.2f, 8.6f, 6.1f, 4.2f, 1.9f,
    0.0f, -1.6f, -3.5f, -3.5f, -5.8f, -7.2f, -8.6f, -9.5f,
    -10.9f, -10.7f, -12.0f, -14.0f, -13.6f, -12.0f, -13.3f
};

// The weights of the two corrections follow from the chromaticity of the daylight wanted; the
// order S0, S1, S2 must be kept when combining them.
constexpr float DaylightS2Amplitudes[31] =
{
    -1.1f, -0.5f, -0.7f, -1.2f, -2.6f, -2.9f, -2.8f, -2.6f,
    -2.6f, -1.8f, -1.5f, -1.3f, -1.2f, -1.0f, -0.5f, -0.3f,
    0.0f, 0.2f, 0.5f, 2.1f, 3.2f, 4.1f, 4.7f, 5.1f,
    6.7f, 7.3f, 8.6f, 9.8f, 10.2f, 8.3f, 9.6f
};

// Relative power, scaled to 100 at 560 nm (index 16). The scale has no effect on XYZ results, as
// LightingConditions divides it out again.
constexpr float IlluminantCIED65Tab[31] =
{
    82.7549f, 91.4860f, 93.4318f, 86.6823f, 104.865f, 117.008f, 117.812f, 114.861f,
    115.923f, 108.811f, 109.354f, 107.802f, 104.790f, 107.689f, 104.405f, 104.046f,
    100.000f, 96.3342f, 95.7880f, 88.6856f, 90.0062f, 89.5991f, 87.6987f, 83.2886f,
    83.6992f, 80.0268f, 80.2146f, 82.2778f, 78.2842f, 69.7213f, 71.6091f
};

// Also 100 at 560 nm, but rising steadily from about 15 at 400 nm to 198 at 700 nm: a light much
// stronger in red than in blue.
constexpr float IlluminantCIEATab[31] =
{
    14.7080f, 17.6753f, 20.9950f, 24.6709f, 28.7027f, 33.0859f, 37.8121f, 42.8693f,
    48.2423f, 53.9132f, 59.8611f, 66.0635f, 72.4959f, 79.1326f, 85.9470f, 92.9120f,
    100.000f, 107.184f, 114.436f, 121.731f, 129.043f, 136.346f, 143.618f, 150.836f,
    157.979f, 165.028f, 171.963f, 178.769f, 185.429f, 191.931f, 198.261f
};

// Band i stands for 400 + 10 * i nm in this and the other tables. X has two humps, a small one at
// 440 nm (0.348) and the main one at 600 nm (1.062), so blue light adds to X too.
constexpr float XYZCMFCIE19312DegTabX[31] =
{
    0.014310f, 0.043510f, 0.134380f, 0.283900f, 0.348280f, 0.336200f, 0.290800f, 0.195360f,
    0.095640f, 0.032010f, 0.004900f, 0.009300f, 0.063270f, 0.165500f, 0.290400f, 0.433450f,
    0.594500f, 0.762100f, 0.916300f, 1.026300f, 1.062200f, 1.002600f, 0.854450f, 0.642400f,
    0.447900f, 0.283500f, 0.164900f, 0.087400f, 0.046770f, 0.022700f, 0.011359f
};

// The Y function carries the luminance and peaks near 560 nm. It is also the one that
// LightingConditions normalises with.
constexpr float XYZCMFCIE19312DegTabY[31] =
{
    0.000396f, 0.001210f, 0.004000f, 0.011600f, 0.023000f, 0.038000f, 0.060000f, 0.090980f,
    0.139020f, 0.208020f, 0.323000f, 0.503000f, 0.710000f, 0.862000f, 0.954000f, 0.994950f,
    0.995000f, 0.952000f, 0.870000f, 0.757000f, 0.631000f, 0.503000f, 0.381000f, 0.265000f,
    0.175000f, 0.107000f, 0.061000f, 0.032000f, 0.017000f, 0.008210f, 0.004102f
};

// The entries are 0 from 650 nm on, so those bands add nothing to Z.
constexpr float XYZCMFCIE19312DegTabZ[31] =
{
    0.067850f, 0.207400f, 0.645600f, 1.385600f, 1.747060f, 1.772110f, 1.669200f, 1.287640f,
    0.812950f, 0.465180f, 0.272000f, 0.158200f, 0.078250f, 0.042160f, 0.020300f, 0.008750f,
    0.003900f, 0.002100f, 0.001650f, 0.001100f, 0.000800f, 0.000340f, 0.000190f, 0.000050f,
    0.000020f, 0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f
};

// Follows the same layout as the 1931 tables, so the two observers can replace each other wherever
// three matching functions are expected.
constexpr float XYZCMFCIE1931JuddVos2DegTabX[31] =
{
    0.037981f, 0.099941f, 0.22948f, 0.31095f, 0.33336f, 0.28882f, 0.23276f, 0.17476f,
    0.091944f, 0.031731f, 0.0048491f, 0.0092899f, 0.063791f, 0.16692f, 0.29269f, 0.43635f,
    0.59748f, 0.76425f, 0.91635f, 1.0230f, 1.0550f, 0.99239f, 0.84346f, 0.63289f,
    0.44062f, 0.27862f, 0.16161f, 0.085753f, 0.045834f, 0.022187f, 0.011098f
};

// Equal to the 1931 Y table from 460 nm on; just the six bands below that are larger, such as
// 0.0028 against 0.000396 at 400 nm.
constexpr float XYZCMFCIE1931JuddVos2DegTabY[31] =
{
    0.0028000f, 0.0074000f, 0.017500f, 0.027300f, 0.037900f, 0.046800f, 0.060000f, 0.090980f,
    0.13902f, 0.20802f, 0.32300f, 0.50300f, 0.71000f, 0.86200f, 0.95400f, 0.99495f,
    0.99500f, 0.95200f, 0.87000f, 0.75700f, 0.63100f, 0.50300f, 0.38100f, 0.26500f,
    0.17500f, 0.10700f, 0.061000f, 0.032000f, 0.017000f, 0.0082100f, 0.0041020f
};

// Unlike the 1931 Z table, this one stays above 0 to the last band, though the tail is tiny.
constexpr float XYZCMFCIE1931JuddVos2DegTabZ[31] =
{
    0.17409f, 0.46053f, 1.0658f, 1.4672f, 1.6166f, 1.4717f, 1.2917f, 1.1138f,
    0.75596f, 0.44669f, 0.26437f, 0.15445f, 0.076585f, 0.041366f, 0.020042f, 0.0087823f,
    0.0040493f, 0.0022771f, 0.0018066f, 0.0012348f, 0.00090564f, 0.00042885f, 0.00025598f, 9.7694e-05f,
    5.1165e-05f, 2.4238e-05f, 1.1906e-05f, 5.6006e-06f, 2.7912e-06f, 1.3135e-06f, 6.4767e-07f
};

// The wider field gives different weights, so XYZ values found with this observer must not be
// compared with those of the 2-degree one.
constexpr float XYZCMFCIE196410DegTabX[31] =
{
    0.0191097f, 0.084736f, 0.204492f, 0.314679f, 0.383734f, 0.370702f, 0.302273f, 0.195618f,
    0.080507f, 0.016172f, 0.003816f, 0.037465f, 0.117749f, 0.236491f, 0.376772f, 0.529826f,
    0.705224f, 0.878655f, 1.01416f, 1.11852f, 1.12399f, 1.03048f, 0.856297f, 0.647467f,
    0.431567f, 0.268329f, 0.152568f, 0.0812606f, 0.0408508f, 0.0199413f, 0.00957688f
};

constexpr float XYZCMFCIE196410DegTabY[31] =
{
    0.0020044f, 0.008756f, 0.021391f, 0.038676f, 0.062077f, 0.089456f, 0.128201f, 0.18519f,
    0.253589f, 0.339133f, 0.460777f, 0.606741f, 0.761757f, 0.875211f, 0.961988f, 0.991761f,
    0.99734f, 0.955552f, 0.868934f, 0.777405f, 0.658341f, 0.527963f, 0.398057f, 0.283493f,
    0.179828f, 0.107633f, 0.060281f, 0.0318004f, 0.0159051f, 0.0077488f, 0.00371774f
};

// Z is 0 from 560 nm on for this observer, well before the 2-degree table reaches 0.
constexpr float XYZCMFCIE196410DegTabZ[31] =
{
    0.0860109f, 0.389366f, 0.972542f, 1.55348f, 1.96728f, 1.9948f, 1.74537f, 1.31756f,
    0.772125f, 0.415254f, 0.218502f, 0.112044f, 0.060709f, 0.030451f, 0.013676f, 0.003988f,
    0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f,
    0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f, 0.000000f
};

}   // namespace

// First of seven basis reflectances: white, the secondaries cyan, magenta and yellow, then the
// primaries red, green and blue. White is nearly flat at about 1.06, not 1, so a full-strength
// white reflects slightly more than 1 in every band.
constexpr float RGBToSpectrumWhiteReflectanceTab[31] =
{
    1.061387f, 1.062091f, 1.062237f, 1.062381f, 1.062469f, 1.062411f, 1.062487f, 1.062502f,
    1.062409f, 1.062052f, 1.061349f, 1.061037f, 1.061312f, 1.061379f, 1.06176f, 1.062337f,
    1.062536f, 1.062453f, 1.062512f, 1.062427f, 1.062479f, 1.062553f, 1.062541f, 1.062416f,
    1.062356f, 1.062562f, 1.061957f, 1.060339f, 1.059459f, 1.060084f, 1.060248f
};

// High up to 580 nm and close to 0 from 610 nm. Some of the entries near 0 are slightly negative,
// as in the other coloured bases, so a mixed spectrum can dip below 0.
constexpr float RGBToSpectrumCyanReflectanceTab[31] =
{
    1.013784f, 1.031559f, 1.014911f, 1.025949f, 1.044892f, 1.049293f, 1.044493f, 1.019764f,
    1.046143f, 1.053069f, 1.053699f, 1.053409f, 1.053772f, 1.053003f, 1.052717f, 1.054052f,
    1.055816f, 1.067498f, 0.974937f, 0.557098f, 0.162351f, -0.004918f, -0.001546f, -0.00657f,
    -0.003945f, -0.000951f, 0.008167f, 0.004759f, 0.001682f, 0.015969f, 0.004066f
};

// High at both ends with a gap from 500 to 560 nm, since magenta is no single wavelength but blue
// and red together.
constexpr float RGBToSpectrumMagentaReflectanceTab[31] =
{
    0.98298f, 0.991489f, 1.013132f, 1.018938f, 1.02045f, 1.012822f, 0.997617f, 1.01891f,
    0.996257f, 0.624846f, 0.023716f, 0.000435f, 0.003808f, 0.001347f, -0.006551f, -0.002995f,
    -0.009466f, 0.046101f, 0.307088f, 0.68864f, 0.983592f, 0.971656f, 1.014684f, 1.005811f,
    0.966371f, 0.876699f, 0.898889f, 0.952359f, 0.968253f, 0.969608f, 0.859295f
};

constexpr float RGBToSpectrumYellowReflectanceTab[31] =
{
    -0.005256f, -0.00624f, -0.006453f, -0.005079f, 0.002202f, 0.041046f, 0.126522f, 0.240308f,
    0.38116f, 0.545267f, 0.732706f, 0.899055f, 1.026172f, 1.054259f, 1.051548f, 1.051072f,
    1.051318f, 1.051766f, 1.051519f, 1.051164f, 1.051176f, 1.051657f, 1.051418f, 1.051589f,
    1.051238f, 1.051408f, 1.051198f, 1.051017f, 1.049825f, 1.048018f, 1.048736f
};

// Besides the red part from about 590 nm there is a small rise to 0.12 at the blue end, so a pure
// red reflectance is not quite 0 there.
constexpr float RGBToSpectrumRedReflectanceTab[31] =
{
    0.12337f, 0.118612f, 0.09312f, 0.053243f, 0.007507f, -0.003131f, 0.016717f, 0.006158f,
    0.012482f, -0.006159f, -0.00179f, -0.010045f, -0.004015f, -0.008488f, -0.009905f, -0.005552f,
    0.002525f, -0.018421f, 0.098336f, 0.679751f, 0.998411f, 0.993848f, 1.003718f, 0.993893f,
    0.996498f, 1.007329f, 0.994003f, 0.994352f, 0.999046f, 0.975771f, 0.978881f
};

constexpr float RGBToSpectrumGreenReflectanceTab[31] =
{
    -0.011856f, -0.010107f, -0.011761f, -0.010045f, -0.00757f, -0.011862f, -0.00073f, 0.116436f,
    0.437371f, 0.760744f, 0.95617f, 0.996844f, 1.000443f, 0.999553f, 0.99974f, 0.999719f,
    1.001184f, 0.999628f, 0.903812f, 0.578153f, 0.239696f, 0.013386f, -0.003558f, -0.004351f,
    -0.006185f, -0.008415f, -0.008937f, -0.008493f, -0.00851f, -0.006252f, 0.001272f
};

constexpr float RGBToSpectrumBlueReflectanceTab[31] =
{
    0.994496f, 0.995734f, 0.992298f, 0.996506f, 1.000538f, 1.000383f, 1.002111f, 0.95721f,
    0.764892f, 0.554058f, 0.34392f, 0.161104f, 0.038247f, 0.001238f, -0.001204f, -0.000583f,
    0.000324f, 0.002647f, 0.003114f, -0.000802f, 0.000202f, 0.007214f, 0.023857f, 0.035788f,
    0.047014f, 0.050053f, 0.050377f, 0.046082f, 0.036494f, 0.028174f, 0.018875f
};

// Second set of seven, for light instead of reflectance. White is not flat here: it falls from
// about 1.16 at the blue end to about 0.88 at the red end, so the two sets are not
// interchangeable.
constexpr float RGBToSpectrumWhiteIlluminanceTab[31] =
{
    1.156698f, 1.155758f, 1.155931f, 1.156565f, 1.156822f, 1.156811f, 1.156651f, 1.156388f,
    1.156707f, 1.156509f, 1.156426f, 1.157271f, 1.150024f, 1.137745f, 1.130518f, 1.133846f,
    1.098581f, 1.045236f, 1.03664f, 0.987287f, 0.953973f, 0.925293f, 0.916277f, 0.901951f,
    0.896439f, 0.891381f, 0.884983f, 0.881022f, 0.87851f, 0.876875f, 0.880276f
};

constexpr float RGBToSpectrumCyanIlluminanceTab[31] =
{
    1.133496f, 1.135722f, 1.135677f, 1.135899f, 1.136179f, 1.136363f, 1.13623f, 1.135595f,
    1.136418f, 1.136031f, 1.136028f, 1.135439f, 1.136184f, 1.135807f, 1.135432f, 1.136641f,
    1.135842f, 1.061325f, 0.84332f, 0.565191f, 0.280469f, 0.100495f, -0.004459f, -0.013942f,
    -0.011351f, -0.012158f, -0.008124f, -0.00575f, -0.008846f, -0.008741f, -0.005066f
};

constexpr float RGBToSpectrumMagentaIlluminanceTab[31] =
{
    1.074704f, 1.0766f, 1.078852f, 1.07686f, 1.073222f, 1.072362f, 1.075529f, 1.085388f,
    1.076622f, 0.948043f, 0.577859f, 0.133047f, 0.006134f, -0.004691f, -0.001787f, -0.000471f,
    -0.000761f, -0.004745f, 0.055622f, 0.296176f, 0.54896f, 0.901497f, 1.058057f, 1.089931f,
    1.073832f, 1.034064f, 1.017433f, 1.054028f, 1.048301f, 0.995864f, 1.075629f
};

// Drops from about 1.04 to 0.56 beyond 610 nm, whereas the reflectance yellow stays near 1.05 up
// to 700 nm.
constexpr float RGBToSpectrumYellowIlluminanceTab[31] =
{
    0.000371f, 0.000189f, -0.000055f, -0.000159f, -0.000136f, -0.002447f, -0.000851f, 0.112473f,
    0.54752f, 1.037173f, 1.033988f, 1.036503f, 1.036619f, 1.036492f, 1.03676f, 1.036743f,
    1.036461f, 1.036481f, 1.036714f, 1.036487f, 1.036149f, 1.035322f, 1.014072f, 0.874031f,
    0.764727f, 0.685721f, 0.62598f, 0.597532f, 0.595525f, 0.587864f, 0.562571f
};

constexpr float RGBToSpectrumRedIlluminanceTab[31] =
{
    0.060372f, 0.058076f, 0.049804f, 0.041882f, 0.032383f, 0.016357f, 0.001227f, -0.0006f,
    0.000994f, 0.000352f, -0.000416f, -0.000134f, -0.000109f, -0.000136f, -0.000159f, -0.002088f,
    0.003661f, 0.060596f, 0.200799f, 0.38202f, 0.585726f, 0.75921f, 0.879348f, 0.95304f,
    0.984016f, 0.99743f, 0.992023f, 0.99026f, 0.98862f, 0.976626f, 0.991906f
};

constexpr float RGBToSpectrumGreenIlluminanceTab[31] =
{
    0.010635f, 0.006551f, 0.002472f, 0.001207f, -0.012218f, -0.009396f, 0.005333f, 0.041161f,
    0.39351f, 1.026335f, 1.033528f, 1.032193f, 1.036581f, 1.019782f, 1.025242f, 1.036703f,
    1.03764f, 1.034223f, 1.032591f, 0.866002f, -0.030362f, 0.000527f, 0.006544f, 0.000415f,
    0.017375f, 0.012188f, 0.002288f, 0.001011f, -0.002722f, -0.004106f, 0.015684f
};

constexpr float RGBToSpectrumBlueIlluminanceTab[31] =
{
    1.054973f, 1.053157f, 1.056342f, 1.058145f, 1.058072f, 1.058307f, 1.057469f, 1.056468f,
    1.060424f, 1.031067f, 0.3592f, 0.025142f, -0.008347f, -0.001384f, -0.001313f, -0.0018f,
    -0.000581f, 0.000669f, -0.00174f, -0.001339f, -0.001779f, -0.001401f, 0.00846f, 0.024439f,
    0.071304f, 0.122407f, 0.151016f, 0.152744f, 0.153725f, 0.168626f, 0.168186f
};

// The tables above are constexpr and so ready before these objects are built from them. The
// objects are what the conversions take: the vectorised sum needs aligned storage with room for a
// 32nd value, which a bare table of 31 floats does not offer.
const RegularSpectrum31f DaylightS0(DaylightS0Amplitudes);
const RegularSpectrum31f DaylightS1(DaylightS1Amplitudes);
const RegularSpectrum31f DaylightS2(DaylightS2Amplitudes);
const RegularSpectrum31f IlluminantCIED65(IlluminantCIED65Tab);
const RegularSpectrum31f IlluminantCIEA(IlluminantCIEATab);

// The order X, Y, Z is part of the contract: LightingConditions addresses the functions by index
// and takes entry 1 as Y.
const RegularSpectrum31f XYZCMFCIE19312Deg[3] =
{
    RegularSpectrum31f(XYZCMFCIE19312DegTabX),
    RegularSpectrum31f(XYZCMFCIE19312DegTabY),
    RegularSpectrum31f(XYZCMFCIE19312DegTabZ)
};

const RegularSpectrum31f XYZCMFCIE1931JuddVos2Deg[3] =
{
    RegularSpectrum31f(XYZCMFCIE1931JuddVos2DegTabX),
    RegularSpectrum31f(XYZCMFCIE1931JuddVos2DegTabY),
    RegularSpectrum31f(XYZCMFCIE1931JuddVos2DegTabZ)
};

const RegularSpectrum31f XYZCMFCIE196410Deg[3] =
{
    RegularSpectrum31f(XYZCMFCIE196410DegTabX),
    RegularSpectrum31f(XYZCMFCIE196410DegTabY),
    RegularSpectrum31f(XYZCMFCIE196410DegTabZ)
};

// From here on each pair of lines differs only in the name of the basis. All have the same type,
// so a table given to the wrong object would compile and merely yield wrong colours.
const RegularSpectrum31f RGBToSpectrumWhiteReflectance(RGBToSpectrumWhiteReflectanceTab);
const RegularSpectrum31f RGBToSpectrumCyanReflectance(RGBToSpectrumCyanReflectanceTab);
const RegularSpectrum31f RGBToSpectrumMagentaReflectance(RGBToSpectrumMagentaReflectanceTab);
const RegularSpectrum31f RGBToSpectrumYellowReflectance(RGBToSpectrumYellowReflectanceTab);
const RegularSpectrum31f RGBToSpectrumRedReflectance(RGBToSpectrumRedReflectanceTab);
const RegularSpectrum31f RGBToSpectrumGreenReflectance(RGBToSpectrumGreenReflectanceTab);
const RegularSpectrum31f RGBToSpectrumBlueReflectance(RGBToSpectrumBlueReflectanceTab);
const RegularSpectrum31f RGBToSpectrumWhiteIlluminance(RGBToSpectrumWhiteIlluminanceTab);
const RegularSpectrum31f RGBToSpectrumCyanIlluminance(RGBToSpectrumCyanIlluminanceTab);
const RegularSpectrum31f RGBToSpectrumMagentaIlluminance(RGBToSpectrumMagentaIlluminanceTab);
const RegularSpectrum31f RGBToSpectrumYellowIlluminance(RGBToSpectrumYellowIlluminanceTab);
const RegularSpectrum31f RGBToSpectrumRedIlluminance(RGBToSpectrumRedIlluminanceTab);
const RegularSpectrum31f RGBToSpectrumGreenIlluminance(RGBToSpectrumGreenIlluminanceTab);
const RegularSpectrum31f RGBToSpectrumBlueIlluminance(RGBToSpectrumBlueIlluminanceTab);

// Prepares the weights once, so that converting a spectrum afterwards is a plain weighted sum. The
// array parameter is really a pointer and must lead to three spectra in the order X, Y, Z.
LightingConditions::LightingConditions(
    const RegularSpectrum31f&   illuminant,
    const RegularSpectrum31f    cmf[3])
{
    // The Y that a perfect white, with 1 in every band, would have under this light. Dividing by
    // it gives that white Y = 1 and a flat 0.5 grey Y = 0.5. It also cancels the scale of the
    // illuminant: doubling all its values doubles n as well.
    float n = 0.0f;
    for (std::size_t w = 0; w < 31; ++w)
        n += illuminant[w] * cmf[1][w];

    for (std::size_t w = 0; w < 31; ++w)
    {
        // X, Y and Z of one band sit side by side so that they fill one vector register; the
        // fourth component is 0 and keeps the unused lane at 0.
        m_cmf[w] = Color4f(
            illuminant[w] * cmf[0][w] / n,
            illuminant[w] * cmf[1][w] / n,
            illuminant[w] * cmf[2][w] / n,
            0.0f);
    }

    // Fills the padding entry, so that weights and spectrum both have 32 places and no entry is
    // left unset.
    m_cmf[31] = Color4f(0.0f);
}

Color3f spectrum_to_ciexyz(
    const LightingConditions&       lighting_conditions,
    const RegularSpectrum31f&       spectrum)
{
    // Passes the bare bands on, which relies on the spectrum being stored with 16-byte alignment
    // and a padding value after band 31.
    return spectrum_to_ciexyz(lighting_conditions, &spectrum[0]);
}

namespace
{
    // Lane L of the four floats in s, in all four lanes.
    template <int L>
    __m128 spread_lane(const __m128i s)
    {
        // The selector has four fields of two bits, one per target lane, and 0x55 is 1 in each of
        // them. L * 0x55 thus repeats L: lane 2 gives 0xAA, which is 2 four times. L must be 0 to
        // 3 and known at compile time, hence a template parameter.
        return _mm_castsi128_ps(_mm_shuffle_epi32(s, L * 0x55));
    }
}

// The bands must start on a 16-byte boundary and 32 floats must be readable, although 31 count:
// the loads used here fault on unaligned addresses, and the last one reaches index 31.
Color3f spectrum_to_ciexyz(
    const LightingConditions&       lighting_conditions,
    const float                     bands[])
{
    // X, Y and Z side by side, summed band after band from the first. The bands are
    // loaded four at a time and each spread over a register by an integer shuffle,
    // which needs no copy of its source; the padding band is loaded but not summed,
    // as it may be unset.
    const Color4f* cmf = lighting_conditions.m_cmf;
    __m128 xyz = _mm_setzero_ps();

    const auto add_band = [&xyz, cmf](const std::size_t w, const __m128 band)
    {
        // Loads r, g, b and a of one weight together, so the weights must be 16-byte aligned and
        // their four components contiguous. With the band value in every lane, one product yields
        // its share of X, Y and Z.
        xyz = _mm_add_ps(xyz, _mm_mul_ps(_mm_load_ps(&cmf[w].r), band));
    };

    // Seven rounds cover bands 0 to 27; the remaining three cannot fill a group and are handled
    // after the loop.
    for (std::size_t w = 0; w < 28; w += 4)
    {
        const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(bands + w));
        // The calls stay in ascending order, as floating-point sums depend on it: adding the lanes
        // in another order could change the last bits of the result.
        add_band(w + 0, spread_lane<0>(s));
        add_band(w + 1, spread_lane<1>(s));
        add_band(w + 2, spread_lane<2>(s));
        add_band(w + 3, spread_lane<3>(s));
    }

    // Reads indices 28 to 31 but uses three lanes, so whatever index 31 holds cannot reach the
    // result.
    const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(bands + 28));
    add_band(28, spread_lane<0>(s));
    add_band(29, spread_lane<1>(s));
    add_band(30, spread_lane<2>(s));

    // The store writes four floats to an aligned address, so the array needs the fourth place and
    // the alignment even though three values are returned.
    alignas(16) float result[4];
    _mm_store_ps(result, xyz);
    return Color3f(result[0], result[1], result[2]);
}

// Takes 31 plain floats without any alignment, as they are copied into a spectrum object before
// the vectorised sum sees them. The weights are rebuilt on every call; for many spectra it is
// cheaper to keep one LightingConditions and call spectrum_to_ciexyz directly.
void spectrum_to_ciexyz_standard(const float spectrum[], float ciexyz[3])
{
    // Fixes the light to D65 and the observer to the 1931 2-degree one, so a spectrum of all ones
    // yields the white point of D65 with Y = 1, up to rounding.
    const LightingConditions lighting_conditions(IlluminantCIED65, XYZCMFCIE19312Deg);
    const Color3f xyz = spectrum_to_ciexyz(lighting_conditions, RegularSpectrum31f(spectrum));

    ciexyz[0] = xyz.r;
    ciexyz[1] = xyz.g;
    ciexyz[2] = xyz.b;
}

// For surface colours. The result is not clamped here, so slightly negative bands from the basis
// can remain; callers that need none have to clamp, as ciexyz_reflectance_to_spectrum does.
void linear_rgb_reflectance_to_spectrum(const Color3f& linear_rgb, RegularSpectrum31f& spectrum)
{
    // The seven spectra are matched by position alone: white, cyan, magenta, yellow, red, green,
    // blue. They share one type, so a swapped pair would go unnoticed by the compiler.
    impl::linear_rgb_to_spectrum(
        linear_rgb,
        RGBToSpectrumWhiteReflectance,
        RGBToSpectrumCyanReflectance,
        RGBToSpectrumMagentaReflectance,
        RGBToSpectrumYellowReflectance,
        RGBToSpectrumRedReflectance,
        RGBToSpectrumGreenReflectance,
        RGBToSpectrumBlueReflectance,
        spectrum);
}

// For light sources: the same routine and the same order of arguments as for reflectances, but
// with the basis whose white leans towards blue.
void linear_rgb_illuminance_to_spectrum(const Color3f& linear_rgb, RegularSpectrum31f& spectrum)
{
    impl::linear_rgb_to_spectrum(
        linear_rgb,
        RGBToSpectrumWhiteIlluminance,
        RGBToSpectrumCyanIlluminance,
        RGBToSpectrumMagentaIlluminance,
        RGBToSpectrumYellowIlluminance,
        RGBToSpectrumRedIlluminance,
        RGBToSpectrumGreenIlluminance,
        RGBToSpectrumBlueIlluminance,
        spectrum);
}

void ciexyz_reflectance_to_spectrum(const Color3f& ciexyz, RegularSpectrum31f& spectrum)
{
    // An XYZ colour outside the RGB gamut turns into RGB with a negative component, which is a
    // second source of negative bands besides the basis itself.
    linear_rgb_reflectance_to_spectrum(ciexyz_to_linear_rgb(ciexyz), spectrum);
    // Has to follow the conversion, since the bands do not exist before it. Only the lower end is
    // limited: a band above 1, which the white basis at 1.06 can produce, is kept. Raising bands
    // to 0 also means that converting back need not give exactly the XYZ that came in.
    clamp_low_in_place(spectrum, 0.0f);
}

}   // namespace foundation
