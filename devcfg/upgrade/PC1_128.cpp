/*
 * Enciphers and deciphers bytes with a 16-byte key, where each ciphertext byte is fed back into
 * the running key. Two paths give the same bytes and leave the same state: the byte functions run
 * assemble for each byte, and the buffer functions use tables filled by reset. The tables suffice
 * because feedback xors one value into all key bytes, so the running key is the base key under one
 * of 256 masks. The free functions at the end share one state, so reset comes first and the bytes
 * must follow in stream order.
 */
#include "PC1_128.h"

#include <algorithm>
#include <cstddef>

namespace devcfg {

namespace {

// Both are quint32, so products wrap as unsigned values, and the cast to Word then keeps the low
// bits.
constexpr quint32 ChainMultiplier = 20021;
constexpr quint32 WordMultiplier = 346;

PC1State& unitState() {
    static PC1State state;
    return state;
}

// toLatin1 gives 0 for characters outside Latin-1, so digits of other scripts are refused. The
// check matters because fromHex silently skips what it cannot read.
bool isHexDigit(QChar c) {
    const char latin = c.toLatin1();
    return (latin >= '0' && latin <= '9') || (latin >= 'a' && latin <= 'f') ||
           (latin >= 'A' && latin <= 'F');
}

} // namespace

std::optional<PC1Key> ImageKeyFromText(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.size() != 32 || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
    PC1Key key{};
    std::copy(bytes.cbegin(), bytes.cend(), key.begin());
    return key;
}

QString ImageKeyToText(const PC1Key& key) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(key.data()), key.size()).toHex().toUpper());
}

// mix and words need no clearing, as both paths set them before use. tabulate reads baseKey and
// therefore comes last.
template <typename Word> void BasicPC1State<Word>::reset(const PC1Key& key) {
    factor = 0;
    chain = 0;
    runningKey = key;
    baseKey = key;
    tabulate();
}

// The passes of assemble, split into what depends on the key words alone and the part of
// the chain that carries over; see KeyCase.
template <typename Word> void BasicPC1State<Word>::tabulate() {
    for (int r = 0; r < 256; ++r) {
        KeyCase& c = keyCases[r];
        Word previousWord = 0;
        Word previousW = 0;
        Word offset = 0;
        c.wordMix = 0;
        for (std::size_t i = 0; i < Passes; ++i) {
            const quint32 keyWord =
                quint32(baseKey[2 * i] ^ r) << 8 | quint32(baseKey[2 * i + 1] ^ r);
            const quint32 w = Word(keyWord ^ previousWord);
            // With u = chain * ChainMultiplier + factor, pass 0 gives u + w0 * WordMultiplier.
            // Pass 1 multiplies that by ChainMultiplier and adds its own terms, among them the
            // factor left by w0, hence w + previousW. What does not depend on u is the offset.
            offset = i == 0 ? Word(w * WordMultiplier)
                            : Word((offset + quint32(i)) * ChainMultiplier +
                                   (w + previousW) * WordMultiplier);
            previousWord = Word(w * ChainMultiplier + 1);
            previousW = Word(w);
            c.chainOffset[i] = offset;
            c.newWord[i] = previousWord;
            c.wordMix = Word(c.wordMix ^ previousWord);
        }
        c.finalFactor = Word(previousW * WordMultiplier);
    }
}

template <typename Word> Word BasicPC1State<Word>::assemble() {
    mix = 0;
    words[0] = 0;
    for (std::size_t i = 0; i < Passes; ++i) {
        const quint32 keyWord = quint32(runningKey[2 * i]) << 8 | runningKey[2 * i + 1];
        const quint32 w = Word(keyWord ^ words[i]);
        const quint32 d = Word(chain + quint32(i));
        const Word newChain = Word(d * ChainMultiplier + w * WordMultiplier + factor);
        const Word newWord = Word(w * ChainMultiplier + 1);
        // Must follow newChain, which still needs the factor of the pass before.
        factor = Word(w * WordMultiplier);
        chain = newChain;
        words[i + 1] = newWord;
        mix = Word(mix ^ newWord ^ newChain);
    }
    return mix;
}

