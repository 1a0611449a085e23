#pragma once

#include <QStringList>
#include <optional>
#include <string>

namespace fleet {

struct FleetOptions {
    QStringList addresses; // dotted IPv4, each once, in the order given
    int jobs = 0;          // runs at once
    QString report;        // the combined report; empty: none
    bool answerYes = false;
    int ftpPort = 21;
    QString timeScale = "1"; // passed on as given
    // Set for --help and --version: the text for standard output, shown instead of a run.
    std::string textInstead;
};

constexpr int kDefaultMaxJobs = 16;

// Parses the program's arguments (the program name first). On a mistake, `error` says why.
// `--addresses FILE` is read here: one address per line; blank lines and lines from "#" on
// are left out.
std::optional<FleetOptions> ParseFleetCommandLine(const QStringList& arguments, std::string& error);

// A device address as the updater's address box takes it: four decimal numbers 0-255.
bool IsDeviceAddress(const QString& text);

} // namespace fleet
