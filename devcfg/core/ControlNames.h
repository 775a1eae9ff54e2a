// devcfg's control names in one place. Each form names its controls with these; the texts
// (untLang), the settings (untIni), the unattended run and the tests find the controls by
// them, so a misspelt name does not compile. The names themselves are the ones the window's
// documentation gives, and stay as they are.
#pragma once

#include <QString>

#include <array>

namespace devcfg {
namespace control {

// The main window (frmMain).
inline constexpr char frm_Main[] = "frm_Main";
inline constexpr char scr_Client[] = "scr_Client";     // the scrolling client area
inline constexpr char pnl_Client[] = "pnl_Client";     // the client area inside it
inline constexpr char mniN1[] = "mniN1";               // the "Device" menu
inline constexpr char mniN3[] = "mniN3";               // "Search port..."
inline constexpr char mniN4[] = "mniN4";               // "User name and password..."
inline constexpr char mniN7[] = "mniN7";               // "Upgrade firmware..."
inline constexpr char mniExport[] = "mniExport";       // "Export configuration..."
inline constexpr char mniImport[] = "mniImport";       // "Import configuration..."
inline constexpr char mniInterface[] = "mniInterface"; // the interface the broadcasts leave by
inline constexpr char mniN5[] = "mniN5";               // the separator before "Exit"
inline constexpr char mniN6[] = "mniN6";               // "Exit"
inline constexpr char mniEnglish1[] = "mniEnglish1";   // the other language
inline constexpr char mniN2[] = "mniN2";               // "About"
inline constexpr char grp_SearchList[] = "grp_SearchList";
inline constexpr char lv1[] = "lv1"; // the search list
inline constexpr char btn_Search[] = "btn_Search";
inline constexpr char btn_Open[] = "btn_Open";
inline constexpr char btn_Read[] = "btn_Read";
inline constexpr char btn_ReadTemp[] = "btn_ReadTemp";
inline constexpr char btn_Reset[] = "btn_Reset";
inline constexpr char btn_SaveConfig[] = "btn_SaveConfig";
inline constexpr char btn_Default[] = "btn_Default";
inline constexpr char grp_BaseSave[] = "grp_BaseSave";
inline constexpr char lbl_LocationURLPort[] = "lbl_LocationURLPort";
inline constexpr char edt_LocationURLPort[] = "edt_LocationURLPort";
inline constexpr char lbl_HTTPServerPort[] = "lbl_HTTPServerPort";
inline constexpr char edt_HTTPServerPort[] = "edt_HTTPServerPort";
inline constexpr char lbl_Id[] = "lbl_Id";
inline constexpr char edt_Id[] = "edt_Id";
inline constexpr char lbl_IdType[] = "lbl_IdType";
inline constexpr char edt_IdType[] = "edt_IdType";
inline constexpr char lbl_username[] = "lbl_username";
inline constexpr char edt_username[] = "edt_username";
inline constexpr char lbl_password[] = "lbl_password";
inline constexpr char edt_password[] = "edt_password";
inline constexpr char lbl_ModName[] = "lbl_ModName";
inline constexpr char edt_ModName[] = "edt_ModName";
inline constexpr char lbl_UserMAC[] = "lbl_UserMAC";
inline constexpr char edt_UserMAC[] = "edt_UserMAC";
inline constexpr char lbl_AddrType[] = "lbl_AddrType";
inline constexpr char cbb_AddrType[] = "cbb_AddrType";
inline constexpr char lbl_StaticIP[] = "lbl_StaticIP";
inline constexpr char edt_StaticIP[] = "edt_StaticIP";
inline constexpr char lbl_GatewayIP[] = "lbl_GatewayIP";
inline constexpr char edt_GatewayIP[] = "edt_GatewayIP";
inline constexpr char lbl_SubnetMask[] = "lbl_SubnetMask";
inline constexpr char edt_SubnetMask[] = "edt_SubnetMask";
inline constexpr char btn_BaseSave[] = "btn_BaseSave";
inline constexpr char pgc1[] = "pgc1"; // the port pages
inline constexpr char ts1[] = "ts1";   // the page of port 0
inline constexpr char ts2[] = "ts2";
inline constexpr char ts3[] = "ts3";
inline constexpr char tmr_Overtmr[] = "tmr_Overtmr";

// The controls of a port page: each name is followed by the port's digit (PortControlName).
inline constexpr char lbl_BaudRate[] = "lbl_BaudRate";
inline constexpr char cbb_BaudRate[] = "cbb_BaudRate";
inline constexpr char lbl_PDS[] = "lbl_PDS"; // parity, data bits, stop bits
inline constexpr char cbb_P[] = "cbb_P";
inline constexpr char cbb_D[] = "cbb_D";
inline constexpr char cbb_S[] = "cbb_S";
inline constexpr char lbl_FlowControl[] = "lbl_FlowControl";
inline constexpr char cbb_FlowControl[] = "cbb_FlowControl";
inline constexpr char lbl_LocalPort[] = "lbl_LocalPort";
inline constexpr char edt_LocalPort[] = "edt_LocalPort";
inline constexpr char lbl_RemotePort[] = "lbl_RemotePort";
inline constexpr char edt_RemotePort[] = "edt_RemotePort";
inline constexpr char lbl_WorkMode[] = "lbl_WorkMode";
inline constexpr char cbb_WorkMode[] = "cbb_WorkMode";
inline constexpr char lbl_TCPSvrCount[] = "lbl_TCPSvrCount";
inline constexpr char edt_TCPSvrCount[] = "edt_TCPSvrCount";
inline constexpr char lbl_TCPSvrCount_Info[] = "lbl_TCPSvrCount_Info";
inline constexpr char lbl_TCPStyle[] = "lbl_TCPStyle";
inline constexpr char cbb_TCPStyle[] = "cbb_TCPStyle";
inline constexpr char lbl_ModbusTCP[] = "lbl_ModbusTCP";
inline constexpr char cbb_ModbusTCP[] = "cbb_ModbusTCP";
inline constexpr char lbl_RemoteIP[] = "lbl_RemoteIP";
inline constexpr char edt_RemoteIP[] = "edt_RemoteIP";
inline constexpr char lbl_TimeOut[] = "lbl_TimeOut";
inline constexpr char edt_TimeOut[] = "edt_TimeOut";
inline constexpr char lbl_TimeOut_Info[] = "lbl_TimeOut_Info";
inline constexpr char lbl_UARTTime[] = "lbl_UARTTime";
inline constexpr char edt_UARTTime[] = "edt_UARTTime";
inline constexpr char lbl_UARTTime_Info[] = "lbl_UARTTime_Info";
inline constexpr char lbl_UARTLength[] = "lbl_UARTLength";
inline constexpr char edt_UARTLength[] = "edt_UARTLength";
inline constexpr char lbl_UARTLength_Info[] = "lbl_UARTLength_Info";
inline constexpr char chk_RFC2217[] = "chk_RFC2217";
inline constexpr char btn_SaveCOM[] = "btn_SaveCOM";
inline constexpr char btn_LocalSerial[] = "btn_LocalSerial";

// The login dialog (frmLog).
inline constexpr char frm_Log[] = "frm_Log";
inline constexpr char pnl_Banner[] = "pnl_Banner";
inline constexpr char lbl_UsrName[] = "lbl_UsrName";
inline constexpr char edt_UsrName[] = "edt_UsrName";
inline constexpr char lbl_Paswd[] = "lbl_Paswd";
inline constexpr char edt_Paswd[] = "edt_Paswd";
inline constexpr char lbl_Reason[] =
    "lbl_Reason"; // why the dialog opened, when a command was refused
inline constexpr char btn_OK[] = "btn_OK";
inline constexpr char btn_Cancel[] = "btn_Cancel";

// The About box (frmAbout).
inline constexpr char frm_About[] = "frm_About";
inline constexpr char img_About[] = "img_About";
inline constexpr char lbl_SoftName[] = "lbl_SoftName";
inline constexpr char lbl_About_version[] = "lbl_About_version";
inline constexpr char lbl_version[] = "lbl_version";
inline constexpr char lbl_Aboutl_Description[] = "lbl_Aboutl_Description";
inline constexpr char Bevel1[] = "Bevel1";
inline constexpr char lbl_About_Contact[] = "lbl_About_Contact";
inline constexpr char lbl_About_Website[] = "lbl_About_Website";
inline constexpr char lbl_About_Tel[] = "lbl_About_Tel";
inline constexpr char lbl_About_Email[] = "lbl_About_Email";
inline constexpr char btn_About_Yes[] = "btn_About_Yes";

// The upgrade dialog (frmUpgrade).
inline constexpr char frm_Upgrade[] = "frm_Upgrade";
inline constexpr char grp1[] = "grp1"; // the module to upgrade
inline constexpr char lbl_IP[] = "lbl_IP";
inline constexpr char edt_IP[] = "edt_IP";
inline constexpr char lbl_MAC[] = "lbl_MAC";
inline constexpr char edt_MAC[] = "edt_MAC";
inline constexpr char grp2[] = "grp2"; // the image file
inline constexpr char edt_BinFileName[] = "edt_BinFileName";
inline constexpr char btn_Browse[] = "btn_Browse";
inline constexpr char btn_Program[] = "btn_Program";
inline constexpr char btn_Exit[] = "btn_Exit";
inline constexpr char bvl1[] = "bvl1";
inline constexpr char lbl_Info[] = "lbl_Info";
inline constexpr char pb1[] = "pb1";               // the upgrade's progress
inline constexpr char tmr_TmrOut[] = "tmr_TmrOut"; // the upgrade's time-out

// The status bar's panels: the prefix and the panel's number (StatusPanelName in untLang).
inline constexpr char pnl_Status[] = "pnl_Status";
} // namespace control

// The objectName of a port page's control: the name and the port's digit (0 to 2), as in
// "edt_LocalPort1" or "btn_SaveCOM2".
inline QString PortControlName(const char* name, int port) {
    return QString::fromLatin1(name) + QString::number(port);
}

// The pages ts1..ts3 by port.
inline constexpr std::array<const char*, 3> PortPageNames{control::ts1, control::ts2, control::ts3};

} // namespace devcfg
