// The image cipher: fixed vectors worked through the eight passes by hand, and the
// properties the upgrade relies on (inverse, streaming, empty calls, word width).
#include "PC1_128.h"

#include <QCryptographicHash>
#include <QTest>

using namespace devcfg;

namespace {

// Sixteen different bytes, so a key byte taken from the wrong place changes the result, which a
// key of equal bytes would hide.
const PC1Key CountingKey = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                            0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

// Works on its own copy and starts from a freshly reset state, so calls do not affect one another
// and the caller's bytes stay plain.
QByteArray enciphered(const PC1Key& key, QByteArray data) {
    PC1State state;
    state.reset(key);
    state.cipherBuffer(reinterpret_cast<quint8*>(data.data()), data.size());
    return data;
}

QByteArray sampleImage(int size) {
    QByteArray data(size, Qt::Uninitialized);
    // 37 is odd, so the values 11, 48, 85 and on run through all 256 bytes before they repeat.
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 37 + 11) & 0xFF);
    return data;
}

} // namespace

class TestPC1 : public QObject {
    Q_OBJECT
private slots:
    void firstAssemblyOfZeroKey();
    void fixedVectors_data();
    void fixedVectors();
    void imageDigests_data();
    void imageDigests();
    void inverseRestoresPlainBytes();
    void splitBufferEqualsWhole();
    void zeroLengthCallLeavesState();
    void sixteenAndThirtyTwoBitStatesAgree();
    void unitStateFollowsSteps();
    void bufferLeavesStateOfSingleBytes();
    void imageKeyText_data();
    void imageKeyText();
};

// Zero key, first byte: pass 0 gives word 1 and chain 0; pass 1 gets w = 1, chain
// 1 x 20021 + 1 x 346 = 0x4F8F, word 0x4E36, Mix 1 ^ 0x4E36 ^ 0x4F8F = 0x01B8; the
// remaining six passes end with Mix = 0xE25F6400, so k = 0x64 ^ 0x00 = 0x64.
void TestPC1::firstAssemblyOfZeroKey() {
    PC1State state;
    state.reset(PC1Key{});
    QCOMPARE(state.assemble(), 0xE25F6400u);
}

void TestPC1::fixedVectors_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // With plain bytes of zero the first cipher byte, 64, is the k worked out above. The next two
    // differ from it although the plain bytes are equal, as the state moves on from byte to byte.
    QTest::newRow("zero key, three zeros")
        << QByteArray(16, '\0') << QByteArray(3, '\0') << QByteArray::fromHex("647852");
    QTest::newRow("counting key, QRV")
        << QByteArray(reinterpret_cast<const char*>(CountingKey.data()), 16) << QByteArray("QRV")
        << QByteArray::fromHex("7515EE");
}

void TestPC1::fixedVectors() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    PC1Key k{};
    std::copy(key.cbegin(), key.cend(), k.begin());
    QCOMPARE(enciphered(k, plain).toHex(), cipher.toHex());
}

// Whole images: the digests are those that cipherByte, which follows the eight passes
// step by step, gives; any faster road must keep every byte of them.
void TestPC1::imageDigests_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("sha256");
    const QByteArray defaultKey(reinterpret_cast<const char*>(DefaultImageKey.data()), 16);
    const QByteArray countingKey(reinterpret_cast<const char*>(CountingKey.data()), 16);
    QTest::newRow("default key, 1 MiB")
        << defaultKey << (1 << 20)
        << QByteArray("353839242a489f4d8a59ec979a2da194071985860b958fc9de7e1acb3a2ea85f");
    QTest::newRow("counting key, one block and a byte")
        << countingKey << 513
        << QByteArray("7391047f98c78721b0abf7c4237eeea7f433ac9f5e9abd37ca5276da8d5fbd6c");
    QTest::newRow("zero key, 64 KiB")
        << QByteArray(16, '\0') << (64 << 10)
        << QByteArray("6dffabff7c19fb17ada9ae0710be99ab77d7049342e67cf6fd64de94c4e97dd5");
}

void TestPC1::imageDigests() {
    QFETCH(QByteArray, key);
    QFETCH(int, size);
    QFETCH(QByteArray, sha256);
    PC1Key k{};
    std::copy(key.cbegin(), key.cend(), k.begin());
    const QByteArray image = enciphered(k, sampleImage(size));
    QCOMPARE(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex(), sha256);
}

void TestPC1::inverseRestoresPlainBytes() {
    const QByteArray plain = sampleImage(1500);
    QByteArray data = enciphered(DefaultImageKey, plain);
    // Without this a cipher that left the data alone would pass the round trip.
    QVERIFY(data != plain);
    PC1State state;
    // Deciphering has to begin from the same reset state as enciphering did, since the state moves
    // on with the bytes already handled.
    state.reset(DefaultImageKey);
    state.decipherBuffer(reinterpret_cast<quint8*>(data.data()), data.size());
    QCOMPARE(data, plain);
}

