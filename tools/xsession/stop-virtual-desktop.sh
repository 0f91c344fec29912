#!/usr/bin/env bash
# Stops what start-virtual-desktop.sh started: pass the pids it printed.
for pid in "$@"; do
  kill "$pid" 2>/dev/null || true
done
for pid in "$@"; do
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null || true
done
