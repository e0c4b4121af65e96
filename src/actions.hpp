#pragma once
// The user's clicks carried out of the host: answers, dismissals, links and fresh agents.
// Each does its work at once, never waits for a program it starts, and reports nothing.
#include <string>

namespace vorn {

// Writes "allow" or "deny" (exactly) as the whole answer file <id>.ans in the marker directory,
// when that folder may be used and nothing but a regular file stands at the name. The file is
// replaced in one step: the agents' side reads the earlier answer or the whole new one, never an
// empty or partial file. The new file's dotted name never reads as an agent.
void answer(std::string id, std::string verdict);

// Deletes <id>.flag in the marker directory (the entry itself, read-only or not).
void dismiss(std::string id);

// Opens an "https://" or "http://" address with the desktop's URL handler.
void open_link(std::string url);

// Opens a terminal in an existing folder (links followed) running "claude" in a shell that
// stays open afterwards.
void start_fresh(std::string cwd);

// The id names a file directly in the marker directory: no "/", ":" or NUL.
bool is_plain_file_name(const std::string& id);

}  // namespace vorn
