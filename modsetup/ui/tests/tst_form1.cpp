// The setup window driven through its controls: layout, texts, parameter-area rules,
// found-list clicks, daily reset, language switch, tray, About box and the close step.
#include "WindowFixture.h"

#include "Jpeg.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>

#include <algorithm>

using namespace modsetup;

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once per row. The window tests build their own
// WindowFixture, so settings and log files do not carry over; application-wide state such as the
// palette does, and a test that changes it has to put it back.
class tst_Form1 : public QObject {
    Q_OBJECT
private slots:
    void extendedColumnLiesBeyondTheInitialWidth();
    void controlsTakeTheirCaptionsAndTipsFromLangTxt_data();
    void controlsTakeTheirCaptionsAndTipsFromLangTxt();
    void everyTextEntryNamesAControlAndAShippedKey();
    void shippedTextsInBothLanguages_data();
    void shippedTextsInBothLanguages();
    void coloursFollowTheTheme();
    void editsHaveTheirCaptionLabelsAsBuddies();
    void passwordBoxesShowStarsAndHoldSixCharacters();
    void loadDefaultsKeepsComPortAndPasswords();
    void boxesKeepTheirValueRules_data();
    void boxesKeepTheirValueRules();
    void tcpServerDisablesTheTargetButTheRecordStillCarriesIt();
    void headerRowCannotBeSelectedNorShown();
    void helpLabelsShowTheirTips();
    void addressesOpenWithTheDefaultHandler();
    void dailyResetStartsOnceWhenTheTimeIsPassed_data();
    void dailyResetStartsOnceWhenTheTimeIsPassed();
    void resetTimeIsSavedWhenItLosesTheFocus();
    void twoLanguageSwitchesRestoreTheFirstLanguage();
    void newLanguageIsUsedAtTheNextStart();
    void qtOwnTextsFollowTheLanguageSwitch();
    void minimisingHidesToTheTrayAndAClickRestores();
    void withoutATrayMinimisingMinimises();
    void aboutBoxShowsVersionAndLogo();
    void exitSavesTheSettings();
    void missingLangTxtIsReportedAndEndsTheStart();
};

// The client area is 568 pixels wide at the start and the extended groups begin at exactly x =
// 568, so they stay out of sight until the window is widened.
void tst_Form1::extendedColumnLiesBeyondTheInitialWidth() {
    WindowFixture f;
    Form1& form = f.open();
    form.show();
    auto* client = f.child<QWidget>(control::Client);
    QCOMPARE(client->width(), 568);
    QCOMPARE(client->height(), 536);
    for (const char* name : {control::Frame_reset, control::Frame_version, control::Frame_id,
                             control::Frame_special, control::Frame_mac}) {
        const QGroupBox* group = f.child<QGroupBox>(QString::fromLatin1(name));
        QCOMPARE(group->x(), 568);
        QCOMPARE(group->width(), 233);
    }
    // QRect::right() is x + width - 1, so a group that ends flush with the initial width gives 567
    // and passes, while one pixel more fails.
    for (const char* name : {control::Frame_parameter, control::Frame_log, control::Frame_base,
                             control::Frame_com, control::Frame_lan})
        QVERIFY(f.child<QGroupBox>(QString::fromLatin1(name))->geometry().right() < 568);
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    // "active" is QTimer's own property; reading it shows that the daily check is running once the
    // window is up.
    QVERIFY(f.child<QObject>(control::Timer3)->property("active").toBool());
}

