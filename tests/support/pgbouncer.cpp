// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pgbouncer.h"

#include "support/postgresserver.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace
{

// The socket's name only: it lies in the pooler's own folder, where nothing else listens.
constexpr int listenPort = 6432;

// Runs a PgBouncer process on settings written to a temporary folder. start() writes the files,
// launches the process and reads its output until it reports being up; url() then gives addresses
// that lead to the socket in that folder, and stop() ends the process. The settings and url() must
// agree on the folder and on listenPort. The server is held by reference and read by both, so it
// has to outlive this object.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

PgBouncer::PgBouncer(const PostgresServer &server, const QStringList &roles)
    : server(server)
    , roles(roles)
{
}

PgBouncer::~PgBouncer()
{
    // Asks the process to end while it can still pass the signal on; QProcess's own destructor
    // would kill it outright.
    stop();
}

QString PgBouncer::logFile() const
{
    return folder.filePath(QStringLiteral("pgbouncer.log"));
}

QString PgBouncer::url(const QString &role, const QString &database) const
{
    // libpq takes a host that begins with a slash as a socket folder, and the port then only
    // selects the file in it, here .s.PGSQL.6432.
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
        .arg(role, database.isEmpty() ? server.databaseName() : database, folder.path())
        .arg(listenPort);
}

bool PgBouncer::writeConfiguration(QString *errorText) const
{
    // One line per role with an empty password, such as "reader" "". Trust asks for no password,
    // but the name must still be listed.
    QByteArray users;
    for (const QString &role : roles)
        users += '"' + role.toUtf8() + "\" \"\"\n";
    // PgBouncer runs its reset query only in session pooling unless server_reset_query_always is
    // set, so discarding after each transaction needs both lines. The empty listen_addr leaves no
    // TCP listener.
    const QString settings = QStringLiteral(
        "[databases]\n"
        "* = host=%1 port=%2\n"
        "[pgbouncer]\n"
        "listen_addr =\n"
        "unix_socket_dir = %3\n"
        "listen_port = %4\n"
        "auth_type = trust\n"
        "auth_file = %3/users.txt\n"
        "pool_mode = transaction\n"
        "default_pool_size = 1\n"
        "server_reset_query = DISCARD ALL\n"
        "server_reset_query_always = 1\n"
        "ignore_startup_parameters = options\n"
        "logfile = %5\n"
        "pidfile = %3/pgbouncer.pid\n");
    // Each arg() fills every place of the lowest number left, so the order must follow %1 to %5;
    // the folder goes into all three %3.
    const QString text
        = settings.arg(server.socketFolder()).arg(server.port()).arg(folder.path()).arg(listenPort).arg(logFile());
    if (writeFile(folder.filePath(QStringLiteral("users.txt")), users)
        && writeFile(folder.filePath(QStringLiteral("pgbouncer.ini")), text.toUtf8()))
        return true;
    *errorText = QStringLiteral("Cannot write the pooler's settings in %1").arg(folder.path());
    return false;
}

bool PgBouncer::start(QString *errorText)
{
    if (!folder.isValid() || !writeConfiguration(errorText))
        return false;
    // The loop below reads standard output only, so the log on standard error has to be merged
    // into it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments { folder.filePath(QStringLiteral("pgbouncer.ini")) };
    // It refuses to run as root, and must read its folder and write its socket there.
    if (geteuid() == 0) {
        const passwd *user = getpwnam("postgres");
        // The null name yields the folder itself, which is created for its owner alone and so has
        // to change hands along with the files.
        for (const QString &name : { QString(), QStringLiteral("users.txt"), QStringLiteral("pgbouncer.ini") }) {
            if (!user || ::chown(QFile::encodeName(folder.filePath(name)).constData(), user->pw_uid, user->pw_gid) != 0) {
                *errorText = QStringLiteral("No postgres system user to run the pooler as");
                return false;
            }
        }
        process.start(QStringLiteral("runuser"),
                      QStringList { QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                    QStringLiteral("/usr/sbin/pgbouncer") }
                          + arguments);
    } else {
        process.start(QStringLiteral("/usr/sbin/pgbouncer"), arguments);
    }
    // Its log on standard error says when it listens.
    QByteArray said;
    // Unread bytes keep the loop going after an early exit, so the reason the process gave still
    // reaches the error text. The 60 seconds limit each wait for output, not the whole start.
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (!process.canReadLine() && !process.waitForReadyRead(60000))
            break;
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            said += line;
            if (line.contains(" process up: "))
                return true;
        }
    }
    *errorText = QStringLiteral("pgbouncer did not start: %1 %2")
                     .arg(process.errorString(), QString::fromLocal8Bit(said + process.readAll()));
    // Comes after the message is built, as ending the process could change errorString(). It
    // matters when the process is still running but went silent.
    stop();
    return false;
}

void PgBouncer::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    // runuser passes the signal on and ends with it.
    process.terminate();
    if (!process.waitForFinished(60000))
        process.kill();
    // Returns at once if the process has already ended; after a kill it waits for the end to be
    // noticed.
    process.waitForFinished(60000);
}
