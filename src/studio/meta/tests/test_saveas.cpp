#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/projectmanager.h"

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;
using studiotestutils::wait_until;

namespace
{
    const char* const ChildClass = "TestSaveAsChild";

    // Writes a project of the version (its frame's resolution is 4 + version pixels wide)
    // whose meshes, each generated into its own file, have their first vertex at
    // x = version: "m0" ... of the count given, and "tall_block" when asked.
    bool write_project(const QString& path, const int version, const std::size_t count, const bool tall_block)
    {
        using namespace renderer;

        QDir().mkpath(QFileInfo(path).path());
        foundation::auto_release_ptr<Project> project = ProjectFactory::create("project");
        project->set_scene(SceneFactory::create());
        project->add_default_configurations();
        project->get_scene()->cameras().insert(PinholeCameraFactory().create("camera", ParamArray()));
        const std::string resolution = std::to_string(4 + version) + " 4";
        project->set_frame(FrameFactory::create("beauty", ParamArray().insert("camera", "camera").insert("resolution", resolution)));

        project->get_scene()->assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
        Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");

        const auto add_mesh = [&](const std::string& name)
        {
            foundation::auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name.c_str(), ParamArray());
            mesh->push_vertex(foundation::Vector3f(static_cast<float>(version), 0.0f, 0.0f));
            mesh->push_vertex(foundation::Vector3f(1.0f, 0.0f, 0.0f));
            mesh->push_vertex(foundation::Vector3f(0.0f, 1.0f, 0.0f));
            mesh->push_triangle(Triangle(0, 1, 2, 0));
            mesh->push_material_slot("default");
            assembly.objects().insert(foundation::auto_release_ptr<Object>(mesh));
        };

        for (std::size_t i = 0; i < count; ++i)
            add_mesh("m" + std::to_string(i));
        if (tall_block)
            add_mesh("tall_block");

