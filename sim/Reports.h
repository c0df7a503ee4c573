#pragma once
// The simulator's outputs: the terminal table, the CSV files and the one
// self-contained HTML page with its SVG charts (no script, no outside file,
// so it opens offline).
#include <string>
#include <vector>

#include "roundcore/Balance.h"

namespace quill::sim {

struct ReportInput {
    const std::vector<SimContent>* contents = nullptr;
    const BalanceReport* report = nullptr;
    const std::vector<BalanceWarning>* warnings = nullptr;
    BalanceOptions options;
    std::string player;
};

std::string TerminalTable(const ReportInput& in);
std::string BalanceCsv(const ReportInput& in);
std::string ProgressCsv(const ReportInput& in);
std::string EconomyCsv(const ReportInput& in);
std::string HtmlReport(const ReportInput& in);

// A bar chart: one group of bars per category, one bar per series; a
// dashed line across at refLine when it is above 0.
std::string SvgBars(const std::string& title, const std::vector<std::string>& categories,
                    const std::vector<std::string>& series,
                    const std::vector<std::vector<double>>& values,  // [series][category]
                    double refLine = 0, const std::string& unit = "");
// Lines over x = 1 .. n (values < 0 are left out).
std::string SvgLines(const std::string& title, const std::vector<std::string>& series,
                     const std::vector<std::vector<double>>& values, const std::string& xLabel,
                     const std::string& yLabel);

}  // namespace quill::sim
