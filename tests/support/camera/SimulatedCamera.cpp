/*
 * Plays a device with a telnet shell and an FTP server, both working on the same in-memory maps of
 * files and folders. Two accept threads start a further thread for each connection; a telnet
 * thread logs in and passes each line to runLine, while an FTP thread handles its verbs itself.
 * Shell commands, FTP transfers and the setters used by a test meet in state guarded by m_lock, so
 * a file uploaded over FTP is at once visible to the shell. FTP connections are dropped until the
 * shell command or a setter has switched the server on. Destruction shuts the sockets down to wake
 * blocked threads, then joins them.
 */
#include "tests/support/camera/SimulatedCamera.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace quorva::test {

namespace {

// Returns a listening socket and writes its port to the argument. On failure it throws, having
// closed the socket if one was opened.
int listenOnLoopback(std::uint16_t& port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        throw std::runtime_error("socket failed");
    }
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Zero initialisation leaves the port at 0, which asks the kernel for a free one; getsockname
    // below then reads back the port chosen.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 8) != 0) {
        ::close(s);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

// Sends the whole text, going on after partial writes. A failed send is not reported: the caller
// notices a departed peer at its next readLine.
void sendAll(int s, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE could end the whole test process.
        const ssize_t n = ::send(s, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Reads one line (without its line end), skipping telnet commands; false when the peer left.
bool readLine(int s, std::string& line, bool telnet)
{
    line.clear();
    for (;;) {
        unsigned char c = 0;
        const ssize_t n = ::recv(s, &c, 1, 0);
        if (n <= 0) {
            return false;
        }
        // In telnet, byte 255 introduces a command. A doubled 255 stands for one data byte, and
        // commands 251 to 254 carry one option byte, which is read and dropped. Without this, a
        // client's option negotiation would end up in the login name.
        if (telnet && c == 255) {
            unsigned char cmd = 0;
            if (::recv(s, &cmd, 1, 0) <= 0) {
                return false;
            }
            if (cmd == 255) {
                line += static_cast<char>(c);
            } else if (cmd >= 251 && cmd <= 254) {
                unsigned char option = 0;
                if (::recv(s, &option, 1, 0) <= 0) {
                    return false;
                }
            }
            continue;
        }
        if (c == '\n') {
            return true;
        }
        // Dropping carriage returns lets lines ending in CR LF and in plain LF read the same; a
        // NUL is what telnet may send after a bare CR.
        if (c != '\r' && c != '\0') {
            line += static_cast<char>(c);
        }
    }
}

// Words and operators of a shell line: quotes are removed from words; "&&", "|", "&", ">",
// ">>", "<" and "2>&1" are operators (a "1>" counts as ">").
struct Token {
    std::string text;
    // Tells a real operator from a quoted word with the same text: echo '>' must print the sign,
    // not redirect.
    bool op = false;
};

// Scans the line once, gathering characters in word until a blank or an operator ends it. For
// example, echo 'a b'>>f becomes the words echo and "a b", the operator >> and the word f.
std::vector<Token> tokenize(const std::string& line)
{
    std::vector<Token> tokens;
    std::string word;
    // Kept apart from word being empty, so that a quoted empty string still yields a token.
    bool inWord = false;
    auto endWord = [&] {
        if (inWord) {
            tokens.push_back({word, false});
        }
        word.clear();
        inWord = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = line.find(c, i + 1);
            // A quote that is never closed takes the rest of the line. The quoted text joins the
            // current word, so a'b c'd gives the single word "ab cd".
            const std::size_t stop = end == std::string::npos ? line.size() : end;
            word += line.substr(i + 1, stop - i - 1);
            inWord = true;
            i = stop;
        } else if (c == ' ' || c == '\t') {
            endWord();
        } else if (c == '&' || c == '|' || c == '<') {
            endWord();
            if (c == '&' && i + 1 < line.size() && line[i + 1] == '&') {
                tokens.push_back({"&&", true});
                ++i;
            } else {
                tokens.push_back({std::string(1, c), true});
            }
        } else if (c == '>') {
            // The 2 has already been gathered as a word by the time > is met, so it is taken back
            // here and the four characters become one operator. Checking this before the plain >
            // case keeps the 2 from becoming an argument.
            if (inWord && word == "2" && line.compare(i, 3, ">&1") == 0) {
                word.clear();
                inWord = false;
                tokens.push_back({"2>&1", true});
                i += 2;
                continue;
            }
            if (inWord && word == "1") {
                word.clear();
                inWord = false;
            }
            endWord();
            if (i + 1 < line.size() && line[i + 1] == '>') {
                tokens.push_back({">>", true});
                ++i;
            } else {
                tokens.push_back({">", true});
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    endWord();
    return tokens;
}

// Gives "/a" for "/a/b" and "/" for "/a". The root is its own parent, so loops that climb with
// this function must stop at "/".
std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

} // namespace

SimulatedCamera::SimulatedCamera(std::string login, std::string password)
    : m_login(std::move(login)), m_password(std::move(password))
{
    // The folders are in place before a thread can look at them. Redirections, copies and uploads
    // are refused when the parent folder is not in this set.
    m_folders = {"/", Home, "/ffx", "/tmp", "/proc", "/proc/config"};
    m_telnetListen = listenOnLoopback(m_telnetPort);
    m_ftpListen = listenOnLoopback(m_ftpPort);
    // The first accept loop may take a client at once and add its thread to m_threads. Holding the
    // lock over both insertions keeps the two accept threads at positions 0 and 1, which the
    // destructor's joining order relies on.
    std::lock_guard<std::mutex> guard(m_lock);
    m_threads.emplace_back([this] { acceptLoop(m_telnetListen, true); });
    m_threads.emplace_back([this] { acceptLoop(m_ftpListen, false); });
}

// Stops in three steps: raise the flag and shut the sockets down, join the threads, then close the
// listeners. Shutdown wakes threads blocked in accept or recv, while the descriptors stay reserved
// until their users have finished.
SimulatedCamera::~SimulatedCamera()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        ::shutdown(m_telnetListen, SHUT_RDWR);
        ::shutdown(m_ftpListen, SHUT_RDWR);
        for (int s : m_sockets) {
            ::shutdown(s, SHUT_RDWR);
        }
    }
    // Connection threads are only added by the accept loops, which end first.
    for (std::size_t i = 0;; ++i) {
        std::thread t;
        {
            // The size is read afresh under the lock on each round, since an accept loop may still
            // have been adding a thread. The lock is released before the join because a finishing
            // connection needs it in untrack.
            std::lock_guard<std::mutex> guard(m_lock);
            if (i >= m_threads.size()) {
                break;
            }
            t = std::move(m_threads[i]);
        }
        t.join();
    }
    ::close(m_telnetListen);
    ::close(m_ftpListen);
}

// Registers a socket for the destructor to shut down. One that arrives after the destructor's
// sweep is shut down here instead, or its thread could block and hold up the join.
void SimulatedCamera::track(int s)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sockets.insert(s);
    if (m_stopping) {
        ::shutdown(s, SHUT_RDWR);
    }
}

// Removes and closes under one lock. If the close came outside it, the destructor could shut down
// a descriptor number that the process had already given to something else.
void SimulatedCamera::untrack(int s)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sockets.erase(s);
    ::close(s);
}

