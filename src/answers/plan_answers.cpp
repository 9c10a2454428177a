#include "answers/plan_answers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <future>
#include <new>
#include <optional>
#include <stdexcept>

#include "answers/text.h"
#include "files/character_file.h"
#include "files/file_commands.h"
#include "plan/beside.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::answers {
namespace {

using plan::Outcome;
using plan::Target;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

class Silent : public Prompter {
public:
    bool ask_ok_cancel(std::string_view, std::string_view) override { return true; }
    void tell(std::string_view, std::string_view) override { told = true; }
    bool told = false;
};

}  // namespace

ReadNumber read_number(std::string_view text, double least) {
    const auto v = to_number(std::string(text));
    // Above 0 but below a tiny least: "not a number above 0" would be untrue.
    if (v && *v > 0 && *v < least) return {std::nullopt, quoted_start(text) + " is below the least, " + to_text(least)};
    if (!v || !std::isfinite(*v) || *v < least)
        return {std::nullopt, quoted_start(text) + " is not a number" + (least > 0 ? " above 0" : "") +
                                  (least == 0 ? " of 0 or more" : "")};
    return {*v, {}};
}

LevelBudget level_budget(double level) {
    const double budget = plan::budget_for_level(level);
    if (budget < 0) return {budget, "no build shows a level of at most " + to_text(level) + "; the least is 1"};
    return {budget, {}};
}

std::string unusable(const Sheet& s, const plan::Goal& g) {
    if (g.measure == plan::Measure::row && is_hidden_row(s.id(), g.row))
        return plan::goal_name(g) + " is not a row a " + std::string(s.rules().caption) + " can use";
    return {};
}

PlanQuestion plan_question(const PlanAsk& ask, const Sheet& source) {
    PlanQuestion p;
    for (const Target& t : ask.reach)
        if (p.problem = unusable(source, t.goal); !p.problem.empty()) return p;
    if (ask.maximize)
        if (p.problem = unusable(source, *ask.maximize); !p.problem.empty()) return p;
    p.question.reach = ask.reach;
    p.question.maximize = ask.maximize;
    p.question.budget = ask.budget;
    p.question.time_limit = ask.time_limit;
    p.bounds = plan::free_bounds(source, ask.from_start);
    return p;
}

Sheet loaded_back(const Sheet& build) {
    Sheet s = new_sheet(build.id());
    s.model = "plan";
    Silent prompter;
    BytesToLoad file(character_file_text(build));
    load_Click(s, prompter, file);
    if (prompter.told) throw std::runtime_error("the planned build does not load back");
    return s;
}

plan::Answer solve_confirmed(const Sheet& source, const plan::Bounds& bounds, const plan::Question& question) {
    plan::Answer a = plan::solve(source, bounds, question);
    if (!a.sheet) return a;
    const Sheet& typed = *a.sheet;
    Sheet loaded = loaded_back(typed);
    bool same = loaded.xp == typed.xp && loaded.wv == typed.wv && loaded.arm == typed.arm && loaded.spd == typed.spd;
    for (int i = 0; i < kBonusRows; ++i) same = same && typed.rows[at(i)].mods == loaded.rows[at(i)].mods;
    if (!same) throw std::runtime_error("the engine does not confirm the planned build");
    a.sheet = std::move(loaded);
    return a;
}

namespace {

std::vector<std::string> messages(const PlanAsk& ask, const plan::Answer& a, Words words) {
    const std::string whose = ask.from_start ? "the cheapest build in range" : "the source build";
    switch (a.outcome) {
        case Outcome::unreachable: {
            std::vector<std::string> lines;
            for (const plan::Unreachable& u : a.unreachable)
                lines.push_back(plan::goal_name(u.target.goal) + " " + to_text(u.target.value) +
                                " cannot be reached: at most " + to_text(u.most) + " with this gear");
            return lines;
        }
        case Outcome::together: return {"these targets cannot all be reached in one build"};
        case Outcome::no_build:
            if (a.out_of_memory) return {"memory ran out before any build was found"};
            return {std::string("the time limit ran out before any build was found; try a larger ") +
                    (words == Words::window ? "time limit" : "--time-limit")};
        case Outcome::over_budget: {
            std::string b = group_thousands(ask.budget) + " experience";
            if (ask.level) b += " (level " + to_text(*ask.level) + ")";
            return {"a budget of " + b + " is below the " + group_thousands(a.least_xp) + " experience " +
                    (a.others_need_more ? std::string("that the other targets need") : "of " + whose)};
        }
        case Outcome::optimal:
        case Outcome::not_proven: break;
    }
    return {};
}

}  // namespace

std::vector<std::string> outcome_messages(const PlanAsk& ask, const plan::Answer& a, Words words) {
    std::vector<std::string> lines = messages(ask, a, words);
    if (words == Words::window)
        for (std::string& line : lines) {
            line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
            line += '.';
        }
    return lines;
}

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_of(const plan::Question& q, Clock::time_point started) {
    return started +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(q.time_limit, 1e7)));
}

