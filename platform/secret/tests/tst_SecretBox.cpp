/*
 * Tests SecretBox against real key files in a temporary directory, with a key path named after the
 * running test function so that one test's key does not reach another. The tests cover what comes
 * back from a round trip, when the key file is created, kept or refused, and what happens to
 * values that cannot be opened. openOr() uses the default key path, so its test redirects the
 * configuration directory first.
 */
#include "SecretBox.h"

#include "CapturedStderr.h"
#include "FullDisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using platform::SecretBox;

namespace {

// A failed check marks the test as failed but returns from this helper, not from its caller.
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
    // QtTest runs none of the test functions when this one fails, so they can count on the
    // directory.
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
    void keyInPlaceOfFifoDoesNotHang();
    void resealKeepsUnchangedSeals();
    void fullDiskMakesNoKeyFile();

private:
    // A key of its own for every test function (its data rows share it).
    QString keyPath() const {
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
    // This row and the next would come back one character short if open() took the leading U+FEFF
    // for a byte-order mark.
    QTest::newRow("leading U+FEFF") << QString::fromUtf8("\uFEFF583926");
    QTest::newRow("only U+FEFF") << QString(QChar(0xFEFF));
    QTest::newRow("U+FEFF at the end") << QString::fromUtf8("583926\uFEFF");
}

void TestSecretBox::roundTrips() {
    QFETCH(QString, clear);
    SecretBox box(keyPath());
    const auto sealed = box.seal(clear);
    QVERIFY2(sealed, qPrintable(box.errorString()));
    QVERIFY(SecretBox::isSealed(*sealed));
    // The empty text is left out because every string contains it.
    QVERIFY(clear.isEmpty() || !sealed->contains(clear));
    // A second SecretBox opens the value, so the key must have come from the file.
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
    QVERIFY(*box.seal("kvxqe") != *box.seal("kvxqe"));
}

void TestSecretBox::clearValueStandsAsItIs() {
    SecretBox box(keyPath());
    QCOMPARE(box.open("  typed by hand"), std::optional<QString>("  typed by hand"));
    // Passing a clear value through needs no key, so none is made.
    QVERIFY(!QFile::exists(keyPath()));
}

void TestSecretBox::unopenableValuesAreRefused_data() {
    QTest::addColumn<QString>("stored");
    SecretBox other(m_dir.filePath("other/qrv/secret.key"));
    const QString sealedElsewhere = *other.seal("kvxqe");
    QString flipped = *SecretBox(keyPath()).seal("kvxqe");
    // Changes one character for certain: an A becomes B, anything else A. Five letters seal to 45
    // bytes and so to 60 base64 characters without padding, which puts the third from the end in
    // the ciphertext.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';

    QTest::newRow("another key") << sealedElsewhere;
    QTest::newRow("flipped byte") << flipped;
    QTest::newRow("not base64") << QString(platform::SealedMarker) + "%%%";
    // Four characters decode to 3 bytes, fewer than the 40 of nonce and tag.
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
    // Moves the default key path into the temporary directory, so the user's own key is neither
    // read nor created.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("home-config")));
    const QString foreign = *SecretBox(m_dir.filePath("other/qrv/secret.key")).seal("hunter2");
    QString result;
    // No key exists at the redirected path yet, so opening fails on the missing file and the
    // fallback is returned.
    const QByteArray notice = capturedStderr(
        [&] { result = platform::openOr(foreign, "kvxqe", "program.ini [System] Password"); });
    QCOMPARE(result, QString("kvxqe"));
    QVERIFY2(notice.startsWith("program.ini [System] Password: "), notice.constData());
    QCOMPARE(notice.count('\n'), 1);
    QVERIFY(!notice.contains("hunter2"));

    // This seal creates the key at the default path, and openOr then finds it there.
    const QString own = *SecretBox().seal("mine");
    QCOMPARE(platform::openOr(own, "kvxqe", "x"), QString("mine"));
}

void TestSecretBox::damagedKeyFileIsNotReplaced() {
    QDir().mkpath(QFileInfo(keyPath()).path());
    writeAll(keyPath(), "short");
    SecretBox box(keyPath());
    QVERIFY(!box.seal("x"));
    QVERIFY2(box.errorString().contains("damaged"), qPrintable(box.errorString()));
    // Still the five bytes written above: the damaged file was not overwritten.
    QCOMPARE(QFileInfo(keyPath()).size(), 5);
}

void TestSecretBox::looseKeyPermissionsAreTightened() {
    SecretBox box(keyPath());
    const QString sealed = *box.seal("x");
    QFile::setPermissions(keyPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // Reading the key is what takes the extra permission away; the value opens all the same.
    QCOMPARE(box.open(sealed), std::optional<QString>("x"));
    QCOMPARE(QFile::permissions(keyPath()) & OwnerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
}

void TestSecretBox::keyInPlaceOfFifoDoesNotHang() {
    QDir().mkpath(QFileInfo(keyPath()).path());
    QCOMPARE(mkfifo(QFile::encodeName(keyPath()).constData(), 0600), 0);
    SecretBox box(keyPath());
    QVERIFY(!box.seal("x"));
    // 60 characters decode to 45 bytes, enough to pass the length check, so open() does get as far
    // as the key file.
    QVERIFY(!box.open(QString::fromLatin1(platform::SealedMarker) + QString(60, 'A')));
}

void TestSecretBox::resealKeepsUnchangedSeals() {
    SecretBox box(keyPath());
    const QString sealed = *box.seal("kvxqe");
    // A new seal would differ by its nonce, so equality shows that the stored text was kept.
    QCOMPARE(box.reseal(sealed, "kvxqe"), std::optional<QString>(sealed));
    const auto changed = box.reseal(sealed, "other");
    QVERIFY(changed && *changed != sealed);
    QCOMPARE(box.open(*changed), std::optional<QString>("other"));
    // A clear value in the file is sealed, never kept.
    const auto fromClear = box.reseal("kvxqe", "kvxqe");
    QVERIFY(fromClear && SecretBox::isSealed(*fromClear));
}

void TestSecretBox::fullDiskMakesNoKeyFile() {
    const QString folder = QFileInfo(keyPath()).path();
    QVERIFY(QDir().mkpath(folder));
    FullDisk disk(folder);
    QRV_REQUIRE_MOUNTED(disk);
    QVERIFY(disk.fill());
    SecretBox box(keyPath());
    QVERIFY(!box.seal("x"));
    QVERIFY(!QFile::exists(keyPath()));
    // Hidden files are listed too, so a partly written temporary file would show up beside the
    // filler.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}

QTEST_GUILESS_MAIN(TestSecretBox)
#include "tst_SecretBox.moc"
