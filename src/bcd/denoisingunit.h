#pragma once

// bcd headers.
#include "bcd/deepimage.h"
#include "bcd/denoiser.h"

// Eigen headers.
#include <Eigen/Dense>

// Standard headers.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace bcd
{

// A 3x3 symmetric matrix: (0,0), (1,1), (2,2), (1,2), (0,2), (0,1), the order of the
// covariance images (RR, GG, BB, GB, RB, RG).
struct SymmetricMatrix3x3
{
    float m_data[6];

    void copyFrom(const float* values)
    {
        for (int i = 0; i < 6; ++i)
            m_data[i] = values[i];
    }

    SymmetricMatrix3x3& operator+=(const SymmetricMatrix3x3& rhs)
    {
        for (int i = 0; i < 6; ++i)
            m_data[i] += rhs.m_data[i];
        return *this;
    }

    SymmetricMatrix3x3& operator*=(const float factor)
    {
        for (float& value : m_data)
            value *= factor;
        return *this;
    }
};

// A block-diagonal 3P x 3P matrix, one symmetric 3x3 block per patch pixel.
struct Block3x3DiagonalSymmetricMatrix
{
    std::vector<SymmetricMatrix3x3> m_blocks;

    Block3x3DiagonalSymmetricMatrix& operator+=(const Block3x3DiagonalSymmetricMatrix& rhs)
    {
        for (std::size_t k = 0; k < m_blocks.size(); ++k)
            m_blocks[k] += rhs.m_blocks[k];
        return *this;
    }

    Block3x3DiagonalSymmetricMatrix& operator*=(const float factor)
    {
        for (SymmetricMatrix3x3& block : m_blocks)
            block *= factor;
        return *this;
    }
};

//
// The per-pixel work of one denoiser worker: selects the patches of the search window whose
// histograms are close to the main patch's, estimates their noise-free colours with a
// two-step Bayesian estimate, and adds the estimates into the denoiser's images. Everything is
// allocated at construction; nothing per pixel. One unit per worker thread.
//

class DenoisingUnit
{
  public:
    explicit DenoisingUnit(Denoiser& denoiser);

    // Restarts the draws that skip marked centres: a block's result depends on it alone.
    void beginBlock(std::size_t blockIndex);

    void denoisePatchAndSimilarPatches(const PixelPosition& mainPatchCenter);

    void selectSimilarPatches();
    void denoiseOnlyMainPatch();
    void denoiseSelectedPatches();
    void computeNoiseCovPatchesMean();
    void denoiseSelectedPatchesStep1();
    void denoiseSelectedPatchesStep2();
    void aggregateOutputPatches();

    float histogramPatchDistance(const PixelPosition& center1, const PixelPosition& center2) const;
    float pixelSummedHistogramDistance(int& countedValues, const PixelPosition& pixel1, const PixelPosition& pixel2) const;

    std::size_t getSimilarPatchCount() const { return m_similarPatchCount; }

  private:
    using Matrix = Eigen::MatrixXd;     // patches are the columns of D x n matrices
    using Vector = Eigen::VectorXd;

    Denoiser&                   m_denoiser;
    int                         m_width;
    int                         m_height;
    float                       m_patchDistanceThreshold;
    int                         m_patchRadius;
    int                         m_searchWindowRadius;
    float                       m_minEigenvalue;
    float                       m_skipProbability;
    std::size_t                 m_patchPixelCount;
    std::size_t                 m_maxSimilarPatchCount;
    std::size_t                 m_patchDimension;

    const DeepImage<float>&     m_colorImage;
    const DeepImage<float>&     m_sampleCountImage;
    const DeepImage<float>&     m_histogramImage;
    const DeepImage<float>&     m_pixelCovarianceImage;
    DeepImage<float>&           m_summedColorImage;
    DeepImage<int>&             m_estimateCountImage;
    BitImage&                   m_denoisedCenterMarks;
    std::size_t                 m_histogramValueCount;

    PixelPosition               m_mainPatchCenter;
    std::vector<PixelPosition>  m_similarPatchCenters;
    std::size_t                 m_similarPatchCount;
    float                       m_similarPatchCountInverse;

    Block3x3DiagonalSymmetricMatrix m_noiseCovPatchesMean;
    Block3x3DiagonalSymmetricMatrix m_tmpNoiseCovPatch;
    Matrix                      m_colorPatches;
    Matrix                      m_centeredColorPatches;
    Matrix                      m_denoisedColorPatches;
    Vector                      m_colorPatchesMean;
    Matrix                      m_colorCovMatrix;
    Matrix                      m_clampedCovMatrix;
    Matrix                      m_inverseCovMatrix;
    Matrix                      m_tmpMatrix;
    Eigen::SelfAdjointEigenSolver<Matrix> m_eigenSolver;

    std::minstd_rand            m_skipRandom;

    // Linear algebra over the n selected patches.
    void pickColorPatchesFromColorImage(Matrix& patches) const;
    void empiricalMean(Vector& mean, const Matrix& patches, std::size_t count) const;
    void centerPointCloud(Matrix& centered, const Vector& mean, const Matrix& patches, std::size_t count) const;
    void empiricalCovarianceMatrix(Matrix& matrix, const Matrix& centered, std::size_t count) const;
    void substractCovMatPatchFromMatrix(Matrix& matrix, const Block3x3DiagonalSymmetricMatrix& blocks) const;
    void addCovMatPatchToMatrix(Matrix& matrix, const Block3x3DiagonalSymmetricMatrix& blocks) const;
    void multiplyCovMatPatchByVector(Matrix& out, const Block3x3DiagonalSymmetricMatrix& blocks, const Matrix& vectors) const;
    void clampNegativeEigenValues(Matrix& out, const Matrix& in);
    void inverseSymmetricMatrix(Matrix& out, const Matrix& in);
    void finalDenoisingMatrixMultiplication(
        Matrix&                                 outPatches,
        const Matrix&                           colorPatches,
        const Block3x3DiagonalSymmetricMatrix&  blocks,
        const Matrix&                           inverse,
        const Matrix&                           centeredPatches);

    void addCovMatPatch(Matrix& matrix, const Block3x3DiagonalSymmetricMatrix& blocks, float sign) const;
};

}   // namespace bcd
