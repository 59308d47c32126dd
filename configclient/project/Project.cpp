#include "configclient/project/Project.h"

#include <QFile>
#include <QMetaObject>
#include <exception>

#include "configclient/DolvaneConfig.h"
#include "configclient/project/ProjectException.h"
#include "vision/database/Database.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

namespace dolvane::project {

using quorva::com::client::UpdateEvent;

QString Project::fileFilter()
{
    return tr("Quorva Project Files (*.quorva)");
}

Project::Project()
    : m_name(tr("New Project")), m_recorder(m_client, DolvaneConfig::singleton())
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

void Project::onEvent(const UpdateEvent& event)
{
    switch (event.kind) {
    case UpdateEvent::ConnectionChanged:
        if (m_client.state() == quorva::com::client::Client::Connected) {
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
        break;
    default:
        break;
    }
}

} // namespace dolvane::project