void tst_Form1::controlsTakeTheirCaptionsAndTipsFromLangTxt_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("caption");
    // The test table has this button's caption but not its tip, so one row covers both a found key
    // and a key that shows itself.
    QTest::addColumn<QString>("tip");
    // A key that lang.txt lacks shows itself, which names the key each control uses.
    QTest::newRow("button with text") << control::Command_search << "Search LAN"
                                      << "lang_Command_search_t";
    QTest::newRow("button") << control::Command_reset << "lang_Command_reset"
                            << "lang_Command_reset_t";
    QTest::newRow("version button") << control::Command_rv << "lang_comReadVer"
                                    << "";
    QTest::newRow("caption label")
        << elementName(control::Label1, SerialFormatCaption) << "lang_datastop"
        << "";
    QTest::newRow("help label") << elementName(control::Label2, ParameterGroupHelp) << "(?)"
                                << "lang_qparameter";
    QTest::newRow("ID help") << elementName(control::Label2, DeviceIdHelp) << "(?)"
                             << "lang_qid";
    QTest::newRow("new password") << elementName(control::Label2, NewPasswordHelp)
                                  << "lang_newPassword"
                                  << "lang_newPassword_t";
    QTest::newRow("old password") << control::Label4 << "lang_oldPassword"
                                  << "";
    QTest::newRow("English-only group") << control::Frame_version << "lang_groupVersion"
                                        << "";
    QTest::newRow("COM box") << elementName(control::Textsets, ComPortBox) << ""
                             << "lang_Textsets_tip";
    QTest::newRow("reset time") << control::Text_resettime << ""
                                << "Text_resettime_t";
    // The tips expected for the flags are whole texts, not key names, and the Chinese one is
    // expected although the window runs in English.
    QTest::newRow("flag 0") << elementName(control::Check_flag, 0) << "lang_idconnect"
                            << "建立连接后发送ID号";
    QTest::newRow("flag 7") << elementName(control::Check_flag, 7) << "rfc2217"
                            << "RFC2217 change bandrate in Socket,4.13 support this function.";
    QTest::newRow("group") << control::Frame_special << "lang_special"
                           << "";
    QTest::newRow("link") << control::gourl << "lang_gourl"
                          << "lang_gourl_tip";
    QTest::newRow("menu") << control::MenuFile << "lang_MenuFile"
                          << "";
    QTest::newRow("menu entry") << control::MenuComSearch << "lang_MenuComSearch"
                                << "";
    // The entry names the language a click leads to, so the English window shows the Chinese name.
    QTest::newRow("language menu") << control::MenuLang << "中文(&L)"
                                   << "";
}

void tst_Form1::controlsTakeTheirCaptionsAndTipsFromLangTxt() {
    QFETCH(QString, object);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    WindowFixture f;
    f.open();
    // Looked up as a plain QObject because the rows name actions and menus as well as widgets; the
    // casts below then find the kind. A line edit matches none of them, so its caption stays
    // empty, as its rows expect.
    QObject* control = f.child<QObject>(object);
    QVERIFY(control);
    QString shownCaption;
    QString shownTip;
    if (auto* action = qobject_cast<QAction*>(control)) {
        shownCaption = action->text();
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        shownCaption = menu->title();
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        shownCaption = group->title();
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        shownCaption = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        shownCaption = button->text();
    }
    if (auto* widget = qobject_cast<QWidget*>(control))
        shownTip = widget->toolTip();
    QCOMPARE(shownCaption, caption);
    // Actions and menus are left out, so the empty tip in their rows is not compared.
    if (!qobject_cast<QAction*>(control) && !qobject_cast<QMenu*>(control))
        QCOMPARE(shownTip, tip);
}

// Checks ControlTexts against two sources: the control names against a real window, and the keys
// against the shipped language file. The window itself runs on the small test table, which does
// not matter here because its texts are not looked at.
void tst_Form1::everyTextEntryNamesAControlAndAShippedKey() {
    WindowFixture f;
    f.open();
    QFile shipped(QStringLiteral(MODSETUP_LANG_FILE));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const LangTable lang = LangTable::parse(shipped.readAll());
    // Searches the rows directly. A text lookup would hide a gap, because a key that the table
    // lacks comes back as its own text.
    const auto shippedKey = [&](const char* key) {
        return std::any_of(lang.rows().begin(), lang.rows().end(),
                           [&](const LangRow& row) { return row.key == QLatin1String(key); });
    };
    for (const ControlText& entry : ControlTexts) {
        QVERIFY2(f.form->findChild<QObject*>(controlName(entry)), qPrintable(controlName(entry)));
        // A null key means that the control has no caption or no tip from the table, and is
        // skipped.
        for (const char* key : {entry.captionKey, entry.tipKey})
            QVERIFY2(!key || shippedKey(key), key);
    }
}

void tst_Form1::shippedTextsInBothLanguages_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("old password") << control::Label4 << "Old password"
                                  << "旧密码";
    QTest::newRow("new password") << elementName(control::Label2, NewPasswordHelp)
                                  << "(?)New password"
                                  << "(?)新密码";
    QTest::newRow("reset") << control::Frame_reset << "Reset"
                           << "复位";
    QTest::newRow("version") << control::Frame_version << "Version"
                             << "版本";
    QTest::newRow("ID") << control::Frame_id << "ID"
                        << "设备ID";
    QTest::newRow("MAC") << control::Frame_mac << "MAC"
                         << "MAC地址";
}

