/*
 * Carries out an update check step by step: build the connection parameters from the settings,
 * connect, query the version, post the outcome, disconnect and count a failure. Outcomes and
 * closed connections travel to the attached Server as posted events, while the connection signals
 * are emitted directly on the checking thread. Two locks divide the work: m_checkMutex keeps
 * checks from overlapping, and m_targetMutex guards the receiver, which may be detached in the
 * middle of a check.
 */
#include "configclient/update/Checker.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QUrl>

#include <exception>
#include <utility>

#include "configclient/SettingsKeys.h"
#include "configclient/update/Server.h"
#include "platform/kelm_qt/StringCipher.h"
#include "vision/logging/Logging.h"

namespace kelm::update::qt {

namespace {

using UpdateSettings = dolvane::SettingsKeys::UpdateServer;
using ProxySettings = dolvane::SettingsKeys::ProxyServer;

// Checker is no QObject and has no tr() of its own, so its texts are looked up in the Server's
// context.
QString translated(const char* text)
{
    return QCoreApplication::translate("kelm::update::qt::Server", text);
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

Checker::Checker() : m_updateClient(std::make_unique<kelm::update::client::Update>())
{
    // The callback may use this without a guard: members are destroyed in reverse order, so the
    // client goes before the mutex and the target that post() needs.
    m_updateClient->setConnectionClosedCb([this] { onConnectionClosed(); });
    m_autocheck = UpdateSettings::autocheck.value();
    m_autocheckErrorCount = UpdateSettings::autocheckErrorCount.value();
    m_autocheckErrorCountEnabled = UpdateSettings::autocheckErrorCountEnabled.value();
}

Checker::~Checker() = default;

void Checker::attach(Server* server)
{
    QMutexLocker lock(&m_targetMutex);
    m_target = server;
}

void Checker::detach()
{
    QMutexLocker lock(&m_targetMutex);
    m_target = nullptr;
}

void Checker::post(QEvent* event)
{
    // postEvent() takes ownership of the event; without a receiver the unique_ptr deletes it
    // instead, so callers can post and forget.
    std::unique_ptr<QEvent> owned(event);
    QMutexLocker lock(&m_targetMutex);
    if (m_target != nullptr) {
        QCoreApplication::postEvent(m_target, owned.release());
    }
}

void Checker::emitSignal(const std::function<void(Server&)>& emitter)
{
    // The emitter runs with the mutex held, and QMutex is not recursive. A slot connected directly
    // must therefore not call attach(), detach() or anything that posts through this Checker.
    QMutexLocker lock(&m_targetMutex);
    if (m_target != nullptr) {
        emitter(*m_target);
    }
}

void Checker::onConnectionClosed()
{
    post(new Server::DisconnectEvent);
}

void Checker::check(const QString& productId)
{
    std::lock_guard<std::mutex> serial(m_checkMutex);
    bool failed = false;
    if (connectToUpdateServer(QString(), QString())) {
        int major = 0;
        int minor = 0;
        int patch = 0;
        int build = 0;
        QString link;
        QString password;
        QString changes;
        if (queryVersionInfo(productId, major, minor, patch, build, link, password, changes)) {
            // The stored count is one of consecutive failures: after 2 failures a success writes
            // 0, and the next failure writes 1.
            UpdateSettings::autocheckErrorCount.setValue(0u);
            post(new Server::UpdateCheckFinishedEvent(major, minor, patch, build, link, password,
                                                      changes));
        } else {
            failed = true;
            // The text is built before disconnect() and from the status that queryVersionInfo()
            // has just left in m_lastStatus.
            post(new Server::UpdateCheckFailedEvent(
                translated("Error message from the update server") + QStringLiteral(": ") +
                lastErrorText()));
        }
    } else {
        failed = true;
        post(new Server::UpdateCheckFailedEvent(translated("No connection to the update server.")));
    }
    // Runs after a failed connect too. A close reported from inside this call is posted behind the
    // outcome, so the receiver sees the outcome first.
    m_updateClient->disconnect();
    // m_autocheck was read once in the constructor, so a later change of the setting does not
    // affect this object. The count itself is read afresh: a stored 2 becomes 3 in both places.
    if (failed && m_autocheck) {
        const unsigned int count = UpdateSettings::autocheckErrorCount.value() + 1;
        m_autocheckErrorCount.store(count);
        UpdateSettings::autocheckErrorCount.setValue(count);
    }
}

bool Checker::connectToUpdateServer(const QString& user, const QString& password)
{
    // The parameters are a member reused by each attempt, so every field set below must also be
    // cleared when it does not apply, or values from an earlier attempt would remain. No lock is
    // taken here because check() already holds m_checkMutex; a direct caller must keep this apart
    // from a running check.
    kelm::update::client::ConnectionParameters& p = m_connectionParameters;
    const QString address = UpdateSettings::address.value();
    const int port = UpdateSettings::port.value();
    const bool ssl = UpdateSettings::ssl.value();
    // Needed only to decipher the stored proxy password. It uses the user name from the settings,
    // not the user argument.
    const QByteArray key =
        UpdateSettings::keyPiece.value().toUtf8() + UpdateSettings::username.value().toUtf8();

    const QString text = address + QStringLiteral(":") + QString::number(port);
    const QString url = (ssl ? QStringLiteral("https://") : QStringLiteral("http://")) + text;
    // Checked with its scheme: Qt 6 reads a bare "192.168.0.5:8080" as a scheme and refuses
    // it, which would send every numeric address to the fallback.
    if (!address.isEmpty() && QUrl(url).isValid()) {
        p.endpoint = url.toStdString();
    } else {
        p.endpoint = "127.0.0.1:80";
    }
    if (!user.isEmpty()) {
        p.userName = user.toUtf8().toStdString();
        p.password = password.toUtf8().toStdString();
    } else {
        p.userName.clear();
        p.password.clear();
    }
    p.proxyHost.clear();
    p.proxyPort = 0;
    p.proxyUserName.clear();
    p.proxyPassword.clear();

    // The system's connection settings take precedence: with them on, the proxy fields stay empty
    // even if a proxy is configured and enabled.
    p.useSystemConnectionSettings = ProxySettings::useIEConnectionSettings.value();
    if (!p.useSystemConnectionSettings && ProxySettings::enabled.value()) {
        const QString proxyAddress = ProxySettings::address.value();
        const int proxyPort = ProxySettings::port.value();
        // This URL is only a test of the proxy's host and port in place of the endpoint's; it is
        // not used to connect.
        QUrl proxyUrl(QString::fromStdString(p.endpoint));
        proxyUrl.setHost(proxyAddress);
        proxyUrl.setPort(proxyPort);
        // QUrl takes port -1 as "no port" and stays valid, so the range is tested separately. It
        // also protects the cast to 16 bits, which would turn 65537 into 1. If the test fails, the
        // proxy host stays empty.
        if (proxyUrl.isValid() && !proxyAddress.isEmpty() && proxyPort >= 0 && proxyPort <= 65535) {
            p.proxyHost = proxyAddress.toStdString();
            p.proxyPort = static_cast<std::uint16_t>(proxyPort);
            const QString proxyUser = ProxySettings::username.value();
            if (!proxyUser.isEmpty()) {
                p.proxyUserName = proxyUser.toStdString();
                try {
                    p.proxyPassword = kelm::qt::decryptString(ProxySettings::password.value(), key)
                                          .toUtf8()
                                          .toStdString();
                } catch (const std::exception&) {
                    // The text is never shown or logged, only that it could not be read.
                    quorva::logging::Logging::singleton().getLogger("Update").warning(
                        "The stored proxy password cannot be read; the proxy is used without "
                        "it.");
                }
            }
        }
    }

    if (m_updateClient->connect(p)) {
        emitSignal([](Server& server) { emit server.connectionEstablished(); });
        return true;
    }
    emitSignal([](Server& server) { emit server.connectionRefused(); });
    return false;
}

bool Checker::queryVersionInfo(const QString& productId, int& major, int& minor, int& patch,
                               int& build, QString& link, QString& password, QString& changes)
{
    // Reset first, so that a query without a connection ends in the default error text and not in
    // that of an earlier status, such as 5 for "Access denied!".
    m_lastStatus = 0;
    if (!m_updateClient->isConnected()) {
        return false;
    }
    std::string linkText;
    std::string passwordText;
    std::string changesText;
    m_lastStatus =
        m_updateClient->getVersionInfo2(productId.toUtf8().toStdString(), &major, &minor, &patch,
                                        &build, &linkText, &passwordText, &changesText);
    // On failure the three strings keep the caller's values, but the numbers were handed to the
    // client directly and should not be relied on.
    if (m_lastStatus != 0) {
        return false;
    }
    link = fromUtf8(linkText);
    password = fromUtf8(passwordText);
    changes = fromUtf8(changesText);
    return true;
}

QString Checker::lastErrorText() const
{
    switch (m_lastStatus.load()) {
    case 1:
        return translated("A database error occurred.");
    case 5:
        return translated("Access denied!");
    default:
        return translated("Unknown Error! Perhaps your connection was lost.");
    }
}

void Checker::disconnect()
{
    // Waits for a running check to end, which can take as long as its service call.
    std::lock_guard<std::mutex> serial(m_checkMutex);
    m_updateClient->disconnect();
}

} // namespace kelm::update::qt
