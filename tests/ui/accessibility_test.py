"""The windows through AT-SPI, as a screen reader sees them: every control of
every window has a name, unique in its window, and the README's four-target
plan is made by AT-SPI actions alone (texts set, buttons pressed), its answer
read from the tree. Run by accessibility_test.sh inside its X and D-Bus
sessions, with the program already started."""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi

# The roles a player acts on; each needs a name that says what it is for.
CONTROLS = {"push button", "toggle button", "check box", "radio button", "combo box", "text",
            "password text", "spin button", "table", "tree table", "tree", "list", "slider", "menu button"}

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def wait_for(find, what, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit("FAIL: no " + what + " within " + str(seconds) + " s")


def children(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def descendants(acc):
    for child in children(acc):
        yield child
        # A table's cells are read through the table itself.
        if child.getRoleName() not in ("table", "tree table"):
            yield from descendants(child)


def the_app(pid=None):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        return next((a for a in children(desktop)
                     if a.name == "Quorvel" and (pid is None or a.get_process_id() == pid)), None)
    return wait_for(find, "application named Quorvel")


def window(app, title, seconds=20):
    return wait_for(lambda: next((w for w in children(app) if w.name == title and showing(w)), None),
                    "window '" + title + "'", seconds)


def window_starting(app, start):
    return wait_for(lambda: next((w for w in children(app) if w.name.startswith(start) and showing(w)), None),
                    "window '" + start + "...'")


def control(win, name, role=None):
    def find():
        return next((c for c in descendants(win) if c.name == name and showing(c)
                     and (role is None or c.getRoleName() == role)), None)
    return wait_for(find, (role or "control") + " '" + name + "' in '" + win.name + "'")


def check_names(win):
    """Every control shown has a name, and no two share one."""
    seen = {}
    checked = 0
    for c in descendants(win):
        if c.getRoleName() not in CONTROLS or not showing(c):
            continue
        checked += 1
        if not c.name.strip():
            fail("'%s': a %s without a name (description %r)" % (win.name, c.getRoleName(), c.description))
        elif c.getRoleName() == "combo box":
            # Qt on Linux names a combo box by its current item; the label is
            # told by a relation. Two may show the same item.
            continue
        elif c.name in seen:
            fail("'%s': two controls named %r (%s, %s)" % (win.name, c.name, seen[c.name], c.getRoleName()))
        else:
            seen[c.name] = c.getRoleName()
    print("'%s': %d controls read" % (win.name, checked), flush=True)


def press(acc, opens_a_box=False):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    try:
        action.doAction(names.index("Press") if "Press" in names else 0)
    except Exception:
        # A button that opens a modal box answers its caller only once the box
        # is gone; the press itself has been made.
        if not opens_a_box:
            raise


def activate(title):
    """The window the desktop gives the keyboard to, as a click on its task-bar entry would."""
    def done():
        ids = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], capture_output=True,
                             text=True).stdout.split()
        return ids and subprocess.run(["xdotool", "windowactivate", "--sync", ids[-1]],
                                      capture_output=True).returncode == 0
    wait_for(done, "activation of '" + title + "'")


