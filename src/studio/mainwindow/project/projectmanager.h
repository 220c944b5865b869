#pragma once

#include "foundation/utility/autoreleaseptr.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <string>

namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// Holds the open project, loads it (on the calling thread or on the global Qt thread
// pool), writes it and tracks whether it was modified. A path "builtin:NAME" loads the
// built-in project NAME.
//
// It remembers the content of the project file as it read or wrote it last, to tell
// whether another program changed the file since.
//
// GUI thread, except the body of an asynchronous load. While is_project_loading() is
// true the GUI thread must not use, replace or close the project: the load replaces it
// on the pool thread. One asynchronous load at a time.
//

class ProjectManager
  : public QObject
{
    Q_OBJECT

  public:
    ProjectManager();
    ~ProjectManager() override;

    bool create_project();
    bool load_builtin_project(const std::string& name);
    bool load_project(const std::string& filepath);
    void load_project_async(const std::string& filepath);
    bool save_project_as(const std::string& filepath);
    bool pack_project_as(const std::string& filepath);
    void close_project();

    renderer::Project* get_project() const;
    bool is_project_open() const;
    bool is_project_loading() const;

    // The file name of the project's path; without a path the name of a built-in
    // project, or "Untitled" for the new project. A project must be open.
    std::string get_project_display_name() const;

    // A digest of what the project's file holds now; empty without a path or a file.
    QByteArray read_project_file_digest() const;

    // True when the project's file holds other content than the project was read from or
    // last written to; false without a path or when the file is gone.
    bool is_project_file_changed_on_disk() const;

    void set_project_dirty_flag();
    void clear_project_dirty_flag();
    bool is_project_dirty() const;

  signals:
    void signal_load_project_async_complete(const QString& filepath, const bool successful);
    void signal_project_path_changed(const QString& new_filepath);

  private slots:
    void slot_load_project_async_complete();

  private:
    foundation::auto_release_ptr<renderer::Project>  m_project;
    bool                                            m_is_loading;
    bool                                            m_is_dirty;
    QString                                         m_loaded_filepath;
    QByteArray                                      m_file_digest;      // of the project's file, empty without one
    QFutureWatcher<bool>                            m_future_watcher;

    bool do_load_project(const std::string& filepath);
};

}   // namespace studio
}   // namespace lanterrow
