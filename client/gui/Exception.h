#pragma once

#include <QString>

#include "vision/Exception.h"

namespace quorva::gui {

// Base exception of the client programs: a user-facing QString message; what() gives its
// Latin-1 form.
class Exception : public quorva::Exception {
public:
    explicit Exception(const QString& message);

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace quorva::gui
