/*
 * Shows a modal picker with one tab of items per page and reports the choice through
 * signal_accepted. Pages are added after construction and found again by tab index, so the OK
 * button, the filter and acceptance work on the current tab only. The OK button, the Return and
 * Enter keys and the activation of an item all end in slot_item_activated(), which emits the
 * signal and leaves the window open.
 */
#include "entitybrowserwindow.h"

#include "studio/utility/miscellaneous.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegExp>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>

using namespace foundation;

namespace lanterrow {
namespace studio {

EntityBrowserWindow::EntityBrowserWindow(QWidget* parent, const std::string& title)
  : WindowBase(parent, "entity_browser_window")
{
    setWindowModality(Qt::ApplicationModal);
    resize(500, 400);

    QGridLayout* layout = new QGridLayout(this);
    layout->setObjectName("gridLayout");

    QHBoxLayout* filter_layout = new QHBoxLayout();
    QLabel* label_filter = new QLabel("Filter:", this);
    label_filter->setObjectName("label_filter");
    m_lineedit_filter = new QLineEdit(this);
    m_lineedit_filter->setObjectName("lineedit_filter");
    m_pushbutton_clear_filter = new QPushButton("Clear", this);
    m_pushbutton_clear_filter->setObjectName("pushbutton_clear_filter");
    filter_layout->addWidget(label_filter);
    filter_layout->addWidget(m_lineedit_filter);
    filter_layout->addWidget(m_pushbutton_clear_filter);
    layout->addLayout(filter_layout, 0, 0);

    m_tab_widget = new QTabWidget(this);
    m_tab_widget->setObjectName("tab_widget");
    layout->addWidget(m_tab_widget, 1, 0);

    m_buttonbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonbox->setObjectName("buttonbox");
    layout->addWidget(m_buttonbox, 2, 0);

    // Closing destroys the window, so it must be created with new, and a plain pointer to it
    // dangles after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool);
    setWindowTitle(QString::fromUtf8(title.c_str()));
    resize(400, 300);

    // There is no page yet, hence nothing to accept; slot_item_selection_changed() turns the
    // button on later.
    m_buttonbox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_pushbutton_clear_filter->setEnabled(false);

    connect(m_tab_widget, &QTabWidget::currentChanged, this, &EntityBrowserWindow::slot_current_tab_changed);
    connect(m_buttonbox, &QDialogButtonBox::accepted, this, &EntityBrowserWindow::slot_accept);
    connect(m_buttonbox, &QDialogButtonBox::rejected, this, &EntityBrowserWindow::close);
    connect(m_pushbutton_clear_filter, &QPushButton::clicked, this, &EntityBrowserWindow::slot_clear_filter);
    connect(m_lineedit_filter, &QLineEdit::textChanged, this, &EntityBrowserWindow::slot_filter_text_changed);

    // Qt has separate codes for the main Return key and the keypad's Enter, so both are bound.
    connect(create_window_local_shortcut(this, Qt::Key_Return), &QShortcut::activated, this, &EntityBrowserWindow::slot_accept);
    connect(create_window_local_shortcut(this, Qt::Key_Enter), &QShortcut::activated, this, &EntityBrowserWindow::slot_accept);
    connect(create_window_local_shortcut(this, Qt::Key_Escape), &QShortcut::activated, this, &EntityBrowserWindow::close);

    load_settings();
}

void EntityBrowserWindow::add_items_page(
    const std::string&          page_name,
    const std::string&          page_label,
    const StringDictionary&     items)
{
    // Created without a parent: addTab() below hands it over to the tab widget.
    QListWidget* list_widget = new QListWidget();
    disable_osx_focus_rect(list_widget);

    for (const auto& entry : items)
    {
        // Giving the list as parent appends the item and makes the list its owner. The key is what
        // the user sees and filters on; the value, kept under UserRole, is what gets reported.
        QListWidgetItem* item = new QListWidgetItem(QString::fromUtf8(entry.key()), list_widget);
        item->setData(Qt::UserRole, QString::fromUtf8(entry.value()));
    }

    connect(list_widget, &QListWidget::itemSelectionChanged, this, &EntityBrowserWindow::slot_item_selection_changed);
    connect(list_widget, &QListWidget::itemActivated, this, &EntityBrowserWindow::slot_item_activated);

    int tab_index;
    {
        // Adding the first tab makes it current and would emit currentChanged before m_pages has
        // an entry for it.
        const QSignalBlocker blocker(m_tab_widget);
        tab_index = m_tab_widget->addTab(list_widget, QString::fromUtf8(page_label.c_str()));
    }

    // The key is the tab's position: 0 for the first page, 1 for the second. This holds as long as
    // tabs are only appended; removing or reordering them would make the lookups find the wrong
    // page.
    m_pages[tab_index] = Page{ page_name, list_widget };
}

// With no tabs the current index is -1, which has no entry, so callers must expect null.
const EntityBrowserWindow::Page* EntityBrowserWindow::current_page() const
{
    const auto i = m_pages.find(m_tab_widget->currentIndex());
    return i == m_pages.end() ? nullptr : &i->second;
}

void EntityBrowserWindow::slot_current_tab_changed(int)
{
    slot_item_selection_changed();
}

void EntityBrowserWindow::slot_item_selection_changed()
{
    const Page* page = current_page();
    m_buttonbox->button(QDialogButtonBox::Ok)->setEnabled(
        page != nullptr && page->m_list_widget->selectedItems().size() == 1);
}

void EntityBrowserWindow::slot_item_activated(QListWidgetItem* current)
{
    const Page* page = current_page();
    if (page == nullptr || current == nullptr)
        return;

    // Receivers get the page name passed to add_items_page(), not the label shown on the tab.
    emit signal_accepted(
        QString::fromUtf8(page->m_page_name.c_str()),
        current->data(Qt::UserRole).toString());
}

void EntityBrowserWindow::slot_accept()
{
    const Page* page = current_page();
    if (page == nullptr)
        return;

    // The key shortcuts come here even while the OK button is disabled, so the single selection is
    // checked again.
    const QList<QListWidgetItem*> selected = page->m_list_widget->selectedItems();
    if (selected.size() == 1)
        slot_item_activated(selected.first());
}

void EntityBrowserWindow::slot_clear_filter()
{
    // Clearing a text that isn't empty emits textChanged, and it is that slot that shows the
    // hidden items again.
    m_lineedit_filter->clear();
    m_pushbutton_clear_filter->setEnabled(false);
}

void EntityBrowserWindow::slot_filter_text_changed(const QString& pattern)
{
    m_pushbutton_clear_filter->setEnabled(!pattern.isEmpty());

    const Page* page = current_page();
    if (page == nullptr)
        return;

    // An invalid expression matches nothing.
    const QRegExp regexp(pattern, Qt::CaseInsensitive, QRegExp::RegExp);

    for (int i = 0; i < page->m_list_widget->count(); ++i)
    {
        QListWidgetItem* item = page->m_list_widget->item(i);
        // indexIn() looks for a match anywhere in the text and returns -1 if there is none: "me"
        // keeps "Metal" (position 0) and hides "Wood". An empty pattern matches at 0, so
        // everything shows.
        item->setHidden(!regexp.isValid() || regexp.indexIn(item->text()) < 0);
    }
}

}   // namespace studio
}   // namespace lanterrow
