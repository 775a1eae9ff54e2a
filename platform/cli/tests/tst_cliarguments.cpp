// The command lines' shared pieces: MAC arguments in their four forms, command words with
// their options, the exit code of a batch, its progress on stderr and where the password
// comes from.
#include "CommandWords.h"
#include "ConsoleCapture.h"
#include "ConsoleOutput.h"
#include "Credentials.h"
#include "KeyValueFile.h"
#include "MacArgument.h"

#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// One argument and one option with a value are enough to provoke the parser's different
// complaints: argument missing, one too many, option unknown, value missing.
const CommandDefinition ReadDefinition{
    QStringLiteral("read"),
    QStringLiteral("MAC [--out FILE]"),
    QStringLiteral("Read."),
    QStringLiteral("devcfg read 00:1B:2C:3D:4E:01"),
    {{QStringLiteral("out"), QStringLiteral("FILE"), QStringLiteral("file")}},
    1,
    1};
// Shared by the parsing and the help tests: 3000 is the timeout expected from a row without
// --timeout, and the variable's name has to turn up in the help text.
const CommonOptions Common{3000, true, QStringLiteral("DEVCFG_PASSWORD")};

} // namespace

// QTest runs the private slots in the order of their declaration. A slot with a twin ending in
// _data runs once for each row the twin adds, and the column names there must match the QFETCH
// names in the test.
class TestCliArguments : public QObject {
    Q_OBJECT
private slots:
    void macForms_data();
    void macForms();
    void commandParsing_data();
    void commandParsing();
    void helpHasTheExample();
    void batchExitCodes_data();
    void batchExitCodes();
    void progressBarOnlyOnATerminal_data();
    void progressBarOnlyOnATerminal();
    void passwordSources();
    void oversizedFilesRefused();
};

// The accepted spellings all have to come out as the same colon text, which checks parsing and
// printing together.
void TestCliArguments::macForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colon"); // empty: refused
    const QString mac = QStringLiteral("00:1B:2C:3D:4E:01");
    QTest::newRow("colons") << "00:1B:2C:3D:4E:01" << mac;
    QTest::newRow("hyphens, lower case") << "00-1b-2c-3d-4e-01" << mac;
    QTest::newRow("bare") << "001B2C3D4E01" << mac;
    QTest::newRow("the window's spaces") << "00 1B 2C 3D 4E 01" << mac;
    // The blanks are trimmed before the length is looked at, which leaves the twelve characters of
    // the bare form.
    QTest::newRow("blanks around") << "  001b2c3d4e01 " << mac;
    // Has the right length and a valid first separator; the '-' at position 5 is what gets it
    // refused.
    QTest::newRow("mixed separators") << "00:1B-2C:3D:4E:01" << QString();
    // The same separator throughout, but not one of the three that are allowed.
    QTest::newRow("dots") << "00.1B.2C.3D.4E.01" << QString();
    QTest::newRow("five pairs") << "00:1B:2C:3D:4E" << QString();
    // Passes the check of length and separators and fails only at the digits.
    QTest::newRow("not hexadecimal") << "00:1B:2C:3D:4E:0G" << QString();
    // Twelve characters long, so it is taken for the bare form. A conversion to a number could
    // accept the sign in "+0"; the check of single characters does not.
    QTest::newRow("sign inside") << "+01B2C3D4E01" << QString();
    QTest::newRow("thirteen digits") << "001B2C3D4E012" << QString();
}

void TestCliArguments::macForms() {
    QFETCH(QString, text);
    QFETCH(QString, colon);
    const std::optional<MacBytes> mac = parseMacArgument(text);
    // A refusal becomes the empty text, so one comparison serves the accepted and the refused
    // rows.
    QCOMPARE(mac ? macColonText(*mac) : QString(), colon);
}

