/*
 * Runs blocking FTP transfers on one libcurl handle, held by a Session that the first transfer
 * creates. Both transfer directions first reset the handle and set the common options, then add
 * their own options and run it, while libcurl calls back into the Session for sockets, data and
 * progress. A new host or login, an explicit close or a transfer that libcurl reports as failed
 * drops the Session, so the next one connects again. An abort from another thread meets the
 * running transfer only in the aborted flag and the locked socket set.
 */
#include "platform/ftp/Ftp.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ftp/FtpException.h"

namespace quorva::ftp {

namespace {

// Shared by all Ftp objects, since libcurl's global setup belongs to the process and has to come
// before the first handle.
std::once_flag g_curlInit;

} // namespace

struct Ftp::Session {
    Ftp* owner = nullptr;
    CURL* curl = nullptr;
    // libcurl writes its message here through a stored pointer, so the buffer has to live as long
    // as the handle uses it.
    char error[CURL_ERROR_SIZE] = {};

    QByteArray download;
    qint64 downloadCap = 0;
    bool tooLarge = false;
    QFile* upload = nullptr;

    explicit Session(Ftp* ftp) : owner(ftp)
    {
        std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        curl = curl_easy_init();
        if (curl == nullptr) {
            throw FtpException("Could not start the FTP client.");
        }
    }

    ~Session() { curl_easy_cleanup(curl); }

    // The handle keeps the address of this object, and a copy would clean the same handle up
    // twice.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static curl_socket_t openSocket(void* data, curlsocktype, curl_sockaddr* address)
    {
        auto* session = static_cast<Session*>(data);
        const curl_socket_t s =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (s == CURL_SOCKET_BAD) {
            return s;
        }
        Ftp* ftp = session->owner;
        // The insert and the test of the flag share the lock that abort() holds while it sets the
        // flag and walks the set. A new socket is therefore either found by abort() or sees the
        // flag here.
        std::lock_guard<std::mutex> guard(ftp->m_socketsLock);
        ftp->m_sockets.insert(s);
        if (ftp->aborted()) {
            ::shutdown(s, SHUT_RDWR);
        }
        return s;
    }

    static int closeSocket(void* data, curl_socket_t s)
    {
        auto* session = static_cast<Session*>(data);
        {
            Ftp* ftp = session->owner;
            std::lock_guard<std::mutex> guard(ftp->m_socketsLock);
            // Taken out before the close, because the system may give a closed number to another
            // file at once and abort() would then shut that one down.
            ftp->m_sockets.erase(s);
        }
        return ::close(s);
    }

    static size_t write(char* data, size_t size, size_t count, void* user)
    {
        auto* session = static_cast<Session*>(user);
        const size_t bytes = size * count;
        // Tested before appending, so the buffer never grows past the cap. With a cap of 1000 and
        // 900 bytes held, a block of 100 fits and one of 101 is refused.
        if (session->download.size() + static_cast<qint64>(bytes) > session->downloadCap) {
            session->tooLarge = true;
            return 0; // ends the transfer with a write error
        }
        session->download.append(data, static_cast<qsizetype>(bytes));
        return bytes;
    }

    static size_t read(char* buffer, size_t size, size_t count, void* user)
    {
        auto* session = static_cast<Session*>(user);
        // At the end of the file this yields 0, which tells libcurl that the upload is complete.
        const qint64 got = session->upload->read(buffer, static_cast<qint64>(size * count));
        if (got < 0) {
            return CURL_READFUNC_ABORT;
        }
        return static_cast<size_t>(got);
    }

    static int progress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                        curl_off_t upNow)
    {
        auto* session = static_cast<Session*>(user);
        // A result other than 0 makes libcurl end the transfer. libcurl also calls this while no
        // data moves, so an abort is noticed without a socket to shut down.
        if (session->owner->aborted()) {
            return 1;
        }
        if (session->upload != nullptr) {
            // The total is 0 as long as libcurl does not know it, and nothing is reported then.
            if (upTotal > 0) {
                emit session->owner->dataTransferProgress(upNow, upTotal);
            }
        } else if (downTotal > 0) {
            emit session->owner->dataTransferProgress(downNow, downTotal);
        }
        return 0;
    }
};

Ftp::Ftp() = default;

// m_session is declared before the socket set, so without the explicit reset it would be destroyed
// after it.
Ftp::~Ftp()
{
    // The session's sockets are closed through the socket set, which must still exist.
    m_session.reset();
}

void Ftp::connectToHost(const QString& host, std::uint16_t port)
{
    // QUrl serves as the validator: in strict mode a text that is no plain host, such as one with
    // a slash, leaves the URL invalid or its host empty.
    QUrl check;
    check.setHost(host, QUrl::StrictMode);
    if (host.isEmpty() || !check.isValid() || check.host().isEmpty()) {
        throw FtpException("Invalid FTP host name.");
    }
    // The encoded form turns an international name into ASCII, so the Latin-1 conversion in url()
    // loses nothing.
    m_host = check.host(QUrl::FullyEncoded);
    m_port = port;
    close();
}

