#!/usr/bin/python3
"""Reads where the wizard's controls are and what they hold, through the
accessibility bus (AT-SPI), so that the desktop tests can click and type
into them with xdotool as a user does. It only reads: every click and key
goes through the X server.

  a11y_probe.py [--window TITLE] [--timeout SEC] [--enabled] COMMAND ...

  click ROLE NAME    x y of the control's middle (screen pixels)
  find ROLE NAME     x y w h of the control
  text ROLE NAME     its text (an edit's content, else its name)
  items ROLE NAME    the names of its children, one a line
  at ROLE NAME TEXT  x y of the middle of TEXT's first occurrence in the
                     control's text; "above" or "below" and status 3 when
                     that lies outside the shown area
  labels             TITLE, a tab and the text of each label shown, one a
                     line (line breaks as blanks)
  windows            the titles of the program's shown windows

ROLE and NAME as AT-SPI has them ("push button", "Save As..."). TITLE is a
piece of a window's title. A command waits up to SEC seconds (default 10)
for its control, or for a window, to show, and when none does says what is
shown instead.
"""
import argparse
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

APP = "Skelvane"  # the wizard's application name
S = Atspi.StateType
SCROLL_BAR = 16  # room a text box's scroll bars may take at its right and bottom


def states(acc):
    try:
        return acc.get_state_set()
    except Exception:
        return None


def shown(acc):
    st = states(acc)
    return st is not None and st.contains(S.SHOWING) and st.contains(S.VISIBLE)


def extents(acc):
    e = acc.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y, e.width, e.height


def children(acc):
    try:
        count = acc.get_child_count()
    except Exception:
        return []
    out = []
    for i in range(count):
        try:
            child = acc.get_child_at_index(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


def windows(title):
    for app in children(Atspi.get_desktop(0)):
        try:
            if app.get_name() != APP:
                continue
        except Exception:
            continue
        for w in children(app):
            try:
                name = w.get_name() or ""
            except Exception:
                continue
            if shown(w) and (title is None or title in name):
                yield w


def walk(acc):
    for child in children(acc):
        if shown(child):
            yield child
            yield from walk(child)


def find(title, role, name, enabled):
    for w in windows(title):
        for c in walk(w):
            try:
                if c.get_role_name() != role or c.get_name() != name:
                    continue
                _, _, width, height = extents(c)
            except Exception:
                continue
            if width <= 0 or height <= 0:
                continue
            if enabled and not states(c).contains(S.ENABLED):
                continue
            return c
    return None


def describe(title):
    lines = []
    for w in windows(title):
        lines.append(f"window {w.get_name()!r}")
        for c in walk(w):
            try:
                x, y, width, height = extents(c)
                off = "" if states(c).contains(S.ENABLED) else " (off)"
                lines.append(f"  [{c.get_role_name()}] {c.get_name()!r} {x},{y} {width}x{height}{off}")
            except Exception:
                pass
    if not lines:
        return "no shown window" + (f" titled *{title}*" if title else "")
    return "\n".join(lines)


def has_text(acc):
    try:
        return "Text" in acc.get_interfaces()
    except Exception:
        return False


def text_of(acc):
    if has_text(acc):
        return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))
    return acc.get_name() or ""


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--window")
    p.add_argument("--timeout", type=float, default=10)
    p.add_argument("--enabled", action="store_true", help="wait until the control is on")
    p.add_argument("command")
    p.add_argument("args", nargs="*")
    a = p.parse_args()
    deadline = time.monotonic() + a.timeout

    if a.command in ("windows", "labels"):
        while True:
            found = list(windows(a.window))
            if found or a.command == "windows" or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        if not found and a.command == "labels":
            print(f"a11y_probe: {describe(a.window)} within {a.timeout:g} s", file=sys.stderr)
            return 1
        for w in found:
            if a.command == "windows":
                print(w.get_name())
                continue
            for c in walk(w):
                try:
                    if c.get_role_name() == "label" and c.get_name():
                        print(w.get_name() + "\t" + " ".join(c.get_name().split()))
                except Exception:
                    pass
        return 0

    if len(a.args) < 2:
        p.error("ROLE and NAME missing")
    role, name = a.args[0], a.args[1]
    while True:
        acc = find(a.window, role, name, a.enabled)
        if acc is not None or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if acc is None:
        what = "an enabled" if a.enabled else "a shown"
        print(f"a11y_probe: no {what} [{role}] {name!r} within {a.timeout:g} s; there is:\n"
              + describe(a.window), file=sys.stderr)
        return 1

    x, y, w, h = extents(acc)
    if a.command == "find":
        print(x, y, w, h)
    elif a.command == "click":
        print(x + w // 2, y + h // 2)
    elif a.command == "text":
        print(text_of(acc))
    elif a.command == "items":
        for c in children(acc):
            print(c.get_name())
    elif a.command == "at":
        text = text_of(acc)
        i = text.find(a.args[2]) if len(a.args) > 2 else -1
        if i < 0 or not has_text(acc):
            print(f"a11y_probe: {a.args[2:]!r} is not in the text of [{role}] {name!r}",
                  file=sys.stderr)
            return 1
        screen = Atspi.CoordType.SCREEN
        first = Atspi.Text.get_character_extents(acc, i, screen)
        last = Atspi.Text.get_character_extents(acc, i + len(a.args[2]) - 1, screen)
        left, right = first.x, last.x + last.width
        top, bottom = first.y, last.y + last.height
        if top < y:
            print("above")
            return 3
        if bottom > y + h - SCROLL_BAR:
            print("below")
            return 3
        if left < x or right > x + w - SCROLL_BAR:
            print(f"a11y_probe: {a.args[2]!r} at {left}..{right} lies outside the width of "
                  f"[{role}] {name!r} ({x},{y} {w}x{h})", file=sys.stderr)
            return 1
        print((left + right) // 2, (top + bottom) // 2)
    else:
        p.error(f"unknown command {a.command}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
