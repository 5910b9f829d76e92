// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serveraddress.h"

#include <QtTest>

// Addresses as libpq takes them, the host lists included, and the ones it would refuse.
class TestServerAddress : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs acceptedForms once for each row that acceptedForms_data adds, and pairs the two
    // by name, so renaming one slot means renaming the other.
    void acceptedForms_data();
    void acceptedForms();
    void refusedForms_data();
    void refusedForms();
};

// Each row gives an address and what its parts must come out as. The ports column holds one entry
// for all hosts or one per host, so it can be shorter than the hosts column.
void TestServerAddress::acceptedForms_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("shown");
    // The address names no port, and 5432 is expected both in ports() and in the displayed text.
    // The user name is left out of that text.
    QTest::newRow("one host") << "postgresql://lab@db.lab/zeltra" << QStringList { "db.lab" } << QStringList { "5432" }
                              << "db.lab:5432/zeltra";
    // Nothing stands between the @ and the slash, so the host comes from the query alone. A socket
    // folder keeps its slashes, and the port follows it as with a host name.
    QTest::newRow("socket in the query") << "postgresql://lab@/zeltra?host=/run/postgresql&port=5433"
                                         << QStringList { "/run/postgresql" } << QStringList { "5433" }
                                         << "/run/postgresql:5433/zeltra";
    QTest::newRow("hosts with their ports")
        << "postgresql://u@h1:5432,h2:5433/db?target_session_attrs=read-write" << QStringList { "h1", "h2" }
        << QStringList { "5432", "5433" } << "h1:5432,h2:5433/db";
    // A missing port falls back to 5432 and is not taken from the neighbour: h2 gets 5432 although
    // h1 has 6000.
    QTest::newRow("a host without its port") << "postgres://u@h1:6000,h2/db" << QStringList { "h1", "h2" }
                                             << QStringList { "6000", "5432" } << "h1:6000,h2:5432/db";
    // The brackets around ::1 belong to the address syntax, so hosts() drops them. The displayed
    // text needs them again, because in ::1:5001 the port would look like part of the host.
    QTest::newRow("numeric hosts") << "postgresql://u@127.0.0.1:5000,[::1]:5001/db?target_session_attrs=primary"
                                   << QStringList { "127.0.0.1", "::1" } << QStringList { "5000", "5001" }
                                   << "127.0.0.1:5000,[::1]:5001/db";
    QTest::newRow("hosts and ports in the query")
        << "postgresql://u@/db?host=a,b&port=7001,7002&target_session_attrs=any" << QStringList { "a", "b" }
        << QStringList { "7001", "7002" } << "a:7001,b:7002/db";
    // The query's host list stands in for the address's host, as in libpq: not a host given twice.
    QTest::newRow("a host list over the address's host") << "postgresql://u@h1:7000/db?host=a,b"
                                                         << QStringList { "a", "b" } << QStringList { "7000" }
                                                         << "a:7000,b:7000/db";
    // ports() keeps the single 7000 as written, while the displayed text repeats it for a, b and
    // c.
    QTest::newRow("one port for every host in the query") << "postgresql://u@/db?host=a,b,c&port=7000"
                                                          << QStringList { "a", "b", "c" } << QStringList { "7000" }
                                                          << "a:7000,b:7000,c:7000/db";
}

void TestServerAddress::acceptedForms()
{
    QFETCH(QString, location);
    QFETCH(QStringList, hosts);
    QFETCH(QStringList, ports);
    QFETCH(QString, shown);
    const ServerAddress address(location);
    // Checked first, so that a refused address fails with its own message and not with a puzzling
    // difference in the hosts.
    QVERIFY2(address.problem().isEmpty(), qPrintable(address.problem()));
    QCOMPARE(address.hosts(), hosts);
    QCOMPARE(address.ports(), ports);
    QCOMPARE(address.host(), hosts.join(','));
    QCOMPARE(address.displayText(), shown);
    // The port option must come first and carry the whole list in one pair of quotes, as in
    // port='5432,5433' for h1 and h2. The closing quote and space in the prefix make sure that no
    // further port follows.
    QVERIFY2(address.connectOptions("-c x=y").startsWith("port='" + ports.join(',') + "' "),
             qPrintable(address.connectOptions("-c x=y")));
}

