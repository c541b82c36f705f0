#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Zelvane developers
# SPDX-License-Identifier: MIT
"""The target graph in docs/architecture.md against the one CMake builds.

Notes in brackets, after a name or among the links, are no part of the graph.

Configures the source tree into a temporary folder with --graphviz and
compares, for every library and program target of the project, the project
targets it links directly with those the map lists; a target the map lacks,
or one it names that does not exist, is a failure as well.

Usage: check_target_map.py SOURCE_DIR [CMAKE [GENERATOR]]
"""
import fnmatch
import pathlib
import re
import subprocess
import sys
import tempfile

# Targets the map leaves out: tests, their helpers, benchmarks, build tools.
LEFT_OUT = ("tst_*", "bench_*", "fake_encoder", "startup_monitor", "x11_panel", "icontool")


def map_lines(source):
    """The map's entries: {target pattern: set of linked target names}."""
    text = (source / "docs" / "architecture.md").read_text(encoding="utf-8")
    block = re.search(r"## The target graph\n.*?```\n(.*?)```", text, re.S)
    if not block:
        sys.exit("docs/architecture.md has no target graph block")
    entries, current = {}, None
    for line in block.group(1).splitlines():
        if not line.strip():
            continue
        if line.startswith(" "):  # the links of the entry above, continued
            entries[current] |= set(re.sub(r"\(.*?\)", "", line).split())
            continue
        name, _, links = line.partition("->")
        current = name.split()[0]
        entries[current] = set(re.sub(r"\(.*?\)", "", links).split())
    return entries


def built_graph(source, cmake, generator):
    """{project target: set of project targets it links directly}."""
    with tempfile.TemporaryDirectory() as build:
        dot = pathlib.Path(build) / "targets.dot"
        subprocess.run([cmake, "-S", str(source), "-B", build, "-G", generator, f"--graphviz={dot}"],
                       check=True, stdout=subprocess.DEVNULL)
        text = dot.read_text(encoding="utf-8")
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    # A module is loaded, never linked: an edge to one is a build order only,
    # which some versions of CMake draw and others do not.
    modules = set(re.findall(r'"(node\d+)" \[ label = "[^"]+", shape = tripleoctagon', text))
    edges = re.findall(r'"(node\d+)" -> "(node\d+)"', text)
    own = {node: name for node, name in names.items()
           if re.fullmatch(r"[A-Za-z0-9_-]+", name)
           and (name.startswith(("zelvane", "tavik")) or name == "tavik")
           and not any(fnmatch.fnmatch(name, p) for p in LEFT_OUT)}
    graph = {name: set() for name in own.values()}
    for a, b in edges:
        if a in own and b in own and b not in modules:
            graph[own[a]].add(own[b])
    return graph


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    cmake = sys.argv[2] if len(sys.argv) > 2 else "cmake"
    generator = sys.argv[3] if len(sys.argv) > 3 else "Ninja"
    listed, graph = map_lines(source), built_graph(source, cmake, generator)
    problems = []
    covered = set()
    for pattern, links in listed.items():
        targets = [name for name in graph if fnmatch.fnmatch(name, pattern)]
        if not targets:
            problems.append(f"the map names {pattern}, which the build has no target for")
        for target in targets:
            covered.add(target)
            if graph[target] != links:
                problems.append(f"{target}: the map lists {sorted(links)}, the build links {sorted(graph[target])}")
    named = covered | set().union(*listed.values())
    for target in sorted(set(graph) - covered):
        # A target that links nothing of ours needs no line: being named as a
        # link is enough.
        if graph[target] or target not in named:
            problems.append(f"{target} is built but has no line in the map (it links {sorted(graph[target])})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
