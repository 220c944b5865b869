#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace foundation { class Image; }
namespace foundation { class Tile; }
namespace renderer { class AOVComponents; }
namespace renderer { class Frame; }
namespace renderer { class PixelContext; }
namespace renderer { class ShadingComponents; }
namespace renderer { class ShadingPoint; }
namespace renderer { class ShadingResult; }

namespace renderer
{

//
// Records one AOV's value, sample by sample, on one rendering thread. The rendering
// chain announces every tile, pixel and sample; the shading engine calls write() once
// per shaded layer of a sample (several times through transparent surfaces, once for
// the environment). Every operation does nothing here, so that an accumulator pays only
// for the events it overrides. An accumulator belongs to one thread.
//

class AOVAccumulator
  : public foundation::NonCopyable
{
  public:
    virtual ~AOVAccumulator();

    // Deletes the accumulator.
    void release();

    virtual void on_tile_begin(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const std::size_t           max_spp);

    virtual void on_tile_end(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y);

    virtual void on_pixel_begin(const foundation::Vector2i& pi);
    virtual void on_pixel_end(const foundation::Vector2i& pi);

    virtual void on_sample_begin(const PixelContext& pixel_context);
    virtual void on_sample_end(const PixelContext& pixel_context);

    // The shading result, not yet premultiplied, is the only argument to change.
    virtual void write(
        const PixelContext&         pixel_context,
        const ShadingPoint&         shading_point,
        const ShadingComponents&    shading_components,
        const AOVComponents&        aov_components,
        ShadingResult&              shading_result);

    // Whether write() reads more of the shading components than the beauty; if no
    // accumulator does, the lighting gathers the beauty alone. False here.
    virtual bool reads_shading_components() const;
};


//
// Base of the accumulators that write straight into a tile of their AOV's own image.
// Between on_tile_begin() and on_tile_end() the tile is known, and so are the pixels
// of the tile that lie in the frame's crop window: samples of other pixels must be
// ignored (is_outside_tile()).
//

class UnfilteredAOVAccumulator
  : public AOVAccumulator
{
  public:
    explicit UnfilteredAOVAccumulator(foundation::Image& image);

    void on_tile_begin(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const std::size_t           max_spp) override;

    void on_tile_end(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y) override;

  protected:
    foundation::Image&      m_image;
    foundation::Tile*       m_tile;
    std::size_t             m_tile_origin_x;
    std::size_t             m_tile_origin_y;
    foundation::AABB2i      m_tile_bbox;        // frame pixels, inclusive; empty when nothing is recorded

    bool is_outside_tile(const foundation::Vector2i& pi) const;

    // The index of frame pixel pi in the current tile; pi must be inside it.
    std::size_t pixel_index(const foundation::Vector2i& pi) const;
};


//
// The accumulators of one rendering thread, at most MaxSize, driven as one: every event
// reaches each of them in insertion order. Owns its accumulators. No allocation per
// event.
//

class AOVAccumulatorContainer
  : public foundation::NonCopyable
{
  public:
    static constexpr std::size_t MaxSize = 16;

    // No accumulator.
    AOVAccumulatorContainer();

    // One accumulator per AOV of the frame, then per internal AOV; those beyond
    // MaxSize are dropped.
    explicit AOVAccumulatorContainer(const Frame& frame);

    ~AOVAccumulatorContainer();

    std::size_t size() const;

    // Whether some accumulator reads more of the shading components than the beauty.
    bool reads_shading_components() const;

    // Takes the accumulator over, or returns false when the container is full, in which
    // case the argument releases it.
    bool insert(foundation::auto_release_ptr<AOVAccumulator> aov_accumulator);

    void on_tile_begin(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const std::size_t           max_spp);

    void on_tile_end(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y);

    void on_pixel_begin(const foundation::Vector2i& pi);
    void on_pixel_end(const foundation::Vector2i& pi);

    void on_sample_begin(const PixelContext& pixel_context);
    void on_sample_end(const PixelContext& pixel_context);

    void write(
        const PixelContext&         pixel_context,
        const ShadingPoint&         shading_point,
        const ShadingComponents&    shading_components,
        const AOVComponents&        aov_components,
        ShadingResult&              shading_result);

  private:
    std::size_t         m_size;
    AOVAccumulator*     m_accumulators[MaxSize];
    bool                m_reads_shading_components;

    void init();
};


//
// UnfilteredAOVAccumulator class implementation.
//

inline bool UnfilteredAOVAccumulator::is_outside_tile(const foundation::Vector2i& pi) const
{
    return
        pi[0] < m_tile_bbox.min[0] || pi[0] > m_tile_bbox.max[0] ||
        pi[1] < m_tile_bbox.min[1] || pi[1] > m_tile_bbox.max[1];
}


//
// AOVAccumulatorContainer class implementation.
//

inline std::size_t AOVAccumulatorContainer::size() const
{
    return m_size;
}

inline bool AOVAccumulatorContainer::reads_shading_components() const
{
    return m_reads_shading_components;
}

inline void AOVAccumulatorContainer::on_pixel_begin(const foundation::Vector2i& pi)
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->on_pixel_begin(pi);
}

inline void AOVAccumulatorContainer::on_pixel_end(const foundation::Vector2i& pi)
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->on_pixel_end(pi);
}

inline void AOVAccumulatorContainer::on_sample_begin(const PixelContext& pixel_context)
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->on_sample_begin(pixel_context);
}

inline void AOVAccumulatorContainer::on_sample_end(const PixelContext& pixel_context)
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->on_sample_end(pixel_context);
}

inline void AOVAccumulatorContainer::write(
    const PixelContext&         pixel_context,
    const ShadingPoint&         shading_point,
    const ShadingComponents&    shading_components,
    const AOVComponents&        aov_components,
    ShadingResult&              shading_result)
{
    for (std::size_t i = 0; i < m_size; ++i)
    {
        m_accumulators[i]->write(
            pixel_context,
            shading_point,
            shading_components,
            aov_components,
            shading_result);
    }
}

}   // namespace renderer
