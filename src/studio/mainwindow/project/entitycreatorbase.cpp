/*
 * Turns the exception being handled into a warning box. The header's template calls
 * report_current_exception from its catch block; that rethrows the exception to sort it by type,
 * has display_entity_creation_error show the matching text, and returns whether the exception was
 * dealt with or must travel on.
 */
#include "entitycreatorbase.h"

#include "studio/mainwindow/project/exceptioninvalidentityname.h"
#include "studio/utility/dialogs.h"

#include "renderer/modeling/entity/exceptionunknownentity.h"

#include <exception>

using namespace foundation;

namespace lanterrow {
namespace studio {

void EntityCreatorBase::display_entity_creation_error(const QString& entity_name, const QString& msg)
{
    MessageBoxRequest request;
    request.m_icon = QMessageBox::Warning;
    request.m_title = QString("Failed to Create %1").arg(entity_name);
    request.m_text = msg;
    request.m_buttons = QMessageBox::Ok;
    request.m_default_button = QMessageBox::Ok;
    request.m_minimum_width = 300;
    dialogs().message_box(request);
}

bool EntityCreatorBase::report_current_exception(const QString& entity_name)
{
    try
    {
        // Raises the current exception again, so this function may run only while a catch block is
        // active; without one, a bare throw ends in std::terminate.
        throw;
    }
    catch (const ExceptionInvalidEntityName&)
    {
        display_entity_creation_error(entity_name, "A valid name is required.");
    }
    catch (const ExceptionDictionaryKeyNotFound& e)
    {
        display_entity_creation_error(entity_name, QString("Required parameter \"%1\" missing.").arg(e.get_string()));
    }
    catch (const renderer::ExceptionUnknownEntity& e)
    {
        display_entity_creation_error(entity_name, QString("Unknown entity \"%1\".").arg(e.get_string()));
    }
    catch (const std::exception& e)
    {
        // Another failure of a factory: reported too, since it would otherwise leave a
        // Qt slot (or the rendering manager's handling of a rendering begin).
        display_entity_creation_error(entity_name, QString::fromUtf8(e.what()));
    }
    catch (...)
    {
        // Not derived from std::exception: no box is shown, and the caller rethrows it.
        return false;
    }

    return true;
}

}   // namespace studio
}   // namespace lanterrow