// Runs the window on the shipped texts: the fixture starts in English, and one trigger of the
// language entry must bring the Chinese column to the same control.
void tst_Form1::shippedTextsInBothLanguages() {
    QFETCH(QString, object);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    WindowFixture f;
    QFile shipped(QStringLiteral(MODSETUP_LANG_FILE));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // Must come before open(), which reads lang.txt; afterwards the window would still hold the
    // test texts.
    f.writeFile(QStringLiteral("lang.txt"), shipped.readAll());
    f.open();
    // Handles groups and labels, the two kinds the table names. A row for another kind of control
    // would end in a null label here, so extend the casts first.
    const auto caption = [&] {
        QObject* control = f.child<QObject>(object);
        if (auto* group = qobject_cast<QGroupBox*>(control))
            return group->title();
        return qobject_cast<QLabel*>(control)->text();
    };
    QCOMPARE(caption(), english);
    f.trigger(control::MenuLang);
    QCOMPARE(caption(), chinese);
}

void tst_Form1::coloursFollowTheTheme() {
    const QPalette before = QGuiApplication::palette();
    QPalette dark(QColor(0x20, 0x20, 0x20));
    // Link and placeholder get two distinct colours that differ from the rest of the palette, so a
    // label that uses a fixed colour or the wrong role is noticed.
    dark.setColor(QPalette::Link, QColor(0x80, 0xC0, 0xFF));
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0xE0, 0x90));
    QApplication::setPalette(dark);
    WindowFixture f;
    f.open();
    const auto shown = [&](const char* name) {
        const QLabel* label = f.child<QLabel>(QString::fromLatin1(name));
        // Reads the colour through the label's own foreground role, the one it paints its text
        // with.
        return label->palette().color(label->foregroundRole());
    };
    const QColor link = shown(control::gourl);
    const QColor hint = shown(control::Label3);
    // The colours are taken before this line because the widgets follow the application palette.
    // The comparisons come after it because a failing QCOMPARE returns at once and would leave the
    // dark palette to the later tests.
    QApplication::setPalette(before);
    QCOMPARE(link, QColor(0x80, 0xC0, 0xFF));
    QCOMPARE(hint, QColor(0x90, 0xE0, 0x90));
}

void tst_Form1::editsHaveTheirCaptionLabelsAsBuddies() {
    WindowFixture f;
    f.open();
    // A label's buddy receives the focus when the label's mnemonic is pressed. The serial format
    // caption has several boxes beside it and leads to Combo1; the new password's caption is the
    // help label itself, so it comes from Label2.
    const QList<QPair<QString, QString>> pairs = {
        {elementName(control::Label1, WorkModeCaption), control::Combo_workmod},
        {elementName(control::Label1, ModuleIpCaption),
         elementName(control::Textsets, ModuleIpBox)},
        {elementName(control::Label1, BaudRateCaption),
         elementName(control::Textsets, BaudRateBox)},
        {elementName(control::Label1, SerialFormatCaption), control::Combo1},
        {elementName(control::Label1, TargetPortCaption),
         elementName(control::Textsets, TargetPortBox)},
        {control::Label4, elementName(control::Textsets, OldPasswordBox)},
        {elementName(control::Label2, NewPasswordHelp),
         elementName(control::Textsets, NewPasswordBox)},
        {elementName(control::Label1, ComPortCaption), elementName(control::Textsets, ComPortBox)},
        {control::Label5, control::List1},
    };
    for (const auto& [label, buddy] : pairs)
        QCOMPARE(f.child<QLabel>(label)->buddy(), f.child<QWidget>(buddy));
}

void tst_Form1::passwordBoxesShowStarsAndHoldSixCharacters() {
    WindowFixture f;
    f.open();
    for (const QString& name : {elementName(control::Textsets, OldPasswordBox),
                                elementName(control::Textsets, NewPasswordBox)}) {
        QLineEdit* box = f.edit(name);
        QCOMPARE(box->text(), QStringLiteral("583926"));
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        // The style is asked with the box as its widget, so an override made for this box counts.
        // The expected value is the character code of the star, as the hint returns an int.
        QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box),
                 int(u'*'));
        // Eight keys are typed and the last two are refused, which leaves "123456".
        f.type(name, QStringLiteral("12345678"));
        QCOMPARE(box->text(), QStringLiteral("123456"));
    }
}