void TestPC1::splitBufferEqualsWhole() {
    QByteArray split = sampleImage(1000);
    PC1State state;
    state.reset(CountingKey);
    auto* bytes = reinterpret_cast<quint8*>(split.data());
    state.cipherBuffer(bytes, 512);
    state.cipherBuffer(bytes + 512, 488);
    QCOMPARE(split, enciphered(CountingKey, sampleImage(1000)));
}

void TestPC1::zeroLengthCallLeavesState() {
    QByteArray data = sampleImage(64);
    PC1State state;
    state.reset(CountingKey);
    auto* bytes = reinterpret_cast<quint8*>(data.data());
    state.cipherBuffer(bytes, 10);
    // Placed after 10 of 64 bytes, so a change of state made by the empty call would spoil the 54
    // that follow.
    state.cipherBuffer(bytes + 10, 0);
    state.cipherBuffer(bytes + 10, 54);
    QCOMPARE(data, enciphered(CountingKey, sampleImage(64)));
}

void TestPC1::sixteenAndThirtyTwoBitStatesAgree() {
    QByteArray narrow = sampleImage(4096);
    // Words of 16 bits wrap at 65536; over 4096 bytes the results must not differ from those of
    // PC1State.
    BasicPC1State<quint16> state16;
    state16.reset(DefaultImageKey);
    state16.cipherBuffer(reinterpret_cast<quint8*>(narrow.data()), narrow.size());
    QCOMPARE(narrow, enciphered(DefaultImageKey, sampleImage(4096)));
}

void TestPC1::unitStateFollowsSteps() {
    QByteArray data("QRV");
    PC1Reset(CountingKey);
    QCOMPARE(PC1CipherByte(quint8(data[0])), quint8(0x75));
    // Goes on where the single byte left off: together they give 75 15 EE, the QRV vector above. A
    // restart here would encipher R as a first byte.
    PC1CipherBuffer(reinterpret_cast<quint8*>(data.data()) + 1, 2);
    QCOMPARE(data.mid(1).toHex(), QByteArray("15ee"));
}

// The buffer routine takes a faster road; single bytes follow the steps literally.
void TestPC1::bufferLeavesStateOfSingleBytes() {
    const QByteArray plain = sampleImage(3000);
    QByteArray byBytes = plain;
    QByteArray mixed = plain;
    PC1State single;
    PC1State buffered;
    single.reset(DefaultImageKey);
    buffered.reset(DefaultImageKey);
    for (qsizetype i = 0; i < plain.size(); ++i)
        byBytes[i] = char(single.cipherByte(quint8(plain[i])));
    // Buffers start at 0, 2, 6 and 14 with lengths 1, 3, 7 and again 1. The last round starts at
    // 2998, where a run of 3 is cut to the 2 bytes left and no single byte follows.
    for (qsizetype at = 0; at < plain.size();) {
        // Buffers of 1 to 7 bytes, each followed by one single byte.
        const qsizetype run = std::min(at % 7 + 1, plain.size() - at);
        buffered.cipherBuffer(reinterpret_cast<quint8*>(mixed.data()) + at, run);
        at += run;
        if (at < plain.size()) {
            mixed[at] = char(buffered.cipherByte(quint8(plain[at])));
            ++at;
        }
    }
    QCOMPARE(mixed, byBytes);
    // Equal output does not prove equal state; a difference could show first in the byte after the
    // last.
    QCOMPARE(buffered.assemble(), single.assemble());
}

void TestPC1::imageKeyText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("default") << QString::fromLatin1(DefaultImageKeyText) << true;
    QTest::newRow("lower case with blanks")
        << QStringLiteral("51 52 56 2d 4e 45 54 53 45 52 2d 4b 33 58 2d 31") << true;
    QTest::newRow("31 digits") << QStringLiteral("5152562D4E45545345522D4B33582D3") << false;
    QTest::newRow("not hexadecimal") << QStringLiteral("5152562D4E45545345522D4B33582DXY") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPC1::imageKeyText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<PC1Key> key = ImageKeyFromText(text);
    QCOMPARE(key.has_value(), valid);
    if (valid) {
        // The valid rows all spell the default key, so both directions can be checked against it:
        // the text comes back in one fixed form, whatever case or blanks were read.
        QCOMPARE(*key, DefaultImageKey);
        QCOMPARE(ImageKeyToText(*key), QString::fromLatin1(DefaultImageKeyText));
    }
}

QTEST_APPLESS_MAIN(TestPC1)
#include "tst_PC1_128.moc"
