/*
 * Times is_zero() and max_value() on a black and a white spectrum, in RGB and in spectral mode.
 * The fixture sets the mode, builds both spectra under it and restores the former mode when
 * destroyed; results are gathered in its members so that the calls have a use.
 */
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/benchmark.h"

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Utility_DynamicSpectrum31f)
{
    // Switches the calling thread's spectrum mode for as long as the case lives.
    template <DynamicSpectrum31f::Mode Mode>
    struct Fixture
    {
        // Declared first because members are initialized in order of declaration: the mode is
        // switched, and the former one kept, before the two spectra are constructed.
        const DynamicSpectrum31f::Mode  m_saved_mode;
        const DynamicSpectrum31f        m_black;
        const DynamicSpectrum31f        m_white;
        bool                            m_result;
        float                           m_total;

        Fixture()
          : m_saved_mode(DynamicSpectrum31f::set_mode(Mode))
          , m_black(0.0f)
          , m_white(1.0f)
          , m_result(true)
          , m_total(0.0f)
        {
        }

        ~Fixture()
        {
            DynamicSpectrum31f::set_mode(m_saved_mode);
        }
    };

    using RGBFixture = Fixture<DynamicSpectrum31f::RGB>;
    using SpectralFixture = Fixture<DynamicSpectrum31f::Spectral>;

    BENCHMARK_CASE_F(IsZero_Black_RGB, RGBFixture)
    {
        // Black is zero, so the exclusive or flips m_result on each run; with white it leaves the
        // value unchanged.
        m_result ^= is_zero(m_black);
    }

    BENCHMARK_CASE_F(MaxValue_Black_RGB, RGBFixture)
    {
        m_total += max_value(m_black);
    }

    BENCHMARK_CASE_F(IsZero_White_RGB, RGBFixture)
    {
        m_result ^= is_zero(m_white);
    }

    BENCHMARK_CASE_F(MaxValue_White_RGB, RGBFixture)
    {
        m_total += max_value(m_white);
    }

    BENCHMARK_CASE_F(IsZero_Black_Spectral, SpectralFixture)
    {
        m_result ^= is_zero(m_black);
    }

    BENCHMARK_CASE_F(MaxValue_Black_Spectral, SpectralFixture)
    {
        m_total += max_value(m_black);
    }

    BENCHMARK_CASE_F(IsZero_White_Spectral, SpectralFixture)
    {
        m_result ^= is_zero(m_white);
    }

    BENCHMARK_CASE_F(MaxValue_White_Spectral, SpectralFixture)
    {
        m_total += max_value(m_white);
    }
}