// First moves the controls away from their defaults, so that the click has something to restore;
// the COM port and the two passwords are changed as well, to show that they are left alone.
void tst_Form1::loadDefaultsKeepsComPortAndPasswords() {
    WindowFixture f;
    f.open();
    f.type(elementName(control::Textsets, ModuleIpBox), QStringLiteral("10.1.2.3"));
    f.type(elementName(control::Textsets, BaudRateBox), QStringLiteral("9600"));
    f.type(elementName(control::Textsets, ComPortBox), QStringLiteral("3"));
    f.type(elementName(control::Textsets, OldPasswordBox), QStringLiteral("old"));
    f.type(elementName(control::Textsets, NewPasswordBox), QStringLiteral("new"));
    f.type(control::Text_id, QStringLiteral("77"));
    f.child<QComboBox>(control::Combo_workmod)->setCurrentIndex(3);
    f.child<QComboBox>(control::Combo1)->setCurrentIndex(2);
    f.child<QCheckBox>(elementName(control::Check_flag, 0))->setChecked(true);

    f.button(control::Command_default)->click();

    QCOMPARE(f.desktop.messages.size(), 1);
    QCOMPARE(f.desktop.messages[0].title, QStringLiteral("Notice"));
    QCOMPARE(f.desktop.messages[0].text, QStringLiteral("Defaults loaded"));
    // Listed in the order of the Textsets indexes 0 to 7, since the loop builds the control name
    // from the position: entry 3 is compared with Textsets_3, the baud rate.
    const QStringList expected = {
        "192.168.0.7", "255.255.255.0", "192.168.0.201", "115200",
        "20108",       "192.168.0.201", "8234",          "00-01-02-03-04-05"};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(f.edit(QStringLiteral("Textsets_%1").arg(i))->text(), expected[i]);
    QCOMPARE(f.child<QComboBox>(control::Combo_workmod)->currentText(),
             QStringLiteral("TCP Client"));
    QCOMPARE(f.child<QComboBox>(control::Combo1)->currentText(), QStringLiteral("NONE"));
    // The data and stop bit entries carry a leading space, and currentText() returns it, so it
    // belongs to the expected text.
    QCOMPARE(f.child<QComboBox>(control::Combo2)->currentText(), QStringLiteral(" 8"));
    QCOMPARE(f.child<QComboBox>(control::Combo3)->currentText(), QStringLiteral(" 1"));
    // Flag 2 alone is on by default. Flag 0 was checked above, so the loop also proves that the
    // defaults clear a flag and do not merely set one.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(f.child<QCheckBox>(QStringLiteral("Check_flag_%1").arg(i))->isChecked(), i == 2);
    QCOMPARE(f.edit(control::Text_id)->text(), QStringLiteral("0"));
    QCOMPARE(f.edit(elementName(control::Textsets, ComPortBox))->text(), QStringLiteral("3"));
    QCOMPARE(f.edit(elementName(control::Textsets, OldPasswordBox))->text(), QStringLiteral("old"));
    QCOMPARE(f.edit(elementName(control::Textsets, NewPasswordBox))->text(), QStringLiteral("new"));
}

void tst_Form1::boxesKeepTheirValueRules_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The cap acts on the value while it is typed: 7000 is still allowed, the fifth digit makes it
    // 70000, and the box then holds 65535.
    QTest::newRow("ID above 65535") << control::Text_id << "70000"
                                    << "65535";
    QTest::newRow("ID refuses a letter") << control::Text_id << "12a3"
                                         << "123";
    QTest::newRow("ID takes a point") << control::Text_id << "1.5"
                                      << "1.5";
    // Here the length limit acts before the cap: the sixth key is refused, and 12345 lies below
    // 65535 and stays.
    QTest::newRow("ID at most 5 characters") << control::Text_id << "123456"
                                             << "12345";
    QTest::newRow("own port above 65535") << elementName(control::Textsets, OwnPortBox) << "99999"
                                          << "65535";
    QTest::newRow("own port 65535 stays") << elementName(control::Textsets, OwnPortBox) << "65535"
                                          << "65535";
    QTest::newRow("target port above 65535")
        << elementName(control::Textsets, TargetPortBox) << "70000"
        << "65535";
    QTest::newRow("COM port letter") << elementName(control::Textsets, ComPortBox) << "a"
                                     << "1";
    // A letter replaces the whole text with 1, it is not just dropped: "2x" ends as 1, not as 2.
    QTest::newRow("COM port letter after digit")
        << elementName(control::Textsets, ComPortBox) << "2x"
        << "1";
    // Also shows that an emptied box stays empty. Were 1 put back when type() clears it, the two
    // keys would be added to that 1.
    QTest::newRow("COM port number") << elementName(control::Textsets, ComPortBox) << "12"
                                     << "12";
    // 921600 lies far above 65535 and must stay, so the cap of the port and ID boxes must not
    // reach this one.
    QTest::newRow("baud rate has no cap") << elementName(control::Textsets, BaudRateBox) << "921600"
                                          << "921600";
}

