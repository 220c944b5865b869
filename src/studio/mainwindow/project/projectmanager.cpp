/*
 * Keeps one project together with a dirty flag and a digest of its file, and replaces all three
 * when a load succeeds. Synchronous and asynchronous file loads share do_load_project(); the
 * asynchronous one runs it on a pool thread and reports back through the future watcher. Saving
 * writes the file, then moves the path, digest and search root to it. Comparing the stored digest
 * with a fresh one tells whether the file was changed from outside.
 */
#include "projectmanager.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <QCryptographicHash>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>

#include <cstring>
#include <exception>
#include <new>

using namespace foundation;
using namespace renderer;
namespace bf = boost::filesystem;

namespace lanterrow {
namespace studio {

namespace
{
    const char* BuiltinPrefix = "builtin:";

    // The digest of the file's content; empty when it cannot be read.
    QByteArray file_digest(const std::string& filepath)
    {
        QFile file(QString::fromUtf8(filepath.c_str()));
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // A file that opens but has no content still gives a non-empty digest, so an empty result
        // means only that reading failed.
        return file.open(QFile::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
    }

    // A save holds the project as a script's write does, which the main window lets end
    // first; one that begins in between fails this save.
    bool is_held(const ProjectWriteClaim& claim, const std::string& filepath)
    {
        if (!claim.is_held())
            LOG_ERROR(global_logger(), "failed to write project file %s: a script is writing the project.", filepath.c_str());
        return claim.is_held();
    }
}

ProjectManager::ProjectManager()
  : m_is_loading(false)
  , m_is_dirty(false)
{
    // The watcher lives in this object's thread, so the slot runs there from the event loop and
    // not on the pool thread that did the load.
    connect(
        &m_future_watcher, &QFutureWatcher<bool>::finished,
        this, &ProjectManager::slot_load_project_async_complete);
}

ProjectManager::~ProjectManager()
{
    // A load still running on the pool writes into this manager.
    m_future_watcher.waitForFinished();
}

bool ProjectManager::create_project()
{
    return load_builtin_project("default");
}

bool ProjectManager::load_builtin_project(const std::string& name)
{
    ProjectFileReader reader;
    auto_release_ptr<Project> project = reader.load_builtin(name.c_str());

    if (project.get() == nullptr)
        return false;

    m_project = project;
    m_is_dirty = false;
    // A built-in project has no file to compare with, so the digest of the previous project must
    // not survive.
    m_file_digest.clear();
    return true;
}

bool ProjectManager::load_project(const std::string& filepath)
{
    return do_load_project(filepath);
}

void ProjectManager::load_project_async(const std::string& filepath)
{
    // Set before the task is started, so that no moment exists in which the pool thread works
    // while is_project_loading() is false.
    m_is_loading = true;
    // Kept because the watcher's finished signal carries no path, and the completion slot has to
    // report one.
    m_loaded_filepath = QString::fromUtf8(filepath.c_str());

    // QtConcurrent::run() stores its own copy of the path, so the caller's string may die before
    // the task runs.
    m_future_watcher.setFuture(
        QtConcurrent::run(
            QThreadPool::globalInstance(),
            this, &ProjectManager::do_load_project,
            filepath));
}

bool ProjectManager::save_project_as(const std::string& filepath)
{
    if (m_project.get() == nullptr)
        return false;

    // The claim is a local that lives until the function returns, so it spans the write and the
    // updates after it. It is tested before the writer is called.
    const ProjectWriteClaim claim(*m_project);
    if (!is_held(claim, filepath) || !ProjectFileWriter::write(*m_project, filepath.c_str()))
        return false;

    // Reached only after a successful write: a failure leaves the path, digest, search root and
    // dirty flag as they were.
    m_project->set_path(filepath.c_str());
    m_file_digest = file_digest(filepath);
    // Made absolute first, so that the root does not depend on later changes of the working
    // directory: "a/room.xml" saved from "/work" gives "/work/a".
    m_project->search_paths().set_root_path(
        bf::absolute(bf::path(filepath)).parent_path().string().c_str());
    emit signal_project_path_changed(QString::fromUtf8(filepath.c_str()));
    m_is_dirty = false;

    return true;
}

// Writes a copy only: the project keeps its path, digest and dirty flag, so unsaved changes still
// count as unsaved.
bool ProjectManager::pack_project_as(const std::string& filepath)
{
    if (m_project.get() == nullptr)
        return false;

    const ProjectWriteClaim claim(*m_project);
    return is_held(claim, filepath) && ProjectFileWriter::write(*m_project, filepath.c_str());
}

void ProjectManager::close_project()
{
    m_project.reset();
    m_is_dirty = false;
    m_file_digest.clear();
}

Project* ProjectManager::get_project() const
{
    return m_project.get();
}

bool ProjectManager::is_project_open() const
{
    return m_project.get() != nullptr;
}

bool ProjectManager::is_project_loading() const
{
    return m_is_loading;
}

std::string ProjectManager::get_project_display_name() const
{
    if (m_project->has_path())
        return bf::path(m_project->get_path()).filename().string();

    // A built-in project shows its name; the new, empty project is untitled.
    const std::string name = m_project->get_name();
    return name.empty() || name == "default" ? "Untitled" : name;
}

QByteArray ProjectManager::read_project_file_digest() const
{
    return
        m_project.get() != nullptr && m_project->has_path()
            ? file_digest(m_project->get_path())
            : QByteArray();
}

bool ProjectManager::is_project_file_changed_on_disk() const
{
    // An empty digest stands for no project, no path or an unreadable file, and none of these is
    // reported as a change. The file is read in full at each call.
    const QByteArray digest = read_project_file_digest();
    return !digest.isEmpty() && digest != m_file_digest;
}

void ProjectManager::set_project_dirty_flag()
{
    m_is_dirty = true;
}

void ProjectManager::clear_project_dirty_flag()
{
    m_is_dirty = false;
}

bool ProjectManager::is_project_dirty() const
{
    return m_is_dirty;
}

void ProjectManager::slot_load_project_async_complete()
{
    // Cleared before the signal, so that directly connected slots may already use the project or
    // start another load.
    m_is_loading = false;
    // The future has finished, so result() returns at once; exceptions were turned into false by
    // do_load_project().
    emit signal_load_project_async_complete(m_loaded_filepath, m_future_watcher.future().result());
}

// Runs on the caller's thread or on a pool thread. The members are assigned only at the end, so a
// failed load leaves the current project, flag and digest untouched, and exceptions end as a log
// entry and false.
bool ProjectManager::do_load_project(const std::string& filepath)
{
    try
    {
        ProjectFileReader reader;
        auto_release_ptr<Project> project;

        QByteArray digest;

        // "builtin:default" loads "default". A path shorter than the prefix simply compares
        // unequal. The digest stays empty in this branch unless the loaded project has a path.
        if (filepath.compare(0, std::strlen(BuiltinPrefix), BuiltinPrefix) == 0)
            project = reader.load_builtin(filepath.c_str() + std::strlen(BuiltinPrefix));
        else
        {
            // Without a root path the schema is looked up as "schemas/project.xsd", relative to
            // the working directory.
            const char* root = lanterrow::shared::Application::get_root_path();
            const std::string schema_filepath =
                (bf::path(root != nullptr ? root : "") / "schemas" / "project.xsd").string();
            // Taken before the read: a change made while it reads counts as a change.
            digest = file_digest(filepath);
            project = reader.read(filepath.c_str(), schema_filepath.c_str());
        }

        if (project.get() == nullptr)
            return false;

        // A packed project's file is the one unpacked by the read.
        if (project->has_path() && filepath != project->get_path())
            digest = file_digest(project->get_path());

        m_project = project;
        m_is_dirty = false;
        m_file_digest = digest;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        LOG_ERROR(global_logger(), "failed to load project file %s (ran out of memory).", filepath.c_str());
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(global_logger(), "failed to load project file %s (%s).", filepath.c_str(), e.what());
    }
    catch (...)
    {
        LOG_ERROR(global_logger(), "failed to load project file %s (unknown exception).", filepath.c_str());
    }

    return false;
}

}   // namespace studio
}   // namespace lanterrow
