/*
 * Supplies the studio's shared helpers for file dialogs, paths, icons, layouts and sorted trees.
 * The open and save functions share show_file_dialog(), which fills a request from the settings,
 * shows it through dialogs() and stores the filter and directory back, so the next dialog under
 * the same settings key starts where the last one ended. Icons are looked up below the
 * application's root path. The tree helpers find positions by binary search and therefore need
 * siblings already sorted by QString::localeAwareCompare() on column 0.
 */
#include "miscellaneous.h"

#include "studio/utility/dialogs.h"

#include "shared/application/application.h"

#include "renderer/utility/paramarray.h"

#include "foundation/utility/string.h"

#include <OpenImageIO/imageio.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
#include <QLayoutItem>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QShortcut>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <string>
#include <vector>

namespace lanterrow {
namespace studio {

const QString g_qt_image_files_filter =
    "Bitmap Files (*.bmp *.jpg *.png *.tif);;BMP (*.bmp);;JPEG (*.jpg);;PNG (*.png);;TIFF (*.tif);;All Files (*.*)";

namespace
{
    // Turns "jpg" and "png" into "*.jpg *.png", the pattern list of a Qt file filter; no
    // extensions give an empty text.
    std::string join_exts(const std::vector<std::string>& extensions)
    {
        std::string result;
        for (const std::string& extension : extensions)
        {
            if (!result.empty())
                result += ' ';
            result += "*." + extension;
        }
        return result;
    }

    // A missing key reads as an empty string, which is what the first dialog under a settings key
    // starts with.
    QString get_value(const renderer::ParamArray& settings, const QString& key)
    {
        const std::string value =
            settings.get_path_optional<std::string>(key.toUtf8().constData(), std::string());
        return QString::fromUtf8(value.c_str());
    }

    void set_value(renderer::ParamArray& settings, const QString& key, const QString& value)
    {
        settings.insert_path(key.toUtf8().constData(), std::string(value.toUtf8().constData()));
    }

