#!/usr/bin/env bash
# Runs every benchmark of a build, measures the launcher's start-up, its memory over a scripted
# play-through, the window's CPU on still screens and in play, a build from scratch and, when it
# is built, the browser page (tests/web/measure.mjs), and prints one table: figure, ours, the
# baseline measured in the same run, their ratio, the goal, met or not. A goal not met is marked, and the
# script still exits 0; it fails only when something could not be measured at all.
#   scripts/bench.sh [PRESET]         (default: default; the build must be made first)
# Environment: TAVOMI_BENCH_STARTS (starts of each program, 15), TAVOMI_BENCH_BUILD_JOBS (jobs
# of the build from scratch, 8), TAVOMI_BENCH_NO_BUILD=1 (leave the build time out),
# TAVOMI_BENCH_IDLE_RUNS (runs of each screen of the window's CPU and of its baseline, 3).
# Every benchmark's own output is kept in build/PRESET/bench-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
build="build/$preset"
if [ ! -x "$build/desktop/tavomi" ] || [ ! -x "$build/bench/desktop/bare_start" ] || [ ! -x "$build/bench/desktop/bare_loop" ]; then
  echo "bench: no launcher or baseline in $build; build it first (cmake --build --preset $preset)" >&2
  exit 1
fi
logs="$build/bench-logs"
rm -rf "$logs" && mkdir -p "$logs"
scratch=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The benchmark programs; those with a goal of this table print "table-row" lines.
for binary in "$build"/bench/*/*; do
  [ -f "$binary" ] && [ -x "$binary" ] || continue
  name=$(basename "$binary")
  case "$name" in bare_start|bare_loop) continue ;; esac
  echo "bench: $name" >&2
  # Repetitions of ours and of the baseline in turns, so a busy machine slows both alike.
  "$binary" --benchmark_enable_random_interleaving=true > "$logs/$name.txt" 2>&1 || echo "table-row	$name	-	-	0	runs through	NOT MET (failed, see $logs/$name.txt)" >> "$logs/$name.txt"
done

# The window's start-up is measured on a display of its own.
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1400x24 -nolisten tcp > "$logs/xvfb.txt" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=":$(head -1 "$scratch/display" 2>/dev/null)"
[ "$display" != ":" ] || { echo "bench: Xvfb did not start: $(cat "$logs/xvfb.txt")" >&2; exit 1; }

if [ "${TAVOMI_BENCH_NO_BUILD:-0}" != 1 ]; then
  jobs="${TAVOMI_BENCH_BUILD_JOBS:-8}"
  echo "bench: a build from scratch with $jobs jobs" >&2
  start=$(date +%s.%N)
  cmake -S . -B "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$logs/build-from-scratch.txt" 2>&1
  cmake --build "$scratch/build" -j "$jobs" >> "$logs/build-from-scratch.txt" 2>&1
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  rm -rf "$scratch/build"
  met=$(awk -v s="$seconds" 'BEGIN { print (s <= 120 ? "met" : "NOT MET") }')
  printf 'table-row\tbuild from scratch, configure and build, %s jobs\t%.0f s\t-\t-\t<= 120 s on 8 cores\t%s\n' \
    "$jobs" "$seconds" "$met" > "$logs/build-time.txt"
fi

echo "bench: start-up and memory" >&2
python3 - "$build" "$display" "$scratch" "${TAVOMI_BENCH_STARTS:-15}" > "$logs/launcher.txt" <<'EOF'
import os, statistics, subprocess, sys, time

build, display, scratch, starts = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
data = os.path.join(build, "data")
user = os.path.join(scratch, "user")
env = dict(os.environ, DISPLAY=display)
tavomi = [os.path.join(build, "desktop", "tavomi"), "--data", data, "--user-dir", user]
bare = [os.path.join(build, "bench", "desktop", "bare_start")]

def run(args):
    """Peak resident KiB and the first frame's time after the start (ms, or None)."""
    started = time.monotonic()
    child = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit("bench: %s stopped with status %d" % (" ".join(args), status))
    first = [line for line in out.splitlines() if line.startswith("first frame ")]
    return usage.ru_maxrss, (float(first[0].split()[2]) - started) * 1000 if first else None

def row(figure, ours, baseline, ratio, goal, met):
    print("\t".join(["table-row", figure, ours, baseline, "%.2f" % ratio, goal, "met" if met else "NOT MET"]))

kinds = {
    "headless": (tavomi + ["--headless", "--first-frame"], bare + ["--headless", data]),
    "window": (tavomi + ["--first-frame"], bare + [data]),
}
times = {(kind, who): [] for kind in kinds for who in (0, 1)}
for kind, pair in kinds.items():   # one start of each first, for the disk cache
    for args in pair:
        run(args)
for _ in range(starts):   # ours and the baseline in turns, so a busy machine slows both alike
    for kind, pair in kinds.items():
        for who, args in enumerate(pair):
            times[(kind, who)].append(run(args)[1])
for kind, limit in (("headless", 1.3), ("window", 1.1)):
    ours, base = times[(kind, 0)], times[(kind, 1)]
    print("# %s starts, ms: ours %s; bare SDL %s" % (kind, " ".join("%.0f" % t for t in ours),
                                                     " ".join("%.0f" % t for t in base)))
    ratio = statistics.median(ours) / statistics.median(base)
    figure = "start-up to the first frame, %s, median of %d" % (kind, starts)
    row(figure, "%.1f ms" % statistics.median(ours), "%.1f ms" % statistics.median(base), ratio,
        "<= %.1fx" % limit, ratio <= limit)
    if kind == "window":
        ratio = max(ours) / max(base)
        row("start-up to the first frame, window, slowest of %d" % starts, "%.1f ms" % max(ours),
            "%.1f ms" % max(base), ratio, "<= the bare slowest", ratio <= 1.0)

shots = os.path.join(scratch, "shots")
os.makedirs(shots, exist_ok=True)
script = os.path.join(scratch, "playthrough.txt")
with open("bench/desktop/playthrough.txt") as source, open(script, "w") as target:
    target.write(source.read().replace("SHOTS", shots))
peak = run(tavomi + ["--headless", "--script", script])[0] / 1024
floor = run(bare + ["--headless", data])[0] / 1024
row("peak resident memory, play-through at 1080x1920 (baseline: bare SDL, one 720x1280 frame)",
    "%.1f MiB" % peak, "%.1f MiB" % floor, peak / floor, "<= 32 MiB", peak <= 32)
EOF

echo "bench: the window's CPU on still screens and in play" >&2
python3 - "$build" "$display" "$scratch" "${TAVOMI_BENCH_IDLE_RUNS:-3}" > "$logs/idle.txt" <<'EOF'
import os, shutil, statistics, subprocess, sys, time

build, display, scratch, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
data = os.path.join(build, "data")
tick = os.sysconf("SC_CLK_TCK")
xdotool = shutil.which("xdotool")
env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")

def cpu_seconds(pid):
    """User and system time of every thread of the process."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick

def press(names):
    """Keys to the game's window, as a player presses them; "wait" lets a scene change end."""
    ids = subprocess.run([xdotool, "search", "--name", "^Tavomi$"], env=env, capture_output=True, text=True).stdout.split()
    if ids:
        subprocess.run([xdotool, "windowfocus", "--sync", ids[-1]], env=env, capture_output=True)
    for name in names:
        if name == "wait":
            time.sleep(1.2)
        else:
            subprocess.run([xdotool, "key", name], env=env, capture_output=True)

def measure(args, extra_env, keys, during=(), settle=5.0, seconds=4.0):
    """Share of one core the program used over `seconds`, once it settled on its screen, with
    the keys of `during` pressed in turn, four a second, meanwhile."""
    user = os.path.join(scratch, "idle-user")
    shutil.rmtree(user, ignore_errors=True)
    if args[0].endswith("tavomi"):
        args = args + ["--user-dir", user]
    child = subprocess.Popen(args, env=dict(env, **extra_env), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)
        if keys:
            press(keys)
            time.sleep(2)
        start, used = time.monotonic(), cpu_seconds(child.pid)
        pressed = 0
        while during and time.monotonic() - start < seconds - 0.25:
            press([during[pressed % len(during)]])
            pressed += 1
            time.sleep(0.25)
        time.sleep(max(0.0, seconds - (time.monotonic() - start)))
        return (cpu_seconds(child.pid) - used) / (time.monotonic() - start)
    finally:
        child.terminate()
        child.wait(10)

tavomi = [os.path.join(build, "desktop", "tavomi"), "--data", data]
bare = [os.path.join(build, "bench", "desktop", "bare_loop")]
refused = {"SDL_RENDER_VSYNC": "0"}
menu = ["Down", "Return"]                                # the title's first set: character select
play = ["Return", "wait", "Return", "wait", "Return"]   # a set, the first fighter, the first level
answers = ["a", "b", "x", "y"]                          # in play: enemies sent, knocked out or not
# figure, ours (args, environment, keys), baseline (the same), goal, limit of the ratio
cases = [
    ("still title in the window (baseline: bare SDL loop, vsynced)",
     (tavomi, {}, []), (bare, {}, []), "<= 0.5x", 0.5),
    ("still character select in the window (baseline: bare SDL loop)",
     (tavomi, {}, menu), (bare, {}, []), "<= 0.5x", 0.5),
    ("still title, vsync refused (baseline: bare SDL loop paced the same way)",
     (tavomi, refused, []), (bare, refused, []), "<= 1.0x", 1.0),
    ("a run in play in the window, answer keys pressed (baseline: --draw-every-frame, today's drawing)",
     (tavomi, {}, play, answers), (tavomi + ["--draw-every-frame"], {}, play, answers), "<= 1.2x", 1.2),
]
for figure, ours_run, base_run, goal, limit in cases:
    if (ours_run[2] or base_run[2]) and not xdotool:
        print("\t".join(["table-row", figure, "-", "-", "0", goal, "NOT MET (no xdotool to reach the screen)"]))
        continue
    ours, base = [], []
    for _ in range(runs):   # in turns, so a busy machine slows both alike
        ours.append(measure(*ours_run))
        base.append(measure(*base_run))
    ratio = statistics.median(ours) / max(statistics.median(base), 1e-9)
    print("# %s, %% of a core: ours %s; baseline %s" % (figure, " ".join("%.1f" % (100 * x) for x in ours),
                                                        " ".join("%.1f" % (100 * x) for x in base)))
    print("\t".join(["table-row", "%s, median of %d" % (figure, runs), "%.1f %% of a core" % (100 * statistics.median(ours)),
                     "%.1f %%" % (100 * statistics.median(base)), "%.2f" % ratio, goal,
                     "met" if ratio <= limit else "NOT MET"]))
EOF

# The page's rows, when the page is built and its browser set up (scripts/web.sh).
page_modules="$(realpath -m "${TAVOMI_DEPS_DIR:-../.tavomi-deps}")/web/node/node_modules"
if [ -f build/web/version.json ] && [ -d "$page_modules/puppeteer-core" ]; then
  echo "bench: the page" >&2
  TAVOMI_WEB_NODE_MODULES="$page_modules" TAVOMI_NATIVE="$build/desktop/tavomi" TAVOMI_DATA="$build/data" \
    node tests/web/measure.mjs --rows > "$logs/page.txt" 2>&1 ||
    echo "table-row	the page	-	-	0	runs through	NOT MET (failed, see $logs/page.txt)" >> "$logs/page.txt"
fi

# The table, from every row the measurements left.
cat "$logs"/*.txt | python3 -c '
import re, sys
# A row may follow the console colours of the benchmark output on its line.
lines = [re.sub("\x1b\\[[0-9;]*m", "", line) for line in sys.stdin]
rows = [line.rstrip("\n").split("\t")[1:] for line in lines if line.startswith("table-row\t")]
head = ["figure", "ours", "baseline", "ratio", "goal", "met"]
widths = [max(len(r[i]) for r in rows + [head]) for i in range(6)]
for r in [head, ["-" * w for w in widths]] + rows:
    print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(r)).rstrip())
'
grep -h '^# ' "$logs/launcher.txt" "$logs/idle.txt"
echo "(every benchmark's own output and ratios: $logs/)"