void tst_Form1::boxesKeepTheirValueRules() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    WindowFixture f;
    f.open();
    f.type(box, typed);
    QCOMPARE(f.edit(box)->text(), shown);
}

void tst_Form1::tcpServerDisablesTheTargetButTheRecordStillCarriesIt() {
    WindowFixture f;
    f.open();
    auto* mode = f.child<QComboBox>(control::Combo_workmod);
    mode->setCurrentIndex(3);
    QVERIFY(!f.edit(elementName(control::Textsets, TargetIpBox))->isEnabled());
    QVERIFY(!f.edit(elementName(control::Textsets, TargetPortBox))->isEnabled());

    // The serial write logs its frame before it opens the (here missing) port.
    f.button(control::Command_set)->click();
    QVERIFY2(f.log().contains(QStringLiteral("55 BA C9 00 A8 C0 2A 20 ")), qPrintable(f.log()));

    // Leaving the server mode must enable both boxes again, so the state follows the mode in both
    // directions.
    mode->setCurrentIndex(0);
    QVERIFY(f.edit(elementName(control::Textsets, TargetIpBox))->isEnabled());
    QVERIFY(f.edit(elementName(control::Textsets, TargetPortBox))->isEnabled());
}

void tst_Form1::headerRowCannotBeSelectedNorShown() {
    WindowFixture f;
    Form1& form = f.open();
    // The list is shown first so that its rows are laid out and clickRow gets a real position to
    // click on.
    form.show();
    QCOMPARE(f.list()->count(), 1);
    QCOMPARE(f.list()->item(0)->text(), QStringLiteral("Header"));
    f.clickRow(0);
    QCOMPARE(f.list()->currentRow(), -1);
    // The log is compared before and after because a double-click on a row with a module could
    // write to it; on the header neither the log nor a message box may change.
    const QString logBefore = f.log();
    f.clickRow(0, true);
    QCOMPARE(f.list()->currentRow(), -1);
    QVERIFY(f.desktop.messages.isEmpty());
    QCOMPARE(f.log(), logBefore);
}

// Clicks three labels in turn and reads the messages in the same order. The new password label
// shows a caption instead of the bare "(?)", yet a click must still show its tip and not that
// caption.
void tst_Form1::helpLabelsShowTheirTips() {
    WindowFixture f;
    Form1& form = f.open();
    form.show();
    QTest::mouseClick(f.child<QLabel>(elementName(control::Label2, BaudRateHelp)), Qt::LeftButton);
    QTest::mouseClick(f.child<QLabel>(elementName(control::Label2, NewPasswordHelp)),
                      Qt::LeftButton);
    QTest::mouseClick(f.child<QLabel>(control::Label3), Qt::LeftButton);
    QCOMPARE(f.desktop.messages.size(), 3);
    QCOMPARE(f.desktop.messages[0].title, QString());
    QCOMPARE(f.desktop.messages[0].text, QStringLiteral("lang_qbandrate"));
    QCOMPARE(f.desktop.messages[1].text, QStringLiteral("lang_newPassword_t"));
    QCOMPARE(f.desktop.messages[2].title, QString());
    QCOMPARE(f.desktop.messages[2].text, QStringLiteral("Click help"));
}

// The two ways to an address draw on different sources: the link takes lang_website from the
// language table, F1 in the log takes website from setting.ini. The addresses differ, so a mix-up
// shows in openedUrls.
void tst_Form1::addressesOpenWithTheDefaultHandler() {
    WindowFixture f("[TCPIP]\r\nLANG=2\r\nwebsite=http://maker.example.net/\r\n");
    Form1& form = f.open();
    form.show();
    QTest::mouseClick(f.child<QLabel>(control::gourl), Qt::LeftButton);
    QTest::keyClick(f.child<QPlainTextEdit>(control::Text_log), Qt::Key_F1);
    QCOMPARE(f.desktop.openedUrls,
             (QList<QUrl>{QUrl(QStringLiteral("http://www.example.com/update")),
                          QUrl(QStringLiteral("http://maker.example.net/"))}));

    // With no website in the settings F1 must fall back to DefaultWebsite. The second fixture has
    // its own desktop, so the two addresses opened above are not in its list.
    WindowFixture withoutSetting;
    withoutSetting.open();
    QTest::keyClick(withoutSetting.child<QPlainTextEdit>(control::Text_log), Qt::Key_F1);
    QCOMPARE(withoutSetting.desktop.openedUrls,
             QList<QUrl>{QUrl(QString::fromLatin1(modsetup::DefaultWebsite))});
}

