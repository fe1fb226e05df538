#!/usr/bin/env python3
"""Checks the include graph of syntax/ (the directory given as the
argument): no file includes a file that includes it, directly or through
others, and among the rooms that hold the engine, the lexers, the tables and
the tools (and the public headers above them) no two parts use each other,
a part being a header with the source of the same name. A circle of parts
is how the engine and the lexers once came to need each other."""

import collections
import os
import re
import sys

ROOMS = ('', 'engine', 'guess', 'lexers', 'tables', 'tools')


def cycles(graph):
    found, state = [], {}

    def visit(node, path):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                found.append(path[path.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt, path)
        path.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [])
    return found


def main():
    syntax = os.path.abspath(sys.argv[1])
    top = os.path.dirname(syntax)
    includes = {}
    for d, _, names in os.walk(syntax):
        for name in names:
            if name.endswith(('.h', '.cpp', '.S')):
                path = os.path.relpath(os.path.join(d, name), top)
                with open(os.path.join(top, path), encoding='utf-8') as f:
                    includes[path] = re.findall(r'^#include "([^"]+)"', f.read(), re.M)
    files = collections.defaultdict(set)
    parts = collections.defaultdict(set)
    for path, incs in includes.items():
        room = os.path.relpath(os.path.dirname(path), 'syntax')
        room = '' if room == '.' else room
        for inc in incs:
            if inc not in includes:
                continue
            files[path].add(inc)
            a, b = os.path.splitext(path)[0], os.path.splitext(inc)[0]
            inc_room = os.path.relpath(os.path.dirname(inc), 'syntax')
            inc_room = '' if inc_room == '.' else inc_room
            if a != b and room in ROOMS and inc_room in ROOMS:
                parts[a].add(b)
    bad = [('file', c) for c in cycles(files)] + [('part', c) for c in cycles(parts)]
    for kind, c in bad:
        print('%s cycle: %s' % (kind, ' -> '.join(c)))
    if len(files) < 40:
        print('only %d files with includes read from %s' % (len(files), syntax))
        return 1
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
