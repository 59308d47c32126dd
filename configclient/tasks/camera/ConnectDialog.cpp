#include "configclient/tasks/camera/ConnectDialog.h"

#include "client/gui/Prompter.h"

namespace dolvane::tasks::camera {

ConnectDialog::ConnectDialog(CameraSettings* settings, quorva::com::client::Client& client,
                             QWidget* parent)
    : QProgressDialog(QString(), "Cancel", 0, 1000, parent), m_thread(settings, client)
{
    setModal(true);
    setMinimumDuration(0);
    connect(&m_thread, &ConnectThread::progress, this, &ConnectDialog::connectThreadProgress);
    connect(&m_thread, &ConnectThread::done, this, &ConnectDialog::connectThreadDone);
    m_thread.start(QThread::InheritPriority);
}

ConnectDialog::~ConnectDialog()
{
    m_thread.wait();
}

void ConnectDialog::connectThreadProgress(float value, const QString& text)
{
    setLabelText(text);
    setValue(static_cast<int>(value * 1000.0f));
}

void ConnectDialog::connectThreadDone(bool error, const QString& message)
{
    if (error) {
        quorva::gui::prompter().critical(nullptr, tr("Error"), message);
    }
    cancel();
}

} // namespace dolvane::tasks::camera
