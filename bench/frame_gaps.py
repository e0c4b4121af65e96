#!/usr/bin/python3
"""Gaps between the frames a window shows, across the leader's scan passes and between them.

usage: frame_gaps.py WINDOW SECONDS < Vorn's standard error, VORN_DEBUG set

Every frame the web view draws damages the window (X Damage extension); every scan pass lists the
marker folder once, so its read_dir line marks its start, and it lasts the median gap between those
lines less the 500 ms the page waits between passes. A gap between two frames is across a pass when
some pass ran between them. Prints the median gap of each kind, with the number of gaps, and the
pass duration, all in milliseconds: "ACROSS N_ACROSS BETWEEN N_BETWEEN PASS".
"""
import select
import statistics
import sys
import threading
import time

from Xlib import display as xdisplay
from Xlib.ext import damage

window_id, seconds = int(sys.argv[1], 0), float(sys.argv[2])
passes = []


def read_passes():
    # Line by line as they come: iterating the stream would wait for a whole buffer.
    for line in iter(sys.stdin.buffer.raw.readline, b""):
        if b"read_dir(" in line:
            passes.append(time.monotonic())


threading.Thread(target=read_passes, daemon=True).start()

x = xdisplay.Display()
if not x.has_extension("DAMAGE"):
    sys.exit("the X server has no Damage extension")
x.damage_query_version()
window = x.create_resource_object("window", window_id)
handle = window.damage_create(damage.DamageReportNonEmpty)
x.flush()
frames = []
end = time.monotonic() + seconds
while time.monotonic() < end:
    if not x.pending_events():
        select.select([x.fileno()], [], [], 0.05)
    while x.pending_events():
        event = x.next_event()
        if event.type != x.extension_event.DamageNotify:
            continue
        now = time.monotonic()
        # One frame may reach the window in several pieces.
        if not frames or now - frames[-1] > 0.004:
            frames.append(now)
        x.damage_subtract(handle)
        x.flush()

# Lines written before the measuring began arrive all at once: only those after count.
begin = frames[0] if frames else 0
starts = [s for s in passes if s > begin]
if len(starts) < 3 or len(frames) < 3:
    sys.exit(f"too little seen: {len(starts)} passes, {len(frames)} frames")
duration = statistics.median(b - a for a, b in zip(starts, starts[1:])) - 0.5
across, between = [], []
for a, b in zip(frames, frames[1:]):
    during = any(s <= b and s + duration >= a for s in starts)
    (across if during else between).append(1000.0 * (b - a))
median = lambda gaps: statistics.median(gaps) if gaps else float("nan")
print(f"{median(across):.1f} {len(across)} {median(between):.1f} {len(between)} {1000.0 * duration:.1f}")
