/*
 * Builds the foldable panel of one material layer and turns its widgets into a dictionary. The
 * layer's input metadata drives the construction: each supported input gets a row and a proxy, and
 * the proxies, stored by input name, are the single access to the values. Colour picker, file
 * picker and expression editor all write through set_input(), which updates the proxy and lets its
 * change signal travel on as signal_apply(). Moving and deleting are only requested by signals
 * that carry the panel. The layout must exist before the inputs, and the inputs before the first
 * fold().
 */
#include "disneymateriallayerui.h"

#include "studio/mainwindow/project/expressioneditorwindow.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/doubleslider.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/mousewheelfocuseventfilter.h"

#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/searchpaths.h"
#include "foundation/utility/seexprfilepathextractor.h"
#include "foundation/utility/string.h"

#include <QColor>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstddef>

// The layer buttons' icons are compiled into the application's resources.
static void initialize_widget_icon_resources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands at
    // global scope.
    Q_INIT_RESOURCE(studioicons);
}

using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    // A null icon when the image is not in the resources, so that buttons show their text.
    QIcon load_resource_icon(const QString& path)
    {
        // Has to come before the existence test, which would miss images whose resources are not
        // registered yet.
        initialize_widget_icon_resources();
        return QFile::exists(path) ? QIcon(path) : QIcon();
    }

    QToolButton* create_tool_button(QWidget* parent, const QIcon& icon, const QString& text)
    {
        QToolButton* button = new QToolButton(parent);
        button->setObjectName("widget");
        button->setIcon(icon);
        button->setText(text);
        return button;
    }

    QLabel* create_label(const Dictionary& metadata)
    {
        // Created without a parent; adding the label to the form layout gives it one.
        QLabel* label = new QLabel(QString::fromUtf8(metadata.strings().get("label")) + ":");

        if (metadata.strings().exist("use") && std::string(metadata.strings().get("use")) == "required")
        {
            QFont font;
            font.setWeight(75);
            label->setFont(font);
        }

        return label;
    }

    bool is_number(const QString& text)
    {
        bool ok = false;
        text.toDouble(&ok);
        return ok;
    }

    // The path of the file relative to the directory when the file is inside it.
    bool find_relative_path(const QString& directory, const QString& filepath, QString& relative_path)
    {
        // For the directory /proj/tex, the file /proj/tex/wood/a.png gives "wood/a.png" and is
        // accepted, while /proj/b.png gives "../b.png" and is refused. A file on another Windows
        // drive has no relative form and comes back absolute, hence the last test. The output
        // argument is written only on success.
        const QString relative = QDir(directory).relativeFilePath(filepath);
        if (relative == ".." || relative.startsWith("../") || !QDir::isRelativePath(relative))
            return false;

        relative_path = QDir::toNativeSeparators(relative);
        return true;
    }

    // The file relative to the last explicit search path that holds it, else to the root
    // path, else its full path.
    QString make_search_path_relative(const SearchPaths& search_paths, const QString& filepath)
    {
        const QString root_path =
            search_paths.has_root_path() ? QString::fromUtf8(search_paths.get_root_path().c_str()) : QString();

        QString relative_path;

        // Counts down from the number of paths and uses i - 1, so the unsigned index never drops
        // below zero: three paths are tried as 2, 1, 0, and an empty list skips the loop.
        for (std::size_t i = search_paths.get_explicit_path_count(); i > 0; --i)
        {
            QString search_path = QString::fromUtf8(search_paths.get_explicit_path(i - 1));

            if (QDir::isRelativePath(search_path))
            {
                // Without a root path a relative search path names no directory.
                if (root_path.isEmpty())
                    continue;
                // With the root /proj, "textures" becomes /proj/textures and "../shared" becomes
                // /shared.
                search_path = QDir::cleanPath(root_path + QDir::separator() + search_path);
            }

            if (find_relative_path(search_path, filepath, relative_path))
                return relative_path;
        }

        // Tried after the search paths, so a file inside one of them gets the path relative to
        // that one, even when it also lies under the root.
        if (!root_path.isEmpty() && find_relative_path(root_path, filepath, relative_path))
            return relative_path;

        return filepath;
    }
}

std::string make_texture_expression(const QString& filepath)
{
    // For wood.png the result is texture("wood.png", $u, $v). The path is escaped because it
    // stands inside a quoted string, where a quote or a backslash has a meaning of its own.
    return "texture(\"" + escape_seexpr_string(filepath.toUtf8().toStdString()) + "\", $u, $v)";
}

