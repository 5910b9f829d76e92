// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// How a job ended; errorText says what went wrong in words a person can act on.
struct JobResult {
    enum Status {
        Succeeded = 0,
        Failed = 1,
        // The other side (the device, the server) did not answer at all, or stopped answering.
        NoAnswer = 2,
        Cancelled = 3,
    };

    Status status = Succeeded;
    QString errorText;

    bool succeeded() const { return status == Succeeded; }
};

Q_DECLARE_METATYPE(JobResult)