def keys(win, combo):
    """A key a screen-reader user presses in the window that has the focus."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", combo], check=True)


def table_rows(table):
    t = table.queryTable()
    return [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)] for r in range(t.nRows)]


def plan_by_atspi_alone(app, sheet):
    """The README's four-target plan of a fresh Warrior, made through the tree."""
    activate("Warrior")
    keys(sheet, "ctrl+p")
    plan = window_starting(app, "Plan: Warrior")
    activate(plan.name)
    check_names(plan)
    # A name is chosen as a screen reader's user chooses it: the box has the
    # focus, then the keys of the list (End is Speed, Up the ones before it).
    targets = [("sw", "120"), ("End Up Up", "100"), ("End Up", "60"), ("End", "80")]
    for k, (choose, least) in enumerate(targets, start=1):
        if k > 1:
            press(control(plan, "Add a target", "push button"))
        value = control(plan, "Target %d least value" % k, "text")
        # Its name box stands before it: Shift+Tab from the value reaches it.
        value.queryComponent().grabFocus()
        subprocess.run(["xdotool", "key", "shift+Tab"], check=True)
        if choose.startswith("End"):
            subprocess.run(["xdotool", "key", "--delay", "100"] + choose.split(), check=True)
        else:
            subprocess.run(["xdotool", "type", "--delay", "50", choose], check=True)
        value.queryEditableText().setTextContents(least)
    press(control(plan, "Plan", "push button"))
    try:
        # A sanitizer's build plans many times slower.
        window(app, "Plan: Warrior (proven optimal)", 180)
    except SystemExit:
        status = control(plan, "Plan status", "label")
        shown = [(c.getRoleName(), c.name) + ((c.queryText().getText(0, -1),) if c.getRoleName() == "text" else ())
                 for c in descendants(plan) if c.getRoleName() in ("text", "combo box") and showing(c)]
        raise SystemExit("FAIL: the plan did not end proven: the status says %r; the boxes hold %r; windows %r"
                         % (status.description or status.name, shown, [w.name for w in children(app)]))
    verdict = control(plan, "Verdict", "label")
    if "Proven optimal." not in verdict.name + verdict.description:
        fail("the plan's verdict reads %r" % (verdict.name + " / " + verdict.description))
    changes = table_rows(control(plan, "Rows that change"))
    if ["Sword", "1", "86", "+1,676,842"] not in changes:
        fail("the rows that change are %r" % changes)
    alone = table_rows(control(plan, "What each target costs on its own"))
    if not any(r[:2] == ["Sword>=120", "1,079,113"] for r in alone):
        fail("each target's own cost reads %r" % alone)
    check_names(plan)
    print("the four-target plan made through AT-SPI: proven optimal, as the command line answers", flush=True)
    # The route to it, and the price curve beside the answer.
    press(control(plan, "Price curve", "push button"))
    press(control(plan, "Route to the planned build", "push button"))
    route = wait_for(lambda: next((w for w in children(app) if w.name.startswith("Route: Warrior")
                                   and "(working)" not in w.name and showing(w)), None), "route worked out", 180)
    check_names(route)
    check_names(plan)


def builds_named_on_the_command_line(program, cli, fixtures):
    """quorvel LINK FILE opens each in its class's sheet, and Save there writes the file's bytes."""
    folder = tempfile.mkdtemp()
    warrior = open(os.path.join(fixtures, "warrior.txt"), "rb").read()
    mage = open(os.path.join(fixtures, "mage.txt"), "rb").read()
    open(os.path.join(folder, "mine.txt"), "wb").write(mage)
    code = subprocess.run([cli, "code",
                           os.path.join(fixtures, "warrior.txt")], capture_output=True, text=True, check=True)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    started = subprocess.Popen([program, "quorvel:" + code.stdout.strip(), "mine.txt"], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = the_app(started.pid)
        saved = {}
        for title, model, data in (("Warrior", "from-link.txt", warrior), ("Mage", None, mage)):
            sheet = window(app, title)
            box = control(sheet, "Model name", "text")
            if model is None:
                if box.queryText().getText(0, -1) != "mine.txt":
                    fail("the Mage sheet's model box does not name the file it opened")
                model = "mine.txt"
            else:
                box.queryEditableText().setTextContents(model)
            # Save is greyed while the model box is empty: wait for it to come on.
            save = wait_for(lambda: next((c for c in descendants(sheet) if c.name == "Save" and showing(c)
                                          and c.getState().contains(pyatspi.STATE_ENABLED)), None),
                            "Save enabled on " + title)
            press(save, opens_a_box=True)
            confirm = window(app, "Confirm Save")
            press(control(confirm, "OK", "push button"))
            wait_for(lambda: os.path.exists(os.path.join(folder, model)) and
                     open(os.path.join(folder, model), "rb").read() == data, title + "'s Save of its build")
            saved[title] = True
        print("quorvel LINK FILE: each build opened in its sheet, and its Save wrote the same bytes", flush=True)
    finally:
        started.terminate()
        started.wait()


def main():
    app = the_app()
    menu = window(app, "Quorvel by Tobrek")
    check_names(menu)
    sheets = {}
    for title in ("Warrior", "Mage", "Seyan'Du"):
        press(control(menu, title, "push button"))
        sheets[title] = window(app, title)
        check_names(sheets[title])
    # The explain window, opened by its key from a row's box, as a screen
    # reader's user opens it.
    warrior = sheets["Warrior"]
    activate("Warrior")
    sword = control(warrior, "Sword base", "text")
    sword.queryComponent().grabFocus()
    keys(warrior, "ctrl+e")
    explain = window(app, "Warrior: Sword")
    check_names(explain)
    keys(explain, "Escape")
    wait_for(lambda: not any(w.name == "Warrior: Sword" and showing(w) for w in children(app)),
             "explain window closed by Escape")
    plan_by_atspi_alone(app, warrior)
    if len(sys.argv) > 3:
        builds_named_on_the_command_line(sys.argv[1], sys.argv[2], sys.argv[3])
    if failures:
        print("%d faults" % len(failures))
        return 1
    print("every window read through AT-SPI names its controls")
    return 0


if __name__ == "__main__":
    sys.exit(main())
