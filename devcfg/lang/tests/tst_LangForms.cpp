// The captions of the four forms, on small stand-in forms that name their controls as the
// real ones do: first application, the language command twice, the status panels; and the
// message about a file beside the program that could not be copied, over the main window.
#include "CaptionSnapshot.h"
#include "ControlNames.h"
#include "FakeDesktop.h"
#include "ProgramFiles.h"
#include "untLang.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>

using namespace devcfg;
using namespace langtest;

namespace {

// Marks a caption that has not been set yet; captionsEveryControl fails wherever it is still
// found. This works only while no real caption contains a question mark.
constexpr char Unset[] = "?";
const QString Version = QStringLiteral("1.4.2.0");

// The parent owns the new control. Group boxes, trees, tabs and combo boxes have no setText, so
// the constexpr test keeps the call from being compiled for them; they get their placeholder from
// the caller or start blank.
template <typename Control> Control* Add(QWidget* parent, const QString& name) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    if constexpr (std::is_base_of_v<QLabel, Control> || std::is_base_of_v<QAbstractButton, Control>)
        control->setText(Unset);
    return control;
}

QComboBox* AddCombo(QWidget* parent, const QString& name, int items, int selected) {
    auto* combo = Add<QComboBox>(parent, name);
    for (int i = 0; i < items; ++i)
        combo->addItem(Unset);
    combo->setCurrentIndex(selected);
    return combo;
}

// Takes a QWidget so that it serves both a menu and the menu bar. The action is made a child of
// the menu because addAction only lists an action and does not own it.
QAction* AddAction(QWidget* menu, const QString& name) {
    auto* action = new QAction(Unset, menu);
    action->setObjectName(name);
    menu->addAction(action);
    return action;
}

// The main window's controls, named as on the real form.
std::unique_ptr<QMainWindow> MainFixture() {
    auto form = std::make_unique<QMainWindow>();
    form->setObjectName(control::frm_Main);
    auto* device = form->menuBar()->addMenu(Unset);
    device->setObjectName(control::mniN1);
    for (const QString& name : DeviceMenuEntries.mid(0, 3))
        AddAction(device, name);
    device->addSeparator()->setObjectName(control::mniN5);
    AddAction(device, DeviceMenuEntries.last());
    AddAction(form->menuBar(), control::mniEnglish1);
    AddAction(form->menuBar(), control::mniN2);

    auto* central = new QWidget;
    form->setCentralWidget(central);
    Add<QGroupBox>(central, control::grp_SearchList);
    Add<QGroupBox>(central, control::grp_BaseSave);
    auto* list = Add<QTreeWidget>(central, control::lv1);
    list->setHeaderLabels({Unset, Unset, Unset, Unset});
    for (const QString& name : MainButtons)
        Add<QPushButton>(central, name);
    for (const QString& name : BaseLabels)
        Add<QLabel>(central, name);
    AddCombo(central, control::cbb_AddrType, 2, 1);

    auto* pages = Add<QTabWidget>(central, control::pgc1);
    // One selection per port page: the last of three entries, the first, and none. Applying texts
    // must keep each of them, and the -1 case would expose a routine that selects an entry by
    // itself.
    const int selections[] = {2, 0, -1};
    for (int port = 0; port < 3; ++port) {
        const QString digit = QString::number(port);
        auto* page = new QWidget;
        // Page names count from 1 while the controls on a page end in the port number, which
        // counts from 0: port 0 lies on ts1 and its labels end in 0.
        page->setObjectName("ts" + QString::number(port + 1));
        pages->addTab(page, Unset);
        for (const QString& name : PortLabels)
            Add<QLabel>(page, name + digit);
        AddCombo(page, control::cbb_TCPStyle + digit, 3, selections[port]);
        Add<QCheckBox>(page, control::chk_RFC2217 + digit);
    }
    for (StatusPanel panel : StatusPanels) {
        auto* label = Add<QLabel>(form.get(), StatusPanelName(panel));
        // A panel such as CommandOutcome is translated from the text it shows, so a "?" left by
        // Add would have nothing to turn into and captionsEveryControl would report it.
        label->clear();
        form->statusBar()->addWidget(label);
    }
    return form;
}

