/*
 * Compiles a German locale once per process, then switches the C and C++ number formats to it
 * while an object lives. The constructor first makes sure that the compiled folder exists and
 * LOCPATH points to it, then saves the old settings, switches and checks the result with snprintf.
 * The destructor puts both settings back. They are process-wide, so other threads see the change
 * as well.
 */
#include "tests/support/CommaDecimalLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace quorva::test {

namespace {

// Only the number formats matter; the single-byte charmap compiles several times faster.
constexpr const char* Source = "de_DE";
constexpr const char* Charmap = "ISO-8859-1";
// Names both the folder that localedef writes and the locale that setlocale looks up under
// LOCPATH, so the two must stay equal.
constexpr const char* LocaleName = "de_DE.ISO-8859-1";

// German number punctuation for the C++ streams. (A named C++ locale would come from newlocale,
// which leaks its search path whenever LOCPATH is set.)
class CommaNumpunct : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3 asks for groups of three digits, so a stream prints 1234567 as
    // 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// The folder with the compiled locale, removed when the process ends.
class CompiledLocale {
public:
    CompiledLocale()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorva-locale-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a folder for the comma-decimal locale");
        }
        m_folder = pattern;
        const std::string output = (m_folder / LocaleName).string();
        std::vector<std::string> args = {"localedef", "--quiet", "-i",  Source,
                                         "-f",        Charmap,   output};
        // The pointers refer into args, which must stay unchanged until the process has been
        // spawned.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("localedef cannot be run");
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        // Exit status 1 means warnings only; the locale was written.
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1 || !std::filesystem::exists(output)) {
            throw std::runtime_error(std::string("localedef could not compile ") + Source + " (" +
                                     Charmap + "); are the locale sources installed?");
        }
        ::setenv("LOCPATH", m_folder.c_str(), 1);
    }
    ~CompiledLocale()
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_folder, ignored);
    }
    CompiledLocale(const CompiledLocale&) = delete;
    CompiledLocale& operator=(const CompiledLocale&) = delete;

private:
    std::filesystem::path m_folder;
};

void compileOnce()
{
    // A constructor that throws leaves the static uninitialized, so the next call tries again.
    static const CompiledLocale compiled;
}

} // namespace

CommaDecimalLocale::CommaDecimalLocale()
{
    compileOnce();
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the returned text.
    m_previousC = current != nullptr ? current : "C";
    if (std::setlocale(LC_ALL, LocaleName) == nullptr) {
        throw std::runtime_error(std::string(LocaleName) + " cannot be set");
    }
    m_previousGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
    char text[16] = {};
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    if (std::string(text) != "1,5") {
        // The destructor does not run when the constructor throws, so both settings are restored
        // here.
        std::locale::global(m_previousGlobal);
        std::setlocale(LC_ALL, m_previousC.c_str());
        throw std::runtime_error(std::string(LocaleName) + " does not print a decimal comma");
    }
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    // This order matters: setting a named C++ locale also sets the C locale, so the saved C
    // setting has to be applied last.
    std::locale::global(m_previousGlobal);
    std::setlocale(LC_ALL, m_previousC.c_str());
}

const char* CommaDecimalLocale::name()
{
    return LocaleName;
}

} // namespace quorva::test
