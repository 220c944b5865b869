/*
 * Creates KSeExpr's control panel, editor and example browser, connects them to one another, and
 * converts expression text between std::string and QString as UTF-8.
 */
#include "seexprwidgets.h"

#include <KSeExprUI/ExprBrowser.h>
#include <KSeExprUI/ExprControlCollection.h>
#include <KSeExprUI/ExprEditor.h>
#include <KSeExprUI/ExprTextEdit.h>

#include <QString>
#include <QTextEdit>

namespace lanterrow {
namespace studio {

SeExprWidgets::SeExprWidgets(QWidget* editor_parent, QWidget* browser_parent)
  : m_controls(new ExprControlCollection(nullptr, true))
  , m_editor(new ExprEditor(editor_parent))
  , m_browser(nullptr)
{
    // The editor gets its panel before the browser is given the editor, so the browser starts with
    // an editor that is already bound.
    m_editor->setControlCollectionWidget(m_controls);
    m_browser = new ExprBrowser(browser_parent, m_editor);
}

QWidget* SeExprWidgets::control_panel() const
{
    return m_controls;
}

QWidget* SeExprWidgets::editor() const
{
    return m_editor;
}

QWidget* SeExprWidgets::browser() const
{
    return m_browser;
}

QTextEdit* SeExprWidgets::text_edit() const
{
    return m_editor->exprTe;
}

void SeExprWidgets::set_expression(const std::string& expression, const bool apply)
{
    // The text is passed as a C string, so it ends at the first null character.
    m_editor->setExpr(QString::fromUtf8(expression.c_str()), apply);
}

std::string SeExprWidgets::get_expression() const
{
    return m_editor->getExpr().toUtf8().toStdString();
}

void SeExprWidgets::add_examples_directory(const std::string& title, const std::string& path)
{
    m_browser->addPath(title, path);
    m_browser->update();
}

}   // namespace studio
}   // namespace lanterrow
