/*
 * Turns the results of a simulation run into text: a terminal table, three CSV tables and one HTML
 * page with inline SVG charts. Each public function builds its whole output in a string stream and
 * returns it, and none of them writes a file or keeps state between calls. The report functions
 * read the same ReportInput, whose contents and report pointers must be set, while warnings may be
 * null. HtmlReport regroups the per-room statistics into series and hands them to SvgBars and
 * SvgLines, which share Frame for the picture and grid. Numbers go through Fmt, and text bound for
 * markup goes through Escape.
 */
#include "sim/Reports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace quill::sim {
namespace {

// Charts pick a colour with s % 8, so the ninth series gets the first colour again. Adding or
// removing an entry means changing that 8 wherever it is used.
const char* const COLOURS[] = {"#2f6fb0", "#e08a1e", "#3a9a5b", "#b8403a",
                               "#7a58b0", "#2b9aa6", "#a0762c", "#666666"};

// The format must hold exactly one conversion, and it must take a double. Output past 63
// characters is cut off by snprintf.
std::string Fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// A sink of nothing reads 0, not -0.
double Z(double v) {
    // -0.0 == 0 holds, so a negative zero is swapped for a plain one. Without this, -1 times 0
    // would print as "-0.000".
    return v == 0 ? 0.0 : v;
}

// Works one input character at a time, so the ampersands it adds are not escaped again. The
// apostrophe passes through unchanged, which means the result fits element text and double-quoted
// attributes but not single-quoted ones.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Gives the last part of the path, with a number from 1 in front when several contents are
// compared: index 1 with path a/b.json reads "#2 b.json", or just "b.json" for a lone content. The
// index must be within contents. The result is not escaped, so HTML callers pass it through
// Escape.
std::string ContentName(const ReportInput& in, int content) {
    const std::string& p = (*in.contents)[static_cast<std::size_t>(content)].path;
    const auto slash = p.find_last_of('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    return in.contents->size() > 1 ? "#" + std::to_string(content + 1) + " " + name : name;
}

// A tidy axis top for the largest value.
double NiceTop(double v) {
    // Charts divide by this result, so a chart with no positive value gets a top of 1 instead of
    // 0.
    if (v <= 0) return 1;
    // p is the power of ten at or below v, and the loop takes the first listed multiple of it that
    // reaches v. For 37, p is 10 and 4.0 is the first that fits, so the top is 40; for 130 it is
    // 150.
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
        if (m * p >= v) return m * p;
    // Reached only if rounding in log10 or pow leaves p a little too small for the 10.0 step to
    // cover v.
    return 10 * p;
}

// Whole numbers and values from 100 up print without decimals, the rest with three significant
// digits: 30 reads "30", 37.5 reads "37.5" and 0.125 reads "0.125".
std::string Label(double v) {
    if (std::fabs(v) >= 100 || v == std::floor(v)) return Fmt("%.0f", v);
    return Fmt("%.3g", v);
}

// The chart's frame: the picture, its title and the value grid.
void Frame(std::ostringstream& o, double W, double H, const std::string& title, double left,
           double right, double top, double plotH, double yTop, const std::string& unit) {
    // Opens the svg element but does not close it; the caller adds its own shapes and then the
    // closing tag.
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H
      << "\" viewBox=\"0 0 " << W << ' ' << H << "\" font-family=\"DejaVu Sans, sans-serif\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    o << "<text x=\"" << W / 2 << "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\" "
      << "font-weight=\"bold\">" << Escape(title) << "</text>\n";
    // Five grid lines split the range into quarters, so a top of 40 is labelled 0, 10, 20, 30 and
    // 40. SVG's y grows downwards, which is why the height is subtracted from the bottom edge, top
    // + plotH.
    for (int i = 0; i <= 4; ++i) {
        const double v = yTop * i / 4, y = top + plotH - plotH * i / 4;
        o << "<line x1=\"" << left << "\" x2=\"" << W - right << "\" y1=\"" << y << "\" y2=\"" << y
          << "\" stroke=\"#dddddd\"/>\n";
        o << "<text x=\"" << left - 6 << "\" y=\"" << y + 4
          << "\" text-anchor=\"end\" font-size=\"11\">" << Label(v) << Escape(unit) << "</text>\n";
    }
}

}  // namespace

// Draws grouped bars, one group for each category and one bar in it for each series. values is
// indexed by series first, then category, and needs a row for every series; a row that is too
// short reads as 0. A refLine of 0 or less draws no dashed line.
std::string SvgBars(const std::string& title, const std::vector<std::string>& categories,
                    const std::vector<std::string>& series,
                    const std::vector<std::vector<double>>& values, double refLine,
                    const std::string& unit) {
    const double W = 900, H = 320, left = 60, right = 20, top = 40, bottom = 70;
    // Starting from refLine keeps the dashed line inside the plot even when every bar is lower
    // than it.
    double most = refLine;
    for (const auto& s : values)
        for (double v : s) most = std::max(most, v);
    const double yTop = NiceTop(most);
    const double plotW = W - left - right, plotH = H - top - bottom;
    // With no categories the division would be by zero, so the whole width stands in for one
    // group.
    const double group = categories.empty() ? plotW : plotW / categories.size();
    // The bars share 80% of the group, leaving 10% free at each side. The plot is 820 wide, so 10
    // categories give groups of 82, and 4 series give bars 82 * 0.8 / 4 = 16.4 wide, drawn at 92%
    // of that to leave a gap. The lower limits prevent a division by zero and bars thinner than 1.
    const double bar = std::max(1.0, (group * 0.8) / std::max<std::size_t>(1, series.size()));
    std::ostringstream o;
    Frame(o, W, H, title, left, right, top, plotH, yTop, unit);
    for (std::size_t c = 0; c < categories.size(); ++c) {
        const double x0 = left + group * c + group * 0.1;
        for (std::size_t s = 0; s < series.size(); ++s) {
            const double v = c < values[s].size() ? values[s][c] : 0;
            // A negative value gets a bar of height 0, since SVG does not allow a negative height,
            // while the tooltip still shows the value itself. With plotH at 210 and a top of 40, a
            // value of 20 is 105 high.
            const double h = plotH * std::max(0.0, v) / yTop;
            o << "<rect x=\"" << x0 + bar * s << "\" y=\"" << top + plotH - h << "\" width=\""
              << bar * 0.92 << "\" height=\"" << h << "\" fill=\"" << COLOURS[s % 8] << "\"><title>"
              << Escape(series[s] + ", " + categories[c]) << ": " << Fmt("%.3f", v)
              << "</title></rect>\n";
        }
        o << "<text x=\"" << left + group * (c + 0.5) << "\" y=\"" << top + plotH + 16
          << "\" text-anchor=\"middle\" font-size=\"11\">" << Escape(categories[c]) << "</text>\n";
    }
    if (refLine > 0) {
        const double y = top + plotH - plotH * refLine / yTop;
        o << "<line x1=\"" << left << "\" x2=\"" << W - right << "\" y1=\"" << y << "\" y2=\"" << y
          << "\" stroke=\"#b8403a\" stroke-dasharray=\"6 4\" stroke-width=\"1.5\"/>\n";
    }
    o << "<line x1=\"" << left << "\" x2=\"" << left << "\" y1=\"" << top << "\" y2=\""
      << top + plotH << "\" stroke=\"#333333\"/>\n";
    // The legend, in rows under the plot.
    double lx = left, ly = H - 28;
    for (std::size_t s = 0; s < series.size(); ++s) {
        // The text width is not measured but estimated at 7 units a byte, plus 24 for the colour
        // box and spacing: "2 cards" takes 24 + 49 = 73.
        const double w = 24 + 7.0 * series[s].size();
        // An entry that would cross the right margin starts a new row 16 lower. The test comes
        // before drawing, so the entry moves as a whole.
        if (lx + w > W - right) {
            lx = left;
            ly += 16;
        }
        o << "<rect x=\"" << lx << "\" y=\"" << ly - 10 << "\" width=\"12\" height=\"12\" fill=\""
          << COLOURS[s % 8] << "\"/><text x=\"" << lx + 16 << "\" y=\"" << ly
          << "\" font-size=\"11\">" << Escape(series[s]) << "</text>\n";
        lx += w;
    }
    o << "</svg>\n";
    return o.str();
}

// Draws one line for each row of values, with points spread evenly and numbered from 1. series
// must have a name for every row. Rows may differ in length; the longest sets the spacing, so a
// given position means the same x on every line.
std::string SvgLines(const std::string& title, const std::vector<std::string>& series,
                     const std::vector<std::vector<double>>& values, const std::string& xLabel,
                     const std::string& yLabel) {
    const double W = 900, H = 320, left = 70, right = 20, top = 40, bottom = 70;
    // Starting at 0 keeps negative entries, which mark something not reached, from affecting the
    // scale.
    double most = 0;
    std::size_t n = 0;
    for (const auto& s : values) {
        n = std::max(n, s.size());
        for (double v : s) most = std::max(most, v);
    }
    const double yTop = NiceTop(most);
    const double plotW = W - left - right, plotH = H - top - bottom;
    // n points have n - 1 gaps between them, so 11 points across 810 lie 81 apart. A single point
    // has no gap, and the full width is used to avoid dividing by zero.
    const double dx = n > 1 ? plotW / (n - 1) : plotW;
    std::ostringstream o;
    Frame(o, W, H, title, left, right, top, plotH, yTop, "");
    // Thins the x labels on long axes. 50 points give a step of 5 and the labels 1, 6, 11 up to
    // 46; below 20 points the step is 1 and each point is labelled.
    const std::size_t step = std::max<std::size_t>(1, n / 10);
    for (std::size_t i = 0; i < n; i += step) {
        o << "<text x=\"" << left + dx * i << "\" y=\"" << top + plotH + 16
          << "\" text-anchor=\"middle\" font-size=\"11\">" << i + 1 << "</text>\n";
    }
    o << "<text x=\"" << left + plotW / 2 << "\" y=\"" << top + plotH + 34
      << "\" text-anchor=\"middle\" font-size=\"12\">" << Escape(xLabel) << "</text>\n";
    o << "<text x=\"16\" y=\"" << top + plotH / 2
      << "\" font-size=\"12\" transform=\"rotate(-90 16 " << top + plotH / 2
      << ")\" text-anchor=\"middle\">" << Escape(yLabel) << "</text>\n";
    for (std::size_t s = 0; s < values.size(); ++s) {
        std::ostringstream pts;
        for (std::size_t i = 0; i < values[s].size(); ++i) {
            // The line ends at the first negative entry, so later points of that row are not drawn
            // even if they are positive again.
            if (values[s][i] < 0) break;
            pts << left + dx * i << ',' << top + plotH - plotH * values[s][i] / yTop << ' ';
        }
        o << "<polyline fill=\"none\" stroke=\"" << COLOURS[s % 8] << "\" stroke-width=\"2\" "
          << "points=\"" << pts.str() << "\"/>\n";
        // Unlike the legend in SvgBars, entries here sit in a single row at a fixed 150 apart,
        // whatever the length of their names.
        o << "<rect x=\"" << left + 150.0 * s << "\" y=\"" << H - 22
          << "\" width=\"12\" height=\"12\" fill=\"" << COLOURS[s % 8] << "\"/><text x=\""
          << left + 150.0 * s + 16 << "\" y=\"" << H - 12 << "\" font-size=\"11\">"
          << Escape(series[s]) << "</text>\n";
    }
    o << "</svg>\n";
    return o.str();
}

// Lays out one fixed-width line for each RoomStats, followed by a key to the columns, the progress
// of each content and then the warnings, if there are some.
std::string TerminalTable(const ReportInput& in) {
    std::ostringstream o;
    char line[512];
    // The widths here mirror those in the row format below. A column added, removed or resized in
    // one must change in the other, or headings and numbers drift apart.
    std::snprintf(line, sizeof line,
                  "%-18s %6s %5s %6s %6s %5s %4s %4s %6s %6s %6s %7s %7s %6s %6s %6s %6s %7s %8s\n",
                  "content", "room", "cards", "bingo%", "places", "1st", "p50", "p95", "slots%",
                  "cards%", "calls%", "tickets", "coins", "exp", "keys", "chests", "pieces",
                  "tkt ret", "tkt/hour");
    o << line;
    for (const RoomStats& s : in.report->stats) {
        // A room with no rounds divides by 1 instead of 0. As a double, r also keeps the shares
        // fractional: 300 endings in 1000 rounds print as 30.0.
        const double r = std::max(1L, s.rounds);
        // "%-18.18s" both pads and cuts the name to 18, so a long file name cannot push the
        // columns out of line. snprintf does not convert its arguments, so each one's type must
        // match its conversion: int for %d, double for %f.
        std::snprintf(line, sizeof line,
                      "%-18.18s %6d %5d %6.1f %6.2f %5.1f %4d %4d %6.1f %6.1f %6.1f %7.2f %7.1f "
                      "%6.1f %6.2f %6.2f %6.3f %7.3f %8.1f\n",
                      ContentName(in, s.content).c_str(), s.roomId, s.cards, 100 * s.Chance(),
                      s.PlacesPerRound(), s.FirstBingoMean(), s.FirstBingoPercentile(0.5),
                      s.FirstBingoPercentile(0.95), 100 * s.endSlots / r, 100 * s.endCards / r,
                      100 * s.endCalls / r, s.Per(s.earned.ticket), s.Per(s.earned.coin),
                      s.Per(s.earned.exp), s.Per(s.earned.key), s.Per(double(s.chests)),
                      s.Per(double(s.pieces)), s.TicketReturn(),
                      s.NetTicketsPerHour(in.options.betweenRounds));
        o << line;
    }
    o << "\n1st, p50, p95: calls to the player's first bingo (mean, median, 95th percentile,\n"
         "over the rounds with one);\n"
         "slots/cards/calls: how rounds end (winner places gone, every card a bingo, 75 calls);\n"
         "tickets..pieces: paid per round (chests opened); tkt ret: tickets back per ticket paid;\n"
         "tkt/hour: net tickets per hour of play.\n";
    // The outer index of progress is the content index, which is why ci can be passed to
    // ContentName; the inner list has an entry for each card count played.
    for (std::size_t ci = 0; ci < in.report->progress.size(); ++ci) {
        for (const Progress& p : in.report->progress[ci]) {
            o << "\n"
              << ContentName(in, static_cast<int>(ci)) << ", " << p.cards
              << (p.cards == 1 ? " card" : " cards") << ": rounds to open each room";
            // The first room is recognised by its id and gets the colon, the others a comma. A
            // negative count means the room was not opened and prints as "never", giving text such
            // as ": 1 0, 2 35, 3 never".
            for (const auto& [room, rounds] : p.roundsToRoom)
                o << (room == p.roundsToRoom.front().first ? ": " : ", ") << room << " "
                  << (rounds < 0 ? std::string("never") : Fmt("%.0f", rounds));
            o << "\n  rounds to complete a collection";
            bool first = true;
            for (const auto& [room, rounds] : p.roundsToCollection) {
                o << (first ? ": " : ", ") << room << " "
                  << (rounds < 0 ? std::string("-") : Fmt("%.0f", rounds));
                first = false;
            }
            o << "\n";
        }
    }
    // A null pointer and an empty list both leave the section out here, whereas HtmlReport tells
    // the two apart.
    if (in.warnings && !in.warnings->empty()) {
        o << "\nwarnings:\n";
        for (const BalanceWarning& w : *in.warnings)
            o << "  [" << w.rule << "] " << ContentName(in, w.content) << ": " << w.text << "\n";
    }
    return o.str();
}

// Writes one row of 26 fields for each RoomStats. The order of the values must follow the heading,
// since nothing else ties them together. Chances and round endings are fractions here, not
// percentages as in TerminalTable: 30% appears as 0.30000.
std::string BalanceCsv(const ReportInput& in) {
    std::ostringstream o;
    o << "content,room,cards,auto_daub,player,rounds,bingo_chance,places_per_round,"
         "first_bingo_mean,first_bingo_p50,first_bingo_p95,end_slots,end_cards,end_calls,"
         "round_seconds,ticket,coin,exp,key,chests,pieces,cost_ticket,cost_coin,cost_key,"
         "ticket_return,net_tickets_per_hour\n";
    for (const RoomStats& s : in.report->stats) {
        // Keeps the three ending shares at 0 instead of dividing by zero when a room has no
        // rounds.
        const double r = std::max(1L, s.rounds);
        o << (*in.contents)[static_cast<std::size_t>(s.content)].path << ',' << s.roomId << ','
          << s.cards << ',' << s.autoDaub << ',' << in.player << ',' << s.rounds << ','
          << Fmt("%.5f", s.Chance()) << ',' << Fmt("%.5f", s.PlacesPerRound()) << ','
          << Fmt("%.3f", s.FirstBingoMean()) << ',' << s.FirstBingoPercentile(0.5) << ','
          << s.FirstBingoPercentile(0.95) << ',' << Fmt("%.5f", s.endSlots / r) << ','
          << Fmt("%.5f", s.endCards / r) << ',' << Fmt("%.5f", s.endCalls / r) << ','
          << Fmt("%.3f", s.Per(s.seconds)) << ',' << Fmt("%.4f", s.Per(s.earned.ticket)) << ','
          << Fmt("%.4f", s.Per(s.earned.coin)) << ',' << Fmt("%.4f", s.Per(s.earned.exp)) << ','
          << Fmt("%.4f", s.Per(s.earned.key)) << ',' << Fmt("%.4f", s.Per(double(s.chests))) << ','
          << Fmt("%.5f", s.Per(double(s.pieces))) << ',' << Fmt("%.4f", s.Per(s.cost.ticket)) << ','
          << Fmt("%.4f", s.Per(s.cost.coin)) << ',' << Fmt("%.4f", s.Per(s.cost.key)) << ','
          << Fmt("%.5f", s.TicketReturn()) << ','
          << Fmt("%.3f", s.NetTicketsPerHour(in.options.betweenRounds)) << '\n';
    }
    return o.str();
}

// Writes one fact to a row: kind says whether the number in "what" is a level or a room id, and
// rounds holds the count. Counts that the other reports show as "never" or "-" stay negative
// numbers here, so a reader of the table has to filter them out.
std::string ProgressCsv(const ReportInput& in) {
    std::ostringstream o;
    o << "content,cards,kind,what,rounds\n";
    for (std::size_t ci = 0; ci < in.report->progress.size(); ++ci) {
        const std::string& path = (*in.contents)[ci].path;
        for (const Progress& p : in.report->progress[ci]) {
            // roundsToLevel has no level numbers of its own; entry 0 belongs to level 1.
            for (std::size_t lv = 0; lv < p.roundsToLevel.size(); ++lv)
                o << path << ',' << p.cards << ",level," << lv + 1 << ','
                  << Fmt("%.2f", p.roundsToLevel[lv]) << '\n';
            for (const auto& [room, rounds] : p.roundsToRoom)
                o << path << ',' << p.cards << ",room," << room << ',' << Fmt("%.2f", rounds)
                  << '\n';
            for (const auto& [room, rounds] : p.roundsToCollection)
                o << path << ',' << p.cards << ",collection," << room << ',' << Fmt("%.2f", rounds)
                  << '\n';
        }
    }
    return o.str();
}

// Writes five rows for each Economy entry, four sources and one for sinks, with the content, room,
// cards and rounds per hour repeated so that each row stands alone.
std::string EconomyCsv(const ReportInput& in) {
    std::ostringstream o;
    o << "content,room,cards,rounds_per_hour,source,ticket,coin,key,exp,items\n";
    for (std::size_t ci = 0; ci < in.report->economy.size(); ++ci) {
        const std::string& path = (*in.contents)[ci].path;
        for (const Economy& e : in.report->economy[ci]) {
            // sign turns amounts into income or spending: a sink stored as 12 tickets prints as
            // -12.000. Z is applied after the multiplication, because that is where a negative
            // zero can arise. Fields follow the heading order, with key before exp.
            auto row = [&](const char* what, const Purse& p, double sign) {
                o << path << ',' << e.roomId << ',' << e.cards << ','
                  << Fmt("%.2f", e.roundsPerHour) << ',' << what << ','
                  << Fmt("%.3f", Z(sign * p.ticket)) << ',' << Fmt("%.3f", Z(sign * p.coin)) << ','
                  << Fmt("%.3f", Z(sign * p.key)) << ',' << Fmt("%.3f", Z(sign * p.exp)) << ','
                  << Fmt("%.3f", Z(sign * p.items)) << '\n';
            };
            row("rounds", e.rounds, 1);
            row("daily_level_bonus", e.levelBonus, 1);
            row("daily_wheel", e.wheel, 1);
            row("daily_calendar", e.calendar, 1);
            row("sinks", e.sinks, -1);
        }
    }
    return o.str();
}

// Builds the page from top to bottom: run settings, warnings, four bar charts, the room table,
// progress and the hourly economy. The room and series lists are gathered first because every bar
// chart shares them.
std::string HtmlReport(const ReportInput& in) {
    const auto& stats = in.report->stats;
    // Categories: rooms in order of first appearance; series: content x cards.
    std::vector<int> rooms;
    // Each pair is a content index and a card count, so two contents played with 1 and 2 cards
    // make four series. Both lists keep the order of first appearance, which also fixes the order
    // of bars and colours.
    std::vector<std::pair<int, int>> series;
    for (const RoomStats& s : stats) {
        if (std::find(rooms.begin(), rooms.end(), s.roomId) == rooms.end())
            rooms.push_back(s.roomId);
        if (std::find(series.begin(), series.end(), std::make_pair(s.content, s.cards)) ==
            series.end())
            series.emplace_back(s.content, s.cards);
    }
    std::vector<std::string> cats, names;
    for (int r : rooms) cats.push_back(std::to_string(r));
    // Names are added in the order of series, as SvgBars matches names to value rows by position.
    // The content is named only when there is more than one to tell apart.
    for (auto [c, cards] : series)
        names.push_back((in.contents->size() > 1 ? ContentName(in, c) + ", " : std::string()) +
                        std::to_string(cards) + (cards == 1 ? " card" : " cards"));
    // Builds the grid SvgBars expects, a row for each series and a column for each room, filled
    // with whatever number the given function takes from a RoomStats. A room without statistics
    // for some series stays 0. If two entries share content, cards and room, the later one wins.
    auto table = [&](auto value) {
        std::vector<std::vector<double>> v(series.size(), std::vector<double>(rooms.size(), 0));
        for (const RoomStats& s : stats) {
            // Both searches are sure to succeed, because series and rooms were collected from
            // these same stats; the positions found can be used as indexes without a check.
            const auto si =
                std::find(series.begin(), series.end(), std::make_pair(s.content, s.cards)) -
                series.begin();
            const auto ri = std::find(rooms.begin(), rooms.end(), s.roomId) - rooms.begin();
            v[static_cast<std::size_t>(si)][static_cast<std::size_t>(ri)] = value(s);
        }
        return v;
    };
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      << "<title>Quillmoor balance report</title>\n<style>\n"
      << "body{font-family:'DejaVu Sans',sans-serif;margin:24px;color:#222;max-width:960px}\n"
      << "table{border-collapse:collapse;font-size:11px;margin:8px 0 24px}\n"
      << ".wide{overflow-x:auto}\n"
      << "td,th{border:1px solid #ccc;padding:3px 6px;text-align:right}\n"
      << "th{background:#eef2f7}td.l,th.l{text-align:left}\n.warn{color:#b8403a}\n"
      << "svg{display:block;margin:12px 0}\n</style></head><body>\n";
    o << "<h1>Quillmoor balance report</h1>\n<p>" << in.report->roundsPlayed
      << " rounds of the game's round rules, " << in.options.rounds
      << " per room and card count, player <b>" << Escape(in.player) << "</b>"
      << (in.options.autoDaub ? ", auto-daub on every card of 3+ cards" : "") << ", seed "
      << in.options.seed << ". Content: ";
    for (std::size_t i = 0; i < in.contents->size(); ++i)
        o << (i ? ", " : "") << Escape(ContentName(in, static_cast<int>(i)));
    o << ".</p>\n";
    // Null leaves the whole section out, while an empty list prints "None.", so a reader can see
    // that there were no warnings to list.
    if (in.warnings) {
        o << "<h2>Warnings</h2>\n";
        if (in.warnings->empty())
            o << "<p>None.</p>\n";
        else {
            o << "<ul>\n";
            for (const BalanceWarning& w : *in.warnings)
                o << "<li class=\"warn\">[" << Escape(w.rule) << "] "
                  << Escape(ContentName(in, w.content)) << ": " << Escape(w.text) << "</li>\n";
            o << "</ul>\n";
        }
    }
    o << "<h2>Rooms</h2>\n";
    o << SvgBars("Chance of at least one bingo", cats, names,
                 table([](const RoomStats& s) { return 100 * s.Chance(); }), 0, "%");
    // The last argument puts the dashed line at 1, where tickets won equal tickets paid. It also
    // keeps the axis top at 1 or more.
    o << SvgBars("Tickets back per ticket paid (dashed: 1, a money pump above it)", cats, names,
                 table([](const RoomStats& s) { return s.TicketReturn(); }), 1);
    o << SvgBars("Calls to the first bingo (mean)", cats, names,
                 table([](const RoomStats& s) { return s.FirstBingoMean(); }));
    const double between = in.options.betweenRounds;
    // Losses are cut to 0 before they reach the chart, so its tooltips read 0 too. The table below
    // prints the same figure uncut, with its minus sign.
    o << SvgBars("Net tickets per hour of play", cats, names, table([between](const RoomStats& s) {
                     return std::max(0.0, s.NetTicketsPerHour(between));
                 }));
    o << "<div class=\"wide\"><table><tr><th "
         "class=\"l\">content</th><th>room</th><th>cards</th><th>bingo %</th>"
      << "<th>places</th><th>1st bingo mean</th><th>p50</th><th>p95</th><th>end: slots</th>"
      << "<th>every card</th><th>75 calls</th><th>tickets</th><th>coins</th><th>exp</th>"
      << "<th>keys</th><th>chests</th><th>pieces</th><th>cost tickets</th><th>cost coins</th>"
      << "<th>ticket return</th><th>net tickets/h</th></tr>\n";
    // The 21 cells must stay in the order of the headings above. In the formats, "%%" prints a
    // single percent sign after the number.
    for (const RoomStats& s : stats) {
        const double r = std::max(1L, s.rounds);
        o << "<tr><td class=\"l\">" << Escape(ContentName(in, s.content)) << "</td><td>" << s.roomId
          << "</td><td>" << s.cards << "</td><td>" << Fmt("%.1f", 100 * s.Chance()) << "</td><td>"
          << Fmt("%.2f", s.PlacesPerRound()) << "</td><td>" << Fmt("%.1f", s.FirstBingoMean())
          << "</td><td>" << s.FirstBingoPercentile(0.5) << "</td><td>"
          << s.FirstBingoPercentile(0.95) << "</td><td>" << Fmt("%.1f%%", 100 * s.endSlots / r)
          << "</td><td>" << Fmt("%.1f%%", 100 * s.endCards / r) << "</td><td>"
          << Fmt("%.1f%%", 100 * s.endCalls / r) << "</td><td>"
          << Fmt("%.2f", s.Per(s.earned.ticket)) << "</td><td>" << Fmt("%.0f", s.Per(s.earned.coin))
          << "</td><td>" << Fmt("%.0f", s.Per(s.earned.exp)) << "</td><td>"
          << Fmt("%.2f", s.Per(s.earned.key)) << "</td><td>" << Fmt("%.2f", s.Per(double(s.chests)))
          << "</td><td>" << Fmt("%.3f", s.Per(double(s.pieces))) << "</td><td>"
          << Fmt("%.1f", s.Per(s.cost.ticket)) << "</td><td>" << Fmt("%.0f", s.Per(s.cost.coin))
          << "</td><td>" << Fmt("%.3f", s.TicketReturn()) << "</td><td>"
          << Fmt("%.1f", s.NetTicketsPerHour(between)) << "</td></tr>\n";
    }
    o << "</table></div>\n<h2>Progress</h2>\n<p>An account that always plays the highest room open "
         "to "
         "it, with the card count shown (each room's maximum at most).</p>\n";
    // Names and values are pushed together, one of each for every Progress, so the two lists keep
    // the equal length SvgLines relies on.
    std::vector<std::string> pnames;
    std::vector<std::vector<double>> pvals;
    for (std::size_t ci = 0; ci < in.report->progress.size(); ++ci) {
        for (const Progress& p : in.report->progress[ci]) {
            pnames.push_back((in.contents->size() > 1 ? ContentName(in, static_cast<int>(ci)) + ", "
                                                      : std::string()) +
                             std::to_string(p.cards) + " cards");
            pvals.push_back(p.roundsToLevel);
        }
    }
    // Level n sits at index n - 1 of roundsToLevel, which agrees with the numbering from 1 that
    // SvgLines puts on its x axis.
    o << SvgLines("Rounds from the start to each level", pnames, pvals, "level", "rounds");
    o << "<table><tr><th class=\"l\">progress</th><th class=\"l\">rounds to open each room · "
         "rounds to complete its collection</th></tr>\n";
    for (std::size_t ci = 0; ci < in.report->progress.size(); ++ci) {
        for (const Progress& p : in.report->progress[ci]) {
            o << "<tr><td class=\"l\">" << Escape(ContentName(in, static_cast<int>(ci))) << ", "
              << p.cards << " cards</td><td class=\"l\">";
            for (std::size_t i = 0; i < p.roundsToRoom.size(); ++i) {
                // Both lists are read with the same index, so roundsToCollection must cover the
                // same rooms in the same order as roundsToRoom and be at least as long. A room 3
                // opened after 120 rounds with its collection done after 450 reads "3: 120 · 450".
                const double c = p.roundsToCollection[i].second;
                o << (i ? "; " : "") << p.roundsToRoom[i].first << ": "
                  << (p.roundsToRoom[i].second < 0 ? std::string("never")
                                                   : Fmt("%.0f", p.roundsToRoom[i].second))
                  << " · " << (c < 0 ? std::string("-") : Fmt("%.0f", c));
            }
            o << "</td></tr>\n";
        }
    }
    o << "</table>\n<h2>Session economy per hour</h2>\n<p>Sources and sinks of each currency "
         "per hour of play in each room, the daily bonuses spread over "
      << Fmt("%.1f", in.options.hoursPerDay) << " hour(s) of play a day, " << Fmt("%.0f", between)
      << " s between rounds.</p>\n<table><tr><th class=\"l\">content</th><th>room</th>"
         "<th>cards</th><th>rounds/h</th><th class=\"l\">source</th><th>tickets</th><th>coins</th>"
         "<th>keys</th><th>exp</th><th>power items</th></tr>\n";
    for (std::size_t ci = 0; ci < in.report->economy.size(); ++ci) {
        for (const Economy& e : in.report->economy[ci]) {
            // Has the same rows and signs as the one in EconomyCsv but fewer decimals and longer
            // labels. A source added to one belongs in the other as well, or the page and the CSV
            // will no longer agree.
            auto row = [&](const char* what, const Purse& p, double sign) {
                o << "<tr><td class=\"l\">" << Escape(ContentName(in, static_cast<int>(ci)))
                  << "</td><td>" << e.roomId << "</td><td>" << e.cards << "</td><td>"
                  << Fmt("%.1f", e.roundsPerHour) << "</td><td class=\"l\">" << what << "</td><td>"
                  << Fmt("%.1f", Z(sign * p.ticket)) << "</td><td>" << Fmt("%.0f", Z(sign * p.coin))
                  << "</td><td>" << Fmt("%.1f", Z(sign * p.key)) << "</td><td>"
                  << Fmt("%.0f", Z(sign * p.exp)) << "</td><td>" << Fmt("%.2f", Z(sign * p.items))
                  << "</td></tr>\n";
            };
            row("rounds", e.rounds, 1);
            row("daily level bonus", e.levelBonus, 1);
            row("daily wheel", e.wheel, 1);
            row("daily calendar", e.calendar, 1);
            row("sinks: cards, auto-daub, chest keys, power items", e.sinks, -1);
        }
    }
    o << "</table>\n</body></html>\n";
    return o.str();
}

}  // namespace quill::sim
