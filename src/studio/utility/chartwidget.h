#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <QBrush>
#include <QFrame>
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class QEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QWidget;

namespace lanterrow {
namespace studio {

// Turns a data point into the text of its tooltip.
class IToolTipFormatter
{
  public:
    virtual ~IToolTipFormatter() = default;

    virtual QString format(const foundation::Vector2d& point) const = 0;
};

//
// A chart of 2-D data points, scaled at every drawing to the box of its points (which
// always holds the origin) inside the painter's window less a margin. In equidistant
// mode the points are drawn at x = 0, 1, 2 ... in insertion order. Not a Qt object.
//

class ChartBase
{
  public:
    ChartBase();
    virtual ~ChartBase() = default;

    void set_equidistant(const bool equidistant);
    void set_grid_brush(const QBrush& brush);
    void set_tooltip_formatter(std::unique_ptr<IToolTipFormatter> formatter);

    void add_point(const foundation::Vector2d& point);
    void add_point(const double x, const double y);

    void prepare_drawing(QPainter& painter);

    foundation::Vector2d convert_to_frame(const foundation::Vector2d& point) const;
    foundation::Vector2d convert_to_data(const foundation::Vector2d& point) const;

    virtual void draw_grid(QPainter& painter) const;
    virtual void draw_chart(QPainter& painter) const = 0;
    virtual void draw_tooltip(QPainter& painter, const QPoint& mouse_position) const;
    virtual void draw_highlight(QPainter& painter, const QPoint& mouse_position) const;

    // Whether the mouse is closer than 8 pixels to a drawn point, and which (the nearest).
    virtual bool on_chart(const QPoint& mouse_position, std::size_t& point_index) const = 0;

  protected:
    bool                                m_equidistant;
    const foundation::Vector2d          m_margin;
    QBrush                              m_grid_brush;
    std::unique_ptr<IToolTipFormatter>  m_tooltip_formatter;
    std::vector<foundation::Vector2d>   m_original_points;
    std::vector<foundation::Vector2d>   m_points;
    foundation::AABB2d                  m_points_bbox;
    foundation::Vector2d                m_rcp_points_bbox_extent;
    foundation::Vector2d                m_window_origin;
    foundation::Vector2d                m_window_size;

    foundation::AABB2d compute_points_bbox() const;
    void draw_horizontal_grid(QPainter& painter) const;
    void draw_vertical_grid(QPainter& painter) const;
};

// A polyline through the points, the point under the mouse ringed, and a cross-hair.
class LineChart
  : public ChartBase
{
  public:
    LineChart();

    void set_curve_brush(const QBrush& brush);

    void draw_chart(QPainter& painter) const override;
    void draw_highlight(QPainter& painter, const QPoint& mouse_position) const override;
    bool on_chart(const QPoint& mouse_position, std::size_t& point_index) const override;

  private:
    QBrush m_curve_brush;

    void draw_point_highlight(QPainter& painter, const QPoint& mouse_position) const;
    void draw_cross(QPainter& painter, const QPoint& mouse_position) const;
};

//
// A framed widget that owns and draws charts: all grids, then all curves, then, while the
// mouse is over it, the highlights and the tooltips. add_chart() and clear() do not
// repaint; the caller updates once it has changed the charts. GUI thread only.
//

class ChartWidget
  : public QFrame
{
    Q_OBJECT

  public:
    explicit ChartWidget(QWidget* parent);

    void add_chart(std::unique_ptr<ChartBase> chart);
    void clear();
    std::size_t get_chart_count() const;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<std::unique_ptr<ChartBase>> m_charts;
    bool                                    m_mouse_inside_widget;
    QPoint                                  m_mouse_position;
};

}   // namespace studio
}   // namespace lanterrow
