#!/usr/bin/env python3
"""Writes the Warrior plan question of bench/README.md as a MIP for CBC and as
an SMT-LIB 2 optimisation for Z3, and turns a solver's answer into a script
that the engine recalculates.

  python3 bench/solvers/gen_models.py OUTDIR          writes OUTDIR/warrior.lp, OUTDIR/warrior.smt2
  python3 bench/solvers/gen_models.py --script cbc FILE   CBC solution file -> quorvel-cli script
  python3 bench/solvers/gen_models.py --script z3 FILE    Z3 output -> quorvel-cli script

The question: a fresh Warrior sheet (no gear, no Bless, athlete 0, Hardcore
off), Sword >= 120, weapon >= 100, armor >= 60, speed >= 80, least experience.

Only the rows these four values read are free: Wisdom, Intuition, Agility,
Strength, Dagger, Hand to Hand, Sword, Two-Handed, Armor Skill, Body Control
and Speed Skill, each from its start to 500. Every other row the Warrior can
use only costs, so it stays at its start in every optimum; Staff is hidden for
the Warrior and stays at 1 but still takes part in the choice of weapon row.
Wisdom is read by none of the four values; it is kept to show that.
"""
import math
import re
import sys
from pathlib import Path

CLASS_K = 3  # Warrior: cost multiplier 3/30
CLASS_LIMIT = 115  # Hardcore off
CAP = 500

# index, caption, name in the models, factor, start
STATS = [(3, "Wisdom", "wis", 2, 10), (4, "Intuition", "int", 2, 10), (5, "Agility", "agi", 2, 10),
         (6, "Strength", "str", 2, 10)]
SKILLS = [(7, "Dagger", "dag", 1, 1), (8, "Hand to Hand", "hth", 1, 1), (9, "Sword", "swd", 1, 1),
          (10, "Two-Handed", "two", 1, 1), (13, "Armor Skill", "arm", 1, 1), (19, "Body Control", "bc", 1, 1),
          (20, "Speed Skill", "spd", 1, 1)]
ROWS = STATS + SKILLS
INDEX = {name: index for index, _, name, _, _ in ROWS}

# The stat part each skill reads: Int((a + b + c) / 5).
IAS = "q_ias"  # Intuition, Agility, Strength: Dagger, Sword, Body Control, Speed Skill
ASS = "q_ass"  # Agility, Strength, Strength: Hand to Hand, Two-Handed, Staff
PART = {"dag": IAS, "hth": ASS, "swd": IAS, "two": ASS, "bc": IAS, "spd": IAS}
WEAPONS = ["dag", "hth", "swd", "two", "stf"]  # rows 7..11 in order
CONSTANT = {"dag": 11, "swd": 14, "two": 17, "stf": 12}


def cost_table(factor, start):
    """Experience of each base start..CAP, level by level as the engine counts it."""
    m = factor * (CLASS_K / 30)
    table, total = {start: 0}, 0
    for level in range(start + 1, CAP + 1):
        n = (level - 1) - start + 6
        total += math.floor(n**3 * m)
        if level > CLASS_LIMIT:
            total += factor * 3_000_000
        table[level] = total
    return table


