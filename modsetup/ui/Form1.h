// The setup window of modsetup: the parameter area, the basic, serial and LAN operations,
// the operation log and, beyond the initial width, the extended functions (reset all,
// version, device ID, special flags, MAC list). The LAN and serial exchanges live in the
// core; this window copies its controls into them and shows what they report.
//
// Control names: every control carries its own name as objectName (FormControls.h).
#pragma once

#include "DailyReset.h"
#include "Module_Lang.h"
#include "NoticeIcon.h"
#include "vbini.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class SerialPort;
class UdpNetwork;
} // namespace platform

namespace modsetup {

class ClickLabel;
class LanExchange;
class SerialExchange;
class frmAbout;
struct ParameterArea;
enum class LogMode;

// The program's version numbers major.minor.revision, shown in the caption and the About box.
inline constexpr char ProgramVersion[] = "4.2.2";
// The maker's address that F1 in the log opens when [TCPIP] website names none.
inline constexpr char DefaultWebsite[] = "http://www.example.com/";

// loadlang at the program's start: without lang.txt in langDir the user is told so and
// nullopt is returned (the program then ends).
std::optional<LangTable> loadlangAtStart(const QString& langDir);

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    struct Services {
        platform::UdpNetwork& network;
        platform::SerialPort& serialPort;
        // The program's directory: setting.ini, log.txt, logo.jpg.
        QString programDir;
        // lang.txt as loadlang read it.
        LangTable lang;
        // nullptr: the desktop's notification area.
        std::unique_ptr<NoticeIcon> noticeIcon;
        // nullptr: the system clock. Read by the daily reset check.
        std::function<QDateTime()> clock;
        // The About box's picture; empty: logo.jpg in programDir.
        QString logoFile;
        // Replaces the comdevice setting (the demo's pseudo-terminal); empty: the setting.
        QString comDevice;
        // The files beside the program that could not be copied to programDir (StartFiles);
        // the log says which, why, and that the program starts from its defaults.
        QList<platform::FileFailure> notCopied;
    };

    explicit Form1(Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // The operation log: Replace sets its whole text; Append adds CR LF and the text.
    void addlog(const QString& text, LogMode mode);

    // The daily reset check that Timer3 runs every second.
    void Timer3_Timer();

    const LangTable& lang() const { return m_lang; }
    bool inTray() const { return m_inTray; }
    LanExchange& lanExchange() { return *m_lan; }
    SerialExchange& serialExchange() { return *m_serial; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void fitToScreen();
    void buildMenus();
    QGroupBox* addGroup(const char* name, const QString& title, const QRect& twipsRect);
    void buildHelpStrip();
    void buildParameterArea();
    void buildBasicOperations();
    void buildSerialOperations();
    void buildLanOperations();
    void buildLog();
    void buildExtendedFunctions();
    QLineEdit* addTextset(int index, const QString& designText);
    ClickLabel* addHelpLabel(int index, QWidget* parent);
    // A help label for the whole group, in the corner of its title.
    void addGroupHelpLabel(int index, QGroupBox* group);
    QLabel* addCaptionLabel(int index, const QString& designText, QWidget* buddy, QWidget* parent);
    QPushButton* addButton(const char* name, const QString& designText, QWidget* parent);
    QCheckBox* addFlag(int index, const QString& designText, const QString& tip, QWidget* parent);

    void connectControls();
    void connectLan();
    void connectSerial();

    void startUp(const LoadedSettings& settings);
    void applylang();
    void applySettings(const LoadedSettings& settings);
    SavedSettings currentSettings() const;
    void saveSettings();

    ParameterArea parameterArea() const;
    void showParameterArea(const ParameterArea& area);
    void showRecord(const QByteArray& frame, bool verify);

    void loadDefaults();
    void saveParameters();
    void onListClicked();
    void onListDoubleClicked();
    void onWorkModeChanged(int index);
    void onTextIdChanged(const QString& text);
    void onTextsetChanged(int index, const QString& text);
    void showHelpLabelTip(int index);
    void openWebsite();
    void openMakerAddress();
    void switchLanguage();
    void showAbout();
    void startResetAll();
    void showPortInUse(const QString& text);
    void hideToTray();
    void restoreFromTray();

    QString getlang(const char* key) const;

    LangTable m_lang;
    QString m_programDir;
    QString m_logoFile;
    SettingFile m_settingFile;
    QString m_makerAddress;
    std::unique_ptr<NoticeIcon> m_noticeIcon;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<LanExchange> m_lan;
    std::unique_ptr<SerialExchange> m_serial;
    DailyResetCheck m_dailyReset;
    frmAbout* m_about = nullptr;
    QWidget* m_client = nullptr; // the client area that holds every group
    bool m_inTray = false;
    bool m_portInUseShown = false;

    QList<QLineEdit*> Textsets;   // the parameter, COM port and password boxes (TextsetsBox)
    QList<QLabel*> Label1;        // caption labels of the parameter rows (CaptionLabel)
    QList<ClickLabel*> Label2;    // the "(?)" help labels (HelpLabel)
    QList<QCheckBox*> Check_flag; // the eight work-flag bits, bit i in box i
    QComboBox* Combo_workmod = nullptr;
    QComboBox* Combo1 = nullptr; // parity of the module's serial port
    QComboBox* Combo2 = nullptr; // data bits of the module's serial port
    QComboBox* Combo3 = nullptr; // stop bits of the module's serial port
    QPushButton* Command_default = nullptr;
    QPushButton* Command_saveset = nullptr;
    QPushButton* Command_read = nullptr;
    QPushButton* Command_set = nullptr;
    QPushButton* Command_search = nullptr;
    QPushButton* Command_netset = nullptr;
    QPushButton* Command_reset = nullptr;
    QPushButton* Command_rv = nullptr;
    QListWidget* List1 = nullptr;
    QCheckBox* Check_autoread = nullptr;
    QPlainTextEdit* Text_log = nullptr;
    QPlainTextEdit* Textmac = nullptr;
    QLineEdit* Text_resettime = nullptr;
    QLineEdit* Text_id = nullptr;
    QLabel* Label_ver = nullptr;
    QTimer* Timer3 = nullptr;     // once a second: the daily reset check
    ClickLabel* Label3 = nullptr; // the help strip: "hover for tips, click (?) for help"
    ClickLabel* gourl = nullptr;
};

} // namespace modsetup
