#include "testtool/tasks/camera/ConnectDialog.h"

#include "client/gui/Prompter.h"
#include "testtool/client/Client.h"

namespace tirsel::tasks::camera {

ConnectDialog::ConnectDialog(const tirsel::project::CameraSettings* settings,
                             tirsel::client::Client& client, QWidget* parent)
    : QProgressDialog(QString(), QStringLiteral("Cancel"), 0, 1000, parent), m_client(client),
      m_thread(settings, client)
{
    setModal(true);
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
    connect(&m_thread, &ConnectThread::progress, this, &ConnectDialog::connectThreadProgress);
    connect(&m_thread, &ConnectThread::done, this, &ConnectDialog::connectThreadDone);
    connect(this, &QProgressDialog::canceled, this, &ConnectDialog::stopAttempt);
    m_thread.start(QThread::InheritPriority);
}

ConnectDialog::~ConnectDialog()
{
    // However the dialog went (Cancel, Escape, its close button), an attempt still going is
    // given up, so the wait below is short.
    stopAttempt();
    m_thread.wait();
}

void ConnectDialog::stopAttempt()
{
    if (m_finished || m_stopped) {
        return;
    }
    m_stopped = true;
    // The client's own disconnect ends a connect in progress from this thread at once; the
    // tool client's would ask about the camera image first.
    quorva::com::client::Client& client = m_client;
    client.disconnect();
}

void ConnectDialog::connectThreadProgress(float fraction, const QString& text)
{
    setLabelText(text);
    setValue(static_cast<int>(fraction * 1000.0F));
}

void ConnectDialog::connectThreadDone(bool error, const QString& text)
{
    m_finished = true;
    if (error && !m_stopped) {
        quorva::gui::prompter().critical(this, QStringLiteral("Error"), text);
    }
    cancel();
}

} // namespace tirsel::tasks::camera
