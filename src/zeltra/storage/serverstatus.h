// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// How the polls reach a measurement server, for the operator.
struct ServerStatus {
    enum class State {
        // No server in use.
        None,
        Sending,
        // Out of reach: tried again at later polls.
        Unreachable,
        // Refused for a reason that will not pass by itself (authentication, rights, certificate,
        // database, schema): still tried again, in case someone mends it.
        Refused,
    };
    State state = State::None;
    QString host;
    // Address, role and encryption of the connection, while there is one.
    QString connection;
    QString reason;
    // Since when the polls stay local.
    QDateTime since;
    qint64 keptLocally = 0;
    // Polls sent when the server took them again after an outage.
    qint64 caughtUp = 0;
};
