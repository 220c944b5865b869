#pragma once

// bcd headers.
#include "bcd/deepimage.h"
#include "bcd/idenoiser.h"

// Standard headers.
#include <string>
#include <vector>

namespace bcdtestutils
{

// Callbacks that record what a denoiser reports.
class RecordingCallbacks
  : public bcd::ICallbacks
{
  public:
    mutable std::vector<std::string>    m_errors;
    mutable std::vector<std::string>    m_infos;
    mutable std::vector<float>          m_progress;
    bool                                m_aborted = false;

    void progress(const float progress) const override  { m_progress.push_back(progress); }
    bool isAborted() const override                     { return m_aborted; }
    void logInfo(const char* message) const override    { m_infos.push_back(message); }
    void logWarning(const char* message) const override { m_infos.push_back(message); }
    void logError(const char* message) const override   { m_errors.push_back(message); }
    void logDebug(const char* message) const override   { m_infos.push_back(message); }
};

// The four denoiser inputs of a frame whose pixels each took a number of samples.
struct Inputs
{
    bcd::DeepImage<float> m_color;
    bcd::DeepImage<float> m_sampleCount;
    bcd::DeepImage<float> m_histogram;
    bcd::DeepImage<float> m_covariance;

    bcd::DenoiserInputs get() const;
};

// Inputs of a w x h frame with n samples per pixel of value(row, column) plus a uniform noise
// of the given amplitude on each channel (fixed seed), binned into 20 bins per channel over
// [0, 2); also gives the noise-free image.
Inputs make_noisy_inputs(
    int                     width,
    int                     height,
    int                     samplesPerPixel,
    float                   noiseAmplitude,
    float                   (*value)(int row, int column),
    bcd::DeepImage<float>*  reference = nullptr);

float rms_difference(const bcd::DeepImage<float>& lhs, const bcd::DeepImage<float>& rhs);

}   // namespace bcdtestutils
