// Archive writer and reader: entries come back byte for byte and in order, the writer never
// leaves a half-written file, and the reader refuses what an untrusted archive may lie about.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/kelm_zip/Exception.h"
#include "platform/kelm_zip/Unzip.h"
#include "platform/kelm_zip/Zip.h"
#include "tests/testtool/ReadOnlyFolder.h"

namespace {

namespace fs = std::filesystem;
using kelm::core::memory::ByteArrayConst;
using kelm::zip::Unzip;
using kelm::zip::Zip;

// Writes small archives with Zip, reads them back with Unzip, and compares entries, files on disk
// and exceptions. An archive is filled with add or addProduced, then written by close to the path
// given or by closeInto to an open descriptor. Unzip opens it from a path or from bytes in memory,
// and extract is told the largest size the caller accepts. The fixture KelmZipTest gives each test
// a fresh folder, so the tests do not depend on each other. The string helpers pass explicit
// lengths, so zero bytes survive.
ByteArrayConst view(const std::string& text)
{
    return ByteArrayConst::fromRawData(text.data(), text.size());
}

std::string contentOf(const kelm::core::memory::ByteArray& bytes)
{
    return std::string(bytes.constData(), bytes.size());
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class KelmZipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep runs going on at the same time apart; remove_all then
        // clears what an earlier run with the same id may have left.
        m_dir = fs::temp_directory_path() /
                ("kelm_zip_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // Deleting files needs write permission on the folder that holds them, so it is given back
        // first in case a test took it away.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
};

TEST_F(KelmZipTest, EntriesReadBackInOrderWithTheirBytes)
{
    std::string binary(70000, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) {
        // The pattern runs through all values from 0 to 250, zero bytes included, starting 0, 138,
        // 25, and repeats after 251 bytes.
        binary[i] = static_cast<char>((i * 7919) % 251);
    }
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"config.xml", "<Data/>"}, {"img/7.png", binary}, {"empty", ""}, {"refImg/7.png", "x"}};
    const fs::path file = m_dir / "a.zip";
    {
        Zip zip(file.string());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Every other entry stored, the rest deflated: both must read back.
            zip.add(entries[i].first, view(entries[i].second),
                    i % 2 == 0 ? Zip::Compression::Deflate : Zip::Compression::Store);
        }
        zip.close();
    }
    Unzip unzip(file.string());
    ASSERT_EQ(unzip.entryCount(), 4);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.first);
        names.push_back(entry.first);
        EXPECT_TRUE(unzip.contains(entry.first));
        EXPECT_EQ(contentOf(unzip.extract(entry.first, 1 << 20)), entry.second);
    }
    EXPECT_EQ(unzip.entryNames(), names);
    EXPECT_FALSE(unzip.contains("img"));
    EXPECT_FALSE(unzip.contains("IMG/7.png"));
}

TEST_F(KelmZipTest, AddedBytesAreCopiedSoTheCallersBufferMayGoBeforeClose)
{
    const fs::path file = m_dir / "copy.zip";
    {
        Zip zip(file.string());
        {
            std::string transient(5000, 'q');
            zip.add("entry", view(transient));
            // The length is the same, so the string keeps its buffer and the q bytes are
            // overwritten in place; a Zip holding only the pointer would write z or read freed
            // memory.
            transient.assign(5000, 'z');
        }
        zip.close();
    }
    Unzip unzip(file.string());
    EXPECT_EQ(contentOf(unzip.extract("entry", 10000)), std::string(5000, 'q'));
}

TEST_F(KelmZipTest, UnclosedArchiveWritesNothingAndKeepsTheOldFile)
{
    const fs::path file = m_dir / "keep.zip";
    writeFile(file, "old contents");
    {
        Zip zip(file.string());
        // The archive goes out of scope without a close, so its destructor must neither write this
        // entry nor touch the file.
        zip.add("entry", view("new"));
    }
    EXPECT_EQ(readFile(file), "old contents");
}

