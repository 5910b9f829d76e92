// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/postgresserver.h"

#include <QString>
#include <QStringList>

// A primary and its hot standby, both over TCP on both loopbacks for the roles given, the standby
// streaming from the primary until it is promoted. Waits poll the
// servers' state from the event loop.
class StandbyPair
{
public:
    explicit StandbyPair(const QStringList &tcpRoles);

    // Starts the primary, then copies it into the standby and waits until the standby streams.
    bool start(QString *errorText);
    // Waits until the standby has replayed all the primary has written so far.
    bool waitForReplay(QString *errorText);
    // Promotes the standby once it has replayed all, while the primary still runs, then stops the primary:
    // the primary's sessions end only once the standby takes writes.
    bool switchOver(QString *errorText);
    // Stops the primary first, as when it is lost; the standby takes writes once promote() returns.
    void stopPrimary() { primary.stop(); }
    bool promote(QString *errorText);
    // One address naming the primary, then the standby.
    QString url(const QString &role, const QString &parameters) const;

    PostgresServer primary;
    PostgresServer standby;

private:
    // Polls the query's first value on the server until it reads true.
    static bool waitFor(const PostgresServer &server, const QString &query, const QString &what,
                        QString *errorText);
};
