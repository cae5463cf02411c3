#!/usr/bin/env python3
"""Checks the build's target graph against the layers: scripts/check-layers.py BUILD_DIR

Asks CMake for the target graph of a configured build tree (cmake --graphviz) and fails, naming
the path, when a target reaches one it must not (through any chain of links), or when the
targets link in a cycle. The layers, bottom up: the engine core; the engine's backends; the
game's libraries; the shell core; the shells (desktop, android, web) on top, side by side.
Within the game, one way: the state, the fighter, then the play scene and the menus side by
side, then the start-up. Tests, benchmarks, fuzz targets and tools stand beside them and may
link anything.
"""
import os
import re
import subprocess
import sys

ENGINE = {"tavomi_engine"}
STATE, FIGHTER, PLAY, MENUS, STARTUP = ("tavomi_game_state", "tavomi_fighter", "tavomi_play",
                                        "tavomi_menus", "tavomi_game")
GAME = {STATE, FIGHTER, PLAY, MENUS, STARTUP, "tavomi_ui", "tavomi_text", "tavomi_platform",
        "tavomi_store", "tavomi_online", "tavomi_nakama"}
# Each shell's targets, by shell; every shell links the shell core and no other shell.
SHELL_CORE = "tavomi_shell"
SHELL_OF = {"tavomi_desktop": "desktop", "tavomi": "desktop", "tavomi_android_glue": "android",
            "tavomi_web_links": "web", "tavomi_web": "web"}
SDL_AND_FONTS = re.compile(r"^(PkgConfig::(SDL2\w*|FONTCONFIG)|SDL2\w*)$")
JNI = re.compile(r"^JNI\b")


def is_backend(name):
    return name.startswith("tavomi_backend_")


def is_shell(name):
    return name == SHELL_CORE or name in SHELL_OF


def other_shell(who):
    """Whether a target belongs to a shell other than who's own (the core belongs to none)."""
    return lambda t: t in SHELL_OF and SHELL_OF[t] != SHELL_OF.get(who)


def is_library(name):
    return name in ENGINE or name in GAME or is_backend(name)


# (who, what it must not reach, why): predicates on target names.
RULES = [
    (lambda t: t in ENGINE, lambda t: t in GAME or is_shell(t), "the engine knows no game"),
    (lambda t: t in ENGINE, lambda t: is_backend(t) or SDL_AND_FONTS.match(t) or JNI.match(t),
     "the engine core knows no platform library; its backends supply them"),
    (is_backend, lambda t: t in GAME or is_shell(t), "a backend knows no game"),
    (lambda t: t in GAME, lambda t: is_backend(t) or SDL_AND_FONTS.match(t),
     "the game draws, plays and reads through the engine only"),
    (is_library, is_shell, "no library builds on a shell"),
    (lambda t: t == STATE, lambda t: t in {FIGHTER, PLAY, MENUS, STARTUP},
     "the game state knows no scene: the start-up registers their builders"),
    (lambda t: t == FIGHTER, lambda t: t in {PLAY, MENUS, STARTUP},
     "the fighter knows none of the scenes that show it"),
    (lambda t: t == PLAY, lambda t: t in {MENUS, STARTUP},
     "the play scene sees no menu: it leaves through the navigation"),
    (lambda t: t == MENUS, lambda t: t in {PLAY, STARTUP},
     "the menus see no play scene: they start a run through the navigation"),
]
# Shell rules take the target itself: what it must not reach depends on whose it is.
SHELL_RULES = [
    (is_shell, other_shell, "no shell links another shell; they share the shell core"),
]


def read_graph(build_dir):
    dot = os.path.join(build_dir, "graph", "targets.dot")
    os.makedirs(os.path.dirname(dot), exist_ok=True)
    subprocess.run(["cmake", f"--graphviz={dot}", build_dir], check=True,
                   stdout=subprocess.DEVNULL)
    names, edges = {}, {}
    node = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)"')
    edge = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')
    with open(dot, encoding="utf-8") as f:
        for line in f:
            if m := node.match(line):
                names[m[1]] = m[2]
            elif (m := edge.match(line)) and m[1] != m[2]:
                # An executable's own post-build step names it; that is no cycle.
                edges.setdefault(m[1], set()).add(m[2])
    graph = {names[a]: {names[b] for b in bs} for a, bs in edges.items()}
    for n in names.values():
        graph.setdefault(n, set())
    return graph


def paths_from(graph, start):
    """Every target reachable from start, each with the path that first reached it."""
    seen = {start: [start]}
    todo = [start]
    while todo:
        here = todo.pop()
        for there in sorted(graph[here]):
            if there not in seen:
                seen[there] = seen[here] + [there]
                todo.append(there)
    return seen


def find_cycle(graph):
    state, stack = {}, []

    def visit(n):
        state[n] = "open"
        stack.append(n)
        for m in sorted(graph[n]):
            if state.get(m) == "open":
                return stack[stack.index(m):] + [m]
            if m not in state and (found := visit(m)):
                return found
        state[n] = "done"
        stack.pop()
        return None

    for n in sorted(graph):
        if n not in state and (found := visit(n)):
            return found
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-layers.py BUILD_DIR")
    graph = read_graph(sys.argv[1])
    # With the NDK's toolchain, tavomi is the phone's libtavomi.so, not the desktop launcher.
    if "tavomi_android_glue" in graph.get("tavomi", ()):
        SHELL_OF["tavomi"] = "android"
    problems = []
    if "tavomi_engine" not in graph:
        problems.append("no tavomi_engine in the graph: is this a configured build tree?")
    rules = [(who, lambda _target, f=forbidden: f, why) for who, forbidden, why in RULES]
    for who, forbidden_for, why in rules + SHELL_RULES:
        for target in sorted(t for t in graph if who(t)):
            forbidden = forbidden_for(target)
            for reached, path in sorted(paths_from(graph, target).items()):
                if reached != target and forbidden(reached):
                    problems.append(f"{' -> '.join(path)}: {why}")
    if cycle := find_cycle(graph):
        problems.append(f"a cycle: {' -> '.join(cycle)}")
    for p in problems:
        print(f"layers: {p}", file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"layers: {len(graph)} targets, no forbidden link, no cycle")


if __name__ == "__main__":
    main()
