#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "testtool/tasks/core/TestRecord.h"

namespace tirsel::project {

// Everything a project file holds, read completely before a project takes it over.
struct ProjectContents {
    QString name;
    QString cameraName;
    QString cameraAddress;
    QString cameraLogin;
    // The "Password" element's text as stored (protected form, or plain text of older files).
    QString cameraPasswordText;
    // The whole config.xml; the client reads its configuration section from it on commit.
    std::string configText;
    std::vector<std::unique_ptr<tirsel::tasks::core::TestRecord>> records;
    // One line per part of a record that could not be read and was left empty.
    QStringList lostParts;
};

} // namespace tirsel::project