TEST_F(KelmZipTest, ArchiveInReadOnlyFolderFailsAtCloseAndLeavesOldFile)
{
    const fs::path file = m_dir / "ro.zip";
    writeFile(file, "old contents");
    tirsel::test::ReadOnlyFolder readOnly(m_dir.string());
    // Permissions do not hold back every user, root for one; without a locked folder the close
    // could succeed and the test would prove nothing.
    if (!readOnly.active()) {
        GTEST_SKIP() << "the folder cannot be made read-only here";
    }
    bool failed = false;
    try {
        Zip zip(file.string());
        zip.add("entry", view("new"));
        zip.close();
    } catch (const kelm::zip::Exception& e) {
        failed = true;
        EXPECT_NE(std::string(e.what()).find("ro.zip"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(failed);
    readOnly.release();
    EXPECT_EQ(readFile(file), "old contents");
}

TEST_F(KelmZipTest, AddingTwiceOrAfterCloseIsRefused)
{
    Zip zip((m_dir / "twice.zip").string());
    zip.add("entry", view("1"));
    // The refused duplicate must not spoil the archive: the close after it still succeeds, and
    // from then on both add and close throw.
    EXPECT_THROW(zip.add("entry", view("2")), kelm::zip::Exception);
    zip.close();
    EXPECT_FALSE(zip.isOpen());
    EXPECT_THROW(zip.add("other", view("3")), kelm::zip::Exception);
    EXPECT_THROW(zip.close(), kelm::zip::Exception);
}

TEST_F(KelmZipTest, ReaderRefusesWhatItCannotTrust)
{
    const std::string big(100000, 'a'); // deflates to a few hundred bytes
    const fs::path file = m_dir / "r.zip";
    {
        Zip zip(file.string());
        zip.add("big", view(big));
        zip.add("stored", view(std::string(2000, 'b')), Zip::Compression::Store);
        zip.close();
    }
    Unzip unzip(file.string());
    EXPECT_EQ(unzip.extract("big", big.size()).size(), big.size());
    // The limit counts unpacked bytes and is inclusive: 100000 is enough for the 100000 bytes of
    // big, 99999 is refused.
    EXPECT_THROW(unzip.extract("big", big.size() - 1), kelm::zip::Exception);
    EXPECT_THROW(unzip.extract("missing", 100), kelm::zip::Exception);

    // A flipped byte inside the stored entry's data fails its checksum.
    std::string bytes = readFile(file);
    // A stored entry is not compressed, so its 2000 b bytes stand in the file as they are and can
    // be found.
    const std::size_t at = bytes.find(std::string(2000, 'b'));
    ASSERT_NE(at, std::string::npos);
    // Changes one byte in the middle of the data and leaves the headers and the directory whole:
    // the archive still opens, extracting this entry fails, and big still reads back.
    bytes[at + 1000] = 'c';
    const ByteArrayConst damaged = ByteArrayConst::fromRawData(bytes.data(), bytes.size());
    Unzip fromMemory(damaged);
    EXPECT_THROW(fromMemory.extract("stored", 10000), kelm::zip::Exception);
    EXPECT_EQ(contentOf(fromMemory.extract("big", big.size())), big);
}

TEST_F(KelmZipTest, OpeningFailsForMissingOrForeignFiles)
{
    writeFile(m_dir / "text.zip", "this is no archive at all, just some text");
    const std::vector<std::string> files = {(m_dir / "absent.zip").string(),
                                            (m_dir / "text.zip").string(), m_dir.string()};
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Unzip unzip(name), kelm::zip::Exception);
    }
    // Starts with the signature of a zip entry but has no directory of entries, so a look at the
    // first bytes is not enough to accept it.
    const std::string noise = "PK\x03\x04 not really";
    EXPECT_THROW(Unzip unzip(ByteArrayConst::fromRawData(noise.data(), noise.size())),
                 kelm::zip::Exception);
    EXPECT_THROW(Zip zip((m_dir / "no" / "such" / "folder.zip").string()); zip.add("e", view("x"));
                 zip.close(), kelm::zip::Exception);
}

// Entries made at close: each producer runs once, in order, only while the archive is written,
// and only after the entry before it has been written; their bytes come back as made, the
// incompressible ones too.
TEST_F(KelmZipTest, ProducedEntriesAreMadeOneAfterTheOtherWhenTheArchiveIsWritten)
{
    std::string noise(1 << 21, '\0');
    unsigned state = 7;
    for (char& c : noise) {
        // The fixed start value gives the same bytes on every run. Unsigned overflow wraps by
        // definition, and bits 16 to 23 are used because the low bits of such a generator repeat
        // quickly.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    const std::vector<std::string> texts = {std::string(300000, 'x'), noise, "", "last"};
    std::vector<std::string> made;
    const fs::path file = m_dir / "produced.zip";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        Zip zip;
        zip.add("plain", view("added"));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The producer captures i by value because it runs inside closeInto, when the loop
            // variable is gone; the objects it captures by reference outlive the archive.
            zip.addProduced(
                "p" + std::to_string(i),
                [&, i](const Zip::Write& write) {
                    // The previous entry is in the file already.
                    EXPECT_GT(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(i == 0 ? 0 : 30));
                    made.push_back("p" + std::to_string(i));
                    // Hands the text over in pieces: 300000 bytes make 73 full writes of 4096 and
                    // one of 992, while the empty text makes no write at all and still has to
                    // become an entry.
                    for (std::size_t at = 0; at < texts[i].size(); at += 4096) {
                        write(texts[i].data() + at,
                              std::min<std::size_t>(4096, texts[i].size() - at));
                    }
                },
                i == 1 ? Zip::Compression::DeflateFast : Zip::Compression::Deflate);
        }
        EXPECT_TRUE(made.empty());
        zip.closeInto(fd);
    }
    ::close(fd);
    EXPECT_EQ(made, (std::vector<std::string>{"p0", "p1", "p2", "p3"}));
    Unzip unzip(file.string());
    EXPECT_EQ(unzip.entryNames(), (std::vector<std::string>{"plain", "p0", "p1", "p2", "p3"}));
    EXPECT_EQ(contentOf(unzip.extract("plain", 100)), "added");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Testing the comparison as a bool keeps a failure from printing two megabytes of noise;
        // the limit of 4194304 leaves room for its 2097152 bytes.
        EXPECT_TRUE(contentOf(unzip.extract("p" + std::to_string(i), 1 << 22)) == texts[i]) << i;
    }
}

