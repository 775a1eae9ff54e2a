// The window command line's decisions made before Qt starts: which arguments are Qt's own
// and which platform is asked for, and whether that platform has a display to draw on.
#include "CommandLine.h"

#include <QTemporaryDir>
#include <QTest>

#include <map>

using Environment = std::map<QString, QString>;
// Lets QTest carry the map through a data column and QFETCH, which need a registered metatype.
Q_DECLARE_METATYPE(Environment)

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void qtOptionsAreTakenOut_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("kept");
        const QString program = QStringLiteral("devcfg");
        QTest::newRow("one dash flag")
            << QStringList{program, "-reverse", "--version"} << QStringList{program, "--version"};
        QTest::newRow("two dash flag")
            << QStringList{program, "--reverse", "--demo"} << QStringList{program, "--demo"};
        // The values are separate arguments here, so "offscreen" and "Fusion" must go along with
        // the options before them, while "--demo" between the two pairs stays.
        QTest::newRow("option and its value")
            << QStringList{program, "-platform", "offscreen", "--demo", "-style", "Fusion"}
            << QStringList{program, "--demo"};
        // With the value joined by "=", the option is complete in one argument; taking the next
        // one as well would lose "--help".
        QTest::newRow("assigned value")
            << QStringList{program, "-style=Fusion", "--help"} << QStringList{program, "--help"};
        // An option that is not Qt's stays in the list, and so does the word after it.
        QTest::newRow("own options stay") << QStringList{program, "--no-such-option", "word"}
                                          << QStringList{program, "--no-such-option", "word"};
        // The first argument is kept even when it looks like an option. Treated as one,
        // "-platform" would swallow "--demo" and leave an empty list.
        QTest::newRow("program name is never an option")
            << QStringList{"-platform", "--demo"} << QStringList{"-platform", "--demo"};
    }
    void qtOptionsAreTakenOut() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, kept);
        QCOMPARE(platform::withoutQtOptions(arguments), kept);
    }

    void platformFromArgumentsBeforeEnvironment() {
        const QStringList arguments{"tcptool", "--platform", "offscreen"};
        QCOMPARE(platform::requestedPlatform(arguments, "xcb"), QStringLiteral("offscreen"));
        QCOMPARE(platform::requestedPlatform({"tcptool"}, "xcb"), QStringLiteral("xcb"));
        // An option at the end of the list has no value to read. With nothing from the environment
        // either, the result is empty; QCOMPARE treats a null and an empty QString as equal.
        QCOMPARE(platform::requestedPlatform({"tcptool", "-platform"}, ""), QString());
    }

    void displayAvailable_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<bool>("available");
        const Environment none;
        const Environment x11{{"DISPLAY", ":0"}};
        const Environment wayland{{"WAYLAND_DISPLAY", "wayland-1"}};
        QTest::newRow("ssh without forwarding") << QString() << none << false;
        // A variable that is set but empty counts the same as one that is not set.
        QTest::newRow("empty DISPLAY") << QString() << Environment{{"DISPLAY", ""}} << false;
        QTest::newRow("X11 session") << QString() << x11 << true;
        QTest::newRow("Wayland session") << QString() << wayland << true;
        QTest::newRow("xcb asked, only Wayland") << "xcb" << wayland << false;
        QTest::newRow("wayland asked, only X11") << "wayland" << x11 << false;
        // One usable entry in the list is enough: there is no Wayland display in this environment,
        // but xcb finds DISPLAY.
        QTest::newRow("list falls back to xcb") << "wayland;xcb" << x11 << true;
        QTest::newRow("offscreen needs nothing") << "offscreen" << none << true;
        // What follows the colon belongs to the plugin and must not keep "offscreen" from being
        // recognised.
        QTest::newRow("plugin options") << "offscreen:fontconfig" << none << true;
        // A name that is not known is reported as available, so the start goes on.
        QTest::newRow("unknown plugin left to Qt") << "someplugin" << none << true;
    }
    void displayAvailable() {
        QFETCH(QString, platform);
        QFETCH(Environment, environment);
        QFETCH(bool, available);
        // Stands in for the process environment, so the rows give the same result on a desktop and
        // on a build machine. A variable that is not in the map comes back as a null QString.
        const auto lookup = [&](const char* name) {
            const auto found = environment.find(QString::fromLatin1(name));
            return found == environment.end() ? QString() : found->second;
        };
        QCOMPARE(platform::displayAvailable(platform, lookup), available);
    }

    // A Wayland compositor that only left its socket in the runtime folder.
    void waylandSocketInRuntimeFolder() {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const auto lookup = [&](const char* name) {
            return QByteArray(name) == "XDG_RUNTIME_DIR" ? runtime.path() : QString();
        };
        // The folder alone is not enough; this check shows that the file made next is what changes
        // the answer.
        QVERIFY(!platform::displayAvailable(QString(), lookup));
        // An ordinary file takes the socket's place, so the answer must come from the name being
        // there and not from a connection.
        QFile socket(runtime.filePath("wayland-0"));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();
        QVERIFY(platform::displayAvailable(QString(), lookup));
    }
};

// Runs on a QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
