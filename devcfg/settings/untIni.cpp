/*
 * Carries settings between program.ini, a ToolSettings and the controls of the forms. Tables of
 * keys pair each form field with its control, and loading and saving walk the same tables, so a
 * key added there is both read and written. LoadSettings binds settings.IniFile and keeps the
 * snapshot it read in settings.AsLoaded. SaveSettings needs that binding, compares secrets with
 * that snapshot, and gathers all values in a KeyWriter before the file is touched once.
 * SaveAndCloseSettings ends the cycle by dropping both, after which LoadSettings must run again
 * before another save.
 */
#include "untIni.h"

#include "ControlNames.h"
#include "SecretBox.h"
#include "untLang.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace devcfg {

namespace {

const QString SystemSection = QStringLiteral("System");
// Section names match without regard to case: the test's file says [base], and its values are
// found and saved under that heading.
const QString BaseSection = QStringLiteral("Base");

// The kind decides both directions: Edit moves plain text, SecretEdit opens a sealed value on
// loading and seals it on saving, and List moves the selected index. A new kind needs a case in
// loadField and in KeyWriter::field.
enum class FieldKind { Edit, SecretEdit, List };

// One key of program.ini bound to one control of a form.
struct FieldKey {
    QString key;
    QString control;
    FieldKind kind;
    // Used by Edit and SecretEdit; a List takes defaultIndex instead.
    QString defaultText;
    int defaultIndex = 0;
};

FieldKey edit(const QString& key, const QString& control, const QString& defaultText) {
    return {key, control, FieldKind::Edit, defaultText};
}

FieldKey list(const QString& key, const QString& control, int defaultIndex) {
    return {key, control, FieldKind::List, {}, defaultIndex};
}

// The order matters twice. It is the order in which keys enter the batch, and AddrType stands
// before the three address fields, so the enabling rule LoadSettings calls after it runs before
// their texts are set, and the loaded texts have the last word.
std::vector<FieldKey> baseKeys() {
    return {edit("LocationURLPort", control::edt_LocationURLPort, "6432"),
            edit("HTTPServerPort", control::edt_HTTPServerPort, "80"),
            edit("Id", control::edt_Id, "1"),
            edit("IdType", control::edt_IdType, "0"),
            edit("username", control::edt_username, "admin"),
            {"password", control::edt_password, FieldKind::SecretEdit, "kvxqe"},
            edit("ModName", control::edt_ModName, "QRV-NETSER-K"),
            edit("UserMAC", control::edt_UserMAC, "FF FF FF FF FF FF"),
            list("AddrType", control::cbb_AddrType, 1),
            edit("StaticIP", control::edt_StaticIP, "192.168.0.7"),
            edit("GatewayIP", control::edt_GatewayIP, "192.168.0.1"),
            edit("SubnetMask", control::edt_SubnetMask, "255.255.255.0")};
}

// TCPSvrCount and TCPStyle carry no port digit in the file but do on the page.
std::vector<FieldKey> portKeys(int port) {
    const QString n = QString::number(port);
    // Local and remote port share this default: 23 for port 0, 26 for port 1 and 29 for port 2.
    const QString defaultPort = QString::number(23 + 3 * port);
    return {list("BaudRate" + n, control::cbb_BaudRate + n, 11),
            list("P" + n, control::cbb_P + n, 0),
            list("D" + n, control::cbb_D + n, 3),
            list("S" + n, control::cbb_S + n, 0),
            list("FlowControl" + n, control::cbb_FlowControl + n, 0),
            edit("LocalPort" + n, control::edt_LocalPort + n, defaultPort),
            edit("RemotePort" + n, control::edt_RemotePort + n, defaultPort),
            list("WorkMode" + n, control::cbb_WorkMode + n, 3),
            edit("TCPSvrCount", control::edt_TCPSvrCount + n, "1"),
            list("TCPStyle", control::cbb_TCPStyle + n, 0),
            list("ModbusTCP" + n, control::cbb_ModbusTCP + n, 0),
            edit("RemoteIP" + n, control::edt_RemoteIP + n, "192.168.0.1"),
            edit("TimeOut" + n, control::edt_TimeOut + n, "0"),
            edit("UARTTime" + n, control::edt_UARTTime + n, "10"),
            edit("UARTLength" + n, control::edt_UARTLength + n, "200")};
}

QString portSection(int port) {
    return QStringLiteral("Port") + QString::number(port);
}

// These keys have no place in ToolSettings: LoadUpgradeFields takes them from the file straight to
// the form, and SaveSettings takes them from the form straight to the batch.
struct UpgradeKey {
    QString key;
    QString control;
};

const UpgradeKey UpgradeKeys[] = {
    {QStringLiteral("UpgradeIP"), QString::fromLatin1(control::edt_IP)},
    {QStringLiteral("UpgradeMAC"), QString::fromLatin1(control::edt_MAC)},
    {QStringLiteral("UpgradeFileName"), QString::fromLatin1(control::edt_BinFileName)}};

// A null form is handled like a missing control, with a warning and a null result, so callers must
// test the result before using it.
template <typename Control> Control* findControl(QWidget* form, const QString& name) {
    auto* control = form ? form->findChild<Control*>(name) : nullptr;
    if (!control)
        qWarning("program.ini: the form has no control %s", qPrintable(name));
    return control;
}

// Typing limits do not apply to what the file holds: a longer value is shown in full.
void showText(QWidget* form, const QString& name, const QString& text) {
    auto* field = findControl<QLineEdit>(form, name);
    if (!field)
        return;
    // QLineEdit cuts text set beyond its maxLength, and a later save would then write the
    // shortened value back. With a limit of 15 and a text of 20 characters the limit becomes 20,
    // and it stays raised afterwards.
    if (text.size() > field->maxLength())
        field->setMaxLength(int(text.size()));
    field->setText(text);
}

// An index outside the list leaves it without a selection. The list's change handlers do
// not run: the caller applies the enabling rules itself.
void selectIndex(QWidget* form, const QString& name, int index) {
    auto* box = findControl<QComboBox>(form, name);
    if (!box)
        return;
    // Holds back the box's signals until the function returns, then restores their former state.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

QString fieldText(QWidget* form, const QString& name) {
    const auto* field = findControl<QLineEdit>(form, name);
    return field ? field->text() : QString();
}

QString describe(const QString& section, const QString& key) {
    return QStringLiteral("program.ini [%1] %2").arg(section, key);
}

// defaultText serves twice: readString returns it when the key is missing, and openOr receives it
// as the fallback for the stored value. Text that was never sealed is accepted as it stands, as
// with the test's Password=abcde, and is sealed at the next save.
QString readSecret(const platform::IniSnapshot& ini, const QString& section, const QString& key,
                   const QString& defaultText) {
    return platform::openOr(ini.readString(section, key, defaultText), defaultText,
                            describe(section, key));
}

void loadField(const platform::IniSnapshot& ini, const QString& section, const FieldKey& field,
               QWidget* form) {
    switch (field.kind) {
    case FieldKind::Edit:
        showText(form, field.control, ini.readString(section, field.key, field.defaultText));
        break;
    case FieldKind::SecretEdit:
        showText(form, field.control, readSecret(ini, section, field.key, field.defaultText));
        break;
    case FieldKind::List:
        // A value that is not a number counts as missing: BaudRate1=abc gives the default index
        // 11. A number outside the list is left to selectIndex.
        selectIndex(form, field.control, ini.readInteger(section, field.key, field.defaultIndex));
        break;
    }
}

// Accepts 1 to 65535; 0 or 70000 gives the default and a message. Loading leaves the file alone,
// but the port used here is what the next save writes.
int validSearchPort(int port, int defaultPort) {
    if (port >= 1 && port <= 65535)
        return port;
    std::fprintf(stderr, "program.ini [System] SearchPort: %d is no UDP port; %d is used\n", port,
                 defaultPort);
    return defaultPort;
}

// Checks the text after its seal has been opened and returns it unchanged, not in its parsed form.
// The message leaves out the rejected text, since it may be a secret.
QString validImageKey(const QString& key, const QString& defaultKey) {
    if (ImageKeyFromText(key))
        return key;
    std::fputs(
        "program.ini [System] ImageKey: not 32 hexadecimal digits; the default key is used\n",
        stderr);
    return defaultKey;
}

void loadSystem(ToolSettings& settings, const platform::IniSnapshot& ini) {
    // A fresh object supplies the defaults, so a second load does not fall back on values left by
    // the first. IsChinese is the exception: its fallback is what the caller put in settings
    // beforehand.
    const ToolSettings defaults;
    settings.IsChinese = ini.readBool(SystemSection, "Language", settings.IsChinese);
    settings.SearchPort = validSearchPort(
        ini.readInteger(SystemSection, "SearchPort", defaults.SearchPort), defaults.SearchPort);
    settings.UserName = ini.readString(SystemSection, "UserName", defaults.UserName);
    settings.Password = readSecret(ini, SystemSection, "Password", defaults.Password);
    settings.ImageKey = validImageKey(readSecret(ini, SystemSection, "ImageKey", defaults.ImageKey),
                                      defaults.ImageKey);
    settings.Interface = ini.readString(SystemSection, "Interface", defaults.Interface);
}

// Gathers the keys in the order they are written, for one replace of the file.
class KeyWriter {
public:
    explicit KeyWriter(const std::optional<platform::IniSnapshot>& asLoaded)
        : m_asLoaded(asLoaded) {}

    // Only adds to the batch; nothing reaches the disk until SaveSettings applies it.
    void text(const QString& section, const QString& key, const QString& value) {
        m_batch.writeString(section, key, value);
    }
    void number(const QString& section, const QString& key, int value) {
        text(section, key, QString::number(value));
    }
    // A secret that cannot be sealed is not written at all, never in the clear; the file
    // keeps its former value and the other keys are still written. One that still opens to
    // the same text keeps the seal it was read with.
    void secret(const QString& section, const QString& key, const QString& clear) {
        platform::SecretBox box;
        // The former value comes from the snapshot taken at loading, not from the file as it is
        // now. Without it reseal could not tell an unchanged secret, and each save would alter the
        // file.
        if (const auto stored = box.reseal(storedValue(section, key), clear))
            text(section, key, *stored);
        else
            std::fprintf(stderr, "%s: not saved, cannot be protected (%s)\n",
                         qPrintable(describe(section, key)), qPrintable(box.errorString()));
    }
    void field(const QString& section, const FieldKey& field, QWidget* form) {
        switch (field.kind) {
        case FieldKind::Edit:
            text(section, field.key, fieldText(form, field.control));
            break;
        case FieldKind::SecretEdit:
            secret(section, field.key, fieldText(form, field.control));
            break;
        case FieldKind::List: {
            const auto* box = findControl<QComboBox>(form, field.control);
            // A list without a selection is written as -1, which selectIndex turns back into no
            // selection at the next load.
            number(section, field.key, box ? box->currentIndex() : -1);
            break;
        }
        }
    }

    const platform::IniBatch& batch() const { return m_batch; }

private:
    QString storedValue(const QString& section, const QString& key) const {
        return m_asLoaded ? m_asLoaded->readString(section, key, {}) : QString();
    }

    // A reference, not a copy: the optional passed in must outlive the writer. SaveSettings meets
    // this by passing settings.AsLoaded to a local KeyWriter.
    const std::optional<platform::IniSnapshot>& m_asLoaded;
    platform::IniBatch m_batch;
};

} // namespace

void LoadSettings(ToolSettings& settings, const QString& programDir, QWidget* frm_Main,
                  const EnablingRules& rules) {
    settings.IniFile.emplace(QDir(programDir).filePath(QStringLiteral("program.ini")));
    // ini refers to the snapshot inside settings.AsLoaded, so neither this function nor the rules
    // it calls may reset or replace AsLoaded before the loading is done.
    const platform::IniSnapshot& ini = settings.AsLoaded.emplace(settings.IniFile->snapshot());
    loadSystem(settings, ini);
    for (const FieldKey& field : baseKeys()) {
        loadField(ini, BaseSection, field, frm_Main);
        // The rule runs as soon as the address type is selected, because selectIndex kept the
        // list's own signal from triggering it. An empty function is skipped.
        if (field.key == QLatin1String("AddrType") && rules.UpdateAddrTypeFields)
            rules.UpdateAddrTypeFields();
    }
    for (int port = 0; port < 3; ++port) {
        for (const FieldKey& field : portKeys(port))
            loadField(ini, portSection(port), field, frm_Main);
    }
    // A separate loop, so the rules first run when the fields of all three ports are loaded. An
    // empty UpdatePortFields ends it before the first call.
    for (int port = 0; port < 3 && rules.UpdatePortFields; ++port)
        rules.UpdatePortFields(port);
}

void LoadSystemSettings(ToolSettings& settings, const QString& programDir) {
    // The file object is local and settings.IniFile and AsLoaded stay as they were, so this call
    // alone does not make SaveSettings possible.
    const platform::IniFile file(QDir(programDir).filePath(QStringLiteral("program.ini")));
    loadSystem(settings, file.snapshot());
}

void LoadLoginFields(const ToolSettings& settings, QWidget* frm_Log) {
    showText(frm_Log, QString::fromLatin1(control::edt_UsrName), settings.UserName);
    showText(frm_Log, QString::fromLatin1(control::edt_Paswd), settings.Password);
}

void LoadUpgradeFields(const ToolSettings& settings, QWidget* frm_Upgrade) {
    // Takes a new snapshot instead of using AsLoaded, so the form shows what the file holds at
    // this moment. When no file is bound, a snapshot of an empty ProfileText stands in and the
    // fields get the empty default.
    const platform::IniSnapshot ini = settings.IniFile
                                          ? settings.IniFile->snapshot()
                                          : platform::IniSnapshot(platform::ProfileText());
    for (const UpgradeKey& upgrade : UpgradeKeys)
        showText(frm_Upgrade, upgrade.control, ini.readString(SystemSection, upgrade.key, {}));
}

// Reads the controls at the time of the call, so both forms must still exist, apart from a null
// frm_Upgrade. Interface is written when it is set now or was set at loading: clearing a former
// eth0 writes the empty value, while a file that never named an interface gains no key.
bool SaveSettings(ToolSettings& settings, QWidget* frm_Main, QWidget* frm_Upgrade, QString* error) {
    // Saving before LoadSettings, or after SaveAndCloseSettings, ends here without touching any
    // file.
    if (!settings.IniFile) {
        if (error)
            *error = QStringLiteral("program.ini: settings were never loaded");
        return false;
    }
    KeyWriter write(settings.AsLoaded);
    write.number(SystemSection, "Language", settings.IsChinese ? 1 : 0);
    write.number(SystemSection, "SearchPort", settings.SearchPort);
    write.text(SystemSection, "UserName", settings.UserName);
    write.secret(SystemSection, "Password", settings.Password);
    for (const UpgradeKey& upgrade : UpgradeKeys) {
        if (frm_Upgrade)
            write.text(SystemSection, upgrade.key, fieldText(frm_Upgrade, upgrade.control));
    }
    write.secret(SystemSection, "ImageKey", settings.ImageKey);
    // Left out of files that never had it, so that choosing nothing changes nothing.
    if (!settings.Interface.isEmpty() ||
        (settings.AsLoaded &&
         !settings.AsLoaded->readString(SystemSection, "Interface", {}).isEmpty()))
        write.text(SystemSection, "Interface", settings.Interface);
    for (const FieldKey& field : baseKeys())
        write.field(BaseSection, field, frm_Main);
    for (int port = 0; port < 3; ++port) {
        for (const FieldKey& field : portKeys(port))
            write.field(portSection(port), field, frm_Main);
    }
    if (settings.IniFile->apply(write.batch()))
        return true;
    if (error)
        *error = settings.IniFile->errorString();
    return false;
}

void SaveAndCloseSettings(ToolSettings& settings, QWidget* frm_Main, QWidget* frm_Upgrade) {
    QString error;
    if (!SaveSettings(settings, frm_Main, frm_Upgrade, &error)) {
        // A failure recorded by the file object supplies the path and reason for the user. Without
        // one, as when settings were never loaded, the text goes to stderr.
        if (settings.IniFile && settings.IniFile->failure())
            ReportFileNotWritten(frm_Main, settings.IniFile->failure()->path,
                                 settings.IniFile->failure()->reason, true);
        else
            std::fprintf(stderr, "devcfg: settings not saved: %s\n", qPrintable(error));
    }
    // Both go even after a failed save, and only now, because the report above still reads the
    // failure out of IniFile.
    settings.IniFile.reset();
    settings.AsLoaded.reset();
}

} // namespace devcfg
