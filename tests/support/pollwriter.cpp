// SPDX-License-Identifier: GPL-3.0-or-later
// Stores minute polls into the measurement database at the path given, as the tool does while polling,
// and prints the number of each poll once its transaction has committed. With only the path it runs until
// it is killed; given a count, a device serial and a file to wait for, it makes that file's name with
// ".ready-" and its process id added, waits until the file exists (so that several writers open the
// database at the same moment), stores the count and exits.

#include "storage/localstoragesqlite.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTextStream>

namespace
{

// Woken by the folder's changes, so that every writer starts as the file comes.
void waitFor(const QString &path)
{
    const QFileSystemWatcher watcher({ QFileInfo(path).absolutePath() });
    QEventLoop gate;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &gate, [&] {
        if (QFile::exists(path))
            gate.quit();
    });
    if (!QFile::exists(path))
        gate.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 && arguments.size() != 5)
        return 2;
    const bool counted = arguments.size() == 5;
    const int count = counted ? arguments.at(2).toInt() : -1;
    const QString serial = counted ? arguments.at(3) : QStringLiteral("KILL1");
    if (counted
        && !QFile(arguments.at(4) + QStringLiteral(".ready-%1").arg(QCoreApplication::applicationPid()))
                .open(QIODevice::WriteOnly))
        return 1;
    if (counted)
        waitFor(arguments.at(4));
    LocalStorageSqlite storage;
    qint64 deviceId = 0;
    if (!storage.open(arguments.at(1)) || !storage.addDevice({ "1.0", "A", serial, "Z200" }, deviceId))
        return 1;
    QTextStream out(stdout);
    const QDateTime start(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC);
    for (int poll = 0; poll != count; ++poll) {
        QVector<MeasurementReading> readings;
        for (int i = 0; i < 8; ++i)
            readings.append({ QStringLiteral("v%1").arg(i), true, poll * 10.0 + i });
        if (!storage.addPoll(deviceId, { MeasurementState::Ready, start.addSecs(60 * poll) }, readings))
            return 1;
        out << poll << '\n';
        out.flush();
    }
    return 0;
}