// The plan of every target but target k, with its share of what is left
// before the deadline: each plan of the costs gets the same share of the
// time, so that one plan's time does not depend on how long the one before
// it took.
plan::Answer without_target(const Sheet& source, const PlanQuestion& p, std::size_t k, Clock::time_point deadline,
                            std::size_t plans_left, const std::atomic<bool>* cancelled, const plan::Bases* hint) {
    plan::Question without = p.question;
    without.progress = nullptr;  // the progress shown is the plan's own
    without.cancelled = cancelled;
    without.reach.erase(without.reach.begin() + static_cast<std::ptrdiff_t>(k));
    const double left = std::max(0.0, std::chrono::duration<double>(deadline - Clock::now()).count());
    without.time_limit = left / static_cast<double>(plans_left);
    // The plan's build meets the other targets too, and starts the search.
    if (hint) without.hint = *hint;
    return plan::solve(source, p.bounds, without);
}

TargetCost cost_of(const plan::Answer& a, const std::optional<plan::Answer>& rest) {
    TargetCost c;
    if (!rest) {
        c.saved = a.xp - a.least_xp;  // the bounds' cheapest build meets no target
    } else {
        // The plan's own build meets the other targets too: a search that
        // ran out of time before it found as cheap a one saves at least 0.
        c.saved = a.xp - (rest->sheet ? std::min(rest->xp, a.xp) : a.xp);
        c.proven = rest->outcome == Outcome::optimal;
    }
    c.proven = c.proven && a.outcome == Outcome::optimal;
    return c;
}

bool wants_costs(const PlanQuestion& p) { return !p.question.maximize && p.question.reach.size() > 0; }

}  // namespace

std::vector<TargetCost> target_costs(const Sheet& source, const PlanQuestion& p, const plan::Answer& a,
                                     std::chrono::steady_clock::time_point started) {
    std::vector<TargetCost> costs;
    if (!wants_costs(p) || !a.sheet) return costs;
    const auto deadline = deadline_of(p.question, started);
    const std::size_t n = p.question.reach.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::optional<plan::Answer> rest;
        if (n > 1) rest = without_target(source, p, k, deadline, n - k, p.question.cancelled, &a.bases);
        if (p.question.cancelled && p.question.cancelled->load()) return {};
        costs.push_back(cost_of(a, rest));
    }
    return costs;
}

Planned plan_with_costs(const Sheet& source, const PlanQuestion& p) {
    const auto started = Clock::now();
    const std::size_t n = wants_costs(p) ? p.question.reach.size() : 0;
    if (n < 2) {
        Planned out{solve_confirmed(source, p.bounds, p.question), {}};
        out.costs = target_costs(source, p, out.answer, started);
        return out;
    }
    const auto deadline = deadline_of(p.question, started);
    const std::atomic<bool>* cancelled = p.question.cancelled;
    const auto is_cancelled = [&] { return cancelled && cancelled->load(); };
    std::vector<std::optional<plan::Answer>> rest(n);
    // Taken in order by whichever side is free: the k-th plan's share of the
    // time is as it would be one after the other.
    std::atomic<std::size_t> next{0};
    // The side's plans stop with the plan when it has no build, or with the
    // player's cancel, which only this side watches.
    std::atomic<bool> stop_beside{false};
    const auto take = [&](const std::atomic<bool>* stop, const plan::Bases* hint) {
        for (std::size_t k; (k = next++) < n;) {
            if (stop && stop->load()) return;
            rest[k] = without_target(source, p, k, deadline, n - k, stop, hint);
        }
    };
    // Out of memory beside the plan, the side gives up its plans: they are
    // made here after the plan, one after the other, as without a side.
    const auto take_beside = [&] {
        try {
            take(&stop_beside, nullptr);
        } catch (const std::bad_alloc&) {
        }
    };
    std::future<void> beside = plan::beside(take_beside);
    Planned out;
    try {
        out.answer = solve_confirmed(source, p.bounds, p.question);
    } catch (...) {
        stop_beside = true;
        beside.wait();
        throw;
    }
    if (!out.answer.sheet || is_cancelled()) stop_beside = true;
    if (!stop_beside) take(cancelled, &out.answer.bases);
    // A side that could get no thread of its own is deferred: waited for, it
    // runs here.
    while (beside.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
        if (is_cancelled()) stop_beside = true;
    beside.get();
    if (!out.answer.sheet || is_cancelled() || stop_beside) return out;
    for (std::size_t k = 0; k < n; ++k) {
        if (!rest[k]) {
            const auto left = static_cast<std::size_t>(
                std::count(rest.begin() + static_cast<std::ptrdiff_t>(k), rest.end(), std::nullopt));
            rest[k] = without_target(source, p, k, deadline, left, cancelled, &out.answer.bases);
            if (is_cancelled()) return {std::move(out.answer), {}};
        }
        out.costs.push_back(cost_of(out.answer, rest[k]));
    }
    return out;
}

std::string target_text(const Target& t) { return plan::goal_name(t.goal) + ">=" + to_text(t.value); }

}  // namespace quorvel::answers
