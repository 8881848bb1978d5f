#!/usr/bin/python3
"""What the program tells assistive tools, read from the accessibility bus (at-spi2, pyatspi).

  atspi_probe.py listen FILE    appends each node that takes the focus to FILE, as a screen reader
                                follows the focus (by its events: a node's focused state may stay
                                set after the focus has gone)
  atspi_probe.py focus          the nodes whose state says focused
  atspi_probe.py showing        every showing node of the active window: ROLE<TAB>NAME<TAB>STATES<TAB>X,Y,W,H
  atspi_probe.py unnamed        the focusable, showing nodes of the active window that have no name
  atspi_probe.py find ROLE NAME the node's states and extents, or nothing (exit 1)
  atspi_probe.py press NAME     the press action of the showing push button NAME
Only the program named kestrova is looked at. Every call is bounded by its own alarm.
"""
import signal
import sys
import time

signal.alarm(20)
import pyatspi  # noqa: E402

STATE_NAMES = {
    pyatspi.STATE_FOCUSABLE: "focusable", pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_SHOWING: "showing", pyatspi.STATE_VISIBLE: "visible",
    pyatspi.STATE_CHECKABLE: "checkable", pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_ACTIVE: "active", pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_EXPANDED: "expanded", pyatspi.STATE_EXPANDABLE: "expandable",
}


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for a in desktop:
        if a is not None and a.name and a.name.lower().startswith("kestrova"):
            return a
    return None


def states(node):
    s = node.getState()
    return [n for k, n in STATE_NAMES.items() if s.contains(k)]


def walk(node, depth=0, limit=4000):
    """Nodes below node, skipping what is not showing (trees list only their rows in view)."""
    out = []
    stack = [node]
    while stack and len(out) < limit:
        n = stack.pop()
        if n is None:
            continue
        out.append(n)
        try:
            if not n.getState().contains(pyatspi.STATE_SHOWING) and n.getRole() != pyatspi.ROLE_APPLICATION:
                continue
            count = n.childCount
            if n.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE):
                count = min(count, 60)
            for i in range(count - 1, -1, -1):
                stack.append(n.getChildAtIndex(i))
        except Exception:
            continue
    return out


def active_window(a):
    wins = [w for w in a if w is not None]
    for w in wins:
        if w.getState().contains(pyatspi.STATE_ACTIVE):
            return w
    showing = [w for w in wins if w.getState().contains(pyatspi.STATE_SHOWING)]
    return showing[-1] if showing else (wins[-1] if wins else None)


def extents(n):
    try:
        e = n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return "%d,%d,%d,%d" % (e.x, e.y, e.width, e.height)
    except Exception:
        return "-"


def line(n):
    return "\t".join([n.getRoleName(), n.name or "", (n.description or "").replace("\n", " / "),
                      ",".join(states(n)), extents(n)])


def main():
    a = app()
    for _ in range(20):
        if a is not None:
            break
        time.sleep(0.2)
        a = app()
    if a is None:
        print("no kestrova on the bus", file=sys.stderr)
        return 2
    cmd = sys.argv[1]
    if cmd == "listen":
        signal.alarm(0)
        out = open(sys.argv[2], "a", buffering=1)

        def focused(event):
            if event.detail1 == 1:
                try:
                    out.write(line(event.source) + "\n")
                except Exception:
                    pass
        pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
        pyatspi.Registry.start()
        return 0
    if cmd == "focus":
        # A row of a tree keeps its focused state after the focus has left the tree: a focused control
        # elsewhere comes first.
        focused = [n for n in walk(a) if n.getState().contains(pyatspi.STATE_FOCUSED)]
        others = [n for n in focused if n.getRole() not in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM,
                                                             pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE)]
        pick = others or [n for n in focused if n.getRole() != pyatspi.ROLE_TREE] or focused
        if pick:
            print(line(pick[-1]))
            return 0
        return 1
    win = active_window(a)
    if win is None:
        return 1
    nodes = [n for n in walk(win) if n.getState().contains(pyatspi.STATE_SHOWING)]
    if cmd == "showing":
        for n in nodes:
            print(line(n))
        return 0
    if cmd == "unnamed":
        bad = [n for n in nodes if n.getState().contains(pyatspi.STATE_FOCUSABLE) and not (n.name or "").strip()
               and n.getRole() != pyatspi.ROLE_TABLE_CELL]
        for n in bad:
            print(line(n))
        return 0
    if cmd == "find":
        role, name = sys.argv[2], sys.argv[3]
        for n in nodes:
            if n.getRoleName() == role and n.name == name:
                print(line(n))
                return 0
        return 1
    if cmd == "press":
        for n in nodes:
            if n.name == sys.argv[2]:
                act = n.queryAction()
                for i in range(act.nActions):
                    if act.getName(i) in ("press", "click", "Press"):
                        act.doAction(i)
                        return 0
        return 1
    return 2


sys.exit(main())
