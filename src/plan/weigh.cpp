#include "plan/weigh.h"

#include <cmath>

#include "plan/model.h"

namespace quorvel::plan {

using detail::Arith;
using detail::at;
using detail::Model;
using detail::Totals;

struct Weigher::Arithmetic {
    explicit Arithmetic(Model m) : model(std::move(m)), arith(model) {}
    Model model;
    Arith arith;
    // A caption's round trip of the last fraction asked for: the walk asks
    // for the same armor or speed over and over.
    mutable double fraction = 0, fraction_shown = 0;
};

namespace {

// Experience this far is summed row by row without a rounding, as the
// engine's level by level count is (experience.cpp).
constexpr double kExactXp = 0x1p39;
// Profession gear feeds every stat total; up to this the totals, their parts
// and every final value stay whole and far below what a caption rounds.
constexpr double kLargestProfessionGear = 1e9;

bool whole(double v) { return std::isfinite(v) && v == int_part(v); }

}  // namespace

Weigher::Weigher(const Sheet& sheet, const Bounds& bounds) {
    Model m = detail::make_model(sheet, bounds);
    // The engine keeps Maxing Bless's value only while the box is ticked; an
    // own Bless value that comes out at it is worked out again.
    maxed_ = sheet.bless == kMaxedBless && sheet.maxbless == 1;
    if (maxed_)
        m.bless = Model::Bless::maxed;
    else
        m.bless = sheet.rules().bless_from_row ? Model::Bless::from_row : Model::Bless::none;
    a_ = std::make_unique<Arithmetic>(std::move(m));
    // Ticked with another value, Bless comes out at the maxed one only on
    // some builds, and then stays there for the next recalculation.
    exact_ =
        (maxed_ || sheet.maxbless != 1) && whole(a_->model.g35) && std::fabs(a_->model.g35) <= kLargestProfessionGear;
    for (int i = 0; i < kRows; ++i) {
        const auto gear = to_number(sheet.rows[at(i)].gear);
        exact_ = exact_ && gear && whole(*gear);
        exact_ = exact_ && sheet.start[at(i)] <= bounds.lo[at(i)] && bounds.lo[at(i)] <= bounds.hi[at(i)] &&
                 bounds.hi[at(i)] <= sheet.cap[at(i)];
    }
    exact_ = exact_ && xp(bounds.hi) < kExactXp;
}

Weigher::Weigher(Weigher&&) noexcept = default;
Weigher& Weigher::operator=(Weigher&&) noexcept = default;
Weigher::~Weigher() = default;

bool Weigher::within(const Bases& bases) const {
    for (int i = 0; i < kRows; ++i)
        if (bases[at(i)] < a_->model.lo(i) || bases[at(i)] > a_->model.hi(i)) return false;
    return true;
}

double Weigher::cost(int row, int base) const { return a_->model.c(row, base); }

double Weigher::xp(const Bases& bases) const {
    double sum = 0;
    for (int i = 0; i < kRows; ++i) sum += cost(i, bases[at(i)]);
    return sum;
}

double Weigher::value(const Bases& b, const Goal& goal) const {
    const Arith& ar = a_->arith;
    std::array<int, 7> s{};
    for (int k = detail::kWis; k <= detail::kStr; ++k) s[at(k)] = b[at(k)];
    const Totals t = ar.totals(s, b[21]);
    const auto final_of = [&](int i) {
        if (i >= detail::kWis && i <= detail::kStr) return t.t[at(i)];
        return ar.final_of(i, b[at(i)], i >= 7 ? Arith::part(t, i) : 0);
    };
    // Whole figures read back from their captions as they are; others make
    // the caption's round trip.
    const auto shown = [&](double v) {
        if (std::fabs(v) < 1e15 && v == int_part(v)) return v + 0.0;  // no negative zero: "0" reads as 0
        if (v != a_->fraction) {
            a_->fraction = v;
            a_->fraction_shown = shown_value(v);
        }
        return a_->fraction_shown;
    };
    switch (goal.measure) {
        case Measure::row: return shown(final_of(goal.row));
        case Measure::weapon: {
            std::array<double, kLastWeapon + 1> w{};
            for (int j = kFirstWeapon; j <= kLastWeapon; ++j) w[at(j)] = final_of(j);
            const int row = weapon_row([&](int j) { return w[at(j)]; });
            return shown(ar.weapon_of(row, b[at(row)], b[kHandToHand], final_of(kBodyControl)));
        }
        case Measure::armor: {
            if (!a_->model.mage_armor) return shown(Arith::armor_of(b[kArmorSkill], final_of(kBodyControl)));
            double sum = 0;
            for (int i = kFirstSpell; i <= kLastSpell; ++i) sum += int_part(final_of(i));
            return shown(Arith::spell_armor(sum));
        }
        case Measure::speed: return shown(ar.speed(ar.speed_base(t), final_of(kSpeedSkill)));
    }
    return 0;
}

bool Weigher::agrees(const Sheet& sheet, const Bases& bases, const std::vector<Goal>& goals, std::size_t count) const {
    if (!exact_ || maxed_ != (sheet.bless == kMaxedBless && sheet.maxbless == 1) || !within(bases) ||
        xp(bases) != sheet.xp)
        return false;
    for (std::size_t g = 0; g < count && g < goals.size(); ++g)
        if (value(bases, goals[g]) != goal_value(sheet, goals[g])) return false;
    return true;
}

}  // namespace quorvel::plan
