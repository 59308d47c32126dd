/*
 * Drives a camera installation as a chain of worker threads whose results come back to the dialog
 * as signals. The constructor starts the identification; its values fill the rows and set the
 * found flags, and identifyThreadDone() judges them and unlocks Install if the model has a
 * configuration file. installServer() starts the second worker, and installationThreadDone()
 * either accepts the dialog or starts a ConnectThread, whose end reaches connectThreadDone(). Once
 * m_closing is set, the slots for progress and for the end of a worker leave the user interface as
 * it is, because their signals may still be queued at that time.
 */
#include "configclient/tasks/camera/InstallServerDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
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

InstallServerDialog::InstallServerDialog(CameraAccess access, quorva::com::client::Client& client,
                                         QWidget* parent)
    : QDialog(parent), m_access(access), m_client(client), m_identifyThread(access),
      m_installThread(access),
      m_progressDialog(new QProgressDialog(tr("Installing server"), QString(), 0, 1000, this)),
      m_discoveryTimer(new QTimer(this)), m_imageLabel(new QLabel(this)),
      m_statusLabel(new QLabel(tr("<b>Identifying camera... please wait.</b>"), this)),
      m_macRow(makeRow(tr("MAC ID"), "mac")), m_hwRow(makeRow(tr("Hardware ID"), "hardware")),
      m_fwRow(makeRow(tr("Firmware"), "firmware")),
      m_serialRow(makeRow(tr("Serial Nr."), "serial")), m_resultIconLabel(new QLabel(this)),
      m_resultTextLabel(new QLabel(this)),
      m_permanentCheckBox(new QCheckBox(tr("Permanent install"), this)),
      m_connectAfterCheckBox(new QCheckBox(tr("Connect after installation"), this)),
      m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                       Qt::Horizontal, this))
{
    setWindowTitle(tr("Install server on the camera"));
    setFixedSize(460, 345);
    setStyleSheet("QDialog { background-color: #fcfcfc; }");

    m_imageLabel->setPixmap(QPixmap(":/images/serverinstall.png"));
    m_statusLabel->setObjectName("statusLabel");
    m_statusLabel->setTextFormat(Qt::RichText);
    m_resultIconLabel->setObjectName("resultIconLabel");
    m_resultTextLabel->setObjectName("resultTextLabel");
    m_resultTextLabel->setWordWrap(true);
    m_resultTextLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_permanentCheckBox->setObjectName("permanentCheckBox");
    m_connectAfterCheckBox->setObjectName("connectAfterCheckBox");
    // Both options start checked but locked; identifyThreadDone() unlocks them together with
    // Install for a supported model.
    for (QCheckBox* box : {m_permanentCheckBox, m_connectAfterCheckBox}) {
        box->setChecked(true);
        box->setEnabled(false);
    }
    m_buttonBox->setObjectName("buttonBox");
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Install"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->addSpacing(10);
    row->addWidget(m_imageLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addSpacing(15);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(3, 3, 3, 3);
    row->addLayout(column);
    row->addSpacing(10);
    column->addSpacing(10);
    column->addWidget(m_statusLabel);
    column->addSpacing(5);
    auto* grid = new QGridLayout;
    int line = 0;
    for (const Row* r : {&m_macRow, &m_hwRow, &m_fwRow, &m_serialRow}) {
        grid->addWidget(r->icon, line, 0, Qt::AlignLeft);
        grid->addWidget(r->caption, line, 1, Qt::AlignLeft);
        grid->addWidget(r->value, line, 2, Qt::AlignLeft);
        ++line;
    }
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
    column->addSpacing(10);
    auto* result = new QHBoxLayout;
    result->addWidget(m_resultIconLabel, 0, Qt::AlignTop);
    result->addWidget(m_resultTextLabel);
    column->addLayout(result);
    column->addSpacing(15);
    column->addWidget(m_permanentCheckBox);
    column->addWidget(m_connectAfterCheckBox);
    column->addStretch(2);
    column->addWidget(m_buttonBox);

    m_progressDialog->setObjectName("progressDialog");
    m_progressDialog->setWindowModality(Qt::WindowModal);
    m_progressDialog->setMinimumDuration(0);
    // A new progress dialog has a timer running that would show it by itself; reset() stops that
    // timer, so the dialog stays hidden until progress() sets a value.
    m_progressDialog->reset();
    m_progressDialog->hide();

    m_discoveryTimer->setSingleShot(true);
    m_discoveryTimer->setInterval(DiscoveryTimeoutMillis);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &InstallServerDialog::installServer);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &InstallServerDialog::reject);
    // The end of the thread is signalled from the worker, so this slot is queued like the four
    // value slots below. Qt delivers queued calls to one receiver in the order they were posted,
    // so the values have been stored when identifyThreadDone() reads the flags.
    connect(&m_identifyThread, &QThread::finished, this, &InstallServerDialog::identifyThreadDone);
    connect(&m_identifyThread, &IdentifyCameraThread::infoMAC, this,
            &InstallServerDialog::onInfoMAC, Qt::QueuedConnection);
    connect(&m_identifyThread, &IdentifyCameraThread::infoHW, this, &InstallServerDialog::onInfoHW,
            Qt::QueuedConnection);
    connect(&m_identifyThread, &IdentifyCameraThread::infoFW, this, &InstallServerDialog::onInfoFW,
            Qt::QueuedConnection);
    connect(&m_identifyThread, &IdentifyCameraThread::infoSerial, this,
            &InstallServerDialog::onInfoSerial, Qt::QueuedConnection);
    connect(&m_installThread, &InstallServerThread::progress, this, &InstallServerDialog::progress,
            Qt::QueuedConnection);
    connect(&m_installThread, &QThread::finished, this,
            &InstallServerDialog::installationThreadDone);
    connect(m_discoveryTimer, &QTimer::timeout, this, &InstallServerDialog::onDiscoveryTimeout);

    // Started last, when the connections exist, so no signal of the worker can be missed.
    m_discoveryTimer->start();
    m_identifyThread.start();
}

