// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/standbypair.h"

#include "support/eventloopwait.h"

#include <QTimer>

namespace
{

// Runs a primary and a streaming standby and moves them through replication, replay and promotion.
// Each step issues its command and then polls a server with SQL through waitFor(), which gives up
// after this many milliseconds. The steps chain with &&, so the first failure ends them and leaves
// its text in errorText.
constexpr int replicationTimeoutMs = 120000;

} // namespace

StandbyPair::StandbyPair(const QStringList &tcpRoles)
    : primary(PostgresServer::Network::Tcp, tcpRoles, { QStringLiteral("local replication all trust") })
    , standby(PostgresServer::Network::Tcp, tcpRoles)
{
}

bool StandbyPair::waitFor(const PostgresServer &server, const QString &query, const QString &what,
                          QString *errorText)
{
    // The servers send no signal: a timer wakes the loop to ask again.
    QTimer poll;
    poll.start(20);
    QString error;
    // A failed query or an empty result reads as false through value(0), so it only means another
    // try; the last error ends up in the message.
    const bool reached = EventLoopWait::until(
        [&] { return server.query({ query }, &error).value(0).toBool(); }, replicationTimeoutMs);
    if (!reached)
        *errorText = QStringLiteral("The standby never %1: %2").arg(what, error);
    return reached;
}

bool StandbyPair::start(QString *errorText)
{
    return primary.start(errorText) && standby.startStandby(primary, errorText)
        && waitFor(primary, QStringLiteral("SELECT count(*) > 0 FROM pg_stat_replication WHERE state = 'streaming'"),
                   QStringLiteral("streamed"), errorText)
        && waitFor(standby, QStringLiteral("SELECT pg_is_in_recovery()"), QStringLiteral("stayed in recovery"),
                   errorText);
}

bool StandbyPair::waitForReplay(QString *errorText)
{
    // The position is taken once, so writes made after this call are not waited for. An empty
    // answer means the query failed, and errorText already says why.
    const QString written = primary.query({ QStringLiteral("SELECT pg_current_wal_lsn()::text") }, errorText)
                                .value(0)
                                .toString();
    return !written.isEmpty()
        && waitFor(standby, QStringLiteral("SELECT pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(written),
                   QStringLiteral("replayed up to %1").arg(written), errorText);
}

bool StandbyPair::promote(QString *errorText)
{
    return standby.promote(errorText)
        && waitFor(standby, QStringLiteral("SELECT NOT pg_is_in_recovery()"), QStringLiteral("left recovery"),
                   errorText);
}

bool StandbyPair::switchOver(QString *errorText)
{
    // Replay comes before promotion because a promoted standby takes nothing more from the
    // primary.
    if (!waitForReplay(errorText) || !promote(errorText))
        return false;
    primary.stop();
    return true;
}

QString StandbyPair::url(const QString &role, const QString &parameters) const
{
    return QStringLiteral("postgresql://%1@localhost:%2,localhost:%3/%4?%5")
        .arg(role)
        .arg(primary.port())
        .arg(standby.port())
        .arg(primary.databaseName(), parameters);
}
