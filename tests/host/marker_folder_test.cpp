// The marker folder as another user or a hostile file may leave it: the host writes nothing it
// should not, never blocks on what stands at a name, and says once why it refuses a folder.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "actions.hpp"
#include "marker_dir.hpp"
#include "support.hpp"

namespace {

using framework::Json;

// A user id other than the test's own; the chown calls that give folders to it assert success, so
// these tests need the privilege to change owners.
constexpr uid_t kOtherUser = 54321;

// A blocked write is the fault looked for: a hang ends the test process instead of the run.
class HangGuard {
 public:
  // SIGALRM after 20 seconds ends the process by default, so a test blocked on a write fails
  // loudly instead of stalling the run; the destructor cancels the alarm.
  HangGuard() { ::alarm(20); }
  ~HangGuard() { ::alarm(0); }
};

// Runs work with stderr captured and returns what it wrote, so notices can be compared exactly and
// counted.
std::string stderr_of(const std::function<void()>& work) {
  testing::internal::CaptureStderr();
  work();
  return testing::internal::GetCapturedStderr();
}

void make_socket(const std::string& path) {
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the buffer, leaving the zeroed last byte as the terminator.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);  // the socket file stays
}

// The exact one-line notice printed when a marker folder is refused.
std::string refusal(const std::string& folder, const std::string& reason) {
  return "vorn: not using the marker folder " + folder + ": " + reason + "\n";
}

TEST(MarkerFolder, IsUsedOnlyWhenItIsTheUsersOwnAndNobodyElseMayWriteToIt) {
  test::TempDir root;
  ::mkdir((root / "target").c_str(), 0700);
  // Builds a maker that creates a folder, sets its mode with chmod so the umask cannot narrow it,
  // hands it to the owner, then puts an agent file a1 and its a1.flag inside so dismiss has
  // something to remove and the listing something to show.
  const auto folder_with = [](mode_t mode, uid_t owner = 0) {
    return [mode, owner](const std::string& path) {
      ::mkdir(path.c_str(), 0700);
      ::chmod(path.c_str(), mode);
      ASSERT_EQ(::chown(path.c_str(), owner, 0), 0);
      test::write(path + "/a1", "chat");
      test::write(path + "/a1.flag", "alert");
    };
  };
  // Only write bits for group or others matter, so 0755 is accepted; the sticky bit does not make
  // a shared folder acceptable, and a link is refused even when it points at a good folder.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;  // nullptr: the folder is used
  } cases[] = {
      {"private", folder_with(0700), nullptr},
      {"readable", folder_with(0755), nullptr},
      {"group-writable", folder_with(0770), "other users may write to it"},
      {"world-writable", folder_with(0707), "other users may write to it"},
      {"shared-sticky", folder_with(01777), "other users may write to it"},
      {"other-owner", folder_with(0700, kOtherUser), "it belongs to another user (uid 54321)"},
      {"other-owner-open", folder_with(0777, kOtherUser), "it belongs to another user (uid 54321)"},
      {"link", [&root](const std::string& path) { ::symlink((root / "target").c_str(), path.c_str()); },
       "it is a symbolic link"},
      {"file", [](const std::string& path) { test::write(path, "x"); }, "it is not a folder"},
  };
  test::HeadlessApp app;
  app.add_window("strip0");
  for (const auto& c : cases) {
    const std::string folder = root / c.name;
    c.make(folder);
    ::setenv("VORN_MARKER_DIR", folder.c_str(), 1);
    Json listing;
    // The heartbeat, answer, dismiss and a read_dir listing of the folder through the dispatcher
    // run under one capture, so the single notice covers all four.
    const std::string said = stderr_of([&] {
      vorn::touch_alive();
      vorn::answer("a1", "allow");
      vorn::dismiss("a1");
      // The listing succeeds even for a refused folder; it is simply empty.
      listing = framework::headless::invoke(app.host(), "strip0", "read_dir", Json{{"dir", folder}}).value();
    });
    if (c.reason == nullptr) {
      EXPECT_EQ(said, "") << c.name;
      EXPECT_TRUE(std::filesystem::exists(folder + "/.alive")) << c.name;
      EXPECT_EQ(test::read(folder + "/a1.ans"), "allow") << c.name;
      EXPECT_FALSE(std::filesystem::exists(folder + "/a1.flag")) << c.name;
      EXPECT_NE(std::find(listing.begin(), listing.end(), Json("a1")), listing.end()) << c.name;
      continue;
    }
    // Said once for the four uses; nothing written or removed; the page sees no agents.
    EXPECT_EQ(said, refusal(folder, c.reason)) << c.name;
    EXPECT_EQ(listing, Json::array()) << c.name;
    // The listing still writes its debug line, as for a folder that cannot be opened.
    ::setenv("VORN_DEBUG", "", 1);
    EXPECT_EQ(stderr_of([&] {
                (void)framework::headless::invoke(app.host(), "strip0", "read_dir", Json{{"dir", folder}});
              }),
              "vorn: read_dir(" + folder + ") -> 0 entries\n")
        << c.name;
    ::unsetenv("VORN_DEBUG");
    // For the link, the folder it points at must get no files; that target never held a flag, so
    // the flag check applies only when inside is the folder itself.
    const std::string inside = std::string(c.name) == "link" ? root / "target" : folder;
    if (std::filesystem::is_directory(inside)) {
      EXPECT_FALSE(std::filesystem::exists(inside + "/.alive")) << c.name;
      EXPECT_FALSE(std::filesystem::exists(inside + "/a1.ans")) << c.name;
      if (inside == folder) {
        EXPECT_TRUE(std::filesystem::exists(inside + "/a1.flag")) << c.name;
      }
    }
    // Only the marker folder's own listing is refused, and marker_dir still names it.
    EXPECT_EQ(framework::headless::invoke(app.host(), "strip0", "marker_dir").value(), Json(folder));
  }
  ::chown((root / "other-owner").c_str(), 0, 0);
  ::chown((root / "other-owner-open").c_str(), 0, 0);
  // VORN_MARKER_DIR now names the last case's plain file, so other-owner-open, now owned by uid 0,
  // is no longer the marker folder and lists normally though anyone may write to it.
  EXPECT_NE(framework::headless::invoke(app.host(), "strip0", "read_dir",
                                        Json{{"dir", root / "other-owner-open/"}}).value(),
            Json::array());
}

