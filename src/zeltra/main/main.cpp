#include "control/mainwindowcontroller.h"
#include "serial/serialporthandler.h"
#include "serial/serialportqueue.h"
#include "storage/localstoragesqlite.h"
#include "ui/mainwindow.h"
#include "preferences/settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QSharedPointer>
#include <QTimer>

#include <memory>

namespace
{

struct Options {
    QString port;
    bool connect = false;
    QString screenshot;
};

Options parseOptions(const QApplication &application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QApplication::translate("main",
                                                             "Configuration and data tool for Zeltra "
                                                             "air-quality transmitters."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QApplication::translate("main", "List the serial port PATH and select it."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QApplication::translate("main", "Connect once the window is shown."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QApplication::translate("main",
                                "Save an image of the window to FILE once the first live values are "
                                "shown, then quit."),
        QStringLiteral("FILE"));
    parser.addOptions({ port, connect, screenshot });
    parser.process(application);
    return { parser.value(port), parser.isSet(connect), parser.value(screenshot) };
}

// One image after the first poll has reached the window; the exit code tells whether it was saved.
void saveScreenshotAfterFirstPoll(SerialPortHandler &handler, MainWindow &window, const QString &fileName)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&handler, &SerialPortHandler::measurementsRead, &window, [=, &window] {
        QObject::disconnect(*connection);
        // Let the window paint the values first.
        QTimer::singleShot(500, &window,
                           [=, &window] { QApplication::exit(window.grab().save(fileName) ? 0 : 1); });
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZELTO_VERSION));
    const Options options = parseOptions(application);

    Settings settings;
    QSharedPointer<SerialPortQueue> queue(new SerialPortQueue(nullptr));
    SerialPortHandler handler(queue, nullptr);
    LocalStorageSqlite storage;
    MainWindow window;
    MainWindowController controller(&window, &handler, &settings, &storage);

    if (!controller.initialize())
        return 0;
    if (!options.port.isEmpty())
        window.selectPort(options.port);
    if (!options.screenshot.isEmpty())
        saveScreenshotAfterFirstPoll(handler, window, options.screenshot);
    window.show();
    if (options.connect)
        QTimer::singleShot(0, window.findChild<QAbstractButton *>(QStringLiteral("connectButton")),
                           &QAbstractButton::click);
    return application.exec();
}
