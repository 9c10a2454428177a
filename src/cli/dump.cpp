/*
 * Turns a sheet and a list of message boxes into one line of JSON. The keys come out in the order
 * they are assigned, because ordered_json keeps insertion order, so moving an assignment changes
 * the output text. Both arguments are only read; the message list is left as it was.
 */
#include <cmath>
#include <nlohmann/json.hpp>

#include "answers/json_number.h"
#include "cli/driver.h"

namespace quorvel::cli {

using answers::json_number;
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

std::string dump_json(const Sheet& s, const std::vector<Message>& messages) {
    Json j;
    j["class"] = std::string(s.rules().tag);
    j["xp"] = json_number(s.xp);
    j["level"] = s.level;
    j["level_tip"] = s.level_tip;
    j["bless"] = json_number(s.bless);
    j["athl"] = json_number(s.athl);
    j["hc"] = s.hc;
    j["maxbless"] = s.maxbless;
    j["wv"] = s.wv;
    j["arm"] = s.arm;
    j["spd"] = s.spd;
    j["ath"] = s.ath;
    j["model"] = s.model;
    j["save_enabled"] = s.save_enabled;
    j["load_enabled"] = s.load_enabled;
    j["athup_visible"] = s.athup_visible;
    j["athdown_visible"] = s.athdown_visible;
    Json msgs = Json::array();
    for (const Message& m : messages) msgs.push_back(Json{{"title", m.title}, {"text", m.text}});
    j["messages"] = std::move(msgs);
    Json rows = Json::array();
    // Hidden rows are written too, with shown false, so a row's place in the array is its index in
    // the sheet.
    for (int i = 0; i < kRows; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Row& r = s.rows[k];
        Json row;
        row["name"] = r.name;
        row["tip"] = r.tip;
        row["base"] = r.base;
        row["gear"] = r.gear;
        row["gear_red"] = r.gear_color == TextColor::red;
        // Rows from kBonusRows on get null here and for bonus, which gives each row the same keys;
        // the conditional also keeps s.bonus[k] from being read for them.
        row["mods"] = i < kBonusRows ? Json(r.mods) : Json(nullptr);
        row["shown"] = r.shown;
        row["gear_shown"] = r.gear_shown;
        row["up_visible"] = r.up_visible;
        row["up_enabled"] = r.up_enabled;
        row["down_visible"] = r.down_visible;
        row["down_enabled"] = r.down_enabled;
        row["factor"] = s.factor[k];
        row["start"] = s.start[k];
        row["cap"] = s.cap[k];
        row["bonus"] = i < kBonusRows ? Json(s.bonus[k]) : Json(nullptr);
        rows.push_back(std::move(row));
    }
    j["rows"] = std::move(rows);
    // Typed texts may hold any bytes; invalid UTF-8 is replaced rather than thrown on.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quorvel::cli