void tst_Form1::dailyResetStartsOnceWhenTheTimeIsPassed_data() {
    QTest::addColumn<QString>("resetTime");
    QTest::addColumn<QList<QDateTime>>("ticks");
    QTest::addColumn<int>("resets");
    const QDate day(2026, 5, 4);
    // The last argument moves the day: at(0, 0, 1, 1) is one second past midnight on the next day.
    auto at = [day](int h, int m, int s, int days = 0) {
        return QDateTime(day.addDays(days), QTime(h, m, s));
    };
    // The tick at 08:05:00 starts the reset and the one at 08:05:01 must not start it again.
    QTest::newRow("8:5:0") << "8:5:0" << QList{at(8, 4, 59), at(8, 5, 0), at(8, 5, 1)} << 1;
    QTest::newRow("08:05:00") << "08:05:00" << QList{at(8, 4, 59), at(8, 5, 0), at(8, 5, 1)} << 1;
    // No tick falls on 08:05:00 itself; it is enough that the time lies between two ticks, so a
    // comparison for equality would fail here.
    QTest::newRow("skipped second") << "8:5:0" << QList{at(8, 4, 59), at(8, 5, 1)} << 1;
    // There is no earlier tick to compare with: a first tick exactly at the time counts, while one
    // a second later, as in "started after the time", does not.
    QTest::newRow("started at the time") << "8:5:0" << QList{at(8, 5, 0), at(8, 5, 1)} << 1;
    QTest::newRow("not yet") << "8:5:0" << QList{at(8, 4, 58), at(8, 4, 59)} << 0;
    QTest::newRow("started after the time") << "8:5:0" << QList{at(8, 5, 1), at(8, 5, 2)} << 0;
    // The clock reading drops from 23:59:58 to 00:00:01, so comparing times of day without the
    // date would miss the passed time.
    QTest::newRow("over midnight") << "23:59:59" << QList{at(23, 59, 58), at(0, 0, 1, 1)} << 1;
    // Marks the limit for a late tick: 08:06:00 is 60 seconds after the reset time and still
    // starts it, while 08:06:01 in the next row is 61 seconds after and does not.
    QTest::newRow("busy for a minute")
        << "8:5:0" << QList{at(8, 4, 59), at(8, 6, 0), at(8, 6, 1)} << 1;
    QTest::newRow("busy for longer") << "8:5:0" << QList{at(8, 4, 59), at(8, 6, 1)} << 0;
    // After a long sleep the time has passed, but hours ago; the reset is dropped and not made up
    // for on waking, nor at the following tick.
    QTest::newRow("asleep over the time")
        << "8:5:0" << QList{at(8, 4, 59), at(11, 30, 0), at(11, 30, 1)} << 0;
    QTest::newRow("asleep over midnight")
        << "23:59:59" << QList{at(23, 0, 0), at(7, 0, 0, 1), at(7, 0, 1, 1)} << 0;
    QTest::newRow("two days") << "8:5:0"
                              << QList{at(8, 4, 59), at(8, 5, 0), at(8, 4, 59, 1), at(8, 5, 0, 1)}
                              << 2;
    // After the clock goes back to 08:04:00 the time is reached a second time, and the reset
    // starts again: two starts on the same date.
    QTest::newRow("clock set back")
        << "8:5:0" << QList{at(8, 4, 59), at(8, 5, 0), at(8, 4, 0), at(8, 5, 0)} << 2;
    QTest::newRow("empty") << "" << QList{at(8, 4, 59), at(8, 5, 0)} << 0;
    // Without seconds the text is no valid time. Like the empty box in the row above, it starts no
    // reset.
    QTest::newRow("not a time") << "8:5" << QList{at(8, 4, 59), at(8, 5, 0)} << 0;
}

