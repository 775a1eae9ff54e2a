// modsetup's command words in process against the demonstration modules: the file's
// checks, a serial read, write and version through the pseudo-terminal module, and a LAN
// read of a module in another subnet; the batches' outcome lines and bar; what a missing
// device or module is said with; and the usage errors.
#include "CliLanguageChoices.h"
#include "ConsoleCapture.h"
#include "ModsetupCommands.h"
#include "ModsetupDemo.h"
#include "ModuleFile.h"
#include "SerialPort.h"
#include "TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace modsetup;
using testconsole::ConsoleText;
using testconsole::StderrTo;

// The commands run through runCommandLine in this process, with the demonstration's network in
// place of a real one, and are judged by exit code, stdout, stderr and the files they write. Exit
// codes seen here: 0 success, 1 a fatal error or a declined question, 2 a usage error, 3 a batch
// in which some modules failed.
class TestModsetupCli : public QObject {
    Q_OBJECT

    // One command on fresh demonstration modules, in.ini changing the target port and
    // none.ini not there.
    static ConsoleText runOnDemo(QStringList arguments) {
        // Local to the call, so a write or reset in one command cannot change what the next
        // command finds.
        sim::ModsetupDemo demo;
        // A warning and not QVERIFY, whose bare return does not compile in a function that returns
        // a value.
        if (!demo.start())
            qWarning("the demonstration modules did not start");
        const auto port = platform::createSerialPort();
        QTemporaryDir dir;
        testfiles::writeAll(dir.filePath("in.ini"), "[module]\ntarget_port=4321\n");
        // Bare names in the test rows become paths in the temporary directory. in.ini was written
        // there just above; none.ini gets a path too but no file, which makes it the missing one.
        for (const char* name : {"in.ini", "none.ini"})
            arguments.replaceInStrings(QString::fromLatin1(name), dir.filePath(name));
        return testconsole::capture(
            [&] { return runCommandLine(arguments, demo.pcNetwork(), *port, dir.path()); });
    }

private slots:
    // The texts checked are the English ones, whatever the locale of the one who runs them.
    void initTestCase() { qputenv("LC_ALL", "C"); }

    // Asking the parser for an option the command does not define is a fault of ours.
    void cleanup() { testlanguage::restoreEnglish(); }

    // Set before each test function because Qt Test drops the pattern when a function ends; in
    // initTestCase it would not reach the tests. The text is part of the warning
    // QCommandLineParser prints when asked for an option it does not know.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("option not defined"))); }