// Folds the two low bytes: 0x1234 gives 0x12 ^ 0x34 = 0x26. Each call advances chain and factor,
// so it is made once per byte.
template <typename Word> quint8 BasicPC1State<Word>::keystreamByte() {
    const Word m = assemble();
    return quint8((m >> 8) ^ m);
}

template <typename Word> void BasicPC1State<Word>::absorb(quint8 value) {
    for (quint8& keyByte : runningKey)
        keyByte ^= value;
}

template <typename Word> quint8 BasicPC1State<Word>::cipherByte(quint8 plain) {
    const quint8 out = plain ^ keystreamByte();
    absorb(out);
    return out;
}

// Absorbs the input where cipherByte absorbs its output; both are the ciphertext, which keeps the
// two sides in step.
template <typename Word> quint8 BasicPC1State<Word>::decipherByte(quint8 cipher) {
    const quint8 out = cipher ^ keystreamByte();
    absorb(cipher);
    return out;
}

template <typename Word>
template <bool Deciphering>
void BasicPC1State<Word>::runBuffer(quint8* data, qsizetype count) {
    // With no byte processed, the write-back below would still replace words, so the state is left
    // alone here.
    if (count <= 0)
        return;
    std::array<Word, Passes> power{};
    power[0] = 1;
    for (int i = 1; i < Passes; ++i)
        power[i] = Word(quint32(power[i - 1]) * ChainMultiplier);
    quint8 keyXor = runningKey[0] ^ baseKey[0];
    quint8 lastKeyXor = keyXor;
    Word c = chain;
    Word f = factor;
    Word m = mix;
    for (qsizetype n = 0; n < count; ++n) {
        const KeyCase& k = keyCases[keyXor];
        const Word u = Word(quint32(c) * ChainMultiplier + f);
        m = k.wordMix;
        for (int i = 0; i < Passes; ++i) {
            // power[i] is ChainMultiplier to the power i, so this equals the chain after pass i
            // without running the passes before it.
            c = Word(quint32(u) * power[i] + k.chainOffset[i]);
            m = Word(m ^ c);
        }
        f = k.finalFactor;
        const quint8 in = data[n];
        const quint8 out = in ^ quint8((m >> 8) ^ m);
        data[n] = out;
        // Keeps the mask this byte was processed with; words is rebuilt from it after keyXor has
        // moved on.
        lastKeyXor = keyXor;
        keyXor ^= Deciphering ? in : out;
    }
    chain = c;
    factor = f;
    mix = m;
    words[0] = 0;
    std::copy(keyCases[lastKeyXor].newWord.cbegin(), keyCases[lastKeyXor].newWord.cend(),
              words.begin() + 1);
    for (int i = 0; i < 16; ++i)
        runningKey[i] = baseKey[i] ^ keyXor;
}

template <typename Word> void BasicPC1State<Word>::cipherBuffer(quint8* data, qsizetype count) {
    runBuffer<false>(data, count);
}

template <typename Word> void BasicPC1State<Word>::decipherBuffer(quint8* data, qsizetype count) {
    runBuffer<true>(data, count);
}

// The member bodies are visible only here, so a further Word type needs its own line to link.
template class BasicPC1State<quint16>;
template class BasicPC1State<quint32>;

void PC1Reset(const PC1Key& key) {
    unitState().reset(key);
}

quint32 PC1Assemble() {
    return unitState().assemble();
}

quint8 PC1CipherByte(quint8 plain) {
    return unitState().cipherByte(plain);
}

// Works in place and carries on from the last byte, so a stream may be passed in pieces of any
// size.
void PC1CipherBuffer(quint8* data, qsizetype count) {
    unitState().cipherBuffer(data, count);
}

} // namespace devcfg