void SimulatedCamera::acceptLoop(int listenSocket, bool telnet)
{
    while (!m_stopping) {
        const int s = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) {
            // An interrupted call or a client that left early is no reason to stop listening.
            // Other errors end the loop, including the one caused by the destructor's shutdown of
            // the listener.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        track(s);
        // The flag is tested again under the lock that the destructor sets it under, so no
        // connection thread is started once stopping has begun.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping) {
            m_sockets.erase(s);
            ::close(s);
            return;
        }
        m_threads.emplace_back([this, s, telnet] {
            if (telnet) {
                serveTelnet(s);
            } else {
                serveFtp(s);
            }
            untrack(s);
        });
    }
}

// Runs one telnet session: login, password, then a prompt loop until the peer leaves. A wrong
// login ends the session without a second try; the accept loop's thread closes the socket.
void SimulatedCamera::serveTelnet(int s)
{
    std::string user;
    std::string password;
    sendAll(s, "camera login: ");
    if (!readLine(s, user, true)) {
        return;
    }
    sendAll(s, "Password: ");
    if (!readLine(s, password, true)) {
        return;
    }
    bool accepted = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        accepted = user == m_login && password == m_password;
    }
    if (!accepted) {
        sendAll(s, "\r\nLogin incorrect\r\n");
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_logins;
    }
    sendAll(s, "\r\nBusyBox built-in shell\r\n# ");
    // Each session has its own working folder, while files and folders are common to all sessions.
    std::string cwd = Home;
    std::string line;
    while (readLine(s, line, true)) {
        std::string output;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Line and time are stored under one lock, so entry n of commandTimes belongs to entry
            // n of commandLines. Both are recorded before the command runs, whether or not it
            // succeeds.
            m_lines.push_back(line);
            m_times.push_back(std::chrono::steady_clock::now());
            output = runLine(line, cwd);
        }
        // The reply goes out after the lock is released, so a slow client does not hold up the
        // other threads.
        sendAll(s, output + "# ");
    }
}

