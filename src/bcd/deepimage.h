#pragma once

// Standard headers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bcd
{

//
// An image of width x height pixels of depth channels each, in one contiguous array:
// element (row, column, channel) is at row * width * depth + column * depth + channel.
// Copying copies the data. Not thread-safe; the denoiser's workers only read shared images.
//

template <typename T>
class DeepImage
{
  public:
    DeepImage() = default;

    DeepImage(const int width, const int height, const int depth)
    {
        resize(width, height, depth);
    }

    int width() const   { return m_width; }
    int height() const  { return m_height; }
    int depth() const   { return m_depth; }
    bool isEmpty() const { return m_width == 0 || m_height == 0 || m_depth == 0; }

    // Keeps the leading elements of the array and zero-fills new ones.
    void resize(const int width, const int height, const int depth)
    {
        m_width = width;
        m_height = height;
        m_depth = depth;
        m_rowStride = width * depth;
        m_data.resize(static_cast<std::size_t>(width) * height * depth, T(0));
    }

    void fill(const T value)
    {
        for (T& element : m_data)
            element = value;
    }

    std::size_t index(const int row, const int column, const int channel = 0) const
    {
        return static_cast<std::size_t>(row) * m_rowStride + static_cast<std::size_t>(column) * m_depth + channel;
    }

    const T& get(const int row, const int column, const int channel) const  { return m_data[index(row, column, channel)]; }
    T& get(const int row, const int column, const int channel)              { return m_data[index(row, column, channel)]; }
    void set(const int row, const int column, const int channel, const T value) { m_data[index(row, column, channel)] = value; }

    // The channels of one pixel, next to each other.
    const T* pixel(const int row, const int column) const   { return m_data.data() + index(row, column); }
    T* pixel(const int row, const int column)               { return m_data.data() + index(row, column); }

    std::size_t size() const    { return m_data.size(); }
    const T* data() const       { return m_data.data(); }
    T* data()                   { return m_data.data(); }

  private:
    int             m_width = 0;
    int             m_height = 0;
    int             m_depth = 0;
    int             m_rowStride = 0;
    std::vector<T>  m_data;
};

//
// One bit per pixel, set and read by any number of threads at once (atomic OR on the word
// that holds it); a thread may see a bit set by another one late.
//

class BitImage
{
  public:
    int width() const   { return m_width; }
    int height() const  { return m_height; }

    // Resizes and clears every bit; not to be called while other threads use the image.
    void resize(const int width, const int height)
    {
        m_width = width;
        m_height = height;
        m_wordCount = (static_cast<std::size_t>(width) * height + 31) / 32;
        m_words.reset(new std::atomic<std::uint32_t>[m_wordCount]);
        for (std::size_t i = 0; i < m_wordCount; ++i)
            m_words[i].store(0, std::memory_order_relaxed);
    }

    bool isSet(const int row, const int column) const
    {
        const std::size_t i = static_cast<std::size_t>(row) * m_width + column;
        return (m_words[i / 32].load(std::memory_order_relaxed) & (1u << (i % 32))) != 0;
    }

    void set(const int row, const int column)
    {
        const std::size_t i = static_cast<std::size_t>(row) * m_width + column;
        m_words[i / 32].fetch_or(1u << (i % 32), std::memory_order_relaxed);
    }

  private:
    int                                         m_width = 0;
    int                                         m_height = 0;
    std::size_t                                 m_wordCount = 0;
    std::unique_ptr<std::atomic<std::uint32_t>[]> m_words;
};

}   // namespace bcd
