// devcfg's built-in texts, each a key with its Chinese and English text, as plain data
// (no Qt): the window's language list is filled from it, and the command line takes the
// same wording for the same things from it.
#pragma once

#include <string_view>

namespace devcfg {

struct BuiltInText {
    std::string_view key;
    std::string_view chinese;
    std::string_view english;
};

// Every text exactly as the forms show it, spaces at either end included.
// clang-format off
inline constexpr BuiltInText BuiltInTexts[] = {
    {"lang_Main_Title", "QRV-NETSER-K3X", "QRV-NETSER-K3X"},
    {"lang_Menu_Device", "设备(&D)", "Device(&D)"},
    {"lang_Menu_SetUDPPort", "配置端口", "Search Port config"},
    {"lang_Menu_UsrPaswd", "用户名密码设置", "User config"},
    {"lang_Menu_Upgrade", "固件升级", "Firmware upgrade"},
    {"lang_Menu_Exit", "退出", "Exit"},
    {"lang_Menu_lang", "English(&L)", "中文(&L)"},
    {"lang_Menu_About", "关于(&A)", "About(&A)"},
    {"lang_Menu_UDPPort", "搜索端口号：", "Search Port:"},
    {"lang_grp_SearchList", " 搜索列表 ", " Search List "},
    {"lang_grp_BaseSave", " 基础设置 ", " Base Save "},
    {"lang_Lv_DevIP", "设备IP", "Device IP"},
    {"lang_Lv_DevName", "设备名称", "Device Name"},
    {"lang_Lv_MAC", "MAC地址", "MAC"},
    {"lang_Lv_Version", "版本", "Version"},
    {"lang_Btn_SearchDev", "搜索设备", "Search Device"},
    {"lang_Btn_OpenDev", "打开网页", "Open Device"},
    {"lang_Btn_ReadConfig", "读取设置", "Read Config"},
    {"lang_Btn_ReadTempConfig", "读取临时配置", "Read Temporary"},
    {"lang_Btn_Reset", "设备复位", "Device Reset"},
    {"lang_Btn_SaveConfig", "储存设置", "Save Config"},
    {"lang_Btn_Default", "载入默认", "Default Config"},
    {"lang_Btn_BaseSave", "基础设置", "Base Save"},
    {"lang_Btn_SaveCOM0", "端口0设置", "Save COM0"},
    {"lang_Btn_SaveCOM1", "端口1设置", "Save COM1"},
    {"lang_Btn_SaveCOM2", "端口2设置", "Save COM2"},
    {"lang_Lbl_UPNPPort", "UPNP端口：", "UPNP Port:"},
    {"lang_Lbl_HTTPPort", "HTTP服务端口：", "HTTP Port:"},
    {"lang_Lbl_DevID", "设备ID：", "Device ID:"},
    {"lang_Lbl_DevIDType", "设备ID类型：", "Device ID Type:"},
    {"lang_Lbl_UserName", "用户名：", "User Name:"},
    {"lang_Lbl_Password", "密码：", "Password:"},
    {"lang_Lbl_DevName", "设备名称：", "Device Name:"},
    {"lang_Lbl_MAC", "用户MAC地址：", "User MAC:"},
    {"lang_Lbl_IPType", "IP地址类型：", "IP Type:"},
    {"lang_Lbl_StaticIP", "静态IP：", "Static IP:"},
    {"lang_Lbl_Gateway", "网关：", "Gateway:"},
    {"lang_Lbl_SubnetMask", "子网掩码：", "SubnetMask:"},
    {"lang_Lbl_Baudrate", "串口波特率：", "Baudrate:"},
    {"lang_Lbl_PDS", "校验/数据/停止：", "Parity/Data/Stop:"},
    {"lang_Lbl_FlowControl", "串口流控制：", "FlowControl:"},
    {"lang_Lbl_LocalPort", "本地端口：", "Local Port:"},
    {"lang_Lbl_RemotePort", "远程端口：", "Remote Port:"},
    {"lang_Lbl_WorkMode", "工作方式：", "Work Mode:"},
    {"lang_Lbl_TCPSvrCount", "TCP Server 连接数：", "Server connect count:"},
    {"lang_Lbl_TCPSvrCountInfo", "(1~8)", "(1~8)"},
    {"lang_Lbl_TCPStyle", "TCP Server 样式：", "TCP Server style:"},
    {"lang_Lbl_ModbusTCP", "ModbusTCP：", "ModbusTCP:"},
    {"lang_Lbl_RemoteIP", "目标IP/域名：", "RemoteIP:"},
    {"lang_Lbl_TelnetTimeout", "网络重连时间：", "Telnet Timeout:"},
    {"lang_Lbl_PackTime", "串口打包时间：", "PackTime:"},
    {"lang_Lbl_PackLen", "串口打包长度：", "PackLen:"},
    {"lang_Chkbox_RFC22170", "同步波特率(类RFC2217)", "Synchronize baudrate(RFC2217 similar)"},
    {"lang_Lbl_InfoTimeOut", "秒     (<256, 0为不使用)", "s  (<256, 0 for no uses)"},
    {"lang_Lbl_InfoPackTime", "毫秒 (<256, 0为不使用)", "ms (<256, 0 for no uses)"},
    {"lang_Lbl_InfoPackLen", "字节 (<1024, 0为不使用)", "byte (<1024, 0 for no uses)"},
    {"lang_Cbb_DHCP", "DHCP/动态IP", "DHCP/Auto IP"},
    {"lang_Cbb_StaticIP", "静态IP", "Static IP"},
    {"lang_Cbb_Transparent", "透明传输", "Transparent transmission"},
    {"lang_Cbb_NoIDDiscard", "按ID发送-无ID则丢弃", "As ID(No ID discard)"},
    {"lang_Cbb_NoIDBroadcast", "按ID发送-无ID则群发", "As ID(No ID Broadcast)"},
    {"lang_Ts_Port0", "  端口0  ", "  Port0  "},
    {"lang_Ts_Port1", "  端口1  ", "  Port1  "},
    {"lang_Ts_Port2", "  端口2  ", "  Port2  "},
    {"lang_About_Title", "关于", "About"},
    {"lang_About_Version", "版本：", "Version:"},
    {"lang_About_OK", "确 认", "OK"},
    {"lang_About_SoftName", "名称：QRV-NETSER-K3X", "Name:  QRV-NETSER-K3X"},
    {"lang_About_Description", "说明：本软件由厂家设计，用于配置本厂的串口服务器产品，免费使用。", "Instruction:  This software is designed by the manufacturer for configuring its serial device server products, free of charge."},
    {"lang_About_Contact", "联系我们：", "Contact Us:"},
    {"lang_About_Website", "http://www.example.com/cn/", "http://www.example.com/en/"},
    {"lang_About_Tel", "+86-000-00000000", "+86-000-00000000"},
    {"lang_About_Email", "support@example.com", "support@example.com"},
    {"lang_Log_Title", "用户名密码设置", "User config"},
    {"lang_Log_OK", "确定", "OK"},
    {"lang_Log_Cancel", "取消", "Cancel"},
    {"lang_Upgrade_Title", "固件升级", "Firmware Upgrade"},
    {"lang_Upgrade_grpClnt", " 目标选择 ", "Select Client"},
    {"lang_Upgrade_grpFileName", " 固件选择 ", "Select .bin file"},
    {"lang_Upgrade_btnProgram", "升 级", "Program"},
    {"lang_Upgrade_btnExit", "退 出", "Exit"},
    {"lang_Upgrade_lblClientIP", "目标IP地址：", "Client IP Address:"},
    {"lang_Upgrade_lblClientMAC", "目标MAC地址：", "Client MAC Address:"},
    {"lang_Hint_DevNum", " 在线设备数：", " On-line Device NUM:"},
    {"lang_Hint_ACK", " 正确执行。", " ACK."},
    {"lang_Hint_CheckErr", " 校验错误：", " Check Error:"},
    {"lang_Hint_ReceiveOther", " 接收未知数据：", " Receive unknown:"},
    {"lang_Hint_PswdErr", " 用户名密码错误！请重新输入。", " UsrName or Password Error!"},
    {"lang_Hint_OtherErr", " 其他错误。", " Other Error."},
    {"lang_Hint_OverTime", " 接收超时！", " Receive over time."},
    {"lang_Hint_Sending", " 数据已发送。", " Data has been sent."},
    {"lang_Hint_BeenRead", " 数据读取完毕。", " Data has been read."},
    {"lang_Hint_Searching", " 搜索在线设备...", " Search online Device..."},
    {"lang_Hint_UDPPortChange", " 搜索端口：", " Search Port:"},
    {"lang_Hint_UDPPortInUse", " 端口被占用！", " Port In Use!"},
    {"lang_Hint_NoTarget", " 请在搜索列表中选择模块。", " Please select the module in the search list."},
    {"lang_Hint_UpSearching", " 搜索可升级设备...", " Searching device..."},
    {"lang_Hint_UpReady", " 已搜索到设备，发送升级请求...", " Find Device,Ready to upgrade..."},
    {"lang_Hint_UpProgress", " 升级进度...", " Upgrade progress..."},
    {"lang_Hint_UpSuccess", " 升级已完成，请恢复出厂默认。", " Upgrade successful.please restore factory default."},
    {"lang_Hint_UpNoClient", " 未选择升级目标。", " Please Select Client first."},
    {"lang_Hint_UpNoFileName", " 未选择升级文件。", " Please Select .bin file first."},
    {"lang_Hint_Upfailed", " 固件升级失败，请联系厂家！", " Upgrade failed!"},
    {"lang_Hint_UpTimeOut", " 升级超时！", " Upgrade time out!"},
    {"lang_Hint_UpPleaseUpgrade", "本程序支持2002或更高版本，请先升级：设备->固件升级", "This program supports version 2002 or higher, please upgrade first:Device->Firmware upgrade"},
    {"lang_Hint_UpNoSamNetwork", "请先设置模块与计算机在同一网段，否则无法升级。", "Please set the module and the computer on the same network segment, otherwise unable to upgrade."},
    {"lang_Hint_VerIncompatible", "本程序不支持2002以下版本配置，请先升级至2002或更高。", "This program doesn't support version 2002, please upgrade firmware to 2002 or higher"},
    // Added with the upgrade's start checks; they follow the original 107 entries so older
    // lang.txt files keep their line order.
    {"lang_Hint_UpNoLocalAddress", "无法确定本计算机的IP地址，无法升级。", "Cannot determine the computer's IP address, unable to upgrade."},
    {"lang_Hint_UpImageTooLarge", " 升级文件过大（最多33553919字节）。", " The .bin file is too large (at most 33553919 bytes)."},
    // Added with the configuration files and the interface choice.
    {"lang_Menu_Export", "导出配置...", "Export configuration..."},
    {"lang_Menu_Import", "导入配置...", "Import configuration..."},
    {"lang_Menu_Interface", "网络接口", "Network interface"},
    {"lang_Menu_AllInterfaces", "所有接口", "All interfaces"},
    {"lang_Hint_Exported", " 配置已导出：", " Configuration exported: "},
    {"lang_Hint_Imported", " 配置已导入，按保存按钮发送。", " Configuration imported; press the save buttons to send it."},
    {"lang_Hint_NothingToExport", "请先读取模块的配置，再导出。", "Read a module's configuration first, then export it."},
    {"lang_Hint_FileRefused", "配置文件无法使用：", "The configuration file cannot be used: "},
    {"lang_File_Kind", "配置文件", "Configuration files"},
    {"lang_Hint_NoInterface", " 广播从所有接口发出，找不到接口：", " Broadcasts leave by all interfaces; not found: "},
    // Added with the local serial ports (ttybridge).
    {"lang_Btn_LocalSerial", "作为本地串口打开...", "Open as local serial port..."},
    {"lang_Hint_LocalSerialOpened", " 本地串口：", " Local serial port: "},
    {"lang_Hint_NoBridge", "未找到 ttybridge（devcfg 所在文件夹和 PATH 中都没有），请先安装。", "ttybridge is not installed (neither beside devcfg nor on the PATH): install it first."},
    {"lang_Hint_BridgeFailed", "本地串口未能启动，详见：", "The local serial port did not start; see "},
    {"lang_Hint_BridgesKeepRunning", "以下本地串口在 devcfg 关闭后继续运行（每个是一个 ttybridge 进程）：", "These local serial ports keep running after devcfg closes (each is a ttybridge process):"},
    // Who holds the search port, and what to do about it.
    {"lang_Hint_PortHeldBy", " 搜索端口%1被%2占用。", " Search port %1 is held by %2."},
    {"lang_Hint_PortHeldHidden", " 搜索端口%1被用户%2的另一个程序占用（本用户无法看到是哪一个）。", " Search port %1 is held by another program of user %2 (this user cannot see which)."},
    {"lang_Hint_PortHeldUnknown", " 搜索端口%1被另一个程序占用。", " Search port %1 is held by another program."},
    {"lang_Hint_PortInUseRemedy", "可能另一个devcfg正在运行。请关闭占用该端口的程序，或另选搜索端口：%1", "Another copy of devcfg may be running. Close the program that holds the port, or choose another search port: %1"},
    // The login dialog's reason line after a password error.
    {"lang_Log_Retry", "模块拒绝了用户名或密码。请输入模块的用户名和密码，按“确定”重新发送刚才的命令。", "The module refused the user name or password. Enter the module's pair; OK sends the refused command again."},
    // Added with the upgrade dialog's port check.
    {"lang_Upgrade_Filter", "固件映像 (*.bin)", "Firmware images (*.bin)"},
    {"lang_Hint_UpPortBlocked", " 无法绑定UDP端口%1（%2）。", " UDP port %1 cannot be bound (%2)."},
    {"lang_Hint_UpPortNoRight", " 请授予本程序低端口权限：sudo setcap cap_net_bind_service=+ep %1，或安装 Debian 软件包。", " Grant this program the low-port capability: sudo setcap cap_net_bind_service=+ep %1, or install the Debian package."},
    {"lang_Hint_UpPortTaken", " 另一个程序（如DHCP或TFTP服务器）占用了该端口，请先关闭它。", " Another program (a DHCP or TFTP server, for example) holds it: stop that program first."},
    // Files that could not be written: %1 the file, %2 the system's reason.
    {"lang_Msg_FileNotSaved", "%1 未能保存（%2），原文件保持不变。", "%1 could not be saved (%2); the old file was kept."},
    {"lang_Msg_FileNotWritten", "%1 未能写入（%2），程序使用内置文字。", "%1 could not be written (%2); the built-in texts are used."},
    // An image that cannot be sent: %1 the file (with the system's reason after a colon).
    {"lang_Hint_UpImageNotRegular", " %1 不是普通文件（可能是管道或设备），不能作为升级文件。", " %1 is not a regular file (a pipe or a device?) and cannot be the .bin file."},
    {"lang_Hint_UpImageUnreadable", " 无法读取升级文件 %1。", " The .bin file cannot be read: %1."},
    // Why a low port of the upgrade cannot be bound: the %2 of lang_Hint_UpPortBlocked.
    {"lang_Hint_UpPortInUse", "端口已被占用", "it is in use"},
    {"lang_Hint_UpPortNoPermission", "没有权限", "no permission"},
    {"lang_Hint_UpPortSystemError", "系统错误 %1", "system error %1"},
    // A file beside the program not copied to the user's folder at the first start: %1 the
    // file, %2 the folder, %3 the system's reason.
    {"lang_Msg_FileNotCopied", "程序旁的 %1 未能复制到用户文件夹 %2（%3），程序以默认设置启动。", "%1 beside the program could not be copied to your folder %2 (%3); the program starts from its defaults."},
};
// clang-format on

// The entry of key, its texts without the spaces the forms put around them. Evaluated
// while compiling: a key that is not in the table does not compile.
consteval BuiltInText builtInText(std::string_view key) {
    const auto trimmed = [](std::string_view text) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        return text;
    };
    for (const BuiltInText& text : BuiltInTexts) {
        if (text.key == key)
            return {text.key, trimmed(text.chinese), trimmed(text.english)};
    }
    throw "no such key in devcfg's built-in texts";
}

} // namespace devcfg
