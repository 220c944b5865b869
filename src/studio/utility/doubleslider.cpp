/*
 * Keeps real values in an integer slider by scaling them by 1000 on the way in and dividing on the
 * way out. Both constructors connect the base slider's integer valueChanged signal to
 * setValue(int), which emits the value in real units, so drags and programmatic changes are
 * announced by the same path.
 */
#include "doubleslider.h"

namespace lanterrow {
namespace studio {

namespace
{
    const double Resolution = 1000.0;

    int to_position(const double value)
    {
        // The cast drops the fraction: 0.0019 gives position 1, and -0.0019 gives -1.
        return static_cast<int>(value * Resolution);
    }
}

DoubleSlider::DoubleSlider(QWidget* parent)
  : QSlider(parent)
{
    connect_value_changed();
}

DoubleSlider::DoubleSlider(const Qt::Orientation orientation, QWidget* parent)
  : QSlider(orientation, parent)
{
    connect_value_changed();
}

void DoubleSlider::connect_value_changed()
{
    QSlider::setSingleStep(1);
    connect(
        this, static_cast<void (QSlider::*)(int)>(&QSlider::valueChanged),
        this, static_cast<void (DoubleSlider::*)(int)>(&DoubleSlider::setValue));
}

void DoubleSlider::setRange(const double min, const double max)
{
    QSlider::setRange(to_position(min), to_position(max));
    // Carries the caller's bounds as given, whereas setMinimum() and setMaximum() report them as
    // stored.
    emit rangeChanged(min, max);
}

void DoubleSlider::setMinimum(const double min)
{
    QSlider::setMinimum(to_position(min));
    // Both bounds are read back because a minimum above the current maximum makes QSlider raise
    // the maximum too.
    emit rangeChanged(minimum(), maximum());
}

void DoubleSlider::setMaximum(const double max)
{
    QSlider::setMaximum(to_position(max));
    emit rangeChanged(minimum(), maximum());
}

void DoubleSlider::setPageStep(const double step)
{
    QSlider::setPageStep(to_position(step));
}

double DoubleSlider::minimum() const
{
    return QSlider::minimum() / Resolution;
}

double DoubleSlider::maximum() const
{
    return QSlider::maximum() / Resolution;
}

double DoubleSlider::pageStep() const
{
    return QSlider::pageStep() / Resolution;
}

double DoubleSlider::value() const
{
    return QSlider::value() / Resolution;
}

void DoubleSlider::setValue(const int position)
{
    emit valueChanged(position / Resolution);
}

void DoubleSlider::setValue(const double value)
{
    // QSlider clamps to its range and stays silent when the position is unchanged, so a smaller
    // change than a thousandth may go unannounced.
    QSlider::setValue(to_position(value));
}

}   // namespace studio
}   // namespace lanterrow