std::unique_ptr<QWidget> SmallFixture(const QString& formName,
                                      std::initializer_list<const char*> labels,
                                      std::initializer_list<const char*> buttons) {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(formName);
    for (const char* name : labels)
        Add<QLabel>(form.get(), name);
    for (const char* name : buttons)
        Add<QPushButton>(form.get(), name);
    return form;
}

std::unique_ptr<QWidget> LogFixture() {
    return SmallFixture(control::frm_Log, {}, {control::btn_OK, control::btn_Cancel});
}

std::unique_ptr<QWidget> AboutFixture() {
    return SmallFixture(control::frm_About,
                        {control::lbl_SoftName, control::lbl_About_version,
                         control::lbl_Aboutl_Description, control::lbl_About_Contact,
                         control::lbl_About_Website, control::lbl_About_Tel,
                         control::lbl_About_Email},
                        {control::btn_About_Yes});
}

std::unique_ptr<QWidget> UpgradeFixture() {
    auto form =
        SmallFixture(control::frm_Upgrade, {control::lbl_IP, control::lbl_MAC, control::lbl_Info},
                     {control::btn_Program, control::btn_Exit});
    Add<QGroupBox>(form.get(), control::grp1);
    Add<QGroupBox>(form.get(), control::grp2);
    return form;
}

} // namespace

// Qt Test runs each test slot, once per row where a _data slot of the same name exists, with init
// before and cleanup after every run. The language list and the language in use are shared by the
// whole program, so that pair keeps one test from affecting the next.
class TestLangForms : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void captionsEveryControl();
    void mainCaptions_data();
    void mainCaptions();
    void languageCommandTwiceRestoresEverything();
    void statusPanelsFollowTheLanguage();
    void fileTextReachesEveryPortPage();
    void smallFormCaptions_data();
    void smallFormCaptions();
    void upgradeStatusLineTranslatedByText();
    void formsWithoutControlsAreLeftAlone();
    void fileNotCopiedIsToldOnceTheWindowShows_data();
    void fileNotCopiedIsToldOnceTheWindowShows();
};

void TestLangForms::init() {
    FreeLanguage();
    // English is chosen explicitly after the reset, because the expected texts start from it and
    // the tests of the language command count on Chinese coming first.
    SetIsChinese(false);
}

void TestLangForms::cleanup() {
    FreeLanguage();
}

void TestLangForms::captionsEveryControl() {
    const auto form = MainFixture();
    ApplyMainTexts(form.get(), Version, 1901);
    const auto captions = Captions(form.get());
    // Presence is checked first: an absent control has no entry in the snapshot, so the
    // placeholder loop below would pass over it without a word.
    for (const QString& name : MainCaptionedControls())
        QVERIFY2(captions.contains(name), qPrintable(name));
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        if (it.key() == control::mniN5)
            continue;
        QVERIFY2(!it.value().contains(Unset), qPrintable(it.key() + ": " + it.value()));
    }
}

// The expected texts use the notation of CaptionOf, with '/' between items and "@" before the
// selected index. Rows for combo boxes therefore also check that the selection made in the fixture
// survives.
void TestLangForms::mainCaptions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("caption") << control::frm_Main << "QRV-NETSER-K3X V1.4.2.0"
                             << "QRV-NETSER-K3X V1.4.2.0";
    QTest::newRow("device menu") << control::mniN1 << "Device(&D)"
                                 << "设备(&D)";
    QTest::newRow("exit") << control::mniN6 << "Exit"
                          << "退出";
    QTest::newRow("separator untouched") << control::mniN5 << ""
                                         << "";
    // The command shows the language it would switch to, so the English column holds Chinese text
    // and the other way round.
    QTest::newRow("language names the other one") << control::mniEnglish1 << "中文(&L)"
                                                  << "English(&L)";
    QTest::newRow("about") << control::mniN2 << "About(&A)"
                           << "关于(&A)";
    QTest::newRow("group") << control::grp_SearchList << " Search List "
                           << " 搜索列表 ";
    QTest::newRow("columns") << control::lv1 << "Device IP/Device Name/MAC/Version"
                             << "设备IP/设备名称/MAC地址/版本";
    QTest::newRow("button") << control::btn_ReadTemp << "Read Temporary"
                            << "读取临时配置";
    QTest::newRow("base label") << control::lbl_SubnetMask << "SubnetMask:"
                                << "子网掩码：";
    QTest::newRow("address type") << control::cbb_AddrType << "DHCP/Auto IP/Static IP @1"
                                  << "DHCP/动态IP/静态IP @1";
    QTest::newRow("port 2 label") << PortControlName(control::lbl_TCPSvrCount_Info, 2) << "(1~8)"
                                  << "(1~8)";
    QTest::newRow("port 1 unit") << PortControlName(control::lbl_TimeOut_Info, 1)
                                 << "s  (<256, 0 for no uses)"
                                 << "秒     (<256, 0为不使用)";
    QTest::newRow("port 0 style") << PortControlName(control::cbb_TCPStyle, 0)
                                  << "Transparent transmission/As ID(No ID discard)/"
                                     "As ID(No ID Broadcast) @2"
                                  << "透明传输/按ID发送-无ID则丢弃/按ID发送-无ID则群发 @2";
    QTest::newRow("port 2 check") << PortControlName(control::chk_RFC2217, 2)
                                  << "Synchronize baudrate(RFC2217 similar)"
                                  << "同步波特率(类RFC2217)";
    QTest::newRow("tabs") << control::pgc1 << "  Port0  /  Port1  /  Port2  "
                          << "  端口0  /  端口1  /  端口2  ";
}

