/*
 * Runs the host's actions against real files, child processes and stub programs, and checks
 * exactly what each one leaves behind. The actions are answering and dismissing through marker
 * files, opening links and starting a terminal. StubPrograms puts a folder of logging shell
 * scripts alone on PATH, and tests then poll its record file because started programs run on their
 * own. Marker tests point VORN_MARKER_DIR at a temporary folder and compare its full listing.
 * Tests that change process-wide state run inside EXPECT_EXIT, so the change ends with the child.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "actions.hpp"
#include "platform/environment.hpp"
#include "platform/process_start.hpp"
#include "platform/standard_streams.hpp"
#include "support.hpp"

namespace {

// Stub programs on PATH that append one line per start: name, each argument, working folder.
class StubPrograms {
 public:
  // With only the stub folder on PATH, a test sees exactly which program was picked. Each line
  // reads as the name, then "|" before each argument, then ">" and the physical folder from pwd
  // -P.
  explicit StubPrograms(std::initializer_list<const char*> names) {
    ::mkdir((dir_ / "bin").c_str(), 0755);
    for (const char* name : names) {
      std::string path = dir_ / (std::string("bin/") + name);
      test::write(path,
                  "#!/bin/sh\n"
                  "line=\"${0##*/}\"\n"
                  "for a in \"$@\"; do line=\"$line|$a\"; done\n"
                  "printf '%s>%s\\n' \"$line\" \"$(pwd -P)\" >> \"$VORN_TEST_RECORD\"\n");
      ::chmod(path.c_str(), 0755);
    }
    ::setenv("PATH", (dir_ / "bin").c_str(), 1);
    ::setenv("VORN_TEST_RECORD", record().c_str(), 1);
  }
  // The path is exported as VORN_TEST_RECORD, which is where every stub appends its line.
  std::string record() const { return dir_ / "record"; }

  // Waits until `count` lines are recorded (or a generous deadline passes) and returns them.
  std::vector<std::string> lines(std::size_t count) const {
    // The whole record is re-read on each try, up to 500 tries 10 ms apart (about five seconds).
    // It may return fewer than count lines, so callers check the size themselves.
    std::vector<std::string> found;
    for (int attempt = 0; attempt < 500; ++attempt) {
      found.clear();
      std::istringstream in(test::read(record()));
      for (std::string line; std::getline(in, line);) found.push_back(line);
      if (found.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return found;
  }

 private:
  test::TempDir dir_;
};

// This is the argument tail the terminal should get: run claude under /bin/sh, then replace that
// shell with the user's interactive shell, or /bin/sh when SHELL is unset or empty.
const std::string kTerminalArgs = "|-e|/bin/sh|-c|claude; exec \"${SHELL:-/bin/sh}\" -i";

// The names are sorted so that comparisons do not depend on directory order.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Only the exact texts allow and deny are written to <id>.ans, and a later answer replaces an
// earlier one.
TEST(Answer, WritesExactlyTheVerdictAndNothingForOtherTexts) {
  test::TempDir markers;
  ::setenv("VORN_MARKER_DIR", markers.path().c_str(), 1);
  // With the umask fixed at 022, a plainly created file gets mode 0644, which is what the mode
  // check below expects.
  const mode_t umask_before = ::umask(022);
  vorn::answer("a1", "allow");
  ::umask(umask_before);
  EXPECT_EQ(test::read(markers / "a1.ans"), "allow");
  struct stat made {};
  ASSERT_EQ(::stat((markers / "a1.ans").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0644u) << "readable by the agents' side as any new file";
  vorn::answer("a1", "deny");
  EXPECT_EQ(test::read(markers / "a1.ans"), "deny");

  // Wrong case, a trailing space, a trailing newline, an empty text and an unknown verdict all
  // write nothing.
  for (const char* verdict : {"Allow", "allow ", "deny\n", "", "maybe"}) vorn::answer("a2", verdict);
  // Ids with a slash, a colon or a parent step, and an id holding a NUL, are refused as well, so
  // a1.ans stays the only file.
  for (const char* id : {"x/y", "c:y", "../up"}) vorn::answer(id, "allow");
  vorn::answer(std::string("a\0b", 3), "allow");
  EXPECT_EQ(names_in(markers.path()), std::vector<std::string>{"a1.ans"});
}

// A file system of a few pages in a mount namespace of this test's own, so that nothing of it
// outlives the test, however it ends.
class TinyFileSystem {
 public:
  // Without root, the constructor only records why, and the test using it is skipped.
  TinyFileSystem() {
    if (::geteuid() != 0) {
      why_not_ = "mounting a small tmpfs needs root";
      return;
    }
    // unshare alone would still pass mounts through shared parents. So / is first remounted
    // recursively private, and only then is the 64 KiB tmpfs mounted.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", root_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
      why_not_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
  }
  // MNT_DETACH unmounts lazily, so the unmount goes through even if a file there is still open.
  ~TinyFileSystem() {
    if (why_not_.empty()) ::umount2(root_.path().c_str(), MNT_DETACH);
  }
  const std::string& why_not() const { return why_not_; }
  const std::string& path() const { return root_.path(); }

  // Writes a filler file until not one byte more fits; false when the disk never filled.
  bool fill() const {
    // Writing whole pages first and then single bytes uses up even the last partial page of space.
    const int fd = ::open((root_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const std::string page(4096, 'x');
    while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
    }
    while (::write(fd, "x", 1) == 1) {
    }
    // errno is read right after the failing write, before close can change it. A stop for any
    // reason other than ENOSPC counts as not filled.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
  }
  // Only the filler is removed, which gives the space back while the answers stay.
  void free_space() const { std::filesystem::remove(root_ / "filler"); }

 private:
  test::TempDir root_;
  std::string why_not_;
};

// While no byte fits, answering must neither create an empty file nor spoil an existing one. Once
// space returns, the same answer goes through.
TEST(Answer, OnAFullDiskTheAnswerFileIsWholeOrAbsentAndNoPartIsLeft) {
  TinyFileSystem disk;
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  const std::string markers = disk.path();
  ::setenv("VORN_MARKER_DIR", markers.c_str(), 1);
  // This is written before filling, so there is a whole earlier answer to protect.
  vorn::answer("asked-before", "deny");
  ASSERT_TRUE(disk.fill());
  // The fault's condition: a new empty file can still be made where no byte can be written.
  const int probe = ::open((markers + "/probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(probe, 0);
  EXPECT_EQ(::write(probe, "x", 1), -1);
  ::close(probe);
  ::unlink((markers + "/probe").c_str());

  // Both answers find no space: one would create a new file and the other would replace deny.
  vorn::answer("asked-now", "allow");
  vorn::answer("asked-before", "allow");
  EXPECT_FALSE(std::filesystem::exists(markers + "/asked-now.ans")) << "no answer, not an empty one";
  EXPECT_EQ(test::read(markers + "/asked-before.ans"), "deny") << "the earlier answer, whole";
  // Nothing else from either attempt may remain beside the filler.
  EXPECT_EQ(names_in(markers), (std::vector<std::string>{"asked-before.ans", "filler"}));

  // With the filler gone, the retried answer succeeds, and the listing shows only the two answers.
  disk.free_space();
  vorn::answer("asked-now", "allow");
  EXPECT_EQ(test::read(markers + "/asked-now.ans"), "allow");
  EXPECT_EQ(names_in(markers), (std::vector<std::string>{"asked-before.ans", "asked-now.ans"}));
}

// answer creates no folders: a missing marker folder stays missing.
TEST(Answer, DoesNotCreateAMissingMarkerFolder) {
  test::TempDir root;
  ::setenv("VORN_MARKER_DIR", (root / "absent").c_str(), 1);
  vorn::answer("a1", "allow");
  EXPECT_FALSE(std::filesystem::exists(root / "absent"));
}

// dismiss deletes <id>.flag even when it is read-only, and leaves alone the like-named file
// without the suffix. A flag that is a symlink is removed without touching its target.
TEST(Dismiss, RemovesTheFlagFileReadOnlyOrNotAndOnlyThat) {
  test::TempDir markers;
  ::setenv("VORN_MARKER_DIR", markers.path().c_str(), 1);
  test::write(markers / "a1.flag", "");
  ::chmod((markers / "a1.flag").c_str(), 0444);
  test::write(markers / "a1", "agent");
  test::write(markers / "target.flag", "");
  // link.flag points at target.flag, so the test can tell removing the link from removing through
  // it.
  ASSERT_EQ(::symlink((markers / "target.flag").c_str(), (markers / "link.flag").c_str()), 0);

  vorn::dismiss("a1");
  vorn::dismiss("link");
  vorn::dismiss("missing");
  vorn::dismiss("../a1");
  EXPECT_FALSE(std::filesystem::exists(markers / "a1.flag"));
  EXPECT_TRUE(std::filesystem::exists(markers / "a1"));
  EXPECT_FALSE(std::filesystem::is_symlink(markers / "link.flag"));
  EXPECT_TRUE(std::filesystem::exists(markers / "target.flag")) << "the link goes, not its target";
}

TEST(OpenLink, StartsTheUrlHandlerOnlyForWebAddressesWithTheAddressAsOneArgument) {
  StubPrograms stubs{"xdg-open"};
  for (const char* refused : {"HTTP://x", " https://x", "ftp://x", "file:///etc", "javascript:x"})
    vorn::open_link(refused);
  // The bare scheme with nothing after it still counts as a web address.
  vorn::open_link("http://");
  ASSERT_EQ(stubs.lines(1).size(), 1u);  // programs run on their own: one at a time keeps the order
  // Spaces, quotes, $, & and ; must arrive as one unchanged argument, which shows the address is
  // neither split nor expanded on the way.
  vorn::open_link("https://example.org/a b?c=1&d='$x';e");
  auto lines = stubs.lines(2);
  ASSERT_EQ(lines.size(), 2u);
  // Only the part before ">" is compared, because xdg-open's working folder is not what this test
  // checks.
  EXPECT_EQ(lines[0].substr(0, lines[0].find('>')), "xdg-open|http://");
  EXPECT_EQ(lines[1].substr(0, lines[1].find('>')), "xdg-open|https://example.org/a b?c=1&d='$x';e");
}

// The folder is compared through its canonical path because the stub logs pwd -P, which resolves
// symlinks.
TEST(StartFresh, OpensTheTerminalInTheFolderWhateverCharactersItsNameHolds) {
  StubPrograms stubs{"x-terminal-emulator", "xterm"};
  test::TempDir root;
  // The name holds a space, &, %, $, both quotes and ;, each of which means something to a shell.
  const std::string odd = root / "a b&c%d$e'f\"g;h";
  ::mkdir(odd.c_str(), 0755);
  ::mkdir((root / "real").c_str(), 0755);
  ASSERT_EQ(::symlink((root / "real").c_str(), (root / "link").c_str()), 0);

  vorn::start_fresh(odd);
  auto lines = stubs.lines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "x-terminal-emulator" + kTerminalArgs + ">" +
                          std::filesystem::canonical(odd).string());

  // A symlink to a folder is accepted, and the terminal ends up in the link's target.
  vorn::start_fresh(root / "link");
  lines = stubs.lines(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "x-terminal-emulator" + kTerminalArgs + ">" +
                          std::filesystem::canonical(root / "real").string());
}

// With no x-terminal-emulator on PATH, xterm is started with the same arguments in the same
// folder.
TEST(StartFresh, FallsBackToAnotherTerminalOnlyWhenTheFirstCannotStart) {
  StubPrograms stubs{"xterm"};
  test::TempDir root;
  vorn::start_fresh(root.path());
  auto lines = stubs.lines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "xterm" + kTerminalArgs + ">" + std::filesystem::canonical(root.path()).string());
}

// An empty path, a missing path, a plain file, a dangling link and a path cut by an embedded NUL
// each start nothing.
TEST(StartFresh, StartsNothingForWhatIsNotAFolder) {
  StubPrograms stubs{"x-terminal-emulator", "xterm"};
  test::TempDir root;
  test::write(root / "file", "");
  ASSERT_EQ(::symlink((root / "nowhere").c_str(), (root / "broken").c_str()), 0);
  for (const std::string& path : {std::string(), root / "missing", root / "file", root / "broken",
                                  root.path() + std::string("\0x", 2)})
    vorn::start_fresh(path);
  // This is the one valid folder, so the single recorded line must carry its path.
  vorn::start_fresh(root.path());  // the one start that must show up
  auto lines = stubs.lines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(">" + std::filesystem::canonical(root.path()).string()), std::string::npos);
}

// A started program inherits descriptors 0, 1 and 2 and nothing else, even handles opened without
// close-on-exec.
TEST(StartProgram, PassesOnlyTheStandardStreams) {
  test::TempDir dir;
  const std::string record = dir / "fds";
  // 0 to 2 are already open, so this handle lands at 3 or above.
  const int inheritable = ::open("/dev/null", O_RDONLY);  // no close-on-exec, as libraries leave some
  ASSERT_GE(inheritable, 3);
  // The child writes to a .part file and then renames it, so the poll below never reads a
  // half-written listing.
  ASSERT_TRUE(vorn::platform::start_program(
      "/bin/sh", {"-c", "ls /proc/self/fd > \"$0.part\"; mv \"$0.part\" \"$0\"", record}));
  for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::close(inheritable);
  // ls's own listing handle is the one entry above 2.
  std::istringstream listed(test::read(record));
  std::vector<int> fds;
  for (int fd; listed >> fd;) fds.push_back(fd);
  ASSERT_GE(fds.size(), 3u);
  EXPECT_EQ(std::vector<int>(fds.begin(), fds.begin() + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_LE(fds.size(), 4u) << test::read(record);
}

// keep_standard_streams_open must fill closed slots 0 and 2 with /dev/null. That way the next open
// lands above 2 instead of in a standard slot.
TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullBeforeAnythingElseTakesThem) {
  // This runs in a child so that closing stdin and stderr cannot disturb the test runner. Exit
  // code 0 means every check held.
  EXPECT_EXIT(
      {
        ::close(0);
        ::close(2);
        vorn::platform::keep_standard_streams_open();
        const int next = ::open("/dev/null", O_RDONLY);
        char target[64] = {};
        const bool null_at_2 = ::readlink("/proc/self/fd/2", target, sizeof target - 1) > 0 &&
                               std::string(target) == "/dev/null";
        ::_exit(next > 2 && null_at_2 && ::fcntl(0, F_GETFD) != -1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A started program that has exited must be reaped, leaving no zombie child of this process.
TEST(StartProgram, LeavesNoZombieBehind) {
  StubPrograms stubs{"xdg-open"};
  vorn::open_link("https://example.org");
  ASSERT_EQ(stubs.lines(1).size(), 1u);
  // Counts the /proc entries whose status names this process as parent and shows state Z.
  auto zombies = [] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::string status = test::read(entry.path() / "status");
      if (status.find("\nPPid:\t" + std::to_string(::getpid()) + "\n") != std::string::npos &&
          status.find("State:\tZ") != std::string::npos)
        ++count;
    }
    return count;
  };
  // Reaping can lag behind the exit, so zero is awaited for up to about five seconds.
  int left = zombies();
  for (int attempt = 0; attempt < 500 && left > 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    left = zombies();
  }
  EXPECT_EQ(left, 0);
}

// The toolkit sets variables for itself after start-up (GDK_BACKEND=x11): a program started for
// the user runs with the environment the process started with. Run apart: the kept copy is global.
TEST(StartProgram, RunsWithTheEnvironmentThisProcessStartedWith) {
  // The stub here is a script named after the record, run by path. The empty StubPrograms list
  // only sets up the record file and PATH.
  EXPECT_EXIT(
      {
        StubPrograms stubs{};
        test::write(stubs.record() + ".sh",
                    "#!/bin/sh\nprintf '%s|%s\\n' \"${GDK_BACKEND-unset}\" \"${LATER-unset}\" >> \"$VORN_TEST_RECORD\"\n");
        ::chmod((stubs.record() + ".sh").c_str(), 0755);
        ::setenv("GDK_BACKEND", "wayland", 1);
        vorn::platform::keep_start_environment();
        ::setenv("GDK_BACKEND", "x11", 1);
        ::setenv("LATER", "set", 1);
        vorn::platform::start_program(stubs.record() + ".sh", {});
        auto lines = stubs.lines(1);
        ::_exit(lines.size() == 1 && lines[0] == "wayland|unset" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
