#include "testtool/tasks/camera/ConnectDialog.h"

#include "client/gui/Prompter.h"

namespace tirsel::tasks::camera {

ConnectDialog::ConnectDialog(const tirsel::project::CameraSettings* settings, QWidget* parent)
    : QProgressDialog(QString(), QStringLiteral("Cancel"), 0, 1000, parent), m_thread(settings)
{
    setModal(true);
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
    connect(&m_thread, &ConnectThread::progress, this, &ConnectDialog::connectThreadProgress);
    connect(&m_thread, &ConnectThread::done, this, &ConnectDialog::connectThreadDone);
    m_thread.start(QThread::InheritPriority);
}

ConnectDialog::~ConnectDialog()
{
    m_thread.wait();
}

void ConnectDialog::connectThreadProgress(float fraction, const QString& text)
{
    setLabelText(text);
    setValue(static_cast<int>(fraction * 1000.0F));
}

void ConnectDialog::connectThreadDone(bool error, const QString& text)
{
    if (error) {
        quorva::gui::prompter().critical(this, QStringLiteral("Error"), text);
    }
    cancel();
}

} // namespace tirsel::tasks::camera