    // Returns the chosen paths, or an empty list on cancel. The selected_filter argument is output
    // only: its entry value is overwritten from the settings.
    QStringList show_file_dialog(
        const FileDialogRequest::Kind   kind,
        QWidget*                        parent,
        const QString&                  caption,
        const QString&                  filter,
        renderer::ParamArray&           settings,
        const QString&                  settings_key,
        QFileDialog::Options            options,
        QString&                        selected_filter)
    {
        const QString directory_key = settings_key + ".last_directory";
        const QString filter_key = settings_key + ".selected_filter";

        FileDialogRequest request;
        request.m_kind = kind;
        request.m_parent = parent;
        request.m_caption = caption;
        request.m_directory = get_value(settings, directory_key);
        request.m_filter = filter;
        request.m_options = options;

        selected_filter = get_value(settings, filter_key);
        const QStringList paths = dialogs().file_dialog(request, selected_filter);

        // Written whatever the outcome, so the key exists after the first use.
        set_value(settings, filter_key, selected_filter);

        // A cancelled dialog leaves the remembered directory as it was. With several files, the
        // first one decides.
        if (!paths.isEmpty())
            set_value(settings, directory_key, QDir::toNativeSeparators(QFileInfo(paths.first()).path()));

        return paths;
    }

}

// Builds the filter on the first call and returns the stored copy afterwards. The mutex covers
// both the test and the build, so concurrent first calls do not build it twice.
QString get_oiio_image_files_filter()
{
    static QMutex mutex;
    static QString filter;

    QMutexLocker locker(&mutex);

    if (filter.isEmpty())
    {
        std::string extension_list;
        OIIO::getattribute("extension_list", extension_list);

        // OpenImageIO lists formats as "tiff:tif,tiff;png:png". That example ends as "Bitmap Files
        // (*.tif *.tiff *.png);;TIFF Files (*.tif *.tiff);;PNG Files (*.png);;All Files (*.*)".
        std::vector<std::string> formats;
        foundation::split(extension_list, ";", formats);

        std::vector<std::string> all_extensions;
        std::vector<std::vector<std::string>> format_extensions;
        for (const std::string& format : formats)
        {
            const std::size_t colon = format.find(':');
            std::vector<std::string> extensions;
            // An entry without a colon serves as both format name and extension.
            foundation::split(colon == std::string::npos ? format : format.substr(colon + 1), ",", extensions);
            all_extensions.insert(all_extensions.end(), extensions.begin(), extensions.end());
            // Kept parallel to formats, since the second loop pairs the two by index.
            format_extensions.push_back(extensions);
        }

        std::string text = "Bitmap Files (" + join_exts(all_extensions) + ");;";
        for (std::size_t i = 0; i < formats.size(); ++i)
        {
            const std::size_t colon = formats[i].find(':');
            std::string name = formats[i].substr(0, colon);
            for (char& c : name)
            {
                // Changes ASCII letters only, so the result does not depend on the locale.
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            }
            text += name + " Files (" + join_exts(format_extensions[i]) + ");;";
        }
        text += "All Files (*.*)";

        filter = QString::fromUtf8(text.c_str());
    }

    return filter;
}

// The flags combine as bits, and entries keep this fixed order whatever the combination. With no
// flag set, only "All Files" remains.
QString get_project_files_filter(const int filters)
{
    QStringList entries;

    if (filters & ProjectFilesFilterAllProjects)
        entries << "Project Files (*.lanterrow *.lanterrowz)";
    if (filters & ProjectFilesFilterPlainProjects)
        entries << "Plain Project Files (*.lanterrow)";
    if (filters & ProjectFilesFilterPackedProjects)
        entries << "Packed Project Files (*.lanterrowz)";
    entries << "All Files (*.*)";

    return entries.join(";;");
}

QString get_open_filename(
    QWidget*                parent,
    const QString&          caption,
    const QString&          filter,
    renderer::ParamArray&   settings,
    const QString&          settings_key,
    QFileDialog::Options    options)
{
    QString selected_filter;
    const QStringList paths =
        show_file_dialog(FileDialogRequest::OpenFile, parent, caption, filter, settings, settings_key, options, selected_filter);
    return paths.isEmpty() ? QString() : paths.first();
}

QStringList get_open_filenames(
    QWidget*                parent,
    const QString&          caption,
    const QString&          filter,
    renderer::ParamArray&   settings,
    const QString&          settings_key,
    QFileDialog::Options    options)
{
    QString selected_filter;
    return show_file_dialog(FileDialogRequest::OpenFiles, parent, caption, filter, settings, settings_key, options, selected_filter);
}

QString get_save_filename(
    QWidget*                parent,
    const QString&          caption,
    const QString&          filter,
    renderer::ParamArray&   settings,
    const QString&          settings_key,
    QFileDialog::Options    options)
{
    QString selected_filter;
    const QStringList paths =
        show_file_dialog(FileDialogRequest::SaveFile, parent, caption, filter, settings, settings_key, options, selected_filter);

    if (paths.isEmpty())
        return QString();

    QString path = paths.first();

    // An extension is added only if the name has none and the filter holds a single pattern. "All
    // Files (*.*)" has two stars, so it leaves the name as typed, and "shot.v2" already counts as
    // having a suffix.
    if (QFileInfo(path).suffix().isEmpty() && selected_filter.count('*') == 1)
    {
        const int star = selected_filter.indexOf('*');
        const int close = selected_filter.indexOf(')', star + 1);
        // Takes the text between the star and the closing parenthesis: in "PNG (*.png)" these are
        // at 5 and 10, so four characters, ".png", are appended. Without a parenthesis, -1 takes
        // the rest of the filter.
        path += selected_filter.mid(star + 1, close < 0 ? -1 : close - star - 1);
    }

    return path;
}

QString combine_paths(const QString& lhs, const QString& rhs)
{
    const QString separator = QDir::separator();
    QString path = lhs;
    // Accepts '/' as well as the native separator, so a path ending in either does not get a
    // second one.
    if (!path.endsWith(separator) && !path.endsWith('/'))
        path += separator;
    return QDir::toNativeSeparators(path + rhs);
}

QString make_app_path(const QString& path)
{
    const char* root = lanterrow::shared::Application::get_root_path();
    return combine_paths(root != nullptr ? QString::fromUtf8(root) : QString(), path);
}

bool file_exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QIcon load_icons(const QString& base_name)
{
    const QString base_icon_filepath = make_app_path("icons/%1.png").arg(base_name);
    const QString hover_icon_filepath = make_app_path("icons/%1_hover.png").arg(base_name);
    const QString disabled_icon_filepath = make_app_path("icons/%1_disabled.png").arg(base_name);

    // Without its image the icon is null, so that buttons show their text instead.
    if (!file_exists(base_icon_filepath))
        return QIcon();

    QIcon icon(base_icon_filepath);

    // The hover and disabled images are optional; without them Qt derives those looks from the
    // base image.
    if (file_exists(hover_icon_filepath))
        icon.addFile(hover_icon_filepath, QSize(), QIcon::Active, QIcon::Off);

    if (file_exists(disabled_icon_filepath))
        icon.addFile(disabled_icon_filepath, QSize(), QIcon::Disabled, QIcon::Off);

    return icon;
}

QByteArray load_gl_shader(const QString& base_name)
{
    QFile file(QString(":/shaders/%1").arg(base_name));
    // The ":/" prefix reads from the resources compiled into the program. A name that cannot be
    // opened gives an empty array.
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

QString combine_name_and_shortcut(const QString& name, const QKeySequence& shortcut)
{
    return name + " (" + shortcut.toString(QKeySequence::NativeText) + ")";
}

void disable_osx_focus_rect(QWidget* widget)
{
    widget->setAttribute(Qt::WA_MacShowFocusRect, false);
}

void set_minimum_width(QMessageBox& message_box, const int minimum_width)
{
    // QMessageBox manages its own size, so the width is forced from inside by an extra bottom row
    // whose spacer spans all columns. The cast relies on the box using a grid layout, which takes
    // ownership of the spacer.
    QSpacerItem* spacer = new QSpacerItem(minimum_width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    QGridLayout* layout = static_cast<QGridLayout*>(message_box.layout());
    layout->addItem(spacer, layout->rowCount(), 0, 1, layout->columnCount());
}

QShortcut* create_window_local_shortcut(QWidget* parent, const QKeySequence& sequence)
{
    // Fires only while the focus is in the parent or one of its children, so other panels can use
    // the same keys. The parent owns the shortcut.
    return new QShortcut(sequence, parent, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
}

void clear_layout(QLayout* layout)
{
    for (int i = layout->count(); i > 0; --i)
    {
        // Taking an item shifts the rest down, so index 0 is right on each pass.
        QLayoutItem* item = layout->takeAt(0);

        // A nested layout is itself the item, so it must be emptied before the delete below.
        // Widgets go through deleteLater(), which lets one whose signal is being handled finish
        // first.
        if (item->layout() != nullptr)
            clear_layout(item->layout());
        else if (item->widget() != nullptr)
            item->widget()->deleteLater();

        // For a widget this frees only the layout's wrapper around it.
        delete item;
    }
}

namespace
{
    // Finds the first position whose text sorts after the given one, so equal texts keep their
    // order of insertion. For "b" among a, b, b, c the search probes 2, then 3, and returns 3.
    template <typename ItemAt>
    int upper_bound_position(const int count, const QString& text, ItemAt item_at)
    {
        int low = 0;
        int high = count;

        while (low < high)
        {
            const int middle = (low + high) / 2;
            if (QString::localeAwareCompare(item_at(middle)->text(0), text) <= 0)
                low = middle + 1;
            else high = middle;
        }

        return low;
    }
}

int find_sorted_position(QTreeWidget* tree, const QString& text)
{
    return upper_bound_position(tree->topLevelItemCount(), text, [tree](const int i) { return tree->topLevelItem(i); });
}

int find_sorted_position(QTreeWidgetItem* parent, const QString& text)
{
    return upper_bound_position(parent->childCount(), text, [parent](const int i) { return parent->child(i); });
}

void move_to_sorted_position(QTreeWidgetItem* item)
{
    // Taking an item out of its tree drops it from the selection, so the state is saved here and
    // restored at the end.
    const bool was_selected = item->isSelected();

    if (QTreeWidgetItem* parent = item->parent())
    {
        // The item is removed before the search, because its own text may be out of order and
        // would mislead the binary search; the index found then also fits the shortened list.
        parent->removeChild(item);
        parent->insertChild(find_sorted_position(parent, item->text(0)), item);
    }
    else if (QTreeWidget* tree = item->treeWidget())
    {
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
        tree->insertTopLevelItem(find_sorted_position(tree, item->text(0)), item);
    }

    item->setSelected(was_selected);
}

}   // namespace studio
}   // namespace lanterrow