void tst_Form1::dailyResetStartsOnceWhenTheTimeIsPassed() {
    QFETCH(QString, resetTime);
    QFETCH(QList<QDateTime>, ticks);
    QFETCH(int, resets);
    WindowFixture f;
    Form1& form = f.open();
    f.edit(control::Text_resettime)->setText(resetTime);
    for (const QDateTime& tick : ticks) {
        // The clock must be set before the call, since the check reads it while it runs. Calling
        // the check directly lets the rows choose the ticks without waiting for the timer.
        f.now = tick;
        form.Timer3_Timer();
    }
    // A reset start is counted by its dashed line in log.txt, so the rows expecting 0 also pass
    // when that file does not exist.
    QCOMPARE(f.resetLogDashLines(), resets);
    if (resets > 0)
        QVERIFY(f.log().startsWith(QStringLiteral("lang_search_reset")));
}

void tst_Form1::resetTimeIsSavedWhenItLosesTheFocus() {
    WindowFixture f;
    f.open();
    QLineEdit* box = f.edit(control::Text_resettime);
    // Setting the text must not yet write the file, which the next line checks. The event is then
    // sent by hand, because the window is not shown and its box cannot gain or lose the real
    // focus.
    box->setText(QStringLiteral("8:5:0"));
    QVERIFY(!f.readFile(QStringLiteral("setting.ini")).contains(settingkey::ResetTime));
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &focusOut);
    // The time is stored as it was entered, 8:5:0, without leading zeros.
    QVERIFY(f.readFile(QStringLiteral("setting.ini")).contains("resettimes=8:5:0"));
}

void tst_Form1::twoLanguageSwitchesRestoreTheFirstLanguage() {
    WindowFixture f;
    Form1& form = f.open();
    // The title joins the program name, "V" and the version. The trailing blank of the English
    // name is kept and separates them; the Chinese name has none, so its title has no gap.
    QCOMPARE(form.windowTitle(), QStringLiteral("Setup V4.2.2"));
    f.trigger(control::MenuLang);
    QCOMPARE(form.windowTitle(), QStringLiteral("设置V4.2.2"));
    QCOMPARE(f.button(control::Command_search)->text(), QStringLiteral("通过网络搜索"));
    QCOMPARE(f.child<QAction>(control::MenuLang)->text(), QStringLiteral("English(&L)"));
    QCOMPARE(f.list()->item(0)->text(), QStringLiteral("表头"));
    QCOMPARE(f.log(), QStringLiteral("帮助"));
    f.trigger(control::MenuLang);
    QCOMPARE(form.windowTitle(), QStringLiteral("Setup V4.2.2"));
    QCOMPARE(f.button(control::Command_search)->text(), QStringLiteral("Search LAN"));
    QCOMPARE(f.child<QAction>(control::MenuLang)->text(), QStringLiteral("中文(&L)"));
    QCOMPARE(f.list()->item(0)->text(), QStringLiteral("Header"));
    // "///" in a language text stands for a line break: "Help///second line" becomes two lines.
    // The equality also shows that the switch replaces the log and does not append to it.
    QCOMPARE(f.log(), QStringLiteral("Help\nsecond line"));
}

void tst_Form1::newLanguageIsUsedAtTheNextStart() {
    WindowFixture f;
    f.open();
    f.trigger(control::MenuLang);
    // Closing writes the settings. The file is checked on its own before the second start, so a
    // failure tells whether the saving or the loading went wrong.
    f.form->close();
    QVERIFY(f.readFile(QStringLiteral("setting.ini")).contains("LANG=1"));
    Form1& again = f.open();
    QCOMPARE(again.lang().langIndex(), modsetup::ChineseIndex);
}

namespace {

// The texts that Qt itself gives its dialogs, read from real ones made now: a message
// box's OK and Cancel, the file dialog's "Look in:" and Cancel.
QStringList qtOwnTexts() {
    // Made anew at each call, since Qt looks up these texts while it builds the dialog; one kept
    // from before a switch could still show the old language.
    const QMessageBox box(QMessageBox::Information, QString(), QString(),
                          QMessageBox::Ok | QMessageBox::Cancel);
    QFileDialog files;
    // A native dialog would not have Qt's own labels and buttons. lookInLabel below is the name Qt
    // gives the label inside its own file dialog.
    files.setOption(QFileDialog::DontUseNativeDialog);
    return {box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Cancel)->text(),
            files.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
            files.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text()};
}

} // namespace

