// One Vorn per user and display: how DISPLAY names a session, where its lock lies, and the lock
// itself on real folders (held across processes, dropped by the kernel when its holder is killed,
// never taken in a folder that someone else could reach).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "single_instance.hpp"
#include "support.hpp"

namespace {

using vorn::InstanceClaim;
using Outcome = InstanceClaim::Outcome;

TEST(DisplaySession, SpellsEachDisplayOneWay) {
  const struct {
    const char* display;
    const char* session;
  } cases[] = {
      {":0", ":0"},           {":0.0", ":0"},          {"unix:0", ":0"},
      {"unix:0.1", ":0"},     {":00", ":0"},           {"unix/:0", ":0"},
      {":1", ":1"},           {":10.2", ":10"},        {"otherhost:0", "otherhost:0"},
      {"tcp/otherhost:0.0", "otherhost:0"},            {"localhost:10.0", "localhost:10"},
      {"[::1]:2", "[::1]:2"},
  };
  for (const auto& c : cases) EXPECT_EQ(vorn::display_session(c.display), c.session) << c.display;
}

TEST(DisplaySession, NamesNoSessionForWhatIsNoDisplay) {
  for (const char* display : {"", "0", ":", ":x", ":0.", ":0.x", "otherhost", ":-1", ":0 ", ": 0"})
    EXPECT_EQ(vorn::display_session(display), std::nullopt) << '"' << display << '"';
}

TEST(InstanceLockPlace, IsTheRuntimeFolderOrElseTheCacheFolderWithTheMachinesName) {
  auto place = vorn::instance_lock_place(":0", "/run/user/1000", "/home/u/.cache", "box");
  ASSERT_TRUE(place);
  EXPECT_EQ(place->folder, "/run/user/1000/vorn-instance");
  EXPECT_EQ(place->name, "display-:0.lock");

  // Without a runtime folder (a relative one counts as none), a home folder shared by several
  // machines must not make one machine's Vorn stop another's.
  for (const std::optional<std::string>& runtime : {std::optional<std::string>(), std::optional<std::string>("run"),
                                                    std::optional<std::string>("")}) {
    place = vorn::instance_lock_place("otherhost:1", runtime, "/home/u/.cache", "box");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->folder, "/home/u/.cache/vorn-instance");
    EXPECT_EQ(place->name, "box-display-otherhost:1.lock");
  }
  EXPECT_EQ(vorn::instance_lock_place(":0", std::nullopt, "/c", "a/b")->name, "a_b-display-:0.lock");
  EXPECT_FALSE(vorn::instance_lock_place(":0", std::nullopt, std::nullopt, "box"));
}

class InstanceLock : public ::testing::Test {
 protected:
  vorn::InstanceLockPlace place() const { return {root.path() + "/vorn-instance", "display-:7.lock"}; }
  InstanceClaim claim() const { return vorn::claim_instance(place(), ::geteuid()); }
  test::TempDir root;
};