InstallServerDialog::~InstallServerDialog()
{
    ConnectThread::end(std::move(m_connectThread));
    // Both workers are told to stop before either is waited for, so they wind down at the same
    // time.
    m_identifyThread.stop();
    m_installThread.stop();
    m_identifyThread.wait();
    m_installThread.wait();
}

// Icon and caption stay hidden until showValue() has a result; the value label is empty until
// then. The object name is built from the name, so "mac" gives "macValue".
InstallServerDialog::Row InstallServerDialog::makeRow(const QString& caption, const QString& name)
{
    Row row{new QLabel(this), new QLabel(caption, this), new QLabel(this)};
    row.icon->setPixmap(QPixmap(":/images/icons/accept.png"));
    row.icon->hide();
    row.caption->hide();
    row.value->setObjectName(name + "Value");
    row.value->setTextFormat(Qt::RichText);
    return row;
}

// The row already holds the accept icon from makeRow(), so the icon is changed just for a missing
// value.
bool InstallServerDialog::showValue(const Row& row, const QString& value)
{
    const bool found = !value.isEmpty();
    if (found) {
        row.value->setText(": " + value.toHtmlEscaped());
    } else {
        row.icon->setPixmap(QPixmap(":/images/icons/cross.png"));
        row.value->setText(QString(": <b>%1</b>").arg(tr("not found")));
    }
    row.icon->show();
    row.caption->show();
    return found;
}

void InstallServerDialog::onInfoMAC(const QString& mac)
{
    // showValue() stands left of the || so that it runs even if the flag is already set; the other
    // way round the row would not be updated. A flag once true stays true.
    m_macFound = showValue(m_macRow, mac) || m_macFound;
}

void InstallServerDialog::onInfoHW(const QString& hw)
{
    m_hwFound = showValue(m_hwRow, hw) || m_hwFound;
    if (!hw.isEmpty()) {
        m_hardware = hw;
    }
}

