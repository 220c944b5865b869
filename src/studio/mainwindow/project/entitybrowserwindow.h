#pragma once

#include "studio/utility/windowbase.h"

#include "foundation/utility/dictionary.h"

#include <QObject>
#include <QString>

#include <map>
#include <string>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QWidget;

namespace lanterrow {
namespace studio {

//
// Lists the entities an input may name, one page per entity type, with a filter on
// the current page. Emits the chosen entry; the receiver closes the window.
// Application-modal, deletes itself when closed. GUI thread only.
//

class EntityBrowserWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    EntityBrowserWindow(QWidget* parent, const std::string& title);

    void add_items_page(
        const std::string&                  page_name,
        const std::string&                  page_label,
        const foundation::StringDictionary& items);

  signals:
    void signal_accepted(QString page_name, QString item_value);

  public slots:
    void slot_current_tab_changed(int tab_index);
    void slot_item_selection_changed();
    void slot_item_activated(QListWidgetItem* current);
    void slot_accept();
    void slot_clear_filter();
    void slot_filter_text_changed(const QString& pattern);

  private:
    struct Page
    {
        std::string     m_page_name;
        QListWidget*    m_list_widget;
    };

    QLineEdit*              m_lineedit_filter;
    QPushButton*            m_pushbutton_clear_filter;
    QTabWidget*             m_tab_widget;
    QDialogButtonBox*       m_buttonbox;
    std::map<int, Page>     m_pages;

    const Page* current_page() const;
};

}   // namespace studio
}   // namespace lanterrow
