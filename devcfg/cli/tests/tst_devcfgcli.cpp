// devcfg's command words in process against the demo modules on the virtual LAN: the
// documents of search and read, a write that reaches one module and not another, the
// usage errors, an upgrade and its image checked before anything goes out, and the help
// of every command.
#include "CliLanguageChoices.h"
#include "CliSession.h"
#include "ConsoleCapture.h"
#include "ModuleSimulator.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace devcfg;
using testconsole::ConsoleText;

namespace {

const QString K3x = QStringLiteral("00:1A:2B:3C:00:07");
const QString K2x = QStringLiteral("00:1A:2B:3C:00:08");
const QString OwnLogin = QStringLiteral("00:1A:2B:3C:00:0A"); // refuses the default login
const QString Absent = QStringLiteral("00:1A:2B:3C:00:99");

QSet<QString> keysOf(const QJsonObject& object) {
    const QStringList keys = object.keys();
    return {keys.begin(), keys.end()};
}

QJsonObject documentOf(const ConsoleText& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("stdout is no JSON document: %s", text.out.constData());
    return document.object();
}

} // namespace

class TestDevcfgCli : public QObject {
    Q_OBJECT

    // A fresh LAN for each test: a write in one must not show in the next.
    std::unique_ptr<sim::DemoLan> m_lan;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_datagrams = 0;

    ConsoleText run(const QStringList& arguments) {
        return testconsole::capture(
            [&] { return runCommandLine(arguments, &m_lan->pcNetwork(), m_dir->path()); });
    }
    QString path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    // The texts checked are the English ones, whatever the locale of the one who runs them.
    void initTestCase() { qputenv("LC_ALL", "C"); }

    void cleanup() { testlanguage::restoreEnglish(); }

    void init() {
        m_lan = std::make_unique<sim::DemoLan>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_datagrams = 0;
        m_lan->lan().setDropFilter(
            [this](const platform::Datagram&, const platform::Ipv4Address&, quint16) {
                ++m_datagrams;
                return false;
            });
    }

    void searchListsEveryModuleWithTheDocumentedFields() {
        const ConsoleText text = run({"search", "--json", "--expect", "4"});
        QCOMPARE(text.exitCode, 0);
        const QJsonObject document = documentOf(text);
        QCOMPARE(keysOf(document), (QSet<QString>{"count", "modules"}));
        QCOMPARE(document.value("count").toInt(), 4);
        const QJsonArray modules = document.value("modules").toArray();
        QCOMPARE(modules.size(), 4);
        QStringList macs;
        for (const QJsonValue module : modules) {
            QCOMPARE(keysOf(module.toObject()), (QSet<QString>{"ip", "name", "mac", "version"}));
            macs << module.toObject().value("mac").toString();
        }
        QVERIFY(macs.contains(K3x) && macs.contains(OwnLogin));
    }

    void searchWithReadGivesPortCountsOrNull() {
        const ConsoleText text = run({"search", "--read", "--json", "--expect", "4"});
        // The module with its own login refuses the read: some read, some not.
        QCOMPARE(text.exitCode, 3);
        QHash<QString, QJsonValue> ports;
        for (const QJsonValue module : documentOf(text).value("modules").toArray())
            ports.insert(module.toObject().value("mac").toString(),
                         module.toObject().value("ports"));
        QCOMPARE(ports.value(K3x), QJsonValue(3));
        QCOMPARE(ports.value(K2x), QJsonValue(2));
        QVERIFY(ports.value(OwnLogin).isNull());
        QVERIFY2(text.err.contains(OwnLogin.toLatin1() + ": not read"), text.err);
    }

    void readWritesTheFileAndItsDocument() {
        const QString out = path("unit.ini");
        const ConsoleText text = run({"read", "001A2B3C0008", "--out", out, "--json"});
        QCOMPARE(text.exitCode, 0);
        const QJsonObject document = documentOf(text);
        QCOMPARE(keysOf(document), (QSet<QString>{"mac", "file", "configuration"}));
        QCOMPARE(document.value("mac").toString(), K2x);
        QCOMPARE(document.value("file").toString(), out);
        const QJsonObject configuration = document.value("configuration").toObject();
        QCOMPARE(keysOf(configuration), (QSet<QString>{"module", "base", "port0", "port1", "raw"}));
        QCOMPARE(configuration.value("base").toObject().value("static_ip").toString(),
                 QStringLiteral("192.168.0.8"));
        QVERIFY(configuration.value("raw").toObject().contains("image"));
        QVERIFY(testfiles::readAll(out).contains("\nstatic_ip=192.168.0.8\n"));
    }