DisneyMaterialLayerUI::DisneyMaterialLayerUI(
    QWidget*                        parent,
    const renderer::Project&        project,
    renderer::ParamArray&           settings,
    const Dictionary&               values)
  : QFrame(parent)
  , m_project(project)
  , m_settings(settings)
  , m_input_metadata(renderer::DisneyMaterialLayer::get_input_metadata())
  , m_fold_icon(load_resource_icon(":/widgets/layer_fold.png"))
  , m_unfold_icon(load_resource_icon(":/widgets/layer_unfold.png"))
  , m_is_folded(false)
{
    // A stored fold state that is no boolean leaves the layer unfolded.
    if (values.strings().exist("layer_folded"))
    {
        try
        {
            m_is_folded = from_string<bool>(values.strings().get("layer_folded"));
        }
        catch (const ExceptionStringConversionError&)
        {
        }
    }

    setProperty("hasFrame", true);

    // Must come first: it creates the content widget and form layout to which
    // create_input_widgets() adds its rows.
    create_layer_ui();
    create_input_widgets(values);

    // Calls fold() directly, since slot_fold_unfold_layer() would flip the flag just read. It runs
    // last because it needs the proxy of the layer name.
    if (m_is_folded)
        fold();
}

Dictionary DisneyMaterialLayerUI::get_values() const
{
    Dictionary values = m_widget_proxies.get_values();
    // The fold state is no input and has no proxy, so it is added by hand, in the spelling the
    // constructor reads back.
    values.strings().insert("layer_folded", m_is_folded ? "true" : "false");
    return values;
}

// The proxy stays owned by the panel. The result can be null, and callers test for it.
IInputWidgetProxy* DisneyMaterialLayerUI::get_input_widget_proxy(const std::string& name) const
{
    return m_widget_proxies.get(name);
}

bool DisneyMaterialLayerUI::is_folded() const
{
    return m_is_folded;
}

void DisneyMaterialLayerUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Reached for double clicks that the child widgets leave unhandled. Accepting the event keeps
    // it from being passed on to the parent widget.
    slot_fold_unfold_layer();
    event->accept();
}

void DisneyMaterialLayerUI::slot_fold_unfold_layer()
{
    // Folding raises no signal_apply(); the new state is picked up whenever get_values() is called
    // next.
    m_is_folded = !m_is_folded;

    if (m_is_folded)
        fold();
    else unfold();
}

void DisneyMaterialLayerUI::slot_move_layer_up()
{
    // The panel does not know its position, so it sends itself and leaves the receiver to find it
    // in its list.
    emit signal_move_layer_up(this);
}

void DisneyMaterialLayerUI::slot_move_layer_down()
{
    emit signal_move_layer_down(this);
}

void DisneyMaterialLayerUI::slot_delete_layer()
{
    emit signal_delete_layer(this);
}

void DisneyMaterialLayerUI::slot_open_color_picker(const QString& widget_name)
{
    IInputWidgetProxy* proxy = m_widget_proxies.get(widget_name.toStdString());
    if (proxy == nullptr)
        return;

    // Serves both as the dialog's starting colour and as the colour handed to the forwarder for a
    // reset.
    const QColor initial_color = ColorExpressionProxy::expression_to_qcolor(proxy->get());

    QColorDialog* dialog = new QColorDialog(initial_color, m_content_widget);
    // The dialog deletes itself once closed, so the pointer must not be used after exec().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Pick Color");
    dialog->setOptions(QColorDialog::DontUseNativeDialog);

    // The dialog's signals do not say which input is being edited; the forwarder adds the widget
    // name. Its change and reset signals end in the same slot, so rejecting the dialog also writes
    // through set_input().
    ForwardColorChangedSignal* forward_signal = new ForwardColorChangedSignal(dialog, widget_name, initial_color);
    connect(dialog, &QColorDialog::currentColorChanged, forward_signal, &ForwardColorChangedSignal::slot_color_changed);
    connect(forward_signal, &ForwardColorChangedSignal::signal_color_changed, this, &DisneyMaterialLayerUI::slot_color_changed);
    connect(dialog, &QColorDialog::rejected, forward_signal, &ForwardColorChangedSignal::slot_color_reset);
    connect(forward_signal, &ForwardColorChangedSignal::signal_color_reset, this, &DisneyMaterialLayerUI::slot_color_changed);

    // Blocks until the dialog closes, but colour changes are delivered meanwhile, so the material
    // is updated while the user is still picking.
    dialog->exec();
}

void DisneyMaterialLayerUI::slot_color_changed(const QString& widget_name, const QColor& color)
{
    set_input(widget_name, ColorExpressionProxy::qcolor_to_expression(color));
}

