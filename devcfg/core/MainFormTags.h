// The tags devcfg's main window gives its command buttons and "Device" menu entries, and
// the panels of its status bar. The values are the ones the window's documentation fixes
// for each control, so they are spelt out.
#pragma once

#include <array>

namespace devcfg {

// The `tag` property of the buttons that send a command to the chosen module.
enum class CommandTag {
    None = 0, // "Default": a button of its own, not sent through RunCommand
    WriteBase = 1,
    WritePort0 = 2,
    WritePort1 = 3,
    WritePort2 = 4,
    Reset = 5,
    Read = 6,
    ReadTemporary = 7,
    SaveConfig = 8,
};

constexpr CommandTag WritePortTag(int port) {
    return CommandTag(int(CommandTag::WritePort0) + port);
}

// The `tag` property of a port page's work-mode list: 1 to 3 for ports 0 to 2.
constexpr int WorkModeListTag(int port) {
    return port + 1;
}
constexpr int PortOfWorkModeList(int tag) {
    return tag - 1;
}

// The data of the "Device" menu's entries.
enum class MenuTag {
    ChangeSearchPort = 1,
    UserNameAndPassword = 2,
    Upgrade = 3,
    Exit = 4,
};

// The three panels of the status bar, from the left.
enum class StatusPanel {
    CommandOutcome = 0, // the result of the last command
    DeviceCount = 1,    // search progress and the number of modules listed
    SearchPort = 2,     // the search port, or that it is in use
};

inline constexpr std::array<StatusPanel, 3> StatusPanels{
    StatusPanel::CommandOutcome, StatusPanel::DeviceCount, StatusPanel::SearchPort};

} // namespace devcfg