    // The messages are fragments of the full error: some rows pin the file and line in front,
    // others the range or list that would be accepted.
    void refusedValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("address") << "[module]\nmodule_ip=10.0.0"
                                 << "m.ini:2: module_ip=10.0.0: refused; accepted: an IPv4";
        QTest::newRow("port") << "[module]\ntarget_port=70000"
                              << "from 0 to 65535";
        // "TCP" begins two of the items, but an item must match as a whole.
        QTest::newRow("list") << "[module]\nwork_mode=TCP"
                              << "one of: UDP Mode, TCP Client, UDP Server, TCP Server";
        QTest::newRow("key") << "[module]\ntargetport=1"
                             << "m.ini:2: targetport: unknown key";
        QTest::newRow("section") << "[base]\nmodule_ip=1.2.3.4"
                                 << "m.ini:1: unknown section [base]";
    }
    void refusedValues() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!parseModuleText(text, QStringLiteral("m.ini"), &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // Writes a default area to text, parses it and applies it to a changed copy, which must then
    // equal the original; a field missing from writing, parsing or applying could show up as a
    // difference.
    void fileRoundTripChangesOnlyNamedKeys() {
        const ParameterArea area;
        QString error;
        // "m" is no MAC address, yet it passes: mac is skipped on reading before any value check.
        // The empty version leaves out its line.
        const auto all = parseModuleText(writeModuleFile(area, QStringLiteral("m"), {}),
                                         QStringLiteral("m.ini"), &error);
        QVERIFY2(all, qPrintable(error));
        ParameterArea copy;
        // These two fields are moved away from the source first, so that equality below can come
        // only from the settings having been applied.
        copy.moduleIp = QStringLiteral("1.1.1.1");
        copy.workMode = 0;
        applyModuleSettings(copy, *all);
        QCOMPARE(copy, area);
        const auto one = parseModuleText(QStringLiteral("[module]\nparity=even\nstop_bits=2"),
                                         QStringLiteral("m.ini"), &error);
        applyModuleSettings(copy, *one);
        // The numbers are the data of the list items, not their texts: "even" is stored as 3 and
        // "2" stop bits as 1.
        QCOMPARE(copy.serialFormat.parity, 3);
        QCOMPARE(copy.serialFormat.stopBits, 1);
        QCOMPARE(copy.moduleIp, area.moduleIp);
    }

    // One demonstration serves the whole sequence, since the later steps read back what the
    // earlier write left in the module.
    void serialAndLanCommands() {
        sim::ModsetupDemo demo;
        QString error;
        QVERIFY2(demo.start(&error), qPrintable(error));
        const auto port = platform::createSerialPort();
        QTemporaryDir dir;
        const QString device = platform::comPortDevice(demo.comDevicePattern(), 1);
        // Gives the exit code alone; what the commands produce is checked through the files named
        // with --out.
        const auto run = [&](const QStringList& arguments) {
            return runCommandLine(arguments, demo.pcNetwork(), *port, dir.path());
        };
        const QString read = dir.filePath(QStringLiteral("serial.ini"));
        QCOMPARE(run({"read", "--device", device, "--out", read}), 0);
        // The line break in front ties the match to the start of a line, so a longer key that ends
        // in the same letters does not count.
        QVERIFY(testfiles::readAll(read).contains("\nmodule_ip="));

        const QString edited = dir.filePath(QStringLiteral("edited.ini"));
        testfiles::writeAll(edited, "[module]\ntarget_port=4321\n");
        QCOMPARE(run({"write", "--device", device, "--in", edited}), 0);
        // Reads into the same file again, so the 4321 found next comes from the module's answer
        // and not from edited.ini.
        QCOMPARE(run({"read", "--device", device, "--out", read}), 0);
        QVERIFY(testfiles::readAll(read).contains("\ntarget_port=4321\n"));
        QCOMPARE(run({"version", "--device", device}), 0);

        const QString lan = dir.filePath(QStringLiteral("lan.ini"));
        // The MAC has colons here and none in the batch tests; both forms are taken.
        QCOMPARE(run({"read", "--lan", "00:D0:1A:2B:3C:03", "--out", lan}), 0);
        QVERIFY(testfiles::readAll(lan).contains("\nmodule_ip=10.0.0.9\n"));
        // No demonstration module has this MAC. The short timeout, in milliseconds, keeps the wait
        // down, and a single read that fails gives 1, not the 3 of a batch.
        QCOMPARE(run({"read", "--lan", "00:D0:1A:2B:3C:99", "--timeout", "300"}), 1);
    }

    // Each module's line on stderr in both cases; the bar only on a terminal, and gone
    // (the line cleared) when the batch ends.
    void batchesShowABarOnlyOnATerminal_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QByteArray>("outcome");
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<bool>("terminal");
        const QStringList write{"write",        "--lan", "00D01A2B3C01", "--lan",
                                "00D01A2B3C02", "--in",  "in.ini"};
        const QStringList resetAll{"reset-all", "--timeout", "300"};
        // Both commands run with stderr as a file and as a terminal, four rows in all; the
        // expected outcome and summary are the same in either case.
        for (const bool terminal : {false, true}) {
            const char* to = terminal ? " on a terminal" : " to a file";
            QTest::addRow("write%s", to)
                << write << QByteArray("write") << QByteArray("00:D0:1A:2B:3C:02: sent")
                << QByteArray("2 succeeded, 0 failed") << terminal;
            // No module is named, so the summary counts the demonstration modules that were found
            // on the LAN: three.
            QTest::addRow("reset-all%s", to) << resetAll << QByteArray("reset-all")
                                             << QByteArray("192.168.0.8 : 00D01A2B3C02: reset")
                                             << QByteArray("3 succeeded, 0 failed") << terminal;
        }
    }
    void batchesShowABarOnlyOnATerminal() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, label);
        QFETCH(QByteArray, outcome);
        QFETCH(QByteArray, summary);
        QFETCH(bool, terminal);
        sim::ModsetupDemo demo;
        QVERIFY(demo.start());
        const auto port = platform::createSerialPort();
        QTemporaryDir dir;
        testfiles::writeAll(dir.filePath("in.ini"), "[module]\ntarget_port=4321\n");
        arguments.replaceInStrings(QStringLiteral("in.ini"), dir.filePath("in.ini"));
        const ConsoleText text = testconsole::capture(
            [&] { return runCommandLine(arguments, demo.pcNetwork(), *port, dir.path()); },
            terminal ? StderrTo::Terminal : StderrTo::File);
        QCOMPARE(text.exitCode, 0);
        QVERIFY2(text.err.contains(outcome), text.err);
        QVERIFY2(text.err.contains(summary), text.err);
        // Compared with terminal rather than just verified, so the row fails both when the bar is
        // missing on a terminal and when it leaks into a file.
        QCOMPARE(text.err.contains("\r" + label + " ["), terminal);
        // A carriage return and the erase-line sequence remove the bar; the output must not end
        // there, because the summary is still to come.
        QCOMPARE(text.err.endsWith("\r\033[K"), false);
        QCOMPARE(text.err.contains("\r\033[K"), terminal);
        QVERIFY2(text.out.contains(outcome.left(outcome.indexOf(':', 18))), text.out);
    }

    // The first module answers and the second does not exist, so the batch ends with 3 for a
    // partial failure. The failure line must name the absent module, repeat the time limit and
    // suggest what to look at.
    void absentModuleSaysWhatToCheck() {
        sim::ModsetupDemo demo;
        QVERIFY(demo.start());
        const auto port = platform::createSerialPort();
        QTemporaryDir dir;
        testfiles::writeAll(dir.filePath("in.ini"), "[module]\ntarget_port=4321\n");
        const ConsoleText text = testconsole::capture([&] {
            return runCommandLine({"write", "--lan", "00D01A2B3C01", "--lan", "00D01A2B3C99",
                                   "--in", dir.filePath("in.ini"), "--timeout", "300"},
                                  demo.pcNetwork(), *port, dir.path());
        });
        QCOMPARE(text.exitCode, 3);
        QVERIFY2(text.err.contains("00:D0:1A:2B:3C:99: FAILED: no answer to the search within 300"),
                 text.err);
        // Single words and not the whole sentence, so the advice can be reworded as long as these
        // points stay in it.
        for (const char* remedy : {"power", "cable", "subnet", "--interface", "--timeout"})
            QVERIFY2(text.err.contains(remedy), text.err);
    }

    // A device named with --device is said by its path, with what is there instead; the
    // COM number's setting plays no part.
    void missingDeviceIsNamed_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("version") << QStringList{"version"};
        QTest::newRow("read") << QStringList{"read"};
        // write also needs its --in file; without it the command would stop at a usage error, exit
        // code 2, before reaching the device.
        QTest::newRow("write") << QStringList{"write", "--in", "in.ini"};
    }
    void missingDeviceIsNamed() {
        QFETCH(QStringList, arguments);
        const auto port = platform::createSerialPort();
        // Not started: it supplies just the network argument, and the commands here go to a serial
        // device.
        sim::ModsetupDemo demo;
        QTemporaryDir dir;
        // The texts the shipped lang.txt gives, as beside the installed program.
        QVERIFY(QFile::copy(QStringLiteral(MODSETUP_LANG_FILE), dir.filePath("lang.txt")));
        testfiles::writeAll(dir.filePath("in.ini"), "[module]\ntarget_port=4321\n");
        arguments.replaceInStrings(QStringLiteral("in.ini"), dir.filePath("in.ini"));
        // A path inside the fresh temporary directory, so no real device on the machine can have
        // it.
        const QString device = dir.filePath("ttyNONE0");
        const ConsoleText text = testconsole::capture([&] {
            return runCommandLine(arguments << "--device" << device, demo.pcNetwork(), *port,
                                  dir.path());
        });
        QCOMPARE(text.exitCode, 1);
        // The full path is expected in the message, and the sentence comes from the lang.txt
        // copied above, so a change to that file can break this test.
        QVERIFY2(text.err.contains("The serial device " + device.toUtf8() + " does not exist."),
                 text.err);
        QVERIFY2(text.err.contains("can be opened"), text.err);
        QVERIFY2(!text.err.contains("comdevice") && !text.err.contains("COM"), text.err);
    }

    void everyCommandHasHelpWithAnExample_data() {
        QTest::addColumn<QString>("word");
        for (const char* word : {"search", "read", "write", "reset-all", "version", "help"})
            QTest::newRow(word) << word;
    }
    // Asks for the same help in two ways, "help read" and "read --help", and requires identical
    // output and success from both.
    void everyCommandHasHelpWithAnExample() {
        QFETCH(QString, word);
        // Not started, because help has to work with no module there to answer.
        sim::ModsetupDemo demo;
        const auto port = platform::createSerialPort();
        QTemporaryDir dir;
        const auto run = [&](const QStringList& arguments) {
            return testconsole::capture(
                [&] { return runCommandLine(arguments, demo.pcNetwork(), *port, dir.path()); });
        };
        const ConsoleText asked = run({"help", word});
        const ConsoleText flag = run({word, "--help"});
        QCOMPARE(asked.exitCode, 0);
        QCOMPARE(flag.exitCode, 0);
        QCOMPARE(flag.out, asked.out);
        QVERIFY2(asked.out.startsWith("Usage: modsetup " + word.toUtf8()), asked.out);
        // No line may end in a space, which wrapping or padding of the option table could leave
        // behind.
        QVERIFY2(!asked.out.contains(" \n"), asked.out);
        // The example must start with the command itself, indented by two spaces under its
        // heading.
        QVERIFY2(asked.out.contains("\nExample:\n  modsetup " + word.toUtf8()), asked.out);
    }

    // A bad file is a fatal error (1), found before anything is sent.
    void badFilesExitOne_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no such file")
            << QStringList{"write", "--lan", "00D01A2B3C01", "--in", "none.ini"};
        QTest::newRow("no new password file")
            << QStringList{"reset-all", "--new-password-file", "none.txt"};
        QTest::newRow("no password file") << QStringList{"search", "--password-file", "none.txt"};
    }
    // The two passwords and the configuration are read from files by different options, yet a
    // missing file ends the same way for all: exit code 1, its path on stderr and nothing on
    // stdout.
    void badFilesExitOne() {
        QFETCH(QStringList, arguments);
        sim::ModsetupDemo demo;
        QVERIFY(demo.start());
        const auto port = platform::createSerialPort();
        QTemporaryDir dir;
        // Replaces just the common beginning, so none.ini and none.txt both become paths in the
        // empty temporary directory.
        arguments.replaceInStrings(QStringLiteral("none."), dir.filePath("none."));
        const ConsoleText text = testconsole::capture(
            [&] { return runCommandLine(arguments, demo.pcNetwork(), *port, dir.path()); });
        QCOMPARE(text.exitCode, 1);
        QVERIFY2(text.err.contains(dir.filePath("none.").toUtf8()), text.err);
        QVERIFY(text.out.isEmpty());
    }

    // reset-all asks a person at a terminal first, and --yes does not ask; a script, with
    // no terminal to ask, resets as it always did.
    void resetAllAsksOnlyOnATerminal_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("typed"); // null: stdin is no terminal
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("question"); // empty: not asked
        QTest::addColumn<QByteArray>("said");
        const QStringList resetAll{"reset-all", "--timeout", "300"};
        const QByteArray question("Reset every module on the LAN? [y/N]");
        const QByteArray reset("192.168.0.8 : 00D01A2B3C02: reset");
        QTest::newRow("terminal, y") << resetAll << QByteArray("y\n") << 0 << question << reset;
        QTest::newRow("terminal, n")
            << resetAll << QByteArray("n\n") << 1 << question << QByteArray("nothing done");
        // Enter alone counts as no, in line with the capital N in the question.
        QTest::newRow("terminal, Enter")
            << resetAll << QByteArray("\n") << 1 << question << QByteArray("nothing done");
        // The typed answer is n on purpose: if --yes still read an answer, the reset would be
        // declined and the row would fail.
        QTest::newRow("terminal, --yes")
            << resetAll + QStringList{"--yes"} << QByteArray("n\n") << 0 << QByteArray() << reset;
        // The question is Chinese but the answer is still the letter y.
        QTest::newRow("terminal, Chinese")
            << resetAll + QStringList{"--lang", "zh"} << QByteArray("y\n") << 0
            << QByteArray("复位局域网上的全部模块吗？ [y/N]")
            << QByteArray("192.168.0.8 : 00D01A2B3C02：已复位");
        // A null array, not an empty one: the test uses isNull to decide whether stdin is a
        // terminal at all.
        QTest::newRow("no terminal") << resetAll << QByteArray() << 0 << QByteArray() << reset;
    }
    void resetAllAsksOnlyOnATerminal() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, typed);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, question);
        QFETCH(QByteArray, said);
        sim::ModsetupDemo demo;
        QVERIFY(demo.start());
        int rewritten = 0;
        // Counts the modules that had their configuration written, so the test sees what happened
        // to them and not just what the command said.
        for (const auto& module : demo.lanModules())
            connect(module.get(), &sim::SingleModule::written, this, [&rewritten] { ++rewritten; });
        const auto port = platform::createSerialPort();
        QTemporaryDir dir;
        // Stderr is a file in all rows, even where a question is expected: what decides whether to
        // ask is stdin.
        const ConsoleText text = testconsole::capture(
            [&] { return runCommandLine(arguments, demo.pcNetwork(), *port, dir.path()); },
            StderrTo::File, typed.isNull() ? std::nullopt : std::optional(typed));
        QCOMPARE(text.exitCode, exitCode);
        QVERIFY2(text.err.contains(said), text.err);
        // With no question expected, the mark [y/N] must be missing altogether, which also catches
        // a question in the wrong language.
        QVERIFY2(question.isEmpty() ? !text.err.contains("[y/N]") : text.err.contains(question),
                 text.err);
        // Declined: no module was reset.
        QCOMPARE(rewritten, exitCode == 0 ? 3 : 0);
    }

    // Every usage error ends with the hint to its command's help, in either language.
    void usageErrors_data() {
        // The second column is the command whose help the closing hint must name.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("word");
        QTest::newRow("no address") << QStringList{"read"} << "read";
        QTest::newRow("two addresses")
            << QStringList{"read", "--com", "1", "--device", "/dev/x"} << "read";
        QTest::newRow("version over the LAN")
            << QStringList{"version", "--lan", "00D01A2B3C03"} << "version";
        QTest::newRow("bad MAC") << QStringList{"read", "--lan", "00D0"} << "read";
        // runOnDemo puts a good in.ini in place, so the short MAC is the one thing wrong with this
        // command.
        QTest::newRow("bad MAC in a write")
            << QStringList{"write", "--lan", "00D0", "--in", "in.ini"} << "write";
        QTest::newRow("bad COM") << QStringList{"version", "--com", "zero"} << "version";
        QTest::newRow("write without --in")
            << QStringList{"write", "--lan", "00D01A2B3C01"} << "write";
        QTest::newRow("no such interface")
            << QStringList{"search", "--interface", "nosuch0"} << "search";
        QTest::newRow("unknown option") << QStringList{"search", "--fast"} << "search";
        QTest::newRow("unknown language") << QStringList{"search", "--lang=fr"} << "search";
        // An unknown word has no help of its own, so the hint leads to the help of "help".
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "help";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, word);
        // Runs the command once per locale, with the hint expected in that language. The locale
        // set here replaces the one from initTestCase, and cleanup puts English back for the next
        // test.
        for (const auto& [lcAll, ending] : testlanguage::usageHintEndings("modsetup", word)) {
            qputenv("LC_ALL", lcAll);
            const ConsoleText text = runOnDemo(arguments);
            QCOMPARE(text.exitCode, 2);
            // Usage errors go to stderr alone, so a script that reads stdout gets no stray text.
            QVERIFY(text.out.isEmpty());
            QVERIFY2(text.err.endsWith(ending), text.err);
        }
    }
    // Each kind of text in the language chosen, and only in it: a usage error, a file that
    // is not there, a module that does not answer, a batch's summary, a table's headings
    // and a help text.
    void textsInTheLanguageChosen_data() {
        const QStringList write{"write", "--lan",  "00D01A2B3C01", "--lan", "00D01A2B3C99",
                                "--in",  "in.ini", "--timeout",    "300"};
        // A row holds its name, the arguments, the exit code, then the English and the Chinese
        // text to look for; the helper repeats it for the different ways of choosing a language.
        testlanguage::addRowsUnderEveryChoice({
            {"usage error",
             {"read"},
             2,
             "give one of --lan MAC, --com N or --device PATH (see `modsetup help read`)",
             "请给出 --lan MAC、--com N 或 --device PATH 之一（见 `modsetup help read`）"},
            {"missing file",
             {"write", "--lan", "00D01A2B3C01", "--in", "none.ini"},
             1,
             "none.ini: cannot be read",
             "none.ini：无法读取"},
            {"no answer", write, 3, "00:D0:1A:2B:3C:99: FAILED: no answer to the search within 300",
             "00:D0:1A:2B:3C:99：失败：搜索没有应答（300毫秒内）"},
            {"batch", write, 3, "modsetup: 1 succeeded, 1 failed", "modsetup: 1 个成功，1 个失败"},
            {"table", {"search"}, 0, "VERSION", "版本"},
            {"help", {"help", "write"}, 0, "Usage: modsetup write", "用法：modsetup write"},
        });
    }
    void textsInTheLanguageChosen() {
        QFETCH(QStringList, arguments);
        const testlanguage::Choice& chosen = testlanguage::applyRowChoice();
        // Some choices are made by an option, so whatever the choice brings is appended to the
        // row's own arguments.
        const ConsoleText text = runOnDemo(arguments + chosen.option);
        // Joined because the rows differ in where their text goes: errors and summaries to stderr,
        // help to stdout.
        testlanguage::compareWithRow(text.exitCode, text.out + text.err);
    }

    // JSON keys and values, the reasons of failures included, do not depend on the language;
    // the words on stderr do.
    void jsonTheSameInBothLanguages_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("search") << QStringList{"search"};
        QTest::newRow("write") << QStringList{"write",  "--lan",        "00D01A2B3C01",
                                              "--lan",  "00D01A2B3C99", "--in",
                                              "in.ini", "--timeout",    "300"};
        QTest::newRow("reset-all") << QStringList{"reset-all", "--timeout", "300"};
    }
    void jsonTheSameInBothLanguages() {
        QFETCH(QStringList, arguments);
        // English is chosen by option here and Chinese through the applied choice below, with no
        // --lang, so the second run must come after it.
        const ConsoleText english = runOnDemo(arguments + QStringList{"--json", "--lang", "en"});
        testlanguage::apply(testlanguage::choices()[1]);
        const ConsoleText chinese = runOnDemo(arguments + QStringList{"--json"});
        QCOMPARE(chinese.exitCode, english.exitCode);
        // Compared byte for byte: a translated reason of failure inside the JSON would show up
        // here.
        QCOMPARE(chinese.out, english.out);
        QVERIFY2(!testlanguage::hasChinese(english.out + english.err), english.err);
        // A command may say nothing on stderr, so Chinese is expected there just when the English
        // run printed something.
        QCOMPARE(testlanguage::hasChinese(chinese.err), !english.err.isEmpty());
    }
};

// Runs the tests on a QCoreApplication, without a GUI, as the command words themselves need Qt
// Core only.
QTEST_GUILESS_MAIN(TestModsetupCli)
#include "tst_modsetupcli.moc"