// Resolves a path purely as text, without asking whether it exists. From "/root", "../tmp/./a"
// gives the parts tmp and a, hence "/tmp/a"; a ".." at the root has no effect.
std::string SimulatedCamera::absolute(const std::string& path, const std::string& cwd) const
{
    std::string full = path.empty() || path[0] != '/' ? cwd + "/" + path : path;
    // Normalise "." and "..", and double slashes.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t slash = full.find('/', start);
        if (slash == std::string::npos) {
            slash = full.size();
        }
        const std::string part = full.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string result;
    for (const auto& part : parts) {
        result += "/" + part;
    }
    return result.empty() ? "/" : result;
}

// Caller holds m_lock.
std::string SimulatedCamera::runLine(const std::string& line, std::string& cwd)
{
    // Error messages go straight to output, while normal output is gathered in out for each
    // command. This is why a redirection captures only the latter, and why 2>&1 and & can be
    // passed over as operators without effect.
    const std::vector<Token> tokens = tokenize(line);
    std::string output;
    std::size_t i = 0;
    while (i < tokens.size()) {
        // One simple command (or the echo | cat pipeline) up to "&&".
        std::vector<std::string> words;
        std::string pipedText;
        bool piped = false;
        std::string target;
        bool append = false;
        bool toTarget = false;
        for (; i < tokens.size() && !(tokens[i].op && tokens[i].text == "&&"); ++i) {
            const Token& t = tokens[i];
            if (!t.op) {
                words.push_back(t.text);
            } else if (t.text == ">" || t.text == ">>") {
                // With several redirections in one command the last one decides both the target
                // and the mode.
                append = t.text == ">>";
                toTarget = true;
                if (i + 1 < tokens.size()) {
                    target = tokens[++i].text;
                }
            } else if (t.text == "<") {
                ++i; // input from /dev/null
            } else if (t.text == "|") {
                // echo's output becomes the next command's standard input.
                if (words.size() >= 2 && words[0] == "echo") {
                    pipedText = words.back();
                    if (words[1] != "-n") {
                        pipedText += "\n";
                    }
                }
                piped = true;
                // What follows the pipe is a new command that keeps only pipedText from the one
                // before. So in echo -n x | cat - >> f, cat runs with "-" as its argument and
                // appends "x" to f without a newline.
                words.clear();
            }
        }
        if (i < tokens.size()) {
            ++i; // "&&"
        }
        if (words.empty()) {
            continue;
        }

        std::string out;
        bool ok = true;
        const std::string& cmd = words[0];
        // A missing argument reads as an empty string, so the branches below can ask for any
        // position without a bounds check.
        auto arg = [&](std::size_t n) { return n < words.size() ? words[n] : std::string(); };
        if (cmd == "startftp") {
            // Succeeds even while FTP is disabled, so the client learns of that fault only from
            // the FTP connection itself.
            m_ftpStarted = m_ftpStarted || !m_ftpDisabled;
        } else if (cmd == "echo") {
            const bool noNewline = arg(1) == "-n";
            // Only the last word is printed, so text with spaces has to arrive quoted as one word.
            out = words.size() > (noNewline ? 2u : 1u) ? words.back() : std::string();
            if (!noNewline) {
                out += "\n";
            }
        } else if (cmd == "cat") {
            for (std::size_t n = 1; n < words.size() && ok; ++n) {
                if (words[n] == "-") {
                    out += piped ? pipedText : std::string();
                    continue;
                }
                const auto f = m_files.find(absolute(words[n], cwd));
                if (f == m_files.end()) {
                    output += "cat: can't open '" + words[n] + "': No such file or directory\r\n";
                    // Stops at the first missing file. What was read before it stays in out and
                    // still reaches a redirection target, but is not printed.
                    ok = false;
                } else {
                    out += f->second;
                }
            }
        } else if (cmd == "cd") {
            const std::string dir = absolute(arg(1).empty() ? Home : arg(1), cwd);
            if (m_folders.count(dir) != 0) {
                cwd = dir;
            } else {
                output += "sh: cd: can't cd to " + arg(1) + "\r\n";
                ok = false;
            }
        } else if (cmd == "mkdir") {
            // The last word is the folder, which skips a leading -p; parents are created with or
            // without that option.
            const std::string dir = absolute(words.back(), cwd);
            for (std::string d = dir; d != "/"; d = parentOf(d)) {
                m_folders.insert(d);
            }
        } else if (cmd == "cp" || cmd == "mv") {
            const auto f = m_files.find(absolute(arg(1), cwd));
            // The copy fault affects cp alone; mv keeps working. Both need an existing source and
            // an existing parent folder for the target.
            if (f == m_files.end() || (cmd == "cp" && m_copyFails) ||
                m_folders.count(parentOf(absolute(arg(2), cwd))) == 0) {
                output += cmd + ": can't create '" + arg(2) + "'\r\n";
                ok = false;
            } else {
                // The content is copied first because erasing the entry would invalidate f.
                // Erasing before writing also keeps the file when source and target are the same
                // path.
                const std::string content = f->second;
                if (cmd == "mv") {
                    m_files.erase(f);
                }
                m_files[absolute(arg(2), cwd)] = content;
            }
        } else if (cmd == "grep" && arg(1) == "-v") {
            const auto f = m_files.find(absolute(arg(3), cwd));
            if (f == m_files.end()) {
                output += "grep: " + arg(3) + ": No such file or directory\r\n";
                ok = false;
            } else {
                std::size_t start = 0;
                const std::string& text = f->second;
                while (start < text.size()) {
                    std::size_t end = text.find('\n', start);
                    // The end includes the newline, so kept lines are passed on unchanged and a
                    // last line without one stays so. The pattern is matched as plain text
                    // anywhere in the line: with "b", the text "a\nb\nc" becomes "a\nc".
                    end = end == std::string::npos ? text.size() : end + 1;
                    const std::string l = text.substr(start, end - start);
                    if (l.find(arg(2)) == std::string::npos) {
                        out += l;
                    }
                    start = end;
                }
            }
        } else if (cmd == "rm") {
            const std::string path = absolute(words.back(), cwd);
            const bool recursive = arg(1) == "-r";
            // Fails when no file was removed and the path is not a folder being removed with -r.
            // With -f as first option, a missing file counts as success, so a following && command
            // still runs.
            if (m_files.erase(path) == 0 && !(recursive && m_folders.count(path) != 0)) {
                if (arg(1) != "-f") {
                    output += "rm: can't remove '" + words.back() + "'\r\n";
                    ok = false;
                }
            } else if (recursive) {
                for (auto it = m_files.begin(); it != m_files.end();) {
                    // The added slash limits the match to what lies inside the folder: removing
                    // /ffx leaves /ffx2 alone. Erasing returns the next valid iterator, so the
                    // loop must not advance again.
                    it = it->first.rfind(path + "/", 0) == 0 ? m_files.erase(it) : std::next(it);
                }
                for (auto it = m_folders.begin(); it != m_folders.end();) {
                    it = it->rfind(path + "/", 0) == 0 || *it == path ? m_folders.erase(it)
                                                                      : std::next(it);
                }
            }
        } else if (cmd == "test" && arg(1) == "-f") {
            ok = m_files.count(absolute(arg(2), cwd)) != 0;
        } else if (cmd == "chmod") {
            // The mode is ignored; only the existence of the file decides the result.
            ok = m_files.count(absolute(arg(2), cwd)) != 0;
        } else if (cmd == "killall") {
            const std::string name = words.back();
            // Fails when the program is not in the running set, which also stops a && chain.
            ok = m_running.erase(name) != 0;
            if (!ok) {
                output += "killall: " + name + ": no process killed\r\n";
            }
        } else if (cmd == "nohup") {
            const std::string program = absolute(arg(1), cwd);
            ok = m_files.count(program) != 0;
            if (ok) {
                // Stored under the last path part, the name killall looks for: /ffx/app is
                // recorded as app. Starting it twice leaves one entry, so one killall removes it.
                m_running.insert(program.substr(program.rfind('/') + 1));
            }
        } else {
            output += "sh: " + cmd + ": not found\r\n";
            ok = false;
        }

        // A redirection creates its file even when the command fails part-way.
        if (toTarget) {
            const std::string path = absolute(target, cwd);
            if (path == "/dev/null") {
            } else if (m_folders.count(parentOf(path)) == 0) {
                output += "sh: can't create " + target + "\r\n";
                ok = false;
            } else if (append) {
                // A file that does not exist yet starts out empty here, so >> creates it just as >
                // does.
                m_files[path] += out;
            } else {
                m_files[path] = out;
            }
        } else if (ok) {
            output += out;
        }
        if (!ok) {
            break; // "&&" runs the rest only after success
        }
    }
    return output;
}

