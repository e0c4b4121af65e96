/*
 * Tests where the host keeps its marker folder and the heartbeat file it writes there.
 * resolve_marker_dir prefers VORN_MARKER_DIR and falls back to TMPDIR or /tmp with vorn.agents
 * appended; join_marker_path builds a name inside it; touch_alive makes the folder if needed and
 * leaves an empty .alive file.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "marker_dir.hpp"
#include "support.hpp"

namespace {

struct EnvCase {
  const char* marker;  // nullptr: unset
  const char* tmpdir;  // nullptr: unset
  std::string expected;
};

// A non-empty value is used as given, relative or with a space or a backslash; an empty or
// non-UTF-8 value falls back. TMPDIR loses a trailing slash, empty counts as unset, and invalid
// bytes become U+FFFD, so "/t\xFF" gives "/t\xEF\xBF\xBD/vorn.agents".
TEST(MarkerDir, TakesTheVariableWhenUsableElseTheTemporaryFolder) {
  const EnvCase cases[] = {
      {"/srv/markers", "/t", "/srv/markers"},
      {" ", "/t", " "},
      {"markers", "/t", "markers"},
      {"/srv/m\\", "/t", "/srv/m\\"},
      {"", "/t", "/t/vorn.agents"},
      {"\xFF", "/t", "/t/vorn.agents"},
      {nullptr, "/t", "/t/vorn.agents"},
      {nullptr, "/t/", "/t/vorn.agents"},
      {nullptr, nullptr, "/tmp/vorn.agents"},
      {nullptr, "", "/tmp/vorn.agents"},
      {nullptr, "/t\xFF", "/t\xEF\xBF\xBD/vorn.agents"},
  };
  for (const auto& c : cases) {
    if (c.marker) ::setenv("VORN_MARKER_DIR", c.marker, 1); else ::unsetenv("VORN_MARKER_DIR");
    if (c.tmpdir) ::setenv("TMPDIR", c.tmpdir, 1); else ::unsetenv("TMPDIR");
    EXPECT_EQ(vorn::resolve_marker_dir(), c.expected) << (c.marker ? c.marker : "unset");
  }
}

TEST(MarkerDir, JoinAddsASlashOnlyWhenNeeded) {
  EXPECT_EQ(vorn::join_marker_path("/a", ".alive"), "/a/.alive");
  EXPECT_EQ(vorn::join_marker_path("/a/", ".alive"), "/a/.alive");
  EXPECT_EQ(vorn::join_marker_path("/a\\", ".alive"), "/a\\/.alive");  // an ordinary character
}

TEST(Heartbeat, CreatesTheFolderWithParentsAndTruncatesTheFile) {
  test::TempDir root;
  const std::string folder = root / "deep/er/markers";
  ::setenv("VORN_MARKER_DIR", folder.c_str(), 1);
  vorn::touch_alive();
  EXPECT_EQ(test::read(folder + "/.alive"), "");
  struct stat info {};
  // Every folder created, parents included, gets mode 0700.
  for (const std::string& made : {root / "deep", root / "deep/er", folder}) {
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
  }
  ASSERT_EQ(::stat((folder + "/.alive").c_str(), &info), 0);

  // An existing .alive with content is truncated back to empty by the next heartbeat.
  test::write(folder + "/.alive", "someone else's text");
  vorn::touch_alive();
  EXPECT_EQ(test::read(folder + "/.alive"), "");
  ASSERT_EQ(::stat((folder + "/.alive").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
}

TEST(Heartbeat, RelativeFolderIsMadeUnderTheCurrentDirectory) {
  test::TempDir root;
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(root.path().c_str()), 0);
  ::setenv("VORN_MARKER_DIR", "markers", 1);
  vorn::touch_alive();
  EXPECT_TRUE(std::filesystem::exists(root / "markers/.alive"));
  // The previous directory is restored so later tests run from the usual working directory.
  ASSERT_EQ(::chdir(previous), 0);
}

TEST(Heartbeat, AFileWhereTheFolderShouldBeIsSilentlyLeftAlone) {
  test::TempDir root;
  test::write(root / "plain", "x");
  ::setenv("VORN_MARKER_DIR", (root / "plain").c_str(), 1);
  vorn::touch_alive();  // must neither throw nor change the file
  EXPECT_EQ(test::read(root / "plain"), "x");
}

}  // namespace
