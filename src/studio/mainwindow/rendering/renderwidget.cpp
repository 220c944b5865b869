/*
 * Turns rendered tiles into the 8-bit picture that the widget paints. An incoming tile is stored
 * as floats in m_image_storage, copied to a scratch tile, put through the display transform,
 * converted to bytes and written into m_image, which painting and capturing read. Because the
 * stored floats stay untransformed, a change of view only repeats the later steps. The helpers
 * ending in _no_lock expect the caller to hold m_mutex, and storage must be allocated before a
 * tile is blitted.
 */
#include "renderwidget.h"

#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace OCIO = OCIO_NAMESPACE;
using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    // Three bytes, the size of one pixel in the Format_RGB888 display image, so that
    // highlight_tile can copy it in one go.
    const std::uint8_t BracketColor[3] = { 255, 255, 255 };

    // Red, green and blue kept; alpha is not displayed.
    const std::size_t ShuffleTable[4] = { 0, 1, 2, Pixel::SkipChannel };

    // A null tile counts as a mismatch, which makes the first call allocate. The pixel format is
    // not compared, since each scratch tile is always created with its own fixed format.
    bool same_tile_layout(const Tile* tile, const std::size_t width, const std::size_t height, const std::size_t channels)
    {
        return
            tile != nullptr &&
            tile->get_width() == width &&
            tile->get_height() == height &&
            tile->get_channel_count() == channels;
    }
}

RenderWidget::RenderWidget(
    const std::size_t               width,
    const std::size_t               height,
    OCIO::ConstConfigRcPtr          ocio_config,
    QWidget*                        parent)
  : QWidget(parent)
  , m_mutex(QMutex::Recursive)
  , m_ocio_config(ocio_config)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Tells Qt not to erase the background before painting. This holds only as long as paintEvent
    // covers the whole widget, which it does by drawing the image over rect().
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAcceptDrops(true);

    // Calls this class's resize, not QWidget's, and so creates m_image as well as setting the
    // widget's size.
    resize(width, height);

    // Starts with the default view of the default display. Calling the slot directly builds the
    // first processor; no tile is redrawn, as m_image_storage is still null.
    const char* display = m_ocio_config->getDefaultDisplay();
    slot_display_transform_changed(QString::fromUtf8(m_ocio_config->getDefaultView(display)));
}

// Defaulted here, where Tile and Image are complete types, because the unique_ptr members need
// their definitions to delete them.
RenderWidget::~RenderWidget() = default;

void RenderWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // A dragged file never comes here: the main window's file drop filter passes it on
    // to the window, which opens it as a project.
    if (event->mimeData()->hasFormat("text/plain"))
        event->acceptProposedAction();
}

void RenderWidget::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint pos = event->pos();
    if (pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() < height())
        event->acceptProposedAction();
    else event->ignore();
}

void RenderWidget::dropEvent(QDropEvent* event)
{
    // The position is divided by the widget's size, which makes it independent of that size: x =
    // 160 in a widget 640 wide gives 0.25. The cast to double comes before the division, as an
    // integer division would give 0.
    const QPoint pos = event->pos();
    emit signal_material_dropped(
        foundation::Vector2d(
            static_cast<double>(pos.x()) / width(),
            static_cast<double>(pos.y()) / height()),
        event->mimeData()->text());
    event->acceptProposedAction();
}

// Hides QWidget::resize and fixes the widget at the given size. The picture turns black and the
// working copy is dropped. That drop matters: allocate_working_storage compares tile size and
// channel count but not canvas size, so it is what lets a new canvas size take effect.
void RenderWidget::resize(const std::size_t width, const std::size_t height)
{
    QMutexLocker locker(&m_mutex);

    setFixedWidth(static_cast<int>(width));
    setFixedHeight(static_cast<int>(height));

    m_image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    m_image.fill(QColor(0, 0, 0, 255));

    m_image_storage.reset();
}

void RenderWidget::clear()
{
    QMutexLocker locker(&m_mutex);

    m_image.fill(QColor(0, 0, 0, 255));
    // Without the reset, a later change of view would bring the old picture back from the working
    // copy. Until a tile arrives, read_pixel returns false.
    m_image_storage.reset();
}

