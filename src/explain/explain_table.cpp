/*
 * Lays a worked-out explanation out as nested rows for a window, each with a term, its figure, the
 * rule behind it and the rows it is made of. term_table puts the bless row first, then hands a row
 * number to row_terms and a summary value to summary_terms, in the order of the items. Where a
 * value's agrees flag is false, its breakdown gives way to a single "Terms give" figure, so terms
 * that miss the engine's figure are not shown as its source. The explanation is only read; a few
 * figures, such as the tens of a base, are worked out again from it with the rule functions.
 */
#include "explain/explain_table.h"

#include "derived/value_rules.h"
#include "sheet/convert.h"

namespace quorvel::explain {
namespace {

std::string t(double v) { return to_text(v); }

std::string caption(int row) { return std::string(row_caption(row)); }

std::string class_caption(const Explanation& e) { return std::string(class_rules(e.id).caption); }

// "Weapon: 67" reads 67.
std::string shown_figure(const std::string& shown) { return shown.substr(shown.find(": ") + 2); }

// The engine's figure stays in the value column and the sum of the terms goes into the one part,
// so a reader can compare the two.
TermRow not_explained(std::string title, std::string shown, double terms_give) {
    return {std::move(title), std::move(shown), "not explained", {{"Terms give", t(terms_give), "", {}}}};
}

// The base is passed in because GearTerms keeps the cap but not the base it came from. Gear 30
// with factor 0.5 and base 40 has the cap Int(0.5 * 40) = 20 and reads as cut. The cap is tested
// first, so the 16-bit wording is left for gear within its cap whose bonus still differs.
TermRow gear_row(const GearTerms& g, double base) {
    const char* how = g.gear > g.cap      ? "the gear, cut to its cap"
                      : g.bonus != g.gear ? "the gear, held to 16 bits"
                                          : "the gear, within its cap";
    return {"Gear bonus",
            t(g.bonus),
            how,
            {{"Gear", t(g.gear), "", {}},
             {"Cap", t(g.cap), "Int(" + t(g.factor) + " * " + t(base) + ")", {}},
             {"Wasted", t(g.wasted), g.crowded_out ? "adds nothing beside the bless" : "above the cap", {}}}};
}

// Covers base and stat part only; the gear bonus is added after the limit. With base 5 the rule is
// base + 15 = 20, so 27 before the limit shows a cut of 7.
TermRow limit_row(const LimitTerms& l) {
    return {"Limit",
            t(l.value),
            l.rule(),
            {{"Before the limit", t(l.before), "base + stat part", {}},
             {"Cut", t(l.lost), l.lost > 0 ? "over the limit" : "within it", {}}}};
}

TermRow bless_value(const Explanation& e) {
    const BlessTerms& b = e.bless;
    const std::string title = "Bless value";
    if (!b.agrees) {
        // What the terms give depends on the source: the fixed maxed value, the own value worked
        // out from the stats, or 0 for a class with neither.
        const double terms_give = b.source == BlessSource::maxing ? kMaxedBless
                                  : b.source == BlessSource::own  ? b.own
                                                                  : 0;
        return not_explained(title, t(b.value), terms_give);
    }
    // The first two cases print a constant instead of b.value, which is right only because agrees
    // was checked above.
    switch (b.source) {
        case BlessSource::maxing:
            return {title,
                    t(kMaxedBless),
                    "Maxing Bless",
                    {{"Quarter",
                      t(bless_quarter(kMaxedBless)),
                      "Int(" + t(kMaxedBless) + " / 4) for each stat, up to its cap",
                      {}}}};
        case BlessSource::none:
            return {title, "0", "Maxing Bless off; the " + class_caption(e) + " has no own Bless value", {}};
        // Leaves the switch for the long row below, so a source added to the enum without a case
        // would be laid out as an own Bless value too.
        case BlessSource::own: break;
    }
    // Intuition weighs double: Wisdom 20 and Intuition 30 give Int(80 / 5) = 16. The stats are
    // those before any bless, since their final values depend on the very value being explained
    // here.
    return {title,
            t(b.value),
            "the own Bless value: base + stat part + gear bonus",
            {{"Base", t(b.base), "", {}},
             {"Stat part",
              t(b.part),
              "Int((Wisdom + Intuition + Intuition) / 5)",
              {{"Wisdom", t(b.wisdom), "before any bless", {}}, {"Intuition", t(b.intuition), "before any bless", {}}}},
             limit_row(b.limit),
             gear_row(e.rows[kBlessRow].gear, b.base)}};
}

// Call it for stat rows only: r.bless is read without a test. The quarter comes from the bless
// value of the whole build, the cap from this row's own base.
TermRow bless_share(const Explanation& e, const RowTerms& r) {
    const BlessShare& b = *r.bless;
    // A cap can only lower the quarter, so a share above it has to come from the 16-bit sum with
    // the gear bonus.
    const char* how = b.share > b.quarter ? "held to 16 bits with the gear bonus" : "the quarter, up to its cap";
    return {"Bless",
            t(b.share),
            how,
            {{"Quarter", t(b.quarter), "Int(" + t(e.bless.value) + " / 4)", {}},
             {"Cap",
              t(b.cap),
              b.capped_apart ? "its own, Int(0.5 * " + t(r.base) + ")" : std::string("shared with the gear bonus"),
              {}},
             {"Cut", t(b.cut), "above the cap", {}}}};
}

TermRow row_terms(const Explanation& e, int i) {
    const RowTerms& r = e.rows[static_cast<std::size_t>(i)];
    std::string title = caption(i);
    if (r.hidden) title += " (hidden for the " + class_caption(e) + ")";
    // Comes before the agrees test because a profession row has no final value that its terms
    // could be compared with.
    if (r.kind == RowKind::profession)
        return {title,
                "",
                "no final value; its gear goes to each stat",
                {{"Base", t(r.base), "", {}}, {"Gear", t(r.gear.gear), "added to each stat", {}}}};
    if (!r.agrees) return not_explained(title, r.shown, r.value);
    // The base leads for each remaining kind; the cases append the other parts in the order in
    // which row.how names them.
    TermRow row{title, r.shown, "", {{"Base", t(r.base), "", {}}}};
    switch (r.kind) {
        case RowKind::pool:
            row.how = "base + gear bonus";
            row.parts.push_back(gear_row(r.gear, r.base));
            break;
        case RowKind::stat:
            row.how = "base + each-stat gear + gear bonus + bless";
            row.parts.push_back({"Each-stat gear", t(r.each_stat), "the gear of " + caption(kProfession), {}});
            row.parts.push_back(gear_row(r.gear, r.base));
            row.parts.push_back(bless_share(e, r));
            break;
        case RowKind::skill: {
            // The stat part is shown uncut, so a cut must be named for the sum to come out: base 5
            // + stat part 22 - 7 over the limit + gear bonus 4 = 24.
            row.how =
                r.limit->lost > 0 ? "base + stat part - over the limit + gear bonus" : "base + stat part + gear bonus";
            const StatPartTerms& p = *r.stat_part;
            // Formula and parts grow in the same loop, so a stat that counts twice is named twice
            // in both.
            TermRow part{"Stat part", t(p.part), "Int((", {}};
            for (std::size_t n = 0; n < 3; ++n) {
                part.how += (n ? " + " : "") + caption(p.stats[n]);
                part.parts.push_back({caption(p.stats[n]), t(p.totals[n]), "its final value", {}});
            }
            part.how += ") / 5)";
            row.parts.push_back(std::move(part));
            row.parts.push_back(limit_row(*r.limit));
            row.parts.push_back(gear_row(r.gear, r.base));
            break;
        }
        case RowKind::profession: break;
    }
    return row;
}

// Works from the base alone and mentions the cap only when the base is above it. A base of 47
// under the cap gives 10 * Int(47 / 10) = 40.
TermRow tens_row(double base, const std::string& base_name) {
    std::string how = "10 * Int(" + t(capped_base(base)) + " / 10)";
    if (base > kTensCap) how += ", the base capped at " + t(kTensCap);
    return {"Tens of the base", t(base_tens(base)), how, {{base_name, t(base), "", {}}}};
}

// A term that only some classes count, from a row's final value.
void add_counted(TermRow& row, const std::string& name, double part, const std::string& how, double final_value) {
    // Extends the formula and the parts together, so that neither names a term the other lacks.
    row.how += " + " + name;
    row.parts.push_back({name, t(part), how, {{"Final value", t(final_value), "", {}}}});
}

TermRow weapon_terms(const WeaponTerms& w) {
    if (!w.agrees) return not_explained("Weapon", shown_figure(w.shown), w.value);
    TermRow row{"Weapon", shown_figure(w.shown), "tens of the base + constant", {}};
    // On a tie the earlier row is the weapon row, which is why all the candidates are listed in
    // row order.
    TermRow which{"Weapon row", caption(w.row), "the first highest final value", {}};
    for (int j = kFirstWeapon; j <= kLastWeapon; ++j)
        which.parts.push_back({caption(j), t(w.finals[static_cast<std::size_t>(j - kFirstWeapon)]), "", {}});
    row.parts.push_back(std::move(which));
    row.parts.push_back(tens_row(w.base, "Base"));
    std::string how = "for " + caption(w.row);
    if (w.hand_formula) {
        const std::string hand_tens = "tens " + t(w.hand_tens) + " of the Hand to Hand base";
        // Up to the turn, the quarter taken off here is the same figure that Body Control adds
        // below when it counts: at 42, 10 goes off and 10 comes back.
        how = w.body_control <= kHandTurn ? "Int(" + t(kHandRise) + " * Body Control) - (" + hand_tens +
                                                " + Int(Body Control / 4)), Body Control up to " + t(kHandTurn)
                                          : t(kHandAbove) + " - " + hand_tens + ", Body Control above " + t(kHandTurn);
    }
    row.parts.push_back({"Constant", t(w.constant), how, {}});
    if (w.body_control_counts) add_counted(row, "Body Control", w.quarter, "Int(Body Control / 4)", w.body_control);
    return row;
}

// With Agility 60, Strength 50, athlete value 4 and a counted Speed Skill of 31 the parts are
// Int(170 / 5) = 34, 12 and Int(31 / 2) = 15, together 61.
TermRow speed_terms(const SpeedTerms& v) {
    if (!v.agrees) return not_explained("Speed", shown_figure(v.shown), v.value);
    TermRow row{"Speed",
                shown_figure(v.shown),
                "Agility and Strength + athlete",
                {{"Agility and Strength",
                  t(v.stats),
                  "Int((2 * Agility + Strength) / 5)",
                  {{"Agility", t(v.agility), "", {}}, {"Strength", t(v.strength), "", {}}}},
                 {"Athlete", t(v.athlete), "3 * the athlete value", {{"Athlete value", t(v.athl), "", {}}}}}};
    if (v.speed_skill_counts) add_counted(row, "Speed Skill", v.speed_part, "Int(Speed Skill / 2)", v.speed_skill);
    return row;
}

TermRow armor_terms(const ArmorTerms& a) {
    if (!a.agrees) return not_explained("Armor", shown_figure(a.shown), a.value);
    if (a.from_spells) {
        TermRow spells{"Spells", t(a.spell_sum), "the whole final values of the spells", {}};
        for (int i = kFirstSpell; i <= kLastSpell; ++i)
            spells.parts.push_back({caption(i), t(a.spells[static_cast<std::size_t>(i - kFirstSpell)]), "", {}});
        // Int applies to the product before the division, so the armor value itself may keep a
        // fraction.
        const std::string product = "Int(" + t(kSpellArmorFactor) + " * spells)";
        return {"Armor",
                shown_figure(a.shown),
                product + " / " + t(kSpellArmorDivisor),
                {std::move(spells), {"Product", t(a.product), product, {}}}};
    }
    // The quarter is not cut to a whole number: Body Control 30 and base 47 with tens of 40 give
    // 37 / 4 = 9.25.
    return {"Armor",
            shown_figure(a.shown),
            t(kArmorFloor) + " + tens of the Armor Skill base + quarter",
            {tens_row(a.armor_base, "Armor Skill base"),
             {"Quarter",
              t(a.quarter),
              "(Body Control + Armor Skill base - tens) / 4",
              {{"Body Control", t(a.body_control), "", {}}}}}};
}

TermRow summary_terms(const Explanation& e, Summary s) {
    switch (s) {
        case Summary::weapon: return weapon_terms(e.weapon);
        case Summary::armor: return armor_terms(e.armor);
        case Summary::speed: return speed_terms(e.speed);
        case Summary::athlete: break;
    }
    const AthleteTerms& a = e.athlete;
    if (!a.agrees) return not_explained("Athlete", shown_figure(a.shown), a.athl);
    return {"Athlete", shown_figure(a.shown), "the athlete value", {}};
}

}  // namespace

// An empty list of items gives the bless row alone; it does not stand for the whole build as it
// does in write_text.
std::vector<TermRow> term_table(const Explanation& e, std::span<const Item> items) {
    std::vector<TermRow> rows{bless_value(e)};
    for (const Item& item : items) {
        if (const int* row = std::get_if<int>(&item))
            rows.push_back(row_terms(e, *row));
        else
            rows.push_back(summary_terms(e, std::get<Summary>(item)));
    }
    return rows;
}

}  // namespace quorvel::explain
