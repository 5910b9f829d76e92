// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cataloguelocator.h"
#include "common/logcategories.h"
#include "common/outputfile.h"
#include "common/translation.h"
#include "control/mainwindowcontroller.h"
#include "preferences/databasechoice.h"
#include "preferences/settings.h"
#include "serial/serialporthandler.h"
#include "serial/serialportqueue.h"
#include "storage/localstoragerelay.h"
#include "storage/localstoragesqlite.h"
#include "ui/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QSharedPointer>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace
{

struct Options {
    QString port;
    bool connect = false;
    QString screenshot;
    QString catalogue;
};

// Qt's own options, which QApplication takes out of the arguments later; accepted here so that
// a session manager's "-session ID" or a "-style NAME" is no error.
const char *const qtOptionsWithValue[]
    = { "platform",        "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
        "display",         "geometry",           "style",         "stylesheet" };
const char *const qtOptionsWithoutValue[] = { "reverse", "widgetcount" };

void addQtOptions(QCommandLineParser &parser)
{
    for (const char *name : qtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : qtOptionsWithoutValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString catalogueText(const QString &explicitFile)
{
    const QString file = CatalogueLocator::locate(explicitFile);
    if (!file.isEmpty())
        return QCoreApplication::translate("main", "Device catalogue: %1").arg(file);
    return QCoreApplication::translate("main", "Device catalogue: none found; looked for\n  %1")
        .arg(CatalogueLocator::searchedPlaces().join(QStringLiteral("\n  ")));
}

// A platform or display named on the command line is Qt's to check.
bool displayNamed(const QCommandLineParser &parser)
{
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return parser.isSet(QStringLiteral("platform")) || parser.isSet(QStringLiteral("display"));
}

// The program's own options, as the help lists them.
QList<QCommandLineOption> programOptions()
{
    return {
        QCommandLineOption({ QStringLiteral("h"), QStringLiteral("help") },
                           QCoreApplication::translate("main", "Show this help and exit.")),
        QCommandLineOption({ QStringLiteral("v"), QStringLiteral("version") },
                           QCoreApplication::translate("main", "Show the version and exit.")),
        QCommandLineOption(QStringLiteral("catalogue"),
                           QCoreApplication::translate("main", "Read the device catalogue from FILE."),
                           QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("port"),
                           QCoreApplication::translate("main", "List the serial port PATH and select it."),
                           QStringLiteral("PATH")),
        QCommandLineOption(QStringLiteral("connect"),
                           QCoreApplication::translate("main", "Connect once the window is shown.")),
        QCommandLineOption(
            QStringLiteral("verbose"),
            QCoreApplication::translate("main", "Write the debug lines of every part to stderr.")),
        QCommandLineOption(
            QStringLiteral("screenshot"),
            QCoreApplication::translate("main",
                                        "Save an image of the window to FILE once the first live "
                                        "values are shown, then quit."),
            QStringLiteral("FILE")),
    };
}

// The help, or a wrong option or argument with the help: the exit code.
int showUsage(QCommandLineParser &parser, bool parsed)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("main",
                                    "Configuration and data tool for Zeltra air-quality transmitters.")
        + QStringLiteral("\n\n") + catalogueText(parser.value(QStringLiteral("catalogue"))));
    if (parsed && parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    const QString error = parsed ? QCoreApplication::translate("main", "Unexpected argument '%1'.")
                                       .arg(parser.positionalArguments().constFirst())
                                 : parser.errorText();
    std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(QCoreApplication::applicationName()), qPrintable(error),
                 qPrintable(parser.helpText()));
    return 2;
}

// Parsed before any GUI application object exists, so that --help, --version and a wrong option
// need no display. Returns the exit code when the program must end at once.
std::optional<int> parseOptions(int &argc, char *argv[], Options &options)
{
    // The texts and the parser's usage need an application object; this one needs no display.
    QCoreApplication core(argc, argv);
    Translation::install(&core);
    const QStringList arguments = QCoreApplication::arguments();

    QCommandLineParser parser;
    // Qt's own options are written with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(programOptions());
    addQtOptions(parser);

    const bool parsed = parser.parse(arguments);
    if (parsed && parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parsed || parser.isSet(QStringLiteral("help")) || !parser.positionalArguments().isEmpty())
        return showUsage(parser, parsed);
    // Without one QApplication aborts, leaving a core dump and a message about plugins.
    if (!displayNamed(parser)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(QCoreApplication::translate(
                         "main",
                         "There is no display to show the window on: DISPLAY and WAYLAND_DISPLAY "
                         "are not set. Start it in a desktop session, or use zelto-cli on the "
                         "command line.")));
        return 1;
    }
    if (parser.isSet(QStringLiteral("verbose")))
        LogCategories::showAll();
    options = { parser.value(QStringLiteral("port")), parser.isSet(QStringLiteral("connect")),
                parser.value(QStringLiteral("screenshot")), parser.value(QStringLiteral("catalogue")) };
    return std::nullopt;
}

bool saveScreenshot(const QPixmap &image, const QString &fileName)
{
    OutputFile file(fileName);
    const QByteArray format = QFileInfo(fileName).suffix().toLatin1();
    return file.open() && image.save(file.device(), format.isEmpty() ? "PNG" : format.constData())
        && file.commit();
}

// One image after the first poll has reached the window; the exit code tells whether it was saved.
void saveScreenshotAfterFirstPoll(SerialPortHandler &handler, MainWindow &window, const QString &fileName)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&handler, &SerialPortHandler::measurementsRead, &window, [=, &window] {
        QObject::disconnect(*connection);
        // Let the window paint the values first.
        QTimer::singleShot(500, &window, [=, &window] {
            QApplication::exit(saveScreenshot(window.grab(), fileName) ? 0 : 1);
        });
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Fixed, not taken from the executable's name: it names the data folder.
    QCoreApplication::setApplicationName(QStringLiteral("zelto-tool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELTO_VERSION));
    // Past a file-size limit a write then fails with its reason instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    Options options;
    if (const std::optional<int> exitCode = parseOptions(argc, argv, options))
        return *exitCode;

    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    Translation::install(&application);
    QApplication::setApplicationDisplayName(QStringLiteral("Zelto Tool"));
    QApplication::setDesktopFileName(QStringLiteral(ZELTO_APPLICATION_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));

    Settings settings;
    QSharedPointer<SerialPortQueue> queue(new SerialPortQueue(nullptr));
    SerialPortHandler handler(queue, nullptr);
    // A server is reached through the local file, which keeps the polls while the server is out of reach.
    const QString server = DatabaseChoice::serverUrl(settings);
    std::unique_ptr<LocalStorageRelay> relay
        = server.isEmpty() ? nullptr : std::make_unique<LocalStorageRelay>(server);
    std::unique_ptr<LocalStorageSqlite> file = relay ? nullptr : std::make_unique<LocalStorageSqlite>();
    LocalStorage *storage = relay ? static_cast<LocalStorage *>(relay.get()) : file.get();
    MainWindow window;
    window.setPreferences(&settings);
    MainWindowController controller(&window, &handler, &settings, storage);
    controller.setCatalogueFile(options.catalogue);

    if (!controller.initialize())
        return 1;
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