void DisneyMaterialLayerUI::slot_open_file_picker(const QString& widget_name)
{
    const QString filepath =
        get_open_filename(
            m_content_widget,
            "Pick Texture File...",
            get_oiio_image_files_filter(),
            m_settings,
            "ui.file_dialog.oiio_textures");
    // Without a chosen file the input keeps its value.
    if (filepath.isEmpty())
        return;

    // With the root /proj and the search path "textures", picking /proj/textures/wood.png stores
    // only wood.png in the expression.
    const QString path = make_search_path_relative(m_project.search_paths(), QDir::toNativeSeparators(filepath));
    set_input(widget_name, make_texture_expression(path));
}

void DisneyMaterialLayerUI::slot_open_expression_editor(const QString& widget_name)
{
    IInputWidgetProxy* proxy = m_widget_proxies.get(widget_name.toStdString());
    if (proxy == nullptr)
        return;

    // The window is not waited for: it starts from the current text, and its result arrives later
    // through slot_expression_changed(). The input name travels with it, so the proxy is looked up
    // afresh at that time.
    ExpressionEditorWindow* window =
        new ExpressionEditorWindow(m_project, m_settings, widget_name, proxy->get(), m_content_widget);
    connect(window, &ExpressionEditorWindow::signal_expression_applied, this, &DisneyMaterialLayerUI::slot_expression_changed);

    window->show();
    window->activateWindow();
}

void DisneyMaterialLayerUI::slot_expression_changed(const QString& widget_name, const QString& expression)
{
    set_input(widget_name, expression.toUtf8().toStdString());
}

void DisneyMaterialLayerUI::create_layer_ui()
{
    QVBoxLayout* layout = new QVBoxLayout(this);

    QWidget* header = new QWidget(this);
    QHBoxLayout* header_layout = new QHBoxLayout(header);
    header_layout->setSpacing(0);
    header_layout->setContentsMargins(0, 0, 0, 0);

    m_fold_button = create_tool_button(header, m_fold_icon, "-");
    connect(m_fold_button, &QToolButton::clicked, this, &DisneyMaterialLayerUI::slot_fold_unfold_layer);
    header_layout->addWidget(m_fold_button);

    // Takes the free width, which pushes the buttons after it to the right edge. Its form layout
    // stays empty while the layer is unfolded and holds the name row while it is folded.
    m_spacer = new QWidget(header);
    m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spacer_layout = new QFormLayout(m_spacer);
    m_spacer_layout->setSpacing(7);
    header_layout->addWidget(m_spacer);

    QToolButton* up_button = create_tool_button(header, load_resource_icon(":widgets/layer_move_up.png"), "Up");
    up_button->setToolTip("Move Layer Up");
    connect(up_button, &QToolButton::clicked, this, &DisneyMaterialLayerUI::slot_move_layer_up);
    header_layout->addWidget(up_button);

    QToolButton* down_button = create_tool_button(header, load_resource_icon(":widgets/layer_move_down.png"), "Down");
    down_button->setToolTip("Move Layer Down");
    connect(down_button, &QToolButton::clicked, this, &DisneyMaterialLayerUI::slot_move_layer_down);
    header_layout->addWidget(down_button);

    QToolButton* remove_button = create_tool_button(header, load_resource_icon(":/widgets/layer_remove.png"), "Remove");
    remove_button->setToolTip("Remove Layer");
    connect(remove_button, &QToolButton::clicked, this, &DisneyMaterialLayerUI::slot_delete_layer);
    header_layout->addWidget(remove_button);

    layout->addWidget(header);

    // All input rows live in this one widget, so folding has a single widget to hide.
    m_content_widget = new QWidget(this);
    m_content_layout = new QFormLayout(m_content_widget);
    m_content_layout->setLabelAlignment(Qt::AlignRight);
    m_content_layout->setSpacing(10);
    m_content_layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addWidget(m_content_widget);
}

