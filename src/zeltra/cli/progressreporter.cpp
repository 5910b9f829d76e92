// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progressreporter.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{

// Writes percentages to standard error in the form the mode sets. onProgress() clamps each value
// and drops a repeat of the one shown before, which it keeps in last. finish() ends an open bar
// line and sets last back to -1, so the reporter can serve another run.
constexpr int barWidth = 40;

} // namespace

ProgressReporter::ProgressReporter(Mode mode, QObject *parent)
    : QObject(parent)
    , mode(mode)
{
}

ProgressReporter::Mode ProgressReporter::modeForStandardError(bool quiet)
{
    if (quiet)
        return Quiet;
    return ::isatty(STDERR_FILENO) ? Bar : Lines;
}

void ProgressReporter::onProgress(int percentage)
{
    percentage = std::clamp(percentage, 0, 100);
    if (mode == Quiet || percentage == last)
        return;
    last = percentage;
    if (mode == Lines) {
        std::fprintf(stderr, "%d%%\n", percentage);
    } else {
        // Rounds down: 99% gives 99 * 40 / 100 = 39 marks, so the bar is full only at 100%.
        const int filled = percentage * barWidth / 100;
        const QByteArray bar = QByteArray(filled, '#') + QByteArray(barWidth - filled, ' ');
        std::fprintf(stderr, "\r[%s] %3d%%", bar.constData(), percentage);
    }
    std::fflush(stderr);
}

void ProgressReporter::finish()
{
    // A last of -1 means no bar was drawn, so there is no line to end.
    if (mode == Bar && last >= 0)
        std::fputc('\n', stderr);
    last = -1;
}