    void readWithoutOutPrintsTheFileAndNullInJson() {
        const ConsoleText plain = run({"read", K3x});
        QCOMPARE(plain.exitCode, 0);
        QVERIFY2(plain.out.contains("[port2]") && plain.out.contains("\nstatic_ip=192.168.0.7\n"),
                 plain.out);
        const ConsoleText json = run({"read", K3x, "--json"});
        QVERIFY(documentOf(json).value("file").isNull());
    }

    void writeBatchWithOneRefusingModuleIsPartial() {
        const QString in = path("port.ini");
        testfiles::writeAll(in, "[port0]\nlocal_port=4321\n");
        const ConsoleText text = run({"write", K3x, OwnLogin, "--in", in, "--json"});
        QCOMPARE(text.exitCode, 3);
        const QJsonObject document = documentOf(text);
        QCOMPARE(keysOf(document), (QSet<QString>{"succeeded", "failed", "results"}));
        QCOMPARE(document.value("succeeded").toInt(), 1);
        QCOMPARE(document.value("failed").toInt(), 1);
        const QJsonArray results = document.value("results").toArray();
        QCOMPARE(keysOf(results[0].toObject()), (QSet<QString>{"mac", "ok", "sent"}));
        QCOMPARE(results[0].toObject().value("sent").toArray(), QJsonArray{"port0"});
        QCOMPARE(keysOf(results[1].toObject()), (QSet<QString>{"mac", "ok", "error"}));
        QCOMPARE(results[1].toObject().value("mac").toString(), OwnLogin);
        QVERIFY(!results[1].toObject().value("ok").toBool());
        // Each module's outcome on stderr, then the count.
        QVERIFY2(text.err.contains(K3x.toLatin1() + ": sent port0"), text.err);
        QVERIFY2(text.err.contains(OwnLogin.toLatin1() + ": FAILED: "), text.err);
        QVERIFY2(text.err.contains("1 succeeded, 1 failed"), text.err);

        const ConsoleText reread = run({"read", K3x, "--json"});
        QCOMPARE(documentOf(reread)
                     .value("configuration")
                     .toObject()
                     .value("port0")
                     .toObject()
                     .value("local_port")
                     .toString(),
                 QStringLiteral("4321"));
    }

    void noAnswerSaysWhatToCheck() {
        const QString in = path("port.ini");
        testfiles::writeAll(in, "[port0]\nlocal_port=4321\n");
        const ConsoleText text = run({"write", K3x, Absent, "--in", in, "--timeout", "200"});
        QCOMPARE(text.exitCode, 3);
        for (const char* remedy :
             {"no answer within 200 ms", "power", "cable", "subnet", "--interface", "--timeout"})
            QVERIFY2(text.err.contains(remedy), text.err);
    }