void TestCliArguments::commandParsing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("detail"); // the message, or the parsed --out and timeout
    // The detail begins with a blank because --out was not given: an empty value, a blank, then
    // the default timeout.
    QTest::newRow("plain") << QStringList{"00:1B:2C:3D:4E:01"} << int(ParseOutcome::Run) << " 3000";
    QTest::newRow("options after")
        << QStringList{"00:1B:2C:3D:4E:01", "--out", "u.ini", "--json", "--timeout=500"}
        << int(ParseOutcome::Run) << "u.ini 500";
    // A wrong option wins over --help, so a typing mistake is reported even when help was asked
    // for.
    QTest::newRow("unknown option beside --help")
        << QStringList{"--help", "--bogus"} << int(ParseOutcome::Usage)
        << "Unknown option 'bogus'.";
    QTest::newRow("help alone") << QStringList{"--help"} << int(ParseOutcome::Help) << "";
    QTest::newRow("missing MAC") << QStringList{} << int(ParseOutcome::Usage) << "read needs MAC";
    QTest::newRow("two MACs") << QStringList{"a", "b"} << int(ParseOutcome::Usage)
                              << "read takes at most 1 argument(s)";
    // 0 lies just below the permitted range.
    QTest::newRow("bad timeout") << QStringList{"a", "--timeout", "0"} << int(ParseOutcome::Usage)
                                 << "--timeout takes a number of milliseconds from 1 to 600000";
    QTest::newRow("value missing")
        << QStringList{"a", "--out"} << int(ParseOutcome::Usage) << "Missing value after '--out'.";
    // Keeps the password off the command line: --password is refused like any other option the
    // parser does not know.
    QTest::newRow("no password argument")
        << QStringList{"a", "--password", "x"} << int(ParseOutcome::Usage)
        << "Unknown option 'password'.";
}

void TestCliArguments::commandParsing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(QString, detail);
    const ParseResult result = parseCommand(ReadDefinition, arguments, Common);
    QCOMPARE(int(result.outcome), outcome);
    // A parsed command is compared by its values, anything else by its message, which is empty for
    // plain help.
    if (result.outcome == ParseOutcome::Run)
        QCOMPARE(result.command.value(QStringLiteral("out")) + QLatin1Char(' ') +
                     QString::number(result.command.timeoutMs),
                 detail);
    else
        QCOMPARE(result.message, detail);
}

void TestCliArguments::helpHasTheExample() {
    const QString help = commandHelp(QStringLiteral("devcfg"), ReadDefinition, Common);
    // The usage line must come first, while the example and the variable's name may stand anywhere
    // in the text.
    QVERIFY(help.startsWith(QStringLiteral("Usage: devcfg read MAC [--out FILE]\n")));
    QVERIFY(help.contains(QStringLiteral("Example:\n  devcfg read 00:1B:2C:3D:4E:01\n")));
    QVERIFY(help.contains(QStringLiteral("$DEVCFG_PASSWORD")));
}

void TestCliArguments::batchExitCodes_data() {
    QTest::addColumn<int>("succeeded");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("code");
    QTest::newRow("all") << 3 << 0 << int(ExitSuccess);
    QTest::newRow("none") << 0 << 3 << int(ExitFailure);
    QTest::newRow("some") << 2 << 1 << int(ExitPartial);
    // Without this row, "none failed" alone could pass for success.
    QTest::newRow("nothing to do") << 0 << 0 << int(ExitFailure);
}

void TestCliArguments::batchExitCodes() {
    QFETCH(int, succeeded);
    QFETCH(int, failed);
    QFETCH(int, code);
    QCOMPARE(int(batchExitCode(succeeded, failed)), code);
}

void TestCliArguments::progressBarOnlyOnATerminal_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("halfway"); // the bar halfway through the second item
    QTest::newRow("two, to a file") << 2 << false << QByteArray();
    // One of two items done and half of the next is 0.75 of 30 columns, 22.5, cut to 22 marks and
    // 8 blanks.
    QTest::newRow("two, on a terminal")
        << 2 << true << QByteArray("\rsend [") + QByteArray(22, '#') + QByteArray(8, ' ') + "] 1/2";
    // With no total, the bar shows the fraction of the wait alone: 0.5 * 30 = 15. The closing "\r"
    // comes from the clearing that follows and proves that the count stands there without
    // "/total".
    QTest::newRow("not known, on a terminal")
        << 0 << true
        << QByteArray("\rsend [") + QByteArray(15, '#') + QByteArray(15, ' ') + "] 1\r";
}

