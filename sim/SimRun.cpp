/*
 * Carries one simulator run from the command-line words to an exit code. RunSim parses the
 * options, loads the content files and looks up the rooms before it plays, so bad input ends the
 * run before a round is spent. One ReportInput then feeds both the terminal table and the files.
 * The files are written before the --fail-on rules are judged, so a run that ends with 1 still
 * leaves its reports behind.
 */
#include "sim/SimRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/util/AssetPaths.h"
#include "sim/Reports.h"
#include "sim/SimOptions.h"

namespace quill::sim {
namespace {

bool Write(const std::filesystem::path& file, const std::string& text, std::FILE* err) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) {
        std::fprintf(err, "quillmoor-sim: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

void Bar(std::FILE* err, long done, long total) {
    const int width = 40;
    // Multiplies before dividing, as done / total alone would be 0 until the end: 500 of 2000
    // rounds fill 40 * 500 / 2000 = 10 places. A total of 0 draws a full bar.
    const int filled = total > 0 ? static_cast<int>(width * done / total) : width;
    // The \r redraws the bar over itself. The row of # must be at least width long, since the
    // precision only cuts it.
    std::fprintf(err, "\r[%.*s%*s] %ld/%ld rounds", filled,
                 "########################################", width - filled, "", done, total);
    if (done >= total) std::fputc('\n', err);
    std::fflush(err);
}

bool Trips(const std::vector<std::string>& failOn, const std::string& rule) {
    return std::find(failOn.begin(), failOn.end(), rule) != failOn.end() ||
           std::find(failOn.begin(), failOn.end(), "all") != failOn.end();
}

}  // namespace

std::string ShippedContent() {
    return AssetPaths::Root() + "/content/game.json";
}

int RunSim(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    SimOptions o;
    std::string error;
    if (!ParseSimOptions(args, o, error)) {
        std::fprintf(err, "quillmoor-sim: %s\n", error.c_str());
        return 2;
    }
    if (o.help) {
        // Printed with fputs because the text holds a bare "12 %", which printf would read as a
        // format.
        std::fputs(SimUsage(), out);
        return 0;
    }
    if (o.contents.empty()) o.contents.push_back(ShippedContent());
    std::vector<SimContent> contents(o.contents.size());
    for (std::size_t i = 0; i < o.contents.size(); ++i) {
        if (!ReadSimContent(o.contents[i], contents[i], error)) {
            std::fprintf(err, "quillmoor-sim: %s\n", error.c_str());
            return 2;
        }
    }
    for (int id : o.balance.rooms) {
        bool known = false;
        // One file with the room is enough, so files with different rooms can be compared.
        for (const SimContent& c : contents) known |= c.Room(id) != nullptr;
        if (!known) {
            std::fprintf(err, "quillmoor-sim: no room %d in the content\n", id);
            return 2;
        }
    }
    auto progress = [&](long done, long total) {
        if (!o.quiet) Bar(err, done, total);
    };
    const BalanceReport report = RunBalance(contents, o.balance, progress);
    // The warnings speak of a casual player, whoever played the report.
    BalanceReport casualRun;
    // Points at the main report unless a second run is needed; casualRun is declared outside the
    // block so that the pointer stays valid for CheckBalance.
    const BalanceReport* casual = &report;
    if (o.player != "casual") {
        BalanceOptions c = o.balance;
        c.player = PlayerStyle::Casual();
        casualRun = RunBalance(contents, c, progress);
        casual = &casualRun;
    }
    const std::vector<BalanceWarning> warnings = CheckBalance(contents, *casual, o.limits);

    ReportInput in;
    // These pointers refer to locals of RunSim, which outlive every report call below.
    in.contents = &contents;
    in.report = &report;
    in.warnings = &warnings;
    in.options = o.balance;
    in.player = o.player;
    std::fputs(TerminalTable(in).c_str(), out);
    const double perCore = report.wallSeconds > 0 ? report.roundsPlayed / report.wallSeconds : 0;
    std::fprintf(out, "\n%ld rounds in %.2f s (%.0f rounds/s)\n", report.roundsPlayed,
                 report.wallSeconds, perCore);

    if (!o.outDir.empty()) {
        std::error_code ec;
        // The error is not read here: if the folder is missing, the first Write fails and names
        // its file.
        std::filesystem::create_directories(o.outDir, ec);
        const std::filesystem::path dir(o.outDir);
        std::string text;
        for (const BalanceWarning& w : warnings)
            text += "[" + w.rule + "] " + contents[static_cast<std::size_t>(w.content)].path +
                    ": " + w.text + "\n";
        // Stops at the first file that fails; those already written stay.
        if (!Write(dir / "balance.csv", BalanceCsv(in), err) ||
            !Write(dir / "progress.csv", ProgressCsv(in), err) ||
            !Write(dir / "economy.csv", EconomyCsv(in), err) ||
            !Write(dir / "warnings.txt", text, err) ||
            !Write(dir / "report.html", HtmlReport(in), err))
            return 2;
        std::fprintf(out, "wrote %s/report.html and its CSV files\n", o.outDir.c_str());
    }
    for (const BalanceWarning& w : warnings) {
        if (Trips(o.failOn, w.rule)) {
            std::fprintf(err, "quillmoor-sim: a --fail-on rule tripped: [%s] %s\n", w.rule.c_str(),
                         w.text.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace quill::sim
