// Captions of the four forms from the language list. Controls are found by objectName and
// set by kind, so a form may build a control with any widget that shows a caption.
#include "untLang.h"

#include "Caption.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMultiHash>
#include <QTabWidget>
#include <QTreeWidget>

#include <initializer_list>

namespace devcfg {

namespace {

struct Caption {
    const char* control;
    const char* key;
};

// A form's objects by name, gathered in one walk: the main form holds several hundred, and a
// walk per caption cost more than setting the captions.
class FormObjects {
public:
    explicit FormObjects(QWidget* form) : objects_(form->findChildren<QObject*>()) {
        for (QObject* object : objects_) {
            if (!object->objectName().isEmpty())
                byName_.insert(object->objectName(), object);
        }
    }
    template <typename Kind> Kind* find(const QString& name) const {
        for (auto it = byName_.constFind(name); it != byName_.cend() && it.key() == name; ++it) {
            if (auto* found = qobject_cast<Kind*>(it.value()))
                return found;
        }
        return nullptr;
    }
    template <typename Kind> QList<Kind*> all() const {
        QList<Kind*> found;
        for (QObject* object : objects_) {
            if (auto* kind = qobject_cast<Kind*>(object))
                found.append(kind);
        }
        return found;
    }

private:
    QList<QObject*> objects_;
    QMultiHash<QString, QObject*> byName_;
};

void ApplyCaption(const FormObjects& form, const QString& control, const char* key) {
    if (QObject* found = form.find<QObject>(control))
        platform::setCaption(found, GetLangText(QString::fromLatin1(key)));
}

void ApplyCaptions(const FormObjects& form, std::initializer_list<Caption> captions,
                   const QString& suffix = QString()) {
    for (const Caption& caption : captions)
        ApplyCaption(form, QString::fromLatin1(caption.control) + suffix, caption.key);
}

// A label whose content is not known by key: its text, looked up, in the language in use.
void TranslateShownText(QLabel* label) {
    if (label)
        label->setText(GetLangText(label->text()));
}

// Replaces the items in place and keeps the selection (an empty one stays empty).
void ApplyComboItems(const FormObjects& form, const QString& name,
                     std::initializer_list<const char*> keys) {
    auto* combo = form.find<QComboBox>(name);
    if (!combo)
        return;
    const int selected = combo->currentIndex();
    int index = 0;
    for (const char* key : keys) {
        if (index < combo->count())
            combo->setItemText(index, GetLangText(QString::fromLatin1(key)));
        ++index;
    }
    combo->setCurrentIndex(selected);
}

void ApplyColumnTitles(const FormObjects& form, const QString& name,
                       std::initializer_list<const char*> keys) {
    auto* view = form.find<QAbstractItemView>(name);
    if (!view)
        return;
    int column = 0;
    for (const char* key : keys) {
        const QString title = GetLangText(QString::fromLatin1(key));
        if (auto* tree = qobject_cast<QTreeWidget*>(view))
            tree->headerItem()->setText(column, title);
        else if (view->model())
            view->model()->setHeaderData(column, Qt::Horizontal, title);
        ++column;
    }
}

void ApplyTabTitle(const FormObjects& form, const QString& pageName, const char* key) {
    auto* page = form.find<QWidget>(pageName);
    if (!page)
        return;
    for (QTabWidget* tabs : form.all<QTabWidget>()) {
        const int index = tabs->indexOf(page);
        if (index >= 0)
            tabs->setTabText(index, GetLangText(QString::fromLatin1(key)));
    }
}

void ApplyMenuTexts(const FormObjects& mainForm) {
    ApplyCaptions(mainForm, {{"mniN1", "lang_Menu_Device"},
                             {"mniN3", "lang_Menu_SetUDPPort"},
                             {"mniN4", "lang_Menu_UsrPaswd"},
                             {"mniN7", "lang_Menu_Upgrade"},
                             {"mniExport", "lang_Menu_Export"},
                             {"mniImport", "lang_Menu_Import"},
                             {"mniInterface", "lang_Menu_Interface"},
                             {"mniN6", "lang_Menu_Exit"},
                             {"mniEnglish1", "lang_Menu_lang"},
                             {"mniN2", "lang_Menu_About"}});
}

void ApplySearchAndBaseTexts(const FormObjects& mainForm) {
    ApplyCaptions(mainForm, {{"grp_SearchList", "lang_grp_SearchList"},
                             {"grp_BaseSave", "lang_grp_BaseSave"}});
    ApplyColumnTitles(mainForm, QStringLiteral("lv1"),
                      {"lang_Lv_DevIP", "lang_Lv_DevName", "lang_Lv_MAC", "lang_Lv_Version"});
    ApplyCaptions(mainForm, {{"btn_Search", "lang_Btn_SearchDev"},
                             {"btn_Open", "lang_Btn_OpenDev"},
                             {"btn_Read", "lang_Btn_ReadConfig"},
                             {"btn_ReadTemp", "lang_Btn_ReadTempConfig"},
                             {"btn_Reset", "lang_Btn_Reset"},
                             {"btn_SaveConfig", "lang_Btn_SaveConfig"},
                             {"btn_Default", "lang_Btn_Default"},
                             {"btn_BaseSave", "lang_Btn_BaseSave"},
                             {"btn_SaveCOM0", "lang_Btn_SaveCOM0"},
                             {"btn_SaveCOM1", "lang_Btn_SaveCOM1"},
                             {"btn_SaveCOM2", "lang_Btn_SaveCOM2"}});
    ApplyCaptions(mainForm, {{"lbl_LocationURLPort", "lang_Lbl_UPNPPort"},
                             {"lbl_HTTPServerPort", "lang_Lbl_HTTPPort"},
                             {"lbl_Id", "lang_Lbl_DevID"},
                             {"lbl_IdType", "lang_Lbl_DevIDType"},
                             {"lbl_username", "lang_Lbl_UserName"},
                             {"lbl_password", "lang_Lbl_Password"},
                             {"lbl_ModName", "lang_Lbl_DevName"},
                             {"lbl_UserMAC", "lang_Lbl_MAC"},
                             {"lbl_AddrType", "lang_Lbl_IPType"},
                             {"lbl_StaticIP", "lang_Lbl_StaticIP"},
                             {"lbl_GatewayIP", "lang_Lbl_Gateway"},
                             {"lbl_SubnetMask", "lang_Lbl_SubnetMask"}});
    ApplyComboItems(mainForm, QStringLiteral("cbb_AddrType"),
                    {"lang_Cbb_DHCP", "lang_Cbb_StaticIP"});
}

void ApplyPortPageTexts(const FormObjects& mainForm, int port) {
    const QString digit = QString::number(port);
    ApplyCaptions(mainForm,
                  {{"lbl_BaudRate", "lang_Lbl_Baudrate"},
                   {"lbl_PDS", "lang_Lbl_PDS"},
                   {"lbl_FlowControl", "lang_Lbl_FlowControl"},
                   {"lbl_LocalPort", "lang_Lbl_LocalPort"},
                   {"lbl_RemotePort", "lang_Lbl_RemotePort"},
                   {"lbl_WorkMode", "lang_Lbl_WorkMode"},
                   {"lbl_TCPSvrCount", "lang_Lbl_TCPSvrCount"},
                   {"lbl_TCPSvrCount_Info", "lang_Lbl_TCPSvrCountInfo"},
                   {"lbl_TCPStyle", "lang_Lbl_TCPStyle"},
                   {"lbl_ModbusTCP", "lang_Lbl_ModbusTCP"},
                   {"lbl_RemoteIP", "lang_Lbl_RemoteIP"},
                   {"lbl_TimeOut", "lang_Lbl_TelnetTimeout"},
                   {"lbl_UARTTime", "lang_Lbl_PackTime"},
                   {"lbl_UARTLength", "lang_Lbl_PackLen"},
                   {"lbl_TimeOut_Info", "lang_Lbl_InfoTimeOut"},
                   {"lbl_UARTTime_Info", "lang_Lbl_InfoPackTime"},
                   {"lbl_UARTLength_Info", "lang_Lbl_InfoPackLen"}},
                  digit);
    ApplyComboItems(mainForm, QStringLiteral("cbb_TCPStyle") + digit,
                    {"lang_Cbb_Transparent", "lang_Cbb_NoIDDiscard", "lang_Cbb_NoIDBroadcast"});
    ApplyCaptions(mainForm, {{"chk_RFC2217", "lang_Chkbox_RFC22170"}}, digit);
    ApplyCaptions(mainForm, {{"btn_LocalSerial", "lang_Btn_LocalSerial"}}, digit);
}

void ApplyStatusPanels(const FormObjects& mainForm, int searchPort) {
    for (StatusPanel panel : {StatusPanel::CommandOutcome, StatusPanel::DeviceCount})
        TranslateShownText(mainForm.find<QLabel>(StatusPanelName(panel)));
    if (auto* portPanel = mainForm.find<QLabel>(StatusPanelName(StatusPanel::SearchPort)))
        portPanel->setText(GetLangText(QStringLiteral("lang_Hint_UDPPortChange")) +
                           QString::number(searchPort));
}

} // namespace

QString StatusPanelName(StatusPanel panel) {
    return QStringLiteral("pnl_Status%1").arg(int(panel));
}

void ApplyMainTexts(QWidget* mainForm, const QString& versionText, int searchPort) {
    if (!mainForm)
        return;
    mainForm->setWindowTitle(GetLangText(QStringLiteral("lang_Main_Title")) + QStringLiteral(" V") +
                             versionText);
    const FormObjects objects(mainForm);
    ApplyMenuTexts(objects);
    ApplySearchAndBaseTexts(objects);
    for (int port : {0, 1, 2})
        ApplyPortPageTexts(objects, port);
    ApplyTabTitle(objects, QStringLiteral("ts1"), "lang_Ts_Port0");
    ApplyTabTitle(objects, QStringLiteral("ts2"), "lang_Ts_Port1");
    ApplyTabTitle(objects, QStringLiteral("ts3"), "lang_Ts_Port2");
    ApplyStatusPanels(objects, searchPort);
}

void ApplyLogTexts(QWidget* logForm) {
    if (!logForm)
        return;
    logForm->setWindowTitle(GetLangText(QStringLiteral("lang_Log_Title")));
    const FormObjects objects(logForm);
    ApplyCaptions(objects, {{"btn_OK", "lang_Log_OK"},
                            {"btn_Cancel", "lang_Log_Cancel"},
                            {"lbl_UsrName", "lang_Lbl_UserName"},
                            {"lbl_Paswd", "lang_Lbl_Password"}});
    TranslateShownText(objects.find<QLabel>(QStringLiteral("lbl_Reason")));
}

void ApplyAboutTexts(QWidget* aboutForm) {
    if (!aboutForm)
        return;
    aboutForm->setWindowTitle(GetLangText(QStringLiteral("lang_About_Title")));
    ApplyCaptions(FormObjects(aboutForm), {{"lbl_SoftName", "lang_About_SoftName"},
                                           {"lbl_About_version", "lang_About_Version"},
                                           {"lbl_Aboutl_Description", "lang_About_Description"},
                                           {"lbl_About_Contact", "lang_About_Contact"},
                                           {"lbl_About_Website", "lang_About_Website"},
                                           {"lbl_About_Tel", "lang_About_Tel"},
                                           {"lbl_About_Email", "lang_About_Email"},
                                           {"btn_About_Yes", "lang_About_OK"}});
}

void ApplyUpgradeTexts(QWidget* upgradeForm) {
    if (!upgradeForm)
        return;
    upgradeForm->setWindowTitle(GetLangText(QStringLiteral("lang_Upgrade_Title")));
    const FormObjects objects(upgradeForm);
    ApplyCaptions(objects, {{"grp1", "lang_Upgrade_grpClnt"},
                            {"grp2", "lang_Upgrade_grpFileName"},
                            {"btn_Program", "lang_Upgrade_btnProgram"},
                            {"btn_Exit", "lang_Upgrade_btnExit"},
                            {"lbl_IP", "lang_Upgrade_lblClientIP"},
                            {"lbl_MAC", "lang_Upgrade_lblClientMAC"}});
    TranslateShownText(objects.find<QLabel>(QStringLiteral("lbl_Info")));
}

void ApplyAllTexts(const LanguageForms& forms) {
    ApplyMainTexts(forms.main, forms.versionText, forms.searchPort);
    ApplyLogTexts(forms.log);
    ApplyAboutTexts(forms.about);
    ApplyUpgradeTexts(forms.upgrade);
}

void SwitchLanguage(const LanguageForms& forms) {
    SetIsChinese(!IsChinese());
    ApplyAllTexts(forms);
}

} // namespace devcfg
