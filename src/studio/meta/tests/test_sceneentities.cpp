/*
 * Drives the studio's main window through project explorer items, menus and entity forms, and
 * checks that scene entities can be imported, instantiated, renamed and deleted, some of them
 * while a render is running. Each test starts on a freshly opened built-in Cornell box, held by a
 * window and a set of scripted dialogs that live for that one test. An action goes in through a
 * tree item, and its result is read back in two places: the renderer's own containers and the
 * titles in the tree. File dialogs are answered from a queue that a test must fill before
 * triggering the action. While rendering, results are polled for, since a change need not be in
 * the scene when the triggering call returns.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/assemblyitem.h"
#include "studio/mainwindow/project/attributeeditor.h"
#include "studio/mainwindow/project/entityeditor.h"
#include "studio/mainwindow/project/entityeditorwindow.h"
#include "studio/mainwindow/project/ientityvalueprovider.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/objectcollectionitem.h"
#include "studio/mainwindow/project/objectinstanceitem.h"
#include "studio/mainwindow/project/objectitem.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/project/textureitem.h"
#include "studio/mainwindow/rendering/renderingmanager.h"

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/texture.h"

#include "foundation/math/transform.h"
#include "foundation/utility/dictionary.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>
#include <string>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::wait_until;
using studiotestutils::child_titles;
using studiotestutils::menu_entries;
using studiotestutils::trigger;

// Qt Test runs every private slot as a test, except the reserved names such as init() and
// cleanup(), which it calls around each one. Helpers therefore belong in the plain private
// section; moved under the slots, one without parameters would be run as a test.
class TestSceneEntities
  : public QObject
{
    Q_OBJECT

  private:
    // Declared before the window so that, even without cleanup(), members are destroyed in reverse
    // order and the dialogs outlive the window that asks them.
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;

    // Looks the project up through the window on each call instead of keeping a pointer. The
    // result must not be held past cleanup(), which destroys the window.
    renderer::Project& project() const
    {
        return *m_window->get_project_manager()->get_project();
    }

    // The lookup is dereferenced without a null check, so this may only be called while the open
    // project has an assembly named "assembly", as the built-in scene does.
    renderer::Assembly& assembly() const
    {
        return *project().get_scene()->assemblies().get_by_name("assembly");
    }

    // Finds the widget by its Qt object name, so renaming the widget in the main window would make
    // this return null and break every lookup by path.
    QTreeWidget* tree() const
    {
        return m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
    }

    // The item reached from the root by titles, or null.
    ItemBase* item(const QStringList& path) const
    {
        return studiotestutils::find_item(tree(), path);
    }

    // With one title this reaches a direct child of the assembly's item, such as the "Objects"
    // collection. The overload with two titles goes one level deeper, to an entity inside a
    // collection.
    ItemBase* assembly_item(const QString& title) const
    {
        return item({ "Project", "Scene", "Assemblies", "assembly", title });
    }

    // Returns null when no item has that title, which the tests use to prove that an item is gone
    // after a deletion.
    ItemBase* assembly_item(const QString& collection, const QString& title) const
    {
        return item({ "Project", "Scene", "Assemblies", "assembly", collection, title });
    }

    // The brush style is compared as well as the colour. An item whose foreground was never set
    // returns a default QBrush, black with no pattern, and so counts as not magenta.
    static bool is_magenta(const QTreeWidgetItem* item)
    {
        return item->foreground(0).color() == QColor(255, 0, 255) && item->foreground(0).style() == Qt::SolidPattern;
    }

    // Counts by walking the container, because get_by_name() hands back a single object and could
    // not reveal two objects sharing a name.
    static std::size_t count_named(const renderer::ObjectContainer& objects, const char* name)
    {
        std::size_t count = 0;
        for (const renderer::Object& object : objects)
        {
            if (std::string(object.get_name()) == name)
                ++count;
        }
        return count;
    }

    // An OBJ file of two one-triangle meshes, "left" and "right", in the outputs.
    static QString write_two_mesh_obj(const QString& filename)
    {
        // The path is made absolute because it is handed to the import as a dialog's answer and
        // should not depend on the current directory.
        const QString path = QDir(output_path("")).absoluteFilePath(filename);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        // OBJ vertex indices start at 1 and run on through the whole file instead of restarting
        // for each mesh. The second triangle therefore uses vertices 4, 5 and 6; "f 1 2 3" there
        // would repeat the left one.
        file.write(
            "o left\n"
            "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
            "f 1 2 3\n"
            "o right\n"
            "v 2 0 0\nv 3 0 0\nv 2 1 0\n"
            "f 4 5 6\n");
        // The QFile closes as it goes out of scope here, so the text is flushed to disk before the
        // caller passes the path on. An empty string is returned if the file could not be opened.
        return path;
    }

    // Renames the entity of the item through the form the attribute editor shows for it.
    void rename_through_form(ItemBase* item, const QString& new_name)
    {
        // Clearing first makes the item the only one selected, and makes setSelected() a real
        // change even if the item was selected before.
        tree()->clearSelection();
        item->setSelected(true);
        // Widgets released with deleteLater() stay alive until their deferred delete event is
        // delivered. Sending those events now removes what an earlier form left behind, so that
        // the search for "__name" below cannot find a stale field.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EntityEditor* editor = m_window->get_attribute_editor()->get_entity_editor();
        QVERIFY(editor != nullptr);
        // The search starts from the editor's parent, since the input widgets are looked for among
        // that widget's descendants and not below the editor object itself.
        QWidget* name_widget = qobject_cast<QWidget*>(editor->parent())->findChild<QWidget*>("__name");
        QVERIFY(name_widget != nullptr);
        // The widget named "__name" may be the line edit itself or a container around one, so the
        // cast is tried first and the search inside it second.
        QLineEdit* name_edit = qobject_cast<QLineEdit*>(name_widget);
        if (name_edit == nullptr)
            name_edit = name_widget->findChild<QLineEdit*>();
        QVERIFY(name_edit != nullptr);
        // Proves that the form on display belongs to this item before anything is typed. With
        // another entity's form open, the rename would hit the wrong entity.
        QCOMPARE(name_edit->text(), item->text(0));
        name_edit->setText(new_name);
        // setText() alone does not count as finished editing for a QLineEdit. The Return key makes
        // it emit its returnPressed and editingFinished signals, as a user's entry would.
        QTest::keyClick(name_edit, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tree()->clearSelection();
    }

    // Gives the whole log as plain text, so a test can search it for a file name or an error
    // prefix whatever colours the widget uses.
    QString log_text() const
    {
        return m_window->findChild<QTextEdit*>("textedit_log")->toPlainText();
    }

  private slots:
    // The dialogs are set up before the window, so they are already there for whatever the window
    // asks while it is built or opens the project.
    void init()
    {
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->resize(1400, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->open_project("builtin:cornell_box"));
    }

    // The order matters: answers first, then the end of the render, then the window, and the
    // dialogs last. Closing a window with a changed project may ask about saving, and the Discard
    // answers keep that from stopping the test run.
    void cleanup()
    {
        m_dialogs->m_button_answers = { QMessageBox::Discard, QMessageBox::Discard };
        // A test that failed half way can leave its render running. Aborting is only a request, so
        // the wait that follows makes sure rendering has ended before the window is closed.
        if (m_window->get_rendering_manager()->is_rendering())
        {
            m_window->get_rendering_manager()->abort_rendering();
            m_window->get_rendering_manager()->wait_until_rendering_end();
        }
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    // Runs four imports on one project: one cancelled, two of the same file, and one whose list
    // starts with a missing file. Object and instance counts are checked against the starting
    // counts, so the built-in scene's own contents do not matter.
    void importing_an_obj_twice_gives_new_objects_and_instances_with_unique_names()
    {
        const QString obj_path = write_two_mesh_obj("two_meshes.obj");
        QVERIFY(!obj_path.isEmpty());

        ItemBase* objects_node = assembly_item("Objects");
        ItemBase* instances_node = assembly_item("Object Instances");
        // The caller owns the menu that get_single_item_context_menu() returns. The temporary
        // unique_ptr lives until the end of the full expression, so the menu is still alive while
        // its entries are read and is deleted straight after.
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(objects_node->get_single_item_context_menu()).get()),
                 QStringList("Import Objects..."));
        QVERIFY(menu_entries(std::unique_ptr<QMenu>(item({ "Project", "Scene", "Assemblies", "assembly" })
                    ->get_single_item_context_menu()).get()).contains("Import Objects..."));

        // Cancelling the dialog changes nothing.
        const std::size_t object_count = assembly().objects().size();
        const std::size_t instance_count = assembly().object_instances().size();
        // No answer has been queued at this point, and the scripted dialog then acts as if the
        // user had cancelled. The request is still recorded in m_file_dialogs, which lets its
        // caption and filter be checked.
        trigger(objects_node, "Import Objects...");
        QCOMPARE(m_dialogs->m_file_dialogs.size(), 1);
        QCOMPARE(m_dialogs->m_file_dialogs[0].m_kind, FileDialogRequest::OpenFiles);
        QCOMPARE(m_dialogs->m_file_dialogs[0].m_caption, QString("Import Objects..."));
        QCOMPARE(m_dialogs->m_file_dialogs[0].m_filter, QString("Geometry Files (*.binarymesh *.obj);;All Files (*.*)"));
        QCOMPARE(assembly().objects().size(), object_count);
        QVERIFY(!m_window->get_project_manager()->is_project_dirty());

        // Two meshes: two objects, each with one instance at the identity, without materials.
        const auto version = assembly().get_version_id();
        // Each entry of m_file_answers answers one dialog and is itself a list of the files chosen
        // in it. One entry holding one path stands for a user picking a single file.
        m_dialogs->m_file_answers = { QStringList(obj_path) };
        trigger(objects_node, "Import Objects...");
        QCOMPARE(assembly().objects().size(), object_count + 2);
        QCOMPARE(assembly().object_instances().size(), instance_count + 2);
        QVERIFY(assembly().get_version_id() > version);
        QVERIFY(m_window->get_project_manager()->is_project_dirty());
        // An object's name is the file's base name, a dot and the mesh name, so mesh "left" of
        // two_meshes.obj becomes "two_meshes.left". Its instance adds "_inst". The pointer is kept
        // for the identity check after the second import.
        const renderer::Object* left = assembly().objects().get_by_name("two_meshes.left");
        QVERIFY(left != nullptr);
        QVERIFY(assembly().objects().get_by_name("two_meshes.right") != nullptr);
        const renderer::ObjectInstance* left_inst = assembly().object_instances().get_by_name("two_meshes.left_inst");
        QVERIFY(left_inst != nullptr);
        QCOMPARE(std::string(left_inst->get_object_name()), std::string("two_meshes.left"));
        QVERIFY(left_inst->get_transform().get_local_to_parent() == foundation::Matrix4d::make_identity());
        QVERIFY(left_inst->get_front_material_mappings().empty());
        QVERIFY(left_inst->get_back_material_mappings().empty());
        QVERIFY(assembly_item("Objects", "two_meshes.left") != nullptr);
        QVERIFY(assembly_item("Object Instances", "two_meshes.right_inst") != nullptr);
        // Magenta marks an instance without materials. The wall that came with the built-in scene
        // serves as the counterexample, so a style applied to every item would fail here.
        QVERIFY(is_magenta(assembly_item("Object Instances", "two_meshes.left_inst")));
        QVERIFY(!is_magenta(assembly_item("Object Instances", "back_wall_inst")));

        // Again: the file's objects get an unused base name, so new objects and instances
        // under unused names; the first ones stay as they were.
        m_dialogs->m_file_answers = { QStringList(obj_path) };
        trigger(objects_node, "Import Objects...");
        QCOMPARE(assembly().objects().size(), object_count + 4);
        QCOMPARE(assembly().object_instances().size(), instance_count + 4);
        QCOMPARE(count_named(assembly().objects(), "two_meshes.left"), std::size_t(1));
        // Compares addresses, not names: the object from the first import must be the very same
        // one, not a replacement with an equal name.
        QCOMPARE(assembly().objects().get_by_name("two_meshes.left"), left);
        QCOMPARE(assembly().object_instances().get_by_name("two_meshes.left_inst"), left_inst);
        // The number goes on the file's base name and not at the end of the full name. As
        // "two_meshes" is taken, the second import uses "two_meshes1", giving "two_meshes1.left"
        // and "two_meshes1.left_inst".
        const renderer::ObjectInstance* left1_inst = assembly().object_instances().get_by_name("two_meshes1.left_inst");
        QVERIFY(left1_inst != nullptr);
        QCOMPARE(std::string(left1_inst->get_object_name()), std::string("two_meshes1.left"));
        QVERIFY(assembly().objects().get_by_name("two_meshes1.right") != nullptr);
        const QStringList object_titles = child_titles(objects_node);
        QCOMPARE(object_titles.size(), int(object_count + 4));
        QVERIFY(object_titles.contains("two_meshes1.left") && object_titles.contains("two_meshes1.right"));
        QCOMPARE(child_titles(instances_node).size(), int(instance_count + 4));

        // A file the reader refuses adds nothing; the next file of the list is still read.
        m_dialogs->m_file_answers = { QStringList({ QDir(output_path("")).absoluteFilePath("no_such_mesh.obj"), obj_path }) };
        // This time the import starts from the assembly's own item instead of its "Objects"
        // collection, and must add to the same containers.
        trigger(item({ "Project", "Scene", "Assemblies", "assembly" }), "Import Objects...");
        QCOMPARE(assembly().objects().size(), object_count + 6);
        QVERIFY(assembly().objects().get_by_name("two_meshes2.left") != nullptr);
        // A refused file is reported by name in the log; the import must not pass over it
        // silently.
        QVERIFY(log_text().contains("no_such_mesh.obj"));

        // The saved project reads back with every imported object and instance.
        ProjectManager reader;
        const QString path = QDir(output_path("")).absoluteFilePath("scene_entities_imported.lanterrow");
        QVERIFY(m_window->save_project(path));
        QVERIFY(reader.load_project(path.toStdString()));
        const renderer::Assembly& read_back = *reader.get_project()->get_scene()->assemblies().get_by_name("assembly");
        QCOMPARE(read_back.objects().size(), object_count + 6);
        QVERIFY(read_back.object_instances().get_by_name("two_meshes1.right_inst") != nullptr);
        // Instances name their object by a string, so a loaded instance is only usable if that
        // name resolves. The instance's name is the failure message, which tells which one is
        // dangling.
        for (const renderer::ObjectInstance& read_instance : read_back.object_instances())
            QVERIFY2(read_instance.find_object() != nullptr, read_instance.get_name());

        objects_node->setExpanded(true);
        instances_node->setExpanded(true);
        tree()->scrollToItem(objects_node, QAbstractItemView::PositionAtTop);
        // Lets the tree lay itself out and scroll before it is grabbed. The picture is only saved
        // for a person to look at; no check depends on it.
        QCoreApplication::processEvents();
        tree()->grab().save(output_path("scene_entities_objects_imported.png"));
    }

    void instances_are_made_edited_and_deleted_through_their_items()
    {
        ObjectItem* object_item = dynamic_cast<ObjectItem*>(assembly_item("Objects", "short_block"));
        QVERIFY(object_item != nullptr);
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(object_item->get_single_item_context_menu()).get()),
                 QStringList({ "Delete", "Instantiate..." }));

        // A second instance of the block, drawn magenta until it has materials.
        object_item->instantiate("short_block_inst1");
        ObjectInstanceItem* new_item = dynamic_cast<ObjectInstanceItem*>(assembly_item("Object Instances", "short_block_inst1"));
        QVERIFY(new_item != nullptr);
        QVERIFY(is_magenta(new_item));
        renderer::ObjectInstance* instance = assembly().object_instances().get_by_name("short_block_inst1");
        QVERIFY(instance != nullptr);
        // The material is assigned on the entity itself, behind the item's back, so the item has
        // to be told to refresh its colour with update_style().
        instance->assign_material("default", renderer::ObjectInstance::FrontSide, "white_material");
        new_item->update_style();
        QVERIFY(!is_magenta(new_item));

        // Renaming it through its form keeps the object, the transform and the mappings.
        rename_through_form(new_item, "block_copy");
        // Looked up again by the new name. The old pointer is not used after the rename, since
        // editing through the form may replace the entity instead of changing it in place.
        instance = assembly().object_instances().get_by_name("block_copy");
        QVERIFY(instance != nullptr);
        QVERIFY(assembly().object_instances().get_by_name("short_block_inst1") == nullptr);
        QCOMPARE(std::string(instance->get_object_name()), std::string("short_block"));
        QCOMPARE(std::string(instance->get_front_material_mappings().get("default")), std::string("white_material"));
        QVERIFY(assembly_item("Object Instances", "block_copy") != nullptr);

        // Deleting an instance marks the assembly as changed and keeps the object.
        auto version = assembly().get_version_id();
        trigger(assembly_item("Object Instances", "block_copy"), "Delete");
        QVERIFY(assembly().object_instances().get_by_name("block_copy") == nullptr);
        QVERIFY(assembly_item("Object Instances", "block_copy") == nullptr);
        QVERIFY(assembly().get_version_id() > version);
        QVERIFY(assembly().objects().get_by_name("short_block") != nullptr);

        // Deleting an object deletes its instances and their items.
        version = assembly().get_version_id();
        // Counted after "block_copy" is gone. The tall block has one instance, "tall_block_inst",
        // so deleting the object must lower the count by exactly one and leave the other objects'
        // instances in place.
        const std::size_t instance_count = assembly().object_instances().size();
        trigger(assembly_item("Objects", "tall_block"), "Delete");
        QVERIFY(assembly().objects().get_by_name("tall_block") == nullptr);
        QVERIFY(assembly().object_instances().get_by_name("tall_block_inst") == nullptr);
        QCOMPARE(assembly().object_instances().size(), instance_count - 1);
        QVERIFY(assembly_item("Objects", "tall_block") == nullptr);
        QVERIFY(assembly_item("Object Instances", "tall_block_inst") == nullptr);
        QVERIFY(assembly().get_version_id() > version);
    }

    // Covers naming, cancelling, the scene's and the assembly's separate containers, and a round
    // trip through a saved file.
    void importing_an_image_twice_gives_new_textures_and_instances_with_unique_names()
    {
        // The extra dot is deliberate test data: only the last suffix is to be dropped, so the
        // texture must be named "wood.diffuse" and not "wood".
        const QString image_path = QDir(output_path("")).absoluteFilePath("wood.diffuse.png");
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(QColor(120, 80, 40));
        QVERIFY(image.save(image_path));

        renderer::Scene& scene = *project().get_scene();
        ItemBase* textures_node = item({ "Project", "Scene", "Textures" });
        ItemBase* instances_node = item({ "Project", "Scene", "Texture Instances" });
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(textures_node->get_single_item_context_menu()).get()),
                 QStringList({ "Create Texture...", "Import Textures..." }));
        QVERIFY(menu_entries(std::unique_ptr<QMenu>(item({ "Project", "Scene" })->get_single_item_context_menu()).get())
                    .contains("Import Textures..."));

        // Cancelling changes nothing.
        trigger(textures_node, "Import Textures...");
        // The first dialog of this test is at index 0 because init() makes a new TestDialogs for
        // each test, with nothing recorded yet.
        QCOMPARE(m_dialogs->m_file_dialogs.size(), 1);
        QCOMPARE(m_dialogs->m_file_dialogs[0].m_caption, QString("Import Textures..."));
        QVERIFY(m_dialogs->m_file_dialogs[0].m_filter.contains("*.png"));
        QCOMPARE(scene.textures().size(), std::size_t(0));
        QVERIFY(!m_window->get_project_manager()->is_project_dirty());

        // The image becomes a disk texture naming it, with one instance.
        m_dialogs->m_file_answers = { QStringList(image_path) };
        trigger(item({ "Project", "Scene" }), "Import Textures...");
        QCOMPARE(scene.textures().size(), std::size_t(1));
        QCOMPARE(scene.texture_instances().size(), std::size_t(1));
        const renderer::Texture* texture = scene.textures().get_by_name("wood.diffuse");
        QVERIFY(texture != nullptr);
        QCOMPARE(std::string(texture->get_model()), std::string("disk_texture_2d"));
        QCOMPARE(texture->get_parameters().get<std::string>("color_space"), std::string("srgb"));
        // The stored file name uses the platform's separators, while QDir gives forward slashes.
        // Without the conversion this comparison would fail on Windows.
        QCOMPARE(QString::fromStdString(texture->get_parameters().get<std::string>("filename")),
                 QDir::toNativeSeparators(image_path));
        const renderer::TextureInstance* instance = scene.texture_instances().get_by_name("wood.diffuse_inst");
        QVERIFY(instance != nullptr);
        QCOMPARE(std::string(instance->get_texture_name()), std::string("wood.diffuse"));
        // Checks that the instance is bound to the new texture itself, beyond merely carrying its
        // name.
        QCOMPARE(instance->find_texture(), texture);
        QCOMPARE(child_titles(textures_node), QStringList("wood.diffuse"));
        QCOMPARE(child_titles(instances_node), QStringList("wood.diffuse_inst"));
        QVERIFY(m_window->get_project_manager()->is_project_dirty());

        // Again: a second texture and instance under unused names; the first ones stay.
        m_dialogs->m_file_answers = { QStringList(image_path) };
        trigger(textures_node, "Import Textures...");
        QCOMPARE(scene.textures().size(), std::size_t(2));
        QCOMPARE(scene.textures().get_by_name("wood.diffuse"), texture);
        QCOMPARE(scene.texture_instances().get_by_name("wood.diffuse_inst"), instance);
        // The texture gets its free name first and the instance name is built from it. The result
        // is "wood.diffuse1_inst", not "wood.diffuse_inst1".
        const renderer::TextureInstance* instance1 = scene.texture_instances().get_by_name("wood.diffuse1_inst");
        QVERIFY(instance1 != nullptr);
        QCOMPARE(std::string(instance1->get_texture_name()), std::string("wood.diffuse1"));
        QCOMPARE(child_titles(textures_node), QStringList({ "wood.diffuse", "wood.diffuse1" }));
        // The later instance is listed first because the titles are in character order, where "1"
        // comes before "_". The textures above keep their order, as "wood.diffuse" is a prefix of
        // "wood.diffuse1".
        QCOMPARE(child_titles(instances_node), QStringList({ "wood.diffuse1_inst", "wood.diffuse_inst" }));

        // An assembly imports into its own textures.
        m_dialogs->m_file_answers = { QStringList(image_path) };
        trigger(item({ "Project", "Scene", "Assemblies", "assembly" }), "Import Textures...");
        // The plain name is free here although the scene already has a "wood.diffuse": names need
        // to be unique only within one container, so no number is added.
        QVERIFY(assembly().textures().get_by_name("wood.diffuse") != nullptr);
        QVERIFY(assembly_item("Texture Instances", "wood.diffuse_inst") != nullptr);

        textures_node->setExpanded(true);
        instances_node->setExpanded(true);
        tree()->scrollToItem(item({ "Project", "Scene" }), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        tree()->grab().save(output_path("scene_entities_textures_imported.png"));

        // The saved project reads back with the textures and instances.
        ProjectManager reader;
        const QString path = QDir(output_path("")).absoluteFilePath("scene_entities_textures.lanterrow");
        QVERIFY(m_window->save_project(path));
        QVERIFY(reader.load_project(path.toStdString()));
        // Two and not three: the texture imported into the assembly is held there and does not
        // count among the scene's.
        QCOMPARE(reader.get_project()->get_scene()->textures().size(), std::size_t(2));
        QVERIFY(reader.get_project()->get_scene()->texture_instances().get_by_name("wood.diffuse1_inst") != nullptr);
    }

    // Follows one texture through a second instance, a rename of that instance and the deletion of
    // both along with the texture.
    void textures_are_instantiated_edited_and_deleted_with_their_instances()
    {
        const QString image_path = QDir(output_path("")).absoluteFilePath("stone");
        // An empty file without a suffix is enough, since the import is expected to make a texture
        // that names the file and not to need its pixels. With no suffix to drop, the texture is
        // called "stone".
        QFile(image_path).open(QIODevice::WriteOnly);
        m_dialogs->m_file_answers = { QStringList(image_path) };
        trigger(item({ "Project", "Scene", "Textures" }), "Import Textures...");
        renderer::Scene& scene = *project().get_scene();
        QVERIFY(scene.textures().get_by_name("stone") != nullptr);

        TextureItem* texture_item = dynamic_cast<TextureItem*>(item({ "Project", "Scene", "Textures", "stone" }));
        QVERIFY(texture_item != nullptr);
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(texture_item->get_single_item_context_menu()).get()),
                 QStringList({ "Edit...", "Delete", "Instantiate..." }));
        texture_item->instantiate("stone_inst1");
        // "stone_inst" came with the import and "stone_inst1" from the call above, so the texture
        // has two instances from here on.
        QCOMPARE(child_titles(item({ "Project", "Scene", "Texture Instances" })), QStringList({ "stone_inst", "stone_inst1" }));

        // Renaming an instance keeps the texture it names.
        rename_through_form(item({ "Project", "Scene", "Texture Instances", "stone_inst1" }), "pebbles");
        const renderer::TextureInstance* renamed = scene.texture_instances().get_by_name("pebbles");
        QVERIFY(renamed != nullptr);
        QCOMPARE(std::string(renamed->get_texture_name()), std::string("stone"));
        QVERIFY(item({ "Project", "Scene", "Texture Instances", "pebbles" }) != nullptr);

        // Deleting the texture deletes both instances and their items.
        trigger(item({ "Project", "Scene", "Textures", "stone" }), "Delete");
        QCOMPARE(scene.textures().size(), std::size_t(0));
        QCOMPARE(scene.texture_instances().size(), std::size_t(0));
        QCOMPARE(item({ "Project", "Scene", "Textures" })->childCount(), 0);
        QCOMPARE(item({ "Project", "Scene", "Texture Instances" })->childCount(), 0);
    }

    // Creates, edits and deletes entities while an interactive render runs. Each step waits for
    // its effect before the next begins, because later steps look up items and entities that the
    // earlier ones must have produced.
    void cameras_and_environment_edfs_change_during_a_render_which_ends_normally()
    {
        renderer::Scene& scene = *project().get_scene();
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        m_window->start_rendering(MainWindow::InteractiveRendering);
        // The render does not have to be running when start_rendering() returns. Going on too
        // early could apply the first change to an idle scene and miss what is being tested.
        QVERIFY(wait_until([this]() { return m_window->get_rendering_manager()->is_rendering(); }));

        // A second camera, made from the first one's values.
        foundation::Dictionary values = dynamic_cast<IEntityValueProvider*>(item({ "Project", "Scene", "Cameras", "camera" }))->get_values();
        values.strings().insert("__name", "camera1");
        // Calls the slot that an accepted form would reach, without opening the form. Invoking it
        // by name takes the exact slot signature; QVERIFY shows only that the call was made, not
        // that the camera was added.
        QVERIFY(QMetaObject::invokeMethod(item({ "Project", "Scene", "Cameras" }), "slot_create_accepted", Q_ARG(foundation::Dictionary, values)));
        // Still one camera right after the call: during a render the change is put off. The count
        // reaches two only once the wait below has seen the new item.
        QCOMPARE(scene.cameras().size(), std::size_t(1));
        QVERIFY(wait_until([this]() { return item({ "Project", "Scene", "Cameras", "camera1" }) != nullptr; }));
        QCOMPARE(scene.cameras().size(), std::size_t(2));

        // An environment EDF, then the environment lit by it.
        values.clear();
        values.strings().insert("__name", "sky");
        values.strings().insert("__model", "constant_environment_edf");
        values.strings().insert("radiance", "0.5");
        QVERIFY(QMetaObject::invokeMethod(item({ "Project", "Scene", "Environment EDFs" }), "slot_create_accepted", Q_ARG(foundation::Dictionary, values)));
        QVERIFY(wait_until([&scene]() { return scene.environment_edfs().get_by_name("sky") != nullptr; }));
        QVERIFY(item({ "Project", "Scene", "Environment EDFs", "sky" }) != nullptr);

        // The environment is taken by position, as the second child of the scene's item, because
        // its title is the entity's name and can change. The pointer is used again for a later
        // edit, so the item must survive being edited.
        ItemBase* environment_item = static_cast<ItemBase*>(item({ "Project", "Scene" })->child(1));
        values = dynamic_cast<IEntityValueProvider*>(environment_item)->get_values();
        // The name has to be in the submitted values, and the item's current title keeps it
        // unchanged.
        values.strings().insert("__name", environment_item->text(0).toStdString().c_str());
        values.strings().insert("environment_edf", "sky");
        QVERIFY(QMetaObject::invokeMethod(environment_item, "slot_edit_accepted", Q_ARG(foundation::Dictionary, values)));
        QVERIFY(wait_until([&scene]() { return scene.get_environment()->get_parameters().strings().exist("environment_edf"); }));

        // Edits of both.
        values = dynamic_cast<IEntityValueProvider*>(item({ "Project", "Scene", "Cameras", "camera1" }))->get_values();
        values.strings().insert("__name", "camera1");
        values.strings().insert("focal_length", "0.05");
        QVERIFY(QMetaObject::invokeMethod(item({ "Project", "Scene", "Cameras", "camera1" }), "slot_edit_accepted", Q_ARG(foundation::Dictionary, values)));
        // The camera is looked up on every poll, and may be null in between, because an edit can
        // replace the entity. A pointer taken before the edit could be left dangling.
        QVERIFY(wait_until([&scene]() {
            const renderer::Camera* camera = scene.cameras().get_by_name("camera1");
            return camera != nullptr && camera->get_parameters().get<std::string>("focal_length") == "0.05"; }));

        values = dynamic_cast<IEntityValueProvider*>(item({ "Project", "Scene", "Environment EDFs", "sky" }))->get_values();
        values.strings().insert("__name", "sky");
        values.strings().insert("radiance", "0.25");
        QVERIFY(QMetaObject::invokeMethod(item({ "Project", "Scene", "Environment EDFs", "sky" }), "slot_edit_accepted", Q_ARG(foundation::Dictionary, values)));
        QVERIFY(wait_until([&scene]() {
            const renderer::EnvironmentEDF* edf = scene.environment_edfs().get_by_name("sky");
            return edf != nullptr && edf->get_parameters().get<std::string>("radiance") == "0.25"; }));
        QVERIFY(m_window->get_rendering_manager()->is_rendering());

        // The environment lets go of the EDF; then both new entities are deleted.
        values = dynamic_cast<IEntityValueProvider*>(environment_item)->get_values();
        values.strings().insert("__name", environment_item->text(0).toStdString().c_str());
        values.strings().remove("environment_edf");
        QVERIFY(QMetaObject::invokeMethod(environment_item, "slot_edit_accepted", Q_ARG(foundation::Dictionary, values)));
        QVERIFY(wait_until([&scene]() { return !scene.get_environment()->get_parameters().strings().exist("environment_edf"); }));

        trigger(item({ "Project", "Scene", "Environment EDFs", "sky" }), "Delete");
        QVERIFY(wait_until([&scene]() { return scene.environment_edfs().get_by_name("sky") == nullptr; }));
        trigger(item({ "Project", "Scene", "Cameras", "camera1" }), "Delete");
        // Back to the single camera of the built-in scene. The render must still be running after
        // both deletions, so neither may have stopped it.
        QVERIFY(wait_until([&scene]() { return scene.cameras().size() == 1; }));
        QVERIFY(item({ "Project", "Scene", "Cameras", "camera1" }) == nullptr);
        QVERIFY(item({ "Project", "Scene", "Environment EDFs", "sky" }) == nullptr);
        QVERIFY(m_window->get_rendering_manager()->is_rendering());

        m_window->get_rendering_manager()->abort_rendering();
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        // An error met along the way could show up as a message box or only in the log, so both
        // are checked after the render has ended. On failure the test prints 400 characters of the
        // log from the first error on.
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
        QVERIFY2(!log_text().contains("error   |"), qPrintable(log_text().mid(log_text().indexOf("error   |"), 400)));
    }

    void scene_entity_forms_suggest_names_and_refuse_a_blank_one()
    {
        renderer::Scene& scene = *project().get_scene();
        ItemBase* cameras = item({ "Project", "Scene", "Cameras" });
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(cameras->get_single_item_context_menu()).get()), QStringList("Create Camera..."));

        // The creation form: the next camera name and the pinhole camera preselected.
        trigger(cameras, "Create Camera...");
        EntityEditorWindow* window = nullptr;
        // The form is a window of its own and not a child that findChild() could reach from the
        // main window. Hidden editor windows are passed over, so one that is closed but not yet
        // deleted is not mistaken for the new form.
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (EntityEditorWindow* candidate = qobject_cast<EntityEditorWindow*>(widget))
                window = candidate->isVisible() ? candidate : window;
        }
        QVERIFY(window != nullptr);
        QCOMPARE(window->windowTitle(), QString("Create Camera"));
        // Compares the entry's data, which holds the model's identifier, instead of the label
        // shown to the user.
        QCOMPARE(window->findChild<QComboBox*>("__model")->currentData().toString(), QString("pinhole_camera"));
        QWidget* name_widget = window->findChild<QWidget*>("__name");
        QLineEdit* name_edit = qobject_cast<QLineEdit*>(name_widget);
        if (name_edit == nullptr)
            name_edit = name_widget->findChild<QLineEdit*>();
        // The scene has a camera called "camera", so the first free numbered name is suggested.
        QCOMPARE(name_edit->text(), QString("camera1"));

        // A blank name: the box, and nothing created.
        name_edit->setText("  ");
        QTest::keyClick(name_edit, Qt::Key_Return);
        window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Return and the click on OK together must produce a single box, so a name refused twice
        // would fail here.
        QCOMPARE(m_dialogs->m_message_boxes.size(), 1);
        QCOMPARE(m_dialogs->m_message_boxes[0].m_title, QString("Failed to Create Camera"));
        QCOMPARE(m_dialogs->m_message_boxes[0].m_text, QString("A valid name is required."));
        QCOMPARE(scene.cameras().size(), std::size_t(1));
        QCOMPARE(cameras->childCount(), 1);

        // The environment is edited, never deleted, and keeps its place when renamed.
        ItemBase* environment_item = static_cast<ItemBase*>(item({ "Project", "Scene" })->child(1));
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(environment_item->get_single_item_context_menu()).get()), QStringList("Edit..."));
        rename_through_form(environment_item, "zz_environment");
        // The new name would sort behind the scene's other children if the titles decided the
        // order. Finding it at index 1 still shows that the environment's place is fixed, which
        // the lookups by position rely on.
        QCOMPARE(item({ "Project", "Scene" })->child(1)->text(0), QString("zz_environment"));
        QCOMPARE(std::string(scene.get_environment()->get_name()), std::string("zz_environment"));
    }

    // The import adds objects and instances to an assembly that is being rendered, and the render
    // has to carry on with them.
    void an_import_during_a_render_waits_for_the_next_cycle()
    {
        const QString obj_path = write_two_mesh_obj("two_meshes_during_render.obj");
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        m_window->start_rendering(MainWindow::InteractiveRendering);
        QVERIFY(wait_until([this]() { return m_window->get_rendering_manager()->is_rendering(); }));

        // Counted before the import is triggered; taken afterwards, the number could already
        // include the new objects and the wait would never end as expected.
        const std::size_t object_count = assembly().objects().size();
        m_dialogs->m_file_answers = { QStringList(obj_path) };
        trigger(assembly_item("Objects"), "Import Objects...");
        QVERIFY(wait_until([this, object_count]() { return assembly().objects().size() == object_count + 2; }));
        // Checked without a further wait, so the instance's item has to be in the tree by the time
        // the wait has seen both objects.
        QVERIFY(assembly_item("Object Instances", "two_meshes_during_render.right_inst") != nullptr);
        QVERIFY(m_window->get_rendering_manager()->is_rendering());

        // Aborted here and not left to cleanup(), so that the log is searched only after rendering
        // has ended and includes anything reported on the way out.
        m_window->get_rendering_manager()->abort_rendering();
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY2(!log_text().contains("error   |"), qPrintable(log_text().mid(log_text().indexOf("error   |"), 400)));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file: the code
// moc generates must be compiled where the class definition is visible.
STUDIO_TEST_CLASS(TestSceneEntities)

#include "test_sceneentities.moc"