void TestLangForms::mainCaptions() {
    QFETCH(QString, control);
    const auto form = MainFixture();
    ApplyMainTexts(form.get(), Version, 1901);
    QTEST(Caption(form.get(), control), "english");
    SetIsChinese(true);
    // The same form is captioned a second time, so the Chinese texts have to replace English ones
    // already on display, not just the placeholders.
    ApplyMainTexts(form.get(), Version, 1901);
    QTEST(Caption(form.get(), control), "chinese");
}

void TestLangForms::languageCommandTwiceRestoresEverything() {
    const auto main = MainFixture();
    const auto log = LogFixture();
    const auto about = AboutFixture();
    const auto upgrade = UpgradeFixture();
    const LanguageForms forms{main.get(), log.get(), about.get(), upgrade.get(), Version, 1901};
    ApplyAllTexts(forms);
    // These are texts the program shows while it runs. They are set after ApplyAllTexts so that
    // the language command finds them on the form and has to deal with them by their wording.
    StatusLabel(main.get(), StatusPanel::CommandOutcome)->setText(" Data has been read.");
    StatusLabel(main.get(), StatusPanel::DeviceCount)->setText(" On-line Device NUM:2");
    upgrade->findChild<QLabel*>(control::lbl_Info)->setText(" Searching device...");
    QList<QMap<QString, QString>> before;
    for (QWidget* form : {forms.main, forms.log, forms.about, forms.upgrade})
        before << Captions(form);

    SwitchLanguage(forms);
    QVERIFY(IsChinese());
    QCOMPARE(Caption(main.get(), control::btn_Search), QString("搜索设备"));
    // The last four characters are the selection: port 2 started with nothing selected, and giving
    // the box new item texts must not select anything.
    QCOMPARE(Caption(main.get(), PortControlName(control::cbb_TCPStyle, 2)).right(4),
             QString(" @-1"));
    QCOMPARE(log->windowTitle(), QString("用户名密码设置"));
    QCOMPARE(about->windowTitle(), QString("关于"));
    QCOMPARE(Caption(upgrade.get(), control::lbl_Info), QString(" 搜索可升级设备..."));
    QCOMPARE(Caption(main.get(), StatusPanelName(StatusPanel::CommandOutcome)),
             QString(" 数据读取完毕。"));

    SwitchLanguage(forms);
    QVERIFY(!IsChinese());
    QList<QMap<QString, QString>> after;
    for (QWidget* form : {forms.main, forms.log, forms.about, forms.upgrade})
        after << Captions(form);
    QCOMPARE(after, before);
}

