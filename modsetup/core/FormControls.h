// The setup window's controls by name: every control carries its name as objectName, and the
// form, its texts, the tests and the scripted modes find it by that name. The names live
// here once, so a misspelt name is a compile error. A control array element is the array
// name, "_" and its index ("Textsets_8").
#pragma once

#include <QString>

namespace modsetup {

namespace control {
inline constexpr char Form1[] = "Form1";
// The scrolling client area and the area itself, which holds every group.
inline constexpr char ClientScroll[] = "ClientScroll";
inline constexpr char Client[] = "Client";
// The groups, which have no names of their own.
inline constexpr char Frame_parameter[] = "Frame_parameter";
inline constexpr char Frame_base[] = "Frame_base";
inline constexpr char Frame_com[] = "Frame_com";
inline constexpr char Frame_lan[] = "Frame_lan";
inline constexpr char Frame_log[] = "Frame_log";
inline constexpr char Frame_reset[] = "Frame_reset";
inline constexpr char Frame_version[] = "Frame_version";
inline constexpr char Frame_id[] = "Frame_id";
inline constexpr char Frame_special[] = "Frame_special";
inline constexpr char Frame_mac[] = "Frame_mac";
// Control arrays.
inline constexpr char Textsets[] = "Textsets";
inline constexpr char Label1[] = "Label1";
inline constexpr char Label2[] = "Label2";
inline constexpr char Check_flag[] = "Check_flag";
// Single controls.
inline constexpr char Combo_workmod[] = "Combo_workmod";
inline constexpr char Combo1[] = "Combo1";
inline constexpr char Combo2[] = "Combo2";
inline constexpr char Combo3[] = "Combo3";
inline constexpr char Label3[] = "Label3";
inline constexpr char Label4[] = "Label4";
inline constexpr char Label5[] = "Label5";
inline constexpr char Label6[] = "Label6";
inline constexpr char Label_ver[] = "Label_ver";
inline constexpr char gourl[] = "gourl";
inline constexpr char Command_default[] = "Command_default";
inline constexpr char Command_saveset[] = "Command_saveset";
inline constexpr char Command_read[] = "Command_read";
inline constexpr char Command_set[] = "Command_set";
inline constexpr char Command_search[] = "Command_search";
inline constexpr char Command_netset[] = "Command_netset";
inline constexpr char Command_reset[] = "Command_reset";
inline constexpr char Command_rv[] = "Command_rv";
inline constexpr char List1[] = "List1";
inline constexpr char Check_autoread[] = "Check_autoread";
inline constexpr char Text_log[] = "Text_log";
inline constexpr char Textmac[] = "Textmac";
inline constexpr char Text_resettime[] = "Text_resettime";
inline constexpr char Text_id[] = "Text_id";
inline constexpr char Timer3[] = "Timer3";
// Menus and their entries.
inline constexpr char MenuFile[] = "MenuFile";
inline constexpr char MenuLoadIni[] = "MenuLoadIni";
inline constexpr char MenuSaveIni[] = "MenuSaveIni";
inline constexpr char MenuExit[] = "MenuExit";
inline constexpr char MenuSearch[] = "MenuSearch";
inline constexpr char MenuLanSearch[] = "MenuLanSearch";
inline constexpr char MenuComSearch[] = "MenuComSearch";
inline constexpr char MenuLang[] = "MenuLang";
inline constexpr char MenuAbout[] = "MenuAbout";
} // namespace control

// The boxes of Textsets by index.
enum TextsetsBox : int {
    ModuleIpBox = 0,
    SubnetMaskBox = 1,
    GatewayBox = 2,
    BaudRateBox = 3,
    OwnPortBox = 4,
    TargetIpBox = 5,
    TargetPortBox = 6,
    MacBox = 7,
    ComPortBox = 8,
    OldPasswordBox = 9,
    NewPasswordBox = 10,
    TextsetsCount
};

// The keys of setting.ini's [TCPIP] section and the controls they are shown in: the window
// loads them at start-up and saves them as it closes; the command line reads them too.
namespace settingkey {
inline constexpr char TextsetsPrefix[] = "text";  // text0..text10: the Textsets box of that index
inline constexpr char Workmod[] = "Workmod";      // Combo_workmod
inline constexpr char Comset[] = "Comset";        // Combo1..Combo3 (parity, data and stop bits)
inline constexpr char Lang[] = "LANG";            // MenuLang's choice: 1 Chinese, 2 English
inline constexpr char WorkFlag[] = "WorkFlag";    // Check_flag_0 and Check_flag_1
inline constexpr char Id[] = "Id";                // Text_id
inline constexpr char ResetTime[] = "resettimes"; // Text_resettime, written as it loses focus
// Read only, never written, so that hand edits stay:
inline constexpr char DefaultPassword[] = "defaultpassword"; // both password boxes' start
inline constexpr char ComDevice[] = "comdevice";             // the device of COM N
inline constexpr char Website[] = "website";                 // what gourl and F1 open
} // namespace settingkey

// The help labels Label2 by index: each group's and each parameter row's "(?)".
enum HelpLabel : int {
    TargetIpHelp = 0,
    GatewayHelp = 1,
    WorkModeHelp = 2,
    NewPasswordHelp = 3,
    OwnPortHelp = 4,
    SerialFormatHelp = 5,
    TargetPortHelp = 6,
    ComPortHelp = 7,
    SerialGroupHelp = 8,
    BasicGroupHelp = 9,
    LanGroupHelp = 10,
    SubnetMaskHelp = 11,
    BaudRateHelp = 12,
    ModuleIpHelp = 13,
    ParameterGroupHelp = 14,
    DeviceIdHelp = 15,
    HelpLabelCount
};

// The caption labels Label1 by index (there is no Label1(8)).
enum CaptionLabel : int {
    ModuleIpCaption = 0,
    SubnetMaskCaption = 1,
    GatewayCaption = 2,
    OwnPortCaption = 3,
    TargetIpCaption = 4,
    TargetPortCaption = 5,
    WorkModeCaption = 6,
    BaudRateCaption = 7,
    ComPortCaption = 9,
    SerialFormatCaption = 10,
    CaptionLabelCount
};

inline constexpr int NoIndex = -1;

// A control, or one element of a control array, and the lang.txt keys of its caption and
// its tip (nullptr: none).
struct ControlText {
    const char* control;
    int index;
    const char* captionKey;
    const char* tipKey;
};

// objectName of an element of a control array.
QString elementName(const char* array, int index);
// objectName of the control an entry names.
QString controlName(const ControlText& entry);

// Which lang.txt keys each control takes at start-up and at every language switch.
inline constexpr ControlText ControlTexts[] = {
    {control::Frame_parameter, NoIndex, "lang_parameter", nullptr},
    {control::Label2, ParameterGroupHelp, nullptr, "lang_qparameter"},
    {control::Label1, WorkModeCaption, "lang_workmode", nullptr},
    {control::Label2, WorkModeHelp, nullptr, "lang_qworkmode"},
    {control::Label1, ModuleIpCaption, "lang_moduleip", nullptr},
    {control::Label2, ModuleIpHelp, nullptr, "lang_qmoduleip"},
    {control::Label1, SubnetMaskCaption, "lang_submask", nullptr},
    {control::Label2, SubnetMaskHelp, nullptr, "lang_qsubmask"},
    {control::Label1, GatewayCaption, "lang_gateway", nullptr},
    {control::Label2, GatewayHelp, nullptr, "lang_qgateway"},
    {control::Label1, BaudRateCaption, "lang_bandrate", nullptr},
    {control::Label2, BaudRateHelp, nullptr, "lang_qbandrate"},
    {control::Label1, SerialFormatCaption, "lang_datastop", nullptr},
    {control::Label2, SerialFormatHelp, nullptr, "lang_qdatastop"},
    {control::Label1, OwnPortCaption, "lang_modulePort", nullptr},
    {control::Label2, OwnPortHelp, nullptr, "lang_qmodulePort"},
    {control::Label1, TargetIpCaption, "lang_destIP", nullptr},
    {control::Label2, TargetIpHelp, nullptr, "lang_qdestIP"},
    {control::Label1, TargetPortCaption, "lang_destPort", nullptr},
    {control::Label2, TargetPortHelp, nullptr, "lang_qdestPort"},
    {control::Frame_base, NoIndex, "lang_basecommand", nullptr},
    {control::Label2, BasicGroupHelp, nullptr, "lang_qbaseopra"},
    {control::Command_default, NoIndex, "lang_Command_default", "lang_Command_default_t"},
    {control::Command_saveset, NoIndex, "lang_Command_saveset", "lang_Command_saveset_t"},
    {control::Frame_com, NoIndex, "lang_opera_com_tip", nullptr},
    {control::Label2, SerialGroupHelp, nullptr, "lang_qcomopra"},
    {control::Label2, ComPortHelp, nullptr, "lang_qcportopra"},
    {control::Label1, ComPortCaption, "lang_setcom_tip", nullptr},
    {control::Textsets, ComPortBox, nullptr, "lang_Textsets_tip"},
    {control::Command_read, NoIndex, "lang_Command_read", "lang_Command_read_t"},
    {control::Command_set, NoIndex, "lang_Command_set", "lang_Command_set_t"},
    {control::Frame_lan, NoIndex, "lang_opera_lan_tip", nullptr},
    {control::Label2, LanGroupHelp, nullptr, "lang_qnetopra"},
    {control::Command_search, NoIndex, "lang_Command_search", "lang_Command_search_t"},
    {control::Command_netset, NoIndex, "lang_Command_netset", "lang_Command_netset_t"},
    {control::List1, NoIndex, nullptr, "lang_List1_tip"},
    {control::Label5, NoIndex, "lang_doubleclick", nullptr},
    {control::Check_autoread, NoIndex, "lang_autoread", nullptr},
    {control::Frame_log, NoIndex, "lang_log", nullptr},
    {control::Label3, NoIndex, "lang_help_tip", nullptr},
    {control::gourl, NoIndex, "lang_gourl", "lang_gourl_tip"},
    {control::Label6, NoIndex, "lang_expandFunctions", nullptr},
    {control::Command_reset, NoIndex, "lang_Command_reset", "lang_Command_reset_t"},
    {control::Text_resettime, NoIndex, nullptr, "Text_resettime_t"},
    {control::Command_rv, NoIndex, "lang_comReadVer", nullptr},
    {control::Check_flag, 0, "lang_idconnect", nullptr},
    {control::Check_flag, 1, "lang_iddata", nullptr},
    {control::Text_id, NoIndex, nullptr, "lang_idtexttip"},
    {control::Label2, DeviceIdHelp, nullptr, "lang_qid"},
    {control::Frame_special, NoIndex, "lang_special", nullptr},
    {control::Label4, NoIndex, "lang_oldPassword", nullptr},
    {control::Label2, NewPasswordHelp, "lang_newPassword", "lang_newPassword_t"},
    {control::Frame_reset, NoIndex, "lang_groupReset", nullptr},
    {control::Frame_version, NoIndex, "lang_groupVersion", nullptr},
    {control::Frame_id, NoIndex, "lang_groupId", nullptr},
    {control::Frame_mac, NoIndex, "lang_groupMac", nullptr},
    {control::MenuFile, NoIndex, "lang_MenuFile", nullptr},
    {control::MenuLoadIni, NoIndex, "lang_MenuLoadIni", nullptr},
    {control::MenuSaveIni, NoIndex, "lang_MenuSaveIni", nullptr},
    {control::MenuExit, NoIndex, "lang_MenuExit", nullptr},
    {control::MenuSearch, NoIndex, "lang_MenuSearch", nullptr},
    {control::MenuLanSearch, NoIndex, "lang_MenuLanSearch", nullptr},
    {control::MenuComSearch, NoIndex, "lang_MenuComSearch", nullptr},
    {control::MenuLang, NoIndex, "lang_english", nullptr},
    {control::MenuAbout, NoIndex, "lang_MenuAbout", nullptr},
};

} // namespace modsetup