def tens(v):
    return 10 * (min(v, 110) // 10)


def limit(v):
    return v + 15 if v < 8 else 3 * v


# ---------------------------------------------------------------- CPLEX LP

def lp_sum(terms):
    """terms: (coefficient, variable); broken into lines the LP reader takes."""
    parts = []
    for c, var in terms:
        if c == 0:
            continue
        sign = "-" if c < 0 else "+"
        parts.append(f"{sign} {abs(c)} {var}" if abs(c) != 1 else f"{sign} {var}")
    lines = [" ".join(parts[i:i + 8]) for i in range(0, len(parts), 8)]
    return "\n   ".join(lines) if lines else "0"


def write_lp(path):
    tables = {name: cost_table(factor, start) for _, _, name, factor, start in ROWS}
    values = {name: range(start, CAP + 1) for _, _, name, _, start in ROWS}
    x = lambda name, v: f"x_{name}_{v}"
    rows, binaries, generals, bounds = [], [], [], []

    def con(label, terms, sense, rhs):
        rows.append(f" {label}: {lp_sum(terms)} {sense} {rhs}")

    # One value per row: the base and every function of the base alone are sums over it.
    for name in tables:
        vs = values[name]
        binaries += [x(name, v) for v in vs]
        con(f"one_{name}", [(1, x(name, v)) for v in vs], "=", 1)
        con(f"base_{name}", [(1, f"b_{name}")] + [(-v, x(name, v)) for v in vs], "=", 0)
        generals.append(f"b_{name}")
        bounds.append(f" {vs[0]} <= b_{name} <= {CAP}")

    def floor_div(q, terms, d):
        """q = Int(sum(terms) / d) for a sum that is never negative."""
        con(f"{q}_lo", terms + [(-d, q)], ">=", 0)
        con(f"{q}_hi", terms + [(-d, q)], "<=", d - 1)
        generals.append(q)

    floor_div(IAS, [(1, "b_int"), (1, "b_agi"), (1, "b_str")], 5)
    floor_div(ASS, [(1, "b_agi"), (2, "b_str")], 5)
    floor_div("q_aas", [(2, "b_agi"), (1, "b_str")], 5)  # the stat term of the speed

    # final = min(base + part, limit), exact both ways (the weapon row reads it).
    def final(name, base_terms, part, limit_terms):
        f, y = f"f_{name}", f"y_{name}"
        reach = base_terms + [(1, part)]
        con(f"{f}_le_reach", [(1, f)] + [(-c, v) for c, v in reach], "<=", 0)
        con(f"{f}_le_limit", [(1, f)] + [(-c, v) for c, v in limit_terms], "<=", 0)
        # y = 1: the limit cuts; otherwise the final is base + part.
        con(f"{f}_ge_reach", [(1, f)] + [(-c, v) for c, v in reach] + [(800, y)], ">=", 0)
        con(f"{f}_ge_limit", [(1, f)] + [(-c, v) for c, v in limit_terms] + [(-1500, y)], ">=", -1500)
        generals.append(f)
        binaries.append(y)

    for name, part in PART.items():
        final(name, [(1, f"b_{name}")], part, [(limit(v), x(name, v)) for v in values[name]])
    # Staff stays at base 1: min(1 + part, 16); constants are kept on a unit variable.
    bounds.append(" 1 <= one <= 1")
    generals.append("one")
    final("stf", [(1, "one")], ASS, [(16, "one")])

    bc = "f_bc"
    floor_div("q_bc4", [(1, bc)], 4)  # Int(BC / 4)
    floor_div("q_bc75", [(3, bc)], 4)  # Int(0.75 * BC), exact for whole BC
    floor_div("q_spd2", [(1, "f_spd")], 2)  # Int(Speed Skill / 2)
    # z = 1 exactly when BC <= 180 (the branch of Hand to Hand's constant)
    con("z_le", [(1, bc), (1500, "z")], "<=", 1680)
    con("z_ge", [(1, bc), (1500, "z")], ">=", 181)
    binaries.append("z")

    # The weapon row: the first of rows 7..11 with the strictly greatest final.
    w = {name: f"w_{name}" for name in WEAPONS}
    binaries += list(w.values())
    con("weapon_row", [(1, w[n]) for n in WEAPONS], "=", 1)
    big = 1600
    for j, nj in enumerate(WEAPONS):
        for i, ni in enumerate(WEAPONS):
            if i != j:
                need = 1 if i < j else 0
                con(f"wr_{nj}_{ni}", [(1, f"f_{nj}"), (-1, f"f_{ni}"), (-big, w[nj])], ">=", need - big)

    # Weapon value >= 100 on the chosen row.
    big = 1000
    for name in ["dag", "swd", "two"]:
        terms = [(tens(v), x(name, v)) for v in values[name]] + [(1, "q_bc4"), (-big, w[name])]
        con(f"wv_{name}", terms, ">=", 100 - CONSTANT[name] - big)
    con("wv_stf", [(1, "q_bc4"), (-big, w["stf"])], ">=", 100 - CONSTANT["stf"] - tens(1) - big)
    # Hand to Hand: tens(b) - 10 Int(b / 10) + Int(0.75 BC) up to BC 180, else + 90 + Int(BC / 4).
    d8 = [(tens(v) - 10 * (v // 10), x("hth", v)) for v in values["hth"]]
    con("wv_hth_low", d8 + [(1, "q_bc75"), (-big, w["hth"]), (-big, "z")], ">=", 100 - 2 * big)
    con("wv_hth_high", d8 + [(1, "q_bc4"), (-big, w["hth"]), (big, "z")], ">=", 100 - 90 - big)

    # Armor (BC + b13 - T) / 4 + 14 + T >= 60, times 4: BC + b13 + 3 T >= 184.
    con("armor", [(1, bc), (1, "b_arm")] + [(3 * tens(v), x("arm", v)) for v in values["arm"]], ">=", 184)
    # Speed Int((2 Agi + Str) / 5) + Int(Speed Skill / 2) >= 80.
    con("speed", [(1, "q_aas"), (1, "q_spd2")], ">=", 80)
    con("sword", [(1, "f_swd")], ">=", 120)

    objective = [(tables[name][v], x(name, v)) for name in tables for v in values[name] if tables[name][v]]
    text = ["\\ Warrior: least experience for Sword>=120, weapon>=100, armor>=60, speed>=80",
            "Minimize", f" xp: {lp_sum(objective)}", "Subject To", *rows, "Bounds", *bounds,
            "Generals", *[" " + g for g in generals], "Binaries"]
    text += [" " + " ".join(binaries[i:i + 10]) for i in range(0, len(binaries), 10)]
    text.append("End")
    path.write_text("\n".join(text) + "\n")


# ---------------------------------------------------------------- SMT-LIB 2

def lookup(table, lo, hi):
    """The table as a balanced tree of ite over b, for lo <= b <= hi."""
    if lo == hi:
        return str(table[lo])
    mid = (lo + hi) // 2
    return f"(ite (<= b {mid}) {lookup(table, lo, mid)} {lookup(table, mid + 1, hi)})"


def write_smt(path):
    out = ["; Warrior: least experience for Sword>=120, weapon>=100, armor>=60, speed>=80",
           "(set-option :produce-models true)"]
    stat_table, skill_table = cost_table(2, 10), cost_table(1, 1)
    out.append(f"(define-fun cost_stat ((b Int)) Int {lookup(stat_table, 10, CAP)})")
    out.append(f"(define-fun cost_skill ((b Int)) Int {lookup(skill_table, 1, CAP)})")
    out.append("(define-fun tens ((b Int)) Int (* 10 (div (ite (> b 110) 110 b) 10)))")
    out.append("(define-fun lim ((b Int)) Int (ite (< b 8) (+ b 15) (* 3 b)))")
    out.append("(define-fun fin ((b Int) (p Int)) Int (ite (> (+ b p) (lim b)) (lim b) (+ b p)))")
    for _, _, name, _, start in ROWS:
        out.append(f"(declare-const b_{name} Int)")
        out.append(f"(assert (and (<= {start} b_{name}) (<= b_{name} {CAP})))")
    out.append(f"(define-fun {IAS} () Int (div (+ b_int b_agi b_str) 5))")
    out.append(f"(define-fun {ASS} () Int (div (+ b_agi (* 2 b_str)) 5))")
    for name, part in PART.items():
        out.append(f"(define-fun f_{name} () Int (fin b_{name} {part}))")
    out.append(f"(define-fun f_stf () Int (fin 1 {ASS}))")
    out.append("(define-fun bc () Int f_bc)")

    def value(name):
        if name == "hth":
            t = "(* 10 (div b_hth 10))"
            const = f"(ite (<= bc 180) (- (div (* 3 bc) 4) (+ {t} (div bc 4))) (- 90 {t}))"
            return f"(+ (tens b_hth) {const} (div bc 4))"
        base = "1" if name == "stf" else f"b_{name}"
        return f"(+ (tens {base}) {CONSTANT[name]} (div bc 4))"

    # The first row with the strictly greatest final, as the engine walks them.
    best, wv = "f_dag", value("dag")
    for name in WEAPONS[1:]:
        out.append(f"(define-fun best_{name} () Int (ite (< {best} f_{name}) f_{name} {best}))")
        out.append(f"(define-fun wv_{name} () Int (ite (< {best} f_{name}) {value(name)} {wv}))")
        best, wv = f"best_{name}", f"wv_{name}"
    out.append(f"(define-fun weapon () Int {wv})")
    out.append("(define-fun speed () Int (+ (div (+ (* 2 b_agi) b_str) 5) (div f_spd 2)))")
    out.append("; armor (BC + b13 - T) / 4 + 14 + T >= 60, times 4")
    out.append("(define-fun armor4 () Int (+ bc b_arm (* 3 (tens b_arm)) 56))")
    out.append("(assert (>= f_swd 120))")
    out.append("(assert (>= weapon 100))")
    out.append("(assert (>= armor4 240))")
    out.append("(assert (>= speed 80))")
    costs = [f"(cost_stat b_{name})" for _, _, name, _, _ in STATS]
    costs += [f"(cost_skill b_{name})" for _, _, name, _, _ in SKILLS]
    out.append(f"(define-fun xp () Int (+ {' '.join(costs)}))")
    out.append("(minimize xp)")
    out.append("(check-sat)")
    out.append("(get-objectives)")
    names = " ".join(f"b_{name}" for _, _, name, _, _ in ROWS)
    out.append(f"(get-value ({names} f_swd weapon speed armor4))")
    path.write_text("\n".join(out) + "\n")


# ---------------------------------------------------------------- answers

def bases_from(kind, text):
    bases = {}
    if kind == "cbc":
        for m in re.finditer(r"^\s*\d+\s+b_(\w+)\s+(-?[\d.e+]+)", text, re.M):
            bases[m.group(1)] = round(float(m.group(2)))
    else:
        for m in re.finditer(r"\(b_(\w+)\s+(\d+)\)", text):
            bases[m.group(1)] = int(m.group(2))
    return bases


def script_for(bases):
    lines = ["new warr"]
    lines += [f"base {INDEX[name]} {v}" for name, v in bases.items() if name in INDEX]
    lines += ["click calculate", "dump"]
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) == 3 and argv[0] == "--script" and argv[1] in ("cbc", "z3"):
        sys.stdout.write(script_for(bases_from(argv[1], Path(argv[2]).read_text())))
        return 0
    if len(argv) == 1:
        out = Path(argv[0])
        out.mkdir(parents=True, exist_ok=True)
        write_lp(out / "warrior.lp")
        write_smt(out / "warrior.smt2")
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
