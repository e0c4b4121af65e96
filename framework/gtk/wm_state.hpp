#pragma once
// What a window manager may take from a window it has shown (the window unmapped, minimized or
// hidden by "show desktop", its kept-above, every-workspace and no-taskbar states dropped when it
// was mapped again, a border drawn round it), read from the X server, and asking for it again.
#include <chrono>
#include <optional>

#include <gtk/gtk.h>

namespace framework {

// What the window's settings asked of the window manager.
struct WantedShown {
  bool above = false;
  bool sticky = false;
  bool skip_taskbar = false;  // and the pager
  bool borderless = false;
};

// What the window has. A state the window manager does not support reads as granted: it is never
// asked for again.
struct ShownState {
  bool shown = true;  // mapped, its frame too, neither minimized nor hidden
  bool above = true;
  bool sticky = true;
  bool skip_taskbar = true;
  bool skip_pager = true;
  bool borderless = true;  // no X border on the window or on its window manager's frame
};

// What the window lacks of what it wanted: the parts to ask for again.
struct Taken {
  bool shown = false, above = false, sticky = false, skip_taskbar = false, skip_pager = false, border = false;
  bool any() const { return shown || above || sticky || skip_taskbar || skip_pager || border; }
};
Taken taken_from(const WantedShown& wanted, const ShownState& state);

// When to ask again, so that a window manager that takes the same again and again is not fought
// in a loop: the first ask at once; each ask that follows another waits twice as
// long after it as the one before did (1 s, 2 s, 4 s, … up to 64 s); once a minute more than the
// wait has passed without an ask, the waits start again from 1 s. An ask that held (nothing to ask
// for during two seconds after it) ends the run as well: what is taken after that is the user's
// doing (minimizing the strip, say), not a window manager undoing the ask.
class RestorePacing {
 public:
  using Clock = std::chrono::steady_clock;
  // Something is taken: whether to ask for it now; counts the ask when it answers true.
  bool ask_now(Clock::time_point now);
  // Tells that there is nothing to ask for now: nothing is taken, or the user hides the window.
  void settled(Clock::time_point now);

 private:
  bool asked_ = false;
  Clock::time_point last_{};
  Clock::duration wait_{};
  std::optional<Clock::time_point> whole_since_;
};

// The window's state as the X server and the window manager tell it now. `window` is realized.
ShownState read_shown_state(GtkWidget* window);
// Asks the window manager again for what was taken, without activating the window.
void ask_again(GtkWidget* window, const Taken& taken);
// Whether the user is showing the desktop: _NET_SHOWING_DESKTOP is set on the root window and no
// window of the taskbar's is shown again.
bool desktop_shown(GdkDisplay* display);

// A window that takes no input offers no WM_TAKE_FOCUS either: GDK lists it in WM_PROTOCOLS of
// every window, and some window managers (awesome) then activate the window on map and on pointer
// enter, which takes the keyboard from the window the user types in. Call on realize, before map.
void drop_take_focus(GtkWidget* window);

}  // namespace framework
