#!/usr/bin/env python3
"""Checks the includes of src/ against the layer table of DESIGN.md.

Every #include "..." of a file under src/ must name a header of the file's own
folder or of a folder that DESIGN.md's layer table lists above it; the
folders must not include each other round in a cycle. A folder is a top
folder of src/ (a folder of src/platform/ for the platform) with everything
below it, except its windows/ folders, which together are the folder's
windows (src/maintenance/services/windows counts as maintenance/windows).
Files directly in src/ count by their own name (main.cpp).

Usage: layercheck.py [--root <project folder>]   (default: this file's project)
Prints one line per fault, naming file and line, and exits with 1 on any.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# A row of the layer table: | layer | `folder` | what it holds |
LAYER_ROW = re.compile(r'^\|\s*([^|`]+?)\s*\|\s*`([^`]+)`\s*\|')
# A row of the exceptions table: | `src/file` | `header` | why |
EXCEPTION_ROW = re.compile(r'^\|\s*`(src/[^`]+)`\s*\|\s*`([^`]+)`\s*\|')


def section(lines, title):
    """The lines under the heading title, up to the next heading of its level or above."""
    out, inside, level = [], False, 0
    for line in lines:
        heading = re.match(r'^(#+)\s+(.*)$', line)
        if heading:
            if inside and len(heading.group(1)) <= level:
                break
            if heading.group(2).strip() == title:
                inside, level = True, len(heading.group(1))
                continue
        if inside:
            out.append(line)
    return out if inside else None


def read_design(path):
    with open(path, encoding='utf-8') as f:
        lines = f.read().splitlines()
    layers = section(lines, 'Layers')
    if layers is None:
        sys.exit(f'{path}: no section "Layers"')
    order = []
    for line in layers:
        row = LAYER_ROW.match(line)
        if row:
            order.append(row.group(2).strip().rstrip('/'))
    if not order:
        sys.exit(f'{path}: the section "Layers" has no table rows')
    exceptions = set()
    for line in section(lines, 'Includes against the layer order') or []:
        row = EXCEPTION_ROW.match(line)
        if row:
            exceptions.add((row.group(1), row.group(2)))
    return order, exceptions


def folder_of(relative):
    """The folder (as the layer table names it) of a path relative to src/."""
    parts = relative.split('/')
    if len(parts) == 1:
        return parts[0]
    depth = 2 if parts[0] == 'platform' and len(parts) > 2 else 1
    base, rest = parts[:depth], parts[depth:-1]
    return '/'.join(base + ['windows']) if 'windows' in rest else '/'.join(base)


def includes(src):
    """(file relative to the project, line number, include text, header relative to src/)."""
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    text = match.group(1)
                    # As the compiler looks: beside the file first, then in src/.
                    beside = os.path.normpath(os.path.join(folder, text))
                    if os.path.isfile(beside):
                        header = os.path.relpath(beside, src)
                    elif os.path.isfile(os.path.join(src, text)):
                        header = os.path.normpath(text)
                    else:
                        continue  # generated (ui_*.h) or not ours
                    yield os.path.relpath(path, os.path.dirname(src)), number, text, header


def cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on_stack, groups, counter = {}, {}, [], set(), [], [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def shortest_cycle(group, edges):
    """A shortest round trip through the group's first folder, as a list of folders."""
    start, members = group[0], set(group)
    previous, queue = {}, [start]
    while queue:
        node = queue.pop(0)
        for target in sorted(edges.get(node, ())):
            if target not in members:
                continue
            if target == start:
                path = [node]
                while path[-1] != start:
                    path.append(previous[path[-1]])
                return [start] + path[::-1][1:] + [start] if len(path) > 1 else [start, start]
            if target not in previous:
                previous[target] = node
                queue.append(target)
    return group


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
    root = os.path.abspath(parser.parse_args().root)
    design = os.path.join(root, 'DESIGN.md')
    order, exceptions = read_design(design)
    rank = {folder: position for position, folder in enumerate(order)}

    faults, used, edges, example = [], set(), {}, {}
    for file, number, text, header in includes(os.path.join(root, 'src')):
        source, target = folder_of(os.path.relpath(file, 'src')), folder_of(header)
        if source == target:
            continue
        edges.setdefault(source, set()).add(target)
        example.setdefault((source, target), f'{file}:{number}')
        for folder in (source, target):
            if folder not in rank:
                faults.append(f'{file}:{number}: folder "{folder}" has no row in the layer table of DESIGN.md')
        if source not in rank or target not in rank or rank[target] < rank[source]:
            continue
        if (file, text) in exceptions:
            used.add((file, text))
            continue
        faults.append(f'{file}:{number}: includes "{text}" against the layer order: '
                      f'{source} lies below {target} in DESIGN.md')

    for group in cycles(edges):
        path = shortest_cycle(group, edges)
        steps = [f'{example[(a, b)]} ({a} -> {b})' for a, b in zip(path, path[1:])]
        faults.append('library cycle ' + ' -> '.join(path) + ': ' + '; '.join(steps))
    for file, text in sorted(exceptions - used):
        faults.append(f'DESIGN.md names an include against the layer order that is not there: {file} "{text}"')

    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include fault(s); the layer order is the table "Layers" of DESIGN.md')
        return 1
    print(f'includes of src/ keep the layer order of DESIGN.md ({len(order)} folders, '
          f'{sum(len(t) for t in edges.values())} arrows between them)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
