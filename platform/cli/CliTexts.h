// The texts both command lines share (options, help, usage errors, files, the batch
// report), each in Chinese and English. Values such as %1 are filled in by the caller.
#pragma once

#include "CliLanguage.h"

namespace platform::texts {

// clang-format off
// The options every command takes.
inline constexpr CliText OptionJson{"在标准输出打印一个JSON文档", "print one JSON document on stdout"};
inline constexpr CliText OptionTimeout{"等待应答的毫秒数（默认%1）", "reply wait in milliseconds (default %1)"};
inline constexpr CliText OptionInterface{"只从这个网络接口发出广播", "send the broadcasts out of this network interface only"};
inline constexpr CliText OptionUser{"模块登录用户名（否则用保存的设置）", "module login name (else the saved settings)"};
inline constexpr CliText OptionPasswordFile{"从FILE的第一行读取密码（否则用$%1，再否则用保存的设置）", "read the password from the first line of FILE (else $%1, else the saved settings)"};
inline constexpr CliText OptionYes{"对`all`的全部模块操作前不再询问", "do not ask before acting on `all` modules"};
inline constexpr CliText OptionLang{"输出文字的语言：en或zh（默认按LC_ALL、LC_MESSAGES、LANG）", "the language of the texts printed: en or zh (default: LC_ALL, LC_MESSAGES or LANG)"};
inline constexpr CliText OptionHelp{"说明本命令", "describe this command"};

// Help.
inline constexpr CliText HelpUsage{"用法：%1\n%2\n", "Usage: %1\n%2\n"};
inline constexpr CliText HelpOptions{"\n选项：\n", "\nOptions:\n"};
inline constexpr CliText HelpCommonOptions{"\n通用选项：\n", "\nCommon options:\n"};
inline constexpr CliText HelpExample{"\n示例：\n  %1\n", "\nExample:\n  %1\n"};
inline constexpr CliText HelpOverview{"用法：%1 COMMAND [ARGUMENTS] [OPTIONS]\n不带命令时打开窗口。\n\n命令：\n", "Usage: %1 COMMAND [ARGUMENTS] [OPTIONS]\nWithout a command the window opens.\n\nCommands:\n"};
inline constexpr CliText HelpOverviewEnd{"\n`%1 help COMMAND` 或 `%1 COMMAND --help` 说明一个命令。\n退出码：0 全部成功，1 全部失败或严重错误，2 用法错误，3 部分成功部分失败。\n", "\n`%1 help COMMAND` or `%1 COMMAND --help` describes one command.\nExit codes: 0 all succeeded, 1 none succeeded or a fatal error, 2 usage error, 3 some succeeded and some failed.\n"};
inline constexpr CliText HelpCommandSummary{"说明一个命令。", "Describe a command."};

// Usage errors.
inline constexpr CliText NothingDone{"未做任何操作", "nothing done"};
inline constexpr CliText SeeHelp{"（见 `%1 help %2`）", " (see `%1 help %2`)"};
inline constexpr CliText NoCommand{"没有命令“%1”", "no command \"%1\""};
inline constexpr CliText UnknownOption{"未知选项“%1”。", "Unknown option '%1'."};
inline constexpr CliText MissingValue{"“%1”后缺少值。", "Missing value after '%1'."};
inline constexpr CliText NeedsArgument{"%1 需要 %2", "%1 needs %2"};
inline constexpr CliText TakesNoArguments{"%1 除选项外不带参数", "%1 takes no arguments besides its options"};
inline constexpr CliText TakesAtMost{"%1 最多带%2个参数", "%1 takes at most %2 argument(s)"};
inline constexpr CliText TimeoutRange{"--timeout 的值是1到600000之间的毫秒数", "--timeout takes a number of milliseconds from 1 to 600000"};
inline constexpr CliText LangValue{"--lang 的值是 en 或 zh，不是“%1”", "--lang takes en or zh, not \"%1\""};
// The forms parseMacArgument accepts.
inline constexpr CliText MacForms{"00:1B:2C:3D:4E:01、00-1B-2C-3D-4E-01、001B2C3D4E01 或 \"00 1B 2C 3D 4E 01\"", "00:1B:2C:3D:4E:01, 00-1B-2C-3D-4E-01, 001B2C3D4E01 or \"00 1B 2C 3D 4E 01\""};
inline constexpr CliText NotMac{"“%1”不是MAC地址；可用格式：%2", "\"%1\" is not a MAC address; accepted: %2"};
inline constexpr CliText NoBroadcast{"接口 %1 没有IPv4广播地址", "interface %1 has no IPv4 broadcast address"};

// Modules that stay silent.
inline constexpr CliText NoAnswerAdvice{"%1（%2毫秒内）：请检查模块的电源和网线、模块是否与本计算机在同一网段（或用 --interface NAME 选择接口），或给出更大的 --timeout", "%1 within %2 ms: check the module's power and network cable, that it is on this PC's subnet (or choose the interface with --interface NAME), or give a larger --timeout"};
inline constexpr CliText NoAnswer{"没有应答", "no answer"};
inline constexpr CliText NoModuleAnswered{"没有模块应答", "no module answered"};

// Files.
inline constexpr CliText FileUnreadable{"%1：无法读取（%2）；请给出可读文本文件的路径", "%1: cannot be read (%2); give the path of a readable text file"};
inline constexpr CliText FileTooLong{"%1：超过%2字节，不是配置文本；请给出正确的文件", "%1: longer than %2 bytes, so no configuration text; give the right file"};
inline constexpr CliText FileLineNotKey{"“%1”既不是[节]也不是 键=值", "\"%1\" is neither [section] nor key=value"};
inline constexpr CliText FileKeyBeforeSection{"%1：键出现在第一个节之前", "%1: a key before the first section"};
inline constexpr CliText PasswordFileUnreadable{"%1：无法读取（%2）；请给出第一行是密码的可读文件", "%1: cannot be read (%2); give a readable file with the password on its first line"};
inline constexpr CliText FileNotWritten{"%1：无法写入（%2）；原有文件保持不变", "%1: cannot be written (%2); an older file there is kept"};
inline constexpr CliText KeyUnknown{"%1：未知的键；可用：%2", "%1: unknown key; accepted: %2"};
inline constexpr CliText ValueRefused{"%1=%2：不接受；可用：%3", "%1=%2: refused; accepted: %3"};
inline constexpr CliText AcceptedIpv4{"IPv4地址，例如 192.168.0.7", "an IPv4 address such as 192.168.0.7"};
inline constexpr CliText AcceptedNumber{"%1到%2之间的整数", "a whole number from %1 to %2"};
inline constexpr CliText AcceptedOneOf{"以下之一：%1", "one of: %1"};
inline constexpr CliText ConfigurationFile{"配置文件", "the configuration file"};
inline constexpr CliText AcceptedText{"至多%1字节的文本", "a text of at most %1 bytes"};
inline constexpr CliText AcceptedMac{"MAC地址：%1", "a MAC address: %1"};
// devcfg's configuration file and unit table.
inline constexpr CliText ConfigUnknownSection{"未知的节[%1]；可用：[module]、[base]、[port0]、[port1]、[port2]、[raw]", "unknown section [%1]; accepted: [module], [base], [port0], [port1], [port2], [raw]"};
inline constexpr CliText ConfigNoImage{"[raw] image：不是配置映像；可用：%1或%2字节的十六进制", "[raw] image: not a configuration image; accepted: %1 or %2 bytes in hexadecimal"};
inline constexpr CliText ConfigUnknownRecord{"%1.%2：未知的节；可用：base、port0、port1、port2", "%1.%2: unknown section; accepted: base, port0, port1, port2"};
inline constexpr CliText PortsNotInModule{"%1 有%2个端口；第%3行设置了[port%4]", "%1 has %2 ports; line %3 sets [port%4]"};
inline constexpr CliText ExactNoRaw{"文件没有供 --exact 使用的[raw]映像；请用 `devcfg read` 导出", "the file has no [raw] image for --exact; export it with `devcfg read`"};
inline constexpr CliText ExactOtherKind{"%1 有%2个端口，但文件的[raw]映像属于%3端口的模块；--exact 需要同一种模块", "%1 has %2 ports but the file's [raw] image is of a %3-port module; --exact needs the same kind of module"};
inline constexpr CliText TableMoreCells{"单元格比表头的列多", "more cells than the header has columns"};
inline constexpr CliText TableFirstColumn{"第一列必须是“mac”", "the first column must be \"mac\""};
inline constexpr CliText TableRowAgain{"%1 已经有一行", "%1 has a row already"};
inline constexpr CliText NothingSent{"；未发送任何数据", "; nothing was sent"};

// A batch's report.
inline constexpr CliText ColumnResult{"结果", "RESULT"};
inline constexpr CliText ColumnDetail{"详情", "DETAIL"};
inline constexpr CliText ResultOk{"成功", "ok"};
inline constexpr CliText ResultFailed{"失败", "FAILED"};
inline constexpr CliText ItemOutcome{"%1：%2", "%1: %2"};
inline constexpr CliText ItemFailed{"%1：失败：%2", "%1: FAILED: %2"};
inline constexpr CliText BatchSummary{"%1 个成功，%2 个失败", "%1 succeeded, %2 failed"};
inline constexpr CliText Reading{"读取时：", "reading: "};
// clang-format on

} // namespace platform::texts
