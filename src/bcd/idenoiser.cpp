// Interface header.
#include "idenoiser.h"

// Standard headers.
#include <cmath>
#include <string>

namespace bcd
{

//
// DenoiserInputs class implementation.
//

namespace
{
    // Infinity would pass the comparison alone, so it needs the isfinite test; NaN fails both
    // tests. Minus zero compares equal to zero and is accepted.
    bool is_finite_non_negative(const float value)
    {
        return std::isfinite(value) && value >= 0.0f;
    }
}

// Counts values rather than pixels: a colour with NaN in two channels adds 2. The sample count
// image gives the loop bounds and nothing is checked for null here, so all four images must be set
// and share one width and height, which inputsOutputsAreOk() verifies.
void DenoiserInputs::checkImages(
    std::uint64_t&  invalidColorValueCount,
    std::uint64_t&  invalidSampleCountValueCount,
    std::uint64_t&  invalidHistogramValueCount,
    std::uint64_t&  invalidCovarianceValueCount) const
{
    invalidColorValueCount = 0;
    invalidSampleCountValueCount = 0;
    invalidHistogramValueCount = 0;
    invalidCovarianceValueCount = 0;

    const int histogramValueCount = m_histogramImage->depth() - 1;

    for (int row = 0; row < m_sampleCountImage->height(); ++row)
    {
        for (int column = 0; column < m_sampleCountImage->width(); ++column)
        {
            const float n = m_sampleCountImage->get(row, column, 0);
            if (!std::isfinite(n))
                ++invalidSampleCountValueCount;
            // Comparisons with NaN are false, so NaN is counted by the test above and not again
            // here. A finite count such as 0.5 or 0 is caught only here.
            if (n < 1.0f)
                ++invalidSampleCountValueCount;

            const float* histogram = m_histogramImage->pixel(row, column);
            for (int i = 0; i < histogramValueCount; ++i)
            {
                if (!is_finite_non_negative(histogram[i]))
                    ++invalidHistogramValueCount;
            }

            const float* color = m_colorImage->pixel(row, column);
            for (int i = 0; i < 3; ++i)
            {
                if (!is_finite_non_negative(color[i]))
                    ++invalidColorValueCount;
            }

            const float* covariance = m_covarianceImage->pixel(row, column);
            // The first three channels are variances, which cannot be negative.
            for (int i = 0; i < 3; ++i)
            {
                if (!is_finite_non_negative(covariance[i]))
                    ++invalidCovarianceValueCount;
            }
            // The last three are covariances between two different channels. They are negative
            // when one channel tends to fall as the other rises, so only finiteness is required.
            for (int i = 3; i < 6; ++i)
            {
                if (!std::isfinite(covariance[i]))
                    ++invalidCovarianceValueCount;
            }
        }
    }
}


//
// ICallbacks class implementation.
//

ICallbacks::LogHelper::LogHelper(std::stringstream& stream, std::function<void(const char*)> log)
  : m_stream(stream)
  , m_log(std::move(log))
{
    // The stream belongs to the ICallbacks object and is shared by its helpers, so text left by
    // the previous message has to go. For the same reason two helpers of one object must not be
    // alive together: creating the second erases what the first has collected.
    m_stream.str(std::string());
    // str() replaces the text but leaves the error flags, and a stream with a failed state would
    // ignore everything written to it.
    m_stream.clear();
}

ICallbacks::LogHelper::~LogHelper()
{
    try
    {
        // A copy, so the text stays intact even if the log target starts another message on the
        // same callbacks object and resets the stream.
        const std::string text = m_stream.str();
        if (!text.empty())
            m_log(text.c_str());
    }
    catch (...)
    {
        // A failing log target must not end the program from a destructor.
    }
}

// The helper is constructed directly in the caller's storage, which is why it can be returned
// although it cannot be copied. It holds a reference to m_stream and the lambda holds this, so it
// must not outlive the callbacks object.
ICallbacks::LogHelper ICallbacks::info() const
{
    return LogHelper(m_stream, [this](const char* text) { logInfo(text); });
}

ICallbacks::LogHelper ICallbacks::warning() const
{
    return LogHelper(m_stream, [this](const char* text) { logWarning(text); });
}

ICallbacks::LogHelper ICallbacks::error() const
{
    return LogHelper(m_stream, [this](const char* text) { logError(text); });
}

ICallbacks::LogHelper ICallbacks::debug() const
{
    return LogHelper(m_stream, [this](const char* text) { logDebug(text); });
}


//
// IDenoiser class implementation.
//

void IDenoiser::setInputs(const DenoiserInputs& inputs)
{
    // Copies the four pointers, not the pixels.
    m_inputs = inputs;
}

// Checks the input images in three stages: null, empty, then size. Each stage relies on the one
// before, so a stage with failures ends the check, but only after all its images have been looked
// at.
bool IDenoiser::inputsOutputsAreOk() const
{
    // Streams all its arguments into one helper, whose destruction at the end of the block sends
    // them as a single error message. Without callbacks the problem goes unreported, but the
    // result is still false.
    const auto report = [this](const auto&... values)
    {
        if (m_callbacks != nullptr)
        {
            ICallbacks::LogHelper helper = m_callbacks->error();
            (helper << ... << values);
        }
    };

    bool failed = false;

    // Null images.
    if (m_inputs.m_colorImage == nullptr)
    {
        report("Aborting denoising: nullptr for input color image\n");
        failed = true;
    }
    if (m_inputs.m_sampleCountImage == nullptr)
    {
        report("Aborting denoising: nullptr for input number of samples image\n");
        failed = true;
    }
    if (m_inputs.m_histogramImage == nullptr)
    {
        report("Aborting denoising: nullptr for input histogram image\n");
        failed = true;
    }
    if (m_inputs.m_covarianceImage == nullptr)
    {
        report("Aborting denoising: nullptr for input covariance image\n");
        return false;
    }
    // The checks below dereference all four pointers, so none may be null from here on.
    if (failed)
        return false;

    // Empty images.
    if (m_inputs.m_colorImage->isEmpty())
    {
        report("Aborting denoising: input color image is empty\n");
        failed = true;
    }
    if (m_inputs.m_sampleCountImage->isEmpty())
    {
        report("Aborting denoising: input number of samples image is empty\n");
        failed = true;
    }
    if (m_inputs.m_histogramImage->isEmpty())
    {
        report("Aborting denoising: input histogram image is empty\n");
        failed = true;
    }
    if (m_inputs.m_covarianceImage->isEmpty())
    {
        report("Aborting denoising: input covariance image is empty\n");
        return false;
    }
    if (failed)
        return false;

    // Sizes against the colour image's.
    const int width = m_inputs.m_colorImage->width();
    const int height = m_inputs.m_colorImage->height();
    const auto differs = [width, height](const DeepImage<float>& image)
    {
        return image.width() != width || image.height() != height;
    };
    const auto report_size = [&](const char* name, const DeepImage<float>& image)
    {
        report(
            "Aborting denoising: input ", name, " image is ",
            image.width(), "x", image.height(),
            " but input color image is ", width, "x", height, "\n");
    };

    if (differs(*m_inputs.m_sampleCountImage))
    {
        report_size("number of samples", *m_inputs.m_sampleCountImage);
        failed = true;
    }
    if (differs(*m_inputs.m_histogramImage))
    {
        report_size("histogram", *m_inputs.m_histogramImage);
        failed = true;
    }
    // Accepts depths of the form 3B and 3B + 1: 60 and 61 pass, 62 does not.
    if (m_inputs.m_histogramImage->depth() % 3 == 2)
    {
        report_size("histogram", *m_inputs.m_histogramImage);
        failed = true;
    }
    if (differs(*m_inputs.m_covarianceImage))
    {
        report_size("covariance", *m_inputs.m_covarianceImage);
        return false;
    }

    return !failed;
}

}   // namespace bcd
