// The device's link: where it goes by default and what it may replace.
#include "DeviceLink.h"
#include "Options.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the path built from a runtime folder, a host and a port, then places links in temporary
// folders. A regular file in the way has to survive with its content, while a symbolic link gives
// way and can be removed again. The links point at /dev/null and /dev/zero, so no bridge has to
// run.
class LinkTest : public QObject {
    Q_OBJECT
private slots:
    void defaultPathStaysInFolder_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("address") << "192.168.0.7";
        QTest::newRow("IPv6") << "fe80::1%eth0";
        QTest::newRow("climbing out") << "../../home/someone/.profile";
        QTest::newRow("absolute") << "/etc/passwd";
    }
    void defaultPathStaysInFolder() {
        QFETCH(QString, host);
        const QString path = ttybridge::defaultLinkPath(QStringLiteral("/run/user/1000"), host, 80);
        QVERIFY(path.startsWith(QLatin1String("/run/user/1000/ttybridge/")));
        // Four slashes lead up to the file name and the fifth comes right before it, so a slash
        // left in from the host, as in "../../home", would raise the count.
        QCOMPARE(path.count(QLatin1Char('/')), 5);
        QVERIFY(path.endsWith(QLatin1String("-80")));
    }

    void regularFileIsNotReplaced() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("notes"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me\n");
        file.close();
        QString error;
        QVERIFY(!ttybridge::placeLink(path, QStringLiteral("/dev/null"), false, &error));
        QVERIFY2(error.contains(path) && error.contains(QLatin1String("--link")),
                 qPrintable(error));
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me\n"));
    }

    void oldLinkIsReplaced() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("tty"));
        // The old target differs from the new one; otherwise a link left untouched would pass as
        // replaced.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        QString error;
        QVERIFY2(ttybridge::placeLink(path, QStringLiteral("/dev/null"), false, &error),
                 qPrintable(error));
        QCOMPARE(QFile::symLinkTarget(path), QStringLiteral("/dev/null"));
        ttybridge::removeLink(path, QStringLiteral("/dev/null"));
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
    }
};

QTEST_GUILESS_MAIN(LinkTest)
#include "tst_link.moc"
