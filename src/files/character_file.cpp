#include "files/character_file.h"

#include "sheet/convert.h"

namespace quorvel {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// An empty field counts as 0; a state must come out as 0, 1 or 2.
std::optional<std::int16_t> read_state(const std::string& field) {
    if (field.empty()) return 0;
    auto v = to_int16(field);
    if (!v || *v < 0 || *v > 2) return std::nullopt;
    return v;
}

}  // namespace

std::string character_file_text(const Sheet& s) {
    std::string out;
    out.reserve(320);
    auto line = [&out](std::string_view text) {
        out.append(text);
        out.append("\r\n");
    };
    line(s.rules().tag);
    line(std::to_string(s.hc));
    line(std::to_string(s.maxbless));
    line((s.athl < 0 ? "" : " ") + to_text(s.athl) + " ");
    for (const Row& row : s.rows) {
        line(row.base);
        line(row.gear);
    }
    return out;
}

std::optional<std::string> FieldReader::next() {
    if (at_end()) return std::nullopt;
    const std::size_t begin = pos_;
    while (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    std::string field = trim(bytes_.substr(begin, pos_ - begin));
    if (pos_ < bytes_.size()) {
        const char end = bytes_[pos_++];
        if (end == '\r' || end == '\n') {
            if (end == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
            ++line_;
        }
    }
    return field;
}

ReadResult read_character_file(std::string_view bytes, std::string_view expected_tag) {
    ReadResult result;
    FieldReader reader(bytes);
    auto fail = [&](std::string reason) {
        result.status = ReadStatus::failed;
        result.line = reader.line();
        result.reason = std::move(reason);
        return result;
    };

    auto tag = reader.next();
    if (!tag) return fail("the file is empty");
    if (*tag != expected_tag) {
        result.status = ReadStatus::wrong_class;
        result.line = 1;
        result.reason = "not a " + std::string(expected_tag) + " file";
        return result;
    }
    const int hc_line = reader.line();
    auto hc = reader.next();
    if (!hc) return fail("the file ends before the Hardcore field");
    auto hc_state = read_state(*hc);
    if (!hc_state) {
        result = fail("the Hardcore field is not 0, 1 or 2");
        result.line = hc_line;
        return result;
    }
    result.file.hc = *hc_state;

    const int bless_line = reader.line();
    auto bless = reader.next();
    if (!bless) return fail("the file ends before the Maxing Bless field");
    auto bless_state = read_state(*bless);
    if (!bless_state) {
        result = fail("the Maxing Bless field is not 0, 1 or 2");
        result.line = bless_line;
        return result;
    }
    result.file.maxbless = *bless_state;

    const int athlete_line = reader.line();
    auto athlete = reader.next();
    if (!athlete) return fail("the file ends before the athlete field");
    if (athlete->empty()) {
        result.file.athl = 0;
    } else if (auto v = to_number(*athlete)) {
        result.file.athl = *v;
    } else {
        result = fail("the athlete field is not a number");
        result.line = athlete_line;
        return result;
    }

    while (!reader.at_end()) {
        if (result.file.rows.size() == static_cast<std::size_t>(kRows)) {
            return fail("more than 36 rows");
        }
        auto base = reader.next();
        auto gear = reader.next();
        if (!gear) return fail("the file ends after a base text, before its gear text");
        result.file.rows.emplace_back(std::move(*base), std::move(*gear));
    }
    result.status = ReadStatus::ok;
    return result;
}

std::optional<std::string> first_field(std::string_view bytes) { return FieldReader(bytes).next(); }

}  // namespace quorvel