TEST(MarkerFolder, SaysWhyOnceAndAgainOnlyWhenTheReasonChangesOrTheFolderWasFixed) {
  test::TempDir root;
  const std::string folder = root / "markers";
  ::mkdir(folder.c_str(), 0700);
  ::chmod(folder.c_str(), 0777);
  ::setenv("VORN_MARKER_DIR", folder.c_str(), 1);
  const auto beats = [](int count) {
    return stderr_of([count] {
      for (int i = 0; i < count; ++i) vorn::touch_alive();
    });
  };
  // Three heartbeats in a refused folder print the notice once.
  EXPECT_EQ(beats(3), refusal(folder, "other users may write to it"));
  ASSERT_EQ(::chown(folder.c_str(), kOtherUser, 0), 0);
  // A new reason prints a new notice, once across two beats.
  EXPECT_EQ(beats(2), refusal(folder, "it belongs to another user (uid 54321)"));
  ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
  ::chmod(folder.c_str(), 0700);
  // With owner and mode restored the folder is used silently, and making it open again prints the
  // notice afresh even though the reason matches the first one.
  EXPECT_EQ(beats(1), "");
  EXPECT_TRUE(std::filesystem::exists(folder + "/.alive")) << "a fixed folder is taken up";
  ::chmod(folder.c_str(), 0777);
  EXPECT_EQ(beats(2), refusal(folder, "other users may write to it"));
}

TEST(MarkerFolder, TheNoticeStaysOneLineWhateverTheFolderIsCalled) {
  test::TempDir root;
  const std::string folder = root / "two\nlines\\";
  ::mkdir(folder.c_str(), 0777);
  ::chmod(folder.c_str(), 0777);
  ::setenv("VORN_MARKER_DIR", folder.c_str(), 1);
  const std::string said = stderr_of([] { vorn::touch_alive(); });
  // The newline and the backslash are written as \x escapes, so the folder name cannot split the
  // notice into several lines.
  EXPECT_EQ(said, refusal(root.path() + "/two\\x0alines\\x5c", "other users may write to it"));
}

