/*
 * Helps tests observe AOV accumulators and the images they produce. The journal accumulator turns
 * each callback into a line of text, prefixed with its name, so several accumulators can share a
 * journal and a test can compare the order of events across them. The free functions build a frame
 * with built-in AOVs and read back single pixels.
 */
#include "renderer/meta/tests/aovtestutils.h"

#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/utility/searchpaths.h"

#include <cassert>

namespace renderer {
namespace aov_test {

// Copies the name but keeps a reference to the journal, which must outlive the accumulator because
// the destructor still writes to it.
JournalAccumulator::JournalAccumulator(const std::string& name, Journal& journal)
  : m_name(name)
  , m_journal(journal)
{
}

JournalAccumulator::~JournalAccumulator()
{
    record("released");
}

void JournalAccumulator::on_tile_begin(const Frame& frame, const std::size_t tile_x, const std::size_t tile_y, const std::size_t max_spp)
{
    // For an accumulator named "a", tile (1, 0) with at most 16 samples per pixel gives "a
    // tile_begin 1 0 16".
    record("tile_begin " + std::to_string(tile_x) + " " + std::to_string(tile_y) + " " + std::to_string(max_spp));
}

void JournalAccumulator::on_tile_end(const Frame& frame, const std::size_t tile_x, const std::size_t tile_y)
{
    record("tile_end " + std::to_string(tile_x) + " " + std::to_string(tile_y));
}

void JournalAccumulator::on_pixel_begin(const foundation::Vector2i& pi)
{
    record("pixel_begin " + std::to_string(pi[0]) + " " + std::to_string(pi[1]));
}

void JournalAccumulator::on_pixel_end(const foundation::Vector2i& pi)
{
    record("pixel_end " + std::to_string(pi[0]) + " " + std::to_string(pi[1]));
}

void JournalAccumulator::on_sample_begin(const PixelContext& pixel_context)
{
    // Only the x coordinate is recorded, here and in the two methods below: a sample in pixel (3,
    // 5) gives "sample_begin 3".
    record("sample_begin " + std::to_string(pixel_context.get_pixel_coords()[0]));
}

void JournalAccumulator::on_sample_end(const PixelContext& pixel_context)
{
    record("sample_end " + std::to_string(pixel_context.get_pixel_coords()[0]));
}

void JournalAccumulator::write(
    const PixelContext&         pixel_context,
    const ShadingPoint&         shading_point,
    const ShadingComponents&    shading_components,
    const AOVComponents&        aov_components,
    ShadingResult&              shading_result)
{
    record("write " + std::to_string(pixel_context.get_pixel_coords()[0]));
}

void JournalAccumulator::record(const std::string& event)
{
    // Takes no lock, so accumulators that share a journal must not run on different threads at
    // once.
    m_journal.push_back(m_name + " " + event);
}

const ShadingPoint& unread_shading_point()
{
    // Built on the first call and shared by all callers; it describes no intersection.
    static const ShadingPoint shading_point;
    return shading_point;
}

foundation::auto_release_ptr<Frame> create_frame_with_aovs(
    const char*                     resolution,
    const char*                     tile_size,
    const std::vector<const char*>& models,
    const ParamArray&               params,
    const ParamArray&               aov_params)
{
    const AOVFactoryRegistrar registrar{foundation::SearchPaths()};

    AOVContainer aovs;
    // Each name must be that of a registered model, as the factory found is used straight away.
    for (const char* model : models)
        aovs.insert(registrar.lookup(model)->create(aov_params));

    // Works on a copy, leaving the caller's parameters alone. The resolution and tile size go in
    // last, so they replace entries of the same name.
    ParamArray frame_params = params;
    frame_params.insert("resolution", resolution);
    frame_params.insert("tile_size", tile_size);

    return FrameFactory::create("frame", frame_params, aovs);
}

std::vector<float> read_aov_pixel(const Frame& frame, const char* name, const std::size_t x, const std::size_t y)
{
    const AOV* aov = frame.aovs().get_by_name(name);
    assert(aov != nullptr);

    const foundation::Image& image = aov->get_image();
    // Sized from the image itself, so the result has as many values as this AOV has channels.
    std::vector<float> values(image.properties().m_channel_count);
    image.get_pixel(x, y, values.data(), values.size());

    return values;
}

}   // namespace aov_test
}   // namespace renderer
