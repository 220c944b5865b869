/*
 * Drives the Disney material editor with simulated clicks and text edits and checks the values it
 * hands back. Most tests build a block of layer panels on a bare form, operate its buttons or
 * inputs, then compare the block's dictionary and count its apply signals. The file and message
 * dialogs are answered from queues filled beforehand, so an answer must be queued before the click
 * that asks for it. The last test goes through the main window instead: it writes a project to
 * disk, opens it, edits a material in the attribute editor and renders the result.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/attributeeditor.h"
#include "studio/mainwindow/project/disneymaterialcustomui.h"
#include "studio/mainwindow/project/disneymateriallayerui.h"
#include "studio/mainwindow/project/entityeditor.h"
#include "studio/mainwindow/project/expressioneditorwindow.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/utility/doubleslider.h"
#include "studio/utility/inputwidgetproxies.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/disneymaterial.h"
#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::wait_until;

// The fields are made anew for each test function and data row by init() and released by
// cleanup(), so no test sees another's project or widgets. Tests that do not need a form of their
// own go through build().
class TestDisneyMaterialEditor
  : public QObject
{
    Q_OBJECT

  private:
    // Handed by reference to the blocks and panels, so it has to outlive them; cleanup() releases
    // it last.
    foundation::auto_release_ptr<renderer::Project>     m_project;
    renderer::ParamArray                                m_settings;
    std::unique_ptr<TestDialogs>                        m_dialogs;
    // Owns the layout and, as their parent widget, the panels placed in it. The block is a
    // separate object and is released before the form.
    std::unique_ptr<QWidget>                            m_form;
    std::unique_ptr<DisneyMaterialCustomUI>             m_block;

    // A layer of the default values under that name and number.
    static foundation::Dictionary layer(const char* name, const char* number = nullptr)
    {
        // Starts from a full set of inputs, so a test states just what matters to it. With no
        // number given, whatever the defaults hold for it stays; a test that needs the entry
        // absent removes it itself.
        foundation::Dictionary values = renderer::DisneyMaterialLayer::get_default_values();
        values.strings().insert("layer_name", name);
        if (number != nullptr)
            values.strings().insert("layer_number", number);
        return values;
    }

    // Nests each layer's dictionary under its own name, the shape that create_widgets() takes and
    // get_values() returns. The name is the key, so layers passed in here need distinct names.
    // Their order in the vector carries no meaning: the display order comes from layer_number.
    static foundation::Dictionary material(const std::vector<foundation::Dictionary>& layers)
    {
        foundation::Dictionary values;
        values.strings().insert("__model", "disney_material");
        for (const foundation::Dictionary& layer : layers)
            values.dictionaries().insert(layer.strings().get("layer_name"), layer);
        return values;
    }

    // Builds the block on a form of its own.
    DisneyMaterialCustomUI& build(const foundation::Dictionary& values)
    {
        // Replaces the form of an earlier call. The returned block stays valid until m_block is
        // reset, which cleanup() does.
        m_form.reset(new QWidget());
        m_form->resize(600, 900);
        QVBoxLayout* layout = new QVBoxLayout(m_form.get());
        m_block.reset(new DisneyMaterialCustomUI(*m_project, m_settings));
        m_block->create_widgets(layout, values);
        // Shown before the tests start clicking, because row_widget() compares laid-out positions
        // and visibility checks need a shown window.
        m_form->show();
        // A warning instead of QVERIFY, since that macro leaves the function with a bare return,
        // which does not compile in a function returning a reference.
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            qWarning("the form was not exposed");
        return *m_block;
    }

    // Reads the value through the layer's input proxy, the same way for every input, so callers
    // need not know which widget is behind it. The input must exist, as the proxy is used
    // unchecked.
    static std::string text(const DisneyMaterialLayerUI* layer, const char* input)
    {
        return layer->get_input_widget_proxy(input)->get();
    }

    // The layer names in display order.
    static QStringList names(const DisneyMaterialCustomUI& block)
    {
        QStringList result;
        for (const DisneyMaterialLayerUI* layer : block.get_layers())
            result << QString::fromStdString(text(layer, "layer_name"));
        return result;
    }

    // The layers of the values by number: numbers must be 0, 1, ... without a gap.
    static QStringList names_by_number(const foundation::Dictionary& values)
    {
        // One empty slot per layer; an empty slot means that its number has not been taken yet.
        QStringList result;
        for (std::size_t i = 0; i < values.dictionaries().size(); ++i)
            result << QString();
        for (const auto& child : values.dictionaries())
        {
            // With n layers and n slots, refusing numbers of n or more and slots already filled
            // leaves exactly 0 to n-1. Two layers numbered 0 and 2 fail because 2 is not below 2;
            // two layers numbered 0 and 0 fail on the filled slot. The message comes back as a
            // one-entry list, so a comparison with the expected names fails and prints it.
            const std::size_t number = child.value().get<std::size_t>("layer_number");
            if (number >= std::size_t(result.size()) || !result[int(number)].isEmpty())
                return QStringList("numbers not distinct or not from 0");
            result[int(number)] = child.key();
        }
        return result;
    }

    // Finds a button by its caption among the tool buttons with the object name "widget". Returns
    // null when there is no such caption, and the callers pass the result straight to a click, so
    // the caption must match the panel's text exactly.
    static QToolButton* header_button(const DisneyMaterialLayerUI* layer, const char* text)
    {
        for (QToolButton* button : layer->findChildren<QToolButton*>("widget"))
        {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // A widget of an input's row (the layer must be laid out), with that tooltip if given.
    template <typename Widget>
    static Widget* row_widget(const DisneyMaterialLayerUI* layer, const char* input, const char* tooltip = nullptr)
    {
        // Lays out a panel that was just added: in a scroll area, the layout request
        // reaches the area in two hops.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();

        // The object name of the line edit is the input's name, which makes it the anchor of the
        // row.
        const QLineEdit* line_edit = layer->findChild<QLineEdit*>(input);
        for (Widget* widget : layer->findChildren<Widget*>())
        {
            // Geometry is relative to the parent widget, so heights can be compared only between
            // children of the same parent. A row is then whatever has its centre less than 8
            // pixels from that of the line edit: for a centre at 100, anything from 93 to 107. A
            // null tooltip accepts the first widget of the wanted type.
            if ((tooltip == nullptr || widget->toolTip() == tooltip) &&
                widget->parentWidget() == line_edit->parentWidget() &&
                std::abs(widget->geometry().center().y() - line_edit->geometry().center().y()) < 8)
                return widget;
        }
        return nullptr;
    }

    // The texture or expression button of an input's row.
    static QToolButton* row_button(const DisneyMaterialLayerUI* layer, const char* input, const char* tooltip)
    {
        return row_widget<QToolButton>(layer, input, tooltip);
    }

    // The editor opens as a window of its own and is not handed to the test, so it is searched for
    // among the application's top-level widgets.
    static ExpressionEditorWindow* expression_window()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (ExpressionEditorWindow* window = qobject_cast<ExpressionEditorWindow*>(widget))
            {
                // Skips windows that were closed but not yet destroyed.
                if (window->isVisible())
                    return window;
            }
        }
        return nullptr;
    }

  private slots:
    // Qt Test runs this before every test function, and before every row of a data-driven one.
    void init()
    {
        m_project = renderer::ProjectFactory::create("project");
        m_dialogs.reset(new TestDialogs());
    }

    // Qt Test runs this after every test, including one that stopped at a failed check, so it has
    // to cope with half-built state: the fields may be null and an expression window may still be
    // open.
    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (qobject_cast<ExpressionEditorWindow*>(widget) != nullptr)
                widget->close();
        }
        // The order matters: block and panels hold on to the project by reference, so they go
        // first and the project last.
        m_block.reset();
        m_form.reset();
        // No event loop runs between tests, so widgets released with deleteLater() would linger.
        // This destroys them now, while the project still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_dialogs.reset();
        m_project.reset();
    }

    // Numbers are checked through get_values() after each step, because the display order alone
    // would not show a gap or a duplicate in what is saved.
    void layers_keep_distinct_ordered_numbers_through_add_move_and_delete()
    {
        // Passed in neither name nor number order, so the first comparison proves that the panels
        // are sorted by layer_number.
        DisneyMaterialCustomUI& block = build(material({ layer("c", "2"), layer("a", "0"), layer("b", "1") }));
        QSignalSpy applied(&block, &CustomEntityUI::signal_apply);
        QCOMPARE(names(block), QStringList({ "a", "b", "c" }));

        // Moving the last layer up.
        QTest::mouseClick(header_button(block.get_layers()[2], "Up"), Qt::LeftButton);
        QCOMPARE(names(block), QStringList({ "a", "c", "b" }));
        QCOMPARE(names_by_number(block.get_values()), QStringList({ "a", "c", "b" }));

        // The first layer does not move up, nor the last down; both still apply.
        QTest::mouseClick(header_button(block.get_layers()[0], "Up"), Qt::LeftButton);
        QTest::mouseClick(header_button(block.get_layers()[2], "Down"), Qt::LeftButton);
        QCOMPARE(names(block), QStringList({ "a", "c", "b" }));
        // One signal for the real move and one for each of the two moves that had nowhere to go.
        QCOMPARE(applied.count(), 3);

        // None of the names has the form of layer and a number, so the new one is layer1; it goes
        // to the end with number 3.
        QTest::mouseClick(m_form->findChild<QPushButton*>("add_new_layer"), Qt::LeftButton);
        QCOMPARE(names_by_number(block.get_values()), QStringList({ "a", "c", "b", "layer1" }));

        QTest::mouseClick(header_button(block.get_layers()[0], "Down"), Qt::LeftButton);
        QCOMPARE(names_by_number(block.get_values()), QStringList({ "c", "a", "b", "layer1" }));

        // The panels show in the layout in layer order, before the button.
        QVBoxLayout* layout = qobject_cast<QVBoxLayout*>(m_form->layout());
        // The layout has to follow the layer list, as a move that updated just the list would
        // still pass the checks on names and numbers.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(layout->itemAt(i)->widget(), static_cast<QWidget*>(block.get_layers()[i]));
        QCOMPARE(layout->itemAt(4)->widget(), static_cast<QWidget*>(m_form->findChild<QPushButton*>("add_new_layer")));

        // QPointer turns null when its object is destroyed, so the panel's end can be checked
        // without touching freed memory. The panel here is "a", second after the last move.
        QPointer<DisneyMaterialLayerUI> deleted = block.get_layers()[1];
        QTest::mouseClick(header_button(deleted, "Remove"), Qt::LeftButton);
        QCOMPARE(names_by_number(block.get_values()), QStringList({ "c", "b", "layer1" }));
        // The panel is still on the call stack of its own button's click when Remove is handled,
        // so its destruction is deferred; this carries it out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(deleted.isNull());
        // Three clicks on the move buttons, one added layer, one more move and one removal make
        // six: each click applies once.
        QCOMPARE(applied.count(), 6);

        // The values of each layer go with it.
        QCOMPARE(std::string(block.get_values().dictionary("b").strings().get("roughness")), std::string("0.1"));

        // Index 0 each time, as the list shrinks with each removal. The block stays empty
        // afterwards; the layer1 that an empty material gets on opening is not added here.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(header_button(block.get_layers()[0], "Remove"), Qt::LeftButton);
        QVERIFY(block.get_values().dictionaries().empty());
    }

    void new_layers_are_named_after_the_highest_layer_number_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("added");

        // The number after the highest one in use is taken, not the first free one: layer1 and
        // layer3 give layer4, though layer2 is unused.
        QTest::newRow("layer1 and layer3") << QStringList({ "layer1", "layer3" }) << "layer4";
        // Names without a number do not count, so numbering starts at 1 however many layers there
        // are.
        QTest::newRow("base and top") << QStringList({ "base", "top" }) << "layer1";
    }

    void new_layers_are_named_after_the_highest_layer_number()
    {
        QFETCH(QStringList, existing);

        std::vector<foundation::Dictionary> layers;
        // The size is read before the push, so the layers get the numbers 0, 1 and so on in the
        // order of the row.
        for (const QString& name : existing)
            layers.push_back(layer(name.toUtf8().constData(), std::to_string(layers.size()).c_str()));

        DisneyMaterialCustomUI& block = build(material(layers));
        QTest::mouseClick(m_form->findChild<QPushButton*>("add_new_layer"), Qt::LeftButton);
        // QTEST compares with the "added" column of the current row. The new layer is displayed
        // last.
        QTEST(names(block).last(), "added");
    }

    void a_material_without_layers_opens_with_layer1_unapplied()
    {
        // Does by hand what build() does, because the spy must be connected between making the
        // block and create_widgets(); a signal sent while the widgets are being made would
        // otherwise go unseen.
        m_form.reset(new QWidget());
        QVBoxLayout* layout = new QVBoxLayout(m_form.get());
        m_block.reset(new DisneyMaterialCustomUI(*m_project, m_settings));
        QSignalSpy applied(m_block.get(), &CustomEntityUI::signal_apply);
        m_block->create_widgets(layout, material({}));

        QCOMPARE(names(*m_block), QStringList("layer1"));
        // Opening a material must not modify it, so the suggested layer stays in the editor until
        // the user applies something.
        QCOMPARE(applied.count(), 0);

        // A layer without a number counts as 0; a number that is no integer too.
        foundation::Dictionary unnumbered = layer("top");
        unnumbered.strings().remove("layer_number");
        // Empties the layout so that the same block can be filled a second time with other values.
        clear_layout(layout);
        // "top" and "odd" both count as 0 and "base" has 1, so "base" comes last although it is
        // passed first. The order of the two equal ones is left unchecked.
        m_block->create_widgets(layout, material({ layer("base", "1"), unnumbered, layer("odd", "two") }));
        QCOMPARE(names(*m_block).last(), QString("base"));
        // The form has four panels at this point: the three new ones and the layer1 of the first
        // opening, which remains a child until deferred deletions run. The subtraction leaves that
        // one out.
        QCOMPARE(m_form->findChildren<DisneyMaterialLayerUI*>().size() - 1, 3);
    }

    void same_names_merge_and_emptied_names_are_kept()
    {
        DisneyMaterialCustomUI& block = build(material({ layer("a", "0"), layer("b", "1") }));
        // Gives the second layer a value of its own, to tell which of the two survives the merge.
        block.get_layers()[1]->findChild<QLineEdit*>("roughness")->setText("0.7");

        // Values are keyed by layer name, so two panels called "a" end up in one entry, and the
        // later layer wins: 0.7 replaces the first layer's roughness. Both panels stay on the
        // form, which is why the next step can still reach the second one.
        block.get_layers()[1]->get_input_widget_proxy("layer_name")->set("a");
        foundation::Dictionary values = block.get_values();
        QCOMPARE(values.dictionaries().size(), std::size_t(1));
        QCOMPARE(std::string(values.dictionary("a").strings().get("roughness")), std::string("0.7"));

        // An empty name cannot serve as a key. The layer is written under a generated name instead
        // of being dropped, and keeps its place as number 1.
        block.get_layers()[1]->get_input_widget_proxy("layer_name")->set("");
        QCOMPARE(names_by_number(block.get_values()), QStringList({ "a", "layer1" }));
    }

    void layer_folds_shows_defaults_and_keeps_expressions_data()
    {
        QTest::addColumn<QString>("folded");
        QTest::addColumn<bool>("expected");

        // A null string stands for an entry that is missing altogether; the test then does not
        // insert it.
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("true") << "true" << true;
        // Text that does not parse as a boolean opens the layer unfolded, and get_values() writes
        // it back as "false".
        QTest::newRow("not a boolean") << "maybe" << false;
    }

    void layer_folds_shows_defaults_and_keeps_expressions()
    {
        QFETCH(QString, folded);
        QFETCH(bool, expected);

        // Deliberately sparse: every input except these has to come from the defaults.
        foundation::Dictionary values;
        values.strings().insert("layer_name", "coat");
        values.strings().insert("roughness", "$u * 0.5");
        if (!folded.isEmpty())
            values.strings().insert("layer_folded", folded.toStdString());

        m_form.reset(new QWidget());
        // The panel is tested without a block around it. The form is its parent and destroys it.
        DisneyMaterialLayerUI* layer = new DisneyMaterialLayerUI(m_form.get(), *m_project, m_settings, values);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

        QCOMPARE(layer->is_folded(), expected);
        // Folding hides the inputs but keeps them, so the line edit is found in both states and
        // just its visibility differs. The name field of the folded header exists solely while
        // folded.
        QCOMPARE(layer->findChild<QLineEdit*>("metallic")->isVisible(), !expected);
        QCOMPARE(layer->findChild<QLineEdit*>("folded_layer_name") != nullptr, expected);

        // Missing inputs show their defaults, and get_values holds every input.
        QCOMPARE(text(layer, "base_color"), std::string("[0.9, 0.9, 0.9]"));
        QCOMPARE(layer->get_values().strings().size(), std::size_t(14));
        QCOMPARE(std::string(layer->get_values().strings().get("layer_folded")), std::string(expected ? "true" : "false"));

        // An expression shows its slider at 0 and survives leaving the field.
        QLineEdit* roughness = layer->findChild<QLineEdit*>("roughness");
        // Checked for the unfolded panel alone, as row_widget() depends on rows that are laid out.
        if (!expected)
            QCOMPARE(row_widget<DoubleSlider>(layer, "roughness")->value(), 0.0);
        // Sends the signal that leaving the field would send. A handler that turned the text into
        // a number would destroy the expression here.
        QMetaObject::invokeMethod(roughness, "editingFinished");
        QCOMPARE(roughness->text(), QString("$u * 0.5"));

        // Renaming in the folded header renames the layer.
        if (expected)
        {
            layer->findChild<QLineEdit*>("folded_layer_name")->setText("lacquer");
            // A double click on the panel unfolds it, and the full header must then show the name
            // typed into the folded one.
            QTest::mouseDClick(layer, Qt::LeftButton);
            QCOMPARE(layer->findChild<QLineEdit*>("layer_name")->text(), QString("lacquer"));
            QVERIFY(!layer->is_folded());
        }
    }

    void texture_binding_writes_a_quoted_lookup_relative_to_the_search_paths_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");

        // The paths are only compared as text, so none of these files has to exist.
        QTest::newRow("last search path first") << "/textures/wood.png" << "texture(\"wood.png\", $u, $v)";
        // The relative path "tex" is taken from the root, giving /project/tex. The root /project
        // matches this file as well and would give tex/a/b.png, so the explicit paths have to be
        // tried before it.
        QTest::newRow("relative search path") << "/project/tex/a/b.png" << "texture(\"a/b.png\", $u, $v)";
        QTest::newRow("root path") << "/project/c.png" << "texture(\"c.png\", $u, $v)";
        // The name merely begins with two dots; a test for a leading ".." without a separator
        // would mistake it for a file outside the root.
        QTest::newRow("name beginning with two dots") << "/project/..c.png" << "texture(\"..c.png\", $u, $v)";
        // With no matching path the absolute name stays. Quotes and backslashes each get a
        // backslash in front, as the name sits inside a quoted string of the expression.
        QTest::newRow("outside every path") << "/else/my \"odd\" \\ name.png"
                                           << "texture(\"/else/my \\\"odd\\\" \\\\ name.png\", $u, $v)";
    }

    void texture_binding_writes_a_quoted_lookup_relative_to_the_search_paths()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);

        foundation::SearchPaths& search_paths = m_project->search_paths();
        search_paths.set_root_path("/project");
        search_paths.push_back_explicit_path("/assets");
        search_paths.push_back_explicit_path("tex");
        search_paths.push_back_explicit_path("/textures");

        DisneyMaterialCustomUI& block = build(material({ layer("a", "0") }));
        QSignalSpy applied(&block, &CustomEntityUI::signal_apply);
        DisneyMaterialLayerUI* layer = block.get_layers()[0];

        // Answers the next file dialog with this file; the click below uses the answer up.
        m_dialogs->m_file_answers = { QStringList(file) };
        QTest::mouseClick(row_button(layer, "base_color", "Bind Texture..."), Qt::LeftButton);
        QCOMPARE(m_dialogs->m_file_dialogs.last().m_caption, QString("Pick Texture File..."));
        QCOMPARE(QString::fromStdString(text(layer, "base_color")), expected);
        QCOMPARE(applied.count(), 1);
        // An empty string means that the expression was accepted, so the escaped name also parses.
        QCOMPARE(renderer::DisneyMaterialLayer::check_expression(text(layer, "base_color")), std::string());

        // A cancelled dialog changes nothing.
        QTest::mouseClick(row_button(layer, "mask", "Bind Texture..."), Qt::LeftButton);
        QCOMPARE(text(layer, "mask"), std::string("1.0"));
        QCOMPARE(applied.count(), 1);
    }

    void colour_dialog_applies_every_colour_and_cancel_restores_the_first_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("applied");

        // One signal for the red that was chosen and one for putting the old colour back on
        // cancelling.
        QTest::newRow("changed then cancelled") << true << 2;
        // Cancelling without a change must not apply anything, or merely looking at the dialog
        // would modify the project.
        QTest::newRow("cancelled unchanged") << false << 0;
    }

    void colour_dialog_applies_every_colour_and_cancel_restores_the_first()
    {
        QFETCH(bool, change);

        foundation::Dictionary values = layer("a", "0");
        values.strings().insert("base_color", "[0.2, 0.4, 0.6]");
        DisneyMaterialCustomUI& block = build(material({ values }));
        QSignalSpy applied(&block, &CustomEntityUI::signal_apply);
        DisneyMaterialLayerUI* layer = block.get_layers()[0];

        QString shown;
        // The click below does not return until the modal dialog is closed, so the dialog has to
        // be handled from a timer that fires inside its event loop. If no colour dialog is active,
        // "shown" stays empty and the title check fails.
        QTimer::singleShot(0, [&shown, change]()
        {
            QColorDialog* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            shown = dialog->windowTitle();
            if (change)
                dialog->setCurrentColor(QColor(255, 0, 0));
            dialog->reject();
        });
        layer->findChild<QToolButton*>("color_picker")->click();

        QCOMPARE(shown, QString("Pick Color"));
        QTEST(applied.count(), "applied");
        // Compares the text itself, so the original spelling has to come back, brackets and commas
        // included.
        QCOMPARE(text(layer, "base_color"), std::string("[0.2, 0.4, 0.6]"));
    }

    // Follows an expression from the input into the editor window and back, with a single apply at
    // the end.
    void expression_editor_writes_an_applied_expression_into_the_input()
    {
        DisneyMaterialCustomUI& block = build(material({ layer("a", "0") }));
        QSignalSpy applied(&block, &CustomEntityUI::signal_apply);
        DisneyMaterialLayerUI* layer = block.get_layers()[0];
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

        QTest::mouseClick(row_button(layer, "roughness", "Bind Expression..."), Qt::LeftButton);
        ExpressionEditorWindow* window = expression_window();
        QVERIFY(window != nullptr);
        // The window starts with the input's current text, here the default roughness.
        QCOMPARE(window->get_expression(), std::string("0.1"));

        window->findChild<QTextEdit*>("expression_editor")->setPlainText("$v * 0.3");
        // Called by name through Qt's meta-object system; the result is false if the window has no
        // such slot.
        QVERIFY(QMetaObject::invokeMethod(window, "slot_accept"));
        QCOMPARE(text(layer, "roughness"), std::string("$v * 0.3"));
        QCOMPARE(applied.count(), 1);
    }

    // Runs the whole path from a project file through the attribute editor to rendered pixels, so
    // it also covers what the block-level tests leave out: the entity in the scene receives the
    // applied values and the renderer accepts them.
    void editing_a_disney_material_shows_its_layers_and_it_renders()
    {
        // The Cornell box with a Disney material "wood" on the white surfaces, small.
        const QString directory = QDir(output_path("disney_project")).absolutePath();
        QDir().mkpath(directory);
        const QString project_path = directory + "/disney_cornell_box.lanterrow";
        {
            renderer::ProjectFileReader reader;
            foundation::auto_release_ptr<renderer::Project> project = reader.load_builtin("cornell_box");
            renderer::Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
            foundation::auto_release_ptr<renderer::Material> wood =
                renderer::DisneyMaterialFactory().create("wood", renderer::ParamArray());
            // The factory returns the base class, while adding a layer belongs to the Disney
            // material; the cast is valid because the factory above made exactly that type.
            static_cast<renderer::DisneyMaterial*>(wood.get())->add_new_default_layer();
            assembly.materials().insert(wood);

            for (renderer::ObjectInstance& instance : assembly.object_instances())
            {
                // Collects the slots first and assigns afterwards, so that the mappings are not
                // changed while they are being iterated.
                std::vector<std::string> white_slots;
                for (const auto& mapping : instance.get_front_material_mappings())
                {
                    if (std::string(mapping.value()) == "white_material")
                        white_slots.push_back(mapping.key());
                }
                for (const std::string& slot : white_slots)
                    instance.assign_material(slot.c_str(), renderer::ObjectInstance::FrontSide, "wood");
            }

            // Just 1200 pixels, which keeps the rendering short.
            project->get_frame()->get_parameters().insert("resolution", "40 30");
            QVERIFY(renderer::ProjectFileWriter::write(*project, project_path.toUtf8().constData()));
        }

        // A texture of the project, with a quote and a space in its name.
        const QString texture_directory = directory + "/textures";
        QDir().mkpath(texture_directory);
        // Lies below the project's directory, so the lookup is expected to be written relative to
        // it, with the quotes escaped.
        const QString texture_path = texture_directory + "/pale \"oak\".png";
        QImage texture(4, 4, QImage::Format_RGB32);
        texture.fill(qRgb(200, 170, 120));
        QVERIFY(texture.save(texture_path, "PNG"));

        MainWindow window;
        window.resize(1400, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.open_project(project_path));
        window.get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");

        renderer::Assembly& assembly =
            *window.get_project_manager()->get_project()->get_scene()->assemblies().get_by_name("assembly");
        QTreeWidget* tree = window.findChild<QTreeWidget*>("treewidget_project_explorer_scene");
        // Recursive, since the material sits deep in the tree; without that flag only top-level
        // items are searched.
        const QList<QTreeWidgetItem*> found = tree->findItems("wood", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree->clearSelection();
        found.first()->setSelected(true);
        // Selecting an item rebuilds the attribute editor. Widgets of the previous one may still
        // await deletion and would be counted by findChildren() below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The attribute editor shows the material's layer; adding one applies at once.
        QWidget* contents = window.findChild<QWidget*>("attribute_editor_scrollarea_contents");
        QCOMPARE(contents->findChildren<DisneyMaterialLayerUI*>().size(), 1);
        QTest::mouseClick(contents->findChild<QPushButton*>("add_new_layer"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const renderer::Material* wood = assembly.materials().get_by_name("wood");
        QVERIFY(wood != nullptr);
        QCOMPARE(std::string(wood->get_model()), std::string("disney_material"));
        // This also checks the numbering: for bad numbers the helper returns a list of one entry,
        // not two.
        QCOMPARE(names_by_number(wood->get_parameters()).size(), 2);

        // The second layer takes the texture on half of its mask.
        const QList<DisneyMaterialLayerUI*> layers = contents->findChildren<DisneyMaterialLayerUI*>();
        QCOMPARE(layers.size(), 2);
        // findChildren() gives no promise about display order, so the upper layer is recognised by
        // its name.
        DisneyMaterialLayerUI* top = layers[0]->get_values().strings().get<std::string>("layer_name") == "layer2" ? layers[0] : layers[1];
        m_dialogs->m_file_answers = { QStringList(texture_path) };
        QTest::mouseClick(row_button(top, "base_color", "Bind Texture..."), Qt::LeftButton);
        // The answer was taken, which proves that the click really opened a file dialog.
        QVERIFY(m_dialogs->m_file_answers.isEmpty());
        QLineEdit* mask = top->findChild<QLineEdit*>("mask");
        mask->setText("0.5");
        // setText() does not send editingFinished; the Return key does, and so applies the value.
        QTest::keyClick(mask, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Looked up again instead of reusing the earlier pointer, as applying an edit may replace
        // the material in the assembly.
        wood = assembly.materials().get_by_name("wood");
        const foundation::Dictionary& parameters = wood->get_parameters();
        QCOMPARE(names_by_number(parameters), QStringList({ "layer1", "layer2" }));
        QCOMPARE(
            QString::fromUtf8(parameters.dictionary("layer2").strings().get("base_color")),
            QString("texture(\"textures/pale \\\"oak\\\".png\", $u, $v)"));
        QCOMPARE(std::string(parameters.dictionary("layer2").strings().get("mask")), std::string("0.5"));

        window.grab().save(output_path("disney_material_editor_in_main_window.png"));
        contents->grab().save(output_path("disney_material_editor_two_layers.png"));

        window.start_rendering(MainWindow::FinalRendering);
        // Rendering runs on after start_rendering() returns, so the log and the frame are read
        // only once it has ended.
        QVERIFY(wait_until([&window]() { return !window.get_rendering_manager()->is_rendering(); }));
        const QString log = window.findChild<QTextEdit*>("textedit_log")->toPlainText();
        // On failure, prints up to 400 characters of the log from the first error on.
        QVERIFY2(!log.contains("error   |"), qPrintable(log.mid(log.indexOf("error   |"), 400)));
        QVERIFY(log.contains("rendering finished in"));
        window.get_render_tab()->get_render_widget()->capture().save(output_path("disney_material_render.png"));

        // Every pixel finite, and the image not black.
        const foundation::Image& image = window.get_project_manager()->get_project()->get_frame()->image();
        const foundation::CanvasProperties& props = image.properties();
        QCOMPARE(props.m_canvas_width, std::size_t(40));
        double sum = 0.0;
        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                foundation::Color4f pixel;
                image.get_pixel(x, y, pixel);
                for (std::size_t c = 0; c < 4; ++c)
                    QVERIFY(std::isfinite(pixel[c]));
                // Alpha is left out, as an opaque black image would otherwise pass.
                sum += pixel[0] + pixel[1] + pixel[2];
            }
        }
        // The mean over the pixels of red, green and blue added together: with 1200 pixels the sum
        // has to exceed 60.
        QVERIFY(sum / (props.m_canvas_width * props.m_canvas_height) > 0.05);

        // The edits were never saved, so the answers must be waiting before close(), which asks
        // about them.
        m_dialogs->m_button_answers = { QMessageBox::Discard, QMessageBox::Discard };
        window.close();
    }
};

STUDIO_TEST_CLASS(TestDisneyMaterialEditor)

#include "test_disneymaterialeditor.moc"
