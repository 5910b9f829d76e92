// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/postgresserver.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "storage/localstoragepostgres.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <algorithm>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Debian keeps the server programs out of PATH, one folder per major version.
QString findBinFolder()
{
    // The names sort as text in reverse, so 17 is tried before 16 and 16 before 15: the newest of
    // these that has a server wins.
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        // A version's folder can exist without the server programs in it, so initdb itself is
        // looked for.
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    // Empty is how prepareFolder() learns that no server is installed.
    return QString();
}

// run() and prepareFolder() both ask this, so the user that owns the folder and the user that the
// programs run as stay the same.
bool asRoot()
{
    return geteuid() == 0;
}

// Binds a loopback socket of the family at port (0: any free one) and frees it again: the port it had,
// 0 when it could not.
int bindLoopback(int family, int port)
{
    // Both addresses are filled in and the family picks one, with the ports in network byte order
    // as the socket calls want them.
    sockaddr_in ipv4 {};
    sockaddr_in6 ipv6 {};
    ipv4.sin_family = AF_INET;
    ipv4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ipv4.sin_port = htons(port);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_addr = in6addr_loopback;
    ipv6.sin6_port = htons(port);
    auto *address = family == AF_INET ? reinterpret_cast<sockaddr *>(&ipv4) : reinterpret_cast<sockaddr *>(&ipv6);
    socklen_t length = family == AF_INET ? sizeof ipv4 : sizeof ipv6;
    const int fd = ::socket(family, SOCK_STREAM, 0);
    int bound = 0;
    // getsockname overwrites the address with what the kernel bound, so a request for port 0 comes
    // back as the port really given. A failure in any of the three steps leaves bound at 0.
    if (fd >= 0 && ::bind(fd, address, length) == 0 && ::getsockname(fd, address, &length) == 0)
        bound = ntohs(family == AF_INET ? ipv4.sin_port : ipv6.sin6_port);
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// A port nobody listens on now on either loopback, for the server to take: localhost may name either.
int freeLoopbackPort()
{
    // Where ::1 cannot be bound at all, asking for it below would fail every round, so then IPv4
    // alone decides.
    const bool ipv6 = bindLoopback(AF_INET6, 0) != 0;
    for (int tries = 0; tries < 100; ++tries) {
        const int port = bindLoopback(AF_INET, 0);
        if (port != 0 && (!ipv6 || bindLoopback(AF_INET6, port) == port))
            return port;
    }
    // 0 is never a port to listen on; configureNetwork() takes it as failure.
    return 0;
}

// Adds to the file, or replaces its content when mode is Truncate. A short write counts as
// failure; no reason is passed on, so the caller has to word one.
bool appendTo(const QString &path, const QByteArray &text, QIODevice::OpenMode mode = QIODevice::Append)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(text) == text.size();
}

} // namespace

PostgresServer::PostgresServer(Network network, const QStringList &tcpRoles, const QStringList &hbaLines)
    : network(network)
    , tcpRoles(tcpRoles)
    , hbaLines(hbaLines)
{
}

PostgresServer::~PostgresServer()
{
    // This must come before the members go: the temporary folder deletes itself with the cluster
    // inside it, and a server still running would lose its files.
    stop();
}

// A subfolder, because initdb and pg_basebackup want a missing or empty directory, while the
// folder around it also holds the socket, the log and the certificates.
QString PostgresServer::dataFolder() const
{
    return folder.filePath(QStringLiteral("data"));
}

QString PostgresServer::socketFolder() const
{
    return folder.path();
}

QString PostgresServer::logFile() const
{
    return folder.filePath(QStringLiteral("server.log"));
}

// Reads the log from its start on each call, so the count covers the sessions before it too; -1
// when the log cannot be opened, which is not the same as 0.
int PostgresServer::statementsLogged(const QString &statement) const
{
    QFile log(logFile());
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    // Matches simple statements ("statement: ") and prepared ones ("execute name: "). The
    // statement is escaped, so its brackets and stars are plain text, and tied to the end of the
    // line, so "SELECT 1" does not count "SELECT 10".
    const QRegularExpression sent(
        QStringLiteral("LOG:  (statement|execute [^:]*): ")
        + (statement.isEmpty() ? QString() : QRegularExpression::escape(statement) + '$'));
    int count = 0;
    while (!log.atEnd()) {
        // The line is matched alone and without its outer blanks, so a statement to be counted
        // must fit on one line and not end in a space.
        if (sent.match(QString::fromUtf8(log.readLine()).trimmed()).hasMatch())
            ++count;
    }
    return count;
}

