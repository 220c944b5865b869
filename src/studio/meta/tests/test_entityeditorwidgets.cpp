/*
 * Checks the small widgets and helpers behind the entity editor one at a time: a slider for real
 * numbers, its coupling to a line edit, colour and text proxies, entity name validation and a
 * validator with a default text. Each test makes its own widgets on the stack and needs no window
 * or project. Tables of rows feed the data-driven tests, where QTEST compares a result with the
 * column named in the call.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/mainwindow/project/exceptioninvalidentityname.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/doubleslider.h"
#include "studio/utility/inputwidgetproxies.h"

#include "foundation/utility/dictionary.h"

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <string>

using namespace lanterrow::studio;

// Has no fields and no init(), so the tests are independent of each other and of their order.
class TestEntityEditorWidgets
  : public QObject
{
    Q_OBJECT

  private slots:
    void double_slider_works_in_thousandths()
    {
        DoubleSlider slider(Qt::Horizontal);
        // The string form of SIGNAL picks the overload with doubles; QSlider has one of the same
        // name with integers.
        QSignalSpy range_spy(&slider, SIGNAL(rangeChanged(double, double)));
        slider.setRange(-1.0, 1.0);
        // Taking the entry off the spy leaves it empty, so the check at the end sees the signal of
        // setMinimum().
        QCOMPARE(range_spy.takeFirst(), QList<QVariant>({ -1.0, 1.0 }));

        // 0.0015 is 1.5 thousandths and is cut to 1, so 0.001 is read back. The negative value
        // gives -1 and not -2: the cut goes towards zero.
        slider.setValue(0.0015);
        QCOMPARE(slider.QSlider::value(), 1);
        QCOMPARE(slider.value(), 0.001);
        slider.setValue(-0.0015);
        QCOMPARE(slider.QSlider::value(), -1);

        // The integer slot announces in real units without moving the slider.
        QSignalSpy value_spy(&slider, SIGNAL(valueChanged(double)));
        // The integer argument selects the other overload: 500 thousandths are announced as 0.5,
        // while the stored position stays at -1 from the step before.
        slider.setValue(500);
        QCOMPARE(value_spy.takeFirst().first().toDouble(), 0.5);
        QCOMPARE(slider.QSlider::value(), -1);

        slider.setMinimum(0.2);
        QCOMPARE(range_spy.takeFirst(), QList<QVariant>({ 0.2, 1.0 }));
    }

    void double_adaptor_refits_the_slider_around_the_value_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("finish");
        QTest::addColumn<double>("expected_min");
        QTest::addColumn<double>("expected_max");
        QTest::addColumn<QString>("expected_text");

        // A value outside the range sets the limit to twice its size: 5 gives 0 to 10. While
        // typing, the text is left as it is; finishing is what adds ".0" to a whole number.
        QTest::newRow("typing 5") << 0.0 << 1.0 << "5" << false << 0.0 << 10.0 << "5";
        // A negative value needs a range on both sides of zero, here twice 3 in each direction.
        QTest::newRow("typing -3") << 0.0 << 1.0 << "-3" << false << -6.0 << 6.0 << "-3";
        QTest::newRow("typing 0.5 keeps the range") << 0.0 << 1.0 << "0.5" << false << 0.0 << 1.0 << "0.5";
        QTest::newRow("typing 0 below the range") << 1.0 << 2.0 << "0" << false << 0.0 << 1.0 << "0";
        QTest::newRow("finishing 0.2 zooms in") << 0.0 << 10.0 << "0.2" << true << 0.0 << 0.4 << "0.2";
        // Finishing also narrows a range that is much too wide. Out of 10, the value 3 still zooms
        // in to 0 to 6, while 4 in the next row leaves the range alone.
        QTest::newRow("finishing 3 zooms in") << 0.0 << 10.0 << "3" << true << 0.0 << 6.0 << "3.0";
        QTest::newRow("finishing 4 keeps the range") << 0.0 << 10.0 << "4" << true << 0.0 << 10.0 << "4.0";
        // A text that is no number counts as 0 and is replaced; an empty one gets the same range
        // of 0 to 1 but stays empty, as the next row shows.
        QTest::newRow("finishing a word") << 0.0 << 10.0 << "abc" << true << 0.0 << 1.0 << "0.0";
        QTest::newRow("finishing an empty text") << 0.0 << 10.0 << "" << true << 0.0 << 1.0 << "";
        // A range that began below zero stays symmetric on zooming, so the user can still drag to
        // negative values: 1 gives -2 to 2, and not 0 to 2.
        QTest::newRow("finishing 1 keeps a signed range signed") << -64.0 << 64.0 << "1" << true << -2.0 << 2.0 << "1.0";
        QTest::newRow("finishing 0 keeps a signed range signed") << -64.0 << 64.0 << "0" << true << -1.0 << 1.0 << "0.0";
        QTest::newRow("typing 100 widens a signed range") << -64.0 << 64.0 << "100" << false << -200.0 << 200.0 << "100";
        // Guards against formatting with few significant digits, which would turn the text into
        // 123457 or, in the next row, into 0.5.
        QTest::newRow("finishing 123456.7 keeps its digits") << 0.0 << 1.0 << "123456.7" << true << 0.0 << 246913.4 << "123456.7";
        QTest::newRow("finishing 0.5000001 keeps its digits") << 0.0 << 1.0 << "0.5000001" << true << 0.0 << 1.0 << "0.5000001";
    }

    void double_adaptor_refits_the_slider_around_the_value()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QString, text);
        QFETCH(bool, finish);

        QLineEdit line_edit;
        DoubleSlider slider(Qt::Horizontal);
        slider.setRange(min, max);
        LineEditDoubleSliderAdaptor* adaptor = new LineEditDoubleSliderAdaptor(&line_edit, &slider);

        // Setting the text plays the part of typing; calling the slot below plays the part of
        // leaving the field.
        line_edit.setText(text);
        if (finish)
            adaptor->slot_apply_line_edit_value();

        QTEST(slider.minimum(), "expected_min");
        QTEST(slider.maximum(), "expected_max");
        QTEST(line_edit.text(), "expected_text");
    }

    void slider_moves_write_the_line_edit()
    {
        QLineEdit line_edit;
        DoubleSlider slider(Qt::Horizontal);
        slider.setRange(0.0, 1.0);
        new LineEditDoubleSliderAdaptor(&line_edit, &slider);

        slider.setValue(0.5);
        QCOMPARE(line_edit.text(), QString("0.5"));
        slider.setValue(1.0);
        QCOMPARE(line_edit.text(), QString("1.0"));

        // A whole number in exponent form reads as a number already.
        slider.setRange(0.0, 2e6);
        // In thousandths this is 2,000,000,000, just below the 2,147,483,647 that a 32-bit integer
        // position can hold.
        slider.setValue(2e6);
        QCOMPARE(line_edit.text(), QString("2e+06"));
    }

    void color_picker_paints_the_button_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("style");

        // Each component is multiplied by 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
        QTest::newRow("rgb") << "0.2 0.4 0.6" << "background-color: rgb(51, 102, 153)";
        QTest::newRow("grey") << "1" << "background-color: rgb(255, 255, 255)";
        // Components are limited to 0 to 1 before scaling, and 0.5 gives 127.5, rounded up to 128.
        QTest::newRow("out of range") << "1.5 -1 0.5" << "background-color: rgb(255, 0, 128)";
        QTest::newRow("empty") << "" << "background-color: rgb(0, 0, 0)";
        // One unreadable component makes the whole colour black; the valid 0.5 and 1 are not used.
        QTest::newRow("no number") << "0.5 x 1" << "background-color: rgb(0, 0, 0)";
    }

    void color_picker_paints_the_button()
    {
        QFETCH(QString, text);

        QLineEdit line_edit;
        QToolButton button;
        ColorPickerProxy proxy(&line_edit, &button);
        proxy.set(text.toStdString());

        QTEST(button.styleSheet(), "style");
        // The button shows a substitute colour for bad text, but the text itself is never altered.
        QCOMPARE(QString::fromStdString(proxy.get()), text);
    }

    void spectral_colors_need_a_valid_range()
    {
        // Two values are spectral samples, not a grey or an RGB triple.
        const foundation::Color3d spectral = ColorPickerProxy::get_color_from_string("0.5 0.5");
        QVERIFY(spectral[0] > 0.0 && spectral[1] > 0.0);
        // The second argument is the wavelength range. With its start above its end no spectrum
        // can be formed, and the result is black.
        QCOMPARE(ColorPickerProxy::get_color_from_string("0.5 0.5", "700 400")[0], 0.0);
    }

    void proxy_collection_leaves_empty_inputs_out()
    {
        QLineEdit empty_line_edit;
        QLineEdit line_edit;
        line_edit.setText("b value");
        QComboBox combobox;
        // The first text is displayed, the second is the item's data, which the proxy works with.
        combobox.addItem("One", "one");

        InputWidgetProxyCollection proxies;
        proxies.insert("c", std::unique_ptr<IInputWidgetProxy>(new LineEditProxy(&empty_line_edit)));
        proxies.insert("b", std::unique_ptr<IInputWidgetProxy>(new LineEditProxy(&line_edit)));
        std::unique_ptr<IInputWidgetProxy> combo_proxy(new ComboBoxProxy(&combobox));
        // No item has this data, so the combo box has no current value and counts as empty.
        combo_proxy->set("unknown");
        proxies.insert("a", std::move(combo_proxy));

        const foundation::Dictionary values = proxies.get_values();
        // "a" and "c" are absent altogether, not present with an empty text, so that code reading
        // the values can tell an input that was not given.
        QCOMPARE(values.strings().size(), std::size_t(1));
        QCOMPARE(values.get<std::string>("b"), std::string("b value"));
        QVERIFY(proxies.get("missing") == nullptr);
    }

    void entity_names_are_trimmed_and_required_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        // An empty "expected" column stands for the exception, as no valid name is empty.
        QTest::newRow("trimmed") << "  box  " << "box";
        QTest::newRow("inner blanks stay") << "\tmy box\n" << "my box";
        QTest::newRow("blanks only") << " \t " << "";
    }

    void entity_names_are_trimmed_and_required()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);

        foundation::Dictionary values;
        values.strings().insert("__name", name.toStdString().c_str());

        if (expected.isEmpty())
            QVERIFY_EXCEPTION_THROWN(ProjectBuilder::get_entity_name(values), ExceptionInvalidEntityName);
        else QCOMPARE(QString::fromStdString(ProjectBuilder::get_entity_name(values)), expected);

        // A dictionary without the entry is refused in the same way as a blank name.
        QVERIFY_EXCEPTION_THROWN(ProjectBuilder::get_entity_name(foundation::Dictionary()), ExceptionInvalidEntityName);
    }

    void validator_accepts_its_default_text()
    {
        QDoubleValidatorWithDefault validator(0.0, 1.0, 16, "none");
        // validate() takes both arguments by non-const reference, so they have to be variables.
        QString text = "none";
        int pos = 0;
        QCOMPARE(validator.validate(text, pos), QValidator::Acceptable);
        // The default text must match exactly, including case. Anything but Acceptable will do
        // here, since a validator may also call a text unfinished.
        text = "nonE";
        QVERIFY(validator.validate(text, pos) != QValidator::Acceptable);
        text = "0.5";
        QCOMPARE(validator.validate(text, pos), QValidator::Acceptable);
    }
};

STUDIO_TEST_CLASS(TestEntityEditorWidgets)

#include "test_entityeditorwidgets.moc"
