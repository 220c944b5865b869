#pragma once

#include "studio/utility/dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace studiotestutils {

//
// The dialog seam of the tests: records every request and answers from queues set by
// the test; an empty queue answers Cancel (or no file). Installed for its lifetime.
//

class TestDialogs
  : public lanterrow::studio::IDialogs
{
  public:
    QVector<lanterrow::studio::MessageBoxRequest>   m_message_boxes;
    QVector<lanterrow::studio::FileDialogRequest>   m_file_dialogs;
    QVector<QMessageBox::StandardButton>            m_button_answers;
    QVector<QStringList>                            m_file_answers;
    QString                                         m_filter_answer;

    TestDialogs()
    {
        lanterrow::studio::set_dialogs(this);
    }

    ~TestDialogs() override
    {
        lanterrow::studio::set_dialogs(nullptr);
    }

    QMessageBox::StandardButton message_box(const lanterrow::studio::MessageBoxRequest& request) override
    {
        m_message_boxes.push_back(request);
        return m_button_answers.isEmpty() ? QMessageBox::Cancel : m_button_answers.takeFirst();
    }

    QStringList file_dialog(const lanterrow::studio::FileDialogRequest& request, QString& selected_filter) override
    {
        m_file_dialogs.push_back(request);
        if (!m_filter_answer.isEmpty())
            selected_filter = m_filter_answer;
        return m_file_answers.isEmpty() ? QStringList() : m_file_answers.takeFirst();
    }

    QStringList message_box_titles() const
    {
        QStringList titles;
        for (const lanterrow::studio::MessageBoxRequest& request : m_message_boxes)
            titles << request.m_title;
        return titles;
    }
};

// Serves the event loop until the condition holds or the time runs out; returns the
// condition.
inline bool wait_until(const std::function<bool()>& condition, const int timeout_ms = 60000)
{
    QElapsedTimer timer;
    timer.start();

    while (!condition())
    {
        if (timer.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    return true;
}

// "unit tests/outputs/studio" below the tests root, the working directory of the tests.
inline QString output_path(const QString& filename)
{
    return QString("unit tests/outputs/studio/") + filename;
}

}   // namespace studiotestutils
