#!/usr/bin/env bash
# `brindlewick-cli watch` on the shared small corpus (100,000 files): the time to set up the
# watches, the latency from writing a file to the line that reports it (the quiet moment of about
# one second included), and what the idle process costs over ~10 s (CPU time and resident size
# from /proc/PID/stat and /proc/PID/status).
#
#   bench/watch.sh                 (CLI=path/to/brindlewick-cli to use another build)
#
# Builds the Release CLI into build/rel when CLI is not given.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ -z "${CLI:-}" ]; then
  cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF >/dev/null
  nice cmake --build build/rel --target brindlewick-cli >/dev/null
  CLI=$root/build/rel/brindlewick-cli
fi
corpus_tool=${CORPUS_TOOL:-$root/../shared/bench/make-corpus.py}
work=${BENCH_DIR:-${TMPDIR:-/tmp}/bw-bench}/watch
mkdir -p "$work"
data=$work/data
if [ ! -d "$data" ]; then
  python3 "$corpus_tool" small "$data" --seed 1 >/dev/null
fi
project=$work/watch.bwp
settings=$work/setting.ini
"$CLI" --settings "$settings" new "$project" --folder "$data" --all-files --subfolders --force >/dev/null
"$CLI" --settings "$settings" check --accept "$project" >/dev/null 2>&1 || true

python3 - "$CLI" "$settings" "$project" "$data" <<'PY'
import os, signal, subprocess, sys, time, statistics

cli, settings, project, data = sys.argv[1:5]
tick = os.sysconf("SC_CLK_TCK")

def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick  # utime, stime

def status(pid, key):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1])  # kB
    return 0

def read_until(proc, word, limit=600):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        line = proc.stdout.readline()
        if not line:
            raise SystemExit("watch ended early")
        if word in line:
            return line
    raise SystemExit("timed out waiting for " + word)

start = time.monotonic()
proc = subprocess.Popen([cli, "--settings", settings, "watch", project],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
line = read_until(proc, "watching")
setup = time.monotonic() - start
folders = line.rstrip("\n").split("\t")[2].split()[0]
read_until(proc, "full-check")
first_check = time.monotonic() - start

latencies = []
for i in range(5):
    path = os.path.join(data, f"bench-watch-{i}.txt")
    before = time.monotonic()
    with open(path, "w") as f:
        f.write("x" * (i + 1))
    read_until(proc, f"bench-watch-{i}.txt", 30)
    latencies.append(time.monotonic() - before)
    time.sleep(0.5)

time.sleep(1)
cpu0 = cpu_seconds(proc.pid)
t0 = time.monotonic()
time.sleep(10)
idle = time.monotonic() - t0
cpu1 = cpu_seconds(proc.pid)
rss = status(proc.pid, "VmRSS")
hwm = status(proc.pid, "VmHWM")
proc.send_signal(signal.SIGINT)
code = proc.wait(30)
for i in range(5):
    os.remove(os.path.join(data, f"bench-watch-{i}.txt"))

limit = open("/proc/sys/fs/inotify/max_user_watches").read().strip()
print(f"folders watched             {folders} (fs.inotify.max_user_watches {limit})")
print(f"watch set-up                {setup:.3f} s")
print(f"first full check done after {first_check:.3f} s")
print(f"write-to-report latency     median {statistics.median(latencies):.3f} s, "
      f"max {max(latencies):.3f} s (quiet moment 1 s included)")
print(f"idle CPU time over {idle:.1f} s   {cpu1 - cpu0:.3f} s")
print(f"idle RSS                    {rss / 1024:.1f} MB (peak {hwm / 1024:.1f} MB)")
print(f"exit status after SIGINT    {code}")
PY
