#pragma once

// bcd headers.
#include "bcd/deepimage.h"

// Standard headers.
#include <cstdint>
#include <functional>
#include <sstream>

//
// The Bayesian collaborative denoiser: removes Monte Carlo noise from a colour image using,
// per pixel, the number of samples, a histogram of the sample colours and the covariance of
// the sample colours. Self-contained: standard library, Eigen and OpenEXR only.
//

namespace bcd
{

// Images the caller owns and keeps alive while the denoiser runs; never changed by it.
struct DenoiserInputs
{
    const DeepImage<float>* m_colorImage = nullptr;         // depth 3: mean sample colour
    const DeepImage<float>* m_sampleCountImage = nullptr;   // depth 1: number of samples
    const DeepImage<float>* m_histogramImage = nullptr;     // depth 3B or 3B + 1
    const DeepImage<float>* m_covarianceImage = nullptr;    // depth 6: RR, GG, BB, GB, RB, RG

    // Counts the invalid values of each image (not finite, negative, or fewer than 1 sample).
    void checkImages(
        std::uint64_t&  invalidColorValueCount,
        std::uint64_t&  invalidSampleCountValueCount,
        std::uint64_t&  invalidHistogramValueCount,
        std::uint64_t&  invalidCovarianceValueCount) const;
};

struct DenoiserSettings
{
    float   m_patchDistanceThreshold = 1.0f;
    int     m_patchRadius = 1;
    int     m_searchWindowRadius = 6;
    float   m_minEigenvalue = 1.0e-8f;
    bool    m_randomPixelOrder = false;
    float   m_markedPixelSkipProbability = 1.0f;
    int     m_threadCount = 0;                      // 0: the hardware thread count, stored back
    bool    m_markInvalidPixels = false;
};

//
// Progress, abort requests and messages of a denoising run. progress() and isAborted() are
// called from a denoiser worker thread; the log operations from the thread that checks the
// inputs. A LogHelper collects one statement's text and hands it on once, at its end.
//

class ICallbacks
{
  public:
    class LogHelper
    {
      public:
        LogHelper(std::stringstream& stream, std::function<void(const char*)> log);
        LogHelper(const LogHelper&) = delete;   // made in place, so it logs exactly once
        LogHelper& operator=(const LogHelper&) = delete;
        ~LogHelper();

        template <typename T>
        LogHelper& operator<<(const T& value)
        {
            m_stream << value;
            return *this;
        }

      private:
        std::stringstream&                  m_stream;
        std::function<void(const char*)>    m_log;
    };

    virtual ~ICallbacks() = default;

    virtual void progress(float progress) const = 0;
    virtual bool isAborted() const = 0;
    virtual void logInfo(const char* message) const = 0;
    virtual void logWarning(const char* message) const = 0;
    virtual void logError(const char* message) const = 0;
    virtual void logDebug(const char* message) const = 0;

    LogHelper info() const;
    LogHelper warning() const;
    LogHelper error() const;
    LogHelper debug() const;

  private:
    mutable std::stringstream m_stream;
};

//
// A denoiser: set its inputs, output image, settings and callbacks, check the inputs with
// inputsOutputsAreOk(), then denoise() once. denoise() returns false when it was aborted.
//

class IDenoiser
{
  public:
    virtual ~IDenoiser() = default;

    virtual bool denoise() = 0;

    virtual void setInputs(const DenoiserInputs& inputs);

    void setOutputImage(DeepImage<float>& outputImage)      { m_outputImage = &outputImage; }
    void setSettings(const DenoiserSettings& settings)      { m_settings = settings; }
    void setCallbacks(const ICallbacks* callbacks)          { m_callbacks = callbacks; }

    const DenoiserSettings& getSettings() const             { return m_settings; }

    // Reports every problem of the input images through the callbacks' error log.
    bool inputsOutputsAreOk() const;

  protected:
    DenoiserSettings    m_settings;
    DenoiserInputs      m_inputs;
    DeepImage<float>*   m_outputImage = nullptr;
    const ICallbacks*   m_callbacks = nullptr;
};

}   // namespace bcd
