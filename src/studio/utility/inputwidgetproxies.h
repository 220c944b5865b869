#pragma once

#include "foundation/image/color.h"
#include "foundation/utility/dictionary.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QColor;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace lanterrow {
namespace studio {

//
// A uniform, text-based face for one input widget of a form: set() puts a value into
// the widget, get() reads it back, signal_changed() tells that the user committed a
// change. All text crosses as UTF-8. A proxy does not own its widgets and must not be
// used once they are gone. GUI thread only.
//

class IInputWidgetProxy
  : public QObject
{
    Q_OBJECT

  public:
    virtual void set(const std::string& value) = 0;
    virtual std::string get() const = 0;

    // For values put into the widget on the user's behalf (a colour, file or entity
    // chosen in a dialog), so that the form reacts as to an edit of the widget.
    void emit_signal_changed();

  public slots:
    void slot_set(const QString& value);

  signals:
    void signal_changed();
};

class LineEditProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit LineEditProxy(QLineEdit* line_edit);

    void set(const std::string& value) override;
    std::string get() const override;

  private:
    QLineEdit* m_line_edit;
};

class SpinBoxProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit SpinBoxProxy(QSpinBox* spinbox);

    // Throws foundation::ExceptionStringConversionError on a text that is no integer.
    void set(const std::string& value) override;
    std::string get() const override;

  private:
    QSpinBox* m_spinbox;
};

class DoubleSpinBoxProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit DoubleSpinBoxProxy(QDoubleSpinBox* spinbox);

    // Throws foundation::ExceptionStringConversionError on a text that is no number.
    void set(const std::string& value) override;
    std::string get() const override;

  private:
    QDoubleSpinBox* m_spinbox;
};

class CheckBoxProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit CheckBoxProxy(QCheckBox* checkbox);

    // Throws foundation::ExceptionStringConversionError on a text that is no boolean.
    void set(const std::string& value) override;
    std::string get() const override;

  private:
    QCheckBox* m_checkbox;
};

class GroupBoxProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit GroupBoxProxy(QGroupBox* groupbox);

    void set(const std::string& value) override;
    std::string get() const override;

  private:
    QGroupBox* m_groupbox;
};

class RadioButtonProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit RadioButtonProxy(QRadioButton* radio_button);

    void set(const std::string& value) override;
    std::string get() const override;

  private:
    QRadioButton* m_radio_button;
};

// Values are the items' user data; a value no item carries leaves no current item.
class ComboBoxProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    explicit ComboBoxProxy(QComboBox* combobox);

    void set(const std::string& value) override;
    std::string get() const override;

  private:
    QComboBox* m_combobox;
};

// A colour text (one grey value, three RGB values, or spectral samples) in a line
// edit, shown on a tool button. Texts that do not read give black; nothing throws.
class ColorPickerProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    ColorPickerProxy(QLineEdit* line_edit, QToolButton* picker_button);

    void set(const std::string& value) override;
    void set(const std::string& value, const std::string& wavelength_range);
    std::string get() const override;

    // Unclamped RGB; spectral values are spread over 400 to 700 nm or the given range.
    static foundation::Color3d get_color_from_string(const std::string& value);
    static foundation::Color3d get_color_from_string(const std::string& value, const std::string& wavelength_range);

  private:
    QLineEdit*      m_line_edit;
    QToolButton*    m_picker_button;
};

// A colour expression "[r, g, b]" in a line edit, shown on a tool button.
class ColorExpressionProxy
  : public IInputWidgetProxy
{
    Q_OBJECT

  public:
    ColorExpressionProxy(QLineEdit* line_edit, QToolButton* picker_button);

    void set(const std::string& value) override;
    std::string get() const override;

    // Transparent black for a text of fewer than three numbers.
    static QColor expression_to_qcolor(const std::string& text);
    static std::string qcolor_to_expression(const QColor& color);

  private:
    QLineEdit*      m_line_edit;
    QToolButton*    m_picker_button;
};

//
// The proxies of one form by input name, owned. GUI thread only.
//

class InputWidgetProxyCollection
{
  public:
    ~InputWidgetProxyCollection();

    void clear();

    // Replaces a proxy stored under the same name.
    void insert(const std::string& name, std::unique_ptr<IInputWidgetProxy> proxy);

    // Null when there is none.
    IInputWidgetProxy* get(const std::string& name) const;

    // Every input to its text, in ascending name order; empty texts are left out.
    foundation::Dictionary get_values() const;

  private:
    std::map<std::string, std::unique_ptr<IInputWidgetProxy>> m_proxies;
};

}   // namespace studio
}   // namespace lanterrow