// Keeps the storage allocated and leaves m_image alone, so the previous picture stays visible
// until new tiles cover it. A change of view in the meantime redraws the tiles not yet delivered
// from zeros, and read_pixel succeeds with zeros there.
void RenderWidget::start_render()
{
    if (m_image_storage)
    {
        const CanvasProperties& props = m_image_storage->properties();
        for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
        {
            for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
            {
                Tile& tile = m_image_storage->tile(tx, ty);
                std::memset(tile.get_storage(), 0, tile.get_size());
            }
        }
    }
}

// Expects a factor from 0 to 1, as the product goes back into a byte without clamping; fractions
// are cut off, so 255 * 0.5 gives 127. Repeated calls add up. The working copy is untouched, so
// redrawing a tile from it restores full brightness.
void RenderWidget::multiply(const float factor)
{
    QMutexLocker locker(&m_mutex);

    for (int y = 0; y < m_image.height(); ++y)
    {
        std::uint8_t* row = m_image.scanLine(y);
        // Covers the three bytes of each pixel and leaves out the padding that QImage may put at
        // the end of a row.
        for (int i = 0; i < m_image.width() * 3; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] * factor);
    }
}

// Draws on the display image only, so the brackets vanish when the tile is next blitted or the
// view changes.
void RenderWidget::highlight_tile(const renderer::Frame& frame, const std::size_t tile_x, const std::size_t tile_y)
{
    QMutexLocker locker(&m_mutex);

    const CanvasProperties& props = frame.image().properties();
    const Tile& tile = frame.image().tile(tile_x, tile_y);

    // The origin uses the nominal tile size and the extent uses the tile's own, because edge tiles
    // can be smaller. With 64-pixel tiles on a canvas 100 wide, tile 1 starts at 64 and is 36
    // wide.
    const int x0 = static_cast<int>(tile_x * props.m_tile_width);
    const int y0 = static_cast<int>(tile_y * props.m_tile_height);
    const int w = static_cast<int>(tile.get_width());
    const int h = static_cast<int>(tile.get_height());

    // The lambda below writes without checking bounds, so a tile that doesn't fit the display
    // image entirely gets no brackets at all.
    if (x0 + w > m_image.width() || y0 + h > m_image.height())
        return;

    // Corner brackets, as long as the tile where it is smaller than a bracket.
    const int bw = std::min(5, w);
    const int bh = std::min(5, h);

    auto set = [this](const int x, const int y)
    {
        std::memcpy(m_image.scanLine(y) + 3 * x, BracketColor, 3);
    };

    // Horizontal arms, drawn inward from both ends of the top and bottom rows. For a tile 20 wide
    // they cover offsets 0 to 4 and 15 to 19; for one 8 wide they overlap at 3 and 4, which only
    // writes the same color twice.
    for (int i = 0; i < bw; ++i)
    {
        set(x0 + i, y0);
        set(x0 + w - 1 - i, y0);
        set(x0 + i, y0 + h - 1);
        set(x0 + w - 1 - i, y0 + h - 1);
    }

    for (int i = 0; i < bh; ++i)
    {
        set(x0, y0 + i);
        set(x0 + w - 1, y0 + i);
        set(x0, y0 + h - 1 - i);
        set(x0 + w - 1, y0 + h - 1 - i);
    }
}

void RenderWidget::blit_tile(const renderer::Frame& frame, const std::size_t tile_x, const std::size_t tile_y)
{
    QMutexLocker locker(&m_mutex);

    // Must come first and under the same lock, since blit_tile_no_lock dereferences the storage
    // without checking it.
    allocate_working_storage(frame.image().properties());
    blit_tile_no_lock(frame, tile_x, tile_y);
}

void RenderWidget::blit_frame(const renderer::Frame& frame)
{
    // Held for the whole frame, so a paint or a capture sees the picture either before or after
    // the blit, never half of it. Painting waits meanwhile.
    QMutexLocker locker(&m_mutex);

    const CanvasProperties& props = frame.image().properties();
    allocate_working_storage(props);

    for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
            blit_tile_no_lock(frame, tx, ty);
    }
}

