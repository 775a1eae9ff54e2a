// Captions of the four forms from the language list. Controls are found by objectName and
// set by kind, so a form may build a control with any widget that shows a caption.
#include "ControlNames.h"
#include "untLang.h"

#include "Caption.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMultiHash>
#include <QTabWidget>
#include <QTreeWidget>

#include <array>
#include <initializer_list>

namespace devcfg {

namespace {

// One row of a caption table: an objectName and the key of its text. Both point to string
// literals, so a row owns nothing.
struct Caption {
    const char* control;
    const char* key;
};

// A form's objects by name, gathered in one walk: the main form holds several hundred, and a
// walk per caption cost more than setting the captions.
class FormObjects {
public:
    // The search covers all descendants but not the form itself, so window titles are set
    // separately. The pointers are a snapshot: use the object while the form and its children
    // live, and build a new one after controls are added.
    explicit FormObjects(QWidget* form) : objects_(form->findChildren<QObject*>()) {
        for (QObject* object : objects_) {
            // Unnamed objects stay out of the hash but remain in objects_, so all() still finds
            // them.
            if (!object->objectName().isEmpty())
                byName_.insert(object->objectName(), object);
        }
    }
    template <typename Kind> Kind* find(const QString& name) const {
        // Several objects may share a name. Entries with equal keys lie next to each other in the
        // hash, so the loop ends at the first other key, and the first object of the wanted kind
        // is returned.
        for (auto it = byName_.constFind(name); it != byName_.cend() && it.key() == name; ++it) {
            if (auto* found = qobject_cast<Kind*>(it.value()))
                return found;
        }
        return nullptr;
    }
    // Looks at kind alone and keeps the order of the walk; the result is empty when the form has
    // none.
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
    // The suffix is added to the control's name and not to the key: lbl_PDS with suffix 1 sets
    // lbl_PDS1 from lang_Lbl_PDS.
    for (const Caption& caption : captions)
        ApplyCaption(form, QString::fromLatin1(caption.control) + suffix, caption.key);
}

// A label whose content is not known by key: its text, looked up, in the language in use.
void TranslateShownText(QLabel* label) {
    // Relies on GetLangText accepting a shown text in either language: " ACK." becomes " 正确执行。"
    // and can be turned back later. A text matching no entry, such as " On-line Device NUM:2", is
    // set again unchanged.
    if (label)
        label->setText(GetLangText(label->text()));
}

// Replaces the items in place and keeps the selection (an empty one stays empty).
void ApplyComboItems(const FormObjects& form, const QString& name,
                     std::initializer_list<const char*> keys) {
    auto* combo = form.find<QComboBox>(name);
    if (!combo)
        return;
    // The index is -1 when nothing is selected, and setting -1 again at the end keeps it so.
    const int selected = combo->currentIndex();
    int index = 0;
    for (const char* key : keys) {
        // The place of a key in the list is the index of its item. Items are renamed, not added:
        // keys beyond the last item are ignored, and items beyond the last key keep their text.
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
    // Keys are given in column order, the first for column 0.
    int column = 0;
    for (const char* key : keys) {
        const QString title = GetLangText(QString::fromLatin1(key));
        // A tree widget keeps its titles in its header item. Another view gets them through its
        // model, if it has one, and the title changes only when that model accepts header data.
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
    // The title belongs to the tab widget, not to the page, so the one holding the page has to be
    // found. indexOf gives -1 for the others, and the page may stand at any position.
    for (QTabWidget* tabs : form.all<QTabWidget>()) {
        const int index = tabs->indexOf(page);
        if (index >= 0)
            tabs->setTabText(index, GetLangText(QString::fromLatin1(key)));
    }
}

void ApplyMenuTexts(const FormObjects& mainForm) {
    ApplyCaptions(mainForm, {{control::mniN1, "lang_Menu_Device"},
                             {control::mniN3, "lang_Menu_SetUDPPort"},
                             {control::mniN4, "lang_Menu_UsrPaswd"},
                             {control::mniN7, "lang_Menu_Upgrade"},
                             {control::mniExport, "lang_Menu_Export"},
                             {control::mniImport, "lang_Menu_Import"},
                             {control::mniInterface, "lang_Menu_Interface"},
                             {control::mniN6, "lang_Menu_Exit"},
                             {control::mniEnglish1, "lang_Menu_lang"},
                             {control::mniN2, "lang_Menu_About"}});
}

void ApplySearchAndBaseTexts(const FormObjects& mainForm) {
    ApplyCaptions(mainForm, {{control::grp_SearchList, "lang_grp_SearchList"},
                             {control::grp_BaseSave, "lang_grp_BaseSave"}});
    ApplyColumnTitles(mainForm, QString::fromLatin1(control::lv1),
                      {"lang_Lv_DevIP", "lang_Lv_DevName", "lang_Lv_MAC", "lang_Lv_Version"});
    ApplyCaptions(mainForm, {{control::btn_Search, "lang_Btn_SearchDev"},
                             {control::btn_Open, "lang_Btn_OpenDev"},
                             {control::btn_Read, "lang_Btn_ReadConfig"},
                             {control::btn_ReadTemp, "lang_Btn_ReadTempConfig"},
                             {control::btn_Reset, "lang_Btn_Reset"},
                             {control::btn_SaveConfig, "lang_Btn_SaveConfig"},
                             {control::btn_Default, "lang_Btn_Default"},
                             {control::btn_BaseSave, "lang_Btn_BaseSave"}});
    ApplyCaptions(mainForm, {{control::lbl_LocationURLPort, "lang_Lbl_UPNPPort"},
                             {control::lbl_HTTPServerPort, "lang_Lbl_HTTPPort"},
                             {control::lbl_Id, "lang_Lbl_DevID"},
                             {control::lbl_IdType, "lang_Lbl_DevIDType"},
                             {control::lbl_username, "lang_Lbl_UserName"},
                             {control::lbl_password, "lang_Lbl_Password"},
                             {control::lbl_ModName, "lang_Lbl_DevName"},
                             {control::lbl_UserMAC, "lang_Lbl_MAC"},
                             {control::lbl_AddrType, "lang_Lbl_IPType"},
                             {control::lbl_StaticIP, "lang_Lbl_StaticIP"},
                             {control::lbl_GatewayIP, "lang_Lbl_Gateway"},
                             {control::lbl_SubnetMask, "lang_Lbl_SubnetMask"}});
    ApplyComboItems(mainForm, QString::fromLatin1(control::cbb_AddrType),
                    {"lang_Cbb_DHCP", "lang_Cbb_StaticIP"});
}

void ApplyPortPageTexts(const FormObjects& mainForm, int port) {
    const QString digit = QString::number(port);
    ApplyCaptions(mainForm,
                  {{control::lbl_BaudRate, "lang_Lbl_Baudrate"},
                   {control::lbl_PDS, "lang_Lbl_PDS"},
                   {control::lbl_FlowControl, "lang_Lbl_FlowControl"},
                   {control::lbl_LocalPort, "lang_Lbl_LocalPort"},
                   {control::lbl_RemotePort, "lang_Lbl_RemotePort"},
                   {control::lbl_WorkMode, "lang_Lbl_WorkMode"},
                   {control::lbl_TCPSvrCount, "lang_Lbl_TCPSvrCount"},
                   {control::lbl_TCPSvrCount_Info, "lang_Lbl_TCPSvrCountInfo"},
                   {control::lbl_TCPStyle, "lang_Lbl_TCPStyle"},
                   {control::lbl_ModbusTCP, "lang_Lbl_ModbusTCP"},
                   {control::lbl_RemoteIP, "lang_Lbl_RemoteIP"},
                   {control::lbl_TimeOut, "lang_Lbl_TelnetTimeout"},
                   {control::lbl_UARTTime, "lang_Lbl_PackTime"},
                   {control::lbl_UARTLength, "lang_Lbl_PackLen"},
                   {control::lbl_TimeOut_Info, "lang_Lbl_InfoTimeOut"},
                   {control::lbl_UARTTime_Info, "lang_Lbl_InfoPackTime"},
                   {control::lbl_UARTLength_Info, "lang_Lbl_InfoPackLen"}},
                  digit);
    ApplyComboItems(mainForm, QString::fromLatin1(control::cbb_TCPStyle) + digit,
                    {"lang_Cbb_Transparent", "lang_Cbb_NoIDDiscard", "lang_Cbb_NoIDBroadcast"});
    ApplyCaptions(mainForm, {{control::chk_RFC2217, "lang_Chkbox_RFC22170"}}, digit);
    ApplyCaptions(mainForm, {{control::btn_LocalSerial, "lang_Btn_LocalSerial"}}, digit);
    constexpr std::array<const char*, 3> SaveKeys{"lang_Btn_SaveCOM0", "lang_Btn_SaveCOM1",
                                                  "lang_Btn_SaveCOM2"};
    ApplyCaption(mainForm, PortControlName(control::btn_SaveCOM, port), SaveKeys[port]);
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
    return QString::fromLatin1(control::pnl_Status) + QString::number(int(panel));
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
    ApplyTabTitle(objects, QString::fromLatin1(control::ts1), "lang_Ts_Port0");
    ApplyTabTitle(objects, QString::fromLatin1(control::ts2), "lang_Ts_Port1");
    ApplyTabTitle(objects, QString::fromLatin1(control::ts3), "lang_Ts_Port2");
    ApplyStatusPanels(objects, searchPort);
}

void ApplyLogTexts(QWidget* logForm) {
    if (!logForm)
        return;
    logForm->setWindowTitle(GetLangText(QStringLiteral("lang_Log_Title")));
    const FormObjects objects(logForm);
    ApplyCaptions(objects, {{control::btn_OK, "lang_Log_OK"},
                            {control::btn_Cancel, "lang_Log_Cancel"},
                            {control::lbl_UsrName, "lang_Lbl_UserName"},
                            {control::lbl_Paswd, "lang_Lbl_Password"}});
    TranslateShownText(objects.find<QLabel>(QString::fromLatin1(control::lbl_Reason)));
}

void ApplyAboutTexts(QWidget* aboutForm) {
    if (!aboutForm)
        return;
    aboutForm->setWindowTitle(GetLangText(QStringLiteral("lang_About_Title")));
    ApplyCaptions(FormObjects(aboutForm),
                  {{control::lbl_SoftName, "lang_About_SoftName"},
                   {control::lbl_About_version, "lang_About_Version"},
                   {control::lbl_Aboutl_Description, "lang_About_Description"},
                   {control::lbl_About_Contact, "lang_About_Contact"},
                   {control::lbl_About_Website, "lang_About_Website"},
                   {control::lbl_About_Tel, "lang_About_Tel"},
                   {control::lbl_About_Email, "lang_About_Email"},
                   {control::btn_About_Yes, "lang_About_OK"}});
}

void ApplyUpgradeTexts(QWidget* upgradeForm) {
    if (!upgradeForm)
        return;
    upgradeForm->setWindowTitle(GetLangText(QStringLiteral("lang_Upgrade_Title")));
    const FormObjects objects(upgradeForm);
    ApplyCaptions(objects, {{control::grp1, "lang_Upgrade_grpClnt"},
                            {control::grp2, "lang_Upgrade_grpFileName"},
                            {control::btn_Program, "lang_Upgrade_btnProgram"},
                            {control::btn_Exit, "lang_Upgrade_btnExit"},
                            {control::lbl_IP, "lang_Upgrade_lblClientIP"},
                            {control::lbl_MAC, "lang_Upgrade_lblClientMAC"}});
    TranslateShownText(objects.find<QLabel>(QString::fromLatin1(control::lbl_Info)));
}

void ApplyAllTexts(const LanguageForms& forms) {
    // Null forms are passed on as they are; each routine returns at once for them.
    ApplyMainTexts(forms.main, forms.versionText, forms.searchPort);
    ApplyLogTexts(forms.log);
    ApplyAboutTexts(forms.about);
    ApplyUpgradeTexts(forms.upgrade);
}

void SwitchLanguage(const LanguageForms& forms) {
    // The flag has to change first: the routines below read it through GetLangText, and in the
    // other order the captions would stay one switch behind.
    SetIsChinese(!IsChinese());
    ApplyAllTexts(forms);
}

} // namespace devcfg
