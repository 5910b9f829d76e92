// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cataloguelocator.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each case lays catalogues into a working folder, a per-user data folder and two system data
// folders, and names the one that must be used.
class TestCatalogueLocator : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void locate_data();
    void locate();
    void searchedPlacesListsEveryFolder();

private:
    // Gives the full path for one of the short names used in the data rows, so the rows can speak
    // of "user" or "system1" without knowing the random folder of the run.
    QString place(const QString &name) const;

    // Replaced in init(), which Qt Test runs before each data row, so no catalogue from one row
    // can be found by the next.
    std::unique_ptr<QTemporaryDir> root;
    QString previousFolder;
};

QString TestCatalogueLocator::place(const QString &name) const
{
    if (name == QLatin1String("work"))
        return root->filePath(QStringLiteral("work/settings.xml"));
    if (name == QLatin1String("explicit"))
        return root->filePath(QStringLiteral("mine.xml"));
    // The data folders share one layout below their own name: "user" gives
    // <root>/user/zelto-tool/settings.xml, while the working folder holds its file directly.
    return root->filePath(name + QStringLiteral("/zelto-tool/settings.xml"));
}

void TestCatalogueLocator::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("work")));
    // Must be read before setCurrent(), since cleanup() has to return to the folder the process
    // started in.
    previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root->filePath(QStringLiteral("work"))));
    // These variables point the per-user and system data folders into root, so catalogues
    // installed on the machine can't affect the result. The list in XDG_DATA_DIRS is separated by
    // colons and its order counts: system1 is preferred to system2.
    qputenv("XDG_DATA_HOME", root->filePath(QStringLiteral("user")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS",
            (root->filePath(QStringLiteral("system1")) + ':' + root->filePath(QStringLiteral("system2")))
                .toLocal8Bit());
}

void TestCatalogueLocator::cleanup()
{
    // Leaves the working folder before the next init() replaces root, which deletes the old folder
    // tree.
    QDir::setCurrent(previousFolder);
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

void TestCatalogueLocator::locate_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("explicitName");
    QTest::addColumn<QString>("expected");
    // What the working folder's settings.xml holds, when it is present.
    QTest::addColumn<QByteArray>("workingFolderFile");
    QTest::addColumn<bool>("passedOver");
    const QStringList all { QStringLiteral("work"), QStringLiteral("user"), QStringLiteral("system1"),
                            QStringLiteral("system2") };
    const QByteArray catalogue = "<ZeltraConfig/>";
    QTest::newRow("working folder first") << all << QString() << "work" << catalogue << false;
    // mid(1) drops "work" from the list, and each following row drops one more name from the
    // front, so the best place still present is the one expected.
    QTest::newRow("then the user's data folder")
        << QStringList(all.mid(1)) << QString() << "user" << catalogue << false;
    QTest::newRow("then the first system folder")
        << QStringList(all.mid(2)) << QString() << "system1" << catalogue << false;
    QTest::newRow("then the next one")
        << QStringList(all.mid(3)) << QString() << "system2" << catalogue << false;
    QTest::newRow("nowhere") << QStringList() << QString() << QString() << catalogue << false;
    QTest::newRow("explicit file wins") << all << "explicit"
                                        << "explicit" << catalogue << false;
    // Nothing is on disk here, yet the explicit path is expected back: a missing explicit file
    // doesn't make the search fall back to other places.
    QTest::newRow("explicit file, even missing") << QStringList() << "explicit"
                                                 << "explicit" << catalogue << false;
    QTest::newRow("another program's settings.xml is passed over")
        << all << QString() << "user" << QByteArray("<?xml version=\"1.0\"?>\n<settings theme=\"dark\"/>\n")
        << true;
    // The user and system1 folders hold nothing in this row, so after passing over the working
    // folder's file the search must also step across two empty places.
    QTest::newRow("and the system's used after it")
        << QStringList { "work", "system2" } << QString() << "system2"
        << QByteArray("<Settings><a/></Settings>") << true;
    QTest::newRow("another program's file, named explicitly, is not")
        << all << "explicit"
        << "explicit" << QByteArray("<settings/>") << false;
    // The loader refuses these with their reasons: they are not another program's.
    QTest::newRow("a broken catalogue is kept")
        << all << QString() << "work" << QByteArray("<zeltraconfig><Devices><Device name=") << false;
    QTest::newRow("a file that is no XML is kept")
        << all << QString() << "work" << QByteArray("site=Hill 7\n") << false;
    QTest::newRow("an empty file is kept") << all << QString() << "work" << QByteArray() << false;
}

void TestCatalogueLocator::locate()
{
    QFETCH(QStringList, present);
    QFETCH(QString, explicitName);
    QFETCH(QString, expected);
    QFETCH(QByteArray, workingFolderFile);
    QFETCH(bool, passedOver);
    for (const QString &name : present) {
        QVERIFY(QDir().mkpath(QFileInfo(place(name)).path()));
        // Only the working folder's content varies; a file in another place is a valid catalogue,
        // so a row that passes over "work" has something good to find.
        QVERIFY(TestFiles::writeFile(
            place(name), name == QLatin1String("work") ? workingFolderFile : QByteArray("<ZeltraConfig/>")));
    }
    if (passedOver) {
        const QString work = QFileInfo(place(QStringLiteral("work"))).absoluteFilePath();
        // Has to be registered before locate() is called, and the case fails if the warning never
        // comes. The path is escaped because its dots would otherwise match any character, and
        // [Ss] covers the root elements of both rows that expect the warning.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Passing over " + QRegularExpression::escape(work)
                                                + ": it is not a device catalogue \\(its root "
                                                  "element is [Ss]ettings\\)\\.$"));
    }
    // Given relative to the working folder, so from <root>/work it means <root>/mine.xml. The
    // comparison below wants the absolute form without "..".
    const QString explicitFile = explicitName.isEmpty() ? QString() : QStringLiteral("../mine.xml");
    QCOMPARE(CatalogueLocator::locate(explicitFile),
             expected.isEmpty() ? QString() : QFileInfo(place(expected)).absoluteFilePath());
}

void TestCatalogueLocator::searchedPlacesListsEveryFolder()
{
    const QStringList places = CatalogueLocator::searchedPlaces();
    // The working folder must come first in the list, as it does in the search. value(0) gives an
    // empty string for an empty list, so that case fails the comparison instead of stopping the
    // program.
    QCOMPARE(places.value(0), QFileInfo(place(QStringLiteral("work"))).absoluteFilePath());
    QVERIFY2(places.contains(place(QStringLiteral("user"))), qPrintable(places.join('\n')));
    QVERIFY(places.contains(place(QStringLiteral("system2"))));
}

QTEST_GUILESS_MAIN(TestCatalogueLocator)
#include "tst_cataloguelocator.moc"
