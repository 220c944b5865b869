#pragma once

#include <string>

class QTextEdit;
class QWidget;
class ExprBrowser;
class ExprControlCollection;
class ExprEditor;

namespace lanterrow {
namespace studio {

//
// KSeExpr's editor widgets behind the few calls the expression editor window makes:
// a control panel, an expression editor bound to it, and a browser of example
// expressions that loads the chosen example into the editor. The widgets are made
// with the parents given and belong to them; this object only points at them and must
// not be used once they are gone. GUI thread only.
//

class SeExprWidgets
{
  public:
    // The panel has no parent until it is put into a scroll area.
    SeExprWidgets(QWidget* editor_parent, QWidget* browser_parent);

    QWidget* control_panel() const;
    QWidget* editor() const;
    QWidget* browser() const;

    // The editor's inner text field.
    QTextEdit* text_edit() const;

    // With apply set, the editor also rebuilds its controls from the text.
    void set_expression(const std::string& expression, const bool apply);
    std::string get_expression() const;

    // Adds a directory of ".se" files to the browser under a title and relists it.
    void add_examples_directory(const std::string& title, const std::string& path);

  private:
    ExprControlCollection*  m_controls;
    ExprEditor*             m_editor;
    ExprBrowser*            m_browser;
};

}   // namespace studio
}   // namespace lanterrow
