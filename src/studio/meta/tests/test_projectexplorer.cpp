/*
 * Works the project tree, the attribute editor and the entity windows on the built-in Cornell box,
 * and follows each change into the renderer's project. init() gives each test a new window and
 * project; item() finds a tree node by its titles, select() or click() opens its form,
 * commit_line_edit() changes it and find() reads the entity back. Many tests then save the project
 * and load it with a second ProjectManager, to show that what was accepted can be read. Others
 * hold the project with a script's render or write; cleanup() ends such a claim before it closes
 * the window.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/attributeeditor.h"
#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/disneymateriallayerui.h"
#include "studio/mainwindow/project/entitybrowserwindow.h"
#include "studio/mainwindow/project/entityeditor.h"
#include "studio/mainwindow/project/entityeditorwindow.h"
#include "studio/mainwindow/project/expressioneditorwindow.h"
#include "studio/mainwindow/project/ientityvalueprovider.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/materialassignmenteditorwindow.h"
#include "studio/mainwindow/project/objectinstanceitem.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/project/searchpathswindow.h"
#include "studio/mainwindow/pythonconsole/pythonconsolewidget.h"
#include "studio/mainwindow/pythonconsole/zoomableplaintextedit.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/mainwindow/renderingsettingswindow.h"
#include "studio/utility/doubleslider.h"

#include "shared/application/application.h"

#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/tilecallbackbase.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputbinder.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/platform/system.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::python_text;
using studiotestutils::wait_until;
using studiotestutils::settle_events;
using studiotestutils::child_titles;
using studiotestutils::trigger;
using studiotestutils::start_script_render;
using studiotestutils::stop_script_render;

class TestProjectExplorer
  : public QObject
{
    Q_OBJECT

  private:
    // Counts the progressive frame updates of the renders it joins.
    class FrameUpdateCounter
      : public renderer::ITileCallbackFactory
    {
      public:
        // Atomic because renders report their updates from their own threads while the test reads
        // the count from the main thread.
        std::atomic<int> m_updates{0};

        // Does nothing, because the factory is a member of the test object and was not allocated
        // for the render. Deleting it here would destroy memory that the test still owns.
        void release() override {}

        // Each callback gets a reference to the one counter, so the updates of all callbacks made
        // by this factory add up. A callback is allocated here and deletes itself in its
        // release().
        renderer::ITileCallback* create() override
        {
            return new Callback(m_updates);
        }

      private:
        class Callback
          : public renderer::TileCallbackBase
        {
          public:
            explicit Callback(std::atomic<int>& updates)
              : m_updates(updates)
            {
            }

            void release() override
            {
                // Matches the new in create(). Nothing may touch the callback after this call.
                delete this;
            }

            void on_progressive_frame_update(const renderer::Frame*) override
            {
                ++m_updates;
            }

          private:
            // Refers into the factory, which therefore has to outlive the callbacks it made.
            std::atomic<int>& m_updates;
        };
    };

    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;
    FrameUpdateCounter              m_frame_update_counter;     // outlives the renders that a failed test leaves

    // Dereferences the open project without a check, so it must not be called once the project is
    // closed. The reference is fetched anew at each call, because opening or reloading a project
    // puts another object in its place.
    renderer::Project& project() const
    {
        return *m_window->get_project_manager()->get_project();
    }

    // Looks the assembly up by name each time, so it stays right after a project is reopened. It
    // cannot be used once the assembly has been deleted.
    renderer::Assembly& assembly() const
    {
        return *project().get_scene()->assemblies().get_by_name("assembly");
    }

    QTreeWidget* tree() const
    {
        return m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
    }

    QWidget* attribute_editor_contents() const
    {
        return m_window->findChild<QWidget*>("attribute_editor_scrollarea_contents");
    }

    // The item reached from the root by titles, or null.
    ItemBase* item(const QStringList& path) const
    {
        return studiotestutils::find_item(tree(), path);
    }

    // Takes the title of one collection directly below the assembly, such as "Colors". For an
    // entity inside a collection, take its child or spell the whole path out with item().
    ItemBase* assembly_item(const QString& title) const
    {
        return item({ "Project", "Scene", "Assemblies", "assembly", title });
    }

    // Selects the item alone, which shows its form in the attribute editor.
    EntityEditor* select(ItemBase* item) const
    {
        tree()->clearSelection();
        item->setSelected(true);
        // The widgets of the former form may still await deletion under the same parent. Sending
        // the deferred deletions now keeps a later findChild() by name from returning a field of
        // the old form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Null when the dock shows no form, for instance while two items are selected.
        return m_window->get_attribute_editor()->get_entity_editor();
    }

    // The entity editor window opened last, or null.
    static EntityEditorWindow* editor_window()
    {
        EntityEditorWindow* result = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (EntityEditorWindow* window = qobject_cast<EntityEditorWindow*>(widget))
            {
                // A window that was closed can remain among the top-level widgets until its
                // deferred deletion is run, so hidden ones are passed over.
                if (window->isVisible())
                    result = window;
            }
        }
        return result;
    }

    // Types into a line edit of the form and presses Return, which commits it.
    static void commit_line_edit(const EntityEditor* editor, const QString& name, const QString& text)
    {
        // Old forms are removed first, as an outdated field of the same name could otherwise be
        // found and edited without effect.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The editor's parent is the widget that holds its form. Searching below it keeps apart
        // the fields of two forms open at once, say the attribute editor and an entity window,
        // whose inputs have the same names.
        QWidget* parent = qobject_cast<QWidget*>(editor->parent());
        // A line edit of that name, or the one inside the input widget of that name.
        QWidget* widget = parent->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QLineEdit* line_edit = qobject_cast<QLineEdit*>(widget);
        if (line_edit == nullptr)
            line_edit = widget->findChild<QLineEdit*>();
        // As in other helpers here, a failed QVERIFY returns from the helper only, so the calling
        // test runs on after the failure is recorded.
        QVERIFY(line_edit != nullptr);
        line_edit->setText(text);
        // setText() does not count as a finished edit. Return makes the line edit emit its
        // returnPressed() and editingFinished() signals, as it would for a user.
        QTest::keyClick(line_edit, Qt::Key_Return);
    }

    // Selects by the item's data, which is the model's identifier, and not by the label shown. The
    // change rebuilds the form, so fields found earlier must be looked up again afterwards; the
    // deferred deletions are sent here so that only the new form is left.
    static void choose_model(EntityEditor* editor, const char* model)
    {
        QWidget* parent = qobject_cast<QWidget*>(editor->parent());
        QComboBox* combobox = parent->findChild<QComboBox*>("__model");
        QVERIFY(combobox != nullptr);
        // findData() gives -1 for a model the list does not have, which would clear the choice
        // instead of changing it.
        combobox->setCurrentIndex(combobox->findData(model));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads the form's value, not the project's: what was typed but not yet accepted is seen here
    // too. An input that the form lacks gives "<no input>", which is kept distinct from an input
    // that is empty.
    static std::string value(const EntityEditor* editor, const char* name)
    {
        const IInputWidgetProxy* proxy = editor->get_input_widget_proxy(name);
        return proxy != nullptr ? proxy->get() : std::string("<no input>");
    }

    // Clicks OK and runs the deferred deletions. After an accepted form the window may be
    // destroyed, so the pointer must not be used again; after a refused one the window stays open
    // and can still be read.
    static void accept(EntityEditorWindow* window)
    {
        window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Walks the container and returns a pointer to the entity itself, or null. Tests keep such a
    // pointer to tell whether an edit replaced the entity: a different address for the same name
    // means that a new one was put in its place.
    template <typename Entity>
    static const Entity* find(const renderer::TypedEntityVector<Entity>& container, const char* name)
    {
        for (const auto& entity : container)
        {
            if (std::string(entity.get_name()) == name)
                return &entity;
        }
        return nullptr;
    }

    // Saves the project and reads it back into a project manager of its own.
    void save_and_read_back(ProjectManager& reader, const QString& filename)
    {
        // Each call makes the reader load another project, so entities found after an earlier call
        // have to be looked up again. A project that cannot be read back fails here, even when the
        // values of interest were applied in memory.
        const QString path = QDir(output_path("")).absoluteFilePath(filename);
        QVERIFY(m_window->save_project(path));
        QVERIFY(reader.load_project(path.toStdString()));
    }

    // The assembly belongs to the reader's project: the reference holds while the reader lives and
    // until it loads again.
    static renderer::Assembly& read_assembly(const ProjectManager& reader)
    {
        return *reader.get_project()->get_scene()->assemblies().get_by_name("assembly");
    }

    // Reads the widget as it stands and does not run the event loop. A line that still has to be
    // delivered to the widget is therefore not seen until the caller has waited or processed
    // events.
    QString log_text() const
    {
        return m_window->findChild<QTextEdit*>("textedit_log")->toPlainText();
    }

    // Clicks the item in the tree, which selects it alone and shows its form.
    EntityEditor* click(ItemBase* item) const
    {
        // An item inside a collapsed branch has no rectangle to click, so its ancestors are opened
        // first. The first call names the base class to get the tree widget's own parent().
        for (QTreeWidgetItem* parent = item->QTreeWidgetItem::parent(); parent != nullptr; parent = parent->parent())
            parent->setExpanded(true);
        tree()->scrollToItem(item);
        // visualItemRect() is in the coordinates of the viewport, and the viewport is the widget
        // that receives mouse events for the items, so the click goes there and not to the tree
        // itself.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, tree()->visualItemRect(item).center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_window->get_attribute_editor()->get_entity_editor();
    }

    // Lowers the samples to 4 so that the renders end soon. Call it before start_rendering().
    void use_quick_render_settings()
    {
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
    }

    // Starts, from the console, a thread that writes the open project to the path. When
    // held, a log target holds the write at its first message until the script opens the
    // gate, so that it stays under way for as long as the test needs.
    void start_script_write(const QString& path, const bool held = true)
    {
        PythonConsoleWidget* console = m_window->findChild<PythonConsoleWidget*>("textedit_python_console");
        QVERIFY(console != nullptr);
        // The arguments are named by number, not by order: %2 is the flag and %1 the path further
        // down. This form of arg() replaces them in one pass, so a path that contains "%2" is left
        // as it is. A held write blocks in Gate.write() for at most 60 seconds, and once the event
        // is set the wait returns at once.
        QVERIFY(console->execute(
            QString(
                "import threading\n"
                "class Gate(lwr.ILogTarget):\n"
                "    def __init__(self):\n"
                "        lwr.ILogTarget.__init__(self)\n"
                "        self.open = threading.Event()\n"
                "    def write(self, category, file, line, header, message):\n"
                "        if message.startswith('writing project file'):\n"
                "            self.open.wait(60)\n"
                "gate, held = Gate(), %2\n"
                "if held:\n"
                "    lwr.global_logger().add_target(gate)\n"
                "written = []\n"
                "thread = threading.Thread(\n"
                "    target=lambda: written.append(lwr.ProjectFileWriter().write(studio.current_project(), %1)), daemon=True)\n"
                "thread.start()\n")
            .arg(python_text(path), held ? "True" : "False")));
        // Returns only once the project reports a write, so the caller can try its change straight
        // away without racing the thread's start.
        QVERIFY(wait_until([this]() { return project().is_being_written(); }, 20000));
    }

    // Lets the write go on and waits for it, which must have written the project.
    void join_script_write()
    {
        // The gate has to open before the join, or the join would sit out the gate's 60 seconds.
        // Setting the event does no harm to a write that was not held. The last line makes the
        // script fail unless exactly one write ran and returned True.
        PythonConsoleWidget* console = m_window->findChild<PythonConsoleWidget*>("textedit_python_console");
        QVERIFY(console->execute(
            "gate.open.set()\n"
            "thread.join()\n"
            "if held:\n"
            "    lwr.global_logger().remove_target(gate)\n"
            "assert written == [True]\n"));
    }

    // For tests whose project is still open: the check goes through project(). Where the write is
    // joined after the project was closed, join_script_write() is used alone.
    void end_script_write()
    {
        join_script_write();
        QVERIFY(!project().is_being_written());
    }

    // Makes the window active, so that keys reach its shortcuts.
    void activate_window()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // The key is sent to the main window, whose shortcuts are meant. The window is activated first
    // on each call, since an entity window or a dialog may have taken the activation since.
    void press(const Qt::Key key, const Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        activate_window();
        QTest::keyClick(m_window.get(), key, modifiers);
    }

  private slots:
    void init()
    {
        // The scripted dialogs exist before the window is made and are released after it in
        // cleanup(), so a box raised while the window starts or closes still finds its answer.
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->resize(1400, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Expected names and counts throughout the tests, such as 8 objects, 4 colours and a frame
        // called "beauty", are those of this built-in project.
        QVERIFY(m_window->open_project("builtin:cornell_box"));
    }

    void cleanup()
    {
        // A test that failed midway can leave the script's claim on the project, and closing is
        // refused or held up while it lasts, so the claim is ended first. The null check has to
        // come before project(), which dereferences the project.
        if (m_window->get_project_manager()->get_project() != nullptr &&
            m_window->get_rendering_manager()->is_claimed_elsewhere(project()))
        {
            // A project claimed elsewhere is either being written or being rendered by the script;
            // each has its own way to be stopped.
            if (project().is_being_written())
                end_script_write();
            else stop_script_render(*m_window);
        }

        // Replaces the answers a test may have left over, so that unsaved changes are discarded
        // whatever the test did.
        m_dialogs->m_button_answers = { QMessageBox::Discard, QMessageBox::Discard };
        if (m_window->get_rendering_manager()->is_rendering())
        {
            // The studio's own render is ended and waited for before its window is destroyed.
            m_window->get_rendering_manager()->abort_rendering();
            m_window->get_rendering_manager()->wait_until_rendering_end();
        }
        // Entity editors and browsers are top-level windows that a failed test may have left open.
        // They are closed while the main window and its project still exist.
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (qobject_cast<EntityEditorWindow*>(widget) != nullptr || qobject_cast<EntityBrowserWindow*>(widget) != nullptr)
                widget->close();
        }
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    void cornell_box_tree_shows_its_collections_and_the_selected_form()
    {
        QVERIFY(m_window->get_project_explorer() != nullptr);
        QCOMPARE(child_titles(tree()->topLevelItem(0)), QStringList({ "Scene", "Output" }));
        QCOMPARE(
            child_titles(item({ "Project", "Scene" })),
            QStringList({ "Cameras", "environment", "Environment EDFs", "Environment Shaders", "Colors", "Textures",
                          "Texture Instances", "Shader Groups", "Assemblies", "Assembly Instances" }));
        QCOMPARE(
            child_titles(item({ "Project", "Scene", "Assemblies", "assembly" })),
            QStringList({ "Colors", "Textures", "Texture Instances", "BSDFs", "BSSRDFs", "EDFs", "Surface Shaders",
                          "Materials", "Lights", "Objects", "Object Instances", "Volumes", "Shader Groups",
                          "Assemblies", "Assembly Instances" }));

        // Later tests count from these numbers: an object deleted leaves 7, an instance created
        // makes 9, a refused colour leaves 4.
        QCOMPARE(item({ "Project", "Scene", "Assemblies" })->childCount(), 1);
        QCOMPARE(item({ "Project", "Scene", "Assembly Instances" })->childCount(), 1);
        QCOMPARE(item({ "Project", "Scene", "Cameras" })->childCount(), 1);
        QCOMPARE(assembly_item("Objects")->childCount(), 8);
        QCOMPARE(assembly_item("Object Instances")->childCount(), 8);
        QCOMPARE(assembly_item("Colors")->childCount(), 4);
        QCOMPARE(assembly_item("BSDFs")->childCount(), 4);
        QCOMPARE(assembly_item("EDFs")->childCount(), 1);
        QCOMPARE(assembly_item("Materials")->childCount(), 4);
        // The titles are in alphabetical order, which lets later tests take child(0) or the last
        // entry for a known colour.
        QCOMPARE(child_titles(assembly_item("Colors")), QStringList({ "green", "light_radiance", "red", "white" }));
        QCOMPARE(item({ "Project", "Output" })->child(0)->text(0), QString(project().get_frame()->get_name()));

        // Collections are bold and offer only their creation entry.
        QVERIFY(assembly_item("BSDFs")->font(0).bold());
        // The caller owns the returned menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(assembly_item("BSDFs")->get_single_item_context_menu());
        QStringList entries;
        // Separators are actions as well, with no text of interest, so they are left out of the
        // comparison.
        for (QAction* action : menu->actions())
        {
            if (!action->isSeparator())
                entries << action->text();
        }
        QCOMPARE(entries, QStringList("Create BSDF..."));

        // Selecting a BSDF shows its form; selecting two empties the dock.
        const foundation::UniqueID bsdf_uid = find(assembly().bsdfs(), "red_material_brdf")->get_uid();
        // select_entity() returns the tree item of that entity, or null when the tree has none. It
        // opens the branches above the item, which were not expanded before.
        ItemBase* bsdf_item = m_window->get_project_explorer()->select_entity(bsdf_uid);
        QCOMPARE(bsdf_item, item({ "Project", "Scene", "Assemblies", "assembly", "BSDFs", "red_material_brdf" }));
        QVERIFY(assembly_item("BSDFs")->isExpanded());
        QCoreApplication::processEvents();
        EntityEditor* editor = m_window->get_attribute_editor()->get_entity_editor();
        QVERIFY(editor != nullptr);
        QCOMPARE(value(editor, "__name"), std::string("red_material_brdf"));
        QCOMPARE(value(editor, "__model"), std::string("lambertian_brdf"));
        // The input holds the name of the colour entity, "red", and not its values.
        QCOMPARE(value(editor, "reflectance"), std::string("red"));
        QVERIFY(attribute_editor_contents()->findChild<QComboBox*>("__model")->isVisible());
        m_window->grab().save(output_path("project_explorer_cornell_box.png"));

        // Adds a second item to the selection without clearing the first, so no single entity is
        // left whose form could be shown.
        assembly_item("BSDFs")->child(0)->setSelected(true);
        QVERIFY(m_window->get_attribute_editor()->get_entity_editor() == nullptr);

        // The frame's form names its camera.
        editor = select(static_cast<ItemBase*>(item({ "Project", "Output" })->child(0)));
        QVERIFY(editor != nullptr);
        QCOMPARE(value(editor, "camera"), std::string("camera"));
    }

    void color_and_bsdf_created_edited_and_deleted_through_forms()
    {
        // One reader serves the whole test; after each save it holds the project just written, and
        // the entities are looked up in it anew.
        ProjectManager reader;

        // A blank name is refused in the specified box, and nothing is created.
        static_cast<CollectionItemBaseSlots*>(assembly_item("Colors"))->slot_create();
        EntityEditorWindow* window = editor_window();
        QVERIFY(window != nullptr);
        QCOMPARE(window->windowTitle(), QString("Create Color"));
        // The form opens with a name already filled in, made of the kind and a number.
        QCOMPARE(value(window->get_entity_editor(), "__name"), std::string("color1"));
        // set() changes the field alone. Nothing is checked until accept() clicks OK and the
        // window hands its values over.
        window->get_entity_editor()->get_input_widget_proxy("__name")->set("   ");
        accept(window);
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Failed to Create Color"));
        QCOMPARE(m_dialogs->m_message_boxes.last().m_text, QString("A valid name is required."));
        // The refusal must come before the project is touched, so the box still has its 4 colours.
        QCOMPARE(assembly().colors().size(), std::size_t(4));

        // The window stays with what was typed, until it is cancelled.
        QVERIFY(window->isVisible());
        QCOMPARE(value(window->get_entity_editor(), "__name"), std::string("   "));
        window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Cancel)->click();
        // Cancel closes the window and leaves its deletion to the event loop; with that done,
        // editor_window() finds none.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor_window() == nullptr);

        // So is a form without a model, and an unknown model.
        foundation::Dictionary values;
        values.strings().insert("__name", "bsdf_without_model");
        // The slot is called directly because the form could not send these values: its model list
        // offers only models that exist. The checks behind the form have to hold without it.
        QVERIFY(QMetaObject::invokeMethod(assembly_item("BSDFs"), "slot_create_accepted", Q_ARG(foundation::Dictionary, values)));
        QCOMPARE(m_dialogs->m_message_boxes.last().m_title, QString("Failed to Create BSDF"));
        QCOMPARE(m_dialogs->m_message_boxes.last().m_text, QString("Required parameter \"__model\" missing."));
        values.strings().insert("__model", "no_such_brdf");
        QVERIFY(QMetaObject::invokeMethod(assembly_item("BSDFs"), "slot_create_accepted", Q_ARG(foundation::Dictionary, values)));
        // The "__model" entry was added to the same dictionary, so this time the check for a
        // missing model is passed and the lookup of the model fails.
        QCOMPARE(m_dialogs->m_message_boxes.last().m_text, QString("Unknown entity \"no_such_brdf\"."));
        QCOMPARE(assembly().bsdfs().size(), std::size_t(4));
        QCOMPARE(assembly_item("BSDFs")->childCount(), 4);

        // Creation.
        static_cast<CollectionItemBaseSlots*>(assembly_item("Colors"))->slot_create();
        window = editor_window();
        window->get_entity_editor()->get_input_widget_proxy("__name")->set("blue");
        // 0.25, 0.5 and 0.75 are exact in binary, so the floats read back from the file can be
        // compared for equality.
        window->get_entity_editor()->get_input_widget_proxy("color")->set("0.25 0.5 0.75");
        QCoreApplication::processEvents();
        window->grab().save(output_path("entity_editor_window_create_color.png"));
        accept(window);
        // "blue" sorts ahead of the others and becomes child(0), which the edit below relies on.
        QCOMPARE(child_titles(assembly_item("Colors")), QStringList({ "blue", "green", "light_radiance", "red", "white" }));
        save_and_read_back(reader, "explorer_color_created.lanterrow");
        const renderer::ColorEntity* color = find(read_assembly(reader).colors(), "blue");
        QVERIFY(color != nullptr);
        QCOMPARE(color->get_values()[1], 0.5f);

        // Edition through the attribute editor.
        EntityEditor* editor = select(static_cast<ItemBase*>(assembly_item("Colors")->child(0)));
        // Committing in the attribute editor applies the edit at once; there is no OK. Index 0 and
        // index 2 are both checked below, since the red and blue values change from 0.25 and 0.75
        // to 0.125 and 0.5.
        commit_line_edit(editor, "color", "0.125 0.25 0.5");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        save_and_read_back(reader, "explorer_color_edited.lanterrow");
        color = find(read_assembly(reader).colors(), "blue");
        QVERIFY(color != nullptr);
        QCOMPARE(color->get_values()[2], 0.5f);
        QCOMPARE(color->get_values()[0], 0.125f);

        // A BSDF made from its form, naming the new colour.
        static_cast<CollectionItemBaseSlots*>(assembly_item("BSDFs"))->slot_create();
        window = editor_window();
        QCOMPARE(window->windowTitle(), QString("Create BSDF"));
        QCOMPARE(value(window->get_entity_editor(), "__name"), std::string("bsdf1"));
        // The model comes first: the reflectance input belongs to the chosen model's form, and
        // changing the model rebuilds that form.
        choose_model(window->get_entity_editor(), "lambertian_brdf");
        window->get_entity_editor()->get_input_widget_proxy("reflectance")->set("blue");
        accept(window);
        QVERIFY(item({ "Project", "Scene", "Assemblies", "assembly", "BSDFs", "bsdf1" }) != nullptr);
        save_and_read_back(reader, "explorer_bsdf_created.lanterrow");
        const renderer::BSDF* bsdf = find(read_assembly(reader).bsdfs(), "bsdf1");
        QVERIFY(bsdf != nullptr);
        QCOMPARE(std::string(bsdf->get_model()), std::string("lambertian_brdf"));
        QCOMPARE(bsdf->get_parameters().get<std::string>("reflectance"), std::string("blue"));

        // Its edit window: a changed multiplier, then OK.
        ItemBase* bsdf_item = item({ "Project", "Scene", "Assemblies", "assembly", "BSDFs", "bsdf1" });
        // Opens the entity's own window, which edits an existing BSDF, as its title tells.
        trigger(bsdf_item, "Edit...");
        window = editor_window();
        QCOMPARE(window->windowTitle(), QString("Edit BSDF"));
        commit_line_edit(window->get_entity_editor(), "reflectance_multiplier", "0.5");
        accept(window);
        save_and_read_back(reader, "explorer_bsdf_edited.lanterrow");
        bsdf = find(read_assembly(reader).bsdfs(), "bsdf1");
        QVERIFY(bsdf != nullptr);
        QCOMPARE(bsdf->get_parameters().get<std::string>("reflectance_multiplier"), std::string("0.5"));

        // Two BSDFs selected share a menu; a BSDF and a colour get none.
        tree()->clearSelection();
        QList<ItemBase*> selection;
        selection << item({ "Project", "Scene", "Assemblies", "assembly", "BSDFs", "bsdf1" })
                  << item({ "Project", "Scene", "Assemblies", "assembly", "BSDFs", "red_material_brdf" });
        // Items with the same class identifier can share a menu. It is equal for two BSDFs and
        // differs between a BSDF and a colour, and also between two collections of different
        // kinds.
        QCOMPARE(selection[0]->get_class_uid(), selection[1]->get_class_uid());
        QVERIFY(selection[0]->get_class_uid() != item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "blue" })->get_class_uid());
        QVERIFY(assembly_item("BSDFs")->get_class_uid() != assembly_item("EDFs")->get_class_uid());
        // Called on one of the selected items with the whole selection. As before, the caller owns
        // the menu.
        std::unique_ptr<QMenu> menu(selection[0]->get_multiple_items_context_menu(selection));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QString("Delete"));

        // Deletion of both through their menus.
        trigger(item({ "Project", "Scene", "Assemblies", "assembly", "BSDFs", "bsdf1" }), "Delete");
        // The BSDF that named "blue" is already gone at this point, so the colour is deleted
        // without a reference left to it.
        trigger(item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "blue" }), "Delete");
        QVERIFY(item({ "Project", "Scene", "Assemblies", "assembly", "BSDFs", "bsdf1" }) == nullptr);
        QVERIFY(item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "blue" }) == nullptr);
        save_and_read_back(reader, "explorer_deleted.lanterrow");
        QVERIFY(find(read_assembly(reader).bsdfs(), "bsdf1") == nullptr);
        QVERIFY(find(read_assembly(reader).colors(), "blue") == nullptr);
        QCOMPARE(read_assembly(reader).colors().size(), std::size_t(4));
        // Reads as an implication: if the project has unsaved changes, the title must begin with a
        // star. A project without changes passes whatever its title.
        QVERIFY(m_window->windowTitle().startsWith("*") || m_window->get_project_manager()->is_project_dirty() == false);
    }

    void model_change_rebuilds_the_form_keeping_shared_inputs()
    {
        static_cast<CollectionItemBaseSlots*>(assembly_item("BSDFs"))->slot_create();
        EntityEditorWindow* window = editor_window();
        EntityEditor* editor = window->get_entity_editor();

        choose_model(editor, "lambertian_brdf");
        // Shows that the Lambertian form has no roughness, so finding one after the change proves
        // that the form was rebuilt.
        QCOMPARE(value(editor, "roughness"), std::string("<no input>"));
        editor->get_input_widget_proxy("__name")->set("matte");
        editor->get_input_widget_proxy("reflectance")->set("red");
        // The multiplier is committed as typed text while the name and reflectance are only set,
        // so both ways of filling a field have to survive the change of model.
        commit_line_edit(editor, "reflectance_multiplier", "0.75");

        choose_model(editor, "orennayar_brdf");
        // The same EntityEditor serves before and after the change; only its inputs are replaced.
        // Values are carried over by the name of the input, so "reflectance" and "__name" keep
        // theirs and "roughness" appears new.
        QCOMPARE(value(editor, "__model"), std::string("orennayar_brdf"));
        QCOMPARE(value(editor, "__name"), std::string("matte"));
        QCOMPARE(value(editor, "reflectance"), std::string("red"));
        QCOMPARE(value(editor, "reflectance_multiplier"), std::string("0.75"));
        QVERIFY(value(editor, "roughness") != "<no input>");
        QCoreApplication::processEvents();
        window->grab().save(output_path("entity_editor_window_model_changed.png"));

        accept(window);
        const renderer::BSDF* bsdf = find(assembly().bsdfs(), "matte");
        QVERIFY(bsdf != nullptr);
        // The entity takes the model chosen last, not the one with which the form was first
        // filled.
        QCOMPARE(std::string(bsdf->get_model()), std::string("orennayar_brdf"));
    }

    void renaming_the_camera_keeps_the_next_render_working()
    {
        EntityEditor* editor = select(item({ "Project", "Scene", "Cameras", "camera" }));
        // The rename goes through the same field as any other edit, and the frame that refers to
        // the camera is not touched by the test.
        commit_line_edit(editor, "__name", "main_camera");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(item({ "Project", "Scene", "Cameras", "main_camera" }) != nullptr);
        // The frame finds its camera by name. Had the rename left the old name there, the next
        // render would stop with "no active camera".
        QCOMPARE(std::string(project().get_frame()->get_active_camera_name()), std::string("main_camera"));
        // Still one camera: the renamed one took the place of the old one and was not added beside
        // it.
        QCOMPARE(project().get_scene()->cameras().size(), std::size_t(1));

        use_quick_render_settings();
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY(!log_text().contains("no active camera"));
        QVERIFY(log_text().contains("rendering finished in"));
    }

    void renaming_a_material_rewrites_its_assignments()
    {
        EntityEditor* editor = select(item({ "Project", "Scene", "Assemblies", "assembly", "Materials", "red_material" }));
        commit_line_edit(editor, "__name", "crimson_material");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(item({ "Project", "Scene", "Assemblies", "assembly", "Materials", "crimson_material" }) != nullptr);
        // Counted so that the loops cannot pass by finding nothing: if no instance had a material
        // mapping, the check inside would never run and the count would stay 0.
        int assignments = 0;
        for (const renderer::ObjectInstance& instance : assembly().object_instances())
        {
            // A mapping leads from an object's material slot to the name of a material, so the
            // name is in its value.
            for (const auto& mapping : instance.get_front_material_mappings())
            {
                QVERIFY(std::string(mapping.value()) != "red_material");
                if (std::string(mapping.value()) == "crimson_material")
                    ++assignments;
            }
        }
        QVERIFY(assignments > 0);

        use_quick_render_settings();
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        // On failure, prints 400 characters of the log from its first error on.
        QVERIFY2(!log_text().contains("error   |"), qPrintable(log_text().mid(log_text().indexOf("error   |"), 400)));
        QVERIFY(log_text().contains("rendering finished in"));
    }

    void frame_edits_replace_the_frame_and_a_failed_one_keeps_it()
    {
        ItemBase* frame_item = static_cast<ItemBase*>(item({ "Project", "Output" })->child(0));
        // Kept only to compare addresses. Once an edit has replaced the frame the pointer must not
        // be followed, which is why the number of AOVs is read now.
        const renderer::Frame* old_frame = project().get_frame();
        const std::size_t aov_count = old_frame->aovs().size();

        EntityEditor* editor = select(frame_item);
        commit_line_edit(editor, "__name", "  ");
        // An edit builds a new entity from the form's values and swaps it in, so a failed edit
        // bears the title of a failed creation.
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Failed to Create Frame"));
        QCOMPARE(project().get_frame(), old_frame);
        QCOMPARE(child_titles(frame_item), QStringList("Post-Processing Stages"));

        // The item is selected again to work on the form as it stands after the refusal.
        editor = select(frame_item);
        commit_line_edit(editor, "resolution", "64 48");
        // The new address shows that the frame was replaced. The text "64 48" is width and height,
        // so the canvas must be 64 wide.
        QVERIFY(project().get_frame() != old_frame);
        QCOMPARE(project().get_frame()->image().properties().m_canvas_width, std::size_t(64));
        // The AOVs are no inputs of the form, so the new frame has to receive them from the old
        // one.
        QCOMPARE(project().get_frame()->aovs().size(), aov_count);
        QCOMPARE(child_titles(frame_item), QStringList("Post-Processing Stages"));
        QVERIFY(m_window->get_project_manager()->is_project_dirty());

        // The next render draws into a view of the new size.
        use_quick_render_settings();
        // The view was laid out for the old frame. Its capture must be 64 wide once the render has
        // drawn the new one.
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QCOMPARE(m_window->get_render_tab()->get_render_widget()->capture().width(), 64);
    }

    // A frame whose images would take more than this machine's memory is valid on a
    // larger one: its project opens with a warning and its resolution shows, without a
    // view of the frame's size; a render is refused, and one of a lowered resolution runs.
    void a_frame_too_large_for_this_machine_opens_and_its_resolution_can_be_lowered()
    {
        const std::uint64_t memory = foundation::System::get_total_physical_memory_size();
        QVERIFY(memory != 0);
        // Counts 16 bytes a pixel, so a row of 65536 pixels takes 1 MiB and one row more than fits
        // is asked for. With 16 GiB of memory the quotient is 16384, the height 16385, and the
        // image exceeds the memory by 1 MiB. The test thus adapts to the machine it runs on.
        const std::string resolution = "65536 " + std::to_string(memory / (16 * 65536) + 1);

        const QString path = QDir(output_path("")).absoluteFilePath("too_large_frame.lanterrow");
        QFile::remove(path);
        // The size is set among the parameters and written straight to a file; it takes effect for
        // a frame when that file is opened below.
        project().get_frame()->get_parameters().insert("resolution", resolution);
        QVERIFY(renderer::ProjectFileWriter::write(project(), path.toUtf8().constData()));

        QVERIFY(m_window->open_project(path));
        // The project must open without a box: the excess is told in the log only.
        QCOMPARE(m_dialogs->message_box_titles(), QStringList());
        // The message writes the resolution with an "x": "65536 16385" becomes "65536 x 16385".
        // The same text ends in two ways below, as a warning when the project opens and as the
        // refusal of a render.
        const QString excess =
            QString::fromStdString(
                "frame \"beauty\" of resolution " + std::string(resolution).replace(resolution.find(' '), 1, " x ") +
                " needs more memory for its 1 image than the " + foundation::pretty_size(memory) +
                " of physical memory of this machine");
        QVERIFY2(log_text().contains(excess + "; rendering it will be refused."), qPrintable(log_text()));
        // A view of no width stands for the frame that cannot be shown.
        QCOMPARE(m_window->get_render_tab()->get_render_widget()->width(), 0);

        ItemBase* frame_item = static_cast<ItemBase*>(item({ "Project", "Output" })->child(0));
        EntityEditor* editor = select(frame_item);
        QCOMPARE(value(editor, "resolution"), resolution);
        QCoreApplication::processEvents();
        m_window->grab().save(output_path("main_window_too_large_frame.png"));

        use_quick_render_settings();
        m_window->start_rendering(MainWindow::FinalRendering);
        // Also passes at once if the render was refused before it began; the log lines below tell
        // that nothing was rendered.
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY(log_text().contains(excess + "; nothing was rendered."));
        // Has to be checked before the lowered frame is rendered, as that render logs this very
        // line.
        QVERIFY(!log_text().contains("rendering finished in"));

        commit_line_edit(editor, "resolution", "64 48");
        // Lowering the resolution gives the view the frame's size at once, before a render starts.
        QCOMPARE(m_window->get_render_tab()->get_render_widget()->width(), 64);
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY(log_text().contains("rendering finished in"));
        QCOMPARE(m_window->get_render_tab()->get_render_widget()->capture().width(), 64);
    }

    // Qt Test runs the function ending in "_data" first, then the test once for each row. The rows
    // cover a clash within a kind, a clash across kinds ("floor" is an object), a clash in the
    // scene, and a name of the scene that an entity of the assembly may take, since the two have
    // separate name spaces.
    void renaming_to_a_name_taken_in_the_name_space_is_refused_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("new_name");
        QTest::addColumn<QString>("refusal");       // empty when the rename is taken

        const QStringList assembly_path({ "Project", "Scene", "Assemblies", "assembly" });
        QTest::newRow("colour to a colour's name")
            << (assembly_path + QStringList({ "Colors", "red" })) << "green" << "Color";
        QTest::newRow("colour to an object's name")
            << (assembly_path + QStringList({ "Colors", "red" })) << "floor" << "Color";
        QTest::newRow("material to a material's name")
            << (assembly_path + QStringList({ "Materials", "red_material" })) << "green_material" << "Material";
        QTest::newRow("camera to the assembly's name")
            << QStringList({ "Project", "Scene", "Cameras", "camera" }) << "assembly" << "Camera";
        QTest::newRow("colour to a name of the scene")
            << (assembly_path + QStringList({ "Colors", "red" })) << "camera" << "";
    }

    // The project file reader refuses two entities of one name in the scene or in one
    // assembly, whatever their kinds: such a rename would save a project that cannot be
    // opened again.
    void renaming_to_a_name_taken_in_the_name_space_is_refused()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, new_name);
        QFETCH(QString, refusal);

        EntityEditor* editor = select(item(path));
        commit_line_edit(editor, "__name", new_name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (refusal.isEmpty())
        {
            QVERIFY(m_dialogs->m_message_boxes.isEmpty());
            // mid() copies the path without its last title, and the new name is appended: {...,
            // "Colors", "red"} becomes {..., "Colors", "camera"}. The item must be found there.
            QVERIFY(item(path.mid(0, path.size() - 1) << new_name) != nullptr);
        }
        else
        {
            QCOMPARE(m_dialogs->message_box_titles(), QStringList("Failed to Create " + refusal));
            QVERIFY2(
                m_dialogs->m_message_boxes[0].m_text.startsWith("The name \"" + new_name + "\" is already used in "),
                qPrintable(m_dialogs->m_message_boxes[0].m_text));
            QVERIFY(item(path) != nullptr);
            // A refused rename must leave no trace, not even the mark of an unsaved change.
            QVERIFY(!m_window->get_project_manager()->is_project_dirty());
        }

        // Whatever happened, the project reads back.
        ProjectManager reader;
        save_and_read_back(reader, "explorer_renamed.lanterrow");
    }

    void creating_an_entity_under_a_taken_name_is_refused()
    {
        foundation::Dictionary values;
        // The name belongs to a material of the same assembly, so the clash is between two kinds.
        // The other values are valid, which leaves the name as the only reason to refuse.
        values.strings().insert("__name", "white_material");
        values.strings().insert("color", "0.5 0.5 0.5");
        values.strings().insert("color_space", "linear_rgb");
        QVERIFY(QMetaObject::invokeMethod(assembly_item("Colors"), "slot_create_accepted", Q_ARG(foundation::Dictionary, values)));

        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Failed to Create Color"));
        QCOMPARE(m_dialogs->m_message_boxes[0].m_text, QString("The name \"white_material\" is already used in assembly \"assembly\"."));
        QCOMPARE(assembly().colors().size(), std::size_t(4));
        QCOMPARE(assembly_item("Colors")->childCount(), 4);
    }

    void instantiating_under_a_taken_name_is_refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");

        QTest::newRow("an instance's name") << "tall_block_inst" << true;
        QTest::newRow("a colour's name") << "white" << true;
        QTest::newRow("a free name") << "second_floor_inst" << false;
    }

    // As a form's name, the name typed when instantiating an object must be free in the
    // assembly.
    void instantiating_under_a_taken_name_is_refused()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);

        // The input dialog is modal: trigger() does not return until it is closed. The answer is
        // therefore queued beforehand and runs inside the dialog's own event loop. Should another
        // window be the active modal one, the handler leaves it alone.
        QTimer::singleShot(0, [name]()
        {
            if (QInputDialog* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            {
                dialog->setTextValue(name);
                dialog->accept();
            }
        });
        trigger(item({ "Project", "Scene", "Assemblies", "assembly", "Objects", "floor" }), "Instantiate...");

        // 8 instances come with the box. The project and the tree are counted separately, since a
        // refusal must leave both alone.
        QCOMPARE(assembly().object_instances().size(), std::size_t(taken ? 8 : 9));
        QCOMPARE(assembly_item("Object Instances")->childCount(), taken ? 8 : 9);
        if (taken)
        {
            QCOMPARE(m_dialogs->message_box_titles(), QStringList("Failed to Create Object Instance"));
            QCOMPARE(
                m_dialogs->m_message_boxes[0].m_text,
                "The name \"" + name + "\" is already used in assembly \"assembly\".");
        }
        else QVERIFY(m_dialogs->m_message_boxes.isEmpty());
    }

    void creating_an_assembly_under_a_taken_name_is_refused_data()
    {
        // An empty reason marks the row whose name is free.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");

        QTest::newRow("the camera's name") << "camera" << "The name \"camera\" is already used in ";
        QTest::newRow("an assembly's name") << "assembly" << "The name \"assembly\" is already used in ";
        QTest::newRow("a free name") << "second_assembly" << "";
    }

    // The name typed when creating an assembly must be free in the scene.
    void creating_an_assembly_under_a_taken_name_is_refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);

        // Queued before the trigger, because the modal dialog holds up the code that opened it.
        QTimer::singleShot(0, [name]()
        {
            if (QInputDialog* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            {
                dialog->setTextValue(name);
                dialog->accept();
            }
        });
        trigger(item({ "Project", "Scene", "Assemblies" }), "Create Assembly...");

        const bool taken = !reason.isEmpty();
        QCOMPARE(project().get_scene()->assemblies().size(), std::size_t(taken ? 1 : 2));
        // An assembly is created together with an instance of it, so both containers grow from 1
        // to 2, or neither does.
        QCOMPARE(project().get_scene()->assembly_instances().size(), std::size_t(taken ? 1 : 2));
        if (taken)
        {
            QCOMPARE(m_dialogs->message_box_titles(), QStringList("Failed to Create Assembly"));
            QVERIFY2(m_dialogs->m_message_boxes[0].m_text.startsWith(reason), qPrintable(m_dialogs->m_message_boxes[0].m_text));
        }
        else QVERIFY(m_dialogs->m_message_boxes.isEmpty());

        // Whatever happened, the project reads back.
        ProjectManager reader;
        save_and_read_back(reader, "explorer_assembly_created.lanterrow");
    }

    // The name the instantiation dialog suggests is free in the assembly, so that
    // accepting it creates the instance.
    void suggested_instance_name_is_free_in_the_assembly()
    {
        foundation::Dictionary values;
        // The colour takes the first numbered name. "floor_inst" itself is the box's own instance
        // of the floor, so the suggestion has to go on to "floor_inst2".
        values.strings().insert("__name", "floor_inst1");
        values.strings().insert("color", "0.5 0.5 0.5");
        values.strings().insert("color_space", "linear_rgb");
        QVERIFY(QMetaObject::invokeMethod(assembly_item("Colors"), "slot_create_accepted", Q_ARG(foundation::Dictionary, values)));

        QString suggested;
        // Keeps the suggestion, then accepts it unchanged. The variable is captured by reference
        // and is filled while trigger() waits for the dialog.
        QTimer::singleShot(0, [&suggested]()
        {
            if (QInputDialog* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            {
                suggested = dialog->textValue();
                dialog->accept();
            }
        });
        trigger(item({ "Project", "Scene", "Assemblies", "assembly", "Objects", "floor" }), "Instantiate...");

        QCOMPARE(suggested, QString("floor_inst2"));
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
        QVERIFY(assembly().object_instances().get_by_name("floor_inst2") != nullptr);
    }

    void imports_take_names_free_in_the_assembly_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("color");         // a colour created first, if any
        QTest::addColumn<QStringList>("parts");     // the meshes of the file
        QTest::addColumn<QStringList>("names");     // the entities made, then their instances

        const QStringList box({ "box" });
        // On a clash the number goes to the part of the name that comes from the file: "red.obj"
        // with the part "box" gives "red1.box", and the instance is named after that.
        QTest::newRow("mesh named as a colour") << "red.obj" << "" << box << QStringList({ "red1.box", "red1.box_inst" });
        QTest::newRow("mesh part named as a colour")
            << "crate.obj" << "crate.box" << box << QStringList({ "crate1.box", "crate1.box_inst" });
        QTest::newRow("mesh part named as another part's instance")
            << "crate.obj" << "" << QStringList({ "box", "box_inst" })
            << QStringList({ "crate.box", "crate.box_inst", "crate.box_inst1", "crate.box_inst_inst" });
        QTest::newRow("mesh named as nothing") << "crate.obj" << "" << box << QStringList({ "crate.box", "crate.box_inst" });
        QTest::newRow("texture named as a colour")
            << "green.png" << "" << QStringList() << QStringList({ "green1", "green1_inst" });
        QTest::newRow("texture instance named as a colour")
            << "wood.png" << "wood_inst" << QStringList() << QStringList({ "wood", "wood_inst1" });
        QTest::newRow("texture named as nothing")
            << "wood.png" << "" << QStringList() << QStringList({ "wood", "wood_inst" });
    }

    // The scene's entities and each assembly's must have distinct names, whatever their
    // kinds, or the render stops ("duplicate entity"): an import named after its file
    // must not take a colour's name, nor the name of another entity of the import.
    void imports_take_names_free_in_the_assembly()
    {
        QFETCH(QString, filename);
        QFETCH(QString, color);
        QFETCH(QStringList, parts);
        QFETCH(QStringList, names);

        if (!color.isEmpty())
        {
            foundation::Dictionary values;
            // The colour is made through the creation slot before the import, so the name is taken
            // by an entity of another kind when the import looks for free ones.
            values.strings().insert("__name", color.toStdString());
            values.strings().insert("color", "0.5 0.5 0.5");
            values.strings().insert("color_space", "linear_rgb");
            QVERIFY(QMetaObject::invokeMethod(assembly_item("Colors"), "slot_create_accepted", Q_ARG(foundation::Dictionary, values)));
        }

        const QString path = QDir(output_path("")).absoluteFilePath(filename);
        // A row without parts is a texture row; this one flag selects the file, the menu entry and
        // the collections below.
        const bool is_mesh = !parts.isEmpty();
        if (is_mesh)
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Three vertices shared by all parts: each part opens a named object and has one
            // triangle over them. OBJ indices start at 1.
            file.write("v 0 0 0\nv 1 0 0\nv 0 1 0\n");
            for (const QString& part : parts)
                file.write(("o " + part + "\nf 1 2 3\n").toUtf8());
        }
        else
        {
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::gray);
            QVERIFY(image.save(path));
        }

        m_dialogs->m_file_answers = { QStringList(path) };
        trigger(assembly_item(is_mesh ? "Objects" : "Textures"), is_mesh ? "Import Objects..." : "Import Textures...");
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());

        const QStringList entities = child_titles(assembly_item(is_mesh ? "Objects" : "Textures"));
        const QStringList instances = child_titles(assembly_item(is_mesh ? "Object Instances" : "Texture Instances"));
        // The first half of the names are entities and the second half their instances, in the
        // same order. For "crate.obj" with the parts "box" and "box_inst" the count is 2: the mesh
        // "crate.box_inst" holds the name that the instance of "crate.box" would get, so that
        // instance becomes "crate.box_inst1".
        const int count = names.size() / 2;
        // Imported objects add to the 8 of the box, while the box brings no textures, so a texture
        // row starts from 0.
        QCOMPARE(entities.size(), (is_mesh ? 8 : 0) + count);
        QCOMPARE(instances.size(), (is_mesh ? 8 : 0) + count);
        for (int i = 0; i < count; ++i)
        {
            QVERIFY2(entities.contains(names[i]), qPrintable(entities.join(", ")));
            QVERIFY2(instances.contains(names[count + i]), qPrintable(instances.join(", ")));
        }

        // The saved project opens again, with the same names, and its scene binds.
        ProjectManager reader;
        save_and_read_back(reader, "explorer_imported.lanterrow");
        const renderer::Assembly& read = read_assembly(reader);
        // Shows that the colour which held the name is still there and was not replaced by the
        // import: 4 colours, or 5 when a row made one.
        QCOMPARE(read.colors().size(), std::size_t(color.isEmpty() ? 4 : 5));
        for (int i = 0; i < count; ++i)
        {
            const QByteArray entity = names[i].toUtf8();
            const QByteArray instance = names[count + i].toUtf8();
            QVERIFY(is_mesh ? read.objects().get_by_name(entity) != nullptr : read.textures().get_by_name(entity) != nullptr);
            QVERIFY(
                is_mesh
                    ? read.object_instances().get_by_name(instance) != nullptr
                    : read.texture_instances().get_by_name(instance) != nullptr);
        }
        renderer::InputBinder binder(*reader.get_project()->get_scene());
        // Binding resolves the names that inputs refer to throughout the scene, as a render would.
        // No errors means that the names given to the import work together.
        binder.bind();
        QCOMPARE(binder.get_error_count(), std::size_t(0));
    }

    void camera_or_frame_changed_during_a_render_data()
    {
        QTest::addColumn<QString>("change");
        // Tells the two outcomes apart: without a camera the render must end, with a new frame it
        // must go on.
        QTest::addColumn<bool>("ends_the_render");

        QTest::newRow("camera deleted") << "delete camera" << true;
        QTest::newRow("frame named no camera") << "frame camera" << true;
        QTest::newRow("frame resized") << "frame resolution" << false;
    }

    // The changes run between rendering cycles. A next cycle without a camera to render
    // through ends the render with the reason; a new frame is the one the render ends with.
    void camera_or_frame_changed_during_a_render()
    {
        QFETCH(QString, change);
        QFETCH(bool, ends_the_render);

        use_quick_render_settings();
        RenderingManager* rendering_manager = m_window->get_rendering_manager();
        m_window->start_rendering(MainWindow::InteractiveRendering);
        // Waiting for the end of the scene's preparation too makes sure that the change meets a
        // render already in its cycles.
        QVERIFY(wait_until([rendering_manager]() { return rendering_manager->is_rendering() && !rendering_manager->is_preparing_scene(); }));

        if (change == "delete camera")
            trigger(item({ "Project", "Scene", "Cameras", "camera" }), "Delete");
        else
        {
            EntityEditor* editor = select(static_cast<ItemBase*>(item({ "Project", "Output" })->child(0)));
            if (change == "frame camera")
            {
                QVERIFY(editor->get_input_widget_proxy("camera") != nullptr);
                editor->get_input_widget_proxy("camera")->set("no_such_camera");
                // set() alone would only change the field; the signal makes the form apply the
                // value as it does after a user's edit.
                editor->get_input_widget_proxy("camera")->emit_signal_changed();
            }
            else commit_line_edit(editor, "resolution", "64 48");
        }

        if (ends_the_render)
        {
            QVERIFY(wait_until([rendering_manager]() { return !rendering_manager->is_rendering(); }));
            // The text stops before the camera's name, which is "camera" in one row and
            // "no_such_camera" in the other.
            QVERIFY(log_text().contains("no active camera in project: frame \"beauty\" asks for camera \""));
        }
        else
        {
            // The frame is fetched anew at each poll, because the edit replaces the frame object
            // at a moment the render decides.
            QVERIFY(wait_until([this]() { return project().get_frame()->image().properties().m_canvas_width == 64; }));
            QVERIFY(rendering_manager->is_rendering());
            rendering_manager->abort_rendering();
            QVERIFY(wait_until([rendering_manager]() { return !rendering_manager->is_rendering(); }));
        }

        // Whichever way the render ended, the user must be able to start another.
        QVERIFY(m_window->findChild<QAction*>("action_rendering_start_interactive_rendering")->isEnabled());
    }

    void edit_with_values_the_entity_cannot_use_is_refused_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        // The kind as the message box names it, with a space for object instances.
        QTest::addColumn<QString>("kind");

        const QStringList frame({ "Project", "Output", "beauty" });
        const QStringList green({ "Project", "Scene", "Assemblies", "assembly", "Colors", "green" });
        QTest::newRow("frame resolution of a word") << frame << "resolution" << "abc" << "Frame";
        QTest::newRow("frame resolution of one number") << frame << "resolution" << "64" << "Frame";
        QTest::newRow("frame of zero width") << frame << "resolution" << "0 48" << "Frame";
        QTest::newRow("frame of negative width") << frame << "resolution" << "-5 10" << "Frame";
        QTest::newRow("frame tile size of text") << frame << "tile_size" << "big" << "Frame";
        QTest::newRow("colour range reversed") << green << "wavelength_range" << "700 400" << "Color";
        QTest::newRow("colour values of text") << green << "color" << "0.1 green 0.3" << "Color";
        QTest::newRow("instance ray bias of text")
            << QStringList({ "Project", "Scene", "Assemblies", "assembly", "Object Instances", "tall_block_inst" })
            << "ray_bias_distance" << "abc" << "Object Instance";
    }

    // Frames, colours and instances read their values when they are made, going on with
    // defaults where they cannot: the edit would write values into the project that its
    // reader refuses.
    void edit_with_values_the_entity_cannot_use_is_refused()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, kind);

        // Both pointers are taken before the edit. Each row edits one entity, but frame and colour
        // are compared in each, so a refusal that still swapped one of them would show.
        const renderer::Frame* old_frame = project().get_frame();
        const renderer::ColorEntity* old_green = find(assembly().colors(), "green");
        EntityEditor* editor = select(item(path));
        commit_line_edit(editor, input, text);

        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Failed to Create " + kind));
        // The last title of the path is the entity's name, so the message can be built from the
        // row.
        QCOMPARE(
            m_dialogs->m_message_boxes[0].m_text,
            "Invalid parameter values for \"" + path.last() + "\": the Log window names them.");
        QCOMPARE(project().get_frame(), old_frame);
        QCOMPARE(find(assembly().colors(), "green"), old_green);
        QVERIFY(!m_window->get_project_manager()->is_project_dirty());

        ProjectManager reader;
        save_and_read_back(reader, "explorer_edit_refused.lanterrow");
        // 512 is the width of the box's frame: the file holds the old resolution and not the
        // refused one.
        QCOMPARE(reader.get_project()->get_frame()->image().properties().m_canvas_width, std::size_t(512));
    }

    void edit_during_a_render_is_applied_at_the_next_cycle()
    {
        use_quick_render_settings();
        m_window->start_rendering(MainWindow::InteractiveRendering);
        QVERIFY(wait_until([this]() { return m_window->get_rendering_manager()->is_rendering(); }));

        // While the render runs, the edit waits; the tree and the project are unchanged.
        ItemBase* red = item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "red" });
        // Serves to recognise the old entity by its address. Once the edit is applied it must not
        // be followed.
        const renderer::ColorEntity* old_red = find(assembly().colors(), "red");
        // Starts from the values that the form would show and changes a few, so the dictionary is
        // complete as after an accepted form.
        foundation::Dictionary values = dynamic_cast<IEntityValueProvider*>(red)->get_values();
        values.strings().insert("__name", "red");
        values.strings().insert("color_space", "linear_rgb");
        values.strings().insert("color", "0.9 0.1 0.1");
        QVERIFY(QMetaObject::invokeMethod(red, "slot_edit_accepted", Q_ARG(foundation::Dictionary, values)));
        // The slot has returned, yet the entity is the same: the edit was scheduled and not
        // applied.
        QVERIFY(find(assembly().colors(), "red") == old_red);

        // Applied at the next rendering begin.
        QVERIFY(wait_until([this, old_red]() { return find(assembly().colors(), "red") != old_red; }));
        // Three components instead of the wall's spectral samples show that the new entity was
        // built from the edit's linear values.
        QCOMPARE(find(assembly().colors(), "red")->get_values().size(), std::size_t(3));
        QVERIFY(m_window->get_rendering_manager()->is_rendering());

        // A scheduled edit that fails shows the box when it runs; the render goes on.
        ItemBase* green = item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "green" });
        foundation::Dictionary bad_values = dynamic_cast<IEntityValueProvider*>(green)->get_values();
        bad_values.strings().insert("__name", " ");
        QVERIFY(QMetaObject::invokeMethod(green, "slot_edit_accepted", Q_ARG(foundation::Dictionary, bad_values)));
        // A bad value is not found out when the edit is scheduled, but when it runs: there is no
        // box yet, and the next line waits for it.
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
        QVERIFY(wait_until([this]() { return !m_dialogs->m_message_boxes.isEmpty(); }));
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Failed to Create Color"));
        // The failed edit must leave the old colour in place, as the running render goes on using
        // it.
        QVERIFY(find(assembly().colors(), "green") != nullptr);
        QVERIFY(m_window->get_rendering_manager()->is_rendering());

        m_window->get_rendering_manager()->abort_rendering();
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY2(!log_text().contains("error   |"), qPrintable(log_text().mid(log_text().indexOf("error   |"), 400)));
        QVERIFY(item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "red" }) != nullptr);
    }

    // A paused render stays paused through an edit and a camera move, which take effect
    // when the render resumes: a render that went on would have run the edit at its next
    // rendering begin, written the camera at its next frame begin, and updated its frame
    // again.
    void edit_during_a_pause_waits_for_the_resume_data()
    {
        // The third row makes both changes during one pause, to show that neither of them sets the
        // render going.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("camera_move");

        QTest::newRow("colour edit") << true << false;
        QTest::newRow("camera move") << false << true;
        QTest::newRow("camera move and colour edit") << true << true;
    }

    void edit_during_a_pause_waits_for_the_resume()
    {
        QFETCH(bool, edit);
        QFETCH(bool, camera_move);

        // The counts of the previous rows' renders are left behind.
        FrameUpdateCounter& counter = m_frame_update_counter;
        counter.m_updates = 0;
        // The factory is handed over for the start of this one render and withdrawn right after
        // it, so a later render does not count into the same number.
        set_extra_tile_callback_factory(&counter);
        RenderingManager* rendering_manager = m_window->get_rendering_manager();
        m_window->start_rendering(MainWindow::InteractiveRendering);
        set_extra_tile_callback_factory(nullptr);
        QVERIFY(wait_until([&counter]() { return counter.m_updates > 0; }));

        QAction* pause = m_window->findChild<QAction*>("action_rendering_pause_resume_rendering");
        pause->trigger();
        QVERIFY(pause->isChecked());
        // An update may be under way when the pause is asked for. Half a second lets it arrive, so
        // that the count taken next is the final one of the pause.
        QTest::qWait(500);
        const int paused_updates = counter.m_updates;

        const renderer::ColorEntity* old_red = find(assembly().colors(), "red");
        if (edit)
            commit_line_edit(select(item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "red" })), "multiplier", "0.5");

        // Asks the project for the camera at each call instead of keeping a pointer, and compares
        // by value: the matrix of its earliest transform changes when the move is written to the
        // camera.
        const auto camera_placement = [this]()
        {
            return project().get_uncached_active_camera()->get_transform_sequence().get_earliest_transform().get_local_to_parent();
        };
        const foundation::Matrix4d old_placement = camera_placement();
        if (camera_move)
        {
            // A tumble: Control and the left button dragged across the view.
            RenderWidget* view = m_window->get_render_tab()->get_render_widget();
            const QPoint centre(view->width() / 2, view->height() / 2);
            QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, centre);
            // The move is built by hand so that it carries the held left button and Control, which
            // make it a drag. The 60 pixels go sideways from the centre of the view.
            QMouseEvent move(QEvent::MouseMove, centre + QPoint(60, 0), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
            QApplication::sendEvent(view, &move);
            QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, centre + QPoint(60, 0));
        }

        // Gives a render that did not keep its pause time to run the edit, write the camera or
        // update its frame, each of which one of the checks below would catch.
        QTest::qWait(1000);
        QVERIFY(find(assembly().colors(), "red") == old_red);
        QVERIFY(camera_placement() == old_placement);
        // The atomic is converted because QCOMPARE needs two values of one type.
        QCOMPARE(int(counter.m_updates), paused_updates);
        QVERIFY(rendering_manager->is_rendering_paused());
        QVERIFY(pause->isChecked());
        const QString row = QString(QTest::currentDataTag()).replace(' ', '_');
        m_window->grab().save(output_path("edit_during_a_pause_" + row + ".png"));

        pause->trigger();
        QVERIFY(!pause->isChecked());
        if (edit)
        {
            QVERIFY(wait_until([this, old_red]() { return find(assembly().colors(), "red") != old_red; }));
            // The optional lookup gives an empty text instead of an error if the new colour lacks
            // the parameter, so the comparison reports it.
            QCOMPARE(find(assembly().colors(), "red")->get_parameters().get_optional<std::string>("multiplier", ""), std::string("0.5"));
        }
        if (camera_move)
            QVERIFY(wait_until([&camera_placement, &old_placement]() { return camera_placement() != old_placement; }));
        // More updates than at the pause prove that the render drew again after the resume, with
        // the changes made.
        QVERIFY(wait_until([&counter, paused_updates]() { return counter.m_updates > paused_updates; }));
        QVERIFY(!rendering_manager->is_rendering_paused());
        QTest::qWait(500);
        m_window->grab().save(output_path("edit_during_a_pause_" + row + "_resumed.png"));

        rendering_manager->abort_rendering();
        QVERIFY(rendering_manager->wait_until_rendering_end());
    }

    // A colour picked in the dialog is an sRGB colour: the spectral "green" becomes the
    // sRGB blue that the swatch shows, its wavelength range left alone, and the wall
    // renders blue.
    void color_picked_in_the_dialog_becomes_an_srgb_color()
    {
        use_quick_render_settings();
        EntityEditor* editor = click(item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "green" }));
        QVERIFY(editor != nullptr);
        // Confirms the starting point: from a colour already in sRGB the change of space below
        // would prove nothing.
        QCOMPARE(value(editor, "color_space"), std::string("spectral"));

        // The colour dialog is modal and holds up the click that opens it, so its answer is queued
        // first and runs in the dialog's event loop.
        QTimer::singleShot(0, []()
        {
            if (QColorDialog* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget()))
            {
                dialog->setCurrentColor(QColor(0, 0, 255));
                dialog->accept();
            }
        });
        QTest::mouseClick(attribute_editor_contents()->findChild<QToolButton*>("color_picker"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const renderer::ColorEntity* green = find(assembly().colors(), "green");
        QCOMPARE(std::string(green->get_parameters().get<std::string>("color_space")), std::string("srgb"));
        QCOMPARE(std::string(green->get_parameters().get<std::string>("wavelength_range")), std::string("400 700"));
        // The many spectral samples are replaced by three components; 0, 0, 255 in 8 bits is
        // exactly 0, 0, 1.
        QCOMPARE(green->get_values().size(), std::size_t(3));
        QCOMPARE(green->get_values()[0], 0.0f);
        QCOMPARE(green->get_values()[1], 0.0f);
        QCOMPARE(green->get_values()[2], 1.0f);

        // The form shows the new space, without the spectral-only row.
        editor = m_window->get_attribute_editor()->get_entity_editor();
        QCOMPARE(value(editor, "color_space"), std::string("srgb"));
        QCOMPARE(value(editor, "color"), std::string("0 0 1"));
        // The row still exists and keeps its value, but it is hidden for a space that has no use
        // for it.
        QVERIFY(!attribute_editor_contents()->findChild<QLineEdit*>("wavelength_range")->isVisible());

        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        m_window->grab().save(output_path("color_picked_blue_for_green.png"));

        const QImage image = m_window->get_render_tab()->get_render_widget()->capture();
        // Nine tenths across and half way down lies on the right wall: for a view 512 wide that is
        // column 460.
        const QRgb right = image.pixel(image.width() * 9 / 10, image.height() / 2);
        // The wall's light varies, so no exact colour is asked for: blue must be more than twice
        // the red and more than twice the green. On failure the pixel is printed in hexadecimal.
        QVERIFY2(qBlue(right) > 2 * qRed(right) && qBlue(right) > 2 * qGreen(right), qPrintable(QString::number(right, 16)));
    }

    // Cancelled after a colour was tried, the dialog puts the spectral "green" back as it
    // was: its space and its samples, not the swatch's 8-bit sRGB approximation.
    void color_dialog_cancelled_restores_a_spectral_color()
    {
        EntityEditor* editor = click(item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "green" }));
        QVERIFY(editor != nullptr);
        // The samples are kept as the text of the form, so the comparison at the end covers each
        // digit of them.
        const std::string values_before = value(editor, "color");
        QCOMPARE(value(editor, "color_space"), std::string("spectral"));

        QTimer::singleShot(0, []()
        {
            if (QColorDialog* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget()))
            {
                // The colour is tried before the dialog is cancelled. Without this step there
                // would be nothing to put back.
                dialog->setCurrentColor(QColor(0, 0, 255));
                dialog->reject();
            }
        });
        QTest::mouseClick(attribute_editor_contents()->findChild<QToolButton*>("color_picker"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const renderer::ColorEntity* green = find(assembly().colors(), "green");
        QCOMPARE(std::string(green->get_parameters().get<std::string>("color_space")), std::string("spectral"));
        // More than three values can only be the spectral samples; an sRGB approximation would
        // have three.
        QVERIFY(green->get_values().size() > 3);
        editor = m_window->get_attribute_editor()->get_entity_editor();
        QCOMPARE(value(editor, "color_space"), std::string("spectral"));
        QCOMPARE(value(editor, "color"), values_before);
    }

    // Typed and committed, a value moves the slider's knob off the place where 0 showed:
    // a signed range stays centred on 0 when it is refitted.
    void exposure_slider_follows_the_value_typed_in_its_field_data()
    {
        QTest::addColumn<QString>("text");
        // 1 for right of the centre, -1 for left of it and 0 for the centre itself.
        QTest::addColumn<int>("side");      // of the knob from the centre

        QTest::newRow("1") << "1" << 1;
        QTest::newRow("12") << "12" << 1;
        QTest::newRow("-0.5") << "-0.5" << -1;
        QTest::newRow("0") << "0" << 0;
    }

    void exposure_slider_follows_the_value_typed_in_its_field()
    {
        QFETCH(QString, text);
        QFETCH(int, side);

        click(item({ "Project", "Scene", "Assemblies", "assembly", "EDFs", "light_material_edf" }));
        QLineEdit* line_edit = attribute_editor_contents()->findChild<QLineEdit*>("exposure");
        QVERIFY(line_edit != nullptr);

        // The slider of the row: beside the line edit in the row's layout.
        DoubleSlider* slider = nullptr;
        // The line edit is the first item of its row's layout and the slider the second. indexOf()
        // gives -1 for the rows that do not hold the line edit, so these are passed over.
        for (const QHBoxLayout* row : attribute_editor_contents()->findChildren<QHBoxLayout*>())
        {
            if (row->indexOf(line_edit) == 0)
                slider = qobject_cast<DoubleSlider*>(row->itemAt(1)->widget());
        }
        QVERIFY(slider != nullptr);
        QCOMPARE(slider->value(), 0.0);
        // The sum of both ends is 0 exactly when the range is centred on 0, as with -4 and 4.
        QCOMPARE(slider->minimum() + slider->maximum(), 0.0);

        QTest::mouseClick(line_edit, Qt::LeftButton);
        // Selects the old text, so that the typed one replaces it instead of being added to it.
        QTest::keyClick(line_edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line_edit, text);
        QTest::keyClick(line_edit, Qt::Key_Return);

        const double typed = text.toDouble();
        QCOMPARE(slider->value(), typed);
        const double centre = (slider->minimum() + slider->maximum()) / 2.0;
        // Turns the position into the row's side. If "12" refits the range to -12 and 12, the
        // centre is 0 and the side 1; a range refitted to 0 and 24 would put the knob on the
        // centre and give 0.
        QCOMPARE(slider->value() > centre ? 1 : slider->value() < centre ? -1 : 0, side);
        QCOMPARE(find(assembly().edfs(), "light_material_edf")->get_parameters().get<double>("exposure"), typed);

        QCoreApplication::processEvents();
        m_window->findChild<QDockWidget*>("attribute_editor")->grab().save(
            output_path(QString("exposure_slider_%1.png").arg(QTest::currentDataTag())));
    }

    void deleting_an_assembly_deletes_its_instances()
    {
        ItemBase* assembly_node = item({ "Project", "Scene", "Assemblies", "assembly" });
        // The identifier is copied before the deletion, because the instance it belongs to will be
        // gone when the tree is asked for it.
        const foundation::UniqueID instance_uid = project().get_scene()->assembly_instances().begin()->get_uid();

        // No keeps everything.
        m_dialogs->m_button_answers = { QMessageBox::No };
        trigger(assembly_node, "Delete");
        // One question is asked, even though the assembly has an instance that would go with it.
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Delete Assembly?"));
        QCOMPARE(project().get_scene()->assemblies().size(), std::size_t(1));

        m_dialogs->m_button_answers = { QMessageBox::Yes };
        trigger(assembly_node, "Delete");
        QCOMPARE(project().get_scene()->assemblies().size(), std::size_t(0));
        // An instance refers to its assembly, so leaving it behind would leave a reference to
        // nothing.
        QCOMPARE(project().get_scene()->assembly_instances().size(), std::size_t(0));
        QCOMPARE(item({ "Project", "Scene", "Assemblies" })->childCount(), 0);
        QCOMPARE(item({ "Project", "Scene", "Assembly Instances" })->childCount(), 0);
        // The tree no longer knows the instance by its identifier either, so nothing is selected.
        QVERIFY(m_window->get_project_explorer()->select_entity(instance_uid) == nullptr);
        QCoreApplication::processEvents();
        m_window->grab().save(output_path("project_explorer_assembly_deleted.png"));
    }

    void shader_group_lists_its_layers_and_their_parameters_read_through_the_query()
    {
        // A compiled shader in a folder of the project's search paths, and a group over a
        // source layer feeding it; the compiled layer sets one of its parameters.
        QDir directory(QDir(output_path("")).absoluteFilePath("explorer_shader_group"));
        // Removes what an earlier run left, so that the shader found later is the one compiled
        // now.
        directory.removeRecursively();
        QVERIFY(directory.mkpath("shaders"));

        // The standard OSL header of the installation, which the compiler needs for functions such
        // as diffuse().
        const std::string stdosl_path = std::string(lanterrow::shared::Application::get_root_path()) + "/shaders/stdosl.h";
        foundation::APIString code;
        QVERIFY(
            renderer::ShaderCompilerFactory::create(stdosl_path.c_str())->compile_buffer(
                "surface lw_tint(color tint = 0.8, float roughness = 0.5) { Ci = tint * diffuse(N); }", code));
        {
            QFile file(directory.absoluteFilePath("shaders/lw_tint.oso"));
            // The file bears the name of its shader, "lw_tint", because that is the name by which
            // the group asks for it below.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(code.c_str());
        }

        foundation::auto_release_ptr<renderer::ShaderGroup> group = renderer::ShaderGroupFactory::create("surface_group");
        // This layer carries its source in the project, so it needs no file in the search paths,
        // unlike the compiled one.
        group->add_source_shader(
            "shader", "lw_checker", "checker_layer",
            "shader lw_checker(float scale = 4, string label = \"tiles\", output color out = 0) { out = color(mod(floor(u * scale), 2)); }",
            renderer::ParamArray());
        // The value is written with its type in front. It differs from the shader's default of
        // 0.5, so the tree shows which of the two it displays.
        group->add_shader("surface", "lw_tint", "tint_layer", renderer::ParamArray().insert("roughness", "float 0.25"));
        group->add_connection("checker_layer", "out", "tint_layer", "tint");
        project().get_scene()->shader_groups().insert(group);
        // A relative path, taken from the folder of the project file. The project must therefore
        // be saved beside "shaders" for the compiled shader to be found.
        project().search_paths().push_back_explicit_path("shaders");

        const QString path = directory.absoluteFilePath("shader_group.lanterrow");
        QVERIFY(m_window->save_project(path));
        // Reopened, so the layers listed below come from the file and from a query of the shaders,
        // not from the objects made above.
        QVERIFY(m_window->open_project(path));

        ItemBase* group_item = item({ "Project", "Scene", "Shader Groups", "surface_group" });
        QVERIFY(group_item != nullptr);
        // A layer's title is its own name followed by that of its shader.
        QCOMPARE(child_titles(group_item), QStringList({ "checker_layer (lw_checker)", "tint_layer (lw_tint)" }));
        QCOMPARE(
            child_titles(group_item->child(0)),
            QStringList({ "float scale = 4", "string label = tiles", "output color out = 0 0 0" }));
        // The roughness is the 0.25 set by the layer. The tint is shown with its default, a single
        // 0.8 spread over three components, although a connection feeds it.
        QCOMPARE(child_titles(group_item->child(1)), QStringList({ "color tint = 0.8 0.8 0.8", "float roughness = 0.25" }));

        // The explorer, widened to show the whole lines, with the group's layers open.
        select(group_item);
        for (QTreeWidgetItem* parent = group_item; parent != nullptr; parent = parent->parent())
            parent->setExpanded(true);
        group_item->child(0)->setExpanded(true);
        group_item->child(1)->setExpanded(true);
        QDockWidget* dock = nullptr;
        // Climbs from the tree to the first dock widget around it and stops there.
        for (QWidget* widget = tree(); widget != nullptr && dock == nullptr; widget = widget->parentWidget())
            dock = qobject_cast<QDockWidget*>(widget);
        QVERIFY(dock != nullptr);
        m_window->resizeDocks({ dock }, { 520 }, Qt::Horizontal);
        QCoreApplication::processEvents();
        // The new width and the opened branches have to be laid out before the scroll can find the
        // last line's place.
        tree()->scrollToItem(group_item->child(1)->child(1));
        QCoreApplication::processEvents();
        m_window->grab().save(output_path("project_explorer_shader_group.png"));
    }

    void entity_browser_filter_lists_only_matching_names()
    {
        // Browsing a BSDF's reflectance lists the assembly's colours.
        static_cast<CollectionItemBaseSlots*>(assembly_item("BSDFs"))->slot_create();
        EntityEditorWindow* window = editor_window();
        choose_model(window->get_entity_editor(), "lambertian_brdf");
        // Opens the browser for that one input, as the button in its row would; what is chosen
        // later goes back into this field.
        window->get_entity_editor()->slot_open_entity_browser("reflectance");

        EntityBrowserWindow* browser = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (EntityBrowserWindow* candidate = qobject_cast<EntityBrowserWindow*>(widget))
                browser = candidate;
        }
        QVERIFY(browser != nullptr);

        QListWidget* list = nullptr;
        // The list is recognised by what it holds: "light_radiance" is a colour, so the list that
        // contains it is the one of the assembly's colours.
        for (QListWidget* candidate : browser->findChildren<QListWidget*>())
        {
            for (int i = 0; i < candidate->count(); ++i)
            {
                if (candidate->item(i)->text() == "light_radiance")
                    list = candidate;
            }
        }
        QVERIFY(list != nullptr);

        browser->findChild<QTabWidget*>("tab_widget")->setCurrentWidget(list);
        // A regular expression, matched without regard to case: "^R" finds "red", which begins
        // with it, and "IGHT" finds "light_radiance". "green" has its r inside and "white" lacks
        // the g, so both are left out.
        browser->findChild<QLineEdit*>("lineedit_filter")->setText("^R|IGHT");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
        {
            // Entries that do not match are hidden and not removed, so the list keeps its count
            // and its indices.
            if (!list->item(i)->isHidden())
                shown << list->item(i)->text();
        }
        QCOMPARE(shown, QStringList({ "light_radiance", "red" }));
        QCoreApplication::processEvents();
        browser->grab().save(output_path("entity_browser_filtered.png"));

        // Choosing an entry binds it and closes the browser.
        list->setCurrentItem(list->item(list->count() - 1));
        // The last of green, light_radiance, red and white is chosen by its index, although the
        // filter hides it.
        browser->slot_accept();
        QCOMPARE(value(window->get_entity_editor(), "reflectance"), std::string("white"));
    }

    void delete_key_after_a_click_deletes_the_clicked_instance_data()
    {
        QTest::addColumn<bool>("during_a_render");
        QTest::addColumn<bool>("already_selected");
        QTest::addColumn<bool>("into_the_name_field");
        QTest::addColumn<bool>("by_the_arrow_key");

        // One plain row, then rows that each change a single circumstance, so a failing row names
        // its cause.
        QTest::newRow("idle") << false << false << false << false;
        QTest::newRow("during a render") << true << false << false << false;
        QTest::newRow("clicked again") << false << true << false << false;
        QTest::newRow("then into the Name field") << false << false << true << false;
        QTest::newRow("reached with the Down key") << false << false << false << true;
    }

    // As the user does it: the filter typed, the instance clicked (or its collection
    // clicked and the Down key pressed), Delete pressed. Delete goes to the widget with the
    // keyboard focus: the tree after the click, which deletes its selection; the Name
    // field only once the user clicked into it.
    void delete_key_after_a_click_deletes_the_clicked_instance()
    {
        QFETCH(bool, during_a_render);
        QFETCH(bool, already_selected);
        QFETCH(bool, into_the_name_field);
        QFETCH(bool, by_the_arrow_key);

        // Key events reach the active window only.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        RenderingManager* rendering_manager = m_window->get_rendering_manager();
        if (during_a_render)
        {
            use_quick_render_settings();
            m_window->start_rendering(MainWindow::InteractiveRendering);
            // The render has to be past its preparation, so that the deletion is taken up between
            // two of its cycles.
            QVERIFY(wait_until([rendering_manager]() { return rendering_manager->is_rendering() && !rendering_manager->is_preparing_scene(); }));
        }

        QLineEdit* filter = m_window->findChild<QLineEdit*>("lineedit_filter");
        QTest::mouseClick(filter, Qt::LeftButton);
        QTest::keyClicks(filter, "tall_block_inst");

        // Searches the whole depth of the tree for the exact title. One match also shows that
        // typing the filter made no second item.
        const QList<QTreeWidgetItem*> found = tree()->findItems("tall_block_inst", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree()->scrollToItem(found.first());
        // Taken after the scroll, since scrolling changes where the item lies in the viewport.
        const QPoint point = tree()->visualItemRect(found.first()).center();
        if (already_selected)
        {
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
            // A pause between the clicks lets the form of the first one be built, as it would be
            // when a user clicks again.
            QTest::qWait(100);
        }
        if (by_the_arrow_key)
        {
            QTreeWidgetItem* collection = found.first()->parent();
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, tree()->visualItemRect(collection).center());
            QTest::qWait(100);
            QCOMPARE(tree()->currentItem(), collection);
            // Down moves to the next visible row. The filter hides the other instances, so the row
            // below the collection is the wanted one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(tree()->currentItem(), found.first());
        }
        else QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, point);

        // What the event loop does between the click and the key.
        QTest::qWait(100);
        QLineEdit* name = attribute_editor_contents()->findChild<QLineEdit*>("__name");
        QVERIFY(name != nullptr);
        // The form must already belong to the clicked instance, or the Delete key would be tried
        // against another entity's name field.
        QCOMPARE(name->text(), QString("tall_block_inst"));
        if (into_the_name_field)
        {
            // Two pixels from the left edge, so that the text cursor lands before the first
            // letter; the result of the Delete key depends on it.
            QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, QPoint(2, name->height() / 2));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
        }
        else QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree()));

        // Sent to whichever widget has the focus, as a real key would be. The test does not choose
        // the receiver itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);

        const renderer::ObjectInstanceContainer& instances = assembly().object_instances();
        if (into_the_name_field)
        {
            // Delete removed the letter after the cursor, the "t". The instance is kept, for the
            // key did not reach the tree.
            QCOMPARE(name->text(), QString("all_block_inst"));
            QVERIFY(instances.get_by_name("tall_block_inst") != nullptr);
        }
        else
        {
            // During a render the deletion waits for the next cycle, so it is polled for. The
            // container is the same one throughout, hence the reference.
            QVERIFY(wait_until([&instances]() { return instances.get_by_name("tall_block_inst") == nullptr; }, 20000));
            QVERIFY(tree()->findItems("tall_block_inst", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
            // The neighbour survives, so only the clicked instance was deleted and not its whole
            // collection.
            QVERIFY(instances.get_by_name("short_block_inst") != nullptr);
        }

        if (during_a_render)
            QVERIFY(rendering_manager->is_rendering());
        QCoreApplication::processEvents();
        m_window->grab().save(output_path(
            QString("delete_key_after_a_click_%1.png").arg(QString(QTest::currentDataTag()).replace(' ', '_'))));
    }

    void edit_while_a_script_renders_or_writes_the_project_is_refused_data()
    {
        QTest::addColumn<QString>("claim");
        QTest::addColumn<QString>("edit");

        // Pairs each of 2 claims with each of 6 edits, which gives 12 rows named like "render:
        // delete object".
        for (const char* claim : { "render", "write" })
        {
            for (const char* edit : { "delete object", "colour multiplier", "search paths", "save", "interactive render", "close" })
                QTest::newRow(qPrintable(QString("%1: %2").arg(claim, edit))) << QString(claim) << QString(edit);
        }
    }

    // The studio cannot hold a script's render between its cycles, nor its write: its
    // edits, saves, renders and closes are refused with a message until that render or
    // write has ended (a close once a write has been given its few seconds), and go
    // through then.
    void edit_while_a_script_renders_or_writes_the_project_is_refused()
    {
        QFETCH(QString, claim);
        QFETCH(QString, edit);

        const QString saved = QDir(output_path("")).absoluteFilePath("saved_while_a_script_renders.lanterrow");
        const QString written = QDir(output_path("")).absoluteFilePath("written_by_a_script/held.lanterrow");
        // A file left by an earlier run would make applied() true before the save has happened.
        QFile::remove(saved);
        QDir(QFileInfo(written).absolutePath()).removeRecursively();
        QVERIFY(QDir().mkpath(QFileInfo(written).absolutePath()));

        // Called twice with the same edit: first while the claim holds, to be refused, then after
        // it has ended, to be taken.
        const auto apply = [this, &edit, &saved]()
        {
            if (edit == "delete object")
                trigger(static_cast<ItemBase*>(assembly_item("Objects")->child(0)), "Delete");
            else if (edit == "colour multiplier")
                commit_line_edit(select(item({ "Project", "Scene", "Assemblies", "assembly", "Colors", "red" })), "multiplier", "0.5");
            else if (edit == "search paths")
            {
                // A refused OK leaves the window open, so the second call finds it and must not
                // open another.
                if (tree()->findChild<SearchPathsWindow*>() == nullptr)
                    trigger(item({ "Project" }), "Edit Search Paths...");
                SearchPathsWindow* window = tree()->findChild<SearchPathsWindow*>();
                QVERIFY(window != nullptr);
                QTest::mouseClick(window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            else if (edit == "save")
            {
                m_dialogs->m_file_answers.push_back(QStringList(saved));
                m_window->findChild<QAction*>("action_file_save_project_as")->trigger();
            }
            else if (edit == "interactive render")
                press(Qt::Key_F5);
            else m_window->findChild<QAction*>("action_file_close_project")->trigger();
            QCoreApplication::processEvents();
        };
        // Tells whether the edit reached the project or the disk, with one test for each edit;
        // what remains is the close. One object deleted leaves 7 of the 8. For the search paths,
        // the window closes only when its OK was taken.
        const auto applied = [this, &edit, &saved]()
        {
            if (edit == "delete object")
                return assembly().objects().size() == 7;
            if (edit == "colour multiplier")
                return find(assembly().colors(), "red")->get_parameters().get_optional<std::string>("multiplier", "") == "0.5";
            if (edit == "search paths")
                return tree()->findChild<SearchPathsWindow*>() == nullptr;
            if (edit == "save")
                return QFileInfo(saved).isFile();
            if (edit == "interactive render")
                return m_window->get_rendering_manager()->is_rendering();
            return !m_window->get_project_manager()->is_project_open();
        };

        if (claim == "render")
            start_script_render(*m_window);
        else start_script_write(written);

        const QString refusal = claim == "render" ? "Project Being Rendered" : "Project Being Written";
        apply();
        // Exactly one box: the edit is refused once and asks nothing else, such as whether to save
        // changes.
        QCOMPARE(m_dialogs->message_box_titles(), QStringList(refusal));
        QVERIFY(!applied());
        // The claim must still hold after the refusal. If the script's work had ended meanwhile,
        // the refusal would prove less than it seems.
        QVERIFY(claim == "render" ? project().is_rendering() : project().is_being_written());
        settle_events();
        m_window->grab().save(output_path(
            QString("edit_while_a_script_renders_%1.png").arg(QString(QTest::currentDataTag()).replace(": ", "_").replace(' ', '_'))));

        if (claim == "render")
            stop_script_render(*m_window);
        else end_script_write();

        // A run that leaves a write under way counts as a change, which a close asks about.
        m_dialogs->m_button_answers = { QMessageBox::Discard };
        apply();
        // The titles add up over both calls. Only the close after a write adds a question to the
        // refusal, which the Discard queued above answers.
        QCOMPARE(
            m_dialogs->message_box_titles(),
            claim == "write" && edit == "close" ? QStringList({ refusal, "Save Changes?" }) : QStringList(refusal));
        QVERIFY(applied());
    }

    void a_refused_edit_shows_the_projects_value_again_data()
    {
        QTest::addColumn<QStringList>("path");      // of the item
        QTest::addColumn<QString>("input");
        // Read by make_edit(): "click" is for a checkbox, "choose " followed by a value for a
        // combo box, "slider step" for a slider, and anything else is typed.
        QTest::addColumn<QString>("edit");          // typed text, or a click, a choice, a slider step
        QTest::addColumn<QString>("refusal");

        const QStringList frame = { "Project", "Output", "beauty" };
        const QStringList red = { "Project", "Scene", "Assemblies", "assembly", "Colors", "red" };
        const QStringList instance = { "Project", "Scene", "Assemblies", "assembly", "Object Instances", "tall_block_inst" };
        const QStringList texture = { "Project", "Scene", "Assemblies", "assembly", "Textures", "refusal" };

        QTest::newRow("line edit, script's render") << frame << "resolution" << "256 256" << "script's render";
        QTest::newRow("line edit, invalid value") << frame << "resolution" << "0 0" << "invalid value";
        QTest::newRow("line edit, invalid value applied by a render") << frame << "resolution" << "0 0" << "studio's render";
        QTest::newRow("name, invalid value") << red << "__name" << " " << "invalid value";
        QTest::newRow("colour, script's render") << red << "color" << "0.1 0.2 0.3" << "script's render";
        QTest::newRow("colour, invalid value") << red << "color" << "" << "invalid value";
        QTest::newRow("checkbox, script's render") << frame << "enable_dithering" << "click" << "script's render";
        QTest::newRow("combo, script's render") << frame << "filter" << "choose gaussian" << "script's render";
        QTest::newRow("slider, script's render") << frame << "filter_size" << "slider step" << "script's render";
        QTest::newRow("integer slider, script's render") << instance << "medium_priority" << "slider step" << "script's render";
        QTest::newRow("file path, script's render") << texture << "filename" << "elsewhere.png" << "script's render";
    }

    // The form shows what the project holds: an edit that is refused, at once or when a
    // render runs it, puts the field back to the entity's value.
    void a_refused_edit_shows_the_projects_value_again()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, input);
        QFETCH(QString, edit);
        QFETCH(QString, refusal);

        // The box has no textures, so the row that edits one imports it first. The item is named
        // "refusal" after the image file.
        if (path.contains("Textures"))
        {
            const QString image_path = QDir(output_path("")).absoluteFilePath("refusal.png");
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::gray);
            QVERIFY(image.save(image_path));
            m_dialogs->m_file_answers = { QStringList(image_path) };
            trigger(assembly_item("Textures"), "Import Textures...");
        }
        ItemBase* edited = item(path);
        QVERIFY(edited != nullptr);
        const std::string input_name = input.toStdString();
        // What the form shows at the start is the project's value, which the refusal must bring
        // back.
        const std::string before = value(select(edited), input_name.c_str());

        // Looks the field up at each use. A refused or accepted edit rebuilds the form, so a
        // pointer kept from before could lead to a deleted widget.
        const auto widget = [this, &input]() { return attribute_editor_contents()->findChild<QWidget*>(input); };
        // The slider in the row of the input's line edit.
        const auto slider = [&widget]()
        {
            // The form holds the sliders of many rows under one parent. The right one is visible
            // and has its middle less than one field height above or below that of the line edit.
            QSlider* result = nullptr;
            for (QSlider* s : widget()->parentWidget()->findChildren<QSlider*>())
            {
                if (s->isVisible() && std::abs(s->geometry().center().y() - widget()->geometry().center().y()) < widget()->height())
                    result = s;
            }
            return result;
        };
        const auto make_edit = [&]()
        {
            // The form must be both rid of its old widgets and laid out, because the slider is
            // found by its position and the checkbox clicked at a point.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            if (edit == "click")
            {
                // On the box, at the left of the widget.
                QCheckBox* checkbox = qobject_cast<QCheckBox*>(widget());
                QTest::mouseClick(checkbox, Qt::LeftButton, Qt::NoModifier, QPoint(checkbox->height() / 2, checkbox->height() / 2));
            }
            else if (edit.startsWith("choose "))
            {
                QComboBox* combobox = qobject_cast<QComboBox*>(widget());
                // "choose " has 7 characters, so mid(7) leaves "gaussian", which is looked up
                // among the items' data.
                combobox->setCurrentIndex(combobox->findData(edit.mid(7)));
            }
            else if (edit == "slider step")
            {
                QSlider* s = slider();
                QVERIFY(s != nullptr);
                // A page step from the keyboard passes through the slider's handling of a user's
                // action, which setting its value from code would not.
                QTest::keyClick(s, Qt::Key_PageUp);
            }
            else commit_line_edit(m_window->get_attribute_editor()->get_entity_editor(), input, edit);
        };

        if (refusal == "script's render")
            start_script_render(*m_window);
        else if (refusal == "studio's render")
        {
            m_window->start_rendering(MainWindow::InteractiveRendering);
            // The edit is to meet a running render. Otherwise it would be refused at once, as in
            // the rows without one.
            QVERIFY(wait_until([this]() { return project().is_rendering(); }));
        }

        make_edit();
        // Read right after the edit, before events have settled. It matters for the render's rows,
        // where the text stays until the edit is run.
        const std::string typed = value(m_window->get_attribute_editor()->get_entity_editor(), input_name.c_str());
        if (refusal == "studio's render")
        {
            // Scheduled: the field keeps the text until the render runs the edit and refuses it.
            QCOMPARE(typed, edit.toStdString());
            QVERIFY(wait_until([this]() { return !m_dialogs->m_message_boxes.isEmpty(); }));
        }
        // One edit gives one box, also where a field reports its change in more than one way.
        QCOMPARE(m_dialogs->m_message_boxes.size(), 1);
        settle_events();

        EntityEditor* editor = m_window->get_attribute_editor()->get_entity_editor();
        // The editor is fetched again for this check, after the events that put the field back
        // have run.
        QCOMPARE(value(editor, input_name.c_str()), before);
        // Keeps the comparison above honest: if the edit's text equalled the former value, the
        // field would look restored without having been.
        QVERIFY(value(editor, input_name.c_str()) != edit.toStdString());
        m_window->grab().save(output_path(
            "refused_edit_" + QString(QTest::currentDataTag()).remove("'").replace(", ", "_").replace(' ', '_') + ".png"));
        // Selects the item anew, so that the form is built again from the entity. It shows that
        // the project and not just the field holds the former value.
        QCOMPARE(value(select(item(path)), input_name.c_str()), before);

        // Once the script's render has ended, the same edit is taken and stays in the form.
        if (refusal == "script's render")
        {
            stop_script_render(*m_window);
            make_edit();
            // Still the one box of the refusal: the second attempt raised none.
            QCOMPARE(m_dialogs->m_message_boxes.size(), 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(value(m_window->get_attribute_editor()->get_entity_editor(), input_name.c_str()) != before);
            // Read once more from a form built anew, so the accepted value is in the entity and
            // not only in the field.
            QVERIFY(value(select(item(path)), input_name.c_str()) != before);
        }
    }

    void a_refused_change_leaves_every_form_showing_what_the_project_holds_data()
    {
        QTest::addColumn<QString>("form");
        // Mostly the input's name. "new layer", "deleted layer" and "added path" stand for actions
        // instead, and the branches below look for them.
        QTest::addColumn<QString>("input");     // of the form, or what the change does
        QTest::addColumn<QString>("text");      // typed, where the change types
        QTest::addColumn<QString>("refusal");

        QTest::newRow("colour window, script's render") << "colour window" << "multiplier" << "0.5" << "script's render";
        QTest::newRow("colour window, script's write") << "colour window" << "multiplier" << "0.5" << "script's write";
        QTest::newRow("colour window, invalid value") << "colour window" << "color" << "" << "invalid value";
        QTest::newRow("colour window, invalid value applied by a render") << "colour window" << "color" << "" << "studio's render";
        QTest::newRow("colour window OK, script's render") << "colour window OK" << "multiplier" << "0.5" << "script's render";
        QTest::newRow("colour window, colour dialog, script's render") << "colour window" << "color" << "colour dialog" << "script's render";
        QTest::newRow("colour window Cancel, script's write") << "colour window Cancel" << "multiplier" << "0.5" << "script's write";
        QTest::newRow("frame window, invalid value") << "frame window" << "resolution" << "0 0" << "invalid value";
        QTest::newRow("frame window, invalid value applied by a render") << "frame window" << "resolution" << "0 0" << "studio's render";
        QTest::newRow("Disney window, layer input, script's render") << "Disney window" << "roughness" << "0.7" << "script's render";
        QTest::newRow("Disney window, new layer, script's write") << "Disney window" << "new layer" << "" << "script's write";
        QTest::newRow("Disney window, deleted layer, script's render") << "Disney window" << "deleted layer" << "" << "script's render";
        QTest::newRow("Disney window, layer colour dialog, script's write") << "Disney window" << "base_color" << "colour dialog" << "script's write";
        QTest::newRow("Disney window, layer expression, script's render") << "Disney window" << "roughness" << "expression: $v * 0.3" << "script's render";
        QTest::newRow("Disney attribute editor, layer colour dialog, script's write") << "Disney attribute editor" << "base_color" << "colour dialog" << "script's write";
        QTest::newRow("Disney attribute editor, layer expression, script's render") << "Disney attribute editor" << "roughness" << "expression: $v * 0.3" << "script's render";
        QTest::newRow("Disney window, name, invalid value") << "Disney window" << "__name" << " " << "invalid value";
        QTest::newRow("colour creation window, script's render") << "colour creation window" << "__name" << "blue" << "script's render";
        QTest::newRow("colour creation window, invalid value") << "colour creation window" << "__name" << " " << "invalid value";
        QTest::newRow("material assignment, script's render") << "material assignment" << "front" << "red_material" << "script's render";
        QTest::newRow("material assignment, script's write") << "material assignment" << "front" << "red_material" << "script's write";
        QTest::newRow("material assignment OK, script's render") << "material assignment OK" << "front" << "red_material" << "script's render";
        QTest::newRow("search paths, script's render") << "search paths" << "added path" << "/added/path" << "script's render";
        QTest::newRow("search paths, script's write") << "search paths" << "added path" << "/added/path" << "script's write";
        QTest::newRow("rendering settings, script's write") << "rendering settings" << "spectrum_mode" << "spectral" << "script's write";
    }

    // After a change that is refused, at once or when a render runs it, a form that
    // applies its changes as they are made shows what the project holds, and stays open
    // when its OK or Cancel was refused; a window that applies its changes with OK keeps
    // them and says that they were not applied. Once the claim has ended, the same change
    // is taken.
    void a_refused_change_leaves_every_form_showing_what_the_project_holds()
    {
        QFETCH(QString, form);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, refusal);

        const std::string input_name = input.toStdString();
        // The name that the command assigning a new Disney material gives it, made from the
        // instance's name.
        const QString disney = "floor_inst_material1";
        // These three windows collect their changes until OK. A refusal leaves what was entered in
        // them, whereas the other forms go back to the project's value.
        const bool kept = form == "search paths" || form == "rendering settings" || form == "colour creation window";

        // The form, with what it shows and what the project holds of the changed value.
        QPointer<QWidget> window;
        EntityEditor* editor = nullptr;
        ItemBase* edited = nullptr;
        // The branches below fill these three for their form: change does what the user does,
        // shown reads the form and held reads the project. The part after them is the same for
        // each row and works through these functions alone. Texts are used throughout, so that
        // numbers and names compare alike.
        std::function<void()> change;
        std::function<std::string()> shown;
        std::function<std::string()> held;

        // Laid out and shown, once a rebuilt form has been.
        const auto layers = [&editor]()
        {
            // The layer widgets have to exist in their final form before they are found. The
            // editor is captured by reference because it is assigned only later, in the branch of
            // the form.
            settle_events();
            return qobject_cast<QWidget*>(editor->parent())->findChildren<DisneyMaterialLayerUI*>();
        };
        const auto button = [](QWidget* parent, const QDialogButtonBox::StandardButton which)
        {
            return parent->findChild<QDialogButtonBox*>("buttonbox")->button(which);
        };
        // The button of that tooltip in the row of the input's line edit.
        const auto row_button = [&input](const QWidget* parent, const char* tooltip)
        {
            // The rows of a form have buttons with the same tool tips. The right one shares the
            // line edit's parent and lies at about the same height.
            const QLineEdit* line_edit = parent->findChild<QLineEdit*>(input);
            QToolButton* result = nullptr;
            for (QToolButton* candidate : parent->findChildren<QToolButton*>())
            {
                if (candidate->toolTip() == tooltip && candidate->parentWidget() == line_edit->parentWidget() &&
                    std::abs(candidate->geometry().center().y() - line_edit->geometry().center().y()) < line_edit->height())
                    result = candidate;
            }
            return result;
        };

        // The pickers of a form run while the change is refused: they stay open, with what
        // they were given, until they are closed.
        bool picker_stayed = false;
        // Two timers are needed, as the click holds until the modal dialog is closed. The first
        // one sets the colour, which makes the form try the change and be refused; the second one
        // runs a turn later, sees whether the dialog is still there with its red, and closes it.
        const auto pick_red = [&picker_stayed](QToolButton* picker)
        {
            picker_stayed = false;
            QTimer::singleShot(0, [&picker_stayed]()
            {
                // The guarded pointer turns null if the refusal destroys the dialog, which the
                // second timer checks before it uses it.
                QPointer<QColorDialog> dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr)
                    return;
                dialog->setCurrentColor(QColor(255, 0, 0));
                QTimer::singleShot(0, [&picker_stayed, dialog]()
                {
                    picker_stayed = dialog != nullptr && dialog->currentColor() == QColor(255, 0, 0);
                    if (dialog != nullptr)
                        dialog->accept();
                });
            });
            QVERIFY(picker != nullptr);
            QTest::mouseClick(picker, Qt::LeftButton);
        };
        // The expression window is not modal, so the click returns and the window can be worked on
        // in order, without timers.
        const auto write_expression = [&picker_stayed](QToolButton* button, const QString& expression)
        {
            picker_stayed = false;
            QVERIFY(button != nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            QPointer<ExpressionEditorWindow> expression_window;
            for (QWidget* widget : QApplication::topLevelWidgets())
            {
                if (qobject_cast<ExpressionEditorWindow*>(widget) != nullptr && widget->isVisible())
                    expression_window = qobject_cast<ExpressionEditorWindow*>(widget);
            }
            QVERIFY(expression_window != nullptr);
            expression_window->findChild<QTextEdit*>("expression_editor")->setPlainText(expression);
            // Applies without closing. The refusal happens during this call, and the deferred
            // deletions sent next would destroy the window if it had been given up.
            QVERIFY(QMetaObject::invokeMethod(expression_window, "slot_apply"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The window must still exist, be visible and hold the expression just written. The
            // guarded pointer is tested first, as it is null once the window is gone.
            picker_stayed =
                expression_window != nullptr && expression_window->isVisible() &&
                expression_window->get_expression() == expression.toStdString();
            if (expression_window != nullptr)
                expression_window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        if (form.startsWith("colour window") || form == "frame window" || form.startsWith("Disney"))
        {
            if (form.startsWith("Disney"))
            {
                // The box has no Disney material, so one is created on the floor. The menu command
                // also assigns it, and it starts with the layer that the rows edit.
                trigger(item({ "Project", "Scene", "Assemblies", "assembly", "Object Instances", "floor_inst" }), "Assign New Disney Material");
                edited = item({ "Project", "Scene", "Assemblies", "assembly", "Materials", disney });
            }
            else edited = item(form == "frame window"
                ? QStringList({ "Project", "Output", "beauty" })
                : QStringList({ "Project", "Scene", "Assemblies", "assembly", "Colors", "red" }));
            QVERIFY(edited != nullptr);

            if (form == "Disney attribute editor")
            {
                // In this row the form lies in the main window's dock, so the main window is the
                // one that must still be open after the refusal.
                editor = select(edited);
                window = m_window.get();
            }
            else
            {
                trigger(edited, "Edit...");
                EntityEditorWindow* editor_win = editor_window();
                QVERIFY(editor_win != nullptr);
                window = editor_win;
                editor = editor_win->get_entity_editor();
            }

            // The item gives the entity's values as the project holds them at the time of the
            // call, independent of what a form shows.
            const IEntityValueProvider* provider = dynamic_cast<const IEntityValueProvider*>(edited);
            QVERIFY(provider != nullptr);
            if (form.startsWith("Disney") && input != "__name")
            {
                // True for "new layer" and "deleted layer". There the number of layers is
                // compared, as text, and not the value of an input.
                const bool count = input.endsWith("layer");
                // The functions run after this block has ended, so they copy what they use. Window
                // and editor have been assigned by now; an earlier copy would hold null pointers.
                shown = [=]()
                {
                    const QList<DisneyMaterialLayerUI*> shown_layers = layers();
                    return count ? std::to_string(shown_layers.size())
                        : shown_layers.isEmpty() ? std::string("<no layer>")
                        : shown_layers.first()->get_input_widget_proxy(input_name)->get();
                };
                // Each layer is a dictionary nested in the material's values. The first one is
                // read, to match the first layer widget that shown() reads.
                held = [=]()
                {
                    const foundation::Dictionary values = provider->get_values();
                    return count ? std::to_string(values.dictionaries().size())
                        : values.dictionaries().empty() ? std::string("<no layer>")
                        : values.dictionaries().begin().value().get<std::string>(input_name.c_str());
                };
                change = [=]()
                {
                    // Each action is done through the layer's own widgets, looked up at the time,
                    // since a refusal rebuilds them. "expression: " has 12 characters, so mid(12)
                    // leaves "$v * 0.3" to be written.
                    if (input == "new layer")
                        QTest::mouseClick(window->findChild<QPushButton*>("add_new_layer"), Qt::LeftButton);
                    else if (input == "deleted layer")
                    {
                        for (QToolButton* remove : layers().first()->findChildren<QToolButton*>())
                        {
                            if (remove->text() == "Remove")
                                QTest::mouseClick(remove, Qt::LeftButton);
                        }
                    }
                    else if (text == "colour dialog")
                        pick_red(layers().first()->findChild<QToolButton*>("color_picker"));
                    else if (text.startsWith("expression: "))
                        write_expression(row_button(layers().first(), "Bind Expression..."), text.mid(12));
                    else
                    {
                        QLineEdit* line_edit = layers().first()->findChild<QLineEdit*>(input);
                        line_edit->setText(text);
                        QTest::keyClick(line_edit, Qt::Key_Return);
                    }
                };
            }
            else
            {
                shown = [=]() { return value(editor, input_name.c_str()); };
                // A parameter that the entity does not have reads as an empty text, where get()
                // alone would fail.
                held = [=]()
                {
                    const foundation::Dictionary values = provider->get_values();
                    return values.strings().exist(input_name) ? values.get<std::string>(input_name.c_str()) : std::string();
                };
                change = [=]()
                {
                    if (form == "colour window OK")
                    {
                        // Only sets the field, so nothing is tried before the click: it is the OK
                        // whose change gets refused.
                        editor->get_input_widget_proxy(input_name)->set(text.toStdString());
                        QTest::mouseClick(button(window, QDialogButtonBox::Ok), Qt::LeftButton);
                    }
                    else if (text == "colour dialog")
                        pick_red(qobject_cast<QWidget*>(editor->parent())->findChild<QToolButton*>("color_picker"));
                    else if (form == "colour window Cancel")
                        QTest::mouseClick(button(window, QDialogButtonBox::Cancel), Qt::LeftButton);
                    else commit_line_edit(editor, input, text);
                };
            }

            // Cancel puts back what the window opened with: here a change made before the claim.
            if (form == "colour window Cancel")
            {
                // Commits 0.5 while the project is free. "before" is then 0.5, a refused Cancel
                // must leave it there, and the Cancel repeated after the write returns to the
                // earlier value, so the project ends up different from "before" as in the other
                // rows.
                commit_line_edit(editor, input, text);
                QCOMPARE(held(), text.toStdString());
            }
        }
        else if (form == "colour creation window")
        {
            static_cast<CollectionItemBaseSlots*>(assembly_item("Colors"))->slot_create();
            EntityEditorWindow* creation_window = editor_window();
            QVERIFY(creation_window != nullptr);
            window = creation_window;
            editor = creation_window->get_entity_editor();
            shown = [=]() { return value(editor, input_name.c_str()); };
            // A creation has no former value to compare, so the colours are counted: 4 while it is
            // refused and 5 once it is taken.
            held = [this]() { return std::to_string(assembly().colors().size()); };
            change = [=]()
            {
                // Both fields are filled again by each call. The second call finds them as they
                // were kept, and sets the same values.
                editor->get_input_widget_proxy(input_name)->set(text.toStdString());
                editor->get_input_widget_proxy("color")->set("0.25 0.5 0.75");
                QTest::mouseClick(button(window, QDialogButtonBox::Ok), Qt::LeftButton);
            };
        }
        else if (form.startsWith("material assignment"))
        {
            ObjectInstanceItem* instance_item =
                dynamic_cast<ObjectInstanceItem*>(item({ "Project", "Scene", "Assemblies", "assembly", "Object Instances", "floor_inst" }));
            QVERIFY(instance_item != nullptr);
            trigger(instance_item, "Assign Materials...");
            for (QWidget* widget : QApplication::topLevelWidgets())
            {
                if (qobject_cast<MaterialAssignmentEditorWindow*>(widget) != nullptr && widget->isVisible())
                    window = widget;
            }
            QVERIFY(window != nullptr);
            // The mapping is read through the name of the object's first material slot, the one
            // that the window's first line edit belongs to.
            const std::string slot = instance_item->get_entity()->find_object()->get_material_slot(0);
            shown = [=]() { return window ? window->findChildren<QLineEdit*>().first()->text().toStdString() : "<closed>"; };
            held = [=]()
            {
                // A slot without a material has no entry, which reads as an empty text.
                const foundation::StringDictionary& mappings = instance_item->get_entity()->get_front_material_mappings();
                return mappings.exist(slot.c_str()) ? std::string(mappings.get(slot.c_str())) : std::string();
            };
            change = [=]()
            {
                QLineEdit* front = window->findChildren<QLineEdit*>().first();
                front->setText(text);
                // The two rows' ways to apply the same text: OK also closes the window when it is
                // taken, while Return applies the text and leaves the window open.
                if (form == "material assignment OK")
                    QTest::mouseClick(button(window, QDialogButtonBox::Ok), Qt::LeftButton);
                else QTest::keyClick(front, Qt::Key_Return);
            };
        }
        else if (form == "search paths")
        {
            trigger(item({ "Project" }), "Edit Search Paths...");
            window = tree()->findChild<SearchPathsWindow*>();
            QVERIFY(window != nullptr);
            QListWidget* list = window->findChild<QListWidget*>("listwidget_paths");
            // Added paths go to the end of the list, so the last one is read here and in the
            // project; an empty list gives an empty text.
            shown = [=]() { return list->count() > 0 ? list->item(list->count() - 1)->text().toStdString() : ""; };
            held = [this]()
            {
                const foundation::SearchPaths& paths = project().search_paths();
                const std::size_t count = paths.get_explicit_path_count();
                return count > 0 ? std::string(paths.get_explicit_path(count - 1)) : std::string();
            };
            change = [=]()
            {
                // A refused OK keeps the added path in the window. The second call must then only
                // press OK, since adding the path again would enter it twice.
                if (shown() != text.toStdString())
                {
                    QTest::mouseClick(window->findChild<QPushButton*>("pushbutton_add"), Qt::LeftButton);
                    // The button starts the editing of a new entry, whose line edit is a child of
                    // the list while it lasts. Return ends it and the events write the text into
                    // the entry.
                    QLineEdit* path_editor = list->findChild<QLineEdit*>();
                    QVERIFY(path_editor != nullptr);
                    QTest::keyClicks(path_editor, text);
                    QTest::keyClick(path_editor, Qt::Key_Return);
                    QCoreApplication::processEvents();
                }
                QTest::mouseClick(button(window, QDialogButtonBox::Ok), Qt::LeftButton);
            };
        }
        else
        {
            m_window->findChild<QAction*>("action_rendering_rendering_settings")->trigger();
            window = m_window->findChild<RenderingSettingsWindow*>();
            QVERIFY(window != nullptr);
            QComboBox* configurations = window->findChild<QComboBox*>("combobox_configurations");
            // Selecting the configuration rebuilds the window's panels, and the deferred deletions
            // remove the former ones, so that a field found by name belongs to "interactive".
            configurations->setCurrentIndex(configurations->findText("interactive"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Looked up at each use, because the panels can be replaced.
            const auto combobox = [=]() { return window->findChild<QComboBox*>(input); };
            shown = [=]() { return combobox()->currentData().toString().toStdString(); };
            // Reads the configuration that was selected above, since the change is stored there
            // and not in the project's other configurations.
            held = [=]()
            {
                return project().configurations().get_by_name("interactive")->get_parameters().get_optional<std::string>(
                    input_name.c_str(), "");
            };
            change = [=]()
            {
                combobox()->setCurrentIndex(combobox()->findData(text));
                QTest::mouseClick(button(window, QDialogButtonBox::Ok), Qt::LeftButton);
            };
        }
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Both are read before the claim begins. They can differ in form, such as a name beside a
        // count, so each is compared only with its own kind below.
        const std::string shown_before = shown();
        const std::string before = held();

        const QString written = QDir(output_path("")).absoluteFilePath("written_by_a_script/refused_change.lanterrow");
        QVERIFY(QDir().mkpath(QFileInfo(written).absolutePath()));
        if (refusal == "script's render")
            start_script_render(*m_window);
        else if (refusal == "script's write")
            start_script_write(written);
        else if (refusal == "studio's render")
        {
            use_quick_render_settings();
            m_window->start_rendering(MainWindow::InteractiveRendering);
            // The change has to reach a project being rendered, so that it is scheduled and
            // refused later, when the render runs it.
            QVERIFY(wait_until([this]() { return project().is_rendering(); }));
        }

        change();
        if (refusal == "studio's render")
            QVERIFY(wait_until([this]() { return !m_dialogs->m_message_boxes.isEmpty(); }));
        // One box for one change, also when a picker had the change tried while it was open.
        QCOMPARE(m_dialogs->m_message_boxes.size(), 1);
        settle_events();

        // An OK or Cancel that was refused must not close its window. The guarded pointer is null
        // if the window was destroyed.
        QVERIFY(window != nullptr && window->isVisible());
        // A Disney material's whole form, with its layers.
        QWidget* shown_widget = form.startsWith("Disney") ? qobject_cast<QWidget*>(editor->parent()) : window.data();
        shown_widget->grab().save(output_path(
            "refused_change_" + QString(QTest::currentDataTag()).remove("'").replace(", ", "_").replace(' ', '_') + ".png"));
        // The project is checked before the form: whatever the form shows, the refused change may
        // not have reached it.
        QCOMPARE(held(), before);
        if (kept)
        {
            // What was entered is still there to be applied later. Only for a script's claim must
            // the box also say that it was not applied; an invalid value is told by its message.
            QCOMPARE(shown(), text.toStdString());
            if (refusal.startsWith("script's"))
            {
                QVERIFY2(m_dialogs->m_message_boxes.last().m_informative_text.contains("not applied"),
                         qPrintable(m_dialogs->m_message_boxes.last().m_informative_text));
            }
        }
        else QCOMPARE(shown(), shown_before);
        if (text == "colour dialog" || text.startsWith("expression: "))
            QVERIFY(picker_stayed);

        // Once the claim has ended, the same change is taken.
        if (refusal.startsWith("script's"))
        {
            if (refusal == "script's render")
                stop_script_render(*m_window);
            else end_script_write();
            // Goes through the same actions as before. The window was left open by the refusal, so
            // nothing has to be opened again.
            change();
            // The count is still 1, which is the refusal's own box: this time the change passed in
            // silence.
            QCOMPARE(m_dialogs->m_message_boxes.size(), 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Only a difference is asked for, as the new value depends on the row: a text, a
            // number of layers or a number of colours.
            QVERIFY(held() != before);
        }
    }

    void closing_while_a_script_writes_the_project_waits_for_the_write_data()
    {
        QTest::addColumn<QString>("command");

        // The first word of a row's name also names its screenshot, which keeps brackets and key
        // names out of the file name.
        QTest::newRow("close (Ctrl+W)") << "close";
        QTest::newRow("new project (Ctrl+N)") << "new";
        QTest::newRow("reload (Ctrl+R)") << "reload";
        QTest::newRow("file dropped") << "drop";
    }

    // A thread of a console script writes the studio's project of 3,000 meshes, each
    // write about half a second, and the project is closed or replaced meanwhile: the
    // command waits for the write, which writes whole files, and then goes through.
    void closing_while_a_script_writes_the_project_waits_for_the_write()
    {
        QFETCH(QString, command);

        const QString folder = QDir(output_path("")).absoluteFilePath("written_while_closing");
        QDir(folder).removeRecursively();
        // Makes the folder and its "script" folder in one call. The script's files are kept apart
        // there, so that leftovers of its write can be looked for at the end.
        QVERIFY(QDir().mkpath(folder + "/script"));
        const QString source = folder + "/source.lanterrow";
        const QString written = folder + "/script/written.lanterrow";

        // The project that the drop opens, and the one that the reload reads again.
        QVERIFY(m_window->save_project(source));
        PythonConsoleWidget* console = m_window->findChild<PythonConsoleWidget*>("textedit_python_console");
        // Comes after the first save, so the source file has the box's 8 objects and the open
        // project 3,008.
        QVERIFY(console->execute(studiotestutils::adding_meshes_script(3000)));
        QVERIFY(m_window->get_project_manager()->is_project_dirty());

        // Activated before the write begins: waiting for the activation later could outlast a
        // write that is not held.
        activate_window();
        // Not held at the gate, because the gate is opened only after the command returns: a
        // command that waits for a held write would be waiting for something that cannot happen
        // before it ends.
        start_script_write(written, false);

        // The changes are discarded.
        m_dialogs->m_button_answers = { QMessageBox::Discard };
        // If the write were already over here, the command would have nothing to wait for and the
        // test would prove nothing.
        QVERIFY(project().is_being_written());
        if (command == "close")
        {
            // Checks the shortcut itself first, so that a key without effect is not mistaken for a
            // close that did not go through.
            QVERIFY(m_window->findChild<QAction*>("action_file_close_project")->shortcuts().contains(QKeySequence("Ctrl+W")));
            press(Qt::Key_W, Qt::ControlModifier);
        }
        else if (command == "new")
            press(Qt::Key_N, Qt::ControlModifier);
        else if (command == "reload")
            press(Qt::Key_R, Qt::ControlModifier);
        else
        {
            QMimeData data;
            data.setUrls({ QUrl::fromLocalFile(source) });
            studiotestutils::drag_and_drop(m_window.get(), QPoint(10, 10), data);
        }
        // New, reload and drop load a project after the old one is closed. For a plain close the
        // condition holds at once.
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
        settle_events();
        m_window->grab().save(output_path(
            QString("closing_while_a_script_writes_%1.png").arg(QString(QTest::currentDataTag()).split(' ').first())));

        // The only box is the question about the changes. A refusal, which would name the write,
        // must not appear, as the command waited.
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Save Changes?"));
        // The project that was written may be closed by now, so the write is joined without a look
        // at the project.
        join_script_write();
        // The reload reads the file that the script's write gave the project.
        if (command == "close")
            QVERIFY(!m_window->get_project_manager()->is_project_open());
        else if (command == "new")
            QVERIFY(!project().has_path());
        else
        {
            QCOMPARE(QString::fromUtf8(project().get_path()), command == "reload" ? written : source);
            // Tells by the contents which file was read: the reload has the script's 3,008 objects
            // and the drop the 8 that were saved before.
            QCOMPARE(assembly().objects().size(), std::size_t(command == "reload" ? 3008 : 8));
        }

        // Every mesh reads back from the files that the script wrote.
        ProjectManager reader;
        QVERIFY(reader.load_project(written.toStdString()));
        QCOMPARE(read_assembly(reader).objects().size(), std::size_t(3008));
        // A write that was cut short would leave its temporary files beside the project. Hidden
        // ones are looked for as well.
        QCOMPARE(QDir(folder + "/script").entryList(QStringList("*.tmp*"), QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    void closing_while_a_script_writes_an_entity_of_the_project_waits_for_it_data()
    {
        // Three pieces of Python that run in one console session: setup must leave the entity in
        // "entity", call writes it and returns whether it succeeded, and check reads the file
        // back. They share "folder" and the names that setup defines.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("check");

        // The number of vertices is taken in the setup, while the project is open: by the time of
        // the check the project is closed and the grid no longer there to ask.
        QTest::newRow("mesh")
            << studiotestutils::adding_grid_mesh_script(600) + "entity = grid\ncount = grid.get_vertex_count()\n"
            << "lwr.MeshObjectWriter.write(entity, 'grid', os.path.join(folder, 'written.obj'))"
            << "m = lwr.MeshObjectReader.read([folder], 'check', {'filename': 'written.obj'})[0]\n"
               "assert m.get_vertex_count() == count, m.get_vertex_count()\n";
        QTest::newRow("curve")
            << "a.objects().insert(lwr.CurveObjectReader.read([], 'hair', {'filepath': 'builtin:hairball', 'curves': 1000000}))\n"
               "entity = a.objects().get_by_name('hair')\n"
            << "lwr.CurveObjectWriter.write(entity, os.path.join(folder, 'written.binarycurve'))"
            << "c = lwr.CurveObjectReader.read([folder], 'check', {'filepath': 'written.binarycurve'})\n"
               "assert c.get_curve_count() == 1000000, c.get_curve_count()\n";
    }

    // A thread of a console script writes a mesh or curves of the studio's project to a file
    // and the project is closed meanwhile: the close waits for the write, which writes the
    // whole file, instead of freeing the entity under it.
    void closing_while_a_script_writes_an_entity_of_the_project_waits_for_it()
    {
        QFETCH(QString, setup);
        QFETCH(QString, call);
        QFETCH(QString, check);

        const QString folder = QDir(output_path("")).absoluteFilePath("entity_written_while_closing");
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));

        PythonConsoleWidget* console = m_window->findChild<PythonConsoleWidget*>("textedit_python_console");
        // setup runs in the console before the thread is started, and only the call runs on the
        // thread. The three arguments are filled in one pass, so a "%" followed by a digit inside
        // one of them is not taken for another place to fill.
        QVERIFY(console->execute(
            QString(
                "import os, threading\n"
                "folder = %1\n"
                "a = studio.current_project().get_scene().assemblies()['assembly']\n"
                "%2"
                "written = []\n"
                "thread = threading.Thread(target=lambda: written.append(%3), daemon=True)\n"
                "thread.start()\n")
            .arg(python_text(folder), setup, call)));
        // The project counts the write of one of its entities as a write of its own, which is what
        // the close waits for.
        QVERIFY(wait_until([this]() { return project().is_being_written(); }, 20000));

        m_dialogs->m_button_answers = { QMessageBox::Discard };
        press(Qt::Key_W, Qt::ControlModifier);
        QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));

        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Save Changes?"));
        // The close went through in the end; waiting for the write must not turn into a refusal.
        QVERIFY(!m_window->get_project_manager()->is_project_open());
        // Joined after the close, then checked against the file alone, so that nothing here
        // touches the closed project. If the script fails, the console's output is printed with
        // the assertion's message.
        QVERIFY2(console->execute("thread.join()\nassert written == [True], written\n" + check), qPrintable(console->get_output()->toPlainText()));
    }
};

STUDIO_TEST_CLASS(TestProjectExplorer)

#include "test_projectexplorer.moc"