// Serves one FTP control connection. Login state and data address belong to this connection, and
// the lock is taken briefly around shared state so that transfers do not block the shell.
void SimulatedCamera::serveFtp(int s)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_ftpStarted) {
            return; // nothing answers before "startftp"
        }
    }
    sendAll(s, "220 camera FTP server ready\r\n");
    std::string user;
    bool loggedIn = false;
    sockaddr_in dataAddress{};
    bool haveDataAddress = false;
    std::string line;
    while (readLine(s, line, false)) {
        const std::size_t space = line.find(' ');
        // Without a space the whole line is the verb. Upper case lets later comparisons and the
        // recorded list ignore how the client wrote it.
        std::string verb = line.substr(0, space);
        for (auto& c : verb) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Verbs are noted before any check, so refused, unknown and pre-login commands appear
            // in ftpVerbs too.
            m_ftpVerbs.push_back(verb);
        }
        if (verb == "USER") {
            user = argument;
            sendAll(s, "331 Password required\r\n");
        } else if (verb == "PASS") {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // The password is read at the time of the login, so setPassword affects later
                // logins but not a session already accepted. A failed PASS also ends an earlier
                // login on this connection.
                loggedIn = user == m_login && argument == m_password && !m_ftpRefusesLogin;
            }
            sendAll(s, loggedIn ? "230 Logged in\r\n" : "530 Login incorrect\r\n");
        } else if (verb == "QUIT") {
            sendAll(s, "221 Goodbye\r\n");
            return;
        } else if (!loggedIn) {
            sendAll(s, "530 Please login with USER and PASS\r\n");
        } else if (verb == "PWD") {
            sendAll(s, std::string("257 \"") + Home + "\"\r\n");
        } else if (verb == "TYPE" || verb == "NOOP") {
            sendAll(s, "200 OK\r\n");
        } else if (verb == "PORT") {
            unsigned h1, h2, h3, h4, p1, p2;
            if (std::sscanf(argument.c_str(), "%u,%u,%u,%u,%u,%u", &h1, &h2, &h3, &h4, &p1, &p2) ==
                    6 &&
                h1 == 127) {
                dataAddress.sin_family = AF_INET;
                dataAddress.sin_addr.s_addr = htonl((h1 << 24) | (h2 << 16) | (h3 << 8) | h4);
                dataAddress.sin_port = htons(static_cast<std::uint16_t>((p1 << 8) | p2));
                haveDataAddress = true;
                sendAll(s, "200 PORT command successful\r\n");
            } else {
                sendAll(s, "501 Only loopback data connections\r\n");
            }
        } else if (verb == "RETR" || verb == "STOR") {
            // Relative names start from Home, as there is no verb here that changes the folder.
            const std::string path = absolute(argument, Home);
            bool exists = false;
            bool folderExists = false;
            std::string content;
            bool stall = false;
            {
                // Content and flags are copied in one step, so the transfer sees a consistent
                // state and runs without the lock.
                std::lock_guard<std::mutex> guard(m_lock);
                const auto f = m_files.find(path);
                exists = f != m_files.end();
                if (exists) {
                    content = f->second;
                }
                folderExists = m_folders.count(parentOf(path)) != 0;
                stall = m_stall;
            }
            if (!haveDataAddress || (verb == "RETR" && !exists) ||
                (verb == "STOR" && !folderExists)) {
                sendAll(s,
                        verb == "RETR" ? "550 No such file\r\n" : "553 Could not create file\r\n");
                continue;
            }
            // An address serves one transfer attempt, so the client must send PORT again before
            // the next. A refusal above leaves it usable.
            haveDataAddress = false;
            const int data = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // The data socket is tracked as well, so destruction can wake an upload waiting for
            // more data.
            track(data);
            if (::connect(data, reinterpret_cast<sockaddr*>(&dataAddress), sizeof dataAddress) !=
                0) {
                untrack(data);
                sendAll(s, "425 Can't open data connection\r\n");
                continue;
            }
            sendAll(s, "150 Opening data connection\r\n");
            if (verb == "RETR") {
                if (!stall) {
                    sendAll(data, content);
                }
            } else {
                std::string received;
                char buffer[4096];
                ssize_t n = 0;
                // An upload ends when the client closes the data connection; a receive error ends
                // it the same way, and what came in so far is stored.
                while ((n = ::recv(data, buffer, sizeof buffer, 0)) > 0) {
                    received.append(buffer, static_cast<std::size_t>(n));
                }
                std::lock_guard<std::mutex> guard(m_lock);
                // Stored before the 226 reply, so a client that has seen the reply finds the file
                // in place. A stalled upload is recorded too.
                m_uploads.push_back({path, received});
                m_files[path] = received;
            }
            if (stall) {
                // Hold the data connection and never report the end; the client gives up.
                std::string ignored;
                // Waits until the client leaves or the destructor shuts the control socket down,
                // discarding further commands, which therefore do not appear in ftpVerbs.
                while (readLine(s, ignored, false)) {
                }
                untrack(data);
                return;
            }
            // Closing comes before the reply because, in a download, the closed data connection is
            // what marks the end of the file.
            untrack(data);
            sendAll(s, "226 Transfer complete\r\n");
        } else if (verb == "SIZE") {
            std::lock_guard<std::mutex> guard(m_lock);
            const auto f = m_files.find(absolute(argument, Home));
            sendAll(s, f == m_files.end() ? "550 No such file\r\n"
                                          : "213 " + std::to_string(f->second.size()) + "\r\n");
        } else {
            sendAll(s, "502 Command not implemented\r\n");
        }
    }
}

