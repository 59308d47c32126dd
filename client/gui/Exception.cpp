/*
 * Stores the message whole and passes the base a Latin-1 copy, which loses other characters.
 */
#include "client/gui/Exception.h"

namespace quorva::gui {

Exception::Exception(const QString& message)
    : quorva::Exception(message.toLatin1().toStdString()), m_message(message)
{
}

} // namespace quorva::gui
