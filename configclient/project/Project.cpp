#include "configclient/project/Project.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <exception>

#include "client/gui/Prompter.h"
#include "configclient/DolvaneConfig.h"
#include "configclient/project/ProjectException.h"
#include "vision/database/Database.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

namespace dolvane::project {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

namespace {

// Kinds 4, 5, 3 and 8 follow a connect's kind 0.
constexpr int ConnectNotices = 4;
// How often the question after a connect looks whether the connect dialog has closed.
constexpr int SettleRetryMillis = 50;

} // namespace

QString Project::fileFilter()
{
    return tr("Quorva Project Files (*.quorva)");
}

Project::Project() : m_name(tr("New Project")), m_recorder(m_client, DolvaneConfig::singleton())
{
    m_undoStack.setUndoLimit(UndoLimit);
    connect(this, &Project::modified, this, &Project::setModified);
    m_client.addListener(this);
}

Project::~Project()
{
    m_client.removeListenerAndWait(this);
    // The client disconnects and joins its receive thread in its own destructor; the undo
    // commands go first since they refer to the client.
    m_undoStack.clear();
}

std::string Project::localPath(const QFileInfo& file)
{
    return QFile::encodeName(file.filePath()).toStdString();
}

void Project::cutSignalConnections()
{
    disconnect(this, nullptr, nullptr, nullptr);
    connect(this, &Project::modified, this, &Project::setModified);
}

void Project::setFileName(const QFileInfo& file)
{
    if (file.fileName().isEmpty()) {
        throw ProjectException(tr("File name is empty."));
    }
    m_file = file;
}

void Project::setModified(bool on)
{
    m_modified.store(on);
    emit modifiedStatusChanged();
}

void Project::newProject()
{
    m_hasOwnConfiguration.store(false);
    const quorva::database::Database fresh;
    m_client.setDatabase(fresh);
    m_file = QFileInfo();
    m_name = tr("New project");
    setModified(false);
}

void Project::load()
{
    if (!QFileInfo::exists(m_file.filePath())) {
        throw ProjectException(tr("File does not exist."));
    }
    try {
        quorva::io::serialization::XmlReader reader;
        reader.setStrictNumbers(true);
        reader.load(localPath(m_file));
        reader.beginElement("Quorva");
        m_client.readConfiguration(reader);
        reader.endElement();
        setModified(false);
        m_client.sendConfiguration();
    } catch (const std::exception& e) {
        throw ProjectException(tr("Error loading document: ") + QString::fromLocal8Bit(e.what()));
    }
    // While connected the server has it now; a connect still asking is answered by this.
    keepOwnConfiguration();
    m_settlingConnect.store(false);
}

void Project::save()
{
    try {
        quorva::io::serialization::XmlWriter writer;
        writer.beginElement("Quorva");
        m_client.writeConfiguration(writer);
        writer.endElement();
        writer.save(localPath(m_file));
    } catch (const std::exception& e) {
        throw ProjectException(tr("Error saving document: ") + QString::fromLocal8Bit(e.what()));
    }
    if (!m_settlingConnect.load()) {
        keepOwnConfiguration();
    }
    setModified(false);
}

void Project::open(const QFileInfo& file)
{
    const QFileInfo previous = m_file;
    setFileName(file);
    try {
        load();
    } catch (...) {
        m_file = previous;
        throw;
    }
}

std::string Project::configurationText()
{
    quorva::io::serialization::XmlWriter writer;
    writer.beginElement("Quorva");
    m_client.writeSections(writer);
    writer.endElement();
    return writer.toString();
}

void Project::keepOwnConfiguration()
{
    std::string text = configurationText();
    const std::lock_guard<std::mutex> lock(m_ownMutex);
    m_ownConfiguration = std::move(text);
    m_hasOwnConfiguration.store(true);
}

void Project::onEvent(const UpdateEvent& event)
{
    switch (event.kind) {
    case UpdateEvent::ConnectionChanged:
        if (m_client.state() == Client::Connected) {
            // The server's configuration has already replaced the client's copies; the
            // project's own is kept until the user has chosen.
            if (m_hasOwnConfiguration.load()) {
                m_modifiedBeforeConnect.store(m_modified.load());
                m_settlingConnect.store(true);
                m_connectNotices.store(ConnectNotices);
            }
            // The stack belongs to the GUI thread; a connect notifies from its own thread.
            QMetaObject::invokeMethod(
                this, [this] { m_undoStack.clear(); }, Qt::AutoConnection);
        }
        break;
    case UpdateEvent::DatabaseChanged:
    case UpdateEvent::CameraConfigChanged:
    case UpdateEvent::AnalyzerConfigChanged:
    case UpdateEvent::BreakupConfigChanged:
        setModified(true);
        if (m_connectNotices.load() > 0) {
            // The connect's own notices: the question comes after the last of them.
            if (m_connectNotices.fetch_sub(1) == 1) {
                QMetaObject::invokeMethod(this, &Project::settleConnect, Qt::QueuedConnection);
            }
        } else if (m_hasOwnConfiguration.load() && !m_settlingConnect.load() &&
                   m_client.state() != Client::Connecting) {
            // An edit, undo or redo of the project's own configuration.
            keepOwnConfiguration();
        }
        break;
    default:
        break;
    }
}

void Project::settleConnect()
{
    if (!m_settlingConnect.load()) {
        return;
    }
    if (QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(SettleRetryMillis, this, &Project::settleConnect);
        return;
    }
    std::string own;
    {
        const std::lock_guard<std::mutex> lock(m_ownMutex);
        own = m_ownConfiguration;
    }
    const std::string server = configurationText();
    try {
        if (server != own) {
            // The project's configuration shows again while the user chooses.
            readConfigurationText(own);
            // A connection lost meanwhile leaves nothing to ask: the project keeps its own.
            if (m_client.state() == Client::Connected && !askToSendProject()) {
                // The camera's configuration is the project's now, so the project is modified.
                readConfigurationText(server);
                m_hasOwnConfiguration.store(false);
                m_settlingConnect.store(false);
                return;
            }
            m_client.sendConfiguration();
        }
    } catch (const std::exception& e) {
        m_hasOwnConfiguration.store(false);
        m_settlingConnect.store(false);
        quorva::gui::prompter().critical(m_promptParent, tr("Error"),
                                         tr("Error loading document: ") +
                                             QString::fromLocal8Bit(e.what()));
        return;
    }
    m_settlingConnect.store(false);
    setModified(m_modifiedBeforeConnect.load());
}

void Project::readConfigurationText(const std::string& text)
{
    quorva::io::serialization::XmlReader reader;
    reader.parse(text);
    reader.beginElement("Quorva");
    m_client.readConfiguration(reader);
    reader.endElement();
}

bool Project::askToSendProject()
{
    return quorva::gui::prompter().question(
               m_promptParent, QStringLiteral("Override camera configuration"),
               tr("The project's configuration differs from the camera's. This will override the "
                  "current camera configuration. Do you want to continue?\n\nNo takes the "
                  "camera's configuration into the project."),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace dolvane::project