void DisneyMaterialLayerUI::create_input_widgets(const Dictionary& values)
{
    for (std::size_t i = 0; i < m_input_metadata.size(); ++i)
    {
        // A copy, because "value" is added to it below; fold() later reads the labels from the
        // unchanged metadata.
        Dictionary metadata = m_input_metadata[i];
        const std::string name = metadata.strings().get("name");
        const std::string type = metadata.strings().get("type");

        // A stored value wins over the default, even when it is empty. With a default of "0.5", a
        // layer without the entry shows 0.5, and an input with neither starts empty.
        const std::string value =
            values.strings().exist(name) ? values.strings().get(name) :
            metadata.strings().exist("default") ? metadata.strings().get("default") :
            "";
        metadata.strings().insert("value", value);

        // Inputs of a type other than "colormap" and "text" are skipped: they get no row and no
        // proxy, and so no entry from the proxies in get_values().
        std::unique_ptr<IInputWidgetProxy> proxy;

        if (type == "colormap")
        {
            // A colour map that accepts colour entities gets a colour button; otherwise it is
            // treated as a scalar and gets a slider.
            proxy =
                metadata.dictionaries().exist("entity_types") &&
                metadata.dictionary("entity_types").strings().exist("color")
                    ? create_color_input_widgets(metadata)
                    : create_colormap_input_widgets(metadata);
        }
        else if (type == "text")
            proxy = create_text_input_widgets(metadata);
        else continue;

        // Connected after the initial value was set, so filling the form raises no signal_apply().
        // It must also precede the next line, which moves the proxy away and leaves this pointer
        // null.
        connect(proxy.get(), &IInputWidgetProxy::signal_changed, this, &DisneyMaterialLayerUI::signal_apply);
        m_widget_proxies.insert(name, std::move(proxy));
    }
}

std::unique_ptr<IInputWidgetProxy> DisneyMaterialLayerUI::create_color_input_widgets(const Dictionary& metadata)
{
    const std::string name = metadata.strings().get("name");

    QLineEdit* line_edit = new QLineEdit(m_content_widget);
    line_edit->setObjectName(QString::fromUtf8(name.c_str()));

    QToolButton* picker_button = new QToolButton(m_content_widget);
    picker_button->setObjectName("color_picker");
    // The name is captured by value because the local string is gone by the time the button is
    // clicked.
    connect(picker_button, &QToolButton::clicked, this, [this, name]()
    {
        slot_open_color_picker(QString::fromUtf8(name.c_str()));
    });

    QHBoxLayout* layout = new QHBoxLayout();
    layout->setSpacing(6);
    layout->addWidget(line_edit);
    layout->addWidget(picker_button);
    layout->addWidget(create_texture_button(name));
    layout->addWidget(create_expression_button(name));
    m_content_layout->addRow(create_label(metadata), layout);

    // The proxy is given the button as well as the text field, since both represent the same
    // colour.
    std::unique_ptr<IInputWidgetProxy> proxy(new ColorExpressionProxy(line_edit, picker_button));
    proxy->set(metadata.strings().get("value"));
    return proxy;
}

std::unique_ptr<IInputWidgetProxy> DisneyMaterialLayerUI::create_colormap_input_widgets(const Dictionary& metadata)
{
    const std::string name = metadata.strings().get("name");

    QLineEdit* line_edit = new QLineEdit(m_content_widget);
    line_edit->setObjectName(QString::fromUtf8(name.c_str()));
    line_edit->setMaximumWidth(120);

    DoubleSlider* slider = new DoubleSlider(Qt::Horizontal, m_content_widget);
    slider->setRange(0.0, 1.0);
    slider->setPageStep(0.1);
    slider->setMinimumWidth(60);
    new MouseWheelFocusEventFilter(slider);

    // The field is filled first, so that the adaptor is built on a line edit that already holds
    // the value.
    std::unique_ptr<IInputWidgetProxy> proxy(new LineEditProxy(line_edit));
    proxy->set(metadata.strings().get("value"));

    LineEditDoubleSliderAdaptor* adaptor = new LineEditDoubleSliderAdaptor(line_edit, slider);

    // The adaptor rewrites a finished text that is no number to 0; here such a text is
    // an expression or a texture lookup, kept as typed.
    disconnect(line_edit, &QLineEdit::editingFinished, adaptor, &LineEditDoubleSliderAdaptor::slot_apply_line_edit_value);
    // A finished "0.3" is handed on to the adaptor, while texture("wood.png", $u, $v) stays as it
    // is. With the adaptor as context object, the connection ends when the adaptor is destroyed.
    connect(line_edit, &QLineEdit::editingFinished, adaptor, [line_edit, adaptor]()
    {
        if (is_number(line_edit->text()))
            adaptor->slot_apply_line_edit_value();
    });

    // Slider moves are announced directly rather than through the proxy. The connection is made
    // after the adaptor is built, so nothing the slider does during set-up counts as an edit.
    connect(slider, static_cast<void (QSlider::*)(int)>(&QSlider::valueChanged), this, &DisneyMaterialLayerUI::signal_apply);

    QHBoxLayout* layout = new QHBoxLayout();
    layout->setSpacing(6);
    layout->addWidget(line_edit);
    layout->addWidget(slider);
    layout->addWidget(create_texture_button(name));
    layout->addWidget(create_expression_button(name));
    m_content_layout->addRow(create_label(metadata), layout);

    return proxy;
}

