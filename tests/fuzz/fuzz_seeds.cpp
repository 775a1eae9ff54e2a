// Writes the seed corpus of every fuzz target from the simulators and the programs' own
// writers, so the seeds are the datagrams and files the programs really meet:
//   fuzz_seeds <corpus folder>
// The corpus is kept under version control; run this again only when a format changes.
#include "SimulatedModule.h"

#include <BootLoaderSimulator.h>
#include <ConfigRecord.h>
#include <IniFile.h>
#include <Jpeg.h>
#include <QRVLang.h>
#include <SingleModule.h>
#include <Telnet.h>
#include <untLang.h>
#include <untPublic.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Each function below builds the inputs of one or two fuzz targets and hands them to writeSeed,
// which puts them in a folder named after the target under corpus. The bytes must follow the
// layout that target reads: setup bytes, op codes, length-prefixed pieces or a plain file. When a
// target's op numbers or piece order change, the matching function must change too, or its seeds
// turn into different actions without any error. main sets corpus before the first writer runs and
// lends a scratch folder to those that need a real file.
QDir corpus;

// An existing seed of the same name is overwritten. A short write ends the whole run, so no cut
// seed passes unnoticed.
void writeSeed(const QString& target, const QString& name, const QByteArray& bytes) {
    corpus.mkpath(target);
    QFile file(corpus.filePath(target + QLatin1Char('/') + name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The length-prefixed pieces the datagram targets split their input into.
QByteArray chunk(const QByteArray& bytes) {
    // The length is two bytes, high byte first, as FuzzBytes::chunk reads it: 1200 bytes get the
    // prefix 04 B0. Anything over 65535 bytes would lose the upper part of its length, and the
    // rest would be read as further input.
    return QByteArray(1, char(bytes.size() >> 8)) + char(bytes.size() & 0xFF) + bytes;
}

sim::ModuleSettings moduleSettings(int portCount) {
    sim::ModuleSettings settings;
    settings.address = platform::Ipv4Address(QStringLiteral("192.168.0.7"));
    settings.mac = {0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x4D};
    settings.name = QStringLiteral("串口服务器");
    settings.portCount = portCount;
    return settings;
}

void devcfgReplies() {
    const sim::SimulatedModule three(moduleSettings(3));
    const sim::SimulatedModule two(moduleSettings(2));
    writeSeed("fuzz_devcfg_reply", "search", chunk(three.searchReply()));
    writeSeed("fuzz_devcfg_reply", "search_read3",
              chunk(three.searchReply()) + chunk(three.configImage()));
    writeSeed("fuzz_devcfg_reply", "read2", chunk(two.configImage()));
    writeSeed("fuzz_devcfg_reply", "statuses",
              chunk(sim::statusReply(devcfg::cmdWriteBase, sim::StatusDone)) +
                  chunk(sim::statusReply(devcfg::cmdWritePort0, sim::StatusOtherError)) +
                  chunk(sim::statusReply(devcfg::cmdSaveConfig, sim::StatusLoginError)) +
                  chunk(sim::checkErrorReply(sim::CheckErrorLength)) +
                  chunk(sim::checkErrorReply(sim::CheckErrorSum)));
}

// Ops of fuzz_devcfg_upgrade: the low four bits pick the port (0..3: 9, 67, 69, 40300), 4
// fires a timer, 5 starts again; bit 4 sends from a stranger, bit 5 as a broadcast.
QByteArray toPort(int port, const QByteArray& datagram, quint8 flags = 0) {
    // port must be 0 to 3, as 4 and 5 are ops without a datagram. Port 1 with flag 0x20 gives op
    // 0x21: the target takes 0x21 & 0x0F = 1, the BOOTP port, and sends to the broadcast address.
    return QByteArray(1, char(port | flags)) + chunk(datagram);
}

void upgradeExchanges() {
    // The same address as the job's targetMAC in fuzz_devcfg_upgrade; the two have to stay equal
    // for the boot request to name the module being upgraded.
    const devcfg::MacBytes mac = {0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x4D};
    using Loader = sim::BootLoaderSimulator;
    const QByteArray boot = toPort(1, Loader::buildBootRequest(mac, 0x1234), 0x20);
    const QByteArray read = toPort(2, Loader::buildReadRequest());
    // A bare op byte: the target reads no piece after it, so a length here would be taken for more
    // ops.
    const QByteArray timer(1, 4);
    QByteArray acks;
    // In blocks of 512 bytes the largest image, 2048, makes four, so five acknowledgements reach
    // past the end of every image.
    for (quint16 block = 1; block <= 5; ++block)
        acks += toPort(3, Loader::buildAck(block));
    // Setup byte: image (0 bytes, 512, 1300, 2048) and the cipher record.
    writeSeed("fuzz_devcfg_upgrade", "plain_1300", QByteArray(1, 2) + boot + read + acks);
    // 0x13 is 19, and 19 % 4 = 3 picks the 2048-byte image. Bit 0x10 adds a search record; bit
    // 0x20 is clear, so byte 17 of that record stays 0 and the image goes out enciphered.
    writeSeed("fuzz_devcfg_upgrade", "ciphered_2048", QByteArray(1, 0x13) + boot + read + acks);
    writeSeed("fuzz_devcfg_upgrade", "empty_image", QByteArray(1, 0) + boot + read + acks);
    // Image 1 has 512 bytes. Two timers fire after the read request and before the first
    // acknowledgement, which is when a block waits unanswered.
    writeSeed("fuzz_devcfg_upgrade", "resends",
              QByteArray(1, 1) + boot + read + timer + timer + toPort(3, Loader::buildAck(1)) +
                  toPort(3, Loader::buildAck(2)));
    // 0x10 makes the stranger send the read request and the acknowledgement. Op 5 starts the job
    // again only if it is no longer running; the real target's boot and read requests follow.
    writeSeed("fuzz_devcfg_upgrade", "stranger_and_timeout",
              QByteArray(1, 2) + toPort(2, Loader::buildReadRequest(), 0x10) +
                  toPort(3, Loader::buildAck(1), 0x10) + timer + QByteArray(1, 5) + boot + read);
}

void devcfgLang(const QDir& scratch) {
    devcfg::TQRVLangList list;
    devcfg::LoadBuiltInTexts(list);
    const QString path = scratch.filePath(QStringLiteral("lang.txt"));
    // The file is written and read back, so the seed has the bytes the program puts on disk,
    // encoding included.
    if (const devcfg::FileResult written = list.WriteDefaultFile(path); !written.ok())
        qFatal("%s", qPrintable(written.reason()));
    writeSeed("fuzz_devcfg_lang", "default_cp936", readFile(path));
    // Written by hand for what the default file may lack: a byte order mark, a comment, an empty
    // line, a key with no texts and a line ending in LF alone.
    writeSeed("fuzz_devcfg_lang", "utf8_bom",
              "\xEF\xBB\xBF;comment\r\nlang_Hint_ACK|成功///完成|Done///OK\r\n\r\nkey_only\n");
}

void profiles(const QDir& scratch) {
    const QString path = scratch.filePath(QStringLiteral("program.ini"));
    platform::IniFile ini(path);
    // 1901 is 0x76D, so the first seed below sets this key to the same number written in
    // hexadecimal.
    ini.writeInteger(QStringLiteral("System"), QStringLiteral("SearchPort"), 1901);
    ini.writeString(QStringLiteral("System"), QStringLiteral("UserName"), QStringLiteral("admin"));
    // The blanks at both ends are deliberate: a reader that trims too much loses them.
    ini.writeString(QStringLiteral("Base"), QStringLiteral("edt_ModName"),
                    QStringLiteral(" 串口 "));
    ini.writeBool(QStringLiteral("Port0"), QStringLiteral("chk_RFC2217"), true);
    // ini is still alive here, so this counts on each write having reached the file already.
    const QByteArray file = readFile(path);
    // Input: section, key and value as length-prefixed pieces, then the file.
    writeSeed("fuzz_profile_ini", "program_ini",
              chunk("System") + chunk("SearchPort") + chunk("0x76D") + file);
    // The file has no Upgrade section, so the update has to add both section and key. The quotes
    // are part of the value and must survive the read-back.
    writeSeed("fuzz_profile_ini", "new_section",
              chunk("Upgrade") + chunk("UpgradeIP") + chunk("\"192.168.0.7\"") + file);
    // Here the key exists and its old value is not valid UTF-8, so the update replaces text in a
    // file of another encoding. The last line has blanks around its equals sign.
    writeSeed("fuzz_profile_ini", "cp936_file",
              chunk("TCPIP") + chunk("text0") + chunk("$FFFFFFFF") +
                  "[TCPIP]\r\ntext0=\xB4\xAE\xBF\xDA\r\n; \xD7\xA2\r\nWorkmod = 3\r\n");
}

void modsetupFiles(const QString& langFile) {
    const QByteArray lang = readFile(langFile);
    writeSeed("fuzz_modsetup_lang", "lang_cp936", lang);
    // The odd rows are the point: one has a field too many, another is nothing but a separator.
    writeSeed("fuzz_modsetup_lang", "utf8_bom",
              "\xEF\xBB\xBF'comment\r\nlang_search_lan|搜索///中|Searching///LAN|extra\r\n|\r\n");
    writeSeed("fuzz_modsetup_setting", "setting_ini",
              "[TCPIP]\r\ntext0=192.168.0.7\r\ntext1=255.255.255.0\r\ntext2=192.168.0.201\r\n"
              "text3=115200\r\ntext4=20108\r\ntext5=192.168.0.201\r\ntext6=8234\r\ntext7=0\r\n"
              "text8=1\r\ntext9=583926\r\ntext10=sealed1:AAAA\r\nWorkmod=1\r\nComset=131\r\n"
              "LANG=2\r\nWorkFlag=4\r\nId=0\r\nresettimes=03:00\r\ndefaultpassword=583926\r\n"
              "comdevice=/dev/ttyUSB%1\r\n");
}

void modsetupLan() {
    const modsetup::ConfigRecord record = sim::defaultModuleRecord(QStringLiteral("192.168.0.7"));
    const QByteArray answer =
        QByteArray("\x00\xD0\x1A\x2B\x3C\x4D\x4D", 7) + modsetup::toByteArray(record);
    // Byte 5 is the last of the six address bytes, so this is the same answer from a second
    // module.
    QByteArray other = answer;
    other[5] = 0x4E;
    // First byte: automatic reading; ops (low four bits): 0 search, 1 reset all, 2 datagram
    // (bit 4: the second module, bit 5: broadcast), 3 timer, 4 LAN write to a row.
    const QByteArray fromFirst = QByteArray(1, 2) + chunk(answer);
    const QByteArray fromSecond = QByteArray(1, 0x12) + chunk(other);
    writeSeed("fuzz_modsetup_lan", "search_two",
              QByteArray(1, 1) + QByteArray(1, 0) + fromFirst + fromSecond + QByteArray(1, 3) +
                  QByteArray(1, 4) + QByteArray(1, 1));
    // The first module answers twice, so a repeated answer to one reset is covered.
    writeSeed("fuzz_modsetup_lan", "reset_all",
              QByteArray(1, 0) + QByteArray(1, 1) + fromFirst + fromFirst + fromSecond +
                  QByteArray(1, 3));
    // The first seven bytes end just before the configuration record, so the answer names a module
    // but carries no settings.
    writeSeed("fuzz_modsetup_lan", "short_answer",
              QByteArray(1, 1) + QByteArray(1, 0) + QByteArray(1, 2) + chunk(answer.left(7)) +
                  QByteArray(1, 4) + QByteArray(1, 1));
}

void modsetupSerial() {
    const modsetup::ConfigRecord record = sim::defaultModuleRecord(QStringLiteral("192.168.0.7"));
    // The module's 32-byte answer: the checksum at byte 30, or after a data byte at 31.
    const QByteArray frame = modsetup::frameOfRecord(record) + char(0);
    // In this form byte 30 holds data and the checksum moves to byte 31.
    QByteArray sumAt31 = frame;
    sumAt31[30] = char(0x5A);
    // Byte 30 now counts towards the sum, so its 0x5A is added. The cast keeps the low eight bits:
    // a checksum of 0xC0 would give 0x11A, stored as 0x1A.
    sumAt31[31] = char(quint8(modsetup::checksum(record) + 0x5A));
    // Ops: 0 read, 1 version, 2 write, 3 timer, 4 port failure, 5 bytes arriving.
    const auto arrive = [](const QByteArray& bytes) { return QByteArray(1, 5) + chunk(bytes); };
    // Each piece is announced as a read of its own, so the exchange must hold the first 10 bytes
    // until the rest arrive.
    writeSeed("fuzz_modsetup_serial", "read_in_pieces",
              QByteArray(1, 0) + arrive(frame.left(10)) + arrive(frame.mid(10)));
    writeSeed("fuzz_modsetup_serial", "read_sum_at_31", QByteArray(1, 0) + arrive(sumAt31));
    // The timer op after the text lets the quiet time run out, as nothing in the fake port moves
    // the clock by itself.
    writeSeed("fuzz_modsetup_serial", "version",
              QByteArray(1, 1) + arrive("V4.13") + QByteArray(1, 3));
    writeSeed("fuzz_modsetup_serial", "write_ack", QByteArray(1, 2) + arrive("K"));
    // In order: a write refused with a code, a read answered by a bare E, a read with no answer,
    // then a version query cut off by a port failure. The failure closes the fake port, so the
    // last read starts from a closed one and gets two stray bytes.
    writeSeed("fuzz_modsetup_serial", "errors",
              QByteArray(1, 2) + arrive("E\x21") + QByteArray(1, 3) + QByteArray(1, 0) +
                  arrive("E") + QByteArray(1, 3) + QByteArray(1, 0) + QByteArray(1, 3) +
                  QByteArray(1, 1) + QByteArray(1, 4) + QByteArray(1, 0) + arrive("\x12\x34"));
}

void pictures() {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The painter has to end before the picture is encoded, as it is still drawing on it until
    // then.
    QPainter painter(&picture);
    // The left and right edges, 8 and 40, lie on the borders of JPEG's 8-pixel blocks; the bottom
    // edge, 28, cuts through a row of them. So there are both flat and mixed blocks.
    painter.fillRect(8, 8, 32, 20, Qt::darkBlue);
    painter.end();
    writeSeed("fuzz_jpeg", "colour_q75", platform::encodeJpeg(picture, 75));
    writeSeed("fuzz_jpeg", "grey_q20",
              platform::encodeJpeg(picture.convertToFormat(QImage::Format_Grayscale8), 20));
    // Half the file keeps a valid start, so decoding gets going and then runs out of data.
    const QByteArray whole = platform::encodeJpeg(picture, 90);
    writeSeed("fuzz_jpeg", "truncated", whole.left(whole.size() / 2));
}

void tcpArrivals() {
    // Slot byte, then the arrival, then whether the box is shown.
    const auto arrival = [](int slot, const QByteArray& bytes) {
        return QByteArray(1, char(slot)) + chunk(bytes) + QByteArray(1, 1);
    };
    // A lone 0xC4 is the first half of a two-byte GBK character, so the last arrival ends inside
    // one.
    writeSeed("fuzz_tcptool_arrival", "text_and_gbk",
              arrival(0, "hello\r\n") + arrival(3, "\xC4\xE3\xBA\xC3") + arrival(15, "\xC4"));
    // The 600 bytes of 0xB0 pair up into 300 GBK characters, so byte count and character count
    // differ, unlike in the plain text before them.
    writeSeed("fuzz_tcptool_arrival", "over_limit",
              arrival(1, QByteArray(1200, 'x')) + arrival(2, QByteArray(600, '\xB0')));
}

// What an RFC 2217 server sends: ser2net's opening and its answers to five SET commands,
// data with escapes, a signature request and flow control, cut into reads.
void comPortStreams() {
    using namespace ttybridge::telnet;
    // RFC 2217 numbers a server's messages 100 above the client's: 101 answers command 1, the baud
    // rate.
    const auto report = [](int command, const QByteArray& value) {
        return subnegotiation(OptionComPort, char(command) + value);
    };
    const QByteArray opening = QByteArray::fromHex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c");
    // The rate is four bytes, high byte first: 0000E100 is 57600.
    const QByteArray answers = report(101, QByteArray::fromHex("0000e100")) + report(102, "\x07") +
                               report(103, "\x03") + report(104, "\x01") + report(105, "\x01");
    QByteArray data;
    // The length is given because the literal has a zero byte inside, where a plain string would
    // end. 0xFF, which telnet must double in data, stands first and last.
    appendData(data, "\xff\r\x00\r\nAB\xff", 8, false);
    // The first answer takes 10 bytes, so the cut after 9 falls between the two bytes that close
    // it, FF and F0. The parser has to remember the FF until the next read.
    writeSeed("fuzz_ttybridge_rfc2217", "ser2net_session",
              QByteArray(1, 0) + chunk(opening) + chunk(answers.left(9)) + chunk(answers.mid(9)) +
                  chunk(data));
    // Data stands between the suspend (108) and resume (109) messages, all in one read, so flow
    // control changes twice within a piece.
    writeSeed("fuzz_ttybridge_rfc2217", "signature_and_flow",
              QByteArray(1, 1) + chunk(report(100, {}) + report(100, "ser2net")) +
                  chunk(report(108, {}) + data + report(109, {}) + report(107, "\x30")));
    writeSeed("fuzz_ttybridge_rfc2217", "refusals",
              QByteArray(1, 0) + chunk(QByteArray::fromHex("fffe2cfffe00fffc00fffd18fffb1f")) +
                  chunk(QByteArray::fromHex("0d000d0a41fffa2c65ffff")) +
                  chunk("\xff\xff\x00\xff\xf0"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both arguments are required; the second is a modsetup lang.txt, whose bytes become a seed
    // unchanged.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder> <modsetup lang.txt>\n");
        return 2;
    }
    corpus = QDir(QString::fromLocal8Bit(argv[1]));
    // The process number keeps two runs at the same time out of each other's folder.
    const QDir scratch(
        QDir::temp().filePath(QStringLiteral("fuzz_seeds_%1").arg(app.applicationPid())));
    // Creates the scratch folder itself; the writers given it only add files.
    scratch.mkpath(QStringLiteral("."));
    devcfgReplies();
    upgradeExchanges();
    devcfgLang(scratch);
    profiles(scratch);
    modsetupFiles(QString::fromLocal8Bit(argv[2]));
    modsetupLan();
    modsetupSerial();
    pictures();
    tcpArrivals();
    comPortStreams();
    // Removal needs a QDir that is not const, hence the copy. A run ended by qFatal does not get
    // here and leaves the folder behind.
    QDir(scratch).removeRecursively();
    return 0;
}
