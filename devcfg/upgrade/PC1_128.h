// PC1 stream cipher with a 128-bit key, as the modules' boot loader expects the
// firmware image: each output byte is folded back into the running key.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace devcfg {

using PC1Key = std::array<quint8, 16>;

// The image key the boot loaders are delivered with; program.ini may name another one
// (section System, key ImageKey, 32 hexadecimal digits).
inline constexpr char DefaultImageKeyText[] = "5152562D4E45545345522D4B33582D31";
inline constexpr PC1Key DefaultImageKey = {0x51, 0x52, 0x56, 0x2D, 0x4E, 0x45, 0x54, 0x53,
                                           0x45, 0x52, 0x2D, 0x4B, 0x33, 0x58, 0x2D, 0x31};

// 32 hexadecimal digits (blanks ignored) to a key; nullopt for anything else.
std::optional<PC1Key> ImageKeyFromText(const QString& text);
QString ImageKeyToText(const PC1Key& key);

// One cipher state. Word is the width the state words are kept in: only their low 16
// bits reach the output, so quint16 and quint32 give the same bytes.
template <typename Word> class BasicPC1State {
public:
    BasicPC1State() { reset(PC1Key{}); }

    void reset(const PC1Key& key);
    Word assemble();
    quint8 cipherByte(quint8 plain);
    // The inverse: restores the plain byte from an enciphered one under the same state.
    quint8 decipherByte(quint8 cipher);
    // As cipherByte over each byte in turn, leaving the same state, several times faster.
    void cipherBuffer(quint8* data, qsizetype count);
    void decipherBuffer(quint8* data, qsizetype count);

private:
    static constexpr int Passes = 8;

    quint8 keystreamByte();
    void absorb(quint8 value);
    void tabulate();
    template <bool Deciphering> void runBuffer(quint8* data, qsizetype count);

    PC1Key runningKey{};
    std::array<Word, Passes + 1> words{};
    Word factor = 0;
    Word chain = 0;
    Word mix = 0;

    // The running key is always the key with every byte XORed with one value (the XOR of
    // the output bytes so far), so all that the passes derive from the key words is one of
    // 256 cases, tabulated at reset. For that value r and u = Chain x 20021 + Factor, pass
    // i leaves Chain = u x 20021^i + chainOffset[r][i].
    PC1Key baseKey{};
    struct KeyCase {
        std::array<Word, Passes> chainOffset;
        std::array<Word, Passes> newWord;
        Word wordMix;     // XOR of the eight new words
        Word finalFactor; // Factor after the last pass
    };
    std::array<KeyCase, 256> keyCases{};
};

using PC1State = BasicPC1State<quint32>;

// The program's one cipher state, used by the upgrade dialog (one upgrade at a time).
void PC1Reset(const PC1Key& key);
quint32 PC1Assemble();
quint8 PC1CipherByte(quint8 plain);
void PC1CipherBuffer(quint8* data, qsizetype count);

} // namespace devcfg
