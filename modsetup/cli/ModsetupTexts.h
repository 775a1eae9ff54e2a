// modsetup's command-line texts, each in Chinese and English. The exchanges' own lines
// (the serial port's outcome, a search that cannot start) come from lang.txt.
#pragma once

#include "CliLanguage.h"

namespace modsetup::texts {

using platform::CliText;

// clang-format off
// Help.
inline constexpr CliText LanOption{"局域网上的模块（write 可重复给出）", "the module on the LAN (repeatable for write)"};
inline constexpr CliText ComOption{"COM口N上的模块", "the module on COM port N"};
inline constexpr CliText DeviceOption{"这个串口设备上的模块", "the module on this serial device"};
inline constexpr CliText OutOption{"把文件写到这里", "write the file here"};
inline constexpr CliText SearchSummary{"列出局域网上的模块。", "List the modules on the LAN."};
inline constexpr CliText ReadSummary{"读取模块的配置，作为配置文件。", "Read a module's configuration as a configuration file."};
// The code keeps the same rule: the parser returns just the keys the file gives a value, and
// applying them leaves the other fields of the module's configuration as they were.
inline constexpr CliText WriteSummary{"应用配置文件：在模块自己的配置上修改文件列出的键。", "Apply a configuration file: the module's own configuration with the keys the file names changed."};
inline constexpr CliText ResetAllSummary{"让局域网上的每个模块写回自己的配置并重启；在终端上先询问。", "Make every module on the LAN write its own configuration back and restart; asks first on a terminal."};
inline constexpr CliText NewPasswordOption{"在每个模块中设置这个密码（FILE的第一行）", "set this password (first line of FILE) in every module"};
inline constexpr CliText VersionSummary{"读取串口上模块的固件版本。", "Read the firmware version of a module on a serial port."};

// Where a command goes.
inline constexpr CliText ComNumber{"--com %1：请给出从1起的COM口号，或 --device PATH", "--com %1: give a COM port number from 1, or --device PATH"};
// The language test expects this sentence followed by the bracketed hint to the command's help, so
// the hint does not belong in the text.
inline constexpr CliText OneOfThree{"请给出 --lan MAC、--com N 或 --device PATH 之一", "give one of --lan MAC, --com N or --device PATH"};
inline constexpr CliText OneOfTwo{"请给出 --com N 或 --device PATH 之一", "give one of --com N or --device PATH"};
inline constexpr CliText ReadTakesOne{"read 只接受一个 --lan MAC", "read takes one --lan MAC"};

// Outcomes.
inline constexpr CliText NoAnswerToSearch{"搜索没有应答", "no answer to the search"};
// A prefix: the colon and the English space belong to the text, because Chinese has a full-width
// colon with no space after it.
inline constexpr CliText NotRead{"未读取：", "not read: "};
inline constexpr CliText NoVersion{"没有版本：", "no version: "};
// module_ip is a key like the others in the file, so one file applied to several modules would
// give them all one address.
inline constexpr CliText SameModuleIp{"%1：每个模块的 module_ip 都会相同；请逐个写入；未发送任何数据", "%1: module_ip would be the same on every module; write them one by one; nothing was sent"};
inline constexpr CliText ColumnIp{"IP地址", "IP"};
inline constexpr CliText ColumnMac{"MAC地址", "MAC"};
inline constexpr CliText ColumnVersion{"版本", "VERSION"};
inline constexpr CliText ColumnModule{"模块", "MODULE"};
// On a terminal the progress bar starts with this word, as in "write [".
inline constexpr CliText WriteLabel{"写入", "write"};
inline constexpr CliText ResetAllYesOption{"在终端上复位全部模块前不再询问", "do not ask on a terminal before resetting every module"};
// The " [y/N]" that follows on screen is not part of the text; it is the same in both languages.
inline constexpr CliText ResetAllQuestion{"复位局域网上的全部模块吗？", "Reset every module on the LAN?"};
inline constexpr CliText ResetAllLabel{"全部复位", "reset-all"};
inline constexpr CliText Sent{"已发送", "sent"};
inline constexpr CliText Written{"已写入", "written"};
inline constexpr CliText WasReset{"已复位", "reset"};

// The configuration file.
inline constexpr CliText UnknownSection{"未知的节[%1]；可用：[module]", "unknown section [%1]; accepted: [module]"};
// clang-format on

} // namespace modsetup::texts