QString PostgresServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(userName());
    url.setPath(QLatin1Char('/') + databaseName());
    // The socket folder is a path, so it goes in the host parameter: libpq takes a host that
    // starts with a slash as a socket directory. The port is still needed, since it is part of the
    // socket's file name.
    url.setQuery(QStringLiteral("host=%1&port=%2").arg(socketFolder()).arg(port()));
    return url.toString();
}

QString PostgresServer::tcpUrl(const QString &role, const QString &parameters) const
{
    return QStringLiteral("postgresql://%1@localhost:%2/%3%4")
        .arg(role)
        .arg(port())
        .arg(databaseName(), parameters.isEmpty() ? QString() : QLatin1Char('?') + parameters);
}

// The name is the one makeCertificates() gives the authority called "ca"; change both together.
// The file exists only after a start with TLS.
QString PostgresServer::caFile() const
{
    return folder.filePath(QStringLiteral("ca.crt"));
}

QString PostgresServer::otherCaFile() const
{
    return folder.filePath(QStringLiteral("other-ca.crt"));
}

// Goes through the storage class itself rather than a script of its own, so the tables are those
// the class makes. errorText is written without a check and must not be null; the report is
// dropped.
bool PostgresServer::prepareSchema(QString *errorText) const
{
    LocalStoragePostgres store;
    QString report;
    if (store.initialise(url(), report))
        return true;
    *errorText = store.errorText();
    return false;
}

QByteArray PostgresServer::dump() const
{
    QProcess process;
    // Started directly and not through run(), which mixes error messages into the output; here
    // only standard output is wanted.
    process.start(QDir(binFolder).filePath(QStringLiteral("pg_dump")),
                  { QStringLiteral("--host=") + socketFolder(), QStringLiteral("--port=%1").arg(port()),
                    QStringLiteral("--username=") + userName(), databaseName() });
    process.waitForFinished(60000);
    // Each dump has a random key of its own on these lines.
    QByteArrayList lines = process.readAllStandardOutput().split('\n');
    // Left in, the lines with the key would make two dumps of the same content differ, and dumps
    // could not be compared byte by byte.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray &line) {
                                   return line.startsWith("\\restrict") || line.startsWith("\\unrestrict");
                               }),
                lines.end());
    return lines.join('\n');
}

// Qt keeps connections by name, and adding a name in use replaces the connection that had it, so
// sessions open at the same time need different names.
QSqlDatabase PostgresServer::session(const QString &connectionName, const QString &database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(socketFolder());
    db.setPort(port());
    db.setUserName(userName());
    db.setDatabaseName(database.isEmpty() ? databaseName() : database);
    // Keeps notices, such as those of CREATE TABLE IF NOT EXISTS, from being sent to the client;
    // warnings and errors still come.
    db.setConnectOptions(QStringLiteral("options='-c client_min_messages=warning'"));
    db.open();
    return db;
}

// Stops at the first statement that fails and then returns no rows, with the statement and the
// server's message in errorText. On success errorText is emptied, so an older message does not
// stay in it.
QVariantList PostgresServer::query(const QStringList &statements, QString *errorText, const QString &database) const
{
    QVariantList column;
    const QString name = QStringLiteral("postgres-server-query");
    {
        // The inner block ends the lives of db and query before removeDatabase() below, which
        // otherwise warns that the connection is still in use.
        QSqlDatabase db = session(name, database);
        QString error;
        if (db.isOpen()) {
            QSqlQuery query(db);
            // One query object runs them all, and each exec() drops the result before it, so only
            // the last statement's rows are left to read.
            for (const QString &statement : statements) {
                if (!query.exec(statement)) {
                    error = statement + QStringLiteral(": ") + query.lastError().text();
                    break;
                }
            }
            // next() is false at once for a statement without rows, which leaves the list empty.
            while (error.isEmpty() && query.next())
                column << query.value(0);
        } else {
            error = db.lastError().text();
        }
        if (errorText)
            *errorText = error;
    }
    QSqlDatabase::removeDatabase(name);
    return column;
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QString *errorText) const
{
    QProcess process;
    // The programs explain their failures on standard error; merged, those words end up in
    // errorText.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The relative names makeCertificates() gives openssl land in this folder, and the postgres
    // user may not be able to enter the caller's directory.
    process.setWorkingDirectory(folder.path());
    // Plain names are server programs from binFolder, so prepareFolder() must have run first;
    // openssl comes with its full path.
    const QString path = QDir::isAbsolutePath(program) ? program : QDir(binFolder).filePath(program);
    // As root each program runs as postgres, and so the files it makes belong to the user the
    // server runs as. The "--" keeps runuser from reading the program's own options.
    if (asRoot())
        process.start(QStringLiteral("runuser"), QStringList{ QStringLiteral("-u"), QStringLiteral("postgres"),
                                                              QStringLiteral("--"), path }
                                                     + arguments);
    else
        process.start(path, arguments);
    // Success needs all three: ended within 60 seconds, not by a crash, and with code 0. A program
    // that could not be started fails at the first.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (errorText)
        *errorText = QStringLiteral("%1 failed: %2 %3")
                         .arg(program, process.errorString(), QString::fromLocal8Bit(process.readAll()));
    return false;
}