void InstallServerDialog::onInfoFW(const QString& fw)
{
    m_fwFound = showValue(m_fwRow, fw) || m_fwFound;
}

void InstallServerDialog::onInfoSerial(const QString& serial)
{
    m_serialFound = showValue(m_serialRow, serial) || m_serialFound;
}

// The comparison is exact and case-sensitive, so a model with extra text after it counts as
// unsupported. "TAVR-K-M4D" gives "tavr-k-m4d.cfg".
QString InstallServerDialog::configFileFor(const QString& model)
{
    for (const char* supported :
         {"TAVR-K-M4D", "TAVR-K-M4E", "TAVR-K-M5D", "TAVR-K-M6D-LX", "TAVR-K-M6E-LX"}) {
        if (model == QLatin1String(supported)) {
            return model.toLower() + ".cfg";
        }
    }
    return QString();
}

bool InstallServerDialog::connectAfterInstallation() const
{
    return m_connectAfterCheckBox->isChecked();
}

// A stopped identification sends no values and no error text, so a timeout ends in the branch of
// identifyThreadDone() where none of the flags is set.
void InstallServerDialog::onDiscoveryTimeout()
{
    // The worker ends at once; its end reaches identifyThreadDone().
    if (m_identifyThread.isRunning()) {
        m_identifyThread.stop();
    }
}

void InstallServerDialog::identifyThreadDone()
{
    m_discoveryTimer->stop();
    if (m_closing) {
        return;
    }
    // With an error no values were sent, so Install stays disabled and the box shows the worker's
    // own text.
    if (!m_identifyThread.errorText().isEmpty()) {
        m_statusLabel->setText(QString("<b>%1</b>").arg(tr("No camera found.")));
        quorva::gui::prompter().critical(this, tr("Error"), m_identifyThread.errorText());
        return;
    }
    QString model;
    // The model is the hardware ID from "TAVR" on: "Rev2 TAVR-K-M4D" gives "TAVR-K-M4D". An ID
    // without it, such as "X100", becomes ": X100", which is not empty but matches no
    // configuration file, so it is reported as an unsupported camera and not as one of unknown
    // type.
    if (m_hwFound) {
        const qsizetype at = m_hardware.indexOf("TAVR");
        model = at >= 0 ? m_hardware.mid(at) : ": " + m_hardware;
    }
    const QString configFile = configFileFor(model);
    const QString found = tr("<b>Found camera %1.</b>").arg(model.toHtmlEscaped());
    QString status;
    QString text;
    QString icon = ":/images/icons/cross_octagon.png";
    // The order of these cases matters: an empty model is dealt with before the configuration file
    // is looked at, and the full set of values before the partial one. A supported model with,
    // say, no serial number gets the milder text but can still be installed on.
    if (!m_macFound && !m_hwFound && !m_fwFound && !m_serialFound) {
        status = QString("<b>%1</b>").arg(tr("No camera found."));
        text = tr("No camera could be found, using the specified address and login/password.");
    } else if (model.isEmpty()) {
        status = QString("<b>%1</b>").arg(tr("Camera found."));
        text = tr("A camera has been found, but its type could not be gathered.");
    } else if (!configFile.isEmpty() && m_macFound && m_fwFound && m_serialFound) {
        status = found;
        text = tr("This smart camera is supported by Quorva.");
        icon = ":/images/icons/exclamation.png";
    } else if (!configFile.isEmpty()) {
        status = found;
        text = tr("Some information could not be gathered, but the smart camera seems to be "
                  "supported by Quorva.");
        icon = ":/images/icons/error.png";
    } else {
        status = found;
        text = tr("This smart camera is <b>not</b> supported by Quorva.");
    }
    m_statusLabel->setText(status);
    m_resultTextLabel->setText(text);
    m_resultIconLabel->setPixmap(QPixmap(icon));
    // Depends on the model alone; missing MAC, firmware or serial values do not block the
    // installation.
    if (!configFile.isEmpty()) {
        m_installThread.setConfigFile(configFile);
        m_permanentCheckBox->setEnabled(true);
        m_connectAfterCheckBox->setEnabled(true);
        QPushButton* install = m_buttonBox->button(QDialogButtonBox::Ok);
        install->setEnabled(true);
        install->setFocus();
    }
}