// Both reason and named are parts of the message, not the whole of it, so the wording around them
// can change without breaking a row.
void TestServerAddress::refusedForms_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("reason");
    // How the message names the address.
    QTest::addColumn<QString>("named");
    QTest::newRow("a path") << "/home/me/measurements.db" << "Not a server address"
                            << "/home/me/measurements.db";
    QTest::newRow("a port that is no number") << "postgresql://u@h1:54x2/db" << "Not a server address"
                                              << "postgresql://u@h1:54x2/db";
    // The doubled comma stays in the quoted address, so the reader can see the empty host, while
    // the password is cut out.
    QTest::newRow("an empty host in the list") << "postgresql://u:secret@h1,,h2/db" << "Not a server address"
                                               << "postgresql://u@h1,,h2/db";
    // Ports end at 65535. The message must name 70000 alone, not the list it stands in.
    QTest::newRow("a port out of range in the query") << "postgresql://u@/db?host=a,b&port=5432,70000"
                                                      << "Wrong port 70000" << "?host=a,b&port=5432,70000";
    QTest::newRow("a port list that is no number") << "postgresql://u@/db?host=a,b&port=5432,x" << "Wrong port x"
                                                   << "postgresql://u@/db";
    // The query's three hosts replace h1 and h2, but the address's two ports remain. Two is
    // neither one nor three, so no pairing is possible.
    QTest::newRow("more ports than hosts")
        << "postgresql://u@h1:1,h2:2/db?host=a,b,c" << "neither one for all hosts nor the number of hosts (3)"
        << "ports (2) in the server address postgresql://u@h1:1,h2:2/db?host=a,b,c";
    // This address is well formed and refused for its password alone. The message has to mention
    // pgpass.
    QTest::newRow("a password before the hosts") << "postgresql://u:secret@h1:5432,h2:5433/db" << "pgpass"
                                                 << "postgresql://u@h1:5432,h2:5433/db";
    QTest::newRow("a password in the query") << "postgresql://u@h1/db?sslmode=require&password=secret" << "pgpass"
                                             << "postgresql://u@h1/db?sslmode=require";
    // Passwords must also be cut from an address that can't be parsed. Both go here, and a=b, the
    // parameter left over, moves up to follow the question mark.
    QTest::newRow("a password in a broken address") << "postgresql://u:secret@h1:x/db?password=secret&a=b"
                                                    << "Not a server address" << "postgresql://u@h1:x/db?a=b";
    // Hiding the password can't depend on a known scheme. With sslpassword gone the query is
    // empty, and the expected text ends at db.
    QTest::newRow("a password in a mistyped scheme") << "postgresl://u:secret@h1/db?sslpassword=secret"
                                                    << "Not a server address" << "postgresl://u@h1/db";
    QTest::newRow("a password without a scheme") << "//u:secret@h1/db" << "Not a server address" << "//u@h1/db";
    // The address doesn't contain prefer-standby, so the word can reach the message only from the
    // refusal's own text.
    QTest::newRow("an unknown session kind") << "postgresql://u@h1,h2/db?target_session_attrs=writable"
                                             << "prefer-standby" << "postgresql://u@h1,h2/db";
    QTest::newRow("a parameter twice") << "postgresql://u@h/db?sslmode=disable&sslmode=require"
                                       << "sslmode is given twice" << "postgresql://u@h/db?sslmode=disable";
    // %6D is an encoded m, so both names read sslmode once decoded. The values are equal here, and
    // the repetition is refused all the same.
    QTest::newRow("a parameter twice, once encoded")
        << "postgresql://u@h/db?ssl%6Dode=disable&sslmode=disable" << "sslmode is given twice"
        << "postgresql://u@h/db";
    // The comma in a,b makes one list and is no repetition; the second host parameter is. The port
    // between them shows that the two needn't be neighbours.
    QTest::newRow("a host list twice") << "postgresql://u@/db?host=a,b&port=1&host=c" << "host is given twice"
                                       << "?host=a,b&port=1&host=c";
    QTest::newRow("a session kind twice")
        << "postgresql://u@h1,h2/db?target_session_attrs=read-write&connect_timeout=5"
           "&target_session_attrs=any"
        << "target_session_attrs is given twice" << "postgresql://u@h1,h2/db";
    // The reason is the misspelt name itself, so the message must repeat it for the user to find.
    QTest::newRow("an unknown parameter") << "postgresql://u@h1/db?sslmdoe=require" << "sslmdoe"
                                          << "postgresql://u@h1/db?sslmdoe=require";
}

void TestServerAddress::refusedForms()
{
    QFETCH(QString, location);
    QFETCH(QString, reason);
    QFETCH(QString, named);
    // Only problem() is asked for: a refused address is judged by its message, not by its hosts or
    // ports.
    const QString problem = ServerAddress(location).problem();
    QVERIFY2(problem.contains(reason) && problem.contains(named), qPrintable(problem));
    // Runs for all rows, which is why the passwords in the table are spelt secret: one search
    // finds any that leaks into a message. No row may use that word for something else the message
    // quotes.
    QVERIFY2(!problem.contains("secret"), qPrintable(problem));
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
