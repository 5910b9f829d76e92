// Stores minute polls into the measurement database at the path given, as the tool does while polling,
// and prints the number of each poll once its transaction has committed; runs until it is killed.

#include "storage/localstoragesqlite.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    LocalStorageSqlite storage;
    unsigned deviceId = 0;
    if (!storage.open(app.arguments().at(1)) || !storage.addDevice({ "1.0", "A", "KILL1", "Z200" }, deviceId))
        return 1;
    QTextStream out(stdout);
    const QDateTime start(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC);
    for (int poll = 0;; ++poll) {
        QVector<MeasurementReading> readings;
        for (int i = 0; i < 8; ++i)
            readings.append({ QStringLiteral("v%1").arg(i), true, poll * 10.0 + i });
        if (!storage.addPoll(deviceId, { MeasurementState::Ready, start.addSecs(60 * poll) }, readings))
            return 1;
        out << poll << '\n';
        out.flush();
    }
}