void TestLangForms::statusPanelsFollowTheLanguage() {
    const auto form = MainFixture();
    const LanguageForms forms{form.get(), nullptr, nullptr, nullptr, Version, 1902};
    ApplyAllTexts(forms);
    // This text is an entry of the language list and is found by its wording. The device count
    // below carries a number, so it matches no entry and stays English, just as GetText returns an
    // unknown text unchanged.
    StatusLabel(form.get(), StatusPanel::CommandOutcome)->setText(" ACK.");
    StatusLabel(form.get(), StatusPanel::DeviceCount)->setText(" On-line Device NUM:3");
    // The hint is appended to show that this panel is rebuilt from the port in forms and not
    // translated: after the switch it reads the Chinese prefix and 1902, without the hint.
    StatusLabel(form.get(), StatusPanel::SearchPort)
        ->setText(" 1902" + GetLangText("lang_Hint_UDPPortInUse"));
    SwitchLanguage(forms);
    QCOMPARE(StatusLabel(form.get(), StatusPanel::CommandOutcome)->text(), QString(" 正确执行。"));
    QCOMPARE(StatusLabel(form.get(), StatusPanel::DeviceCount)->text(),
             QString(" On-line Device NUM:3"));
    QCOMPARE(StatusLabel(form.get(), StatusPanel::SearchPort)->text(), QString(" 搜索端口：1902"));
    StatusLabel(form.get(), StatusPanel::CommandOutcome)->clear();
    SwitchLanguage(forms);
    QCOMPARE(StatusLabel(form.get(), StatusPanel::CommandOutcome)->text(), QString());
    QCOMPARE(StatusLabel(form.get(), StatusPanel::SearchPort)->text(),
             QString(" Search Port:1902"));
}

void TestLangForms::fileTextReachesEveryPortPage() {
    QTemporaryDir dir;
    QFile file(dir.filePath("lang.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The Chinese column is written as code page 936 bytes and the file has no byte-order mark, so
    // ReadLangBytes decodes it with that page. The English column carries "///", which must reach
    // the label as a line feed.
    file.write("lang_Lbl_Baudrate|\xb2\xa8\xcc\xd8\xc2\xca|Baud rate:///(bps)\r\n");
    file.close();
    InitLanguage(dir.path());
    // LoadFromFile sets the language from the user's locale, so English is chosen after loading;
    // the other order would make the result depend on the machine.
    SetIsChinese(false);
    const auto form = MainFixture();
    ApplyMainTexts(form.get(), Version, 1901);
    for (int port : {0, 1, 2})
        QCOMPARE(Caption(form.get(), PortControlName(control::lbl_BaudRate, port)),
                 QString("Baud rate:\n(bps)"));
    SetIsChinese(true);
    ApplyMainTexts(form.get(), Version, 1901);
    QCOMPARE(Caption(form.get(), PortControlName(control::lbl_BaudRate, 1)), QString("波特率"));
    // The file holds a single entry, so this label shows that a key it lacks still gets its
    // built-in text.
    QCOMPARE(Caption(form.get(), PortControlName(control::lbl_PDS, 1)),
             QString("校验/数据/停止："));
}

// The form column must be "log", "about" or "upgrade", the keys of the map in smallFormCaptions;
// another word would give a null form there.
void TestLangForms::smallFormCaptions_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("log caption") << "log" << control::frm_Log << "User config"
                                 << "用户名密码设置";
    QTest::newRow("log OK") << "log" << control::btn_OK << "OK"
                            << "确定";
    QTest::newRow("log cancel") << "log" << control::btn_Cancel << "Cancel"
                                << "取消";
    QTest::newRow("about caption") << "about" << control::frm_About << "About"
                                   << "关于";
    QTest::newRow("about name") << "about" << control::lbl_SoftName << "Name:  QRV-NETSER-K3X"
                                << "名称：QRV-NETSER-K3X";
    QTest::newRow("about version") << "about" << control::lbl_About_version << "Version:"
                                   << "版本：";
    QTest::newRow("about OK") << "about" << control::btn_About_Yes << "OK"
                              << "确 认";
    QTest::newRow("upgrade caption") << "upgrade" << control::frm_Upgrade << "Firmware Upgrade"
                                     << "固件升级";
    QTest::newRow("upgrade group") << "upgrade" << control::grp2 << "Select .bin file"
                                   << " 固件选择 ";
    QTest::newRow("upgrade MAC") << "upgrade" << control::lbl_MAC << "Client MAC Address:"
                                 << "目标MAC地址：";
}

void TestLangForms::smallFormCaptions() {
    QFETCH(QString, form);
    QFETCH(QString, control);
    const auto log = LogFixture();
    const auto about = AboutFixture();
    const auto upgrade = UpgradeFixture();
    const QMap<QString, QWidget*> forms{
        {"log", log.get()}, {"about", about.get()}, {"upgrade", upgrade.get()}};
    const LanguageForms all{nullptr, log.get(), about.get(), upgrade.get(), Version, 1901};
    ApplyAllTexts(all);
    QTEST(Captions(forms[form]).value(control), "english");
    SwitchLanguage(all);
    QTEST(Captions(forms[form]).value(control), "chinese");
}

void TestLangForms::upgradeStatusLineTranslatedByText() {
    const auto upgrade = UpgradeFixture();
    auto* info = upgrade->findChild<QLabel*>(control::lbl_Info);
    // The line is translated from its current wording and not from a key, so the test puts an
    // English text on the label and then applies the texts in Chinese.
    info->setText(" Upgrade time out!");
    SetIsChinese(true);
    ApplyUpgradeTexts(upgrade.get());
    QCOMPARE(info->text(), QString(" 升级超时！"));
    // A text with a running percentage equals no entry, so it stays Chinese although English is
    // now in use.
    info->setText(" 升级进度...45%");
    SetIsChinese(false);
    ApplyUpgradeTexts(upgrade.get());
    QCOMPARE(info->text(), QString(" 升级进度...45%"));
}

void TestLangForms::formsWithoutControlsAreLeftAlone() {
    QWidget bare;
    // One widget without children plays all four forms, so searches for controls find nothing. The
    // title left at the end is the upgrade form's in Chinese, which shows that its texts are
    // applied last.
    const LanguageForms forms{&bare, &bare, &bare, &bare, Version, 1901};
    SwitchLanguage(forms);
    QCOMPARE(bare.windowTitle(), QString("固件升级"));
    // With four null forms the switch still flips the language, here from Chinese back to English.
    SwitchLanguage(LanguageForms{});
    QVERIFY(!IsChinese());
}

void TestLangForms::fileNotCopiedIsToldOnceTheWindowShows_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("defaults");
    QTest::newRow("English") << false << "; the program starts from its defaults.";
    QTest::newRow("Chinese") << true << "），程序以默认设置启动。";
}

