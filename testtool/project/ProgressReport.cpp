/*
 * Turns the stages of a long operation into sendData messages of the project, one role per kind of
 * change. The constructor sends ShowProgress and the destructor calls finish(), so the display is
 * hidden during stack unwinding too.
 */
#include "testtool/project/ProgressReport.h"

#include "testtool/project/Project.h"

namespace tirsel::project {

using tirsel::util::SignalManager;

ProgressReport::ProgressReport(Project& project) : m_project(project)
{
    emit m_project.sendData(SignalManager::ShowProgress);
}

ProgressReport::~ProgressReport()
{
    finish();
}

void ProgressReport::step(int percent, const QString& text)
{
    emit m_project.sendData(SignalManager::SetProgress, percent);
    emit m_project.sendData(SignalManager::SetText, text);
}

// The percent is added to what the bar already shows, and it is a double so that small shares keep
// their fraction: four records sharing 85 percent advance by 21.25 each.
void ProgressReport::advance(double percent, const QString& text)
{
    emit m_project.sendData(SignalManager::AddProgress, percent);
    emit m_project.sendData(SignalManager::SetText, text);
}

void ProgressReport::text(const QString& text)
{
    emit m_project.sendData(SignalManager::SetText, text);
}

void ProgressReport::finish()
{
    // The flag lets HideProgress go out once: after an explicit finish() the destructor sends
    // nothing more.
    if (!m_done) {
        m_done = true;
        emit m_project.sendData(SignalManager::HideProgress);
    }
}

} // namespace tirsel::project
