#pragma once
// What a writer of a file may find beside it under the names of its temporaries: what killed
// writers of that file left, which the next writer removes, and everything it must keep.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vnt::test {

// Sets the time `path` last changed (a link's own, not what it leads to) to an hour ago: older
// than a live writer's temporary can be.
inline void MakeOld(const std::string& path) {
  timespec times[2]{};
  times[0].tv_nsec = UTIME_OMIT;
  ::clock_gettime(CLOCK_REALTIME, &times[1]);
  times[1].tv_sec -= 3600;
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Makes in `folder` (ending in '/'), beside the file `target`, one entry of each kind under a name
// of the writer's temporaries, and holds locked what a live writer holds. Run as root, the folder,
// `target` and every entry but another user's belong to "nobody", and the writer is to run as that
// user (UnprivilegedUser): root may read a file that only its owner may write.
class WriterLeftovers {
 public:
  struct Entry {
    std::string name;
    bool removed;  // by the next writer of `target`
    const char* what;
  };

  WriterLeftovers(const std::string& folder, const std::string& target) : folder_(folder) {
    const std::string own = ".varnolt-tmp." + target;
    entries_ = {
        {own + ".0123456789ab", true, "a killed writer's"},
        {own + ".fedcba987654", true, "a killed writer's that only its owner may write"},
        {own + ".aaaaaaaaaaaa", false, "a live writer's whose lock does not reach here (changed just now)"},
        {own + ".333333333333", false, "a live writer's, locked"},
        {".varnolt-tmp.other.ged.0123456789ab", false, "another file's"},
        {own + "~0123456789ab", false, "that of a name cut to fit, which may be a longer name's"},
        {own + ".0123456789", false, "another pattern"},
        {own + ".0123456789AB", false, "another pattern"},
        {own + ".0123456789ab.bak", false, "another pattern"},
        {".varnolt-tmp." + target + "x0123456789ab", false, "another pattern"},
        {own + ".01234567x9ab", false, "another pattern"},
        {"varnolt-tmp." + target + ".0123456789ab", false, "another pattern"},
        {own + ".000000000000", false, "a folder"},
        {own + ".111111111111", false, "a link to a file"},
        {own + ".222222222222", false, "a file with a second name"},
    };
    if (::geteuid() == 0) entries_.push_back({own + ".444444444444", false, "another user's"});
    put("victim.ged");
    for (const Entry& entry : entries_) {
      const std::string path = folder_ + entry.name;
      const std::string_view what = entry.what;
      if (what == "a folder") {
        ::mkdir(path.c_str(), 0755);
        put(entry.name + "/inside.ged");
      } else if (what == "a link to a file") {
        (void)::symlink("victim.ged", path.c_str());
      } else {
        put(entry.name);
      }
      if (what == "a file with a second name") (void)::link(path.c_str(), (folder_ + "second.ged").c_str());
      if (what == "a killed writer's that only its owner may write") ::chmod(path.c_str(), 0200);
      if (what == "a live writer's, locked") {
        held_.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ::flock(held_.back(), LOCK_EX);
      }
      if (what != "a live writer's whose lock does not reach here (changed just now)") MakeOld(path);
    }
    for (const std::string& name : {std::string(), target, std::string("victim.ged"), std::string("second.ged")})
      GiveToTheWriter(folder_ + name);
    for (const Entry& entry : entries_)
      if (std::string_view(entry.what) != "another user's") GiveToTheWriter(folder_ + entry.name);
  }
  ~WriterLeftovers() {
    for (const int fd : held_) ::close(fd);
  }
  WriterLeftovers(const WriterLeftovers&) = delete;
  WriterLeftovers& operator=(const WriterLeftovers&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }
  // The entries that must stay, with the files the links and second names lead to.
  std::vector<std::string> kept() const {
    std::vector<std::string> names = {"victim.ged", "second.ged"};
    for (const Entry& entry : entries_)
      if (!entry.removed) names.push_back(entry.name);
    return names;
  }
  // Gives `path` to the user the writer runs as (see above).
  static void GiveToTheWriter(const std::string& path) {
    if (::geteuid() == 0) (void)::lchown(path.c_str(), kNobody, kNobody);
  }
  // What the files of the folder other than the entries were made with.
  static constexpr const char* kText = "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n";

 private:
  static constexpr uid_t kNobody = 65534;
  void put(const std::string& name) const { std::ofstream(folder_ + name, std::ios::binary) << kText; }

  std::string folder_;
  std::vector<Entry> entries_;
  std::vector<int> held_;
};

}  // namespace vnt::test
