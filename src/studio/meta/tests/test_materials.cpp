#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/entitybrowserwindow.h"
#include "studio/mainwindow/project/entityeditor.h"
#include "studio/mainwindow/project/entityeditorwindow.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/materialassignmenteditorwindow.h"
#include "studio/mainwindow/project/materialcollectionitem.h"
#include "studio/mainwindow/project/objectinstanceitem.h"
#include "studio/mainwindow/project/objectitem.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/settings/settingsfilereader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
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
using studiotestutils::menu_entries;
using studiotestutils::trigger;

// QtTest runs the private slots as tests, with init() before and cleanup() after every one; the
// helpers above them are not slots and so are not run. QVERIFY and QCOMPARE leave only the
// function they stand in, so a failed check inside a helper marks the test as failed but the
// calling test goes on with its next line.
class TestMaterials
  : public QObject
{
    Q_OBJECT

  private:
    // Declared before the window, so that even an implicit destruction takes the window down
    // first, while the dialog answers still exist.
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;

    // Looked up anew on every call, so it follows the project that is open at that moment. The
    // chain is dereferenced without checks: a project with an assembly called "assembly" must be
    // open.
    renderer::Assembly& assembly() const
    {
        return *m_window->get_project_manager()->get_project()->get_scene()->assemblies().get_by_name("assembly");
    }

    QTreeWidget* tree() const
    {
        return m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
    }

    // The item of the assembly reached by titles below it, or null.
    ItemBase* assembly_item(const QStringList& path) const
    {
        return studiotestutils::find_item(tree(), QStringList({ "Project", "Scene", "Assemblies", "assembly" }) + path);
    }

    // Null when the node is absent or of another type. The tests call through the result directly,
    // so they need the project tree to be filled already.
    MaterialCollectionItem* materials_node() const
    {
        return dynamic_cast<MaterialCollectionItem*>(assembly_item({ "Materials" }));
    }

    // Finds a visible window of the given type, or null. Both the top-level widgets and their
    // descendants are searched, and with several matches the last one met wins, so a test should
    // have only one window of a type open when it asks. Window must carry Q_OBJECT for
    // qobject_cast to compile.
    template <typename Window>
    static Window* top_level_window()
    {
        // Deletions requested with deleteLater() normally wait for the event loop, which does not
        // run between the steps of a test. Without the flush a window that has just been closed
        // could still be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Window* result = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (Window* window = qobject_cast<Window*>(widget))
            {
                // Hidden windows are passed over, so a null result means that none is showing, not
                // that none exists.
                if (window->isVisible())
                    result = window;
            }
            for (Window* child : widget->findChildren<Window*>())
            {
                if (child->isVisible())
                    result = child;
            }
        }
        return result;
    }

    // Picks the entry in the open entity browser window and accepts it.
    static void pick_in_browser(const QString& expected_title, const QString& entry)
    {
        // The browser must already be open: the action that shows it has returned by the time this
        // runs, and the choice is made afterwards from here.
        EntityBrowserWindow* browser = top_level_window<EntityBrowserWindow>();
        QVERIFY(browser != nullptr);
        QCOMPARE(browser->windowTitle(), expected_title);
        QListWidget* list = browser->findChild<QListWidget*>();
        QVERIFY(list != nullptr);
        // An exact match keeps "material1" from also finding "material10". Requiring one hit
        // catches an entry that is missing (0) as well as one listed twice (2).
        const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first());
        browser->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok)->click();
        // Accepting must also close the browser. Flushing first means that the check below sees
        // the state after its destruction, and that the next browser opened cannot be mistaken for
        // this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(top_level_window<EntityBrowserWindow>() == nullptr);
    }

    // Returns the material's name, or an empty string when the slot has no mapping on that side,
    // so comparing with std::string() below means "nothing assigned". Asking exist() first keeps
    // get() from being called for an absent key.
    static std::string mapping(const renderer::ObjectInstance& instance, const renderer::ObjectInstance::Side side, const char* slot)
    {
        const foundation::StringDictionary& mappings =
            side == renderer::ObjectInstance::FrontSide
                ? instance.get_front_material_mappings()
                : instance.get_back_material_mappings();
        return mappings.exist(slot) ? mappings.get(slot) : "";
    }

    // Magenta marks an instance without a material on either side; one assigned side is enough to
    // lose it. The brush style is compared too, so a brush that carries the colour but does not
    // paint solid does not count.
    static bool is_magenta(const QTreeWidgetItem* item)
    {
        return item->foreground(0).color() == QColor(255, 0, 255) && item->foreground(0).style() == Qt::SolidPattern;
    }

    // The whole text of the log panel, not just the latest message, so callers search it for a
    // fragment.
    QString log_text() const
    {
        return m_window->findChild<QTextEdit*>("textedit_log")->toPlainText();
    }

  private slots:
    void init()
    {
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->resize(1400, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->open_project("builtin:cornell_box"));
    }

    // Runs after failed tests too, so it assumes nothing about what is still open or rendering.
    void cleanup()
    {
        // Replaces whatever answers the test left unused, so that a question about unsaved changes
        // raised while closing is met with Discard.
        m_dialogs->m_button_answers = { QMessageBox::Discard, QMessageBox::Discard };
        // The assignment editor test ends with an interactive rendering still running. Aborting is
        // followed by a wait so that the window and its project are not destroyed under an active
        // rendering.
        if (m_window->get_rendering_manager()->is_rendering())
        {
            m_window->get_rendering_manager()->abort_rendering();
            m_window->get_rendering_manager()->wait_until_rendering_end();
        }
        // A failed test can leave an entity editor open. topLevelWidgets() returns its list by
        // value, so closing windows does not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (qobject_cast<EntityEditorWindow*>(widget) != nullptr)
                widget->close();
        }
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    // Fills in the form by widget name, accepts it and checks the material it creates. The form
    // takes the shader group by name only; the unknown shader inside the group comes to light when
    // a rendering starts.
    void osl_material_form_offers_one_model_and_its_shader_group_fails_at_render()
    {
        // The caller owns the menu. The temporary unique_ptr lives until the entries have been
        // read and then deletes it.
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(materials_node()->get_single_item_context_menu()).get()),
                 QStringList({ "Create Generic Material...", "Create OSL Material...", "Create Disney Material...", "Import Disney Material..." }));

        // A shader group whose shader OSL cannot find.
        foundation::auto_release_ptr<renderer::ShaderGroup> group = renderer::ShaderGroupFactory::create("marble");
        group->add_shader("surface", "lw_no_such_shader", "layer1", renderer::ParamArray());
        // The group is put straight into the assembly, without the tree, so that the name "marble"
        // typed into the form below refers to an existing entity.
        assembly().shader_groups().insert(group);

        trigger(materials_node(), { "Create OSL Material..." });
        EntityEditorWindow* window = top_level_window<EntityEditorWindow>();
        QVERIFY(window != nullptr);
        QCOMPARE(window->windowTitle(), QString("Create Material"));
        QComboBox* model = window->findChild<QComboBox*>("__model");
        QVERIFY(model != nullptr);
        QCOMPARE(model->count(), 1);
        QCOMPARE(model->itemData(0).toString(), QString("osl_material"));
        // The widget called "__name" may be a container around a line edit or the line edit
        // itself. findChild() looks only below a widget, so in the second case it yields null and
        // the cast takes over; the surface field is handled the same way.
        QLineEdit* name = window->findChild<QWidget*>("__name")->findChild<QLineEdit*>();
        if (name == nullptr)
            name = qobject_cast<QLineEdit*>(window->findChild<QWidget*>("__name"));
        QVERIFY(name != nullptr);
        // The proposed name is left as it is, so the material is looked up as "material1" further
        // down.
        QCOMPARE(name->text(), QString("material1"));
        QWidget* surface = window->findChild<QWidget*>("osl_surface");
        QVERIFY(surface != nullptr);
        QLineEdit* surface_edit = qobject_cast<QLineEdit*>(surface);
        if (surface_edit == nullptr)
            surface_edit = surface->findChild<QLineEdit*>();
        surface_edit->setText("marble");
        // setText() alone does not emit returnPressed or editingFinished. The key press commits
        // the text as a user would.
        QTest::keyClick(surface_edit, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const renderer::Material* material = assembly().materials().get_by_name("material1");
        QVERIFY(material != nullptr);
        QCOMPARE(std::string(material->get_model()), std::string("osl_material"));
        QCOMPARE(material->get_parameters().get<std::string>("osl_surface"), std::string("marble"));
        QVERIFY(assembly_item({ "Materials", "material1" }) != nullptr);

        // Put on the floor, the material's group fails like any other group would.
        renderer::ObjectInstance* floor = assembly().object_instances().get_by_name("floor_inst");
        // The first argument is the slot, which here shares its name with a material of the scene;
        // the third is the material put into it.
        floor->assign_material("white_material", renderer::ObjectInstance::FrontSide, "material1");
        // One sample per pixel keeps the final rendering short. It has to be set before the
        // rendering starts.
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "1");
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        // Read once the rendering has ended, so messages from its setup have arrived. On failure
        // the last 2000 characters of the log are printed to show what was reported instead.
        QVERIFY2(log_text().contains("error adding shader \"lw_no_such_shader\" for layer \"layer1\"."), qPrintable(log_text().right(2000)));
    }

    // Takes a Disney material through a file and back, then tries the failing imports and the
    // failing export. The message boxes accumulate through the test, so their expected count grows
    // from 0 to 2 to 3.
    void disney_material_exported_as_wood_dmt_imports_back_as_wood1()
    {
        renderer::Material* wood = materials_node()->create_default_disney_material("wood");
        QVERIFY(wood != nullptr);
        ItemBase* wood_item = assembly_item({ "Materials", "wood" });
        QVERIFY(wood_item != nullptr);
        QVERIFY(wood_item->flags() & Qt::ItemIsDragEnabled);
        // The Disney material has an "Export..." entry that red_material lacks.
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(wood_item->get_single_item_context_menu()).get()),
                 QStringList({ "Edit...", "Delete", "Export..." }));
        QCOMPARE(menu_entries(std::unique_ptr<QMenu>(assembly_item({ "Materials", "red_material" })->get_single_item_context_menu()).get()),
                 QStringList({ "Edit...", "Delete" }));

        // Typed without extension: wood.dmt is written.
        const QString base = QDir(output_path("")).absoluteFilePath("wood");
        // Removes the result of an earlier run; otherwise the existence check below could pass
        // without anything having been exported.
        QFile::remove(base + ".dmt");
        // One inner list answers one file dialog, hence a list within a list.
        m_dialogs->m_file_answers = { QStringList(base) };
        trigger(wood_item, { "Export..." });
        QCOMPARE(m_dialogs->m_file_dialogs.last().m_caption, QString("Export..."));
        QVERIFY(QFile::exists(base + ".dmt"));

        foundation::Dictionary written;
        foundation::SettingsFileReader reader(renderer::global_logger());
        // Reading the file with the settings schema shows that it is valid, not merely present.
        // The name and model are expected as top-level strings, the material's nested parameters
        // as dictionaries.
        QVERIFY(reader.read((base + ".dmt").toUtf8().constData(), make_app_path("schemas/settings.xsd").toUtf8().constData(), written));
        QCOMPARE(std::string(written.strings().get("__name")), std::string("wood"));
        QCOMPARE(std::string(written.strings().get("__model")), std::string("disney_material"));
        QCOMPARE(written.dictionaries().size(), wood->get_parameters().dictionaries().size());
        // Without this the size comparison above would also pass at 0 == 0, for a material with no
        // layers at all.
        QVERIFY(written.dictionaries().size() >= 1);

        // Imported into the same assembly: wood1, with the same layers, selected.
        m_dialogs->m_file_answers = { QStringList(base + ".dmt") };
        // "wood" is still in the assembly, so the imported material has to take another name:
        // "wood" becomes "wood1".
        trigger(materials_node(), { "Import Disney Material..." });
        const renderer::Material* wood1 = assembly().materials().get_by_name("wood1");
        // The failure text prefers the last message box, where a refused import explains itself,
        // and falls back to the end of the log when no box appeared.
        QVERIFY2(wood1 != nullptr, qPrintable(m_dialogs->m_message_boxes.isEmpty() ? log_text().right(1500) : m_dialogs->m_message_boxes.last().m_text));
        QCOMPARE(std::string(wood1->get_model()), std::string("disney_material"));
        QVERIFY(wood1->get_parameters().dictionaries() == wood->get_parameters().dictionaries());
        // "__name" serves the file only; it must not stay behind among the parameters of the
        // imported material.
        QVERIFY(!wood1->get_parameters().strings().exist("__name"));
        ItemBase* wood1_item = assembly_item({ "Materials", "wood1" });
        QVERIFY(wood1_item != nullptr && wood1_item->isSelected());
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());

        // Another model, and a file that is no settings file, add nothing.
        const std::size_t count = assembly().materials().size();
        QFile generic(QDir(output_path("")).absoluteFilePath("generic.dmt"));
        QVERIFY(generic.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Well-formed settings with a foreign model, so the import gets past reading and is
        // refused for the model. The broken file further down has an unclosed tag and fails at
        // reading already, with another message.
        generic.write(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n"
            "    <parameter name=\"__model\" value=\"generic_material\" />\n"
            "    <parameter name=\"__name\" value=\"plain\" />\n</settings>\n");
        generic.close();
        QFile broken(QDir(output_path("")).absoluteFilePath("broken.dmt"));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("<settings>");
        broken.close();
        // The two answers are used in order by the two imports that follow, which fixes the order
        // of the message boxes checked below.
        m_dialogs->m_file_answers = { QStringList(generic.fileName()), QStringList(broken.fileName()) };
        trigger(materials_node(), { "Import Disney Material..." });
        trigger(materials_node(), { "Import Disney Material..." });
        QCOMPARE(m_dialogs->m_message_boxes.size(), 2);
        QCOMPARE(m_dialogs->m_message_boxes[0].m_title, QString("Importing Error"));
        QCOMPARE(m_dialogs->m_message_boxes[0].m_text, QString("Material model generic_material is not supported."));
        QCOMPARE(m_dialogs->m_message_boxes[1].m_text,
                 "Failed to import the Disney Material file " + QDir::toNativeSeparators(broken.fileName()));
        QCOMPARE(assembly().materials().size(), count);

        // A file that cannot be written is reported; the material stays as it was.
        const QString unwritable = QDir(output_path("")).absoluteFilePath("no_such_directory/wood.dmt");
        m_dialogs->m_file_answers = { QStringList(unwritable) };
        trigger(wood_item, { "Export..." });
        QCOMPARE(m_dialogs->m_message_boxes.size(), 3);
        QCOMPARE(m_dialogs->m_message_boxes[2].m_title, QString("Exporting Error"));
        QCOMPARE(m_dialogs->m_message_boxes[2].m_text,
                 "Failed to export the Disney Material file " + QDir::toNativeSeparators(unwritable) + ".");
        // The written file holds the name beside the parameters. A failed export must not leave
        // that extra entry in the live material.
        QVERIFY(!wood->get_parameters().strings().exist("__name"));
    }

    // An assembly's entities need distinct names whatever their kinds: a material named
    // after a colour would stop the render ("duplicate entity").
    void disney_material_named_as_a_colour_imports_under_a_free_name()
    {
        QFile file(QDir(output_path("")).absoluteFilePath("green.dmt"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A model and a name without any layers are enough for an import.
        file.write(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n"
            "    <parameter name=\"__model\" value=\"disney_material\" />\n"
            "    <parameter name=\"__name\" value=\"green\" />\n</settings>\n");
        file.close();

        m_dialogs->m_file_answers = { QStringList(file.fileName()) };
        trigger(materials_node(), { "Import Disney Material..." });
        // The change of name happens silently. The scene already uses "green", so "green" becomes
        // "green1".
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
        QVERIFY(assembly().materials().get_by_name("green") == nullptr);
        QVERIFY(assembly().materials().get_by_name("green1") != nullptr);
        QVERIFY(assembly_item({ "Materials", "green1" }) != nullptr);
    }

    // Follows one instance from no material through front, back and both sides to cleared again,
    // with a save and reload in between, then repeats the assignment on a selection of two.
    void materials_assigned_to_front_back_and_both_sides_read_back_then_clear()
    {
        // A new instance of the short block, without materials.
        dynamic_cast<ObjectItem*>(assembly_item({ "Objects", "short_block" }))->instantiate("block_inst");
        ObjectInstanceItem* item = dynamic_cast<ObjectInstanceItem*>(assembly_item({ "Object Instances", "block_inst" }));
        QVERIFY(item != nullptr);
        QVERIFY(is_magenta(item));
        // Kept for the whole test, which works because assigning and clearing change the instance
        // in place. Renaming would replace it.
        renderer::ObjectInstance& instance = *item->get_entity();
        // An object may declare no slots; the default slot name then stands in, and menus and
        // mappings use that name.
        const std::string slot = instance.find_object()->get_material_slot_count() > 0
            ? instance.find_object()->get_material_slot(0) : ObjectInstanceItem::DefaultSlotName;
        const QString qslot = QString::fromStdString(slot);

        std::unique_ptr<QMenu> menu(item->get_single_item_context_menu());
        // mid(2, 3) takes the entries at positions 2, 3 and 4, skipping the two before them.
        QCOMPARE(menu_entries(menu.get()).mid(2, 3), QStringList({ "Assign New Disney Material", "Assign Materials...", "Material Slots" }));
        // Goes down by position: the menu's last action opens "Material Slots", and the first
        // action in there opens the submenu of the first slot. An entry added after "Material
        // Slots" would break this.
        QMenu* slot_menu = menu->actions().last()->menu()->actions().first()->menu();
        QCOMPARE(slot_menu->title(), qslot);
        QCOMPARE(menu_entries(slot_menu),
                 QStringList({ "Assign Material To Front Side...", "Assign Material To Back Side...", "Assign Material To Both Sides...",
                               "Clear Front Side Material", "Clear Back Side Material", "Clear Both Sides Materials" }));

        trigger(item, { "Material Slots", qslot, "Assign Material To Front Side..." });
        pick_in_browser("Assign Material to block_inst", "red_material");
        QCOMPARE(mapping(instance, renderer::ObjectInstance::FrontSide, slot.c_str()), std::string("red_material"));
        QCOMPARE(mapping(instance, renderer::ObjectInstance::BackSide, slot.c_str()), std::string());
        QVERIFY(!is_magenta(item));

        trigger(item, { "Material Slots", qslot, "Assign Material To Back Side..." });
        pick_in_browser("Assign Material to block_inst", "green_material");
        QCOMPARE(mapping(instance, renderer::ObjectInstance::FrontSide, slot.c_str()), std::string("red_material"));
        QCOMPARE(mapping(instance, renderer::ObjectInstance::BackSide, slot.c_str()), std::string("green_material"));

        // The saved project reads back the same assignments.
        const QString path = QDir(output_path("")).absoluteFilePath("materials_assigned.lanterrow");
        QVERIFY(m_window->save_project(path));
        // A separate project manager loads the file, so the comparison is with what was saved and
        // not with the live objects. It also keeps the loaded project alive while read_back points
        // into it.
        ProjectManager reader;
        QVERIFY(reader.load_project(path.toStdString()));
        const renderer::ObjectInstance* read_back =
            reader.get_project()->get_scene()->assemblies().get_by_name("assembly")->object_instances().get_by_name("block_inst");
        QVERIFY(read_back != nullptr);
        QVERIFY(read_back->get_front_material_mappings() == instance.get_front_material_mappings());
        QVERIFY(read_back->get_back_material_mappings() == instance.get_back_material_mappings());

        trigger(item, { "Material Slots", qslot, "Assign Material To Both Sides..." });
        pick_in_browser("Assign Material to block_inst", "white_material");
        QCOMPARE(mapping(instance, renderer::ObjectInstance::FrontSide, slot.c_str()), std::string("white_material"));
        QCOMPARE(mapping(instance, renderer::ObjectInstance::BackSide, slot.c_str()), std::string("white_material"));

        trigger(item, { "Material Slots", qslot, "Clear Front Side Material" });
        QCOMPARE(mapping(instance, renderer::ObjectInstance::FrontSide, slot.c_str()), std::string());
        // The back still holds white_material, so clearing the front alone does not bring the
        // magenta back.
        QVERIFY(!is_magenta(item));
        trigger(item, { "Material Slots", qslot, "Clear Both Sides Materials" });
        QVERIFY(instance.get_front_material_mappings().empty() && instance.get_back_material_mappings().empty());
        QVERIFY(is_magenta(item));

        // A selection of two instances gets the material on both, and one new Disney
        // material each.
        ItemBase* tall = assembly_item({ "Object Instances", "tall_block_inst" });
        // The menu is requested from one item but acts on the whole selection, so both items have
        // to be in the list.
        const QList<ItemBase*> selection({ item, tall });
        std::unique_ptr<QMenu> multiple(item->get_multiple_items_context_menu(selection));
        QVERIFY(multiple != nullptr);
        trigger(multiple.get(), { "Material Slots", qslot, "Assign Material To Both Sides..." });
        pick_in_browser("Assign Material to Multiple Object Instances", "green_material");
        QCOMPARE(mapping(instance, renderer::ObjectInstance::BackSide, slot.c_str()), std::string("green_material"));
        const renderer::ObjectInstance& tall_instance = *assembly().object_instances().get_by_name("tall_block_inst");
        QCOMPARE(mapping(tall_instance, renderer::ObjectInstance::FrontSide, slot.c_str()), std::string("green_material"));

        // The same menu is used a second time. New names are built from the instance: "block_inst"
        // gives "block_inst_material1", and "tall_block_inst" gives "tall_block_inst_material1".
        trigger(multiple.get(), { "Assign New Disney Material" });
        QVERIFY(assembly().materials().get_by_name("block_inst_material1") != nullptr);
        QVERIFY(assembly().materials().get_by_name("tall_block_inst_material1") != nullptr);
        // The new material takes the place of the green_material that was put on both sides a
        // moment ago.
        QCOMPARE(mapping(tall_instance, renderer::ObjectInstance::BackSide, slot.c_str()), std::string("tall_block_inst_material1"));
        QVERIFY(assembly_item({ "Materials", "tall_block_inst_material1" })->isSelected());
    }

    void assignment_editor_of_a_cornell_box_instance_applies_at_once_and_cancel_restores()
    {
        ObjectInstanceItem* item = dynamic_cast<ObjectInstanceItem*>(assembly_item({ "Object Instances", "floor_inst" }));
        QVERIFY(item != nullptr);
        renderer::ObjectInstance& instance = *item->get_entity();
        // A copy, not a reference: it has to keep the mappings from before the edits so that
        // Cancel can be compared with them.
        const foundation::StringDictionary initial_front = instance.get_front_material_mappings();
        const std::string slot = instance.find_object()->get_material_slot(0);

        trigger(item, { "Assign Materials..." });
        MaterialAssignmentEditorWindow* window = top_level_window<MaterialAssignmentEditorWindow>();
        QVERIFY(window != nullptr);
        QCOMPARE(window->windowTitle(), QString("Assign Materials"));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // One slot row: front white_material, back "None" with its editor disabled.
        const QList<QLineEdit*> edits = window->findChildren<QLineEdit*>();
        const QList<QComboBox*> modes = window->findChildren<QComboBox*>();
        // Folds two counts into one comparison: two line edits and one combo box give 2 * 10 + 1 =
        // 21. The next check fixes the combo box count at 1, which rules out other sums such as 1
        // * 10 + 11.
        QCOMPARE(edits.size() * 10 + modes.size(), 21);
        QCOMPARE(modes.size(), 1);
        QCOMPARE(edits[0]->text(), QString("white_material"));
        QCOMPARE(modes[0]->currentData().toString(), QString("none"));
        QVERIFY(!edits[1]->isEnabled());
        window->grab().save(output_path("material_assignment_editor_floor.png"));

        // "Same As Front" maps the front's material on the back at once.
        modes[0]->setCurrentIndex(modes[0]->findData("same"));
        QCOMPARE(mapping(instance, renderer::ObjectInstance::BackSide, slot.c_str()), std::string("white_material"));
        edits[0]->setText("red_material");
        QTest::keyClick(edits[0], Qt::Key_Return);
        QCOMPARE(mapping(instance, renderer::ObjectInstance::FrontSide, slot.c_str()), std::string("red_material"));
        // While the mode is "same", the back follows later edits of the front, not just its value
        // at the moment of switching.
        QCOMPARE(mapping(instance, renderer::ObjectInstance::BackSide, slot.c_str()), std::string("red_material"));

        // Picked in the browser for the back side, once enabled.
        modes[0]->setCurrentIndex(modes[0]->findData("enabled"));
        QVERIFY(edits[1]->isEnabled());
        QPushButton* back_browse = nullptr;
        // The front and back fields may both have a "Browse" button. The one sharing its parent
        // widget with the back field is the one wanted.
        for (QPushButton* button : window->findChildren<QPushButton*>())
        {
            if (button->text() == "Browse" && button->parentWidget() == edits[1]->parentWidget())
                back_browse = button;
        }
        QVERIFY(back_browse != nullptr);
        back_browse->click();
        pick_in_browser(QString::fromStdString(slot) + " (Back)", "green_material");
        QCOMPARE(edits[1]->text(), QString("green_material"));
        QCOMPARE(mapping(instance, renderer::ObjectInstance::BackSide, slot.c_str()), std::string("green_material"));

        // Cancel applies again what the window showed when it opened.
        window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Cancel)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(top_level_window<MaterialAssignmentEditorWindow>() == nullptr);
        QVERIFY(instance.get_front_material_mappings() == initial_front);
        // The back had no material at the start, so restoring means removing the mapping, not
        // leaving green_material or an empty name.
        QVERIFY(instance.get_back_material_mappings().empty());

        // During a render a change waits for the next rendering begin.
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        m_window->start_rendering(MainWindow::InteractiveRendering);
        // The change has to be made while a rendering is active, so the test waits for it to begin
        // before opening the editor.
        QVERIFY(wait_until([this]() { return m_window->get_rendering_manager()->is_rendering(); }));
        trigger(item, { "Assign Materials..." });
        // The earlier window was destroyed after Cancel, so the pointer must be fetched again
        // before use.
        window = top_level_window<MaterialAssignmentEditorWindow>();
        QVERIFY(window != nullptr);
        QLineEdit* front = window->findChildren<QLineEdit*>().first();
        front->setText("green_material");
        QTest::keyClick(front, Qt::Key_Return);
        // Polled instead of compared at once, because during a rendering the mapping changes some
        // time after the key press.
        QVERIFY(wait_until([&]() { return mapping(instance, renderer::ObjectInstance::FrontSide, slot.c_str()) == "green_material"; }));
        window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok)->click();
        // Neither the change nor OK may end the interactive rendering; cleanup() stops it.
        QVERIFY(m_window->get_rendering_manager()->is_rendering());
    }

    // Keeps the assignment editor open while its instance is first replaced through a rename and
    // then deleted.
    void assignment_editor_follows_an_edited_instance_and_closes_with_its_item()
    {
        ObjectInstanceItem* item = dynamic_cast<ObjectInstanceItem*>(assembly_item({ "Object Instances", "short_block_inst" }));
        QVERIFY(item != nullptr);
        trigger(item, { "Assign Materials..." });
        // A QPointer turns null when the window is destroyed. The last check depends on that; a
        // plain pointer would dangle.
        QPointer<MaterialAssignmentEditorWindow> window = top_level_window<MaterialAssignmentEditorWindow>();
        QVERIFY(window != nullptr);

        // Renaming replaces the instance; the window's changes reach the new one.
        foundation::Dictionary values = item->get_values();
        values.strings().insert("__name", "block_renamed");
        // The tree item survives the edit although the instance behind it is a new object, so the
        // test looks the instance up by its new name instead of holding a reference from before.
        item->edit(values);
        QVERIFY(assembly().object_instances().get_by_name("short_block_inst") == nullptr);
        QLineEdit* front = window->findChildren<QLineEdit*>().first();
        front->setText("red_material");
        QTest::keyClick(front, Qt::Key_Return);
        const renderer::ObjectInstance* renamed = assembly().object_instances().get_by_name("block_renamed");
        QVERIFY(renamed != nullptr);
        // Reads the first front mapping whatever its slot is called, which needs at least one
        // mapping to be there.
        QCOMPARE(std::string(renamed->get_front_material_mappings().begin().value()), std::string("red_material"));

        // Deleting the instance closes the window.
        trigger(item, { "Delete" });
        // Destroys the window if its deletion is still pending, so that the QPointer is up to date
        // when it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(assembly().object_instances().get_by_name("block_renamed") == nullptr);
        QVERIFY(window == nullptr);
    }
};

STUDIO_TEST_CLASS(TestMaterials)

#include "test_materials.moc"
