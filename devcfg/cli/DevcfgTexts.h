// devcfg's command-line texts, each in Chinese and English. Where the window already says
// the same thing (a column, a button, an upgrade's problem), its wording is taken from the
// window's built-in table by key.
#pragma once

#include "BuiltInTexts.h"
#include "CliLanguage.h"

namespace devcfg::texts {

using platform::CliText;

// The window's text of key, in both languages.
consteval CliText windowText(std::string_view key) {
    const BuiltInText text = builtInText(key);
    return {text.chinese, text.english};
}
// The window's Chinese of key beside an English text of the command line's own.
consteval CliText windowChinese(std::string_view key, std::string_view english) {
    return {builtInText(key).chinese, english};
}

// clang-format off
// Help.
inline constexpr CliText SearchSummary{"列出应答搜索的模块：IP、名称、MAC、版本。", "List the modules that answer a search: IP, name, MAC, version."};
inline constexpr CliText SearchReadOption{"同时读取每个模块，得到其端口数", "also read each module for its port count"};
inline constexpr CliText SearchExpectOption{"N个模块应答后即停止等待", "stop waiting once N modules have answered"};
inline constexpr CliText ReadSummary{"读取模块储存的（或临时的）配置，作为配置文件。", "Read a module's stored (or temporary) configuration as a configuration file."};
inline constexpr CliText ReadTemporaryOption = windowChinese("lang_Btn_ReadTempConfig", "read the temporary configuration");
inline constexpr CliText ReadOutOption{"把文件写到这里（默认：标准输出）", "write the file here (default: stdout)"};
inline constexpr CliText WithPasswordOption{"读取时包含、写入时应用模块自己的登录密码", "include (read) or apply (write) the module's own login password"};
inline constexpr CliText WriteSummary{"应用配置文件：读取每个模块，修改文件列出的字段，发送有改动的记录。", "Apply a configuration file: read each module, change the fields the file names, send the records that changed."};
inline constexpr CliText WriteInOption = windowChinese("lang_File_Kind", "the configuration file");
inline constexpr CliText WriteExactOption{"逐字节恢复文件的[raw]映像（用于替换的设备）", "restore the file's [raw] image byte for byte (a replacement unit)"};
inline constexpr CliText WriteTableOption{"每台设备各自的值：mac列，然后是static_ip等键", "per-unit values: a mac column, then keys such as static_ip"};
inline constexpr CliText SaveSummary{"让模块储存其配置（%1）。", "Make modules store their configuration (%1)."};
inline constexpr CliText ResetSummary{"重启模块（%1）。", "Restart modules (%1)."};
inline constexpr CliText DefaultSummary{"把出厂配置载入模块（%1）。", "Load the factory configuration into modules (%1)."};
inline constexpr CliText UpgradeSummary{"逐个升级模块的固件。", "Upgrade the firmware of modules one after another."};
inline constexpr CliText UpgradeImageOption{"固件映像", "the firmware image"};
inline constexpr CliText UpgradeIpOption{"模块的地址，代替搜索（仅限一个模块）", "the module's address, instead of a search (one module only)"};

// The window's names of the one-word commands, in the help and before the bar.
inline constexpr CliText SaveButton = windowText("lang_Btn_SaveConfig");
inline constexpr CliText ResetButton = windowText("lang_Btn_Reset");
inline constexpr CliText DefaultButton = windowText("lang_Btn_Default");
inline constexpr CliText UpgradeLabel = windowChinese("lang_Menu_Upgrade", "upgrade");
inline constexpr CliText WriteLabel{"写入", "write"};

// Start-up and the modules a command acts on.
inline constexpr CliText InterfaceAccepted{"；可用：%1", "; accepted: %1"};
inline constexpr CliText SearchPortHeld{"搜索端口：%1；请关闭devcfg窗口或占用它的其他程序，或另选端口", "the search port: %1; close the devcfg window or other program that holds it, or choose another port"};
inline constexpr CliText AllNeedsYes{"`all`会作用于找到的每个模块：没有终端可以询问时请加 --yes", "`all` acts on every module found: add --yes when no terminal can ask"};
inline constexpr CliText NoModuleAnsweredSearch{"没有模块应答搜索", "no module answered the search"};
inline constexpr CliText ConfirmAll{"对找到的全部%1个模块操作吗？", "Act on all %1 modules found?"};
inline constexpr CliText NotMacOrAll{"“%1”不是MAC地址；可用格式：%2 或 all", "\"%1\" is not a MAC address; accepted: %2 or all"};
inline constexpr CliText CannotSend{"无法发送：", "cannot send: "};

// The modules' answers.
inline constexpr CliText AnswerAck{"确认（ACK）", "ACK"};
inline constexpr CliText AnswerPasswordError{"用户名或密码错误", "wrong user name or password"};
inline constexpr CliText AnswerOtherError{"模块报告了错误", "the module reported an error"};
inline constexpr CliText AnswerCheckError{"校验错误 %1", "check error %1"};
inline constexpr CliText AnswerConfiguration{"%1字节的配置", "configuration of %1 bytes"};
inline constexpr CliText AnswerUnknown{"%1字节的未知应答", "unknown reply of %1 bytes"};

// search, read and write.
inline constexpr CliText ColumnIp = windowChinese("lang_Lv_DevIP", "IP");
inline constexpr CliText ColumnName = windowChinese("lang_Lv_DevName", "NAME");
inline constexpr CliText ColumnMac = windowChinese("lang_Lv_MAC", "MAC");
inline constexpr CliText ColumnVersion = windowChinese("lang_Lv_Version", "VERSION");
inline constexpr CliText ColumnPorts{"端口数", "PORTS"};
inline constexpr CliText ExpectNumber{"--expect 的值是模块个数", "--expect takes a number of modules"};
inline constexpr CliText NotRead{"%1：未读取：%2", "%1: not read: %2"};
inline constexpr CliText ConfigurationWritten{"%1：配置已写入 %2", "%1: configuration written to %2"};
inline constexpr CliText SetsPassword{"%1 会设置模块自己的登录密码：加 --with-password 以应用它，或删除 password 键", "%1 sets the module's own login password: add --with-password to apply it, or remove the password key"};
inline constexpr CliText ExactOntoMany{"对多个模块使用 --exact 会让它们都得到 %1 的地址和名称：请用 --table 给出各自的 static_ip 和 device_name", "--exact onto several modules would give them all %1's address and name: give --table with their own static_ip and device_name"};
inline constexpr CliText SameOnEvery{"%1:%2：%3 在每个模块上都会相同；请用 --table units.csv 逐台给出", "%1:%2: %3 would be the same on every module; give it per unit with --table units.csv"};
inline constexpr CliText WriteNeedsModules{"write 需要模块：MAC... 或 all，或 --table", "write needs the modules: MAC... or all, or a --table"};
inline constexpr CliText NoTableRow{"%1 在 %2 中没有行", "%1 has no row in %2"};
inline constexpr CliText Separator{"；", "; "};
inline constexpr CliText Unchanged{"未改动", "unchanged"};
inline constexpr CliText SentRecords{"已发送 %1", "sent %1"};
inline constexpr CliText Saved{"已储存", "saved"};
inline constexpr CliText WasReset{"已复位", "reset"};
inline constexpr CliText DefaultsLoaded{"已载入默认配置", "defaults loaded"};

// upgrade.
inline constexpr CliText UpgradeNoClient{"模块没有地址或MAC", "no address or MAC for the module"};
inline constexpr CliText UpgradeNoFile{"未指定固件映像文件", "no image file named"};
inline constexpr CliText UpgradeNoSameNetwork = windowChinese("lang_Hint_UpNoSamNetwork", "the module is not on a network of this PC: put both on the same subnet");
inline constexpr CliText UpgradeNoLocalAddress = windowChinese("lang_Hint_UpNoLocalAddress", "this PC has no IPv4 address");
inline constexpr CliText UpgradeImageTooLarge{"升级文件过大（最多%1字节）", "the image is too large (at most %1 bytes)"};
inline constexpr CliText ImageNotRegular{"%1：不是普通文件；请给出固件映像的路径", "%1: not a regular file; give the path of the firmware image"};
inline constexpr CliText UpgradeImageUnreadable{"无法读取升级文件：", "the image cannot be read: "};
inline constexpr CliText UpgradeFailed{"固件升级失败：", "upgrade failed: "};
inline constexpr CliText UpgradeTimedOut{"升级超时：引导程序不再应答", "upgrade timed out: the boot loader stopped answering"};
inline constexpr CliText ImageMissing{"%1：文件不存在；请给出固件映像的路径", "%1: no such file; give the path of the firmware image"};
inline constexpr CliText ImageTooLarge{"%1：%2字节，超过升级能传送的大小（最多%3字节）", "%1: %2 bytes, more than an upgrade carries (at most %3 bytes)"};
inline constexpr CliText ImageUnreadable{"%1：无法读取（%2）", "%1: cannot be read (%2)"};
inline constexpr CliText UpgradeNotStarted{"升级未开始", "upgrade did not start"};
inline constexpr CliText IpForOne{"--ip 的值是一个IPv4地址，只用于一个模块", "--ip takes one IPv4 address, for one module"};
inline constexpr CliText NotInSearch{"未应答搜索；请用 --ip 给出其地址", "did not answer the search; give its address with --ip"};
inline constexpr CliText Upgraded{"已升级", "upgraded"};
// clang-format on

} // namespace devcfg::texts
