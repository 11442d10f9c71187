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

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "FileFaults.h"
#include "TestFiles.h"
#include "WriterLeftovers.h"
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

// Writers make named temporaries while it lives, as on a file system without unnamed ones (FUSE,
// vfat, most network shares).
struct NamedTemporariesOnly {
  NamedTemporariesOnly() { UseNamedTemporariesOnly(true); }
  ~NamedTemporariesOnly() { UseNamedTemporariesOnly(false); }
  NamedTemporariesOnly(const NamedTemporariesOnly&) = delete;
  NamedTemporariesOnly& operator=(const NamedTemporariesOnly&) = delete;
};

// Each writer cleans up what killed writers of its file left; a temporary another live writer has
// just made, and may not yet have locked, is never taken for one of those.
TEST_F(FileReadWrite, WritersOfOneFileNeverRemoveEachOthersTemporaries) {
  const NamedTemporariesOnly named;
  put("doc.ged", "old");
  constexpr int kWriters = 4, kWrites = 300;
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < kWrites; ++i)
        if (const std::string reason = WriteFileAtomically(path("doc.ged"), "writer " + std::to_string(w)); !reason.empty())
          failed.fetch_add(1);
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(entries(), QStringList{"doc.ged"});
  EXPECT_TRUE(test::ReadFileBytes(path("doc.ged")).starts_with("writer "));
}

// A live writer's lock keeps its temporary, however long it has not changed, from another writer
// of the same file.
TEST_F(FileReadWrite, ALiveWritersLockKeepsItsTemporary) {
  const NamedTemporariesOnly named;
  put("doc.ged", "old");
  AtomicFileWriter slow(path("doc.ged"));
  ASSERT_TRUE(slow.write("the slow writer's"));
  QStringList temporaries = entries();
  temporaries.removeAll("doc.ged");
  ASSERT_EQ(temporaries.size(), 1);
  test::MakeOld(path(temporaries[0].toStdString()));
  EXPECT_EQ(WriteFileAtomically(path("doc.ged"), "the quick writer's"), "");
  EXPECT_TRUE(entries().contains(temporaries[0]));
  EXPECT_EQ(slow.commit(), "");
  EXPECT_EQ(test::ReadFileBytes(path("doc.ged")), "the slow writer's");
}

// What a writer killed after naming its temporary left is removed by a later writer of its own
// file, and only that: a temporary whose name was cut to fit the folder could be any file's, and
// is left alone, also where the cut name reads as another file's name (bytes that are no UTF-8).
TEST_F(FileReadWrite, AKilledWritersTemporaryIsRemovedOnlyByAWriterOfItsOwnFile) {
  const std::string folder = dir.path().toStdString() + "/";
  if (::pathconf(folder.c_str(), _PC_NAME_MAX) != 255) GTEST_SKIP() << "names of another length";
  // The folder's names as bytes, which need not be UTF-8.
  const auto names = [&folder] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) found.insert(entry.path().filename().string());
    return found;
  };
  struct Case {
    std::string name;
    bool removedByItsOwnWriter;
  };
  const std::vector<Case> cases = {
      {"a.ged", true},
      {"a.ged_" + std::string(240, '\xA9'), false},  // its temporary's name is cut
      {std::string(225, 'n') + ".ged", true},         // the longest whose is not
  };
  // Each writer killed between naming its temporary and the rename.
  std::vector<std::string> leftovers;
  for (const Case& c : cases) {
    std::ofstream(folder + c.name, std::ios::binary) << "old";
    const std::set<std::string> before = names();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UseNamedTemporariesOnly(true);
      AtomicFileWriter writer(folder + c.name);
      (void)!::write(ready[1], writer.write("killed") ? "w" : "f", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char state = 0;
    EXPECT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(state, 'w') << c.name.size();
    std::vector<std::string> left;
    for (const std::string& name : names())
      if (!before.contains(name)) left.push_back(name);
    ASSERT_EQ(left.size(), 1u) << c.name.size();
    leftovers.push_back(left[0]);
    test::MakeOld(folder + left[0]);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(WriteFileAtomically(folder + cases[i].name, "new"), "");
    for (std::size_t j = 0; j < cases.size(); ++j) {
      const bool removed = j <= i && cases[j].removedByItsOwnWriter;
      EXPECT_EQ(names().contains(leftovers[j]), !removed) << "after the write of name " << i << ", leftover " << j;
    }
  }
}

}  // namespace
}  // namespace vnt::platform
