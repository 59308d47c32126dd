/*
 * Runs a StdoutRedirector over a standard output the tests control and checks both ends: the lines
 * handed to the sink and the bytes still reaching the real output. CapturedStdout must exist
 * before the redirector and outlive it, because the redirector passes output on to whatever
 * descriptor it finds. Text is flushed wherever its timing matters, since stdio would otherwise
 * hold it back.
 */
#include "server/StdoutRedirector.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using quorva::com::server::StdoutRedirector;

// Captures what reaches the real standard output while a redirector runs on top of it.
class CapturedStdout {
public:
    CapturedStdout()
    {
        // Flushed first, so that text buffered earlier goes to the old output and not into the
        // capture file.
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), STDOUT_FILENO);
    }
    ~CapturedStdout()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        std::fclose(m_file);
    }
    std::string text()
    {
        std::fflush(stdout);
        std::string all;
        // The duplicated descriptor shares its file offset with m_file, so reading has to start
        // from the beginning again.
        std::rewind(m_file);
        char chunk[256];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, m_file)) > 0) {
            all.append(chunk, n);
        }
        return all;
    }

private:
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

TEST(StdoutRedirectorTest, LinesReachTheSinkAndTheRealStdout)
{
    CapturedStdout real;
    std::mutex mutex;
    std::vector<std::string> lines;
    {
        StdoutRedirector redirector([&](const std::string& line) {
            std::lock_guard<std::mutex> guard(mutex);
            lines.push_back(line);
        });
        std::printf("Server (INFO): Starting Quorva Server...\n");
        std::printf("split ");
        std::fflush(stdout);
        std::printf("line\nunterminated");
        std::fflush(stdout);
    }
    // The flush after "split " cuts a line in two, and "unterminated" has no newline. The lines
    // are read without the mutex, which relies on the redirector's destructor having delivered the
    // rest.
    EXPECT_EQ(lines, (std::vector<std::string>{"Server (INFO): Starting Quorva Server...",
                                               "split line", "unterminated"}));
    EXPECT_EQ(real.text(), "Server (INFO): Starting Quorva Server...\nsplit line\nunterminated");
}

TEST(StdoutRedirectorTest, StdoutIsRestoredAfterwards)
{
    CapturedStdout real;
    int calls = 0;
    {
        StdoutRedirector redirector([&](const std::string&) { ++calls; });
    }
    std::printf("after\n");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(real.text(), "after\n");
}

TEST(StdoutRedirectorTest, RealStdoutWhoseReaderLeftDoesNotEndTheProgram)
{
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    int fds[2];
    // With the read end closed, a write to the pipe raises SIGPIPE, which by default ends the
    // process.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]); // nobody reads the real standard output any more
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    std::mutex mutex;
    std::vector<std::string> lines;
    {
        StdoutRedirector redirector([&](const std::string& line) {
            std::lock_guard<std::mutex> guard(mutex);
            lines.push_back(line);
        });
        std::printf("first\n");
        std::fflush(stdout);
        std::printf("second\n");
        std::fflush(stdout);
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
}

} // namespace