// The first step of both start() and startStandby(): it sets binFolder, which everything going
// through run() by a plain name relies on.
bool PostgresServer::prepareFolder(QString *errorText)
{
    binFolder = findBinFolder();
    if (binFolder.isEmpty()) {
        *errorText = QStringLiteral("No PostgreSQL server programs under /usr/lib/postgresql");
        return false;
    }
    if (!folder.isValid()) {
        *errorText = QStringLiteral("No temporary folder: %1").arg(folder.errorString());
        return false;
    }
    // The temporary folder is open to its owner alone, here root, so it is handed to postgres
    // before any program has to write in it.
    if (asRoot()) {
        const passwd *user = getpwnam("postgres");
        if (!user || ::chown(QFile::encodeName(folder.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            *errorText = QStringLiteral("No postgres system user to run the server as");
            return false;
        }
    }
    return true;
}

// Each step needs the one before, and the first failure ends the chain. initdb makes the files
// configureNetwork() writes to, the server reads them as it starts, and createdb needs it running.
// The C locale makes sorting independent of the machine's settings.
bool PostgresServer::start(QString *errorText)
{
    return prepareFolder(errorText)
        && run(QStringLiteral("initdb"),
               { QStringLiteral("--pgdata=") + dataFolder(), QStringLiteral("--username=") + userName(),
                 QStringLiteral("--auth=trust"), QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C") },
               errorText)
        && configureNetwork(errorText) && restart(errorText)
        && run(QStringLiteral("createdb"),
               { QStringLiteral("--host=") + socketFolder(), QStringLiteral("--port=%1").arg(port()),
                 QStringLiteral("--username=") + userName(), databaseName() },
               errorText);
}

// Leaves the port and the access rules as they are, so URLs handed out before a stop() still hold
// after it.
bool PostgresServer::restart(QString *errorText)
{
    // Without a network the socket in the test's folder is the only way in; with one, both loopbacks,
    // since localhost names ::1 first on Debian. No fsync: a test's cluster need not survive a power cut.
    const QString serverOptions = QStringLiteral("-k %1 -p %2 -F -c listen_addresses=%3")
                                      .arg(socketFolder())
                                      .arg(port())
                                      .arg(network == Network::SocketOnly ? QStringLiteral("''")
                                                                          : QStringLiteral("'127.0.0.1,::1'"));
    // pg_ctl passes the options through a shell, which takes off the quotes: '' arrives as an
    // empty listen_addresses. With --wait it returns once the server is up, so a test can connect
    // right away. The result is kept in running, which stop() goes by.
    running = run(QStringLiteral("pg_ctl"),
                  { QStringLiteral("--pgdata=") + dataFolder(), QStringLiteral("--log=") + logFile(),
                    QStringLiteral("--wait"), QStringLiteral("--options=") + serverOptions, QStringLiteral("start") },
                  errorText);
    return running;
}

// Needs primary running. There is no initdb or createdb, as the copy brings the cluster and its
// database along. Both may have the same port when neither uses TCP, since each socket lies in its
// own folder. The settings added to the copied postgresql.conf come after the primary's, and the
// last one of a name counts.
bool PostgresServer::startStandby(const PostgresServer &primary, QString *errorText)
{
    return prepareFolder(errorText)
        && run(QStringLiteral("pg_basebackup"),
               { QStringLiteral("--host=") + primary.socketFolder(), QStringLiteral("--port=%1").arg(primary.port()),
                 QStringLiteral("--username=") + userName(), QStringLiteral("--pgdata=") + dataFolder(),
                 QStringLiteral("--write-recovery-conf"), QStringLiteral("--wal-method=stream"),
                 QStringLiteral("--checkpoint=fast") },
               errorText)
        && appendTo(QDir(dataFolder()).filePath(QStringLiteral("postgresql.conf")), "log_connections = on\n")
        && configureNetwork(errorText) && restart(errorText);
}

bool PostgresServer::promote(QString *errorText)
{
    return run(QStringLiteral("pg_ctl"),
               { QStringLiteral("--pgdata=") + dataFolder(), QStringLiteral("--wait"), QStringLiteral("promote") },
               errorText);
}

int PostgresServer::connectionsOf(const QString &role) const
{
    QFile log(logFile());
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    // The space after the role ends the name, so "app" does not count connections of "app2". The
    // server writes these lines only with log_connections on, which startStandby() sets.
    const QByteArray authorised = QStringLiteral("connection authorized: user=%1 ").arg(role).toUtf8();
    int count = 0;
    while (!log.atEnd()) {
        if (log.readLine().contains(authorised))
            ++count;
    }
    return count;
}

void PostgresServer::stop()
{
    // Makes a second call harmless, such as the destructor's after a test has stopped the server
    // itself.
    if (!running)
        return;
    // Fast mode cuts off sessions still open, where the smart mode would wait for them to leave.
    run(QStringLiteral("pg_ctl"),
        { QStringLiteral("--pgdata=") + dataFolder(), QStringLiteral("--mode=fast"), QStringLiteral("--wait"),
          QStringLiteral("stop") },
        nullptr);
    running = false;
}

bool PostgresServer::makeCertificates(QString *errorText) const
{
    const QString openssl = QStringLiteral("/usr/bin/openssl");
    // -nodes leaves the key without a passphrase, as nobody is there to type one when the server
    // starts.
    const auto newKey = [](const QString &name) {
        return QStringList { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                             QStringLiteral("-keyout"), name + QStringLiteral(".key") };
    };
    // An authority is a self-signed certificate: name.key and name.crt, valid for two days, made
    // in the folder run() works in.
    const auto authority = [&](const QString &name, const QString &subject) {
        return run(openssl,
                   QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + newKey(name)
                       + QStringList { QStringLiteral("-out"), name + QStringLiteral(".crt"), QStringLiteral("-days"),
                                       QStringLiteral("2"), QStringLiteral("-subj"), subject },
                   errorText);
    };
    // The order matters: the server's request is signed with the "ca" key, so that authority comes
    // first. The extension file lists localhost and both loopback addresses, so a client that
    // checks the host name accepts any of them.
    const bool made = appendTo(folder.filePath(QStringLiteral("san.ext")),
                               "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\n", QIODevice::Truncate)
        && authority(QStringLiteral("ca"), QStringLiteral("/CN=Zeltra test authority"))
        && authority(QStringLiteral("other-ca"), QStringLiteral("/CN=Another authority"))
        && run(openssl,
               QStringList { QStringLiteral("req") } + newKey(QStringLiteral("server"))
                   + QStringList { QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=localhost") },
               errorText)
        && run(openssl,
               { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                 QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                 QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-extfile"), QStringLiteral("san.ext"), QStringLiteral("-out"),
                 QStringLiteral("server.crt") },
               errorText);
    // The server takes no key that others may read.
    return made && QFile::setPermissions(folder.filePath(QStringLiteral("server.key")),
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool PostgresServer::configureNetwork(QString *errorText)
{
    // Keeps the default port, which only names the socket file here, and the access rules already
    // in the data folder.
    if (network == Network::SocketOnly)
        return true;
    serverPort = freeLoopbackPort();
    const bool tls = network == Network::TcpWithTls;
    // The file is replaced as a whole, so the socket must be let in again, or the owner's own
    // connections would fail.
    QByteArray hba = "local all all trust\n";
    for (const QString &role : qAsConst(tcpRoles)) {
        for (const char *loopback : { "127.0.0.1/32", "::1/128" })
            hba += QStringLiteral("%1 all %2 %3 trust\n")
                       .arg(tls ? QStringLiteral("hostssl") : QStringLiteral("host"), role, QLatin1String(loopback))
                       .toUtf8();
    }
    // The server obeys the first line that matches a connection, so these cannot take back what
    // the lines above allow.
    for (const QString &line : qAsConst(hbaLines))
        hba += line.toUtf8() + '\n';
    // Empty without TLS; appending nothing below then succeeds and changes nothing.
    const QByteArray conf = tls ? QStringLiteral("ssl = on\nssl_cert_file = '%1'\nssl_key_file = '%2'\n")
                                      .arg(folder.filePath(QStringLiteral("server.crt")),
                                           folder.filePath(QStringLiteral("server.key")))
                                      .toUtf8()
                                : QByteArray();
    if (serverPort == 0 || (tls && !makeCertificates(errorText))
        || !appendTo(QDir(dataFolder()).filePath(QStringLiteral("pg_hba.conf")), hba, QIODevice::Truncate)
        || !appendTo(QDir(dataFolder()).filePath(QStringLiteral("postgresql.conf")), conf)) {
        // When openssl failed, run() has already said why, and that text is kept. The check relies
        // on errorText being empty on entry.
        if (errorText->isEmpty())
            *errorText = QStringLiteral("Unable to configure the server's network in %1").arg(dataFolder());
        return false;
    }
    return true;
}
