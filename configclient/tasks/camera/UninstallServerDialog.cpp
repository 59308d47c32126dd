/*
 * Runs the removal behind a confirmation box and keeps the GUI thread free while a worker does the
 * telnet work. OK leads to uninstallServer(), which starts m_thread; its progress and done signals
 * come back queued, so the slots that touch widgets run on the GUI thread. m_removing links the
 * steps: it blocks a second start and makes reject() just record the wish to close until done has
 * arrived.
 */
#include "configclient/tasks/camera/UninstallServerDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/gui/Prompter.h"

namespace dolvane::tasks::camera {

namespace {

void enableButtons(QDialogButtonBox* box, bool enabled)
{
    for (QAbstractButton* button : box->buttons()) {
        button->setEnabled(enabled);
    }
}

} // namespace

UninstallServerDialog::UninstallServerDialog(CameraAccess access, QWidget* parent)
    : QDialog(parent), m_thread(std::move(access)),
      m_progress(new QProgressDialog("Uninstalling server", QString(), 0, 1000, this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                     Qt::Horizontal, this))
{
    setWindowTitle("Remove server from the camera");
    m_progress->setObjectName("progress");
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    // A new QProgressDialog may show itself once its timer runs out; reset() stops that timer, so
    // the window stays hidden until the first setValue().
    m_progress->reset();
    m_progress->hide();
    m_buttons->setObjectName("buttons");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Uninstall Server?", this));
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &UninstallServerDialog::uninstallServer);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &UninstallServerDialog::reject);
    connect(&m_thread, &UninstallServerThread::progress, this,
            &UninstallServerDialog::uninstallThreadProgress, Qt::QueuedConnection);
    connect(&m_thread, &UninstallServerThread::done, this,
            &UninstallServerDialog::uninstallThreadDone, Qt::QueuedConnection);
}

UninstallServerDialog::~UninstallServerDialog()
{
    m_thread.stop();
    m_thread.wait();
}

void UninstallServerDialog::reject()
{
    if (m_removing) {
        m_closeWhenDone = true;
        return;
    }
    QDialog::reject();
}

void UninstallServerDialog::uninstallServer()
{
    if (m_removing) {
        return;
    }
    m_removing = true;
    // Cancel is disabled too, which leaves Escape and the window's close button as the user's ways
    // into reject().
    enableButtons(m_buttons, false);
    m_thread.start();
}

void UninstallServerDialog::uninstallThreadProgress(float done, const QString& currentAction)
{
    m_progress->setLabelText(currentAction);
    // Maps the fraction to the bar's range of 0 to 1000, so 0.6 becomes 600.
    m_progress->setValue(static_cast<int>(done * 1000.0f));
}

void UninstallServerDialog::uninstallThreadDone(bool error, const QString& errorText)
{
    m_thread.wait(); // done() is its last act; it can be started again at once
    m_removing = false;
    m_progress->cancel();
    if (error) {
        // After a failure the dialog stays open for another try, unless a close was asked for
        // meanwhile.
        enableButtons(m_buttons, true);
        quorva::gui::prompter().critical(this, "Error", errorText);
        if (m_closeWhenDone) {
            QDialog::reject();
        }
        return;
    }
    quorva::gui::prompter().information(this, "Uninstallation successful",
                                        "The server has been removed from the camera.");
    accept();
}

} // namespace dolvane::tasks::camera
