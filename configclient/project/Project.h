#pragma once

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <string>

#include "client/UpdateEvent.h"
#include "client/gui/ExplicitSingleton.h"
#include "configclient/client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/recorder/FrameRecorder.h"
#include "vision/util/Listener.h"

namespace dolvane::project {

// The configuration client's document and the one place every window, task and dialog reaches
// the running program's objects through: the protocol client and the undo stack of
// configuration changes, and the frame recorder. Every undoable change goes through changes(),
// which takes the old value and pushes the step; no window builds a step itself. A project is
// stored as an XML project file "*.quorva" holding the client's four configuration sections.
//
// A project opened from or saved to its file keeps a configuration of its own. Connecting to a
// server whose configuration differs asks whether to send the project's to the camera or take
// the camera's; until the answer the project's stays at hand (the connect itself clears the undo
// history, and the answer adds no step, as opening a file adds none).
//
// Threads: load, save, newProject and setFileName run on the GUI thread. onEvent runs on the
// notifying thread; the modified flag is atomic, modifiedStatusChanged() reaches GUI receivers
// queued, and clearing the undo stack and the question after a connect are carried out on the
// GUI thread.
//
// Built by singleton() on first use; main destroys it with destroySingleton() after the main
// window. Members that need the client get it through their constructors, never through
// singleton(), which refuses to hand out the project while it is being built.
class Project : public QObject,
                public quorva::gui::ExplicitSingleton<Project>,
                private quorva::util::Listener<quorva::com::client::UpdateEvent> {
    Q_OBJECT

public:
    static constexpr int UndoLimit = 20;
    // Suffix of project files, without the dot.
    static constexpr const char* FileSuffix = "quorva";
    // Filter of the file dialogs.
    static QString fileFilter();

    ~Project() override;

    dolvane::client::Client& client() { return m_client; }
    QUndoStack& undoStack() { return m_undoStack; }
    // The undoable changes of the configuration, on the client and the undo stack above.
    ConfigurationChanges& changes() { return m_changes; }
    dolvane::recorder::FrameRecorder& recorder() { return m_recorder; }

    QString name() const { return m_name; }
    bool isModified() const { return m_modified.load(); }
    QFileInfo fileInfo() const { return m_file; }

    // Records the file that load and save use. An empty file name throws ProjectException
    // "File name is empty." and keeps the previous file.
    void setFileName(const QFileInfo& file);

    // A new project: a fresh template database in the client (sent while connected), no file,
    // the name "New project", not modified. Camera, analyzer and divider settings and the undo
    // history stay.
    void newProject();
    // Reads the recorded file into the client's copies (all four sections or none) and, while
    // connected, sends them. Throws ProjectException "File does not exist." or "Error loading
    // document: ..."; on failure the client's copies and the modified flag are unchanged.
    void load();
    // Writes the client's sections to the recorded file through a temporary file in the same
    // folder, so a failed save keeps the old file. Throws ProjectException "Error saving
    // document: ..." and then leaves the project modified.
    void save();
    // setFileName and load together; when loading fails the previous file is restored, so the
    // project is exactly as it was before.
    void open(const QFileInfo& file);

    // Cuts every connection of the project's signals to other objects (the main window does so
    // before its windows are torn down); its own modified(bool) to setModified stays.
    void cutSignalConnections();

    // The window over which the question after a connect opens.
    void setPromptParent(QWidget* parent) { m_promptParent = parent; }
    // Whether the project holds a configuration of its own (opened or saved, not replaced by a
    // server's since), which a connect does not replace without asking.
    bool hasOwnConfiguration() const { return m_hasOwnConfiguration.load(); }

    // The file's path as the local 8-bit name the file system uses.
    static std::string localPath(const QFileInfo& file);

signals:
    void modifiedStatusChanged();
    void modified(bool on);

public slots:
    // Stores the flag and emits modifiedStatusChanged(), also when it did not change.
    void setModified(bool on);

private:
    friend class quorva::gui::ExplicitSingleton<Project>;
    Project();

    void onEvent(const quorva::com::client::UpdateEvent& event) override;
    // The client's four sections as a project document.
    std::string configurationText();
    // The client's sections become the project's own configuration.
    void keepOwnConfiguration();
    // A text of configurationText() back into the client's copies (sent by no one).
    void readConfigurationText(const std::string& text);
    // After a connect's configuration has come in: the project's own configuration is sent, or
    // replaced by the server's, as the user answers when they differ. Waits for open modal
    // dialogs (the connect dialog) to close first.
    void settleConnect();
    bool askToSendProject();

    QFileInfo m_file;
    std::atomic<bool> m_modified{false};
    QString m_name;
    dolvane::client::Client m_client;
    // The client's first listener; gone before the client.
    dolvane::recorder::FrameRecorder m_recorder;
    QUndoStack m_undoStack;
    ConfigurationChanges m_changes{m_client, m_undoStack};

    std::mutex m_ownMutex;
    std::string m_ownConfiguration; // m_ownMutex
    std::atomic<bool> m_hasOwnConfiguration{false};
    // From a connect until its question is settled; the connect's own notices meanwhile.
    std::atomic<bool> m_settlingConnect{false};
    std::atomic<int> m_connectNotices{0};
    std::atomic<bool> m_modifiedBeforeConnect{false};
    QPointer<QWidget> m_promptParent;
};

} // namespace dolvane::project