// The path is used as given. Shell and FTP look files up by normalised path, so a name with "..",
// "." or double slashes would not be found by them.
void SimulatedCamera::setFile(const std::string& path, const std::string& content)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_files[path] = content;
    for (std::string d = parentOf(path); d != "/"; d = parentOf(d)) {
        m_folders.insert(d);
    }
}

void SimulatedCamera::removeFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_files.erase(path);
}

bool SimulatedCamera::hasFile(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_files.count(path) != 0;
}

// An absent file and an empty one both give an empty string; hasFile tells them apart.
std::string SimulatedCamera::file(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto f = m_files.find(path);
    return f == m_files.end() ? std::string() : f->second;
}

void SimulatedCamera::addFolder(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (std::string d = path; d != "/"; d = parentOf(d)) {
        m_folders.insert(d);
    }
}

bool SimulatedCamera::hasFolder(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_folders.count(path) != 0;
}

void SimulatedCamera::setCopyFails(bool fails)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_copyFails = fails;
}

void SimulatedCamera::setStallTransfers(bool stall)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stall = stall;
}

void SimulatedCamera::setPassword(const std::string& password)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_password = password;
}

void SimulatedCamera::setFtpRefusesLogin(bool refuses)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ftpRefusesLogin = refuses;
}

void SimulatedCamera::setFtpDisabled(bool disabled)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ftpDisabled = disabled;
    // Disabling also switches off a server already started, so new connections are dropped;
    // sessions past that check continue. Enabling again does not restart it.
    if (disabled) {
        m_ftpStarted = false;
    }
}

// Sets the state directly, without regard to the disabled flag that the shell command obeys.
void SimulatedCamera::setFtpStarted(bool started)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ftpStarted = started;
}

// This and the following getters return copies made under the lock, so a test can go through them
// while sessions keep adding entries.
std::vector<std::string> SimulatedCamera::commandLines() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

std::vector<std::chrono::steady_clock::time_point> SimulatedCamera::commandTimes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_times;
}

std::vector<SimulatedCamera::Upload> SimulatedCamera::uploads() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_uploads;
}

std::vector<std::string> SimulatedCamera::ftpVerbs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ftpVerbs;
}

std::set<std::string> SimulatedCamera::runningPrograms() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running;
}

int SimulatedCamera::logins() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_logins;
}

} // namespace quorva::test
