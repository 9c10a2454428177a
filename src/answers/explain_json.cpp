/*
 * Turns a finished explanation into a single line of JSON. The public writer fills an ordered
 * object from its header figures, then sends each requested item through one lambda, which appends
 * a row to an array or sets a key in the summary object. Small builders below it each render one
 * group of terms and share the gear and limit shapes. Nothing is recalculated here: figures are
 * copied from the explanation or parsed from the text the sheet shows. Where the terms of a row or
 * summary value do not agree with the shown figure, its breakdown is withheld.
 */
#include "answers/explain_json.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "answers/json_number.h"
#include "sheet/convert.h"
#include "sheet/rules.h"

namespace quorvel::answers {
namespace {

using Json = nlohmann::ordered_json;
using explain::Explanation;
using explain::RowTerms;

// Shared by the rows and the waste list; the waste list erases "bonus" by name, so a renamed key
// must change there too.
Json gear_json(const explain::GearTerms& g) {
    return Json{{"gear", json_number(g.gear)},
                {"cap", json_number(g.cap)},
                {"bonus", json_number(g.bonus)},
                {"wasted", json_number(g.wasted)},
                {"crowded_out", g.crowded_out}};
}

Json limit_json(const explain::LimitTerms& l) {
    return Json{{"value", json_number(l.value)},
                {"rule", l.rule()},
                {"before", json_number(l.before)},
                {"lost", json_number(l.lost)}};
}

const char* kind_word(explain::RowKind kind) {
    switch (kind) {
        case explain::RowKind::pool: return "pool";
        case explain::RowKind::stat: return "stat";
        case explain::RowKind::skill: return "skill";
        case explain::RowKind::profession: return "profession";
    }
    // Reached only by a value outside the cases above. A new kind needs its own case, or its rows
    // carry an empty word.
    return "";
}

Json row_json(const RowTerms& r) {
    Json j{
        {"row", r.row}, {"name", std::string(row_caption(r.row))}, {"kind", kind_word(r.kind)}, {"hidden", r.hidden}};
    // A profession row stops after two figures, with no "final" or "agrees", so a reader must test
    // "kind" before looking for them. Its "each_stat_gear" is the row's own gear, whereas a stat
    // row takes that key from a separate field.
    if (r.kind == explain::RowKind::profession) {
        j["base"] = json_number(r.base);
        j["each_stat_gear"] = json_number(r.gear.gear);
        return j;
    }
    // The final is parsed from the shown text, not taken from the computed value; text that is no
    // number gives 0.
    j["final"] = json_number(to_number(r.shown).value_or(0.0));
    j["agrees"] = r.agrees;
    // When the terms miss the shown figure, a breakdown would explain the wrong number, so only
    // the total they give is added. For instance, a shown 50 against terms of 48 yields final 50,
    // agrees false and terms_give 48.
    if (!r.agrees) {
        j["terms_give"] = json_number(r.value);
        return j;
    }
    j["base"] = json_number(r.base);
    if (r.kind == explain::RowKind::stat) j["each_stat_gear"] = json_number(r.each_stat);
    // The limit is dereferenced without a test of its own, so whoever fills a row must set it
    // whenever the stat part is set.
    if (r.stat_part) {
        Json stats = Json::array();
        for (std::size_t n = 0; n < 3; ++n)
            stats.push_back(Json{{"name", std::string(row_caption(r.stat_part->stats[n]))},
                                 {"total", json_number(r.stat_part->totals[n])}});
        j["stat_part"] = Json{{"stats", std::move(stats)}, {"value", json_number(r.stat_part->part)}};
        j["limit"] = limit_json(*r.limit);
    }
    j["gear"] = gear_json(r.gear);
    if (r.bless) {
        j["bless"] = Json{{"quarter", json_number(r.bless->quarter)},
                          {"cap", json_number(r.bless->cap)},
                          {"capped_apart", r.bless->capped_apart},
                          {"share", json_number(r.bless->share)},
                          {"cut", json_number(r.bless->cut)}};
    }
    j["bonus"] = json_number(r.bonus);
    return j;
}

Json bless_json(const explain::BlessTerms& b) {
    const char* source = b.source == explain::BlessSource::maxing ? "maxing bless"
                         : b.source == explain::BlessSource::own  ? "own"
                                                                  : "none";
    Json j{{"value", json_number(b.value)}, {"source", source}, {"agrees", b.agrees}};
    // The terms are listed only when the bless is the build's own; for the other sources those
    // keys are absent, not null. Unlike the rows, this does not depend on "agrees".
    if (b.source == explain::BlessSource::own) {
        j["own"] = json_number(b.own);
        j["base"] = json_number(b.base);
        j["wisdom"] = json_number(b.wisdom);
        j["intuition"] = json_number(b.intuition);
        j["stat_part"] = json_number(b.part);
        j["limit"] = limit_json(b.limit);
        j["gear_bonus"] = json_number(b.bonus);
    }
    return j;
}

// Reads the figure out of a summary caption, so that "value" is what the sheet displays even when
// the terms give something else.
Json shown_value_json(const std::string& caption) { return json_number(caption_number(caption)); }

Json summary_json(const Explanation& e, explain::Summary s) {
    switch (s) {
        case explain::Summary::weapon: {
            const explain::WeaponTerms& w = e.weapon;
            Json j{{"value", shown_value_json(w.shown)}, {"agrees", w.agrees}};
            if (!w.agrees) {
                j["terms_give"] = json_number(w.value);
                return j;
            }
            Json finals = Json::array();
            // Rows 7 to 11 are stored from index 0, so row 9 is read from finals[2]. The bounds
            // and the offset must change together.
            for (int r = 7; r <= 11; ++r)
                finals.push_back(Json{{"name", std::string(row_caption(r))},
                                      {"final", json_number(w.finals[static_cast<std::size_t>(r - 7)])}});
            j["row"] = w.row;
            j["row_name"] = std::string(row_caption(w.row));
            j["finals"] = std::move(finals);
            j["base"] = json_number(w.base);
            j["tens"] = json_number(w.tens);
            j["constant"] = json_number(w.constant);
            // Null marks a term that plays no part, while the key stays present. With the hand
            // formula and no counting body control, the first key holds a number and the quarter
            // after it is null.
            j["body_control"] = w.body_control_counts || w.hand_formula ? json_number(w.body_control) : Json(nullptr);
            j["body_control_quarter"] = w.body_control_counts ? json_number(w.quarter) : Json(nullptr);
            return j;
        }
        case explain::Summary::armor: {
            const explain::ArmorTerms& a = e.armor;
            Json j{{"value", shown_value_json(a.shown)}, {"agrees", a.agrees}};
            if (!a.agrees) {
                j["terms_give"] = json_number(a.value);
                return j;
            }
            // The two forms share no keys beyond "value" and "agrees", and no key names the form:
            // a reader tells them apart by the presence of "spells" or "armor_base".
            if (a.from_spells) {
                Json spells = Json::array();
                // Rows 21 to 27 map to indexes 0 to 6, so row 24 is spells[3].
                for (int r = 21; r <= 27; ++r)
                    spells.push_back(Json{{"name", std::string(row_caption(r))},
                                          {"final", json_number(a.spells[static_cast<std::size_t>(r - 21)])}});
                j["spells"] = std::move(spells);
                j["spell_sum"] = json_number(a.spell_sum);
                j["product"] = json_number(a.product);
            } else {
                j["armor_base"] = json_number(a.armor_base);
                j["tens"] = json_number(a.tens);
                j["body_control"] = json_number(a.body_control);
                j["quarter"] = json_number(a.quarter);
            }
            return j;
        }
        case explain::Summary::speed: {
            const explain::SpeedTerms& v = e.speed;
            Json j{{"value", shown_value_json(v.shown)}, {"agrees", v.agrees}};
            if (!v.agrees) {
                j["terms_give"] = json_number(v.value);
                return j;
            }
            j["agility"] = json_number(v.agility);
            j["strength"] = json_number(v.strength);
            j["stats"] = json_number(v.stats);
            j["athlete_value"] = json_number(v.athl);
            j["athlete"] = json_number(v.athlete);
            j["speed_skill"] = v.speed_skill_counts ? json_number(v.speed_skill) : Json(nullptr);
            j["speed_skill_part"] = v.speed_skill_counts ? json_number(v.speed_part) : Json(nullptr);
            return j;
        }
        // Has no terms to list, and a disagreement shows only in the flag, without "terms_give".
        case explain::Summary::athlete:
            return Json{{"value", shown_value_json(e.athlete.shown)}, {"agrees", e.athlete.agrees}};
    }
    return Json();
}

const char* summary_key(explain::Summary s) {
    switch (s) {
        case explain::Summary::weapon: return "weapon";
        case explain::Summary::armor: return "armor";
        case explain::Summary::speed: return "speed";
        case explain::Summary::athlete: return "athlete";
    }
    return "";
}

Json waste_json(const explain::Waste& w) {
    Json gear = Json::array();
    for (const explain::GearWaste& g : w.gear) {
        Json item = gear_json(g.gear);
        // The bonus is what the row did receive, so it is dropped from a list of losses. The merge
        // below then puts the remaining gear keys after the row and name, as the ordered object
        // keeps insertion order.
        item.erase("bonus");
        Json entry{{"row", g.row}, {"name", std::string(row_caption(g.row))}};
        entry.update(item);
        gear.push_back(std::move(entry));
    }
    Json limits = Json::array();
    // Here "limit" is a plain number, while in a row's own JSON the same key holds an object with
    // the rule and the loss.
    for (const explain::LimitWaste& l : w.limits)
        limits.push_back(Json{{"row", l.row},
                              {"name", std::string(row_caption(l.row))},
                              {"base", json_number(l.base)},
                              {"limit", json_number(l.limit.value)},
                              {"lost", json_number(l.limit.lost)}});
    // "gear" is likewise a bare figure here, not the object built for other rows.
    Json hidden = Json::array();
    for (const explain::HiddenPoints& h : w.hidden)
        hidden.push_back(Json{{"row", h.row},
                              {"name", std::string(row_caption(h.row))},
                              {"base", json_number(h.base)},
                              {"experience", json_number(h.experience)},
                              {"gear", json_number(h.gear)},
                              {"weapon_row", h.weapon_row}});
    return Json{{"gear", std::move(gear)}, {"limits", std::move(limits)}, {"hidden", std::move(hidden)}};
}

}  // namespace

void write_explanation_json(const std::string& file, const Explanation& e, const std::vector<explain::Item>& items,
                            std::ostream& out) {
    Json j;
    j["file"] = file;
    j["class"] = std::string(class_rules(e.id).tag);
    j["xp"] = json_number(e.xp);
    j["level"] = json_number(to_number(e.level).value_or(0.0));
    j["hc"] = e.hc;
    j["maxbless"] = e.maxbless;
    j["bless"] = bless_json(e.bless);
    Json rows = Json::array();
    Json summary = Json::object();
    // An int item indexes e.rows directly, so it must be a valid row number and the rows must be
    // stored at their own numbers. A row asked for twice appears twice, in the order asked; a
    // repeated summary item overwrites its key.
    const auto add = [&](const explain::Item& item) {
        if (const int* row = std::get_if<int>(&item))
            rows.push_back(row_json(e.rows[static_cast<std::size_t>(*row)]));
        else
            summary[summary_key(std::get<explain::Summary>(item))] = summary_json(e, std::get<explain::Summary>(item));
    };
    // With nothing asked, hidden rows are skipped. A hidden row asked for by number is still
    // written, marked by its "hidden" flag.
    if (items.empty()) {
        for (const RowTerms& r : e.rows)
            if (!r.hidden) add(r.row);
        for (auto s :
             {explain::Summary::weapon, explain::Summary::armor, explain::Summary::speed, explain::Summary::athlete})
            add(s);
    } else {
        for (const explain::Item& item : items) add(item);
    }
    j["rows"] = std::move(rows);
    j["summary"] = std::move(summary);
    if (items.empty()) j["waste"] = waste_json(e.waste);
    // Covers the whole explanation, so it can be false although every item listed agrees.
    j["agrees"] = e.agrees();
    // The indent of -1 keeps the output on one line. The replace handler matters for text such as
    // the file name: bytes that are not valid UTF-8 become replacement characters, where the
    // default handler would throw.
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace quorvel::answers
