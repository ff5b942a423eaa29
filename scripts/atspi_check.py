#!/usr/bin/python3
# Reads the running Parlovex window through the AT-SPI accessibility bus, as a screen reader
# does: prints every object with its role, name and actions, checks that the controls are named,
# makes a turn, presses the panels "Отменить" and "Новый диалог" by their actions and reads the
# transcript back. Started by scripts/atspi_check.sh; needs python3-pyatspi.
import sys
import time

import pyatspi


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for app in desktop:
            if app is not None and app.name == "Parlovex":
                return app
        time.sleep(0.2)
    sys.exit("Parlovex is not on the accessibility bus")


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    out.append((depth, node))
    for child in node:
        if child is not None:
            walk(child, depth + 1, out)
    return out


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [(action.getName(i), action.getKeyBinding(i)) for i in range(action.nActions)]


def find(app, role, name):
    for _, node in walk(app):
        if node.getRoleName() == role and node.name == name:
            return node
    sys.exit(f'no {role} "{name}"')


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))
    time.sleep(1)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def check(what, ok):
    print(("ok    " if ok else "FAIL  ") + what)
    return ok


app = find_app()
for depth, node in walk(app):
    print("  " * depth + f'{node.getRoleName()} "{node.name}" {actions(node) or ""}')

good = True
controls = ("push button", "text", "check box", "combo box", "list", "scroll bar")
unnamed = [n.getRoleName() for _, n in walk(app) if n.getRoleName() in controls and not n.name]
good &= check("every control is named", not unnamed)
for name, key in (("Меню (Ctrl+M)", "Ctrl+M"), ("Новый диалог", "Ctrl+N"), ("Отменить", "Ctrl+Z")):
    good &= check(f'panel "{name}" is a button pressed by "Press" ({key})',
                  actions(find(app, "push button", name)) == [("Press", key)])

transcript = find(app, "text", "Разговор")
opening = text_of(transcript)
line = find(app, "text", "Ваша фраза")
line.queryEditableText().setTextContents("привет")
press(find(app, "push button", "ok"))
good &= check("a turn shows the reply", text_of(transcript).startswith(opening + "\n -Привет\n -"))
press(find(app, "push button", "Отменить"))
good &= check('"Отменить" takes the exchange back', text_of(transcript) == opening)

line.queryEditableText().setTextContents("привет")
press(find(app, "push button", "ok"))
press(find(app, "push button", "Новый диалог"))
yes = [n for _, n in walk(app) if n.getRoleName() == "push button" and n.name == "Да"]
good &= check('"Новый диалог" asks "Начать новый диалог ?"', len(yes) == 1)
if yes:
    press(yes[0])
greeting = ("Вас Приветствует программа искусственного интеллекта Parlovex.\n"
            " -Введите фразу в окошко ввода и нажмите Enter.")
good &= check("the new dialogue starts with the greeting", text_of(transcript) == greeting)
sys.exit(0 if good else 1)
