#!/usr/bin/env python3
"""Reads lines on standard input and prints the median gap between lines that contain a word.

usage: stamp_lines.py WORD COUNT  -- stops after COUNT matching lines
"""
import statistics
import sys
import time

word, count = sys.argv[1], int(sys.argv[2])
stamps = []
for line in sys.stdin:
    if word in line:
        stamps.append(time.monotonic())
        if len(stamps) >= count:
            break
gaps = [1000.0 * (b - a) for a, b in zip(stamps, stamps[1:])]
print(f"{statistics.median(gaps):.1f} {min(gaps):.1f} {max(gaps):.1f}" if gaps else "none")
