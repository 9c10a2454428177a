/*
 * Writes a worked-out explanation as plain text for a player. write_text starts with the headline
 * and the bless value, then writes the items asked for or, with none, each shown row, the summary
 * values and the waste. A value's first line holds the sum, and the indented lines after it derive
 * the terms of that sum. The writers share nothing but the explanation, which they only read, and
 * the output stream, so the order of the calls is the order of the text. A value whose terms miss
 * the engine's figure gets one "not explained" line in place of its sum.
 */
#include <ostream>

#include "derived/value_rules.h"
#include "explain/explain.h"
#include "sheet/convert.h"

namespace quorvel::explain {
namespace {

std::string t(double v) { return to_text(v); }

std::string caption(int row) { return std::string(row_caption(row)); }

std::string class_caption(const Explanation& e) { return std::string(class_rules(e.id).caption); }

std::string row_title(const Explanation& e, const RowTerms& r) {
    std::string title = caption(r.row);
    if (r.hidden) title += " (hidden for the " + class_caption(e) + ")";
    return title;
}

// Reads as "20 = Int(0.5 * 40)". The base has to be that of the row the gear belongs to, since
// GearTerms does not hold it.
std::string cap_rule(const GearTerms& g, double base) {
    return t(g.cap) + " = Int(" + t(g.factor) + " * " + t(base) + ")";
}

// Tells three cases apart: gear over the cap, gear within it whose bonus was changed by 16-bit
// arithmetic, and gear that counts in full. The middle test means what it says only after the
// first has ruled out a cut.
void gear_line(const GearTerms& g, double base, std::ostream& out) {
    out << "  gear bonus " << t(g.bonus) << " = gear " << t(g.gear);
    if (g.gear > g.cap) {
        // Takes the loss from gear and cap and not from g.wasted, which for a stat may also count
        // gear that the bless crowds out.
        out << " cut to its cap " << cap_rule(g, base) << ": " << t(g.gear - g.cap) << " wasted\n";
    } else if (g.bonus != g.gear) {
        out << " held to 16 bits\n";
    } else {
        out << (g.gear == g.cap ? ", at its cap " : ", below its cap ") << cap_rule(g, base) << '\n';
    }
}

// With base 5 and stat part 22 this reads "limit 20 = base + 15: 27 cut to 20". The gear bonus is
// not part of the 27, as it is added after the limit.
void limit_line(const LimitTerms& l, std::ostream& out) {
    out << "  limit " << t(l.value) << " = " << l.rule() << ": " << t(l.before);
    if (l.lost > 0)
        out << " cut to " << t(l.value) << '\n';
    else
        out << " within it\n";
}

void write_bless(const Explanation& e, std::ostream& out) {
    const BlessTerms& b = e.bless;
    if (!b.agrees) {
        out << "Bless value: " << t(b.value) << ", but ";
        // Names the reason for the figure that was expected, so the line tells which setting or
        // class rule the sheet's value departs from.
        switch (b.source) {
            case BlessSource::maxing: out << "Maxing Bless is ticked and gives " << t(kMaxedBless); break;
            case BlessSource::none: out << "the " << class_caption(e) << " has no own Bless value"; break;
            case BlessSource::own: out << "the own Bless value works out at " << t(b.own); break;
        }
        out << ": not explained\n";
        return;
    }
    // The texts for maxing and none state fixed values, which holds because a disagreement has
    // already returned. Only an own value goes on to the lines below, as it alone has terms to
    // list.
    switch (b.source) {
        case BlessSource::maxing:
            out << "Bless value: " << t(kMaxedBless) << " (Maxing Bless): Int(" << t(kMaxedBless)
                << " / 4) = " << t(bless_quarter(kMaxedBless)) << " for each stat, up to its cap\n";
            return;
        case BlessSource::none:
            out << "Bless value: 0 (Maxing Bless off; the " << class_caption(e) << " has no own Bless value)\n";
            return;
        case BlessSource::own: break;
    }
    out << "Bless value: " << t(b.value) << " = Bless base " << t(b.base) << " + stat part " << t(b.part);
    if (b.limit.lost > 0) out << " - " << t(b.limit.lost) << " over the limit";
    out << " + gear bonus " << t(b.bonus) << ", the own Bless value\n";
    // Intuition is written twice because it counts twice in the sum, so the printed formula can be
    // worked out by hand as it stands.
    out << "  stat part " << t(b.part) << " = Int((Wisdom " << t(b.wisdom) << " + Intuition " << t(b.intuition)
        << " + Intuition " << t(b.intuition) << ") / 5), the stats before any bless\n";
    limit_line(b.limit, out);
    // The gear details come from the Bless row while the sum above prints b.bonus; both must hold
    // the same bonus for the two lines to match.
    gear_line(e.rows[kBlessRow].gear, b.base, out);
}

// Needs r.bless to be set, which write_row relies on for stat rows. The quarter is printed only
// where it differs from the share; otherwise the share already shows it.
void bless_line(const Explanation& e, const RowTerms& r, std::ostream& out) {
    const BlessShare& b = *r.bless;
    out << "  bless " << t(b.share) << " = Int(" << t(e.bless.value) << " / 4)";
    // A share above the quarter cannot come from a cap, so the cap wording is left out altogether.
    if (b.share > b.quarter) {
        out << " = " << t(b.quarter) << ", held to 16 bits with the gear bonus\n";
        return;
    }
    // Starts a sentence that the branches below must finish, each for its kind of cap. A bless of
    // 100 under a shared cap of 20 that no gear uses reads "bless 20 = Int(100 / 4) = 25, 5 of it
    // above the cap 20 of gear bonus and bless".
    if (b.cut > 0) out << " = " << t(b.quarter) << ", " << t(b.cut) << " of it above";
    if (b.capped_apart)
        out << (b.cut > 0 ? " its own cap " : ", capped apart at ") << t(b.cap) << " = Int(0.5 * " << t(r.base)
            << ")\n";
    else if (b.cut > 0)
        out << " the cap " << t(b.cap) << " of gear bonus and bless\n";
    else
        out << "; gear bonus and bless are capped together at " << t(b.cap) << '\n';
}

void not_explained(const std::string& title, const std::string& shown, double value, std::ostream& out) {
    out << title << ": " << shown << ", but its terms give " << t(value) << ": not explained\n";
}

void write_row(const Explanation& e, int i, std::ostream& out) {
    const RowTerms& r = e.rows[static_cast<std::size_t>(i)];
    const std::string title = row_title(e, r);
    // A profession row has no final value to check, so it returns before agrees is looked at.
    if (r.kind == RowKind::profession) {
        out << title << ": base " << t(r.base) << ", no final value; its gear " << t(r.gear.gear)
            << " goes to each stat\n";
        return;
    }
    if (!r.agrees) {
        not_explained(title, r.shown, r.value, out);
        return;
    }
    // Opens the line for the three kinds that have a final value; each case below has to finish it
    // with its own terms and a line break.
    out << title << ": " << r.shown << " = base " << t(r.base);
    switch (r.kind) {
        case RowKind::pool:
            out << " + gear bonus " << t(r.bonus) << '\n';
            gear_line(r.gear, r.base, out);
            break;
        case RowKind::stat: {
            const BlessShare& b = *r.bless;
            // Prints r.gear.bonus here, not r.bonus as the other kinds do: for a stat r.bonus
            // already includes the bless, which would then be counted twice in the sum.
            out << " + each-stat gear " << t(r.each_stat) << " + gear bonus " << t(r.gear.bonus) << " + bless "
                << t(b.share) << '\n';
            gear_line(r.gear, r.base, out);
            // Without any bless (a Warrior's usual case) there is nothing to say.
            if (b.quarter != 0 || b.share != 0) bless_line(e, r, out);
            // gear_line tells of the cap only, so gear that fits under the cap and still adds
            // nothing needs this line of its own.
            if (r.gear.crowded_out) out << "  beside the bless, " << t(r.gear.wasted) << " of the gear adds nothing\n";
            break;
        }
        case RowKind::skill: {
            const StatPartTerms& p = *r.stat_part;
            out << " + stat part " << t(p.part);
            // The stat part stands in the sum at its full figure, so the cut must be taken off
            // again for the line to add up. A row within its limit leaves the term out.
            if (r.limit->lost > 0) out << " - " << t(r.limit->lost) << " over the limit";
            out << " + gear bonus " << t(r.bonus) << '\n';
            out << "  stat part " << t(p.part) << " = Int((";
            for (std::size_t n = 0; n < 3; ++n) out << (n ? " + " : "") << caption(p.stats[n]) << ' ' << t(p.totals[n]);
            out << ") / 5)\n";
            limit_line(*r.limit, out);
            gear_line(r.gear, r.base, out);
            break;
        }
        case RowKind::profession: break;
    }
}

void write_weapon(const WeaponTerms& w, std::ostream& out) {
    // The caption already begins with its name, as in "Weapon: 67". not_explained writes a title
    // itself, so only the figure after the colon and blank is passed on.
    if (!w.agrees) return not_explained("Weapon", w.shown.substr(w.shown.find(": ") + 2), w.value, out);
    out << w.shown << " = tens of the base " << t(w.tens) << " + constant " << t(w.constant);
    if (w.body_control_counts) out << " + Body Control " << t(w.quarter);
    out << '\n';
    // All the candidates are listed with their final values so that the choice can be followed;
    // with equal values the earlier row is taken.
    out << "  weapon row " << caption(w.row) << ", the first highest final value of";
    for (int j = kFirstWeapon; j <= kLastWeapon; ++j)
        out << (j > 7 ? ", " : " ") << caption(j) << ' ' << t(w.finals[static_cast<std::size_t>(j - 7)]);
    out << '\n';
    out << "  tens of the base " << t(w.tens) << " = 10 * Int(" << t(capped_base(w.base)) << " / 10)";
    // The formula above already uses the capped base, so the real one is named here when the two
    // differ. A base exactly at the cap loses nothing and gets no note.
    if (w.base > kTensCap) out << ", the base " << t(w.base) << " capped at " << t(kTensCap);
    out << '\n';
    const double bc = w.body_control;
    const std::string hand_tens = "tens " + t(w.hand_tens) + " of the Hand to Hand base";
    if (!w.hand_formula) {
        out << "  constant " << t(w.constant) << " for " << caption(w.row) << '\n';
    } else if (bc <= kHandTurn) {
        // Body Control exactly at the turn still belongs to this branch. The quarter taken off
        // here equals the one added when Body Control counts, so the two cancel out: at 42 both
        // are Int(42 / 4) = 10.
        out << "  constant " << t(w.constant) << " = Int(" << t(kHandRise) << " * " << t(bc) << ") - (" << hand_tens
            << " + Int(" << t(bc) << " / 4)), Body Control up to " << t(kHandTurn) << '\n';
    } else {
        out << "  constant " << t(w.constant) << " = " << t(kHandAbove) << " - " << hand_tens << ", Body Control above "
            << t(kHandTurn) << '\n';
    }
    if (w.body_control_counts) out << "  Body Control " << t(w.quarter) << " = Int(" << t(bc) << " / 4)\n";
}

void write_speed(const SpeedTerms& v, std::ostream& out) {
    if (!v.agrees) return not_explained("Speed", v.shown.substr(v.shown.find(": ") + 2), v.value, out);
    out << v.shown << " = Agility and Strength " << t(v.stats) << " + athlete " << t(v.athlete);
    if (v.speed_skill_counts) out << " + Speed Skill " << t(v.speed_part);
    out << '\n';
    // Agility weighs double: 60 and Strength 50 give Int(170 / 5) = 34. Int works on each term by
    // itself, so the parts add up to the shown speed without a further cut.
    out << "  Agility and Strength " << t(v.stats) << " = Int((2 * " << t(v.agility) << " + " << t(v.strength)
        << ") / 5)\n";
    out << "  athlete " << t(v.athlete) << " = 3 * " << t(v.athl) << '\n';
    if (v.speed_skill_counts) out << "  Speed Skill " << t(v.speed_part) << " = Int(" << t(v.speed_skill) << " / 2)\n";
}

void write_armor(const ArmorTerms& a, std::ostream& out) {
    if (!a.agrees) return not_explained("Armor", a.shown.substr(a.shown.find(": ") + 2), a.value, out);
    if (a.from_spells) {
        // The product is cut to a whole number before it is divided, and the line shows it in
        // between so that both steps can be checked.
        out << a.shown << " = Int(" << t(kSpellArmorFactor) << " * spells " << t(a.spell_sum) << ") / "
            << t(kSpellArmorDivisor) << " = " << t(a.product) << " / " << t(kSpellArmorDivisor) << '\n';
        out << "  spells " << t(a.spell_sum) << " =";
        for (int i = kFirstSpell; i <= kLastSpell; ++i)
            out << (i > kFirstSpell ? " + " : " ") << caption(i) << ' '
                << t(a.spells[static_cast<std::size_t>(i - kFirstSpell)]);
        out << '\n';
        return;
    }
    // Without spells the base of Armor Skill counts twice over: its tens in full, and what is left
    // of it together with Body Control by a quarter. Base 47 with tens of 40 and Body Control 30
    // gives a quarter of 37 / 4 = 9.25, with the fraction kept.
    out << a.shown << " = " << t(kArmorFloor) << " + tens of the Armor Skill base " << t(a.tens) << " + quarter "
        << t(a.quarter) << '\n';
    out << "  tens of the Armor Skill base " << t(a.tens) << " = 10 * Int(" << t(capped_base(a.armor_base)) << " / 10)";
    if (a.armor_base > kTensCap) out << ", the base " << t(a.armor_base) << " capped at " << t(kTensCap);
    out << '\n';
    out << "  quarter " << t(a.quarter) << " = (Body Control " << t(a.body_control) << " + Armor Skill base "
        << t(a.armor_base) << " - " << t(a.tens) << ") / 4\n";
}

void write_athlete(const AthleteTerms& a, std::ostream& out) {
    // The athlete value has no terms to list here, so a mismatch can only set the two figures side
    // by side.
    if (!a.agrees) return not_explained("Athlete", a.shown.substr(a.shown.find(": ") + 2), a.athl, out);
    out << a.shown << " = the athlete value\n";
}

void write_summary(const Explanation& e, Summary s, std::ostream& out) {
    switch (s) {
        case Summary::weapon: write_weapon(e.weapon, out); break;
        case Summary::armor: write_armor(e.armor, out); break;
        case Summary::speed: write_speed(e.speed, out); break;
        case Summary::athlete: write_athlete(e.athlete, out); break;
    }
}

}  // namespace

void write_waste(const Explanation& e, std::ostream& out) {
    const Waste& w = e.waste;
    if (w.gear.empty() && w.limits.empty() && w.hidden.empty()) {
        out << "Waste: none\n";
        return;
    }
    out << "Waste:\n";
    for (const GearWaste& g : w.gear) {
        out << "  " << caption(g.row) << ": ";
        // When the bless has a share in the loss the gear may lie below its cap, so the cap is
        // given only as a side note and not as the cause.
        if (g.gear.crowded_out)
            out << t(g.gear.wasted) << " of gear " << t(g.gear.gear) << " adds nothing beside the bless (cap "
                << t(g.gear.cap) << ")\n";
        else
            out << "gear " << t(g.gear.gear) << " above its cap " << t(g.gear.cap) << ", " << t(g.gear.wasted)
                << " wasted\n";
    }
    // Rows left at their start value are many and alike: one line for them.
    std::vector<const LimitWaste*> at_start;
    for (const LimitWaste& l : w.limits) {
        // The limit follows from the base, so rows still at their start can share one line. That
        // line quotes the base and limit of its first row for all of them, which fits only while
        // those rows have the same start value.
        if (l.base == row_start(l.row)) {
            at_start.push_back(&l);
            continue;
        }
        out << "  " << caption(l.row) << ": the limit " << t(l.limit.value) << " cuts " << t(l.limit.lost)
            << " of the stat part\n";
    }
    if (!at_start.empty()) {
        out << "  at base " << t(at_start.front()->base) << " the limit " << t(at_start.front()->limit.value)
            << " cuts the stat part of";
        for (std::size_t n = 0; n < at_start.size(); ++n)
            out << (n ? ", " : " ") << caption(at_start[n]->row) << " by " << t(at_start[n]->limit.lost);
        out << '\n';
    }
    for (const HiddenPoints& h : w.hidden) {
        out << "  " << caption(h.row) << ", hidden for the " << class_caption(e) << ":";
        // Experience was spent only on a base above its start value, so a hidden row that is here
        // for its gear alone skips this part.
        if (h.base > h.start) out << " base " << t(h.base) << ", " << group_thousands(h.experience) << " experience";
        // The separator depends on whether the base was written before it. The test is for any
        // gear other than zero, so a negative figure is shown too.
        if (h.gear != 0) out << (h.base > h.start ? "; gear " : " gear ") << t(h.gear);
        if (h.weapon_row) out << "; still the weapon row";
        out << '\n';
    }
}

void write_text(const Explanation& e, std::span<const Item> items, std::ostream& out) {
    out << class_caption(e) << ", level " << e.level << ", experience " << group_thousands(e.xp) << '\n';
    out << "Hardcore: " << state_word(e.hc) << ", Maxing Bless: " << state_word(e.maxbless) << '\n';
    write_bless(e, out);
    out << '\n';
    // No items means the whole build. A list ends after its own items, without summary or waste,
    // unless the caller also calls write_waste.
    if (!items.empty()) {
        for (const Item& item : items) {
            // A hidden row that is asked for by name is written, with the note in its title; only
            // the full listing below leaves such rows out.
            if (const int* row = std::get_if<int>(&item))
                write_row(e, *row, out);
            else
                write_summary(e, std::get<Summary>(item), out);
        }
        return;
    }
    for (const RowTerms& r : e.rows) {
        if (!r.hidden) write_row(e, r.row, out);
    }
    out << '\n';
    for (Summary s : {Summary::weapon, Summary::armor, Summary::speed, Summary::athlete}) write_summary(e, s, out);
    out << '\n';
    write_waste(e, out);
}

}  // namespace quorvel::explain