QImage RenderWidget::capture()
{
    QMutexLocker locker(&m_mutex);

    // A deep copy made under the lock, so the caller's image shares no pixels with the one that
    // later tiles are written into.
    return m_image.copy();
}

void RenderWidget::slot_display_transform_changed(const QString& transform)
{
    {
        QMutexLocker locker(&m_mutex);

        // A configuration without such a view (the empty one) gives no processor: the
        // pixels are then shown as they are.
        m_ocio_processor.reset();
        try
        {
            OCIO::DisplayViewTransformRcPtr display_transform = OCIO::DisplayViewTransform::Create();
            display_transform->setSrc(OCIO::ROLE_SCENE_LINEAR);
            display_transform->setDisplay(m_ocio_config->getDefaultDisplay());
            display_transform->setView(transform.toUtf8().constData());

            OCIO::ConstProcessorRcPtr processor =
                m_ocio_config->getProcessor(
                    m_ocio_config->getCurrentContext(),
                    display_transform,
                    OCIO::TRANSFORM_DIR_FORWARD);

            m_ocio_processor = processor->getDefaultCPUProcessor();
        }
        catch (const OCIO::Exception&)
        {
        }

        // Rebuilds the display image from the stored floats, which also wipes out brackets and any
        // darkening by multiply on those tiles.
        if (m_image_storage)
        {
            const CanvasProperties& props = m_image_storage->properties();
            for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
            {
                for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
                    update_tile_no_lock(tx, ty);
            }
        }
    }

    // Only schedules a repaint, once the lock above has been released; paintEvent takes the lock
    // again itself.
    update();
}

void RenderWidget::paintEvent(QPaintEvent* event)
{
    QMutexLocker locker(&m_mutex);

    QPainter painter(this);
    // Stretches the image over the widget's rectangle, so the picture still fills the widget when
    // its size differs from the image's.
    painter.drawImage(rect(), m_image);
}

// The coordinates are pixels of the stored image, not of the widget. When the result is false,
// rgba is left as it was.
bool RenderWidget::read_pixel(const int x, const int y, float rgba[4])
{
    QMutexLocker locker(&m_mutex);

    if (!m_image_storage)
        return false;

    const CanvasProperties& props = m_image_storage->properties();
    if (x < 0 || y < 0 || x >= static_cast<int>(props.m_canvas_width) || y >= static_cast<int>(props.m_canvas_height))
        return false;

    // Defaults for channels the frame doesn't have: a three-channel pixel comes back with alpha 1.
    // The channel count passed is capped at 4, the size of this buffer.
    float pixel[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    m_image_storage->get_pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y), pixel, std::min<std::size_t>(props.m_channel_count, 4));
    std::copy(pixel, pixel + 4, rgba);
    return true;
}

void RenderWidget::allocate_working_storage(const CanvasProperties& props)
{
    // A new image replaces the old one only when the tile size or channel count changes; otherwise
    // the tiles already delivered are kept, which lets a frame build up tile by tile.
    if (!m_image_storage ||
        m_image_storage->properties().m_tile_width != props.m_tile_width ||
        m_image_storage->properties().m_tile_height != props.m_tile_height ||
        m_image_storage->properties().m_channel_count != props.m_channel_count)
    {
        m_image_storage.reset(
            new Image(
                props.m_canvas_width,
                props.m_canvas_height,
                props.m_tile_width,
                props.m_tile_height,
                props.m_channel_count,
                PixelFormatFloat));
    }

    // The scratch tiles have the nominal tile size, so the smaller edge tiles fit in them too and
    // no allocation of pixel storage is needed for each tile.
    if (!same_tile_layout(m_float_tile_storage.get(), props.m_tile_width, props.m_tile_height, props.m_channel_count))
    {
        m_float_tile_storage.reset(
            new Tile(props.m_tile_width, props.m_tile_height, props.m_channel_count, PixelFormatFloat));
    }

    if (!same_tile_layout(m_uint8_tile_storage.get(), props.m_tile_width, props.m_tile_height, props.m_channel_count))
    {
        m_uint8_tile_storage.reset(
            new Tile(props.m_tile_width, props.m_tile_height, props.m_channel_count, PixelFormatUInt8));
    }
}