void TestCliArguments::progressBarOnlyOnATerminal() {
    QFETCH(int, total);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, halfway);
    const testconsole::ConsoleText text = testconsole::capture(
        [total] {
            // Has to be created inside the captured function, because the constructor asks whether
            // stderr is a terminal. It is also destroyed there, so the last clearing of the bar
            // belongs to the captured text.
            Progress progress(QStringLiteral("send"), total);
            progress.itemDone(QStringLiteral("a: ok"));
            progress.setFraction(0.5);
            progress.itemDone(QStringLiteral("b: ok"));
            return 0;
        },
        terminal ? testconsole::StderrTo::Terminal : testconsole::StderrTo::File);
    if (!terminal) {
        // Compared as a whole, so a single stray "\r" or escape sequence in a redirected stderr
        // would fail the test.
        QCOMPARE(text.err, QByteArray("a: ok\nb: ok\n"));
        return;
    }
    // Each outcome on a line of its own, the bar cleared before it and at the end.
    QVERIFY2(text.err.contains(halfway), text.err);
    // The program writes a plain "\n"; the terminal turns it into "\r\n".
    QVERIFY2(text.err.contains("\r\033[Ka: ok\r\n"), text.err);
    // The destructor's clearing comes last, so nothing of the bar stays in front of the shell's
    // prompt.
    QVERIFY2(text.err.endsWith("\r\033[K"), text.err);
}

void TestCliArguments::passwordSources() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pw"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The CRLF checks that both line end characters are stripped, the second line that reading
    // stops after the first.
    out.write("fromfile\r\nsecond line\n");
    out.close();
    const auto saved = [] { return QStringLiteral("saved"); };
    QString error;
    // A value left over from the calling shell would hide the saved password. From here on, one
    // stronger source is added at a time while the weaker ones stay in place.
    qunsetenv("QRV_TEST_PASSWORD");
    QCOMPARE(resolvePassword({{}, "QRV_TEST_PASSWORD", saved}, &error), QStringLiteral("saved"));
    qputenv("QRV_TEST_PASSWORD", "fromenv");
    QCOMPARE(resolvePassword({{}, "QRV_TEST_PASSWORD", saved}, &error), QStringLiteral("fromenv"));
    QCOMPARE(resolvePassword({file, "QRV_TEST_PASSWORD", saved}, &error),
             QStringLiteral("fromfile"));
    // The variable and the saved password are both available here, yet a named file that is
    // missing must give an error and not fall back to them.
    QVERIFY(!resolvePassword({dir.filePath(QStringLiteral("missing")), "QRV_TEST_PASSWORD", saved},
                             &error));
    QVERIFY2(error.contains(QStringLiteral("missing: cannot be read")), qPrintable(error));
    // The environment belongs to the whole process and would outlast this test.
    qunsetenv("QRV_TEST_PASSWORD");
}

// A file named by mistake (an image, a log) is refused or cut short, never read whole.
void TestCliArguments::oversizedFilesRefused() {
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    QFile out(big);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The smallest length that must be refused. Resizing gives the file its length without writing
    // megabytes, and leaves it without a line end.
    QVERIFY(out.resize(TextFileLimit + 1));
    out.close();
    QString error;
    QVERIFY(!readTextFile(big, &error));
    QVERIFY2(error.startsWith(big) && error.contains(QString::number(TextFileLimit)),
             qPrintable(error));
    // The password file is cut short where the text file was refused, so a value still comes back,
    // and its length shows that reading was bounded.
    const std::optional<QString> password =
        resolvePassword({big, "QRV_TEST_PASSWORD", [] { return QString(); }}, &error);
    QVERIFY(password);
    QVERIFY(password->size() < 4096);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliArguments)
#include "tst_cliarguments.moc"
