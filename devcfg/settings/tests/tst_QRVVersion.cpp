/*
 * Checks the dotted version text, first for versions given in data rows and then for this build.
 * The last test compares with a fixed text, so it has to be edited whenever the build's version
 * changes.
 */
#include "QRVVersion.h"

#include <QtTest>

class TestQRVVersion : public QObject {
    Q_OBJECT

private slots:
    void formatsVersions_data();
    void formatsVersions();
    void thisReleaseIs142();
};

void TestQRVVersion::formatsVersions_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("text");
    QTest::newRow("this release") << 1 << 4 << 2 << 0 << "1.4.2.0";
    QTest::newRow("no leading zeros") << 2 << 10 << 0 << 15 << "2.10.0.15";
    // 65535 is the most a quint16 holds; 65536 would become 0 in the casts of formatsVersions.
    QTest::newRow("largest") << 65535 << 65535 << 65535 << 65535 << "65535.65535.65535.65535";
}

void TestQRVVersion::formatsVersions() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, release);
    QFETCH(int, build);
    QFETCH(QString, text);
    const devcfg::FileVersion version{quint16(major), quint16(minor), quint16(release),
                                      quint16(build)};
    QCOMPARE(devcfg::VersionText(version), text);
}

void TestQRVVersion::thisReleaseIs142() {
    QCOMPARE(devcfg::GetVersionText(), QString("1.4.2.0"));
}

// Only strings are tested, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestQRVVersion)
#include "tst_QRVVersion.moc"