// Qt's own texts follow the window's language both ways, while it runs.
void tst_Form1::qtOwnTextsFollowTheLanguageSwitch() {
    // Without Qt's Chinese catalogue the texts would stay English after the switch, which says
    // nothing about the window, so the test is skipped and not failed.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
        QSKIP("Qt's Chinese translations (qt6-translations-l10n) are not installed");
    WindowFixture f;
    f.open();
    const QStringList english{"OK", "Cancel", "Look in:", "Cancel"};
    QCOMPARE(qtOwnTexts(), english);
    f.trigger(control::MenuLang);
    QCOMPARE(qtOwnTexts(), (QStringList{"确定", "取消", "查找范围：", "取消"}));
    // The way back needs the Chinese translation to be taken out again; otherwise the new dialogs
    // would keep showing it.
    f.trigger(control::MenuLang);
    QCOMPARE(qtOwnTexts(), english);
}

void tst_Form1::minimisingHidesToTheTrayAndAClickRestores() {
    WindowFixture f;
    Form1& form = f.open();
    form.show();
    // The second round shows that restoring leaves nothing behind: the icon can be added again,
    // and the window hides as it did the first time.
    for (int round = 0; round < 2; ++round) {
        form.setWindowState(Qt::WindowMinimized);
        QVERIFY(form.inTray());
        QVERIFY(!form.isVisible());
        QVERIFY(f.notice->shown());
        QCOMPARE(f.notice->tip, form.windowTitle());

        f.notice->pressLeft();
        QVERIFY(!form.inTray());
        QVERIFY(form.isVisible());
        // Showing the window is not enough: the minimised state has to be cleared too, or it would
        // come back as a task bar entry.
        QVERIFY(!form.isMinimized());
        QVERIFY(!f.notice->shown());
    }
}

void tst_Form1::withoutATrayMinimisingMinimises() {
    WindowFixture f;
    Form1& form = f.open();
    // Set after the window was opened, so it must ask for the tray at the moment of minimising and
    // not remember the answer from its start.
    f.notice->trayAvailable = false;
    form.show();
    form.setWindowState(Qt::WindowMinimized);
    QVERIFY(!form.inTray());
    // Qt counts a minimised window as visible, which tells it apart here from one hidden to the
    // tray.
    QVERIFY(form.isVisible());
    QVERIFY(!f.notice->shown());
}

void tst_Form1::aboutBoxShowsVersionAndLogo() {
    WindowFixture f;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The logo goes into the program folder because the fixture leaves logoFile empty, and the
    // window then looks for logo.jpg there.
    f.writeFile(QStringLiteral("logo.jpg"), platform::encodeJpeg(picture, 90));
    Form1& form = f.open();
    form.show();
    f.trigger(control::MenuAbout);
    auto* about = form.findChild<QDialog*>(QStringLiteral("frmAbout"));
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QVERIFY(!about->isModal());
    QCOMPARE(about->windowTitle(), QStringLiteral("lang_abbout_title"));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("Version 4.2.2"));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Setup "));
    // Just the size is compared, as JPEG does not keep the exact pixel colours; 40 by 30 also
    // shows that the picture is not scaled.
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("ImageLogo"))->pixmap().size(),
             QSize(40, 30));
    about->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    QVERIFY(!about->isVisible());

    // Without a logo file the box must still open: the label exists, but its pixmap is null.
    WindowFixture withoutLogo;
    Form1& plain = withoutLogo.open();
    withoutLogo.trigger(control::MenuAbout);
    auto* plainAbout = plain.findChild<QDialog*>(QStringLiteral("frmAbout"));
    QVERIFY(plainAbout->findChild<QLabel*>(QStringLiteral("ImageLogo"))->pixmap().isNull());
}

void tst_Form1::exitSavesTheSettings() {
    WindowFixture f;
    Form1& form = f.open();
    form.show();
    f.type(elementName(control::Textsets, ModuleIpBox), QStringLiteral("10.9.8.7"));
    // Leaves through the menu entry and not through close(), so this covers the other way out; the
    // saved file must hold the address typed above.
    f.trigger(control::MenuExit);
    QVERIFY(!form.isVisible());
    const QByteArray saved = f.readFile(QStringLiteral("setting.ini"));
    QVERIFY2(saved.contains("text0=10.9.8.7"), saved.constData());
    QVERIFY(!saved.contains("text9=583926"));
}

// Uses no WindowFixture, because that would write a lang.txt. The FakeDesktop is created before
// the call so that it records the message, whose text is a constant, as there is no table to take
// it from.
void tst_Form1::missingLangTxtIsReportedAndEndsTheStart() {
    platform::FakeDesktop desktop;
    QTemporaryDir empty;
    QVERIFY(!modsetup::loadlangAtStart(empty.path()));
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].text, QString::fromLatin1(modsetup::LangMissingMessage));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
