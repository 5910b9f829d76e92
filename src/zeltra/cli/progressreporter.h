// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Progress of long work on standard error: a bar on a terminal, a line per new percentage
// otherwise, nothing when quiet.
class ProgressReporter : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        Quiet = 0,
        Lines = 1,
        Bar = 2,
    };

    explicit ProgressReporter(Mode mode, QObject *parent = nullptr);
    // Bar on a terminal, lines elsewhere.
    static Mode modeForStandardError(bool quiet);

    void onProgress(int percentage);
    // Ends the bar's line, so the next message starts on its own.
    void finish();

private:
    Mode mode;
    int last = -1;
};
