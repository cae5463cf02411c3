#!/usr/bin/env python3
"""Checks the build's target graph against the layers: scripts/check-layers.py BUILD_DIR

Asks CMake for the target graph of a configured build tree (cmake --graphviz) and fails, naming
the path, when a target reaches one it must not (through any chain of links), or when the
targets link in a cycle. The layers, bottom up: the engine core; the engine's backends; the
game's libraries; the shells (desktop, android, web) on top. Tests, benchmarks, fuzz targets and
tools stand beside them and may link anything.
"""
import os
import re
import subprocess
import sys

ENGINE = {"tavomi_engine"}
GAME = {"tavomi_game", "tavomi_ui", "tavomi_text", "tavomi_platform", "tavomi_store",
        "tavomi_online", "tavomi_nakama"}
SHELLS = {"tavomi_shell", "tavomi_desktop", "tavomi", "tavomi_android_glue", "tavomi_web"}
SDL_AND_FONTS = re.compile(r"^(PkgConfig::(SDL2\w*|FONTCONFIG)|SDL2\w*)$")
JNI = re.compile(r"^JNI\b")


def is_backend(name):
    return name.startswith("tavomi_backend_")


def is_shell(name):
    return name in SHELLS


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
    (lambda t: t == "tavomi_android_glue", lambda t: t == "tavomi_desktop",
     "the shells stand side by side"),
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
    problems = []
    if "tavomi_engine" not in graph:
        problems.append("no tavomi_engine in the graph: is this a configured build tree?")
    for who, forbidden, why in RULES:
        for target in sorted(t for t in graph if who(t)):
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