        return ProjectFileWriter::write(*project, path.toUtf8().constData(), ProjectFileWriter::OmitHeaderComment);
    }

    // The version of the project file and the versions of its meshes, as "version: meshes
    // of versions ...", or why it does not open.
    QString opened_version(const QString& path)
    {
        const foundation::auto_release_ptr<renderer::Project> project =
            renderer::ProjectFileReader().read(
                path.toUtf8().constData(), nullptr, renderer::ProjectFileReader::OmitProjectSchemaValidation);
        if (project.get() == nullptr)
            return "does not open";

        const std::string resolution = project->get_frame()->get_parameters().get_optional<std::string>("resolution", "");
        const int version = std::atoi(resolution.c_str()) - 4;

        std::set<int> mesh_versions;
        for (const renderer::Object& object : project->get_scene()->assemblies().get_by_name("assembly")->objects())
        {
            const renderer::MeshObject& mesh = static_cast<const renderer::MeshObject&>(object);
            mesh_versions.insert(static_cast<int>(std::lround(mesh.get_vertex(0)[0])));
        }

        QStringList versions;
        for (const int mesh_version : mesh_versions)
            versions << QString::number(mesh_version);

        return QString("%1: meshes of versions %2").arg(version).arg(versions.join(" "));
    }

    // Every file and folder below the directory, links not followed, by relative path:
    // the contents of a file, "<folder>" for a folder, "<link>" for a link.
    QMap<QString, QByteArray> read_tree(const QString& directory)
    {
        QMap<QString, QByteArray> tree;
        QDirIterator i(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (i.hasNext())
        {
            const QString path = i.next();
            const QFileInfo info(path);
            QByteArray contents = info.isSymLink() ? QByteArray("<link>") : info.isDir() ? QByteArray("<folder>") : QByteArray();
            if (contents.isEmpty())
            {
                QFile file(path);
                file.open(QFile::ReadOnly);
                contents = file.readAll();
            }
            tree[QDir(directory).relativeFilePath(path)] = contents;
        }
        return tree;
    }

    // The entries of the tree outside the folders of saves.
    QMap<QString, QByteArray> outside_staging(QMap<QString, QByteArray> tree)
    {
        for (auto i = tree.begin(); i != tree.end(); )
            i = i.key().section('/', 0, 0).endsWith(".unfinished-save") ? tree.erase(i) : std::next(i);
        return tree;
    }

    bool copy_tree(const QString& source, const QString& target)
    {
        QDir().mkpath(target);
        QDirIterator i(source, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (i.hasNext())
        {
            const QString path = i.next();
            const QString copy = target + "/" + QDir(source).relativeFilePath(path);
            if (QFileInfo(path).isDir() ? !QDir().mkpath(copy) : !QFile::copy(path, copy))
                return false;
        }
        return true;
    }
}

//
// Save As as the user makes it: into a folder that holds another project, over another
// version of the project while the studio is killed, and opening a project beside what
// killed saves left.
//

class TestSaveAs
  : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;

    QString base() const
    {
        return QDir(output_path("saveas")).absolutePath();
    }

    bool open(const QString& path)
    {
        m_window->open_project_async(path);
        return
            wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }) &&
            m_window->get_project_manager()->is_project_open();
    }

    void save_as(const QString& path)
    {
        m_dialogs->m_file_answers.push_back(QStringList(path));
        m_window->findChild<QAction*>("action_file_save_project_as")->trigger();
    }

    // A studio in a child process opens the project and, once told, saves it as the
    // target; it is killed when moment() first holds (never when it is empty). True when
    // the kill came before the save ended.
    static bool save_as_in_killed_studio(const QString& source, const QString& target, const std::function<bool()>& moment)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LANTERROW_STUDIO_TEST_CLASS", ChildClass);
        environment.insert("LANTERROW_SAVE_AS_SOURCE", source);
        environment.insert("LANTERROW_SAVE_AS_TARGET", target);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());

        QByteArray output;
        while (!output.contains("ready\n") && child.waitForReadyRead(120000))
            output += child.readAllStandardOutput();
        if (!output.contains("ready\n"))
            return false;

        child.write("go\n");
        child.waitForBytesWritten();

        while (moment && child.state() == QProcess::Running && !moment())
            child.waitForFinished(1);

        if (moment)
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished(120000);
        output += child.readAllStandardOutput();
        return !output.contains("saved\n");
    }

  private slots:
    void init()
    {
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QDir(base()).removeRecursively();
    }

    void cleanup()
    {
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    // The folder holds another project, whose "tall_block" mesh file has the name of the
    // one the project copies: the copy gets a name of its own.
    void save_as_into_a_folder_holding_another_project_keeps_its_files()
    {
        QVERIFY(write_project(base() + "/source/project.lanterrow", 1, 2, true));
        QVERIFY(write_project(base() + "/target/other.lanterrow", 0, 0, true));
        const QMap<QString, QByteArray> other = read_tree(base() + "/target");

        QVERIFY(open(base() + "/source/project.lanterrow"));
        save_as(base() + "/target/copy.lanterrow");
        m_window->grab().save(output_path("save_as_into_a_folder_holding_another_project.png"));

        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
        QCOMPARE(m_window->windowTitle(), QString("copy.lanterrow - lanterrow.studio"));

        const QMap<QString, QByteArray> target = read_tree(base() + "/target");
        for (auto i = other.begin(); i != other.end(); ++i)
            QCOMPARE(target.value(i.key()), i.value());
        QVERIFY(target.value("copy.lanterrow").contains("value=\"tall_block-1.binarymesh\""));

        QCOMPARE(opened_version(base() + "/target/other.lanterrow"), QString("0: meshes of versions 0"));
        QCOMPARE(opened_version(base() + "/target/copy.lanterrow"), QString("1: meshes of versions 1"));
    }

    // The studio is killed as it saves a project of 2,000 meshes over another version of
    // it, in a folder that holds another project: when Save As is confirmed, when the
    // save's folder appears, when half the files are in it, when the project file is
    // replaced. After each kill the project file there opens by itself, whole, old or new,
    // opening it changes nothing, and the other project's files are as they were.
    void save_as_killed_at_any_moment_leaves_the_old_project_or_the_new_one_whole()
    {
        const std::size_t count = 2000;
        const QString source = base() + "/source/project.lanterrow";
        const QString template_directory = base() + "/template";
        const QString directory = base() + "/target";
        const QString target = directory + "/project.lanterrow";
        QVERIFY(write_project(source, 1, count, true));
        QVERIFY(write_project(template_directory + "/other.lanterrow", 2, 0, true));
        QVERIFY(write_project(template_directory + "/project.lanterrow", 0, count, false));
        const QMap<QString, QByteArray> old_tree = read_tree(template_directory);

        const auto staged_file_count = [&]()
        {
            std::size_t files = 0;
            for (const QString& folder : QDir(directory).entryList(QStringList("*.unfinished-save"), QDir::Dirs))
            {
                QDirIterator i(directory + "/" + folder, QDir::Files, QDirIterator::Subdirectories);
                for (; i.hasNext(); i.next())
                    ++files;
            }
            return files;
        };

        ino_t old_inode = 0;

        struct Moment
        {
            const char*             m_name;
            std::function<bool()>   m_holds;
        };

        const Moment moments[] =
        {
            { "Save As is confirmed", []() { return true; } },
            { "the folder of the save appears", [&]() { return !QDir(directory).entryList(QStringList("*.unfinished-save"), QDir::Dirs).isEmpty(); } },
            { "half the files are staged", [&]() { return staged_file_count() >= count / 2; } },
            { "the project file is replaced", [&]() { struct stat status; return ::stat(target.toUtf8().constData(), &status) == 0 && status.st_ino != old_inode; } },
            { "never", std::function<bool()>() }
        };

        int kills = 0;
        for (const Moment& moment : moments)
        {
            QDir(directory).removeRecursively();
            QVERIFY(copy_tree(template_directory, directory));
            struct stat status;
            QVERIFY(::stat(target.toUtf8().constData(), &status) == 0);
            old_inode = status.st_ino;

            const bool killed = save_as_in_killed_studio(source, target, moment.m_holds);
            kills += killed ? 1 : 0;

            const QMap<QString, QByteArray> before_open = read_tree(directory);
            const QString version = opened_version(target);
            qInfo("killed when %s: %s; opens as version %s", moment.m_name, killed ? "yes" : "no (the save had ended)", qPrintable(version));
            QVERIFY2(
                version == "0: meshes of versions 0" || version == "1: meshes of versions 1",
                qPrintable(QString(moment.m_name) + ": " + version));
            QVERIFY2(read_tree(directory) == before_open, moment.m_name);

            const QMap<QString, QByteArray> tree = read_tree(directory);
            for (const QString& name : { QString("other.lanterrow"), QString("tall_block.binarymesh") })
                QVERIFY2(tree.value(name) == old_tree.value(name), qPrintable(QString(moment.m_name) + ": " + name));
            if (version.startsWith("0:"))
                QVERIFY2(outside_staging(tree) == old_tree, moment.m_name);
            QCOMPARE(opened_version(directory + "/other.lanterrow"), QString("2: meshes of versions 2"));
        }

        QVERIFY(kills > 0);

        // What the last save wrote opens in the studio.
        QVERIFY(open(target));
        m_window->grab().save(output_path("save_as_killed_at_any_moment.png"));
    }

    // A stranger's folder holds folders named like those of killed saves, with files named
    // like the user's notes and the project's meshes: opening the project through the
    // studio's Open changes none of them.
    void opening_a_project_beside_folders_of_killed_saves_changes_no_file()
    {
        const QString directory = base() + "/stranger";
        QVERIFY(write_project(directory + "/project.lanterrow", 1, 2, false));
        const QString folder = directory + "/project.lanterrow.0123abcd.unfinished-save";
        QVERIFY(QDir().mkpath(folder + "/files"));
        QVERIFY(write_project(folder + "/project.lanterrow", 0, 2, false));
        QVERIFY(QFile::copy(folder + "/project.lanterrow", folder + "/project.lanterrow.interim"));
        QVERIFY(QFile::copy(folder + "/m0.binarymesh", folder + "/files/m0.binarymesh"));
        QFile notes(directory + "/notes.txt");
        QVERIFY(notes.open(QFile::WriteOnly));
        notes.write("the user's notes");
        notes.close();
        QVERIFY(QFile::copy(directory + "/notes.txt", folder + "/notes.txt"));
        const QMap<QString, QByteArray> before = read_tree(directory);

        for (int i = 0; i < 2; ++i)
        {
            m_dialogs->m_file_answers.push_back(QStringList(directory + "/project.lanterrow"));
            m_window->findChild<QAction*>("action_file_open_project")->trigger();
            QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
            QVERIFY(m_window->get_project_manager()->is_project_open());
            QCOMPARE(read_tree(directory), before);
        }

        QCOMPARE(m_window->windowTitle(), QString("project.lanterrow - lanterrow.studio"));
        m_window->grab().save(output_path("open_beside_folders_of_killed_saves.png"));
    }
};

//
// The studio that TestSaveAs kills: opens the project named by the environment, says
// "ready", waits for a line, then saves it through Save As and says "saved".
//

class TestSaveAsChild
  : public QObject
{
    Q_OBJECT

  private slots:
    void open_then_save_as()
    {
        TestDialogs dialogs;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.open_project_async(qEnvironmentVariable("LANTERROW_SAVE_AS_SOURCE"));
        QVERIFY(wait_until([&window]() { return !window.get_project_manager()->is_project_loading(); }));
        QVERIFY(window.get_project_manager()->is_project_open());

        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char line[16];
        QVERIFY(std::fgets(line, sizeof(line), stdin) != nullptr);

        dialogs.m_file_answers.push_back(QStringList(qEnvironmentVariable("LANTERROW_SAVE_AS_TARGET")));
        window.findChild<QAction*>("action_file_save_project_as")->trigger();
        QVERIFY(dialogs.m_message_boxes.isEmpty());

        std::fputs("saved\n", stdout);
        std::fflush(stdout);

        dialogs.m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        window.close();
    }
};

STUDIO_TEST_CLASS(TestSaveAs)
STUDIO_TEST_CLASS_ON_REQUEST(TestSaveAsChild)

#include "test_saveas.moc"
