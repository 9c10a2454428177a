/*
 * Converts a sheet to character file text and parses such text back into a result that holds
 * either the checked values or a reason and line for the failure. Parsing is one forward pass:
 * each call for a field moves a shared position on, so fields must be asked for in the order they
 * were written. The first bad field ends the pass.
 */
#include "files/character_file.h"

#include "sheet/convert.h"

namespace quorvel {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A field of blanks alone comes out empty, since the second loop stops at b; the number fields
// then read it as 0.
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
    // A value that is not negative gets a blank where the minus sign would stand; the reader trims
    // both blanks.
    line((s.athl < 0 ? "" : " ") + to_text(s.athl) + " ");
    for (const Row& row : s.rows) {
        line(row.base);
        line(row.gear);
    }
    return out;
}

FieldReader::FieldReader(std::string_view bytes) : bytes_(bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes_.substr(0, kByteOrderMark.size()) == kByteOrderMark) pos_ = kByteOrderMark.size();
}

std::optional<std::string> FieldReader::next() {
    if (at_end()) return std::nullopt;
    const std::size_t begin = pos_;
    while (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
    std::string field = trim(bytes_.substr(begin, pos_ - begin));
    if (pos_ < bytes_.size()) {
        // The separator is consumed with its field, so "a" followed by CR LF is one field and not
        // a second, empty one.
        const char end = bytes_[pos_++];
        if (end == '\r' || end == '\n') {
            // CR LF counts as one line end; without this step the LF would yield an extra empty
            // field.
            if (end == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
            ++line_;
        }
    }
    return field;
}

ReadResult read_character_file(std::string_view bytes, std::string_view expected_tag) {
    ReadResult result;
    FieldReader reader(bytes);
    auto fail = [&result](int line, std::string reason) {
        result.status = ReadStatus::failed;
        result.line = line;
        result.reason = std::move(reason);
        return result;
    };

    auto tag = reader.next();
    if (!tag) return fail(reader.line(), "the file is empty");
    // A blank first line gives an empty tag and lands here, not in the empty-file case above.
    if (*tag != expected_tag) {
        result.status = ReadStatus::wrong_class;
        result.line = 1;
        result.reason = "not a " + std::string(expected_tag) + " file";
        return result;
    }
    const std::pair<const char*, std::int16_t*> states[] = {{"Hardcore", &result.file.hc},
                                                            {"Maxing Bless", &result.file.maxbless}};
    for (const auto& [what, state] : states) {
        const int line = reader.line();
        auto field = reader.next();
        if (!field) return fail(line, std::string("the file ends before the ") + what + " field");
        auto value = read_state(*field);
        if (!value) return fail(line, std::string("the ") + what + " field is not 0, 1 or 2");
        *state = *value;
    }

    const int athlete_line = reader.line();
    auto athlete = reader.next();
    if (!athlete) return fail(athlete_line, "the file ends before the athlete field");
    auto athl = athlete->empty() ? std::optional<double>(0.0) : to_number(*athlete);
    if (!athl) return fail(athlete_line, "the athlete field is not a number");
    result.file.athl = *athl;

    while (!reader.at_end()) {
        // Fewer rows are accepted, but after 36 even a blank line counts as one more and fails.
        if (result.file.rows.size() == static_cast<std::size_t>(kRows)) return fail(reader.line(), "more than 36 rows");
        // The loop condition ensures a base exists, so only gear needs the check.
        auto base = reader.next();
        auto gear = reader.next();
        if (!gear) return fail(reader.line(), "the file ends after a base text, before its gear text");
        result.file.rows.emplace_back(std::move(*base), std::move(*gear));
    }
    result.status = ReadStatus::ok;
    return result;
}

std::optional<std::string> first_field(std::string_view bytes) { return FieldReader(bytes).next(); }

}  // namespace quorvel
