/*
 * Lays out a tree with one heading beside a column of command buttons, above an OK/Cancel box, all
 * within the constructor; the widgets are kept in no member and can be found through their object
 * names.
 */
#include "configurationmanagerwindow.h"

#include "studio/utility/miscellaneous.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lanterrow {
namespace studio {

ConfigurationManagerWindow::ConfigurationManagerWindow(QWidget* parent)
  : WindowBase(parent, "configuration_manager_window")
{
    setObjectName("ConfigurationManagerWindow");
    setWindowTitle("Configuration Manager");
    // Makes this a window of its own even with a parent; a plain QWidget would be drawn inside the
    // parent.
    setWindowFlags(Qt::Window);
    // Set before the window is shown, because Qt ignores a change of modality while a window is
    // visible.
    setWindowModality(Qt::WindowModal);
    resize(500, 400);

    QVBoxLayout* layout = new QVBoxLayout(this);
    QHBoxLayout* top = new QHBoxLayout();
    layout->addLayout(top);

    QTreeWidget* tree = new QTreeWidget();
    tree->setObjectName("treewidget_configurations");
    tree->setHeaderLabels(QStringList("Configurations"));
    disable_osx_focus_rect(tree);
    top->addWidget(tree);

    QVBoxLayout* buttons = new QVBoxLayout();
    top->addLayout(buttons);
    const char* const button_names[][2] =
    {
        { "pushbutton_new", "&New" },
        { "pushbutton_clone", "&Clone" },
        { "pushbutton_rename", "&Rename" },
        { "pushbutton_delete", "&Delete" }
    };
    // Each pair holds the object name, then the label, whose ampersand marks the mnemonic letter.
    for (const auto& button_name : button_names)
    {
        QPushButton* button = new QPushButton(button_name[1]);
        button->setObjectName(button_name[0]);
        buttons->addWidget(button);
    }
    // The expanding spacer takes up the spare height and keeps the buttons at the top.
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QDialogButtonBox* buttonbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonbox->setObjectName("buttonbox");
    layout->addWidget(buttonbox);

    connect(buttonbox, &QDialogButtonBox::accepted, this, &QWidget::close);
    connect(buttonbox, &QDialogButtonBox::rejected, this, &QWidget::close);
    // Return and the keypad's Enter are separate keys in Qt, hence three shortcuts for two
    // actions.
    for (const QKeySequence& key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape) })
        connect(create_window_local_shortcut(this, key), &QShortcut::activated, this, &QWidget::close);

    load_settings();
}

}   // namespace studio
}   // namespace lanterrow
