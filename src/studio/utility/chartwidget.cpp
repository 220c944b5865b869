/*
 * Draws charts inside a Qt frame, mapping data points to pixels afresh at every paint. A paint
 * starts with prepare_drawing(), which copies the stored points and records their bounding box and
 * the painter's window; the conversions, grids, curves and hit tests then read that shared state,
 * so they are meaningful only after it. Mouse events merely record a position and request a
 * repaint, and the highlights and tooltips are worked out during that repaint by on_chart(), which
 * looks for the drawn point near the mouse.
 */
#include "chartwidget.h"

#include <QColor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QStyle>
#include <QStyleOptionFrame>

#include <limits>

using namespace foundation;

namespace lanterrow {
namespace studio {

//
// ChartBase.
//

ChartBase::ChartBase()
  : m_equidistant(false)
  , m_margin(15.0, 15.0)
  , m_grid_brush(QColor(50, 50, 50, 255))
  , m_points_bbox(AABB2d::invalid())
  , m_rcp_points_bbox_extent(0.0)
  , m_window_origin(0.0)
  , m_window_size(0.0)
{
}

void ChartBase::set_equidistant(const bool equidistant)
{
    m_equidistant = equidistant;
}

void ChartBase::set_grid_brush(const QBrush& brush)
{
    m_grid_brush = brush;
}

// Takes ownership of the formatter; with none set, or after passing null, draw_tooltip() shows
// nothing.
void ChartBase::set_tooltip_formatter(std::unique_ptr<IToolTipFormatter> formatter)
{
    m_tooltip_formatter = std::move(formatter);
}

// Only the original list grows here: the drawn copy, and with it the scale, follows at the next
// prepare_drawing().
void ChartBase::add_point(const Vector2d& point)
{
    m_original_points.push_back(point);
}

void ChartBase::add_point(const double x, const double y)
{
    add_point(Vector2d(x, y));
}

void ChartBase::prepare_drawing(QPainter& painter)
{
    // Starting from the originals each time keeps the real x values intact, so equidistant mode
    // can be turned off again and tooltips can still show them.
    m_points = m_original_points;

    if (m_equidistant)
    {
        for (std::size_t i = 0; i < m_points.size(); ++i)
            m_points[i].x = static_cast<double>(i);
    }

    // This has to follow the renumbering above, because the box must enclose the x values that are
    // drawn, not the original ones.
    m_points_bbox = compute_points_bbox();
    // A flat box (a single point at x = 0 in equidistant mode, values all 0) maps to its
    // lower edge rather than through a division by zero.
    const Vector2d extent = m_points_bbox.max - m_points_bbox.min;
    m_rcp_points_bbox_extent = Vector2d(
        extent.x > 0.0 ? 1.0 / extent.x : 0.0,
        extent.y > 0.0 ? 1.0 / extent.y : 0.0);

    const QRect window = painter.window();
    m_window_origin = Vector2d(window.x(), window.y());
    m_window_size = Vector2d(window.width(), window.height());
}

// Maps data to painter coordinates, flipping y because Qt's y grows downwards. With a 230 x 130
// window at the origin, margins of 15 and a box from (0, 0) to (4, 10), the drawing area is 200 x
// 100, so the point (1, 2.5) lands at x = 15 + 0.25 * 200 = 65 and y = 15 + 0.75 * 100 = 90.
Vector2d ChartBase::convert_to_frame(const Vector2d& point) const
{
    const double x =
        m_window_origin.x + m_margin.x +
        (point.x - m_points_bbox.min.x) * m_rcp_points_bbox_extent.x * (m_window_size.x - 2.0 * m_margin.x);
    const double y =
        m_window_origin.y + m_margin.y +
        (1.0 - (point.y - m_points_bbox.min.y) * m_rcp_points_bbox_extent.y) * (m_window_size.y - 2.0 * m_margin.y);
    return Vector2d(x, y);
}

Vector2d ChartBase::convert_to_data(const Vector2d& point) const
{
    const double left = m_window_origin.x + m_margin.x;
    const double right = m_window_origin.x + m_window_size.x - m_margin.x - 1.0;
    const double top = m_window_origin.y + m_margin.y;
    const double bottom = m_window_origin.y + m_window_size.y - m_margin.y - 1.0;

    // A position in the margin or outside the window is pulled to the nearest edge, so the result
    // stays within the points' box instead of being extrapolated.
    const double x = std::min(std::max(point.x, left), right);
    const double y = std::min(std::max(point.y, top), bottom);

    const double tx = (x - left) / (right - left);
    const double ty = (y - top) / (bottom - top);

    // The vertical fraction is measured from the top, hence 1 - ty: the top edge gives the largest
    // y and the bottom edge the smallest.
    return Vector2d(
        m_points_bbox.min.x + (m_points_bbox.max.x - m_points_bbox.min.x) * tx,
        m_points_bbox.min.y + (m_points_bbox.max.y - m_points_bbox.min.y) * (1.0 - ty));
}

AABB2d ChartBase::compute_points_bbox() const
{
    // Inserting the origin first gives a valid box of zero size even without points. It also
    // anchors the axes at zero: the points (2, 5) and (4, 3) give a box from (0, 0) to (4, 5), not
    // one starting at (2, 3).
    AABB2d bbox = AABB2d::invalid();
    bbox.insert(Vector2d(0.0));

    for (const Vector2d& point : m_points)
        bbox.insert(point);

    return bbox;
}

void ChartBase::draw_grid(QPainter& painter) const
{
    painter.setPen(QPen(m_grid_brush, 1.0));
    draw_horizontal_grid(painter);
    draw_vertical_grid(painter);
}

void ChartBase::draw_horizontal_grid(QPainter& painter) const
{
    const int LineCount = 10;
    const double y0 = m_points_bbox.min.y;
    const double y1 = m_points_bbox.max.y;

    for (int i = 0; i < LineCount; ++i)
    {
        const double t = static_cast<double>(i) / (LineCount - 1);
        const double value = t <= 0.0 ? y0 : t >= 1.0 ? y1 : y1 * t + (1.0 - t) * y0;
        // Only the y result is used, so the x passed in does not matter.
        const int y = static_cast<int>(convert_to_frame(Vector2d(0.0, value)).y);

        painter.drawLine(
            static_cast<int>(m_window_origin.x), y,
            static_cast<int>(m_window_origin.x + m_window_size.x), y);
    }
}

void ChartBase::draw_vertical_grid(QPainter& painter) const
{
    if (m_points.size() < 3)
        return;

    // One line per point, at the point's own x, so the spacing follows the data and is even only
    // when the x values are. The lines run the full height of the window, across the margins.
    for (const Vector2d& point : m_points)
    {
        const int x = static_cast<int>(convert_to_frame(point).x);

        painter.drawLine(
            x, static_cast<int>(m_window_origin.y),
            x, static_cast<int>(m_window_origin.y + m_window_size.y));
    }
}

void ChartBase::draw_tooltip(QPainter& painter, const QPoint& mouse_position) const
{
    // Left unset on purpose: on_chart() writes the index only when it returns true, and the index
    // is read only in that case.
    std::size_t point_index;
    if (!on_chart(mouse_position, point_index) || !m_tooltip_formatter)
        return;

    // The index found among the drawn points is valid here because both lists keep the same order.
    // Using the original point makes the tooltip show the real x in equidistant mode, not the
    // point's rank.
    const QString text = m_tooltip_formatter->format(m_original_points[point_index]);
    const QRect text_rect = painter.fontMetrics().boundingRect(QRect(), Qt::AlignCenter, text);

    // The text gets 8 pixels of padding on each side and 5 above and below.
    QRect box(0, 0, text_rect.width() + 16, text_rect.height() + 10);
    box.moveLeft(mouse_position.x() + 2);
    box.moveBottom(mouse_position.y() - 3);

    const QRect window = painter.window();
    // Keeps the box 3 pixels inside the window. With the mouse at y = 10 and a box 24 high, the
    // bottom is placed at 7 and the top at -16, so the box is moved down to top = 3. The right and
    // bottom tests come last and therefore win when the box is too large to fit.
    if (box.left() < 3)
        box.moveLeft(3);
    if (box.top() < 3)
        box.moveTop(3);
    if (box.right() > window.right() - 3)
        box.moveRight(window.right() - 3);
    if (box.bottom() > window.bottom() - 3)
        box.moveBottom(window.bottom() - 3);

    painter.setPen(QColor(40, 40, 40, 180));
    painter.setBrush(QBrush(QColor(80, 80, 80, 180)));
    painter.drawRoundedRect(box, 2.0, 2.0);

    painter.setPen(QColor(210, 210, 210, 180));
    painter.drawText(box, Qt::AlignCenter, text);
}

// Empty by default, so that a chart type without a highlight need not override it.
void ChartBase::draw_highlight(QPainter& painter, const QPoint& mouse_position) const
{
}

//
// LineChart.
//

LineChart::LineChart()
  : m_curve_brush(QColor(255, 255, 255, 255))
{
}

void LineChart::set_curve_brush(const QBrush& brush)
{
    m_curve_brush = brush;
}

void LineChart::draw_chart(QPainter& painter) const
{
    // A single point makes no segment and leaves the chart without a curve, though on_chart() can
    // still find it.
    if (m_points.size() < 2)
        return;

    painter.setPen(QPen(m_curve_brush, 2.0));

    Vector2d previous = convert_to_frame(m_points[0]);
    for (std::size_t i = 1; i < m_points.size(); ++i)
    {
        const Vector2d current = convert_to_frame(m_points[i]);
        painter.drawLine(
            static_cast<int>(previous.x), static_cast<int>(previous.y),
            static_cast<int>(current.x), static_cast<int>(current.y));
        previous = current;
    }
}

void LineChart::draw_highlight(QPainter& painter, const QPoint& mouse_position) const
{
    // The point comes first, so the cross-hair is drawn over it; the cross-hair appears even when
    // no point is near.
    draw_point_highlight(painter, mouse_position);
    draw_cross(painter, mouse_position);
}

// Searches linearly and measures in pixels, not data units, so the reach is the same whatever the
// scale. point_index is left untouched when the result is false.
bool LineChart::on_chart(const QPoint& mouse_position, std::size_t& point_index) const
{
    if (m_points.empty())
        return false;

    double closest_square_distance = std::numeric_limits<double>::max();
    std::size_t closest_index = 0;

    for (std::size_t i = 0; i < m_points.size(); ++i)
    {
        const Vector2d p = convert_to_frame(m_points[i]);
        const double dx = p.x - mouse_position.x();
        const double dy = p.y - mouse_position.y();
        const double square_distance = dx * dx + dy * dy;

        // The strict comparison keeps the first of several equally near points, such as
        // duplicates.
        if (square_distance < closest_square_distance)
        {
            closest_square_distance = square_distance;
            closest_index = i;
        }
    }

    // Comparing squares avoids a square root. An offset of (5, 6) gives 61 and hits, (6, 6) gives
    // 72 and misses, and a distance of exactly 8 misses too.
    if (closest_square_distance >= 8.0 * 8.0)
        return false;

    point_index = closest_index;
    return true;
}

void LineChart::draw_point_highlight(QPainter& painter, const QPoint& mouse_position) const
{
    std::size_t point_index;
    if (!on_chart(mouse_position, point_index))
        return;

    const QColor color(140, 200, 255, 255);
    painter.setPen(color);
    painter.setBrush(QBrush(color));

    const Vector2d p = convert_to_frame(m_points[point_index]);
    // The 6-pixel square starts 3 pixels up and left of the point, which centres the disc on it.
    painter.drawEllipse(QRectF(p.x - 3.0, p.y - 3.0, 6.0, 6.0));
}

void LineChart::draw_cross(QPainter& painter, const QPoint& mouse_position) const
{
    QPen pen(QColor(100, 100, 100, 255));
    pen.setStyle(Qt::DotLine);
    pen.setWidthF(0.5);
    painter.setPen(pen);

    painter.drawLine(
        QPointF(m_window_origin.x, mouse_position.y()),
        QPointF(m_window_origin.x + m_window_size.x, mouse_position.y()));
    painter.drawLine(
        QPointF(mouse_position.x(), m_window_origin.y),
        QPointF(mouse_position.x(), m_window_origin.y + m_window_size.y));
}

//
// ChartWidget.
//

ChartWidget::ChartWidget(QWidget* parent)
  : QFrame(parent)
  , m_mouse_inside_widget(false)
{
    // Without tracking, Qt delivers move events only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
}

void ChartWidget::add_chart(std::unique_ptr<ChartBase> chart)
{
    m_charts.push_back(std::move(chart));
}

void ChartWidget::clear()
{
    m_charts.clear();
}

std::size_t ChartWidget::get_chart_count() const
{
    return m_charts.size();
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse_position = event->pos();
    m_mouse_inside_widget = true;
    // Only schedules a repaint; Qt can merge several quick moves into one.
    update();
}

void ChartWidget::leaveEvent(QEvent* event)
{
    // Without this, the last highlight and tooltip would stay on screen after the mouse has left.
    m_mouse_inside_widget = false;
    update();
}

void ChartWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Grids of all charts are finished before any curve starts, so a later chart's grid cannot
    // cover an earlier one's curve. Each chart is scaled to its own points, so overlaid charts
    // need not share a scale.
    for (const std::unique_ptr<ChartBase>& chart : m_charts)
    {
        chart->prepare_drawing(painter);
        chart->draw_grid(painter);
    }

    for (const std::unique_ptr<ChartBase>& chart : m_charts)
        chart->draw_chart(painter);

    if (m_mouse_inside_widget)
    {
        for (const std::unique_ptr<ChartBase>& chart : m_charts)
            chart->draw_highlight(painter, m_mouse_position);

        // A separate last pass, so that no chart's highlight is drawn over another's tooltip.
        for (const std::unique_ptr<ChartBase>& chart : m_charts)
            chart->draw_tooltip(painter, m_mouse_position);
    }

    // This override does not call QFrame's own painting, so the frame has to be drawn here. It
    // comes last because grid lines reach the window's edges and would otherwise run over it.
    QStyleOptionFrame option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
}

}   // namespace studio
}   // namespace lanterrow