void InstallServerDialog::installServer()
{
    // The state of the Install button is part of the condition, so a call that does not come from
    // the button cannot start an installation without a configuration file.
    if (m_installThread.isRunning() || m_closing ||
        !m_buttonBox->button(QDialogButtonBox::Ok)->isEnabled()) {
        return;
    }
    // This disables Cancel as well, but Escape and the close button still lead to reject().
    enableButtons(m_buttonBox, false);
    m_installThread.setPermanent(m_permanentCheckBox->isChecked());
    m_installThread.start();
}

void InstallServerDialog::progress(float done, const QString& currentAction)
{
    if (m_closing) {
        return;
    }
    m_progressDialog->setLabelText(currentAction);
    // Maps 0 to 1 onto the bar's range of 0 to 1000, so 0.25 gives 250; 1.0 reaches the maximum,
    // at which the progress dialog resets and hides itself. As the dialog is modal, setValue() can
    // process events, so other slots, even reject(), may run before it returns; code added after
    // it must not rely on unchanged state.
    m_progressDialog->setValue(static_cast<int>(done * 1000.0f));
}

void InstallServerDialog::installationThreadDone()
{
    m_progressDialog->cancel();
    if (m_closing) {
        return;
    }
    // The worker has left run() by now, so its error text no longer changes.
    if (!m_installThread.errorText().isEmpty()) {
        // Enabling the buttons again lets the user retry with the same configuration file, which
        // the install thread keeps.
        enableButtons(m_buttonBox, true);
        quorva::gui::prompter().critical(this, tr("Error"), m_installThread.errorText());
        return;
    }
    quorva::gui::prompter().information(this, tr("Installation successful"),
                                        tr("The server has been installed on the camera."));
    if (!m_connectAfterCheckBox->isChecked()) {
        accept();
        return;
    }
    // The buttons stay disabled while the progress dialog shows the connect.
    ConnectThread::end(std::move(m_connectThread));
    m_connectThread =
        std::make_unique<ConnectThread>(m_access.address, m_client, m_access.serverPort);
    connect(m_connectThread.get(), &ConnectThread::progress, this, &InstallServerDialog::progress);
    connect(m_connectThread.get(), &ConnectThread::done, this,
            &InstallServerDialog::connectThreadDone);
    // Started after the connections above, so its first progress report is not lost.
    m_connectThread->start(QThread::InheritPriority);
}

void InstallServerDialog::connectThreadDone(bool error, const QString& errorMessage)
{
    m_progressDialog->cancel();
    if (m_closing) {
        return;
    }
    if (error) {
        // Install then repeats the whole installation and not just the connect. The finished
        // ConnectThread stays in m_connectThread until the next attempt or the closing of the
        // dialog ends it.
        enableButtons(m_buttonBox, true);
        quorva::gui::prompter().critical(this, tr("Error"), errorMessage);
        return;
    }
    accept();
}

// m_closing has to be set before the workers are stopped: their last signals may be delivered
// during or after the waits, and the slots would otherwise open message boxes for a dialog that is
// closing.
void InstallServerDialog::reject()
{
    // Both workers end their socket work at once when stopped, so these waits are short.
    m_closing = true;
    m_discoveryTimer->stop();
    ConnectThread::end(std::move(m_connectThread));
    m_identifyThread.stop();
    m_installThread.stop();
    m_identifyThread.wait();
    m_installThread.wait();
    m_progressDialog->cancel();
    QDialog::reject();
}

} // namespace dolvane::tasks::camera