void RenderWidget::blit_tile_no_lock(const renderer::Frame& frame, const std::size_t tile_x, const std::size_t tile_y)
{
    const Tile& source = frame.image().tile(tile_x, tile_y);
    Tile& target = m_image_storage->tile(tile_x, tile_y);

    // The copies below move target.get_size() bytes, so a tile whose dimensions differ is skipped.
    // The channel counts already agree through allocate_working_storage.
    if (target.get_width() != source.get_width() || target.get_height() != source.get_height())
        return;

    if (source.get_pixel_format() == PixelFormatFloat)
        std::memcpy(target.get_storage(), source.get_storage(), target.get_size());
    else
    {
        // Other pixel formats are converted first, as copying their raw bytes into float storage
        // would give meaningless values and the sizes would not match.
        const Tile converted(source, PixelFormatFloat);
        std::memcpy(target.get_storage(), converted.get_storage(), target.get_size());
    }

    update_tile_no_lock(tile_x, tile_y);
}

void RenderWidget::update_tile_no_lock(const std::size_t tile_x, const std::size_t tile_y)
{
    const CanvasProperties& props = m_image_storage->properties();
    const Tile& tile = m_image_storage->tile(tile_x, tile_y);
    const std::size_t width = tile.get_width();
    const std::size_t height = tile.get_height();
    const std::size_t channels = tile.get_channel_count();

    // A view of the scratch storage at this tile's size (edge tiles are smaller).
    Tile float_tile(width, height, channels, PixelFormatFloat, m_float_tile_storage->get_storage());
    // The transform works in place, so it gets a copy. Applied to the stored tile, it would be
    // applied again at each change of view, and read_pixel would return display values.
    std::memcpy(float_tile.get_storage(), tile.get_storage(), tile.get_size());

    if (m_ocio_processor)
    {
        // Only describes the scratch buffer, without copying it, so apply() overwrites the pixels
        // of float_tile.
        OCIO::PackedImageDesc desc(
            float_tile.get_storage(),
            static_cast<long>(width),
            static_cast<long>(height),
            static_cast<long>(channels));
        m_ocio_processor->apply(desc);
    }

    // The shuffle table drops the fourth channel, so RGBA becomes RGB. The row copy at the end
    // relies on three bytes per pixel.
    const std::size_t display_channels = Pixel::get_dest_channel_count(channels, ShuffleTable);
    Tile uint8_tile(width, height, display_channels, PixelFormatUInt8, m_uint8_tile_storage->get_storage());
    Pixel::convert_and_shuffle(
        PixelFormatFloat,
        channels,
        float_tile.get_storage(),
        float_tile.get_storage() + float_tile.get_size(),
        PixelFormatUInt8,
        display_channels,
        uint8_tile.get_storage(),
        ShuffleTable);

    // Uses the nominal tile size: with 64-pixel tiles, tile 2 starts at x = 128, which is byte 384
    // of its row.
    const std::size_t x0 = tile_x * props.m_tile_width;
    const std::size_t y0 = tile_y * props.m_tile_height;

    // A tile that doesn't fit the display image is not drawn, but its floats remain in the working
    // copy.
    if (x0 + width > static_cast<std::size_t>(m_image.width()) ||
        y0 + height > static_cast<std::size_t>(m_image.height()))
        return;

    // Copied row by row because QImage aligns each row to four bytes: 5 pixels take 15 bytes but
    // the next row starts after 16.
    for (std::size_t y = 0; y < height; ++y)
    {
        std::memcpy(
            m_image.scanLine(static_cast<int>(y0 + y)) + 3 * x0,
            uint8_tile.pixel(0, y),
            width * 3);
    }
}

}   // namespace studio
}   // namespace lanterrow