// program.ini beside a program whose folder cannot be written is a pipe: it is not copied,
// and once the window shows the user reads which file, where to, why, and what follows.
void TestLangForms::fileNotCopiedIsToldOnceTheWindowShows() {
    QFETCH(bool, chinese);
    QFETCH(QString, defaults);
    QTemporaryDir root;
    // The callback says no for every folder, so the program's folder counts as not writable even
    // when the user running the test may write there.
    const platform::ProgramFolders readOnly{root.filePath("bin"), root.filePath("config/devcfg"),
                                            root.filePath("share/devcfg"),
                                            [](const QString&) { return false; }};
    QVERIFY(QDir().mkpath(readOnly.executableDir));
    const QString pipe = root.filePath("bin/program.ini");
    // A pipe exists under the right name but is not a regular file, which gives a copy failure
    // that does not depend on file rights.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QList<platform::FileFailure> notCopied =
        platform::seedUserFiles(readOnly, {"program.ini"});
    // Ends the test when the count differs, because notCopied[0] is read below.
    QCOMPARE(notCopied.size(), 1);
    SetIsChinese(chinese);
    platform::FakeDesktop desktop;
    QMainWindow window;

    // Called before the window shows: the message has to wait, as the next check confirms, and
    // QTRY_COMPARE later runs the event loop until it arrives or the wait runs out.
    ReportFileNotCopied(&window, notCopied[0].path, readOnly.userConfigDir, notCopied[0].reason);
    QVERIFY(desktop.messages.isEmpty());
    window.show();
    QTRY_COMPARE(desktop.messages.size(), 1);
    const QString text = desktop.messages[0].text;
    QVERIFY2(text.startsWith(chinese ? "程序旁的 " + pipe : pipe + " beside the program"),
             qPrintable(text));
    QVERIFY2(text.contains(readOnly.userConfigDir), qPrintable(text));
    // The reason is passed on as seedUserFiles gave it, so this part is English in both languages.
    QVERIFY2(text.contains("not a regular file"), qPrintable(text));
    QVERIFY2(text.endsWith(defaults), qPrintable(text));
}

// With Qt Widgets in use the macro creates a QApplication, which must exist before the fixtures
// build widgets. The moc include has to follow because a class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_MAIN(TestLangForms)
#include "tst_LangForms.moc"
