#pragma once

#include "studio/utility/inputwidgetproxies.h"

#include <QObject>
#include <QStackedWidget>
#include <QString>

#include <string>

class QLineEdit;
class QPushButton;
class QValidator;
class QWidget;
namespace lanterrow { namespace studio { class DoubleSlider; } }
namespace lanterrow { namespace studio { class LineEditDoubleSliderAdaptor; } }

namespace lanterrow {
namespace studio {

//
// An input naming another entity: an editable unbound page (a line edit and "Bind")
// or a bound page showing the name (and "Unbind"). GUI thread only.
//

class EntityInputWidget
  : public QStackedWidget
{
    Q_OBJECT

  public:
    explicit EntityInputWidget(QWidget* parent = nullptr);

    QString get_value() const;
    void set_focus();

  signals:
    void signal_bind_button_clicked();
    void signal_changed();

  public slots:
    void set_value(const QString& value);
    void slot_set_value();
    void slot_unbind();

  private:
    QLineEdit*      m_line_edit;
    QPushButton*    m_bound_entity_button;
};

//
// An input that holds a number (line edit and slider) or names a colour or texture
// (bound page). Unbinding restores the default value. GUI thread only.
//

class ColorMapInputWidget
  : public QStackedWidget
{
    Q_OBJECT

  public:
    explicit ColorMapInputWidget(QWidget* parent = nullptr);

    void set_validator(QValidator* validator);
    void set_default_value(const QString& default_value);

    QString get_value() const;
    void set_focus();

  signals:
    void signal_bind_button_clicked();
    void signal_changed();

  public slots:
    void set_value(const QString& value);
    void slot_set_value();
    void slot_unbind();

  private:
    QString                         m_default_value;
    QLineEdit*                      m_line_edit;
    DoubleSlider*                   m_slider;
    QPushButton*                    m_bound_entity_button;
    LineEditDoubleSliderAdaptor*    m_adaptor;
};

class EntityInputProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit EntityInputProxy(EntityInputWidget* widget);

    void set(const std::string& value) override;
    std::string get() const override;

  private:
    EntityInputWidget* m_widget;
};

class ColorMapInputProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit ColorMapInputProxy(ColorMapInputWidget* widget);

    void set(const std::string& value) override;
    std::string get() const override;

  private:
    ColorMapInputWidget* m_widget;
};

}   // namespace studio
}   // namespace lanterrow
