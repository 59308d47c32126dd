#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "client/Client.h"
#include "configclient/tasks/Task.h"

class QAction;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks::database {

class Controller;
class TemplateDialog;
class View;

// The task "Database": the frame objects in its view (one of them selected for learning), the
// templates of the client's database as thumbnails in its controller (one of them selected for
// editing and removal) and the actions Create, Remove and Edit Template. Every change replaces
// the whole database through one undo step (ModifyDatabaseCmd). GUI thread only; the frame and
// the database are read as copies taken under the client's dataLock.
class Task : public dolvane::tasks::Task {
    Q_OBJECT

public:
    static constexpr int HelpId = 330;
    // The server holds at most this many templates.
    static constexpr std::int32_t MaxTemplates = 32;
    // The results carry a template's ID in 16 signed bits.
    static constexpr std::int32_t MaxTemplateId = 32767;

    Task(quorva::com::client::Client& client, project::ConfigurationChanges& changes);
    ~Task() override;

    View* databaseView() const;
    Controller* templateList() const;

    // ID of the frame object selected in the view; -1 none.
    std::int32_t selectedObjectId = -1;
    // Slot of the template selected in the list; -1 none.
    std::int32_t selectedTemplateIndex = -1;
    QAction* createTemplateAction = nullptr;
    QAction* removeTemplateAction = nullptr;
    QAction* editTemplateAction = nullptr;

    // Runs the template dialog modally; true when it was accepted. Tests answer it instead.
    std::function<bool(TemplateDialog&)> runDialog;

    // Forgets the template selection and disables Remove and Edit.
    void clearTemplateSelection();

    quorva::com::client::Client& client() const { return m_client; }

public slots:
    void createTemplate();
    void removeTemplate();
    void editTemplate();

private:
    // A copy of the client's database as it is now (Database is large: on the heap).
    std::unique_ptr<quorva::database::Database> databaseNow() const;
    // The step to a copy of `before` holding these templates; pushing it sends it to the server.
    void pushTemplates(const quorva::database::Database& before,
                       const std::vector<quorva::database::Template>& templates,
                       const QString& text);
    // True, after the "Database full" warning, when no template can be added to that many.
    static bool refusedAsFull(std::size_t templateCount);

    quorva::com::client::Client& m_client;
    project::ConfigurationChanges& m_changes;
};

} // namespace dolvane::tasks::database
