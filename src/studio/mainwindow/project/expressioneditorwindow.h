#pragma once

#include "studio/utility/windowbase.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QCloseEvent;
class QHBoxLayout;
class QLabel;
namespace lanterrow { namespace studio { class SeExprWidgets; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// The tool window in which the user writes the expression of one input of a Disney
// material layer, with KSeExpr's editor, control panel and examples browser, and
// loads and saves it as a ".se" script. Applying checks the expression as the layers
// do: a valid one is sent back with the input's name, an invalid one is shown with
// what the expression library reports and sent nowhere.
//
// Application modal; deletes itself when closed. The project and the settings must
// outlive it. GUI thread only.
//

class ExpressionEditorWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    ExpressionEditorWindow(
        const renderer::Project&    project,
        renderer::ParamArray&       settings,
        const QString&              widget_name,
        const std::string&          expression,
        QWidget*                    parent = nullptr);

    ~ExpressionEditorWindow() override;

    // The text in the editor.
    std::string get_expression() const;

  signals:
    void signal_expression_applied(const QString& widget_name, const QString& expression);
    void signal_editor_closed();

  public slots:
    void slot_accept();
    void slot_apply();
    void slot_cancel();
    void slot_clear_expression();
    void slot_save_script();
    void slot_load_script();
    void slot_show_examples();
    void slot_show_help();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    const renderer::Project&        m_project;
    renderer::ParamArray&           m_settings;
    const QString                   m_widget_name;
    std::unique_ptr<SeExprWidgets>  m_seexpr;
    QLabel*                         m_error;
    QHBoxLayout*                    m_buttonbox_layout;
    std::string                     m_script_filepath;
    bool                            m_show_examples;

    void apply_expression();
};

}   // namespace studio
}   // namespace lanterrow
