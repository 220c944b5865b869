#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QByteArray;
class QIcon;
class QKeySequence;
class QLayout;
class QMessageBox;
class QShortcut;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace renderer { class ParamArray; }

namespace lanterrow {
namespace studio {

//
// Small helpers that the windows, the project tree and the editors share. GUI thread
// only, except get_oiio_image_files_filter().
//

// The image formats the Qt image writer saves.
extern const QString g_qt_image_files_filter;

// Every format OpenImageIO lists, one entry for all of them first; built once.
QString get_oiio_image_files_filter();

enum ProjectFilesFilter
{
    ProjectFilesFilterAllProjects   = 1 << 0,
    ProjectFilesFilterPlainProjects = 1 << 1,
    ProjectFilesFilterPackedProjects = 1 << 2
};

// The entries the bits select, then "All Files (*.*)", joined by ";;".
QString get_project_files_filter(const int filters);

// File dialogs (through the dialog seam) that start in the directory last chosen under
// settings_key and preselect the filter last selected there, and store both back.
QString get_open_filename(
    QWidget*                parent,
    const QString&          caption,
    const QString&          filter,
    renderer::ParamArray&   settings,
    const QString&          settings_key,
    QFileDialog::Options    options = QFileDialog::Options());
QStringList get_open_filenames(
    QWidget*                parent,
    const QString&          caption,
    const QString&          filter,
    renderer::ParamArray&   settings,
    const QString&          settings_key,
    QFileDialog::Options    options = QFileDialog::Options());
// A name without suffix gets the selected filter's extension when that names only one.
QString get_save_filename(
    QWidget*                parent,
    const QString&          caption,
    const QString&          filter,
    renderer::ParamArray&   settings,
    const QString&          settings_key,
    QFileDialog::Options    options = QFileDialog::Options());

// lhs, a separator unless lhs ends with one, and rhs, with native separators.
QString combine_paths(const QString& lhs, const QString& rhs);

// A path below the installation root.
QString make_app_path(const QString& path);

bool file_exists(const QString& path);

// icons/<name>.png with its _hover and _disabled variants when they exist; a null icon
// when icons/<name>.png does not exist.
QIcon load_icons(const QString& base_name);

// The resource :/shaders/<name>; empty when missing.
QByteArray load_gl_shader(const QString& base_name);

// "name (shortcut)".
QString combine_name_and_shortcut(const QString& name, const QKeySequence& shortcut);

void disable_osx_focus_rect(QWidget* widget);

// Makes the box at least that wide.
void set_minimum_width(QMessageBox& message_box, const int minimum_width);

// A shortcut owned by parent that fires only while the focus is in it.
QShortcut* create_window_local_shortcut(QWidget* parent, const QKeySequence& sequence);

// Empties the layout recursively; widgets are deleted later, items at once.
void clear_layout(QLayout* layout);

// Where an item of that text goes among items kept in locale-aware order: after all
// items of an equal text.
int find_sorted_position(QTreeWidget* tree, const QString& text);
int find_sorted_position(QTreeWidgetItem* parent, const QString& text);

// Moves an item whose text changed to its sorted place, keeping its selection state.
void move_to_sorted_position(QTreeWidgetItem* item);

}   // namespace studio
}   // namespace lanterrow
