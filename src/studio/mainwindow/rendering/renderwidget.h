#pragma once

#include "foundation/math/vector.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>

class QPaintEvent;
class QString;
namespace foundation { class CanvasProperties; }
namespace foundation { class Image; }
namespace foundation { class Tile; }
namespace renderer { class Frame; }

namespace lanterrow {
namespace studio {

// A widget whose content can be copied as an image.
class ICapturableWidget
{
  public:
    virtual ~ICapturableWidget() = default;

    virtual QImage capture() = 0;
};

//
// Shows the frame being rendered. Keeps a working copy of the frame's float tiles and an
// 8-bit display image made from it through an OpenColorIO display transform, so that a
// change of view redraws what was rendered without rendering again.
//
// Tiles arrive on the library's threads (highlight_tile, blit_tile, blit_frame); every
// operation on the images or the processor holds the widget's recursive mutex. Repaints
// are requested by the callers on the GUI thread, never from here on another thread.
//

class RenderWidget
  : public QWidget
  , public ICapturableWidget
{
    Q_OBJECT

  public:
    RenderWidget(
        const std::size_t                           width,
        const std::size_t                           height,
        OCIO_NAMESPACE::ConstConfigRcPtr            ocio_config,
        QWidget*                                    parent = nullptr);

    ~RenderWidget() override;

    void resize(const std::size_t width, const std::size_t height);

    void clear();

    // Zeroes the working copy; called while no render runs.
    void start_render();

    // Multiplies every byte of the display image by the factor.
    void multiply(const float factor);

    void highlight_tile(const renderer::Frame& frame, const std::size_t tile_x, const std::size_t tile_y);
    void blit_tile(const renderer::Frame& frame, const std::size_t tile_x, const std::size_t tile_y);
    void blit_frame(const renderer::Frame& frame);

    QImage capture() override;

    // Reads the working copy's pixel (the frame's values as delivered, before the
    // display transform) under the widget's lock, so that a read during a render never
    // sees a tile in the middle of its copy. False outside the image or before any tile
    // arrived.
    bool read_pixel(const int x, const int y, float rgba[4]);

  public slots:
    void slot_display_transform_changed(const QString& transform);

  signals:
    // A text dropped on the widget, a material's name presumably, at (x / width,
    // y / height), y down. A dragged file never reaches the widget (FileDropFilter).
    void signal_material_dropped(const foundation::Vector2d& drop_pos, const QString& material_name);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QMutex                                      m_mutex;
    QImage                                      m_image;
    std::unique_ptr<foundation::Tile>           m_float_tile_storage;
    std::unique_ptr<foundation::Tile>           m_uint8_tile_storage;
    std::unique_ptr<foundation::Image>          m_image_storage;
    OCIO_NAMESPACE::ConstConfigRcPtr            m_ocio_config;
    OCIO_NAMESPACE::ConstCPUProcessorRcPtr      m_ocio_processor;

    void allocate_working_storage(const foundation::CanvasProperties& props);
    void blit_tile_no_lock(const renderer::Frame& frame, const std::size_t tile_x, const std::size_t tile_y);
    void update_tile_no_lock(const std::size_t tile_x, const std::size_t tile_y);
};

}   // namespace studio
}   // namespace lanterrow
