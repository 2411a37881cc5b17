#!/usr/bin/python3
"""Drives a running program through its accessibility tree (AT-SPI), as a screen reader would:
elements are found by role and accessible name, never by position on screen.

    atspi_driver.py --pid PID press ROLE NAME [--index N]   run the element's press action
    atspi_driver.py --pid PID wait ROLE NAME [--gone]       until it is showing (or no longer)
    atspi_driver.py --pid PID names ROLE                    the names of the showing elements
    atspi_driver.py --pid PID set ROLE NAME TEXT            replace the text of an editable element
    atspi_driver.py --pid PID click ROLE NAME [--index N]   a mouse click in the middle of the element
                                                            (for elements that offer no action)
    atspi_driver.py --pid PID tree                          every showing element, for a failing look

ROLE is an AT-SPI role name ("push button", "label", ...); NAME matches the whole accessible name,
or, written "~text", any name containing text. --within NAME looks only inside the first showing
element of that name (a card holding buttons named as those of the other cards). --labelled matches
NAME against the element's label (its labelled-by relation) instead: a combo box is named by the
choice it shows and known by its label, as a screen reader announces it. Each command waits up to
--timeout seconds for the element and exits with 1 (and what it saw) when it does not appear.
"""

import argparse
import subprocess
import sys
import time

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while listed
            continue
    return None


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def labels(node):
    texts = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            texts += [relation.getTarget(i).name or "" for i in range(relation.getNTargets())]
    return texts


def matches(node, role, name, labelled=False):
    if role is not None and node.getRoleName() != role:
        return False
    if name is None:
        return True
    texts = labels(node) if labelled else [node.name or ""]
    return any(name[1:] in text if name.startswith("~") else text == name for text in texts)


def find_all(root, role, name, labelled=False):
    found = []

    def walk(node):
        if node is None:
            return
        try:
            if not showing(node) and node.getRole() != pyatspi.ROLE_APPLICATION:
                return
            if matches(node, role, name, labelled):
                found.append(node)
            for child in node:
                walk(child)
        except Exception:  # the widget went while we looked: the next look sees the new tree
            return

    walk(root)
    return found


def until(deadline, look):
    while True:
        result = look()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(0.1)


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in ("press", "click", "activate", "toggle"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return True
    return False


def click(node):
    # The element's place comes from the tree; the click is the X server's, as a person's would be.
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    return subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"]).returncode == 0


def tree(node, depth=0):
    try:
        if not showing(node) and node.getRole() != pyatspi.ROLE_APPLICATION:
            return
        print(f"{'  ' * depth}{node.getRoleName()}: {node.name!r}")
        for child in node:
            tree(child, depth + 1)
    except Exception:
        return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("command", choices=["press", "wait", "names", "set", "click", "tree"])
    parser.add_argument("role", nargs="?")
    parser.add_argument("name", nargs="?")
    parser.add_argument("text", nargs="?")
    parser.add_argument("--index", type=int, default=0)
    parser.add_argument("--gone", action="store_true")
    parser.add_argument("--within")
    parser.add_argument("--labelled", action="store_true")
    options = parser.parse_args()

    deadline = time.monotonic() + options.timeout
    app = until(deadline, lambda: application(options.pid))
    if app is None:
        print(f"no accessible application with process id {options.pid}", file=sys.stderr)
        return 1
    if options.within:
        outer = until(deadline, lambda: [node for node in find_all(app, None, options.within) if node is not app])
        if not outer:
            print(f"nothing showing named {options.within!r}", file=sys.stderr)
            return 1
        app = outer[0]

    if options.command == "tree":
        tree(app)
        return 0

    if options.command == "names":
        print("\n".join(node.name or "" for node in find_all(app, options.role, None)))
        return 0

    if options.command == "wait" and options.gone:
        if until(deadline, lambda: not find_all(app, options.role, options.name, options.labelled)):
            return 0
        print(f"{options.role} {options.name!r} is still showing", file=sys.stderr)
        return 1

    nodes = until(deadline, lambda: (lambda n: n if len(n) > options.index else [])(find_all(app, options.role, options.name, options.labelled)))
    if not nodes:
        seen = sorted({node.name or "" for node in find_all(app, options.role, None)})
        print(f"no showing {options.role} {options.name!r}; showing: {seen}", file=sys.stderr)
        return 1
    node = nodes[options.index]
    if options.command == "press" and not press(node):
        print(f"{options.role} {options.name!r} has no press action", file=sys.stderr)
        return 1
    if options.command == "set" and not node.queryEditableText().setTextContents(options.text or ""):
        print(f"{options.role} {options.name!r} took no text", file=sys.stderr)
        return 1
    if options.command == "click" and not click(node):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