std::unique_ptr<IInputWidgetProxy> DisneyMaterialLayerUI::create_text_input_widgets(const Dictionary& metadata)
{
    const std::string name = metadata.strings().get("name");

    QLineEdit* line_edit = new QLineEdit(m_content_widget);
    line_edit->setObjectName(QString::fromUtf8(name.c_str()));
    m_content_layout->addRow(create_label(metadata), line_edit);

    std::unique_ptr<IInputWidgetProxy> proxy(new LineEditProxy(line_edit));
    proxy->set(metadata.strings().get("value"));

    if (metadata.strings().exist("focus") && from_string<bool>(metadata.strings().get("focus")))
    {
        // Selecting the whole text lets the first key typed replace the suggested value.
        line_edit->selectAll();
        line_edit->setFocus();
    }

    return proxy;
}

void DisneyMaterialLayerUI::fold()
{
    m_content_widget->hide();

    IInputWidgetProxy* name_proxy = m_widget_proxies.get("layer_name");

    // A fresh field is made for each fold and taken away again by unfold(); the original stays in
    // the hidden content widget.
    QLineEdit* name_edit = new QLineEdit(m_spacer);
    name_edit->setObjectName("folded_layer_name");
    if (name_proxy != nullptr)
    {
        // Set before the connection below, so that showing the name does not write it back to the
        // proxy.
        name_edit->setText(QString::fromUtf8(name_proxy->get().c_str()));
        // Each keystroke is copied to the hidden field, so get_values() and the search for unique
        // names see the new name even while the layer is folded.
        connect(name_edit, &QLineEdit::textChanged, name_proxy, &IInputWidgetProxy::slot_set);
    }

    // Looked up in the metadata by input name; the row gets an empty label if there is no such
    // entry.
    QString label;
    for (std::size_t i = 0; i < m_input_metadata.size(); ++i)
    {
        if (std::string(m_input_metadata[i].strings().get("name")) == "layer_name")
            label = QString::fromUtf8(m_input_metadata[i].strings().get("label")) + ":";
    }

    m_spacer_layout->addRow(label, name_edit);

    // The button shows the action it offers next, not the current state: the unfold icon or "+"
    // while folded.
    m_fold_button->setIcon(m_unfold_icon);
    m_fold_button->setText("+");
}

void DisneyMaterialLayerUI::unfold()
{
    m_content_widget->show();
    // Without this, the next fold() would add a second name row below the old one. No text needs
    // to be copied back, as the proxy already has it.
    clear_layout(m_spacer_layout);

    m_fold_button->setIcon(m_fold_icon);
    m_fold_button->setText("-");
}

QToolButton* DisneyMaterialLayerUI::create_texture_button(const std::string& name)
{
    QToolButton* button = new QToolButton(m_content_widget);
    button->setIcon(load_icons("disney_texture"));
    button->setText("Tex...");
    button->setAutoRaise(true);
    button->setToolTip("Bind Texture...");
    // The name arrives by reference, so the lambda keeps its own copy; a captured reference would
    // dangle once this method has returned.
    connect(button, &QToolButton::clicked, this, [this, name]()
    {
        slot_open_file_picker(QString::fromUtf8(name.c_str()));
    });
    return button;
}

QToolButton* DisneyMaterialLayerUI::create_expression_button(const std::string& name)
{
    QToolButton* button = new QToolButton(m_content_widget);
    button->setIcon(load_icons("disney_expression"));
    button->setText("Expr...");
    button->setAutoRaise(true);
    button->setToolTip("Bind Expression...");
    // Copies the name for the same reason as the texture button. Both buttons act on the proxy of
    // their row, so binding an expression replaces a bound texture and vice versa.
    connect(button, &QToolButton::clicked, this, [this, name]()
    {
        slot_open_expression_editor(QString::fromUtf8(name.c_str()));
    });
    return button;
}

// The common path for values that come from a dialog or window instead of typing. An unknown name
// is ignored.
void DisneyMaterialLayerUI::set_input(const QString& widget_name, const std::string& value)
{
    IInputWidgetProxy* proxy = m_widget_proxies.get(widget_name.toStdString());
    if (proxy == nullptr)
        return;

    proxy->set(value);
    // Raised after the value is set, so that a listener reading get_values() gets the new value.
    proxy->emit_signal_changed();
}

}   // namespace studio
}   // namespace lanterrow
