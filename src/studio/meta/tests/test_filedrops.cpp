#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/entityeditorwindow.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/materialassignmenteditorwindow.h"
#include "studio/mainwindow/project/projectmanager.h"

#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/utility/dictionary.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <string>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::wait_until;
using studiotestutils::trigger;

namespace test_filedrops {

// The text of a line edit, or of the plain text edit whose viewport the field is.
inline QString text_of(const QWidget* field)
{
    if (const QLineEdit* line_edit = qobject_cast<const QLineEdit*>(field))
        return line_edit->text();
    return qobject_cast<const QPlainTextEdit*>(field->parentWidget())->toPlainText();
}

// What a file manager hands over for a dragged file: its URL, and the URL as text.
inline void set_file(QMimeData& mime_data, const QString& path)
{
    mime_data.setUrls({ QUrl::fromLocalFile(path) });
    mime_data.setText(QUrl::fromLocalFile(path).toString());
}

}   // namespace test_filedrops

using test_filedrops::set_file;
using test_filedrops::text_of;

class TestFileDrops
  : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;
    QString                         m_dropped_project;

    renderer::Project* project() const
    {
        return m_window->get_project_manager()->get_project();
    }

    renderer::Assembly& assembly() const
    {
        return *project()->get_scene()->assemblies().get_by_name("assembly");
    }

    QTreeWidget* tree() const
    {
        return m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
    }

    // The item of the assembly reached by titles, or null.
    ItemBase* assembly_item(const QStringList& path) const
    {
        return studiotestutils::find_item(tree(), QStringList({ "Project", "Scene", "Assemblies", "assembly" }) + path);
    }

    // Selects the item alone: the attribute editor shows its form, whose widgets Qt
    // shows from the event loop.
    QWidget* attribute_editor_form(ItemBase* item) const
    {
        tree()->clearSelection();
        item->setSelected(true);
        QCoreApplication::processEvents();
        return m_window->findChild<QWidget*>("attribute_editor_scrollarea_contents");
    }

    template <typename Window>
    Window* shown_window() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (Window* window : m_window->findChildren<Window*>())
        {
            if (window->isVisible())
                return window;
        }
        return nullptr;
    }

    // The text field of the row's place, shown on screen; null when it is not.
    QWidget* field(const QString& place)
    {
        QWidget* result = nullptr;
        if (place == "attribute editor: material name")
            result = attribute_editor_form(assembly_item({ "Materials", "red_material" }))->findChild<QLineEdit*>("__name");
        else if (place == "attribute editor: material EDF")
        {
            if (QWidget* edf = attribute_editor_form(assembly_item({ "Materials", "red_material" }))->findChild<QWidget*>("edf"))
                result = edf->findChild<QLineEdit*>();
        }
        else if (place == "project explorer filter")
            result = m_window->findChild<QLineEdit*>("lineedit_filter");
        else if (place == "python console")
        {
            // The editor's viewport is the widget under the mouse, which a drag enters.
            if (QPlainTextEdit* editor = m_window->findChild<QPlainTextEdit*>("python_editor"))
                result = editor->viewport();
        }
        else if (place == "entity editor window: colour name")
        {
            static_cast<CollectionItemBaseSlots*>(assembly_item({ "Colors" }))->slot_create();
            if (EntityEditorWindow* window = shown_window<EntityEditorWindow>())
                result = window->findChild<QLineEdit*>("__name");
        }
        else if (place == "material assignment window: front material")
        {
            trigger(assembly_item({ "Object Instances", "floor_inst" }), "Assign Materials...");
            if (MaterialAssignmentEditorWindow* window = shown_window<MaterialAssignmentEditorWindow>())
                result = window->findChildren<QLineEdit*>().value(0);
        }

        return result != nullptr && QTest::qWaitForWindowExposed(result->window()) && result->isVisible() ? result : nullptr;
    }

    QString screenshot_name(const QString& suffix = QString()) const
    {
        QString tag = QString(QTest::currentDataTag()).replace(": ", "_").replace(' ', '_');
        return output_path(QString("file_drop_%1%2.png").arg(tag, suffix));
    }

  private slots:
    void initTestCase()
    {
        const QString directory = QDir(output_path("")).absoluteFilePath("file_drops");
        QVERIFY(QDir().mkpath(directory));
        m_dropped_project = studiotestutils::write_quad_project(
            directory + "/dropped.lanterrow", studiotestutils::grey_quad_material(), "quad_material");
        QVERIFY(!m_dropped_project.isEmpty());
    }

    void init()
    {
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->resize(1400, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->open_project("builtin:cornell_box"));
    }

    void cleanup()
    {
        m_dialogs->m_button_answers = { QMessageBox::Discard, QMessageBox::Discard };
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    void a_dropped_file_is_never_taken_as_text_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("opens_project");

        QTest::newRow("attribute editor: material name") << "attribute editor: material name" << true;
        QTest::newRow("attribute editor: material EDF") << "attribute editor: material EDF" << true;
        QTest::newRow("project explorer filter") << "project explorer filter" << true;
        QTest::newRow("python console") << "python console" << true;
        QTest::newRow("entity editor window: colour name") << "entity editor window: colour name" << false;
        QTest::newRow("material assignment window: front material") << "material assignment window: front material" << false;
    }

    // A file dragged onto a text field of the main window, docks included, goes to the
    // window, which opens it as a project after asking about the changes; a field of
    // another window refuses it. The field never takes the file's URL as text, and no
    // entity's name or reference becomes that URL.
    void a_dropped_file_is_never_taken_as_text()
    {
        QFETCH(QString, place);
        QFETCH(bool, opens_project);

        QWidget* target = field(place);
        QVERIFY2(target != nullptr, qPrintable(place));
        const QString text_before = text_of(target);
        const renderer::Project* project_before = project();
        const foundation::StringDictionary floor_materials =
            assembly().object_instances().get_by_name("floor_inst")->get_front_material_mappings();

        // Kept, in the box about the changes.
        m_window->slot_project_modified();
        m_dialogs->m_button_answers = { QMessageBox::Cancel };
        QMimeData mime_data;
        set_file(mime_data, m_dropped_project);
        studiotestutils::drag_and_drop(target, target->rect().center(), mime_data);

        QCOMPARE(text_of(target), text_before);
        QCOMPARE(m_dialogs->message_box_titles(), opens_project ? QStringList("Save Changes?") : QStringList());
        QVERIFY(project() == project_before);
        QVERIFY(m_window->get_project_manager()->is_project_dirty());

        target->window()->grab().save(screenshot_name());

        // Whatever the field commits now is what it held. Return may also accept and
        // close a window of its own, after which its field is not touched again.
        if (QLineEdit* line_edit = qobject_cast<QLineEdit*>(target))
        {
            QTest::keyClick(line_edit, Qt::Key_Return);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(assembly().materials().get_by_name("red_material") != nullptr);
        QVERIFY(assembly().object_instances().get_by_name("floor_inst")->get_front_material_mappings() == floor_materials);
        QVERIFY(project() == project_before);
        if (!opens_project)
            return;

        // Opened, once the changes may go.
        m_dialogs->m_message_boxes.clear();
        m_dialogs->m_button_answers = { QMessageBox::Discard };
        studiotestutils::drag_and_drop(target, target->rect().center(), mime_data);
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Save Changes?"));
        QVERIFY(m_window->get_project_manager()->is_project_open());
        QCOMPARE(QString::fromUtf8(project()->get_path()), m_dropped_project);
        QCoreApplication::processEvents();
        m_window->grab().save(screenshot_name("_opened"));
    }

    void a_dropped_text_goes_where_qt_puts_it_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");

        QTest::newRow("plain text") << "wood" << QString();
        QTest::newRow("web link") << "https://example.org/wood" << "https://example.org/wood";
    }

    // Text, and a link to no file, are typed into the field where they are dropped, as Qt
    // does; they never reach the window, which asks nothing.
    void a_dropped_text_goes_where_qt_puts_it()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);

        QWidget* target = field("attribute editor: material name");
        QVERIFY(target != nullptr);
        const renderer::Project* project_before = project();
        m_window->slot_project_modified();

        QMimeData mime_data;
        if (!url.isEmpty())
            mime_data.setUrls({ QUrl(url) });
        mime_data.setText(text);
        studiotestutils::drag_and_drop(target, target->rect().center(), mime_data);

        QVERIFY2(text_of(target).contains(text), qPrintable(text_of(target)));
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
        QVERIFY(project() == project_before);

        // Dropped on the window itself, a link opens nothing.
        studiotestutils::drag_and_drop(m_window.get(), m_window->rect().center(), mime_data);
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
        QVERIFY(project() == project_before);
    }
};

STUDIO_TEST_CLASS(TestFileDrops)

#include "test_filedrops.moc"