TEST(MarkerFolder, BelongsToTheEffectiveUser) {
  test::TempDir root;
  ::chmod(root.path().c_str(), 0755);
  // root is opened to others so the other user can reach mine and roots after the switch.
  const std::string mine = root / "mine", roots = root / "roots";
  ::mkdir(mine.c_str(), 0700);
  ASSERT_EQ(::chown(mine.c_str(), kOtherUser, kOtherUser), 0);
  ::mkdir(roots.c_str(), 0755);
  // The owner check compares against the effective user, so after this switch mine, owned by that
  // user, is accepted and roots, owned by uid 0, is refused.
  if (::seteuid(kOtherUser) != 0) GTEST_SKIP() << "cannot act as another user";
  ::setenv("VORN_MARKER_DIR", mine.c_str(), 1);
  const std::string said_mine = stderr_of(vorn::touch_alive);
  struct stat alive {};
  const bool written = ::stat((mine + "/.alive").c_str(), &alive) == 0;
  ::setenv("VORN_MARKER_DIR", roots.c_str(), 1);
  const std::string said_roots = stderr_of(vorn::touch_alive);
  // The effective user is restored before any check, since a failing ASSERT returns early and
  // would leave later tests acting as the other user.
  ASSERT_EQ(::seteuid(0), 0);

  EXPECT_EQ(said_mine, "");
  ASSERT_TRUE(written);
  // .alive is created by, and belongs to, the effective user.
  EXPECT_EQ(alive.st_uid, kOtherUser);
  EXPECT_EQ(said_roots, refusal(roots, "it belongs to another user (uid 0)"));
  EXPECT_FALSE(std::filesystem::exists(roots + "/.alive"));
}

TEST(HostWrites, OnlyARegularFileIsWrittenAndNothingAtTheNameBlocksOrIsFollowed) {
  HangGuard guard;
  test::TempDir markers, elsewhere;
  ::setenv("VORN_MARKER_DIR", markers.path().c_str(), 1);
  const std::string victim = elsewhere / "precious";
  test::write(victim, "keep me");
  const struct {
    const char* kind;
    std::function<bool(const std::string&)> make;  // false: this system cannot make it
  } cases[] = {
      {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      {"socket", [](const std::string& p) { make_socket(p); return true; }},
      {"link", [&victim](const std::string& p) { return ::symlink(victim.c_str(), p.c_str()) == 0; }},
      {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
      {"device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
  };
  for (const auto& c : cases) {
    for (const char* name : {".alive", "a1.ans"}) std::filesystem::remove(markers / name);
    // Both names get the same kind; kinds this system cannot make are skipped.
    if (!c.make(markers / ".alive") || !c.make(markers / "a1.ans")) continue;
    struct stat before {};
    // lstat sees a link as a link and not as its target.
    ASSERT_EQ(::lstat((markers / "a1.ans").c_str(), &before), 0);
    vorn::touch_alive();
    vorn::answer("a1", "allow");
    for (const char* name : {".alive", "a1.ans"}) {
      struct stat after {};
      ASSERT_EQ(::lstat((markers / name).c_str(), &after), 0) << c.kind << " " << name;
      // Neither name changes kind, so nothing at either name was replaced, removed or written
      // through.
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << c.kind << " " << name;
    }
    // Exactly the two planted entries remain, so no temporary or renamed file is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(markers.path()), {}), 2) << c.kind
        << ": no new file is left beside them";
  }
  // Writing through the link would have changed this file in the other folder.
  EXPECT_EQ(test::read(victim), "keep me");
}

TEST(HostWrites, ABackslashInTheFolderOrIdIsPartOfTheName) {
  test::TempDir root;
  // The folder's name ends in a backslash, which must be kept as an ordinary character.
  const std::string folder = root / "markers\\";
  ::setenv("VORN_MARKER_DIR", folder.c_str(), 1);
  vorn::touch_alive();
  vorn::answer("a\\b", "deny");
  EXPECT_EQ(test::read(folder + "/a\\b.ans"), "deny");
  EXPECT_TRUE(std::filesystem::exists(folder + "/.alive"));
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(root.path()))
    beside.push_back(entry.path().filename());
  // Only the backslash-named folder appears in root, so neither the folder nor the answer file
  // landed under a name cut at the backslash.
  EXPECT_EQ(beside, std::vector<std::string>{"markers\\"}) << "nothing lands beside the folder";
}

}  // namespace
