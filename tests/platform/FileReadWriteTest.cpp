#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FileFaults.h"
#include "TestFiles.h"
#include "platform/Platform.h"

namespace vnt::platform {
namespace {

class FileReadWrite : public testing::Test {
 protected:
  QTemporaryDir dir;
  std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
};

std::string bytesOfSize(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

TEST_F(FileReadWrite, ReadsRegularFilesWholeAndRefusesEverythingElse) {
  const std::string big = bytesOfSize(300000);
  put("big", big);
  put("empty", "");
  EXPECT_EQ(ReadWholeFile(path("big")), big);
  EXPECT_EQ(ReadWholeFile(path("empty")), "");

  std::string reason;
  EXPECT_FALSE(ReadWholeFile(path("missing"), &reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_FALSE(ReadWholeFile(dir.path().toStdString(), &reason));
  EXPECT_EQ(reason, "Is a directory");
  // A FIFO nobody writes to would block a plain read for ever.
  ASSERT_EQ(::mkfifo(path("pipe.ged").c_str(), 0644), 0);
  EXPECT_FALSE(ReadWholeFile(path("pipe.ged"), &reason));
  EXPECT_FALSE(reason.empty());
}

TEST_F(FileReadWrite, ReplacesTheFileKeepingItsModeAndLinks) {
  put("doc.ged", "old");
  ASSERT_EQ(::chmod(path("doc.ged").c_str(), 0640), 0);
  {
    AtomicFileWriter writer(path("doc.ged"));
    ASSERT_TRUE(writer.isOpen());
    EXPECT_TRUE(writer.write("new "));
    EXPECT_TRUE(writer.write("text"));
    EXPECT_EQ(test::ReadFileBytes(path("doc.ged")), "old");  // nothing replaced before the commit
    EXPECT_EQ(entries(), QStringList{"doc.ged"});             // and the temporary has no name yet
    EXPECT_EQ(writer.commit(), "");
  }
  EXPECT_EQ(test::ReadFileBytes(path("doc.ged")), "new text");
  struct stat info {};
  ASSERT_EQ(::stat(path("doc.ged").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A link stays a link; the file it names gets the text.
  ASSERT_TRUE(QFile::link(QString::fromStdString(path("doc.ged")), QString::fromStdString(path("link.ged"))));
  EXPECT_EQ(WriteFileAtomically(path("link.ged"), "through the link"), "");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(path("link.ged"))).isSymLink());
  EXPECT_EQ(test::ReadFileBytes(path("doc.ged")), "through the link");

  // A writer given up before its commit leaves the old file and no temporary.
  { AtomicFileWriter abandoned(path("doc.ged")); abandoned.write("lost"); }
  EXPECT_EQ(test::ReadFileBytes(path("doc.ged")), "through the link");
  EXPECT_EQ(entries(), (QStringList{"doc.ged", "link.ged"}));
}

// A file named as long as the system allows is replaced as any other: its temporary's name, which
// adds a prefix and a suffix, keeps no more of it than fits.
TEST_F(FileReadWrite, ReplacesAFileWhoseNameIsAsLongAsTheSystemAllows) {
  const std::string name = std::string(251, 'n') + ".ged";
  put(name, "old");
  EXPECT_EQ(WriteFileAtomically(path(name), "new"), "");
  EXPECT_EQ(test::ReadFileBytes(path(name)), "new");
  EXPECT_EQ(entries(), QStringList{QString::fromStdString(name)});
}

// Small writes are the ones a buffered writer loses at its final flush; large ones fail midway.
// A write-protected file in a folder the user may write is refused too, though a rename could
// replace it.
TEST_F(FileReadWrite, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  enum class Fault { SizeLimit, ReadOnlyFolder, WriteProtectedFile };
  struct Case {
    const char* what;
    std::size_t size;
    Fault fault;
    rlim_t limit;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"2 KB past a 1000-byte limit", 2000, Fault::SizeLimit, 1000, "File too large"},
      {"1 MB and a bit past a 1 MiB limit", 1055970, Fault::SizeLimit, 1 << 20, "File too large"},
      {"a read-only folder", 2000, Fault::ReadOnlyFolder, 0, "Permission denied"},
      {"a write-protected file", 2000, Fault::WriteProtectedFile, 0, "Permission denied"},
  };
  const std::string old = "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n";
  for (const Case& c : cases) {
    QDir(dir.path()).mkdir("f");
    put("f/doc.ged", old);
    std::string reason;
    {
      std::optional<test::FileSizeLimit> limit;
      std::optional<test::ReadOnlyFolder> readOnly;
      std::optional<test::WriteProtectedFile> writeProtected;
      const std::string outer = dir.path().toStdString();
      if (c.fault == Fault::SizeLimit) limit.emplace(c.limit);
      if (c.fault == Fault::ReadOnlyFolder) readOnly.emplace(outer, path("f"));
      if (c.fault == Fault::WriteProtectedFile) writeProtected.emplace(outer, path("f"), path("f/doc.ged"));
      reason = WriteFileAtomically(path("f/doc.ged"), bytesOfSize(c.size));
    }
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(test::ReadFileBytes(path("f/doc.ged")), old) << c.what;
    EXPECT_EQ(QDir(QString::fromStdString(path("f"))).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.ged"})
        << c.what;
  }
}

// A writer killed in the middle of its write leaves the old file and nothing beside it.
TEST_F(FileReadWrite, AWriterKilledMidwayLeavesNoTemporary) {
  put("doc.ged", "old");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFileWriter writer(path("doc.ged"));
    const bool written = writer.write(bytesOfSize(1 << 20));
    (void)!::write(ready[1], written ? "w" : "f", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char state = 0;
  EXPECT_EQ(::read(ready[0], &state, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(state, 'w');
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(entries(), QStringList{"doc.ged"});
  EXPECT_EQ(test::ReadFileBytes(path("doc.ged")), "old");
}

}  // namespace
}  // namespace vnt::platform