TEST_F(KelmZipTest, ProducerThatFailsEndsTheCloseWithItsException)
{
    const fs::path file = m_dir / "failed.zip";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    int later = 0;
    {
        Zip zip;
        zip.addProduced("good", [](const Zip::Write& write) { write("g", 1); });
        zip.addProduced("bad", [](const Zip::Write&) { throw std::runtime_error("no bytes"); });
        zip.addProduced("later", [&later](const Zip::Write&) { ++later; });
        try {
            zip.closeInto(fd);
            ADD_FAILURE() << "closed";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "no bytes");
        }
        // A close that failed is final: the archive is no longer open and a second closeInto is
        // refused instead of running the producers again.
        EXPECT_FALSE(zip.isOpen());
        EXPECT_THROW(zip.closeInto(fd), kelm::zip::Exception);
    }
    ::close(fd);
    EXPECT_EQ(later, 0);
}

// Only regular files within the bound reach libzip; anything else is refused at once, naming
// the file and the reason.
TEST_F(KelmZipTest, ReaderOpensOnlyRegularFilesWithinTheBound)
{
    {
        Zip zip((m_dir / "good.zip").string());
        zip.add("e", view("x"));
        zip.close();
    }
    // Opening a fifo for reading normally blocks until a writer comes, and /dev/zero never ends,
    // so both must be refused before anything reads from them. The link is judged by the device
    // behind it.
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", m_dir / "zero");
    fs::create_directory(m_dir / "folder");
    const std::uint64_t size = fs::file_size(m_dir / "good.zip");
    struct Row {
        const char* file;
        std::uint64_t bound;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {"absent.zip", Unzip::DefaultMaxFileBytes, "file not found."},
        {"fifo", Unzip::DefaultMaxFileBytes, "not a regular file."},
        {"zero", Unzip::DefaultMaxFileBytes, "not a regular file."},
        {"folder", Unzip::DefaultMaxFileBytes, "it is a folder."},
        {"good.zip", size - 1, "larger than " + std::to_string(size - 1) + " bytes."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string name = (m_dir / row.file).string();
        try {
            Unzip unzip(name, row.bound);
            ADD_FAILURE() << "opened";
        } catch (const kelm::zip::Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open archive '" + name + "': " + row.reason);
        }
    }
    // The bound is inclusive: size - 1 was refused above, while the exact file size opens.
    Unzip unzip((m_dir / "good.zip").string(), size);
    EXPECT_EQ(contentOf(unzip.extract("e", 1)), "x");
}

} // namespace