    // `all` asks a person at a terminal how many modules it found, and acts only on "y".
    void allAsksOnATerminal_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("said");
        // The module with its own login refuses: some succeeded, some failed.
        QTest::newRow("y") << QByteArray("y\n") << 3 << QByteArray("3 succeeded, 1 failed");
        QTest::newRow("n") << QByteArray("n\n") << 1 << QByteArray("devcfg: nothing done");
    }
    void allAsksOnATerminal() {
        QFETCH(QByteArray, typed);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, said);
        const ConsoleText text = testconsole::capture(
            [&] {
                return runCommandLine({"save", "all"}, &m_lan->pcNetwork(), m_dir->path());
            },
            testconsole::StderrTo::Terminal, typed);
        QCOMPARE(text.exitCode, exitCode);
        QVERIFY2(text.err.contains("Act on all 4 modules found? [y/N]"), text.err);
        QVERIFY2(text.err.contains(said), text.err);
        QCOMPARE(text.err.contains(K3x.toLatin1() + ": saved"), exitCode != 1);
    }

    // Every usage error ends with the hint to its command's help, in either language.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("word");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "help";
        QTest::newRow("unknown option") << QStringList{"search", "--fast"} << "search";
        QTest::newRow("unknown language") << QStringList{"search", "--lang", "fr"} << "search";
        QTest::newRow("language without a value") << QStringList{"search", "--lang"} << "search";
        QTest::newRow("help of no command") << QStringList{"help", "frobnicate"} << "help";
        QTest::newRow("read without a MAC") << QStringList{"read"} << "read";
        QTest::newRow("read of two") << QStringList{"read", K3x, K2x} << "read";
        QTest::newRow("not a MAC") << QStringList{"save", "00:1A:2B"} << "save";
        QTest::newRow("all without --yes") << QStringList{"reset", "all"} << "reset";
        QTest::newRow("write without --in") << QStringList{"write", K3x} << "write";
        QTest::newRow("write of no module") << QStringList{"write", "--in", "in.ini"} << "write";
        QTest::newRow("expect no number") << QStringList{"search", "--expect", "some"} << "search";
        QTest::newRow("timeout no number")
            << QStringList{"search", "--timeout", "soon"} << "search";
        QTest::newRow("upgrade without --image") << QStringList{"upgrade", K3x} << "upgrade";
        QTest::newRow("--ip for two")
            << QStringList{"upgrade", K3x, K2x, "--image", "f", "--ip", "192.168.0.7"} << "upgrade";
        QTest::newRow("--ip no address")
            << QStringList{"upgrade", K3x, "--image", "f", "--ip", "192.168.0"} << "upgrade";
        QTest::newRow("no such interface")
            << QStringList{"search", "--interface", "nosuch0"} << "search";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, word);
        testfiles::writeAll(path("in.ini"), "[port0]\nlocal_port=4321\n");
        arguments.replaceInStrings(QStringLiteral("in.ini"), path("in.ini"));
        for (const auto& [lcAll, ending] : testlanguage::usageHintEndings("devcfg", word)) {
            qputenv("LC_ALL", lcAll);
            const ConsoleText text = run(arguments);
            QCOMPARE(text.exitCode, 2);
            QVERIFY(text.out.isEmpty());
            QVERIFY2(text.err.endsWith(ending), text.err);
        }
        QCOMPARE(m_datagrams, 0);
    }

    void badFilesSendNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("unknown key")
            << QStringList{"write", K3x, "--in", "bad.ini"} << QByteArray("bad.ini:2");
        QTest::newRow("no file") << QStringList{"write", K3x, "--in", "none.ini"}
                                 << QByteArray("none.ini");
        QTest::newRow("same address on two")
            << QStringList{"write", K3x, K2x, "--in", "address.ini"} << QByteArray("--table");
    }
    void badFilesSendNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, said);
        testfiles::writeAll(path("bad.ini"), "[base]\nno_such_key=1\n");
        testfiles::writeAll(path("address.ini"), "[base]\nstatic_ip=192.168.0.20\n");
        arguments[arguments.indexOf("--in") + 1] = path(arguments.last());
        const ConsoleText text = run(arguments);
        QCOMPARE(text.exitCode, 1);
        QVERIFY2(text.err.contains(said) && text.err.contains("nothing was sent"), text.err);
        QCOMPARE(m_datagrams, 0);
    }

    void upgradeImageCheckedBeforeAnythingIsSent_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("missing") << "missing.bin" << QByteArray("no such file");
        QTest::newRow("a folder") << "folder" << QByteArray("not a regular file");
        QTest::newRow("too large") << "large.bin" << QByteArray("at most 33553919 bytes");
    }
    void upgradeImageCheckedBeforeAnythingIsSent() {
        QFETCH(QString, image);
        QFETCH(QByteArray, said);
        QVERIFY(QDir(m_dir->path()).mkdir("folder"));
        QFile large(path("large.bin"));
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(33553920));
        large.close();
        const ConsoleText text = run({"upgrade", "all", "--yes", "--image", path(image)});
        QCOMPARE(text.exitCode, 1);
        QVERIFY2(text.err.contains(path(image).toUtf8()) && text.err.contains(said), text.err);
        QCOMPARE(m_datagrams, 0);
    }

    void upgradeOfOneFoundAndOneAbsentIsPartial() {
        const QString image = path("fw.bin");
        testfiles::writeAll(image, QByteArray(3000, 'F'));
        const QString oldFirmware = QStringLiteral("00:1A:2B:3C:00:09"); // takes it unenciphered
        const ConsoleText text =
            run({"upgrade", oldFirmware, Absent, "--image", image, "--json", "--timeout", "300"});
        QCOMPARE(text.exitCode, 3);
        const QJsonArray results = documentOf(text).value("results").toArray();
        QCOMPARE(results.size(), 2);
        QCOMPARE(keysOf(results[0].toObject()), (QSet<QString>{"mac", "ok", "ip"}));
        QCOMPARE(results[0].toObject().value("ip").toString(), QStringLiteral("192.168.0.9"));
        QVERIFY(results[0].toObject().value("ok").toBool());
        QVERIFY2(results[1].toObject().value("error").toString().contains("--ip"), text.out);
        QCOMPARE(m_lan->bootLoader(2).receivedImage(), QByteArray(3000, 'F'));
    }

    // Both ways to ask give the same text, and it ends with an example that is itself a
    // command line devcfg accepts.
    void everyCommandHasHelpWithAnExample_data() {
        QTest::addColumn<QString>("word");
        for (const char* word :
             {"search", "read", "write", "save", "reset", "default", "upgrade", "help"})
            QTest::newRow(word) << word;
    }
    void everyCommandHasHelpWithAnExample() {
        QFETCH(QString, word);
        const ConsoleText asked = run({"help", word});
        QCOMPARE(asked.exitCode, 0);
        const ConsoleText flag = run({word, "--help"});
        QCOMPARE(flag.exitCode, 0);
        QCOMPARE(flag.out, asked.out);
        const QString help = QString::fromUtf8(asked.out);
        const qsizetype at = help.indexOf(QStringLiteral("\nExample:\n  devcfg ") + word);
        QVERIFY2(at > 0, qPrintable(help));
        const QString example = help.mid(at).section(QLatin1Char('\n'), 2, 2).trimmed();
        QStringList arguments = QProcess::splitCommand(example).mid(1);
        arguments << "--timeout"
                  << "100";
        QVERIFY(run(arguments).exitCode != 2);
    }

    void overviewListsTheExitCodes() {
        const ConsoleText text = run({"help"});
        QCOMPARE(text.exitCode, 0);
        QVERIFY(text.out.contains("0 all succeeded, 1 none succeeded or a fatal error, "
                                  "2 usage error, 3 some succeeded and some failed"));
    }
    // Each kind of text in the language chosen, and only in it: a usage error, a file that
    // is not there, a file's line, a module that does not answer, a batch's outcome and summary, a
    // table's headings and a help text.
    void textsInTheLanguageChosen_data() {
        testlanguage::addRowsUnderEveryChoice({
            {"usage error",
             {"read"},
             2,
             "devcfg: read needs MAC (see `devcfg help read`)",
             "devcfg: read 需要 MAC（见 `devcfg help read`）"},
            {"missing file",
             {"write", K3x, "--in", "none.ini"},
             1,
             "none.ini: cannot be read",
             "none.ini：无法读取"},
            {"file line",
             {"write", K3x, "--in", "bad.ini"},
             1,
             "bad.ini:2: [base] no_such_key: unknown key; accepted: ip_type",
             "bad.ini:2：[base] no_such_key：未知的键；可用：ip_type"},
            {"no answer",
             {"save", Absent, "--timeout", "200"},
             1,
             ": FAILED: no answer within 200 ms: check the module's power",
             "：失败：没有应答（200毫秒内）：请检查模块的电源"},
            {"batch",
             {"write", K3x, OwnLogin, "--in", "port.ini"},
             3,
             "1 succeeded, 1 failed",
             "1 个成功，1 个失败"},
            {"table", {"search", "--expect", "4"}, 0, "NAME", "设备名称"},
            {"help", {"help", "write"}, 0, "Usage: devcfg write", "用法：devcfg write"},
        });
    }
    void textsInTheLanguageChosen() {
        QFETCH(QStringList, arguments);
        testfiles::writeAll(path("port.ini"), "[port0]\nlocal_port=4321\n");
        testfiles::writeAll(path("bad.ini"), "[base]\nno_such_key=1\n");
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^(none|port|bad)\\.ini$")),
                                   path(QStringLiteral("\\1.ini")));
        const testlanguage::Choice& chosen = testlanguage::applyRowChoice();
        const ConsoleText text = run(arguments + chosen.option);
        testlanguage::compareWithRow(text.exitCode, text.out + text.err);
    }

    // JSON keys and values, the reasons of failures included, do not depend on the language;
    // the words on stderr do.
    void jsonTheSameInBothLanguages_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("search") << QStringList{"search", "--expect", "4"};
        QTest::newRow("no answer") << QStringList{"save", Absent, "--timeout", "200"};
        QTest::newRow("batch") << QStringList{"write", K3x, OwnLogin, "--in", "port.ini"};
        QTest::newRow("read") << QStringList{"read", K2x};
    }
    void jsonTheSameInBothLanguages() {
        QFETCH(QStringList, arguments);
        // Each run on modules as they were at the start: a write changes them.
        const auto runFresh = [&](const QStringList& more) {
            init();
            testfiles::writeAll(path("port.ini"), "[port0]\nlocal_port=4321\n");
            QStringList all = arguments + more;
            all.replaceInStrings(QStringLiteral("port.ini"), path(QStringLiteral("port.ini")));
            return run(all);
        };
        const ConsoleText english = runFresh({"--json", "--lang", "en"});
        testlanguage::apply(testlanguage::choices()[1]);
        const ConsoleText chinese = runFresh({"--json"});
        QCOMPARE(chinese.exitCode, english.exitCode);
        QCOMPARE(chinese.out, english.out);
        QVERIFY2(!testlanguage::hasChinese(english.out + english.err), english.err);
        QCOMPARE(testlanguage::hasChinese(chinese.err), !english.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDevcfgCli)
#include "tst_devcfgcli.moc"
