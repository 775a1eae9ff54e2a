/*
 * Checks that a SecretBox gives back what it sealed, looks after its key file and refuses what it
 * cannot open. All test functions share one temporary directory, and keyPath() gives each its own
 * key file inside it, so a key made or damaged in one does not disturb another. The key first
 * appears when something is sealed, so several tests look at the file before or after that step.
 * openOr() takes no path, so its test redirects the user's configuration directory instead.
 */
#include "SecretBox.h"

#include "CapturedStderr.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::SecretBox;

namespace {

// QVERIFY returns from this helper only: a failed open is recorded, but the calling test runs on.
// The bytes are flushed when file is destroyed at the return.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Owner, group and other bits; the user bits of QFile mirror the owner's.
constexpr QFile::Permissions OwnerGroupOther(0x7077);

} // namespace

class TestSecretBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void roundTrips_data();
    void roundTrips();
    void createsKeyForOwnerOnly();
    void eachSealDiffers();
    void clearValueStandsAsItIs();
    void unopenableValuesAreRefused_data();
    void unopenableValuesAreRefused();
    void openOrFallsBackWithNotice();
    void damagedKeyFileIsNotReplaced();
    void looseKeyPermissionsAreTightened();

private:
    // A key of its own for every test function (its data rows share it).
    QString keyPath() const {
        // While a _data function runs, Qt Test already reports the name of its test function, so a
        // value sealed there is under the key the test itself will use.
        return m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                              "/qrv/secret.key");
    }
    QTemporaryDir m_dir;
};

void TestSecretBox::roundTrips_data() {
    QTest::addColumn<QString>("clear");
    QTest::newRow("password") << "kvxqe";
    QTest::newRow("empty") << "";
    QTest::newRow("chinese") << QString::fromUtf8("密码");
    QTest::newRow("long") << QString(3000, 'p');
}

void TestSecretBox::roundTrips() {
    QFETCH(QString, clear);
    SecretBox box(keyPath());
    const auto sealed = box.seal(clear);
    QVERIFY2(sealed, qPrintable(box.errorString()));
    QVERIFY(SecretBox::isSealed(*sealed));
    // Every string contains the empty string, so the empty row has to be let through here.
    QVERIFY(clear.isEmpty() || !sealed->contains(clear));
    // A second box has nothing in memory from the first, so this passes only if the key was read
    // back from the file.
    QCOMPARE(SecretBox(keyPath()).open(*sealed), std::optional<QString>(clear));
}

void TestSecretBox::createsKeyForOwnerOnly() {
    SecretBox box(keyPath());
    QVERIFY(!QFile::exists(keyPath()));
    QVERIFY(box.seal("x"));
    QCOMPARE(QFileInfo(keyPath()).size(), 32);
    QCOMPARE(QFile::permissions(keyPath()) & OwnerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(QFile::permissions(QFileInfo(keyPath()).path()) & OwnerGroupOther,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSecretBox::eachSealDiffers() {
    SecretBox box(keyPath());
    // Same key and same text: equal results would show in a settings file that two secrets are the
    // same.
    QVERIFY(*box.seal("kvxqe") != *box.seal("kvxqe"));
}

void TestSecretBox::clearValueStandsAsItIs() {
    SecretBox box(keyPath());
    QCOMPARE(box.open("  typed by hand"), std::optional<QString>("  typed by hand"));
    // Opening a clear value needs no key, so it must not create one either.
    QVERIFY(!QFile::exists(keyPath()));
}

void TestSecretBox::unopenableValuesAreRefused_data() {
    QTest::addColumn<QString>("stored");
    SecretBox other(m_dir.filePath("other/qrv/secret.key"));
    const QString sealedElsewhere = *other.seal("kvxqe");
    QString flipped = *SecretBox(keyPath()).seal("kvxqe");
    // Picks a character sure to differ: 'A' becomes 'B', anything else becomes 'A'. The value was
    // sealed under this test's own key, so its refusal comes from the damage and not from a
    // foreign key.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';

    QTest::newRow("another key") << sealedElsewhere;
    QTest::newRow("flipped byte") << flipped;
    QTest::newRow("not base64") << QString(platform::SealedMarker) + "%%%";
    QTest::newRow("too short") << QString(platform::SealedMarker) + "AAAA";
    QTest::newRow("marker only") << QString(platform::SealedMarker);
}

void TestSecretBox::unopenableValuesAreRefused() {
    QFETCH(QString, stored);
    SecretBox box(keyPath());
    QVERIFY(!box.open(stored));
    QVERIFY(!box.errorString().isEmpty());
}

void TestSecretBox::openOrFallsBackWithNotice() {
    // Must come before openOr() and the default SecretBox() below, so that they use a key under
    // the temporary directory and leave the real user's key alone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("home-config")));
    const QString foreign = *SecretBox(m_dir.filePath("other/qrv/secret.key")).seal("hunter2");
    QString result;
    const QByteArray notice = capturedStderr(
        [&] { result = platform::openOr(foreign, "kvxqe", "program.ini [System] Password"); });
    QCOMPARE(result, QString("kvxqe"));
    QVERIFY2(notice.startsWith("program.ini [System] Password: "), notice.constData());
    QCOMPARE(notice.count('\n'), 1);
    QVERIFY(!notice.contains("hunter2"));

    const QString own = *SecretBox().seal("mine");
    QCOMPARE(platform::openOr(own, "kvxqe", "x"), QString("mine"));
}

void TestSecretBox::damagedKeyFileIsNotReplaced() {
    QDir().mkpath(QFileInfo(keyPath()).path());
    writeAll(keyPath(), "short");
    SecretBox box(keyPath());
    QVERIFY(!box.seal("x"));
    QVERIFY2(box.errorString().contains("damaged"), qPrintable(box.errorString()));
    // Still the five bytes of "short": a new key written over a damaged one would make every value
    // sealed under the old key impossible to open.
    QCOMPARE(QFileInfo(keyPath()).size(), 5);
}

void TestSecretBox::looseKeyPermissionsAreTightened() {
    SecretBox box(keyPath());
    const QString sealed = *box.seal("x");
    QFile::setPermissions(keyPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // The permissions were loosened after the seal, so it is open() that has to tighten them, and
    // it must still succeed.
    QCOMPARE(box.open(sealed), std::optional<QString>("x"));
    QCOMPARE(QFile::permissions(keyPath()) & OwnerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_GUILESS_MAIN(TestSecretBox)
#include "tst_SecretBox.moc"
