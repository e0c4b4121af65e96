/*
 * Tests the host's three file queries: modification time in milliseconds, reading a file as UTF-8
 * text, and listing a folder's regular files. Each test builds its cases in a temporary folder
 * from plain files, links, FIFOs, sockets, devices or sparse files, and checks that anything
 * missing, special, invalid or oversized gives the empty or -1 answer rather than an error or a
 * hang. set_mtime pins exact timestamps so the millisecond flooring can be checked.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "file_queries.hpp"
#include "support.hpp"

namespace {

// Sets access and modification time to the same instant; AT_SYMLINK_NOFOLLOW would stamp a link
// itself, though the tests only stamp real files and folders.
void set_mtime(const std::string& path, time_t seconds, long nanoseconds) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Times are floored, not rounded: 999'900 ns is still 0 ms, 1'000'000 ns is 1 ms, and
// 1'700'000'000 s plus 123'456'789 ns ends in 123 ms. Any instant before the epoch, even -1 s plus
// 999'999'900 ns (100 ns before it), gives -1, the same answer as a missing file.
TEST(FileMtime, FloorsToWholeMillisecondsAndRefusesTimesBefore1970) {
  test::TempDir dir;
  const std::string file = dir / "a";
  test::write(file, "x");
  struct Case {
    time_t seconds;
    long nanoseconds;
    double expected;
  } cases[] = {
      {0, 0, 0},
      {0, 999'900, 0},
      {0, 1'000'000, 1},
      {-1, 999'999'900, -1},
      {1'700'000'000, 123'456'789, 1'700'000'000'123.0},
      {-86400, 0, -1},
  };
  for (const auto& c : cases) {
    set_mtime(file, c.seconds, c.nanoseconds);
    EXPECT_EQ(vorn::file_mtime_ms(file), c.expected) << c.seconds << "s " << c.nanoseconds << "ns";
  }
}

TEST(FileMtime, FollowsLinksAndAnswersMinusOneForWhatIsNotThere) {
  test::TempDir dir;
  test::write(dir / "target", "x");
  set_mtime(dir / "target", 1000, 0);
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  ::mkdir((dir / "sub").c_str(), 0755);
  set_mtime(dir / "sub", 2000, 5'000'000);

  // The link's target was stamped at 1000 s, hence 1'000'000 ms; the folder's 2000 s plus 5 ms
  // gives 2'000'005.
  EXPECT_EQ(vorn::file_mtime_ms(dir / "link"), 1'000'000);
  EXPECT_EQ(vorn::file_mtime_ms(dir / "sub"), 2'000'005);
  EXPECT_EQ(vorn::file_mtime_ms(dir / "dangling"), -1);
  EXPECT_EQ(vorn::file_mtime_ms(dir / "missing"), -1);
  EXPECT_EQ(vorn::file_mtime_ms(""), -1);
  // The target exists, so answering -1 shows that a path with an embedded NUL is refused rather
  // than cut at the NUL.
  EXPECT_EQ(vorn::file_mtime_ms(std::string(dir / "target") + std::string("\0x", 2)), -1);
}

TEST(ReadText, AnswersValidUtf8ExactlyAndEmptyForAnythingElse) {
  test::TempDir dir;
  // A byte-order mark, CRLF endings and a NUL byte are all valid UTF-8 and come back byte for
  // byte, with nothing stripped or converted.
  const std::pair<std::string, std::string> kept[] = {
      {"bom", "\xEF\xBB\xBFid=a\r\nmode=x\r\n"},
      {"nul", std::string("a\0b", 3)},
      {"four-byte", "\xF0\x9F\x98\x80"},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : kept) {
    test::write(dir / name, bytes);
    EXPECT_EQ(vorn::read_text_or_empty(dir / name), bytes) << name;
  }
  // Any invalid sequence, whether a stray byte, an overlong form, a surrogate, a value above the
  // Unicode maximum or a sequence cut off at the end, turns the whole file into empty text, not
  // just the bad part.
  const std::pair<std::string, std::string> refused[] = {
      {"one-bad-byte", "valid text \xFF then more"},
      {"overlong", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"above-max", "\xF4\x90\x80\x80"},
      {"cut-short", "abc\xE2\x82"},
  };
  for (const auto& [name, bytes] : refused) {
    test::write(dir / name, bytes);
    EXPECT_EQ(vorn::read_text_or_empty(dir / name), "") << name;
  }
  EXPECT_EQ(vorn::read_text_or_empty(dir / "missing"), "");
  // A folder given as the file also reads as empty.
  EXPECT_EQ(vorn::read_text_or_empty(dir.path()), "");
  EXPECT_EQ(vorn::read_text_or_empty(""), "");
}

TEST(ReadText, FollowsLinksToFiles) {
  test::TempDir dir;
  test::write(dir / "target", "hello");
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(vorn::read_text_or_empty(dir / "link"), "hello");
}

TEST(ReadText, SpecialFilesAnswerEmptyAtOnceWithoutBlocking) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  // /dev/zero never ends a read and a FIFO with no writer blocks an ordinary open, so an empty
  // answer arriving at all, through links too, shows neither is read like a file.
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "fifo-link").c_str()), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = dir / "sock";
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  // Binding creates the socket's file at that path; it stays until the folder is removed.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A blocking open or an endless read would hang the test here.
  for (const char* name : {"fifo", "zero", "fifo-link", "sock"})
    EXPECT_EQ(vorn::read_text_or_empty(dir / name), "") << name;
  ::close(sock);
}

TEST(ReadText, AFileTooLargeForMemoryAnswersEmpty) {
  // A sparse file whose size no buffer can hold; tmpfs allows such sizes, ext4 does not.
  char path[] = "/dev/shm/vorn-test-huge-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) GTEST_SKIP() << "no /dev/shm";
  // 2^50 bytes is more than any buffer can hold, so the query must answer empty rather than fail
  // to allocate; the test skips where the size is refused.
  const bool sized = ::ftruncate(fd, off_t{1} << 50) == 0;
  ::close(fd);
  if (!sized) {
    ::unlink(path);
    GTEST_SKIP() << "the file system refuses the size";
  }
  EXPECT_EQ(vorn::read_text_or_empty(path), "");
  ::unlink(path);
}

TEST(ReadText, AnswersEmptyAboveTheSizeLimitWithoutReadingIt) {
  test::TempDir dir;
  // Exactly kTextLimit bytes is still read; one byte more gives empty text.
  const std::string at_limit(vorn::kTextLimit, 'a');
  test::write(dir / "at-limit", at_limit);
  test::write(dir / "one-more", at_limit + "b");
  EXPECT_EQ(vorn::read_text_or_empty(dir / "at-limit"), at_limit);
  EXPECT_EQ(vorn::read_text_or_empty(dir / "one-more"), "");
  // A sparse 100 MB tool file as a runaway agent might leave it.
  int fd = ::open((dir / "a.tool").c_str(), O_CREAT | O_WRONLY, 0644);
  // The sparse file takes no disk space but reports a size of 100'000'000 bytes, which must be
  // refused from its size.
  ASSERT_EQ(::ftruncate(fd, 100'000'000), 0);
  ::close(fd);
  EXPECT_EQ(vorn::read_text_or_empty(dir / "a.tool"), "");
}

TEST(ListDirFiles, ListsRegularFilesOnly) {
  test::TempDir dir;
  test::write(dir / "a", "");
  test::write(dir / "a.tool", "");
  test::write(dir / ".alive", "");
  ::mkdir((dir / "s").c_str(), 0755);
  ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "l").c_str()), 0);
  // Links are not followed here, unlike in read_text_or_empty and file_mtime_ms: l points at a
  // regular file and is still left out.
  ASSERT_EQ(::symlink((dir / "s").c_str(), (dir / "j").c_str()), 0);
  // Neither a FIFO, a socket nor a device is an agent.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  (dir / "sock").copy(address.sun_path, sizeof address.sun_path - 1);
  // The zeroed address keeps a terminating NUL after the copied path.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  (void)::mknod((dir / "dev").c_str(), S_IFCHR | 0600, makedev(1, 3));  // where the system allows
  // Only a, a.tool and .alive remain: the folder, both links, the FIFO, the socket and any device
  // made are left out, and dot files are not hidden.
  auto names = vorn::list_dir_files(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".alive", "a", "a.tool"}));
}

TEST(ListDirFiles, ReplacesEachBadSequenceInANameWithOneReplacementCharacter) {
  test::TempDir dir;
  // Each invalid byte counts as its own bad sequence, so \xFF\xFE becomes two replacement
  // characters, while the incomplete \xE2\x82 at the end becomes one.
  test::write(dir / "bad\xFF\xFEname", "");
  test::write(dir / "cut\xE2\x82", "");
  auto names = vorn::list_dir_files(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad\xEF\xBF\xBD\xEF\xBF\xBDname",
                                             "cut\xEF\xBF\xBD"}));
}

TEST(ListDirFiles, AnswersEmptyForWhatCannotBeListed) {
  test::TempDir dir;
  test::write(dir / "file", "");
  ::mkdir((dir / "empty").c_str(), 0755);
  // A folder with no entries, a missing path, a plain file and the empty path all give an empty
  // list.
  for (const std::string& path : {dir / "empty", dir / "missing", dir / "file", std::string()})
    EXPECT_TRUE(vorn::list_dir_files(path).empty()) << path;
}

TEST(ListDirFiles, DebugLineCountsEveryEntryAndIsWrittenOnlyWhileTheVariableIsSet) {
  test::TempDir dir;
  test::write(dir / "a", "");
  test::write(dir / "a.tool", "");
  ::mkdir((dir / "s").c_str(), 0755);
  ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "l").c_str()), 0);

  struct Case {
    const char* value;  // nullptr: unset
    std::string path;
    std::string line;
  } cases[] = {
      {"", dir.path(), "vorn: read_dir(" + dir.path() + ") -> 4 entries\n"},
      {"1", dir / "missing", "vorn: read_dir(" + dir / "missing" + ") -> 0 entries\n"},
      {"1", "", "vorn: read_dir() -> 0 entries\n"},
      {"\xFF", dir.path(), ""},
      {nullptr, dir.path(), ""},
  };
  for (const auto& c : cases) {
    if (c.value) ::setenv("VORN_DEBUG", c.value, 1); else ::unsetenv("VORN_DEBUG");
    testing::internal::CaptureStderr();
    auto names = vorn::list_dir_files(c.path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << (c.value ? c.value : "unset");
  }
  ::unsetenv("VORN_DEBUG");
}

}  // namespace