void Ftp::login(const QString& user, const QString& password)
{
    m_user = user.toLatin1();
    m_password = password.toLatin1();
    close();
}

// Takes effect with the next transfer, since prepare() sets the options anew each time; an open
// session is kept.
void Ftp::setTimeouts(long connectMillis, long stallSeconds)
{
    m_connectMillis = connectMillis;
    m_stallSeconds = stallSeconds;
}

QByteArray Ftp::url(const QString& path) const
{
    // "%2F" makes libcurl start from the root instead of the login directory.
    QByteArray result = "ftp://" + m_host.toLatin1() + ":" + QByteArray::number(m_port) + "/";
    QString rest = path;
    if (rest.startsWith('/')) {
        result += "%2F";
        rest.remove(0, 1);
    }
    const QStringList parts = rest.split('/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += QUrl::toPercentEncoding(parts[i]);
    }
    return result;
}

void Ftp::prepare(const QString& path)
{
    if (m_host.isEmpty()) {
        throw FtpException("No FTP host has been set.");
    }
    // A line break would end the FTP command that carries the path and begin another.
    if (path.isEmpty() || path.contains('\r') || path.contains('\n')) {
        throw FtpException("Invalid FTP path.");
    }
    if (!m_session) {
        m_session = std::make_unique<Session>(this);
    }
    CURL* c = m_session->curl;
    // Clears the options of the previous transfer, such as the upload mode, but keeps the open
    // connection for reuse.
    curl_easy_reset(c);
    m_session->error[0] = '\0';
    m_session->download.clear();
    m_session->tooLarge = false;
    m_session->upload = nullptr;

    // libcurl copies string options, so the temporary may go. The error buffer and the callback
    // data below are kept as bare pointers into the Session.
    curl_easy_setopt(c, CURLOPT_URL, url(path).constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_session->error);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Active mode with PORT, the address taken from the control connection.
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // Without this libcurl would try EPRT before PORT.
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPRT, 0L);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, m_connectMillis);
    // In active mode the server opens the data connection, so waiting for it needs a limit of its
    // own.
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, m_connectMillis);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_stallSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, m_stallSeconds);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &Session::openSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, m_session.get());
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &Session::closeSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, m_session.get());
    // libcurl calls the progress function only when this is 0.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Session::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, m_session.get());
}

void Ftp::perform(const QString& what)
{
    if (aborted()) {
        throw FtpException((what + ": aborted.").toStdString());
    }
    const CURLcode code = curl_easy_perform(m_session->curl);
    if (code == CURLE_OK) {
        return;
    }
    QString reason;
    // The abort is tested first because shutting the sockets down also leaves an ordinary libcurl
    // error. The reason is copied out before the reset below frees the error buffer.
    if (aborted()) {
        reason = "aborted.";
    } else if (m_session->tooLarge) {
        reason = "the file is too large.";
    } else if (m_session->error[0] != '\0') {
        reason = QString::fromLatin1(m_session->error);
    } else {
        reason = QString::fromLatin1(curl_easy_strerror(code));
    }
    // A failed session is not reused: the next transfer logs in afresh.
    m_session.reset();
    throw FtpException((what + ": " + reason).toStdString());
}

QByteArray Ftp::get(const QString& path, qint64 maxBytes)
{
    prepare(path);
    CURL* c = m_session->curl;
    m_session->downloadCap = maxBytes;
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Session::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, m_session.get());
    perform("Downloading " + path + " failed");
    // Moves the data out, so the Session does not hold on to a finished download.
    return std::exchange(m_session->download, QByteArray());
}

void Ftp::put(const QString& localFile, const QString& path)
{
    const QString name = localFile.section('/', -1);
    QFile file(localFile);
    // Opened before prepare(), so an unreadable file leaves the session untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        throw FtpException(("Could not open " + name + ".").toStdString());
    }
    prepare(path);
    CURL* c = m_session->curl;
    m_session->upload = &file;
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Session::read);
    curl_easy_setopt(c, CURLOPT_READDATA, m_session.get());
    // The size also gives the progress callback its total.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    perform("Uploading " + name + " failed");
    if (m_session) {
        m_session->upload = nullptr;
    }
}

void Ftp::close()
{
    // Cleaning the handle up sends QUIT on a connection still open.
    m_session.reset();
}

// The sockets are shut down but not closed, since libcurl still owns them and closes them through
// closeSocket(). The flag is never cleared, so the object stays aborted.
void Ftp::abort()
{
    std::lock_guard<std::mutex> guard(m_socketsLock);
    m_aborted.store(true);
    for (int s : m_sockets) {
        ::shutdown(s, SHUT_RDWR);
    }
}

} // namespace quorva::ftp
