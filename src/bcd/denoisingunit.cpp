// Interface header.
#include "denoisingunit.h"

// Standard headers.
#include <algorithm>
#include <cmath>
#include <limits>

namespace bcd
{

// Gathers the patches that resemble a given one, estimates their colours without the noise and
// adds the results to the denoiser's shared sum and count images. For each centre the selection
// fills m_similarPatchCenters, and its size decides between a plain average and the two-step
// estimate. The steps hand data on through member matrices, sized here for the largest possible
// selection, so they must run in order, and only the first m_similarPatchCount columns are
// current. The unit refers to the denoiser's images, which must outlive it, but copies the width,
// height and settings.
DenoisingUnit::DenoisingUnit(Denoiser& denoiser)
  : m_denoiser(denoiser)
  , m_width(denoiser.m_width)
  , m_height(denoiser.m_height)
  , m_patchDistanceThreshold(denoiser.m_settings.m_patchDistanceThreshold)
  , m_patchRadius(denoiser.m_settings.m_patchRadius)
  , m_searchWindowRadius(denoiser.m_settings.m_searchWindowRadius)
  , m_minEigenvalue(denoiser.m_settings.m_minEigenvalue)
  , m_skipProbability(denoiser.m_settings.m_markedPixelSkipProbability)
  , m_patchPixelCount((2 * m_patchRadius + 1) * (2 * m_patchRadius + 1))
  , m_maxSimilarPatchCount((2 * m_searchWindowRadius + 1) * (2 * m_searchWindowRadius + 1))
  , m_patchDimension(3 * m_patchPixelCount)
  , m_colorImage(*denoiser.m_inputs.m_colorImage)
  , m_sampleCountImage(*denoiser.m_inputs.m_sampleCountImage)
  , m_histogramImage(*denoiser.m_inputs.m_histogramImage)
  , m_pixelCovarianceImage(denoiser.m_pixelCovarianceImage)
  , m_summedColorImage(denoiser.m_summedColorImage)
  , m_estimateCountImage(denoiser.m_estimateCountImage)
  , m_denoisedCenterMarks(denoiser.m_denoisedCenterMarks)
  , m_histogramValueCount(
        m_histogramImage.depth() % 3 == 0 ? m_histogramImage.depth() : m_histogramImage.depth() - 1)
  , m_mainPatchCenter{ 0, 0 }
  , m_similarPatchCenters(m_maxSimilarPatchCount)
  , m_similarPatchCount(0)
  , m_similarPatchCountInverse(0.0f)
  , m_colorPatches(m_patchDimension, m_maxSimilarPatchCount)
  , m_centeredColorPatches(m_patchDimension, m_maxSimilarPatchCount)
  , m_denoisedColorPatches(m_patchDimension, m_maxSimilarPatchCount)
  , m_colorPatchesMean(m_patchDimension)
  , m_colorCovMatrix(m_patchDimension, m_patchDimension)
  , m_clampedCovMatrix(m_patchDimension, m_patchDimension)
  , m_inverseCovMatrix(m_patchDimension, m_patchDimension)
  , m_tmpMatrix(m_patchDimension, m_maxSimilarPatchCount)
  , m_eigenSolver(static_cast<Eigen::Index>(m_patchDimension))
{
    m_noiseCovPatchesMean.m_blocks.resize(m_patchPixelCount);
    m_tmpNoiseCovPatch.m_blocks.resize(m_patchPixelCount);
}

// minstd_rand turns a seed of 0 into 1, so without the + 1 blocks 0 and 1 would draw the same
// sequence.
void DenoisingUnit::beginBlock(const std::size_t blockIndex)
{
    m_skipRandom.seed(static_cast<std::uint_fast32_t>(blockIndex + 1));
}

void DenoisingUnit::denoisePatchAndSimilarPatches(const PixelPosition& mainPatchCenter)
{
    m_mainPatchCenter = mainPatchCenter;

    if (m_skipProbability != 0.0f &&
        m_denoisedCenterMarks.isSet(mainPatchCenter.m_row, mainPatchCenter.m_column))
    {
        if (m_skipProbability == 1.0f)
            return;

        // Uniform on [0, 2^31 - 1].
        const std::uint32_t draw = static_cast<std::uint32_t>(m_skipRandom()) & 0x7FFFFFFFu;
        // A probability of 0.25 gives a limit of 536870912, so about a quarter of the marked
        // centres are skipped. Draws are taken for marked centres only, and a mark seen here comes
        // from this block or a finished phase, so the sequence does not depend on thread timing.
        if (draw < static_cast<std::uint32_t>(m_skipProbability * 2147483648.0f))
            return;
    }

    selectSimilarPatches();

    // The covariance of n patches has a rank of n - 1 at most. A patch radius of 1 gives 27 values
    // per patch, so 28 patches are the fewest that can reach full rank.
    if (m_similarPatchCount < m_patchDimension + 1)
    {
        // Too few patches for a covariance estimate.
        denoiseOnlyMainPatch();
        return;
    }

    denoiseSelectedPatches();
}

// Candidates are limited to centres whose whole patch lies in the image: with r = 1 and s = 6, a
// main centre at row 3 searches rows 1 to 9. The window never holds more than
// m_maxSimilarPatchCount centres, so the array cannot overflow.
void DenoisingUnit::selectSimilarPatches()
{
    const int r = m_patchRadius;
    const int s = m_searchWindowRadius;
    const int rowMin = std::max(m_mainPatchCenter.m_row - s, r);
    const int rowMax = std::min(m_height - 1 - r, m_mainPatchCenter.m_row + s);
    const int columnMin = std::max(m_mainPatchCenter.m_column - s, r);
    const int columnMax = std::min(m_width - 1 - r, m_mainPatchCenter.m_column + s);

    m_similarPatchCount = 0;
    for (int row = rowMin; row <= rowMax; ++row)
    {
        for (int column = columnMin; column <= columnMax; ++column)
        {
            const PixelPosition candidate{ row, column };

            // A NaN distance is never accepted.
            if (histogramPatchDistance(m_mainPatchCenter, candidate) <= m_patchDistanceThreshold)
                m_similarPatchCenters[m_similarPatchCount++] = candidate;
        }
    }

    // Infinite when nothing was selected, but it is read only by the full estimate, which needs at
    // least m_patchDimension + 1 patches.
    m_similarPatchCountInverse = 1.0f / static_cast<float>(m_similarPatchCount);
}

// Chi-square distance of two histograms, summed over the bins. Each side is scaled by the other
// pixel's sample count, so 8 of 16 samples and 4 of 8 count as equal: 8 * 8 - 4 * 16 = 0. With 6
// and 2 out of 16 samples each, d is 64 and the bin adds 4096 / (8 * 256) = 2.
float DenoisingUnit::pixelSummedHistogramDistance(
    int&                    countedValues,
    const PixelPosition&    pixel1,
    const PixelPosition&    pixel2) const
{
    const float n1 = m_sampleCountImage.get(pixel1.m_row, pixel1.m_column, 0);
    const float n2 = m_sampleCountImage.get(pixel2.m_row, pixel2.m_column, 0);
    const float* h1 = m_histogramImage.pixel(pixel1.m_row, pixel1.m_column);
    const float* h2 = m_histogramImage.pixel(pixel2.m_row, pixel2.m_column);

    float sum = 0.0f;
    countedValues = 0;
    for (std::size_t b = 0; b < m_histogramValueCount; ++b)
    {
        // The negated test below also lets a NaN sum through, so it turns the whole distance into
        // NaN and the candidate is rejected.
        const float h = h1[b] + h2[b];

        // Bins holding about one sample or less carry no information.
        if (!(h <= 1.0f))
        {
            const float d = h1[b] * n2 - h2[b] * n1;
            sum += d * d / (h * n1 * n2);
            ++countedValues;
        }
    }

    return sum;
}

float DenoisingUnit::histogramPatchDistance(const PixelPosition& center1, const PixelPosition& center2) const
{
    const int r = m_patchRadius;

    float sum = 0.0f;
    int counted = 0;
    for (int dy = -r; dy <= r; ++dy)
    {
        for (int dx = -r; dx <= r; ++dx)
        {
            int pixelCounted;
            sum += pixelSummedHistogramDistance(
                pixelCounted,
                PixelPosition{ center1.m_row + dy, center1.m_column + dx },
                PixelPosition{ center2.m_row + dy, center2.m_column + dx });
            counted += pixelCounted;
        }
    }

    // Without a counted bin there is no evidence of likeness, so the pair gets the largest float.
    // This applies to the main patch against itself too, so a selection can be empty.
    return counted == 0 ? std::numeric_limits<float>::max() : sum / counted;
}

// Adds the average of the selected patches to the main patch alone, and leaves its centre
// unmarked.
void DenoisingUnit::denoiseOnlyMainPatch()
{
    pickColorPatchesFromColorImage(m_colorPatches);
    empiricalMean(m_colorPatchesMean, m_colorPatches, m_similarPatchCount);

    const int r = m_patchRadius;
    std::size_t k = 0;
    for (int dy = -r; dy <= r; ++dy)
    {
        for (int dx = -r; dx <= r; ++dx, ++k)
        {
            const int row = m_mainPatchCenter.m_row + dy;
            const int column = m_mainPatchCenter.m_column + dx;
            float* summed = m_summedColorImage.pixel(row, column);
            for (int c = 0; c < 3; ++c)
                summed[c] += m_colorPatchesMean[3 * k + c];
            m_estimateCountImage.get(row, column, 0) += 1;
        }
    }
}

void DenoisingUnit::denoiseSelectedPatches()
{
    computeNoiseCovPatchesMean();
    denoiseSelectedPatchesStep1();
    denoiseSelectedPatchesStep2();
    aggregateOutputPatches();
}

// Averages, for each position in the patch, the covariances found there in the selected patches. k
// counts positions row by row, as in the colour matrices, so block k belongs to matrix rows 3k to
// 3k + 2.
void DenoisingUnit::computeNoiseCovPatchesMean()
{
    for (SymmetricMatrix3x3& block : m_noiseCovPatchesMean.m_blocks)
        block *= 0.0f;

    const int r = m_patchRadius;
    for (std::size_t i = 0; i < m_similarPatchCount; ++i)
    {
        const PixelPosition& center = m_similarPatchCenters[i];
        std::size_t k = 0;
        for (int dy = -r; dy <= r; ++dy)
        {
            for (int dx = -r; dx <= r; ++dx, ++k)
                m_tmpNoiseCovPatch.m_blocks[k].copyFrom(m_pixelCovarianceImage.pixel(center.m_row + dy, center.m_column + dx));
        }
        m_noiseCovPatchesMean += m_tmpNoiseCovPatch;
    }

    m_noiseCovPatchesMean *= m_similarPatchCountInverse;
}

// The measured covariance holds signal plus noise. The noise is subtracted to leave the signal,
// negative eigenvalues that this can produce are set to 0, and the noise is added back before the
// inversion. Clamping has to come between the two, while the matrix stands for the signal alone.
void DenoisingUnit::denoiseSelectedPatchesStep1()
{
    const std::size_t n = m_similarPatchCount;

    pickColorPatchesFromColorImage(m_colorPatches);
    empiricalMean(m_colorPatchesMean, m_colorPatches, n);
    centerPointCloud(m_centeredColorPatches, m_colorPatchesMean, m_colorPatches, n);
    empiricalCovarianceMatrix(m_colorCovMatrix, m_centeredColorPatches, n);
    substractCovMatPatchFromMatrix(m_colorCovMatrix, m_noiseCovPatchesMean);
    clampNegativeEigenValues(m_clampedCovMatrix, m_colorCovMatrix);
    addCovMatPatchToMatrix(m_clampedCovMatrix, m_noiseCovPatchesMean);
    inverseSymmetricMatrix(m_inverseCovMatrix, m_clampedCovMatrix);
    finalDenoisingMatrixMultiplication(
        m_denoisedColorPatches, m_colorPatches, m_noiseCovPatchesMean, m_inverseCovMatrix, m_centeredColorPatches);
}

// The covariance now comes from denoised patches, so it stands for the signal directly: no noise
// is subtracted and no clamping is needed before the noise is added.
void DenoisingUnit::denoiseSelectedPatchesStep2()
{
    const std::size_t n = m_similarPatchCount;

    // The step-1 estimates are the prior.
    empiricalMean(m_colorPatchesMean, m_denoisedColorPatches, n);
    centerPointCloud(m_centeredColorPatches, m_colorPatchesMean, m_denoisedColorPatches, n);
    empiricalCovarianceMatrix(m_colorCovMatrix, m_centeredColorPatches, n);
    addCovMatPatchToMatrix(m_colorCovMatrix, m_noiseCovPatchesMean);
    inverseSymmetricMatrix(m_inverseCovMatrix, m_colorCovMatrix);

    // The raw colours kept from step 1 are denoised again, not the estimates, but they are now
    // centred on the mean of the estimates.
    centerPointCloud(m_centeredColorPatches, m_colorPatchesMean, m_colorPatches, n);
    finalDenoisingMatrixMultiplication(
        m_denoisedColorPatches, m_colorPatches, m_noiseCovPatchesMean, m_inverseCovMatrix, m_centeredColorPatches);
}

// Every selected patch gets its own estimate, so a pixel under several overlapping patches
// receives several. Plain additions are enough, because no other worker touches these pixels
// during the phase.
void DenoisingUnit::aggregateOutputPatches()
{
    const int r = m_patchRadius;
    for (std::size_t i = 0; i < m_similarPatchCount; ++i)
    {
        const PixelPosition& center = m_similarPatchCenters[i];
        std::size_t k = 0;
        for (int dy = -r; dy <= r; ++dy)
        {
            for (int dx = -r; dx <= r; ++dx, ++k)
            {
                const int row = center.m_row + dy;
                const int column = center.m_column + dx;
                float* summed = m_summedColorImage.pixel(row, column);
                for (int c = 0; c < 3; ++c)
                    summed[c] += m_denoisedColorPatches(3 * k + c, i);
                m_estimateCountImage.get(row, column, 0) += 1;
            }
        }
        m_denoisedCenterMarks.set(center.m_row, center.m_column);
    }
}

void DenoisingUnit::pickColorPatchesFromColorImage(Matrix& patches) const
{
    const int r = m_patchRadius;
    for (std::size_t i = 0; i < m_similarPatchCount; ++i)
    {
        const PixelPosition& center = m_similarPatchCenters[i];
        std::size_t k = 0;
        for (int dy = -r; dy <= r; ++dy)
        {
            for (int dx = -r; dx <= r; ++dx, ++k)
            {
                const float* color = m_colorImage.pixel(center.m_row + dy, center.m_column + dx);
                for (int c = 0; c < 3; ++c)
                    patches(3 * k + c, i) = color[c];
            }
        }
    }
}

void DenoisingUnit::empiricalMean(Vector& mean, const Matrix& patches, const std::size_t count) const
{
    mean = patches.leftCols(count).rowwise().sum() * (1.0 / static_cast<double>(count));
}

void DenoisingUnit::centerPointCloud(
    Matrix&             centered,
    const Vector&       mean,
    const Matrix&       patches,
    const std::size_t   count) const
{
    centered.leftCols(count) = patches.leftCols(count).colwise() - mean;
}

void DenoisingUnit::empiricalCovarianceMatrix(Matrix& matrix, const Matrix& centered, const std::size_t count) const
{
    matrix.noalias() = centered.leftCols(count) * centered.leftCols(count).transpose();
    // Dividing by count - 1 makes up for the mean being taken from the same patches. The full
    // estimate runs with more patches than m_patchDimension, so the divisor is above 0.
    matrix *= 1.0 / static_cast<double>(count - 1);
}

// For k = 1 the block starts at row and column 3, and b[3] goes to (4, 5) and (5, 4). Both halves
// are written to keep the matrix symmetric. Entries that link different pixels stay unchanged,
// which treats the noise of separate pixels as independent.
void DenoisingUnit::addCovMatPatch(Matrix& matrix, const Block3x3DiagonalSymmetricMatrix& blocks, const float sign) const
{
    for (std::size_t k = 0; k < m_patchPixelCount; ++k)
    {
        const float* b = blocks.m_blocks[k].m_data;
        const Eigen::Index o = static_cast<Eigen::Index>(3 * k);
        matrix(o + 0, o + 0) += sign * b[0];
        matrix(o + 1, o + 1) += sign * b[1];
        matrix(o + 2, o + 2) += sign * b[2];
        matrix(o + 1, o + 2) += sign * b[3];
        matrix(o + 2, o + 1) += sign * b[3];
        matrix(o + 0, o + 2) += sign * b[4];
        matrix(o + 2, o + 0) += sign * b[4];
        matrix(o + 0, o + 1) += sign * b[5];
        matrix(o + 1, o + 0) += sign * b[5];
    }
}

void DenoisingUnit::substractCovMatPatchFromMatrix(Matrix& matrix, const Block3x3DiagonalSymmetricMatrix& blocks) const
{
    addCovMatPatch(matrix, blocks, -1.0f);
}

void DenoisingUnit::addCovMatPatchToMatrix(Matrix& matrix, const Block3x3DiagonalSymmetricMatrix& blocks) const
{
    addCovMatPatch(matrix, blocks, 1.0f);
}

// Applies each 3x3 block to its own three values: with 9 patch pixels a column takes 81 products,
// where a full 27 x 27 matrix would take 729.
void DenoisingUnit::multiplyCovMatPatchByVector(
    Matrix&                                 out,
    const Block3x3DiagonalSymmetricMatrix&  blocks,
    const Matrix&                           vectors) const
{
    for (std::size_t i = 0; i < m_similarPatchCount; ++i)
    {
        for (std::size_t k = 0; k < m_patchPixelCount; ++k)
        {
            const float* b = blocks.m_blocks[k].m_data;
            const double x = vectors(3 * k + 0, i);
            const double y = vectors(3 * k + 1, i);
            const double z = vectors(3 * k + 2, i);
            out(3 * k + 0, i) = b[0] * x + b[5] * y + b[4] * z;
            out(3 * k + 1, i) = b[5] * x + b[1] * y + b[3] * z;
            out(3 * k + 2, i) = b[4] * x + b[3] * y + b[2] * z;
        }
    }
}

void DenoisingUnit::clampNegativeEigenValues(Matrix& out, const Matrix& in)
{
    m_eigenSolver.compute(in);
    Vector eigenvalues = m_eigenSolver.eigenvalues();
    for (Eigen::Index j = 0; j < eigenvalues.size(); ++j)
        eigenvalues[j] = eigenvalues[j] > 0.0 ? eigenvalues[j] : 0.0;   // NaN counts as 0
    const Matrix& v = m_eigenSolver.eigenvectors();
    out.noalias() = v * eigenvalues.asDiagonal() * v.transpose();
}

// The lower bound keeps nearly singular directions from dominating: with a minimum of 0.01, an
// eigenvalue of 0.001 gives 100 and not 1000. The solver is shared with
// clampNegativeEigenValues(), so each call replaces the previous decomposition.
void DenoisingUnit::inverseSymmetricMatrix(Matrix& out, const Matrix& in)
{
    m_eigenSolver.compute(in);
    Vector inverses = m_eigenSolver.eigenvalues();
    for (Eigen::Index j = 0; j < inverses.size(); ++j)
        inverses[j] = 1.0 / (inverses[j] > m_minEigenvalue ? inverses[j] : static_cast<double>(m_minEigenvalue));   // NaN becomes epsilon
    const Matrix& v = m_eigenSolver.eigenvectors();
    out.noalias() = v * inverses.asDiagonal() * v.transpose();
}

// Pulls each colour towards the mean by the noise's share of the variance. In one dimension, with
// signal variance 3, noise 1, mean 6 and colour 10, M is 4 and the result is 10 - 1 * (10 - 6) / 4
// = 9. outPatches must not be the same matrix as colorPatches, which is still read after
// outPatches has been written.
void DenoisingUnit::finalDenoisingMatrixMultiplication(
    Matrix&                                 outPatches,
    const Matrix&                           colorPatches,
    const Block3x3DiagonalSymmetricMatrix&  blocks,
    const Matrix&                           inverse,
    const Matrix&                           centeredPatches)
{
    const std::size_t n = m_similarPatchCount;

    // Q_i = P_i - N (M^-1 C_i), N applied block by block.
    m_tmpMatrix.leftCols(n).noalias() = inverse * centeredPatches.leftCols(n);
    // outPatches first holds the correction alone; the next statement turns it into the estimate.
    multiplyCovMatPatchByVector(outPatches, blocks, m_tmpMatrix);
    outPatches.leftCols(n) = colorPatches.leftCols(n) - outPatches.leftCols(n);
}

}   // namespace bcd
