#pragma once

#include <QObject>
#include <QSlider>

class QWidget;

namespace lanterrow {
namespace studio {

//
// A slider over real numbers with a resolution of one thousandth: the underlying
// integer slider holds every quantity times 1000, truncated toward zero. GUI thread only.
//

class DoubleSlider
  : public QSlider
{
    Q_OBJECT

  public:
    explicit DoubleSlider(QWidget* parent = nullptr);
    DoubleSlider(const Qt::Orientation orientation, QWidget* parent = nullptr);

    void setRange(const double min, const double max);
    void setMinimum(const double min);
    void setMaximum(const double max);
    void setPageStep(const double step);

    double minimum() const;
    double maximum() const;
    double pageStep() const;
    double value() const;

  signals:
    void valueChanged(const double value);
    void rangeChanged(const double min, const double max);

  public slots:
    // Announces a position again in real units; does not move the slider.
    void setValue(const int position);
    void setValue(const double value);

  private:
    void connect_value_changed();
};

}   // namespace studio
}   // namespace lanterrow
