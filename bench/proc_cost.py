#!/usr/bin/env python3
"""CPU (% of one core) and PSS of a process and its descendants over a period.

usage: proc_cost.py PID SECONDS [SERVER_PID]
  SERVER_PID: a process measured beside the tree over the same period (the X server), whose CPU
  is added to the tree's in the last line.
PSS shares every library page among all processes that map it, machine-wide, so it falls while
other WebKit programs run; the private memory (pages no other process shares) does not. Memory is
read once a second over the period and given as its mean: a process whose memory swings (a
garbage-collected heap that grows for a while and is given back at once) is then neither flattered
nor blamed by the moment of a single reading; the largest reading of the tree is printed beside it.
The last line is "figures: CPU PSS SERVER_CPU PRIVATE" (%, MB, %, MB) for scripts.
"""
import os
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    found, queue = [], [root]
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(children.get(pid, []))
    return found


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def name(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


def memory_kib(pid):
    """PSS and private memory of a process, in KiB."""
    pss = private = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                pss = int(line.split()[1])
            elif line.startswith(("Private_Clean:", "Private_Dirty:")):
                private += int(line.split()[1])
    return pss, private


def sample_memory(pids, seconds):
    """Mean PSS and private memory (KiB) of each process over the period, read once a second,
    and the largest PSS of the whole tree at any reading."""
    sums = {pid: [0, 0, 0] for pid in pids}  # PSS, private, readings
    largest_tree = 0
    deadline = time.monotonic() + seconds
    while True:
        tree = 0
        for pid in pids:
            try:
                pss, private = memory_kib(pid)
            except OSError:
                continue
            entry = sums[pid]
            entry[0] += pss
            entry[1] += private
            entry[2] += 1
            tree += pss
        largest_tree = max(largest_tree, tree)
        left = deadline - time.monotonic()
        if left <= 0:
            break
        time.sleep(min(1.0, left))
    means = {pid: (s[0] / s[2], s[1] / s[2]) for pid, s in sums.items() if s[2] > 0}
    return means, largest_tree


def main():
    root, seconds = int(sys.argv[1]), float(sys.argv[2])
    server = int(sys.argv[3]) if len(sys.argv) > 3 else None
    pids = descendants(root)
    watched = pids + ([server] if server else [])
    start = {pid: cpu_ticks(pid) for pid in watched}
    began = time.monotonic()
    memory, largest_tree = sample_memory(pids, seconds)
    elapsed = time.monotonic() - began
    cpu_of = lambda pid: 100.0 * (cpu_ticks(pid) - start[pid]) / TICKS / elapsed
    total_cpu = total_pss = total_private = 0.0
    for pid in pids:
        try:
            cpu = cpu_of(pid)
            pss, private = (kib / 1024.0 for kib in memory[pid])
        except (OSError, KeyError):
            continue
        total_cpu += cpu
        total_pss += pss
        total_private += private
        print(f"  {name(pid):<22} pid {pid:<7} CPU {cpu:5.1f} %   PSS {pss:6.1f} MB   private {private:6.1f} MB")
    print(f"  {'total':<22} {'':<11} CPU {total_cpu:5.1f} %   PSS {total_pss:6.1f} MB   private {total_private:6.1f} MB"
          f"   (PSS at most {largest_tree / 1024.0:.1f} MB)")
    server_cpu = 0.0
    if server:
        server_cpu = cpu_of(server)
        print(f"  {'X server':<22} pid {server:<7} CPU {server_cpu:5.2f} %")
    print(f"figures: {total_cpu:.2f} {total_pss:.1f} {server_cpu:.2f} {total_private:.1f}")


if __name__ == "__main__":
    main()
