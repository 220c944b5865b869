#include "studio/meta/tests/studiotestutils.h"

#include "studio/mainwindow/project/itembase.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

namespace studiotestutils {

lanterrow::studio::ItemBase* find_item(const QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* current = tree->topLevelItem(0);
    if (current == nullptr || current->text(0) != path.first())
        return nullptr;

    for (int i = 1; i < path.size() && current != nullptr; ++i)
    {
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; c < current->childCount() && next == nullptr; ++c)
        {
            if (current->child(c)->text(0) == path[i])
                next = current->child(c);
        }
        current = next;
    }

    return static_cast<lanterrow::studio::ItemBase*>(current);
}

QStringList child_titles(const QTreeWidgetItem* item)
{
    QStringList titles;
    for (int i = 0; i < item->childCount(); ++i)
        titles << item->child(i)->text(0);
    return titles;
}

QStringList menu_entries(const QMenu* menu)
{
    QStringList entries;
    for (QAction* action : menu->actions())
    {
        if (!action->isSeparator())
            entries << action->text();
    }
    return entries;
}

void trigger(QMenu* menu, const QStringList& path)
{
    for (QAction* action : menu->actions())
    {
        if (action->text() != path.first())
            continue;
        if (path.size() == 1)
            action->trigger();
        else trigger(action->menu(), path.mid(1));
        return;
    }
    QFAIL(qPrintable("no menu entry " + path.first()));
}

void trigger(const lanterrow::studio::ItemBase* item, const QStringList& path)
{
    std::unique_ptr<QMenu> menu(item->get_single_item_context_menu());
    trigger(menu.get(), path);
}

void trigger(const lanterrow::studio::ItemBase* item, const char* text)
{
    trigger(item, QStringList(QString(text)));
}

}   // namespace studiotestutils