TEST_F(InstanceLock, TheFirstHoldsTheSessionUntilItLetsGo) {
  auto first = claim();
  ASSERT_EQ(first.outcome, Outcome::First) << first.reason;
  struct stat folder {};
  ASSERT_EQ(::stat(place().folder.c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  struct stat file {};
  ASSERT_EQ(::stat((place().folder + "/" + place().name).c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0600u);

  EXPECT_EQ(claim().outcome, Outcome::AlreadyRunning);
  EXPECT_EQ(vorn::claim_instance({place().folder, "display-:8.lock"}, ::geteuid()).outcome, Outcome::First);
  first.lock.reset();
  EXPECT_EQ(claim().outcome, Outcome::First);
}

// A terminal that "Start fresh" opened may outlive Vorn: it must not take the session with it.
TEST_F(InstanceLock, ProgramsStartedMeanwhileDoNotInheritIt) {
  auto first = claim();
  ASSERT_EQ(first.outcome, Outcome::First) << first.reason;
  // The pipe's end closes when the child has started the program: then its descriptors are those
  // the program keeps.
  int started[2];
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(started[1]);
  char byte;
  ASSERT_EQ(::read(started[0], &byte, 1), 0);
  ::close(started[0]);
  first.lock.reset();
  EXPECT_EQ(claim().outcome, Outcome::First);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// A child takes the lock and signals through a pipe; the parent then sees it held, kills the
// child with SIGKILL, and takes the lock itself: nothing a crash leaves behind blocks the next.
TEST_F(InstanceLock, AKilledHolderLeavesTheSessionFree) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto held = claim();
    const char outcome = held.outcome == Outcome::First ? 'F' : 'x';
    (void)!::write(ready[1], &outcome, 1);
    for (;;) ::pause();
  }
  char outcome = 0;
  ASSERT_EQ(::read(ready[0], &outcome, 1), 1);
  EXPECT_EQ(outcome, 'F');
  EXPECT_EQ(claim().outcome, Outcome::AlreadyRunning);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(claim().outcome, Outcome::First);
  ::close(ready[0]);
  ::close(ready[1]);
}

// What another user could reach, or what is no plain file, is never locked: the start goes on
// and the reason is told. Nothing here may hang (a FIFO at the lock's name).
TEST_F(InstanceLock, IsNotTakenWhereOthersCouldReachIt) {
  const std::string folder = place().folder;
  const std::string lock = folder + "/" + place().name;
  const struct {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"a folder others may enter", [&] { ::mkdir(folder.c_str(), 0700); ::chmod(folder.c_str(), 0750); },
       "other users may enter it"},
      {"a link to a private folder",
       [&] { ::mkdir((root / "elsewhere").c_str(), 0700); ::symlink((root / "elsewhere").c_str(), folder.c_str()); },
       "it is a symbolic link"},
      {"a file in the folder's place", [&] { test::write(folder, ""); }, "it is not a folder"},
      {"a link at the lock's name",
       [&] { ::mkdir(folder.c_str(), 0700); test::write(root / "target", ""); ::symlink((root / "target").c_str(), lock.c_str()); },
       "Too many levels of symbolic links"},
      {"a FIFO at the lock's name", [&] { ::mkdir(folder.c_str(), 0700); ::mkfifo(lock.c_str(), 0600); },
       "it is not a regular file"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder);
    c.make();
    ::alarm(20);
    const auto claimed = claim();
    ::alarm(0);
    EXPECT_EQ(claimed.outcome, Outcome::Unchecked) << c.what;
    EXPECT_NE(claimed.reason.find(c.reason), std::string::npos) << c.what << ": " << claimed.reason;
  }
  if (::geteuid() == 0) {
    std::filesystem::remove_all(folder);
    ::mkdir(folder.c_str(), 0700);
    ASSERT_EQ(::chown(folder.c_str(), 54321, 0), 0);
    const auto claimed = claim();
    EXPECT_EQ(claimed.outcome, Outcome::Unchecked);
    EXPECT_EQ(claimed.reason, folder + ": it belongs to another user (uid 54321)");
  }
}

// The program's start: a second start in a session says so in one line and ends with 0.
TEST(KeepToOneInstance, ASecondStartSaysSoAndEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempDir runtime;
  ::chmod(runtime.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ::setenv("DISPLAY", "unix:5.0", 1);
  auto first = vorn::claim_instance({runtime.path() + "/vorn-instance", "display-:5.lock"}, ::geteuid());
  ASSERT_EQ(first.outcome, Outcome::First);
  EXPECT_EXIT((void)vorn::keep_to_one_instance(), ::testing::ExitedWithCode(0),
              "^vorn: Vorn is already running on display :5\n$");

  // Another display is another session: the start goes on, saying nothing.
  ::setenv("DISPLAY", ":6", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vorn::keep_to_one_instance().outcome, Outcome::First);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(KeepToOneInstance, WhereItCannotTellItStartsAllTheSameAndSaysWhy) {
  test::TempDir runtime;
  ::chmod(runtime.path().c_str(), 0700);
  ::mkdir((runtime / "vorn-instance").c_str(), 0755);
  ::chmod((runtime / "vorn-instance").c_str(), 0755);
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ::setenv("DISPLAY", ":5", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vorn::keep_to_one_instance().outcome, Outcome::Unchecked);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vorn: cannot tell whether Vorn is already running on display :5 (" + runtime.path() +
                "/vorn-instance: other users may enter it); starting all the same\n");
}

}  // namespace
