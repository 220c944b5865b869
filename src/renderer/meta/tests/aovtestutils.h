#pragma once

#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/iaovfactory.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <cstddef>
#include <string>
#include <vector>

namespace renderer {
namespace aov_test {

// The events that accumulators received, as "<aov name> <event>", in order.
using Journal = std::vector<std::string>;

// Writes every event it receives, and its own release, to a journal.
class JournalAccumulator
  : public AOVAccumulator
{
  public:
    JournalAccumulator(const std::string& name, Journal& journal);

    ~JournalAccumulator() override;

    void on_tile_begin(const Frame& frame, const std::size_t tile_x, const std::size_t tile_y, const std::size_t max_spp) override;

    void on_tile_end(const Frame& frame, const std::size_t tile_x, const std::size_t tile_y) override;

    void on_pixel_begin(const foundation::Vector2i& pi) override;

    void on_pixel_end(const foundation::Vector2i& pi) override;

    void on_sample_begin(const PixelContext& pixel_context) override;

    void on_sample_end(const PixelContext& pixel_context) override;

    void write(
        const PixelContext&         pixel_context,
        const ShadingPoint&         shading_point,
        const ShadingComponents&    shading_components,
        const AOVComponents&        aov_components,
        ShadingResult&              shading_result) override;

  private:
    const std::string   m_name;
    Journal&            m_journal;

    void record(const std::string& event);
};

// An AOV of a test model, named after the model. With a journal, its accumulators
// write their events there; without, they do nothing.
template <typename Base>
class TestAOV
  : public Base
{
  public:
    TestAOV(const char* model, const ParamArray& params, Journal* journal = nullptr)
      : Base(model, params)
      , m_model(model)
      , m_journal(journal)
    {
    }

    const char* get_model() const override
    {
        return m_model;
    }

    foundation::auto_release_ptr<AOVAccumulator> create_accumulator() const override
    {
        return
            foundation::auto_release_ptr<AOVAccumulator>(
                m_journal != nullptr
                    ? new JournalAccumulator(this->get_name(), *m_journal)
                    : new AOVAccumulator());
    }

  private:
    const char*     m_model;
    Journal*        m_journal;
};

template <typename Base>
class TestAOVFactory
  : public IAOVFactory
{
  public:
    explicit TestAOVFactory(const char* model, Journal* journal = nullptr)
      : m_model(model)
      , m_journal(journal)
    {
    }

    void release() override
    {
        delete this;
    }

    const char* get_model() const override
    {
        return m_model;
    }

    foundation::Dictionary get_model_metadata() const override
    {
        return foundation::Dictionary().insert("name", m_model).insert("label", m_model);
    }

    foundation::DictionaryArray get_input_metadata() const override
    {
        return foundation::DictionaryArray();
    }

    foundation::auto_release_ptr<AOV> create(const ParamArray& params) const override
    {
        return foundation::auto_release_ptr<AOV>(new TestAOV<Base>(m_model, params, m_journal));
    }

  private:
    const char*     m_model;
    Journal*        m_journal;
};

// A shading point for accumulators that never read it.
const ShadingPoint& unread_shading_point();

// A frame of that resolution and tile size ("w h") with one AOV of each built-in model
// named, in that order, each with the AOV parameters; the frame with optional further
// parameters.
foundation::auto_release_ptr<Frame> create_frame_with_aovs(
    const char*                     resolution,
    const char*                     tile_size,
    const std::vector<const char*>& models,
    const ParamArray&               params = ParamArray(),
    const ParamArray&               aov_params = ParamArray());

// The channels of pixel (x, y) of the image of the frame's AOV of that name.
std::vector<float> read_aov_pixel(const Frame& frame, const char* name, const std::size_t x, const std::size_t y);

}   // namespace aov_test
}   // namespace renderer
